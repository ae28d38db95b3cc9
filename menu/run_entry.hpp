#pragma once
// Enter in the menu: runs a program entry or enters a directory entry.

namespace velmoria {

struct MenuProgram;

// True when the menu now shows the entered directory.
bool RunSelectedEntry(MenuProgram& program);

}  // namespace velmoria
