#pragma once
// Moving the menu to another directory: up to the parent (ESC), into a
// subdirectory (Enter) and to the root of another drive (F8).
#include <string_view>

namespace velmoria {

struct MenuProgram;

// False, with nothing changed, when there is no parent to go to.
bool GoToParentDirectory(MenuProgram& program);
// False, with nothing changed but the notice that says why, when the
// directory cannot be entered.
bool EnterDirectory(MenuProgram& program, std::string_view name);
// Asks for a drive letter and goes to that drive's root; a drive not found
// is said, and the menu then shows whatever directory is current.
void ChangeDrive(MenuProgram& program);

}  // namespace velmoria
