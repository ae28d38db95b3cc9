#pragma once
// Enter in the menu: runs a program entry or enters a directory entry.
struct MenuProgram;

void RunSelectedEntry(MenuProgram& program);
