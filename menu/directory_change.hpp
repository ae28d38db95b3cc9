#pragma once
// Moving the menu to another directory: up to the parent (ESC), into a
// subdirectory (Enter) and to the root of another drive (F8).
#include <string_view>

struct MenuProgram;

// Reads the list of the directory now current, selects its first cell and
// draws the menu screen.
void ReloadDirectory(MenuProgram& program);
// Leaves MenuKey at ESC (the program ends) when there is no parent.
void GoToParentDirectory(MenuProgram& program);
// A directory that cannot be entered changes nothing.
void EnterDirectory(MenuProgram& program, std::string_view name);
void ChangeDrive(MenuProgram& program);
