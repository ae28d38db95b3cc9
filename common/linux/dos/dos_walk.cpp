#include "linux/dos/dos_walk.hpp"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace velmoria {

namespace {

bool IsPlainName(const std::string& name) {
    return name != "." && name != ".." && name.find_first_of("*?") == std::string::npos;
}

// Opens a level below parent (or the root, at parentFd AT_FDCWD): 0 or an
// errno. A level only passed through may be one that can be entered but
// not read. Only a name met as a link is followed: one met as a directory
// that is a link by now is not the directory that was listed.
int OpenLevel(int parentFd, const std::string& name, bool passedThrough, bool follow, const OpenDirectory* parent,
              OpenDirectory& level) {
    const int nofollow = follow ? 0 : O_NOFOLLOW;
    int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | nofollow);
    if (fd < 0 && errno == EACCES && passedThrough) {
        fd = openat(parentFd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | nofollow);
    }
    if (fd < 0) return errno;
    auto directory = std::make_shared<HostFd>(fd);
    if (!LookAtDirectory(fd, level.Stat, level.Mount)) return errno ? errno : EIO;
    level.ReadOnlyFileSystem = ReadOnlyBelow(fd, level, parent);
    level.Descriptor = std::move(directory);
    return 0;
}

// Whether a level reached through a link is one of the directories the walk
// stands in, or one above them.
bool LeadsUp(const OpenDirectory& level, const std::vector<WalkLevel>& levels, const OpenDirectory& parent) {
    const HostIdentity identity(level.Stat.st_dev, level.Stat.st_ino);
    if (parent.Ancestors) {
        return std::find(parent.Ancestors->begin(), parent.Ancestors->end(), identity) != parent.Ancestors->end();
    }
    return std::any_of(levels.begin(), levels.end(), [&](const WalkLevel& at) {
        return HostIdentity(at.Open.Stat.st_dev, at.Open.Stat.st_ino) == identity;
    });
}

bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

bool SameDirectory(const struct stat& st, const DirectoryStamp& stamp) {
    return st.st_dev == stamp.Device && st.st_ino == stamp.Inode;
}

}  // namespace

WalkLevel* WalkChain::Step(const DriveTable& drives, int currentDrive, const DosPathParts& parts, WalkAhead& ahead,
                           bool& vanished) {
    vanished = false;
    const int drive = parts.Drive < 0 ? currentDrive : parts.Drive;
    const std::size_t count = parts.Names.size();
    if (!parts.Absolute || count == 0 || drive != drive_ || levels_.size() < count || drives[drive].Root != root_) {
        return nullptr;
    }
    for (std::size_t k = 0; k + 1 < count; ++k) {
        if (levels_[k + 1].Written != parts.Names[k] || !IsPlainName(parts.Names[k])) return nullptr;
    }
    const std::string& last = parts.Names.back();
    if (!IsPlainName(last) || (levels_.size() > count && levels_[count].Written == last)) return nullptr;
    const WalkLevel& parent = levels_[count - 1];
    if (ParentDescriptor(count, ahead) < 0) return nullptr;
    // The walk goes on in the listing it is walking, however recently the
    // directory changed: reading it again for each child would make the
    // walk of a busy directory quadratic. A name it lacks is resolved.
    if (!parent.Listing) return nullptr;
    const long index = parent.Listing->FindComponent(last);
    if (index < 0) return nullptr;
    WalkLevel level;
    level.Written = last;
    level.Host = std::string(parent.Listing->At(static_cast<std::size_t>(index)));
    const bool metAsLink = parent.Listing->TypeOf(static_cast<std::size_t>(index)) != DT_DIR;
    if (parent.Open.Ancestors) {
        level.Key = ahead.Enter(parent.Key, parent.Open, parent.Listing, static_cast<uint32_t>(index), level.Open,
                                level.Prepared);
    }
    if (!level.Open.Descriptor) {
        const int error = WithRoom(count - 1, ahead, [&] {
            return OpenLevel(parent.Open.Descriptor->Get(), level.Host, false, metAsLink, &parent.Open, level.Open);
        });
        if (error) {
            // Gone from the listing the walk goes on in: not looked for elsewhere.
            vanished = error == ENOENT || error == ENOTDIR || error == ELOOP;
            return nullptr;
        }
    }
    // Where a link leads was judged by the search that met it; the link may
    // have been swapped since for one that leads back up.
    if (metAsLink && LeadsUp(level.Open, levels_, parent.Open)) {
        vanished = true;
        return nullptr;
    }
    for (std::size_t k = count; k < levels_.size(); ++k) left_.push_back(std::move(levels_[k].Open.Descriptor));
    levels_.resize(count);
    if (left_.size() >= 32) ahead.Close(left_);
    levels_.push_back(std::move(level));
    return &levels_.back();
}

WalkLevel* WalkChain::Rebuild(const DriveTable& drives, const DosPathParts& parts, const ResolvedPath& resolved,
                              WalkAhead& ahead) {
    // A walk goes from a directory to its subdirectories: a path resolved
    // is somewhere else, and what was made ready for the walk is not needed.
    ahead.Cancel();
    const std::vector<std::string>& names = resolved.Names;
    const bool written = parts.Absolute && parts.Names.size() == names.size();
    // Levels above the target that the resolution found to be the same
    // directories stay, with their listings; the target is opened afresh
    // (a search reads its descriptor to the end).
    std::size_t keep = 0;
    if (drive_ == resolved.Drive && root_ == drives[resolved.Drive].Root) {
        while (keep < levels_.size() && keep < names.size() && resolved.Holders[keep] &&
               SameDirectory(levels_[keep].Open.Stat, *resolved.Holders[keep]) &&
               (keep == 0 || levels_[keep].Host == names[keep - 1])) {
            ++keep;
        }
    }
    levels_.resize(keep);
    drive_ = resolved.Drive;
    root_ = drives[resolved.Drive].Root;
    // Keys of their own, after any a walk from them can give.
    for (std::size_t k = 0; k < keep; ++k) {
        if (written && k > 0) levels_[k].Written = parts.Names[k - 1];
        levels_[k].Key.assign(k, char32_t{UINT32_MAX});
    }
    for (std::size_t k = keep; k <= names.size(); ++k) {
        WalkLevel level;
        level.Key.assign(k, char32_t{UINT32_MAX});
        if (k > 0) {
            level.Host = names[k - 1];
            if (written && IsPlainName(parts.Names[k - 1])) level.Written = parts.Names[k - 1];
        }
        // A resolved path goes through links as written.
        int error = k > 0 && ParentDescriptor(k, ahead) < 0 ? ENOENT : 0;
        if (!error) {
            error = WithRoom(k > 0 ? k - 1 : 0, ahead, [&] {
                return k == 0 ? OpenLevel(AT_FDCWD, root_, k < names.size(), true, nullptr, level.Open)
                              : OpenLevel(levels_[k - 1].Open.Descriptor->Get(), level.Host, k < names.size(), true,
                                          &levels_[k - 1].Open, level.Open);
            });
        }
        if (error) {
            Forget();
            return nullptr;
        }
        levels_.push_back(std::move(level));
    }
    return &levels_.back();
}

int WalkChain::WithRoom(std::size_t keep, WalkAhead& ahead, const std::function<int()>& open) {
    int error = open();
    if (!OutOfDescriptors(error)) return error;
    // What was made ready ahead, and what waits to be closed, holds
    // descriptors; the walk needs them more.
    left_.clear();
    ahead.Settle();
    for (;;) {
        error = open();
        if (!OutOfDescriptors(error) || !LetGoOfFarthest(keep)) return error;
    }
}

bool WalkChain::LetGoOfFarthest(std::size_t keep) {
    std::size_t open = 0;
    for (std::size_t k = 0; k < keep; ++k) open += levels_[k].Open.Descriptor ? 1 : 0;
    // Half of them at once, so that a deep walk does not run short again
    // at every step.
    std::size_t release = (open + 1) / 2;
    for (std::size_t k = 0; k < keep && release > 0; ++k) {
        if (!levels_[k].Open.Descriptor) continue;
        levels_[k].Open.Descriptor.reset();
        --release;
    }
    return open > 0;
}

int WalkChain::ParentDescriptor(std::size_t depth, WalkAhead& ahead) {
    const std::size_t parent = depth - 1;
    if (levels_[parent].Open.Descriptor) return levels_[parent].Open.Descriptor->Get();
    // Let go of for want of descriptors: opened again from the nearest
    // level still open, hop by hop, and only where each hop still leads to
    // the directory the walk went through. It is only gone through, so
    // being able to enter it is enough.
    std::size_t from = parent;
    while (from > 0 && !levels_[from - 1].Open.Descriptor) --from;
    for (std::size_t k = from; k <= parent; ++k) {
        WalkLevel& level = levels_[k];
        HostFd fd;
        const int error = WithRoom(k > 0 ? k - 1 : 0, ahead, [&] {
            const int at = k == 0 ? AT_FDCWD : levels_[k - 1].Open.Descriptor->Get();
            fd = HostFd(openat(at, k == 0 ? root_.c_str() : level.Host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            return fd.IsOpen() ? 0 : errno;
        });
        struct stat st {};
        if (error || fstat(fd.Get(), &st) != 0 || st.st_dev != level.Open.Stat.st_dev ||
            st.st_ino != level.Open.Stat.st_ino) {
            return -1;
        }
        level.Open.Descriptor = std::make_shared<HostFd>(std::move(fd));
    }
    return levels_[parent].Open.Descriptor->Get();
}

std::string WalkChain::HostPathOf(const WalkLevel& level) const {
    // As JoinHostPath gives it, without copying the names first: the walk
    // asks for it at every directory.
    const std::size_t depth = static_cast<std::size_t>(&level - levels_.data());
    std::size_t size = root_.size();
    for (std::size_t k = 1; k <= depth; ++k) size += 1 + levels_[k].Host.size();
    std::string path;
    path.reserve(size);
    if (root_ != "/") path = root_;
    for (std::size_t k = 1; k <= depth; ++k) {
        path += '/';
        path += levels_[k].Host;
    }
    return path.empty() ? "/" : path;
}

void WalkChain::Forget() {
    levels_.clear();
    left_.clear();
    drive_ = -1;
    root_.clear();
}

}  // namespace velmoria
