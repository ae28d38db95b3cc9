#pragma once
// DOS paths ("C:\GAMES\CHESS.EXE", "..\games", "D:MENU.SYS") resolved to
// host paths through the DOS names of each directory on the way,
// case-insensitively.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/dos/dos_drives.hpp"
#include "linux/dos/dos_listing.hpp"

namespace velmoria {

constexpr std::size_t MaxDosPathLength = 255;

struct DosPathParts {
    int Drive = -1;  // 0 = A; -1 when the path names none
    bool Absolute = false;
    std::vector<std::string> Names;  // as written, empty ones dropped
};

// "\" and "/" both separate. False for a path longer than 255 characters.
bool SplitDosPath(std::string_view path, DosPathParts& parts);

struct ResolvedPath {
    int Drive = 0;
    std::vector<std::string> Names;  // host names below the drive's root
    std::string HostPath;
    bool Exists = true;  // false for a file about to be created
    // Per name, the stamp of the directory that holds it, as it stood when
    // the name was looked up there; none for names taken as they were (a
    // drive's current directory).
    std::vector<std::optional<DirectoryStamp>> Holders;
};

struct PathContext {
    const DriveTable& Drives;
    int CurrentDrive;
    ListingCache& Listings;
};

// Results are DOS error codes: 15 for a drive without mapping, 3 for a
// missing directory on the way, 2 for a missing last name.
// ResolveNames looks up every name but leaves it to the caller to find
// out whether the last one is a directory.
int ResolveNames(PathContext context, const DosPathParts& parts, ResolvedPath& resolved);
int ResolveDirectory(PathContext context, const DosPathParts& parts, ResolvedPath& resolved);
int ResolveExisting(PathContext context, std::string_view path, ResolvedPath& resolved);
// The parent must exist; the last name reuses an existing entry that it
// names (in any case, or by its short name), else it is the upper-case name
// (code page 437 letters written to the host in UTF-8). 5 when a file of
// that upper-case name is there that the name does not reach (a twin).
int ResolveForCreate(PathContext context, std::string_view path, ResolvedPath& resolved);

// A drive's current directory in DOS form: DOS names joined by "\".
std::string DosFormOfCurrent(const DosDrive& drive, ListingCache& listings);

}  // namespace velmoria
