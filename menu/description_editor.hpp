#pragma once
// F4 (and F3 after the rescan): the entries ten to a page, where the
// description, label and parameters of each are edited or the entry is
// deleted, and the list is saved to MENU.SYS.
#include "machine/console.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

struct MenuProgram;

void EditDescriptions(MenuProgram& program, Console& console, DosServices& dos);

}  // namespace velmoria
