// Any DOS_DRIVES text: every mapped drive has an absolute root and a label
// of at most 11 characters, and locating a directory on them terminates.
#include <cstdlib>

#include "fuzz_input.hpp"
#include "linux/dos/dos_drives.hpp"

using namespace velmoria;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const DriveTable drives = ParseDrives(text, "/base");
    if (DriveCount(drives) < 5 || DriveCount(drives) > DriveLetters) std::abort();
    for (const DosDrive& drive : drives) {
        if (!drive.Mapped) continue;
        if (drive.Root.empty() || drive.Root.front() != '/' || drive.Label.size() > 11) std::abort();
    }
    int drive = 0;
    std::vector<std::string> below;
    LocateHostDirectory(drives, NormalHostPath(text.substr(0, 64), "/base"), drive, below);
    return 0;
}
