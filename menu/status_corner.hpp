#pragma once
// The date and time in the top right corner and the lock keys at the right
// end of the bottom row, kept up to date while a key is awaited.
#include <cstdint>
#include <string>

#include "machine/console.hpp"
#include "machine/dos_services.hpp"
#include "screen/colour_set.hpp"

namespace velmoria {

struct MenuView;

// One idle pass: the clock is read only every StatusPeriod + 2 passes and
// drawn only when its text changed (and hideClock is false).
void UpdateStatusCorner(Console& console, DosServices& dos, const ColourSet& colours, MenuView& view, bool hideClock,
                        uint16_t keyboardFlags);
void DrawLockKeys(Console& console, const ColourSet& colours, uint16_t keyboardFlags);
// " HH:MM:SS "
std::string FormatTime(const DosTime& time);
// "DD/MM/YYYY" with blanks, not zeros, before one-digit days and months.
std::string FormatDate(const DosDate& date);

}  // namespace velmoria
