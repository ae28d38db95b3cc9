#pragma once
// MENU.SYS: the directory's name and, five lines per entry, each entry's
// name, kind, description, parameters and label.
struct MenuProgram;

inline constexpr const char* MenuFileName = "MENU.SYS";

// A new list for the current directory from its MENU.SYS, or from the
// directory itself when the file cannot be opened or is not trusted.
void ReadMenuFile(MenuProgram& program);
// Lays the texts of MENU.SYS over the list a scan has just built.
void MergeMenuFile(MenuProgram& program);
// Saves the name and the list, asking for a name first when there is none.
void WriteMenuFile(MenuProgram& program);
