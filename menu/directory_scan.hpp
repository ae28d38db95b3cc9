#pragma once
// Builds the menu list from the directory itself: its programs and
// subdirectories, in the order the directory lists them.
#include <cstdint>
#include <string>

#include "machine/console.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

struct MenuModel;

// Drive letter, colon, backslash and the current directory of the current
// drive, whole.
std::string FullDirectoryPath(DosServices& dos);
// The same cut to 60 characters, as the screens show it.
std::string CurrentDirectoryPath(DosServices& dos);
// Free space of the current drive in kilobytes; 0 for an invalid drive.
int64_t MeasureFreeKilobytes(DosServices& dos);

// Always leaves at least one entry (the placeholder when the directory has
// none, or cannot be read) and lays out the grid.
void ScanDirectory(MenuModel& model, Console& console, DosServices& dos);

}  // namespace velmoria
