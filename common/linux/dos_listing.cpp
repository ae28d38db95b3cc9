#include "dos_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>

#include "dos_host_fd.hpp"
#include "dos_short_names.hpp"

namespace {

constexpr std::size_t NameBlockSize = 64 * 1024;

// Host names packed into large blocks: one allocation per block, not per name.
class NameStore {
public:
    explicit NameStore(std::vector<std::unique_ptr<char[]>>& blocks) : blocks_(blocks) {}
    std::string_view Add(std::string_view name) {
        const std::size_t need = name.size() + 1;
        if (blocks_.empty() || used_ + need > capacity_) {
            capacity_ = std::max(NameBlockSize, need);
            blocks_.push_back(std::make_unique<char[]>(capacity_));
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        std::memcpy(at, name.data(), name.size());
        at[name.size()] = '\0';
        used_ += need;
        return {at, name.size()};
    }

private:
    std::vector<std::unique_ptr<char[]>>& blocks_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace

const ListingEntry* DirectoryListing::FindComponent(std::string_view component) const {
    if (component.size() <= 12) {
        const DosName dosName = DosName::From(UpperAscii(component));
        auto it = std::lower_bound(Entries.begin(), Entries.end(), dosName,
                                   [](const ListingEntry& e, const DosName& name) { return e.Dos < name; });
        if (it != Entries.end() && it->Dos == dosName) return &*it;
    }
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
        if (entry.HostName == hostName) return std::string(entry.Dos.View());
    }
    return {};
}

int ReadHostNames(int dirFd, DirectoryListing& listing) {
    // fdopendir takes over the descriptor it is given.
    HostFd own(fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    if (!own.IsOpen()) return errno;
    if (lseek(own.Get(), 0, SEEK_SET) < 0) return errno;
    DIR* dir = fdopendir(own.Get());
    if (!dir) return errno;
    own.Release();

    listing.Entries.clear();
    listing.NameBlocks.clear();
    NameStore store(listing.NameBlocks);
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
        const auto order = static_cast<uint32_t>(listing.Entries.size());
        listing.Entries.push_back({store.Add(name), {}, entry->d_type, order});
    }
    closedir(dir);
    return error;
}

void AssignDosNames(DirectoryListing& listing) {
    std::vector<ListingEntry>& entries = listing.Entries;
    std::vector<std::string_view> names;
    names.reserve(entries.size());
    for (const ListingEntry& entry : entries) names.push_back(entry.HostName);
    const std::vector<DosName> dosNames = MapDosNames(names);

    // Sorted by keys that compare as two numbers, then moved into place once.
    struct Keyed {
        uint64_t High;
        uint32_t Low;
        uint32_t Index;
    };
    std::vector<Keyed> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!dosNames[i].Empty()) keys.push_back({dosNames[i].High(), dosNames[i].Low(), static_cast<uint32_t>(i)});
    }
    std::sort(keys.begin(), keys.end(),
              [](const Keyed& a, const Keyed& b) { return a.High != b.High ? a.High < b.High : a.Low < b.Low; });
    std::vector<ListingEntry> sorted;
    sorted.reserve(keys.size());
    for (const Keyed& key : keys) {
        sorted.push_back(entries[key.Index]);
        sorted.back().Dos = dosNames[key.Index];
    }
    entries = std::move(sorted);
}

int ReadListing(int dirFd, DirectoryListing& listing) {
    if (int error = ReadHostNames(dirFd, listing)) return error;
    AssignDosNames(listing);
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
