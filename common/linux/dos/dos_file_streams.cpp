#include "linux/dos/dos_file_streams.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "linux/dos/dos_errors.hpp"
#include "linux/dos/link_hops.hpp"
#include "linux/host_fd.hpp"
#include "linux/host_io.hpp"
#include "machine/program_exit.hpp"

namespace velmoria {

namespace {

constexpr std::size_t MaxTemporaryBase = 200;

class FileReadStream : public ByteStream {
public:
    FileReadStream(HostFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

    int Read(char* buffer, std::size_t size, std::size_t& got) override {
        got = 0;
        for (;;) {
            const ssize_t n = ::read(fd_.Get(), buffer, size);
            if (n >= 0) {
                got = static_cast<std::size_t>(n);
                return 0;
            }
            if (errno != EINTR) return DosErrorFromErrno(errno, HostOperation::Read);
        }
    }
    int Write(const char*, std::size_t) override { return DosAccessDenied; }
    int Commit() override { return 0; }
    std::string Describe() const override { return path_; }

private:
    HostFd fd_;
    std::string path_;
};

void SyncDirectory(int directory) {
    HostFd dir(openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename is done; a file system that cannot sync directories
    // still holds the new file.
    if (dir.IsOpen()) fsync(dir.Get());
}

mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The mode a saved file gets: the old file's, or the usual one under the
// umask; a trusted file is never writable by its group or others, and
// always readable by its owner, or the next trusted read would pass it over.
mode_t SavedMode(const struct stat* old, bool trusted) {
    const mode_t mode = old ? old->st_mode & 07777 : 0666 & ~CurrentUmask();
    return trusted ? (mode & ~static_cast<mode_t>(S_IWGRP | S_IWOTH)) | S_IRUSR : mode;
}

// A new name in the directory, created exclusively and never through a link.
HostFd CreateTemporary(int directory, const std::string& base, std::string& name) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t seed = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20) ^
                    (static_cast<uint64_t>(getpid()) << 40);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = "." + base.substr(0, MaxTemporaryBase) + ".";
        for (int i = 0; i < 6; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            name += letters[(seed >> 33) % (sizeof letters - 1)];
        }
        HostFd fd(openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.IsOpen() || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return HostFd();
}

int CreateSave(const std::string& hostPath, bool trusted, const mode_t* mode, std::unique_ptr<ByteStream>& stream,
               KeepRule* keep);

namespace {

// The file of st as read.
FileStamp StampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.Is = FileStamp::State::Read;
    stamp.Device = st.st_dev;
    stamp.Inode = st.st_ino;
    stamp.Size = static_cast<uint64_t>(st.st_size);
    stamp.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

}  // namespace

bool IsSameFile(const FileStamp& stamp, const struct stat& st) {
    const FileStamp now = StampOf(st);
    return stamp.Is == FileStamp::State::Read && stamp.Device == now.Device && stamp.Inode == now.Inode &&
           stamp.Size == now.Size && stamp.ModifiedNs == now.ModifiedNs;
}

// A file that cannot be read cannot be copied: it is moved to the backup
// name instead, but only within its own directory, where the user looks.
int MoveAsBackup(int directory, const std::string& name, const std::string& backupPath) {
    PathEnd backup;
    const int resolved = ResolveHops(backupPath, backup);
    if (resolved == ForeignLink) return DosAccessDenied;
    if (resolved != 0) return DosErrorFromErrno(resolved);
    struct stat here {};
    struct stat there {};
    struct stat old {};
    if (fstat(directory, &here) != 0 || fstat(backup.Directory.Get(), &there) != 0) return DosErrorFromErrno(errno);
    if (here.st_dev != there.st_dev || here.st_ino != there.st_ino) return DosErrorFromErrno(EACCES);
    if (fstatat(backup.Directory.Get(), backup.Name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        (!S_ISREG(old.st_mode) || faccessat(backup.Directory.Get(), backup.Name.c_str(), W_OK, AT_EACCESS) != 0)) {
        return DosAccessDenied;
    }
    if (renameat(directory, name.c_str(), backup.Directory.Get(), backup.Name.c_str()) != 0) {
        return DosErrorFromErrno(errno);
    }
    SyncDirectory(directory);
    return 0;
}

// A copy of the regular file name in directory, saved as backupPath by the
// rules of every save and as private as the file itself. 0 or a DOS error.
int KeepAsBackup(int directory, const std::string& name, const std::string& backupPath) {
    HostFd source(openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!source.IsOpen()) {
        if (errno == EACCES) return MoveAsBackup(directory, name, backupPath);
        return DosErrorFromErrno(errno);
    }
    struct stat st {};
    if (fstat(source.Get(), &st) != 0) return DosErrorFromErrno(errno);
    if (!S_ISREG(st.st_mode)) return 0;
    std::string contents;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(source.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return DosErrorFromErrno(errno, HostOperation::Read);
        if (n == 0) break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    const mode_t mode = st.st_mode & 07777;
    std::unique_ptr<ByteStream> backup;
    if (int error = CreateSave(backupPath, false, &mode, backup, nullptr)) return error;
    if (int error = backup->Write(contents.data(), contents.size())) return error;
    return backup->Commit();
}

// Looks at the file a save is about to replace: one that is not as
// expected is kept first. 0, or the error of a backup that failed.
int KeepUnlessExpected(KeepRule& rule, int directory, const std::string& name, const FileStamp& expected) {
    struct stat st {};
    if (fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return 0;
    if (IsSameFile(expected, st)) return 0;
    const FileStamp::Backup why =
        expected.Is == FileStamp::State::PassedOver ? FileStamp::Backup::PassedOver : FileStamp::Backup::Changed;
    if (int error = KeepAsBackup(directory, name, rule.BackupPath)) {
        rule.BackupFailed = true;
        return error;
    }
    rule.Stamp->Kept = why;
    return 0;
}

// The file as a save leaves it, to be looked at again just before the
// save replaces it: whatever came since is kept too.
FileStamp StampNow(int directory, const std::string& name) {
    struct stat st {};
    if (fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return StampOf(st);
    FileStamp absent;
    absent.Is = FileStamp::State::Absent;
    return absent;
}

// What a save keeps of its rule between the create and the commit.
struct ReplaceGuard {
    bool Active = false;
    KeepRule Rule;
    FileStamp Seen;

    int BeforeReplacing(int directory, const std::string& name) {
        return Active ? KeepUnlessExpected(Rule, directory, name, Seen) : 0;
    }
    // Once the save is made, what it wrote counts as read.
    void Saved(const struct stat& written) {
        if (!Active) return;
        const FileStamp::Backup kept = Rule.Stamp->Kept;
        *Rule.Stamp = StampOf(written);
        Rule.Stamp->Kept = kept;
    }
};

class SafeSaveStream : public ByteStream {
public:
    SafeSaveStream(HostFd fd, PathEnd target, std::string temporary, std::string path, ReplaceGuard guard)
        : fd_(std::move(fd)),
          target_(std::move(target)),
          temporary_(std::move(temporary)),
          path_(std::move(path)),
          guard_(std::move(guard)),
          hook_([this](int, std::string_view) { Discard(); }) {}
    ~SafeSaveStream() override { Discard(); }

    int Read(char*, std::size_t, std::size_t& got) override {
        got = 0;
        return DosAccessDenied;
    }

    int Write(const char* data, std::size_t size) override {
        if (!fd_.IsOpen()) return DosAccessDenied;
        if (int error = WriteAllToHost(fd_.Get(), data, size)) return DosErrorFromErrno(error, HostOperation::Write);
        return 0;
    }

    int Commit() override {
        if (!fd_.IsOpen()) return DosAccessDenied;
        if (fsync(fd_.Get()) != 0) return Fail(errno, HostOperation::Write);
        struct stat written {};
        if (fstat(fd_.Get(), &written) != 0) return Fail(errno, HostOperation::Write);
        if (::close(fd_.Release()) != 0) return Fail(errno, HostOperation::Write);
        const int directory = target_.Directory.Get();
        if (int error = guard_.BeforeReplacing(directory, target_.Name)) {
            Discard();
            return error;
        }
        // A rename replaces the name itself: whatever was put there since,
        // a link included, is replaced, never written through.
        if (renameat(directory, temporary_.c_str(), directory, target_.Name.c_str()) != 0) {
            return Fail(errno, HostOperation::Other);
        }
        temporary_.clear();
        SyncDirectory(directory);
        guard_.Saved(written);
        return 0;
    }

    std::string Describe() const override { return path_; }

    // The old file's owner where the user may keep it, and the saved mode
    // (mode, when given, instead of the old file's).
    void KeepPermissions(const struct stat* old, bool trusted, const mode_t* mode) {
        if (old && fchown(fd_.Get(), old->st_uid, old->st_gid) != 0) {
            // Only root may give a file away; the owner then becomes the user.
        }
        fchmod(fd_.Get(), mode ? *mode : SavedMode(old, trusted));
    }

private:
    int Fail(int error, HostOperation operation) {
        Discard();
        return DosErrorFromErrno(error, operation);
    }

    void Discard() {
        fd_.Reset();
        if (!temporary_.empty()) unlinkat(target_.Directory.Get(), temporary_.c_str(), 0);
        temporary_.clear();
    }

    HostFd fd_;
    PathEnd target_;
    std::string temporary_;  // empty once renamed or removed
    std::string path_;
    ReplaceGuard guard_;
    ScopedExitHook hook_;
};

// Takes the blocks that contents need past the old end before the first old
// byte changes, so that a full disk fails the save with the file untouched.
int ReserveBeyondEnd(int fd, off_t oldSize, const std::string& contents) {
    const off_t newSize = static_cast<off_t>(contents.size());
    if (newSize <= oldSize) return 0;
    // A size limit fails a reservation only where it counts, at the write.
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(newSize) > limit.rlim_cur) {
        return EFBIG;
    }
    int result;
    do {
        result = fallocate(fd, FALLOC_FL_KEEP_SIZE, oldSize, newSize - oldSize);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    // A file system without fallocate gets the part past the old end first,
    // taken back when it does not fit.
    std::size_t at = static_cast<std::size_t>(oldSize);
    while (at < contents.size()) {
        const ssize_t n = pwrite(fd, contents.data() + at, contents.size() - at, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            if (ftruncate(fd, oldSize) != 0) {
                // The old contents are whole either way; only their length grew.
            }
            return error;
        }
        at += static_cast<std::size_t>(n);
    }
    return 0;
}

// The save where nothing may be created beside the target: not atomic, so
// the whole contents wait in memory, the space they need is taken, and only
// then are they written over the old ones. Dropped without Commit, or on a
// disk without the room, it leaves the old file as it was.
class InPlaceSaveStream : public ByteStream {
public:
    InPlaceSaveStream(PathEnd target, bool trusted, std::string path, ReplaceGuard guard)
        : target_(std::move(target)), trusted_(trusted), path_(std::move(path)), guard_(std::move(guard)) {}

    int Read(char*, std::size_t, std::size_t& got) override {
        got = 0;
        return DosAccessDenied;
    }

    int Write(const char* data, std::size_t size) override {
        contents_.append(data, size);
        return 0;
    }

    int Commit() override {
        if (int error = guard_.BeforeReplacing(target_.Directory.Get(), target_.Name)) return error;
        HostFd fd(openat(target_.Directory.Get(), target_.Name.c_str(),
                         O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (!fd.IsOpen()) return DosErrorFromErrno(errno);
        struct stat st {};
        if (fstat(fd.Get(), &st) != 0) return DosErrorFromErrno(errno);
        if (!S_ISREG(st.st_mode)) return DosAccessDenied;
        if (int error = ReserveBeyondEnd(fd.Get(), st.st_size, contents_)) {
            return DosErrorFromErrno(error, HostOperation::Write);
        }
        if (trusted_ && st.st_uid == geteuid()) fchmod(fd.Get(), SavedMode(&st, true));
        // Over the old bytes, never truncated first: the reserved blocks past
        // the end would go with them.
        if (int error = WriteAllToHost(fd.Get(), contents_.data(), contents_.size())) {
            return DosErrorFromErrno(error, HostOperation::Write);
        }
        if (ftruncate(fd.Get(), static_cast<off_t>(contents_.size())) != 0) {
            return DosErrorFromErrno(errno, HostOperation::Write);
        }
        if (fsync(fd.Get()) != 0) return DosErrorFromErrno(errno, HostOperation::Write);
        struct stat written {};
        if (fstat(fd.Get(), &written) != 0) return DosErrorFromErrno(errno, HostOperation::Write);
        if (::close(fd.Release()) != 0) return DosErrorFromErrno(errno, HostOperation::Write);
        guard_.Saved(written);
        return 0;
    }

    std::string Describe() const override { return path_; }

private:
    PathEnd target_;
    bool trusted_;
    std::string path_;
    ReplaceGuard guard_;
    std::string contents_;
};

}  // namespace

namespace {

int OpenReading(const std::string& hostPath, bool trusted, std::unique_ptr<ByteStream>& stream, DistrustReason& reason,
                struct stat& st) {
    HostFd fd;
    if (trusted) {
        PathEnd end;
        const int error = ResolveHops(hostPath, end);
        if (error == ForeignLink) {
            reason = DistrustReason::ForeignLink;
            return DosFileNotFound;
        }
        if (error == EISDIR) return DosFileNotFound;
        if (error != 0) return DosErrorFromErrno(error);
        // Looked at before it is opened: opening a device may do something.
        const int directory = end.Directory.Get();
        if (fstatat(directory, end.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return DosErrorFromErrno(errno);
        if (!S_ISREG(st.st_mode)) return DosFileNotFound;
        fd = HostFd(openat(directory, end.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    } else {
        if (stat(hostPath.c_str(), &st) != 0) return DosErrorFromErrno(errno);
        if (!S_ISREG(st.st_mode)) return DosFileNotFound;
        fd = HostFd(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    }
    if (!fd.IsOpen()) {
        const int error = errno;
        if (error == EACCES) reason = DistrustReason::Unreadable;
        return DosErrorFromErrno(error);
    }
    if (fstat(fd.Get(), &st) != 0) return DosErrorFromErrno(errno);
    if (!S_ISREG(st.st_mode)) return DosFileNotFound;
    if (trusted && IsForeignOwner(st.st_uid)) {
        reason = DistrustReason::OtherOwner;
        return DosFileNotFound;
    }
    if (trusted && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        reason = DistrustReason::WritableByOthers;
        return DosFileNotFound;
    }
    fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    stream = std::make_unique<FileReadStream>(std::move(fd), hostPath);
    return 0;
}

int CreateSave(const std::string& hostPath, bool trusted, const mode_t* mode, std::unique_ptr<ByteStream>& stream,
               KeepRule* keep) {
    PathEnd target;
    const int resolved = ResolveHops(hostPath, target);
    if (resolved == ForeignLink) return DosAccessDenied;
    if (resolved != 0) return DosErrorFromErrno(resolved);
    const int directory = target.Directory.Get();
    struct stat old {};
    bool replacing = fstatat(directory, target.Name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && !S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? DosErrorFromErrno(EISDIR) : DosAccessDenied;
    // The rename would replace a file the user may not write: DOS refuses
    // to create over a read-only file, and so do we.
    if (replacing && faccessat(directory, target.Name.c_str(), W_OK, AT_EACCESS) != 0) return DosErrorFromErrno(errno);

    ReplaceGuard guard;
    if (keep && keep->Stamp->Is != FileStamp::State::Unknown) {
        guard.Active = true;
        guard.Rule = *keep;
        if (int error = KeepUnlessExpected(*keep, directory, target.Name, *keep->Stamp)) return error;
        guard.Seen = StampNow(directory, target.Name);
        // A file moved away as the backup took its permissions with it.
        replacing = guard.Seen.Is != FileStamp::State::Absent;
    }
    std::string temporary;
    HostFd fd = CreateTemporary(directory, target.Name, temporary);
    if (!fd.IsOpen()) {
        const int error = errno;
        // DOS would write over the file where it may not create one.
        if (replacing && (error == EACCES || error == EPERM)) {
            stream = std::make_unique<InPlaceSaveStream>(std::move(target), trusted, hostPath, std::move(guard));
            return 0;
        }
        return DosErrorFromErrno(error, HostOperation::Write);
    }
    auto save =
        std::make_unique<SafeSaveStream>(std::move(fd), std::move(target), temporary, hostPath, std::move(guard));
    save->KeepPermissions(replacing ? &old : nullptr, trusted, mode);
    stream = std::move(save);
    return 0;
}

}  // namespace

int OpenFileReadStream(const std::string& hostPath, bool trusted, std::unique_ptr<ByteStream>& stream,
                       DistrustReason& reason, FileStamp* stamp) {
    reason = DistrustReason::None;
    struct stat st {};
    const int error = OpenReading(hostPath, trusted, stream, reason, st);
    if (stamp && error == 0) *stamp = StampOf(st);
    if (stamp && error != 0) {
        stamp->Is = lstat(hostPath.c_str(), &st) == 0 || errno != ENOENT ? FileStamp::State::PassedOver
                                                                         : FileStamp::State::Absent;
    }
    return error;
}

int CreateSafeSaveStream(const std::string& hostPath, bool trusted, std::unique_ptr<ByteStream>& stream,
                         KeepRule* keep) {
    return CreateSave(hostPath, trusted, nullptr, stream, keep);
}

}  // namespace velmoria
