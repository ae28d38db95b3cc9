#include "linux/dos/dos_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "linux/host_fd.hpp"
#include "machine/cp437.hpp"

namespace velmoria {

namespace {

std::atomic<uint64_t> listingsRead{0};

}  // namespace

uint64_t ListingsRead() { return listingsRead.load(std::memory_order_relaxed); }

bool DirectoryStamp::operator==(const DirectoryStamp& other) const {
    return Device == other.Device && Inode == other.Inode && Modified.tv_sec == other.Modified.tv_sec &&
           Modified.tv_nsec == other.Modified.tv_nsec && Changed.tv_sec == other.Changed.tv_sec &&
           Changed.tv_nsec == other.Changed.tv_nsec;
}

DosName DirectoryListing::DosNameAt(std::size_t index) const { return dos_.At(*this, index); }

long DirectoryListing::FindComponent(std::string_view component) const {
    if (component.size() <= 12) {
        const DosName dosName = DosName::From(UpperDos(component));
        auto it = std::lower_bound(sorted_.begin(), sorted_.end(), dosName,
                                   [&](uint32_t index, const DosName& name) { return DosNameAt(index) < name; });
        if (it != sorted_.end() && DosNameAt(*it) == dosName) return *it;
    }
    // A host name that another shares in any case, or whose plain form was
    // taken from it, reaches no file however it is typed: else a file that
    // appears beside a stored name could answer for it.
    long found = -1;
    for (std::size_t index = 0; index < Count(); ++index) {
        const std::string_view host = At(index);
        if (host.size() != component.size() || strncasecmp(host.data(), component.data(), host.size()) != 0) continue;
        if (found >= 0) return -1;
        found = static_cast<long>(index);
    }
    if (found < 0) return -1;
    const DosName given = DosNameAt(static_cast<std::size_t>(found));
    const DosName plain = PlainDosName(At(static_cast<std::size_t>(found)));
    return given.Empty() || (!plain.Empty() && plain != given) ? -1 : found;
}

std::string DirectoryListing::DosNameOf(std::string_view hostName) const {
    for (uint32_t index : sorted_) {
        if (At(index) == hostName) return std::string(DosNameAt(index).View());
    }
    return {};
}

int DirectoryListing::ReadHostNames(int dirFd) {
    names_.Clear();
    entries_.Clear();
    dos_ = {};
    sorted_.clear();
    mayHoldDirectories_ = false;
    clock_gettime(CLOCK_REALTIME, &readAt_);
    listingsRead.fetch_add(1, std::memory_order_relaxed);
    // getdents64 on the descriptor itself: no second descriptor and no
    // directory stream buffer per directory read.
    alignas(dirent64) char buffer[32 * 1024];
    for (;;) {
        const ssize_t got = getdents64(dirFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        // A small directory comes in one read: room for all of it at once,
        // rather than growing by halves. A read holds no more name bytes
        // than it holds, nor more entries than it holds 24-byte records.
        if (names_.Size() == 0) {
            names_.Reserve(static_cast<std::size_t>(got));
            entries_.Reserve(static_cast<std::size_t>(got) / 24);
        }
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const std::string_view name(entry->d_name);
            if (name == "." || name == ".." || name.size() > UINT8_MAX) continue;
            const auto nameAt = static_cast<uint32_t>(names_.Size());
            char* text = names_.Extend(name.size() + 1);
            std::memcpy(text, name.data(), name.size());
            text[name.size()] = '\0';
            *entries_.Extend(1) = {nameAt, static_cast<uint8_t>(name.size()), entry->d_type};
            if (entry->d_type == DT_DIR || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                mayHoldDirectories_ = true;
            }
        }
    }
}

void DirectoryListing::AssignDosNames() { dos_ = MapDosNameTable(*this, &sorted_); }

namespace {

// Reads the directory open at dirFd (which stays open). 0 or an errno.
int ReadListing(int dirFd, DirectoryListing& listing) {
    if (int error = listing.ReadHostNames(dirFd)) return error;
    listing.AssignDosNames();
    return 0;
}

}  // namespace

bool ListingCache::Settled(const DirectoryStamp& stamp, const DirectoryListing& listing) {
    constexpr time_t Tick = 2;
    return listing.ReadAt().tv_sec - stamp.Modified.tv_sec > Tick;
}

void ListingCache::Remember(Cached cached, bool leaf) {
    entries_.remove_if([&](const Cached& c) { return c.Directory == cached.Directory; });
    if (leaf_.Directory == cached.Directory) leaf_ = {};
    if (!cached.Listing || !Settled(cached.Stamp, *cached.Listing)) return;
    if (leaf) {
        leaf_ = std::move(cached);
        return;
    }
    entries_.push_front(std::move(cached));
    if (entries_.size() > Capacity) entries_.pop_back();
}

std::shared_ptr<const DirectoryListing> ListingCache::Find(const std::string& hostDirectory,
                                                           const DirectoryStamp& stamp) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->Directory == hostDirectory && it->Stamp == stamp) {
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().Listing;
        }
    }
    if (leaf_.Listing && leaf_.Directory == hostDirectory && leaf_.Stamp == stamp) return leaf_.Listing;
    return nullptr;
}

int ListingCache::Get(const std::string& hostDirectory, std::shared_ptr<const DirectoryListing>& listing,
                      DirectoryStamp& stamp) {
    // A stat tells whether a listing is still good; only a new one needs
    // the directory opened.
    struct stat st {};
    if (stat(hostDirectory.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    stamp = DirectoryStamp::Of(st);
    if ((listing = Find(hostDirectory, stamp))) return 0;
    HostFd dir(open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen()) return errno;
    // The stamp of what is read: the directory may have changed since.
    if (fstat(dir.Get(), &st) != 0) return errno;
    stamp = DirectoryStamp::Of(st);
    auto fresh = std::make_shared<DirectoryListing>();
    if (int error = ReadListing(dir.Get(), *fresh)) return error;
    listing = fresh;
    Remember({hostDirectory, stamp, listing}, false);
    return 0;
}

void ListingCache::Put(const std::string& hostDirectory, const DirectoryStamp& stamp,
                       std::shared_ptr<const DirectoryListing> listing) {
    const bool leaf = !listing->MayHoldDirectories();
    Remember({hostDirectory, stamp, std::move(listing)}, leaf);
}

}  // namespace velmoria
