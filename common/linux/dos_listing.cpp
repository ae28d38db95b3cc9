#include "dos_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <strings.h>

#include "dos_host_fd.hpp"
#include "dos_short_names.hpp"

const ListingEntry* DirectoryListing::FindComponent(std::string_view component) const {
    const std::string dosName = UpperAscii(component);
    auto it = std::lower_bound(Entries.begin(), Entries.end(), dosName,
                               [](const ListingEntry& e, const std::string& name) { return e.DosName < name; });
    if (it != Entries.end() && it->DosName == dosName) return &*it;
    const ListingEntry* folded = nullptr;
    for (const ListingEntry& entry : Entries) {
        if (entry.HostName.size() != component.size()) continue;
        if (entry.HostName == component) return &entry;
        if (strncasecmp(entry.HostName.data(), component.data(), component.size()) == 0 &&
            (!folded || entry.HostName < folded->HostName)) {
            folded = &entry;
        }
    }
    return folded;
}

std::string DirectoryListing::DosNameOf(std::string_view hostName) const {
    for (const ListingEntry& entry : Entries) {
        if (entry.HostName == hostName) return entry.DosName;
    }
    return {};
}

int ReadListing(int dirFd, DirectoryListing& listing) {
    // fdopendir takes over the descriptor it is given.
    HostFd own(fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    if (!own.IsOpen()) return errno;
    if (lseek(own.Get(), 0, SEEK_SET) < 0) return errno;
    DIR* dir = fdopendir(own.Get());
    if (!dir) return errno;
    own.Release();

    std::vector<ListingEntry> entries;
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        entries.push_back({std::string(name), {}, entry->d_type});
    }
    closedir(dir);
    if (error != 0) return error;

    std::vector<std::string_view> names;
    names.reserve(entries.size());
    for (const ListingEntry& entry : entries) names.push_back(entry.HostName);
    std::vector<std::string> dosNames = MapDosNames(names);
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].DosName = std::move(dosNames[i]);
    std::erase_if(entries, [](const ListingEntry& e) { return e.DosName.empty(); });
    std::sort(entries.begin(), entries.end(),
              [](const ListingEntry& a, const ListingEntry& b) { return a.DosName < b.DosName; });
    listing.Entries = std::move(entries);
    return 0;
}

bool ListingCache::Stamp::operator==(const Stamp& other) const {
    return Device == other.Device && Inode == other.Inode && Modified.tv_sec == other.Modified.tv_sec &&
           Modified.tv_nsec == other.Modified.tv_nsec && Changed.tv_sec == other.Changed.tv_sec &&
           Changed.tv_nsec == other.Changed.tv_nsec;
}

ListingCache::Stamp ListingCache::StampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

void ListingCache::Remember(Cached cached) {
    entries_.remove_if([&](const Cached& c) { return c.Directory == cached.Directory; });
    entries_.push_front(std::move(cached));
    if (entries_.size() > Capacity) entries_.pop_back();
}

int ListingCache::Get(const std::string& hostDirectory, std::shared_ptr<const DirectoryListing>& listing) {
    HostFd dir(open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen()) return errno;
    struct stat st {};
    if (fstat(dir.Get(), &st) != 0) return errno;
    const Stamp stamp = StampOf(st);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->Directory == hostDirectory && it->Identity == stamp) {
            entries_.splice(entries_.begin(), entries_, it);
            listing = entries_.front().Listing;
            return 0;
        }
    }
    auto fresh = std::make_shared<DirectoryListing>();
    if (int error = ReadListing(dir.Get(), *fresh)) return error;
    listing = fresh;
    Remember({hostDirectory, stamp, listing});
    return 0;
}

void ListingCache::Put(const std::string& hostDirectory, const struct stat& identity,
                       std::shared_ptr<const DirectoryListing> listing) {
    Remember({hostDirectory, StampOf(identity), std::move(listing)});
}
