#pragma once
// The directories a walk stands in: the drive's root down to the directory
// searched last, each held open. The walk's next directory is opened on
// its parent's descriptor and named through the listing the parent's own
// search read, so a walk costs the same at any depth.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "dos_drives.hpp"
#include "dos_host_fd.hpp"
#include "dos_listing.hpp"
#include "dos_paths.hpp"
#include "dos_walk_ahead.hpp"

struct WalkLevel {
    std::string Written;  // the name a path gave it; empty when not known
    std::string Host;     // its host name in the level above; empty for the root
    std::shared_ptr<const HostFd> Directory;
    struct stat Stat {};  // its identity and times as opened
    uint64_t Mount = 0;
    bool ReadOnlyFileSystem = false;
    // What its latest search read; its subdirectories are named through it.
    std::shared_ptr<const DirectoryListing> Listing;
    WalkKey Key;         // its place in the walk's order
    Ancestry Ancestors;  // it and every directory above it, once searched
    // Read and looked at ahead of its search, which takes them.
    std::shared_ptr<const DirectoryListing> Prepared;
    std::vector<PackedFacts> PreparedFacts;
};

class WalkChain {
public:
    // The level of a subdirectory of the chain's last-but-one or deeper
    // level that an absolute path names by the chain's own names; null when
    // the path must be resolved (it names anything else, or a directory
    // the chain already holds: a second search of it is a separate one),
    // or with vanished true when the directory the listing named is no
    // longer there as it was listed. ahead makes the walk's next
    // directories ready.
    WalkLevel* Step(const DriveTable& drives, int currentDrive, const DosPathParts& parts, WalkAhead& ahead,
                    bool& vanished);
    // After a path was resolved: the chain leads to it, keeping the levels
    // on the way that are still the directories the resolution went
    // through. Null when the directory cannot be opened.
    WalkLevel* Rebuild(const DriveTable& drives, const DosPathParts& parts, const ResolvedPath& resolved,
                       WalkAhead& ahead);
    // The levels from the root down to (and with) level.
    const std::vector<WalkLevel>& Levels() const { return levels_; }
    std::string HostPathOf(const WalkLevel& level) const;
    // After the program changed directories itself.
    void Forget();

private:
    int drive_ = -1;
    std::string root_;
    std::vector<WalkLevel> levels_;
};
