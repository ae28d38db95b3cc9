#pragma once
// One host directory as DOS sees it: its entries with their DOS names, in
// ascending order of DOS name, and a small cache of recent listings for
// path resolution.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "linux/dos/dos_short_names.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

// A directory's identity and change times: a listing read under one stamp
// is good for as long as the directory shows the same stamp.
struct DirectoryStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    timespec Modified{};
    timespec Changed{};

    static DirectoryStamp Of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim}; }
    bool operator==(const DirectoryStamp& other) const;
};

// A growing array of plain records on malloc: growth by realloc moves a
// large block by remapping its pages, never holding two copies at once.
template <typename T>
class PlainArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PlainArray() = default;
    ~PlainArray() { std::free(data_); }
    PlainArray(const PlainArray&) = delete;
    PlainArray& operator=(const PlainArray&) = delete;

    std::size_t Size() const { return size_; }
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    // Appends count records (left as they are) and returns the first.
    T* Extend(std::size_t count) {
        if (!Reserve(count)) throw std::bad_alloc();
        T* at = data_ + size_;
        size_ += count;
        return at;
    }
    void Clear() {
        std::free(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
    }
    // Room for count more records; false when there is none.
    bool Reserve(std::size_t count) {
        if (size_ + count <= capacity_) return true;
        std::size_t capacity = capacity_ < 64 ? 64 : capacity_ + capacity_ / 2;
        if (capacity < size_ + count) capacity = size_ + count;
        void* grown = std::realloc(data_, capacity * sizeof(T));
        if (!grown) return false;
        data_ = static_cast<T*>(grown);
        capacity_ = capacity;
        return true;
    }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// A host entry as read: where its name starts in the name arena, its
// length (host names have at most 255 bytes) and its d_type. Packed, as
// are the facts: a directory may hold millions of entries.
struct __attribute__((packed)) ListingEntry {
    uint32_t NameAt = 0;
    uint8_t NameLength = 0;
    unsigned char Type = 0;  // DT_REG, DT_DIR, DT_LNK, ... or DT_UNKNOWN
};

// What was looked at for one entry ahead of a search, its time already
// packed as DOS shows it.
struct __attribute__((packed)) PackedFacts {
    uint64_t Size = 0;
    uint16_t Date = 0;
    uint16_t Time = 0;
    uint8_t Attribute : 6 = 0;  // DOS uses the low six bits alone
    bool Present : 1 = false;   // still there when looked at
    bool OtherFileSystem : 1 = false;
};
static_assert((AttrReadOnly | AttrHidden | AttrSystem | AttrVolume | AttrDirectory | AttrArchive) < 1 << 6);

class DirectoryListing : public HostNameSource {
public:
    DirectoryListing() = default;
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // Entries by host index, in the host's own order.
    std::size_t Count() const override { return entries_.Size(); }
    std::string_view At(std::size_t index) const override {
        const ListingEntry& entry = entries_[index];
        return {names_.Data() + entry.NameAt, entry.NameLength};
    }
    const char* NameOf(std::size_t index) const { return names_.Data() + entries_[index].NameAt; }
    unsigned char TypeOf(std::size_t index) const { return entries_[index].Type; }
    // Held only where it is not the host name in ASCII upper case, which
    // most 8.3 names are.
    DosName DosNameAt(std::size_t index) const;
    // Host indices of the entries that have a DOS name, ascending by it.
    const std::vector<uint32_t>& ByDosName() const { return sorted_; }
    // Whether an entry might be a directory, so that a path may lead
    // through this listing.
    bool MayHoldDirectories() const { return mayHoldDirectories_; }
    // When its reading began: a change after it need not show in it.
    timespec ReadAt() const { return readAt_; }

    // The host index of the entry a path component names: its DOS name
    // (code page 437, any case), else its host name in any ASCII case when
    // no other host name is the same in any case and the entry kept its
    // plain form, if it has one. -1 when none.
    long FindComponent(std::string_view component) const;
    // The DOS name of a host entry; empty when there is none.
    std::string DosNameOf(std::string_view hostName) const;

    // Reads the host names of the directory open at dirFd (at its start;
    // the descriptor stays open). 0 or an errno.
    int ReadHostNames(int dirFd);
    // Gives the names their DOS names and orders them.
    void AssignDosNames();

private:
    PlainArray<char> names_;  // every host name, each ended by a zero byte
    PlainArray<ListingEntry> entries_;
    DosNameTable dos_;
    std::vector<uint32_t> sorted_;
    bool mayHoldDirectories_ = false;
    timespec readAt_{};
};

// How many directory listings the process has read, for tests that check
// that a walk reads each directory once.
uint64_t ListingsRead();

// Listings of recently used directories, each checked against the
// directory's identity and change times before it is used again.
class ListingCache {
public:
    // 0 or an errno (ENOENT, ENOTDIR, EACCES, ...); stamp is the
    // directory's as it stands now.
    int Get(const std::string& hostDirectory, std::shared_ptr<const DirectoryListing>& listing, DirectoryStamp& stamp);
    // The listing kept of a directory whose stamp stands as given, so that
    // a search right after a lookup reads nothing; null when there is none.
    std::shared_ptr<const DirectoryListing> Find(const std::string& hostDirectory, const DirectoryStamp& stamp);
    // Offers a listing just read (by a search) for later resolution; an
    // older one of the directory goes. A listing that a path may lead
    // through is kept among the others; one without directories only until
    // the next such offer: it serves the lookup of a file that follows its
    // search, and a walk's leaves do not push out the directories on its way.
    void Put(const std::string& hostDirectory, const DirectoryStamp& stamp,
             std::shared_ptr<const DirectoryListing> listing);
    // After the program changed a directory itself: a change within the
    // file system's time granularity would not show in the change times.
    void Forget() {
        entries_.clear();
        leaf_ = {};
    }

private:
    struct Cached {
        std::string Directory;
        DirectoryStamp Stamp;
        std::shared_ptr<const DirectoryListing> Listing;
    };
    void Remember(Cached cached, bool leaf);
    // A directory changed shortly before its reading began may have
    // changed again within the same tick of the file system's clock
    // without its times showing it (FAT's clock ticks in two seconds):
    // such a listing is not kept.
    static bool Settled(const DirectoryStamp& stamp, const DirectoryListing& listing);

    static constexpr std::size_t Capacity = 16;
    std::list<Cached> entries_;  // most recently used first
    Cached leaf_;                // the last listing offered without directories
};

}  // namespace velmoria
