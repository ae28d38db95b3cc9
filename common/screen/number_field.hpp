#pragma once
// Counts in the fixed fields of framed tables and headers: the fields were
// laid out for the disks of their time, and a frame must hold on today's.
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmoria {

// value right-aligned in exactly width columns. unit is what value counts:
// 0 for a plain count (bytes), which has no letter while it fits; 'K' for
// kilobytes, whose field always ends in its letter ("999999K"). Digits that
// do not fit are written in the smallest larger unit that lets them (K, M,
// G, T, each 1,024 of the one before), rounded down, the unit's letter in
// the last column: 10,000,000 bytes in 7 columns are "  9765K".
std::string NumberInField(uint64_t value, std::size_t width, char unit = 0);

}  // namespace velmoria
