#pragma once
// Enter in the menu: runs a program entry or enters a directory entry.
#include "machine/console.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

struct MenuProgram;

// True when the menu now shows the entered directory.
bool RunSelectedEntry(MenuProgram& program, Console& console, DosServices& dos);

}  // namespace velmoria
