#pragma once
// The volume label of a drive, as the catalogue header shows it.
#include "machine/bounded_string.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

// Empty when the drive has no label (or no disk).
BoundedString<12> ReadVolumeLabel(DosServices& dos, char driveLetter);

}  // namespace velmoria
