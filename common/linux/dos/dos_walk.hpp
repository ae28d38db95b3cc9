#pragma once
// The directories a walk stands in: the drive's root down to the directory
// searched last, each held open while descriptors last (where they run
// out, those nearest the root are closed and opened again when needed).
// The walk's next directory is opened on its parent's descriptor and named
// through the listing the parent's own search read, so a walk costs the
// same at any depth.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "linux/dos/dos_drives.hpp"
#include "linux/dos/dos_listing.hpp"
#include "linux/dos/dos_open_directory.hpp"
#include "linux/dos/dos_paths.hpp"
#include "linux/dos/dos_walk_ahead.hpp"

namespace velmoria {

struct WalkLevel {
    std::string Written;  // the name a path gave it; empty when not known
    std::string Host;     // its host name in the level above; empty for the root
    OpenDirectory Open;   // its ancestors known once it was searched
    // What its latest search read; its subdirectories are named through it.
    std::shared_ptr<const DirectoryListing> Listing;
    WalkKey Key;  // its place in the walk's order
    PreparedListing Prepared;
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
    // The descriptor of the level above depth, opened again where it was
    // let go of; -1 when the chain no longer leads to it.
    int ParentDescriptor(std::size_t depth, WalkAhead& ahead);
    // Runs open (0 or an errno) again while descriptors run out and the
    // levels above keep still hold some to let go of.
    int WithRoom(std::size_t keep, WalkAhead& ahead, const std::function<int()>& open);
    // Closes about half the open levels above keep, the farthest first.
    // False when none was open.
    bool LetGoOfFarthest(std::size_t keep);

    int drive_ = -1;
    std::string root_;
    std::vector<WalkLevel> levels_;
    // Descriptors of levels left, handed to the pool to close in batches.
    std::vector<std::shared_ptr<const HostFd>> left_;
};

}  // namespace velmoria
