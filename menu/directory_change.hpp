#pragma once
// Moving the menu to another directory: up to the parent (ESC), into a
// subdirectory (Enter) and to the root of another drive (F8).
#include <string_view>

#include "machine/console.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

struct MenuProgram;

// False, with nothing changed, when there is no parent to go to.
bool GoToParentDirectory(MenuProgram& program, Console& console, DosServices& dos);
// False, with nothing changed but the notice that says why, when the
// directory cannot be entered.
bool EnterDirectory(MenuProgram& program, Console& console, DosServices& dos, std::string_view name);
// Asks for a drive letter and goes to that drive's root; a drive not found
// is said, and the menu then shows whatever directory is current.
void ChangeDrive(MenuProgram& program, Console& console, DosServices& dos);

}  // namespace velmoria
