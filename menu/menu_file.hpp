#pragma once
// MENU.SYS: the directory's name and, five lines per entry, each entry's
// name, kind, description, parameters and label.
#include <string>

#include "dos_services.hpp"

struct MenuProgram;

inline constexpr const char* MenuFileName = "MENU.SYS";

// What row 25 says when a read passed MENU.SYS over; "" for a file that
// was simply not there.
std::string IgnoredMenuFileNotice(DistrustReason reason);

// A new list for the current directory from its MENU.SYS, or from the
// directory itself when the file cannot be opened or is not trusted
// (program.IgnoredMenuFile then says why).
void ReadMenuFile(MenuProgram& program);
// Lays the texts of MENU.SYS over the list a scan has just built.
void MergeMenuFile(MenuProgram& program);
// Saves the name and the list, asking for a name first when there is none;
// the file is kept so that the next read trusts it.
void WriteMenuFile(MenuProgram& program);
