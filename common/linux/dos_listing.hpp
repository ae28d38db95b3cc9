#pragma once
// One host directory as DOS sees it: its entries with their DOS names, in
// ascending order of DOS name, and a small cache of recent listings for
// path resolution.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos_short_names.hpp"

struct ListingEntry {
    std::string_view HostName;  // NUL-terminated, held by the listing
    DosName Dos;
    unsigned char Type = 0;  // d_type: DT_REG, DT_DIR, DT_LNK, ... or DT_UNKNOWN
    uint32_t Order = 0;      // position in the host's own order
};

struct DirectoryListing {
    DirectoryListing() = default;
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    std::vector<ListingEntry> Entries;  // ascending DOS names
    std::vector<std::unique_ptr<char[]>> NameBlocks;  // where the host names live

    // The entry a path component names: its DOS name (any case), else its
    // host name exactly, else its host name in any case (the first in host
    // order). Null when none.
    const ListingEntry* FindComponent(std::string_view component) const;
    // The DOS name of a host entry; empty when there is none.
    std::string DosNameOf(std::string_view hostName) const;
};

// Reads the directory open at dirFd (which stays open). 0 or an errno.
int ReadListing(int dirFd, DirectoryListing& listing);
// The two halves of ReadListing: the host names in the host's order, then
// their DOS names with the entries put in DOS-name order.
int ReadHostNames(int dirFd, DirectoryListing& listing);
void AssignDosNames(DirectoryListing& listing);

// Listings of recently used directories, each checked against the
// directory's identity and change times before it is used again.
class ListingCache {
public:
    // 0 or an errno (ENOENT, ENOTDIR, EACCES, ...).
    int Get(const std::string& hostDirectory, std::shared_ptr<const DirectoryListing>& listing);
    // Offers a listing just read (by a search) for later resolution.
    void Put(const std::string& hostDirectory, const struct stat& identity,
             std::shared_ptr<const DirectoryListing> listing);
    // After the program changed a directory itself: a change within the
    // file system's time granularity would not show in the change times.
    void Forget() { entries_.clear(); }

private:
    struct Stamp {
        dev_t Device = 0;
        ino_t Inode = 0;
        timespec Modified{};
        timespec Changed{};
        bool operator==(const Stamp& other) const;
    };
    struct Cached {
        std::string Directory;
        Stamp Identity;
        std::shared_ptr<const DirectoryListing> Listing;
    };
    static Stamp StampOf(const struct stat& st);
    void Remember(Cached cached);

    static constexpr std::size_t Capacity = 16;
    std::list<Cached> entries_;  // most recently used first
};
