#pragma once
// F1: the help text "@dir.hlp" of the home directory, a page at a time
// inside the menu frame.
#include <string_view>

#include "machine/console.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

struct MenuProgram;

inline constexpr const char* HelpFileName = "@dir.hlp";

void ShowHelp(const MenuProgram& program, Console& console, DosServices& dos);

}  // namespace velmoria
