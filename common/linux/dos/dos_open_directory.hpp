#pragma once
// A host directory held open for a search of it or a walk through it, as
// the walk, the walk's read-ahead and the search all hand it on.
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "linux/dos/dos_attributes.hpp"
#include "linux/dos/dos_listing.hpp"
#include "linux/host_fd.hpp"

namespace velmoria {

struct OpenDirectory {
    std::shared_ptr<const HostFd> Descriptor;  // null while let go of
    struct stat Stat {};                       // its identity and times as opened
    uint64_t Mount = 0;                        // 0 where the kernel does not tell
    bool ReadOnlyFileSystem = false;
    Ancestry Ancestors;  // it and every directory above it, once known
};

// A directory read and its entries looked at ahead of its search, which
// takes them.
struct PreparedListing {
    std::shared_ptr<const DirectoryListing> Listing;
    std::vector<PackedFacts> Facts;  // by host index
};

// What a walk needs of a directory open at fd: its identity and times in
// st, and the mount it is on (0 where the kernel does not tell), whose
// flags are the same for every directory on it. False when it cannot be
// looked at.
bool LookAtDirectory(int fd, struct stat& st, uint64_t& mount);
// Whether two directories are on one mount: known only by mount ids.
bool SameMount(const OpenDirectory& one, const OpenDirectory& other);
// Whether the file system of directory, open at fd and looked at, is
// read-only; parent, when given, is the directory it was opened in.
bool ReadOnlyBelow(int fd, const OpenDirectory& directory, const OpenDirectory* parent);

}  // namespace velmoria
