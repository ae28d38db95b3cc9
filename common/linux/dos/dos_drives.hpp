#pragma once
// Drive letters mapped to host directories (DOS_DRIVES), each with its own
// current directory.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria {

struct DosDrive {
    bool Mapped = false;
    // clang-format off
    std::string Root;                   // host directory, absolute
    std::string Label;                  // volume label, at most 11 characters, upper case
    std::vector<std::string> Current;   // host names below Root
    // clang-format on
};

constexpr int DriveLetters = 26;
using DriveTable = std::array<DosDrive, DriveLetters>;

// "A=/media/floppy;C=/;D=/srv/data:ARCHIVE": C=/ unless the text maps C
// itself ("C=" with no path unmaps it). A label follows the last ":" of an
// item; a path holding a ":" therefore needs one (possibly empty). Relative
// paths are taken from base. Malformed items are skipped. The host is not
// looked at.
DriveTable ParseDrives(std::string_view text, const std::string& base = "/");

// Each mapped root resolved on the host one link at a time and taken by the
// name the kernel has for it. A root reached through a link of another user
// (who could turn it anywhere at any moment) is unmapped; the result holds
// a message for each, naming the drive and the link.
std::vector<std::string> ResolveDriveRoots(DriveTable& drives);

// The number of logical drives: the highest mapped letter, at least E.
int DriveCount(const DriveTable& drives);

// The drive whose root holds hostDirectory (the longest root) and the host
// names below that root. False when no drive holds it.
bool LocateHostDirectory(const DriveTable& drives, std::string_view hostDirectory, int& drive,
                         std::vector<std::string>& below);

// root + "/" + the names joined by "/".
std::string JoinHostPath(const std::string& root, const std::vector<std::string>& names);

// An absolute host path without "." and ".." (taken lexically), double or
// trailing slashes.
std::string NormalHostPath(std::string_view path, const std::string& base);

}  // namespace velmoria
