#pragma once
// MENU.SYS in the current directory: opened only when trusted, read into
// the menu's model, and saved after asking for a disk name when there is
// none. The lines themselves are menu_file_format's.
#include <string>

#include "machine/console.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

struct MenuProgram;

inline constexpr const char* MenuFileName = "MENU.SYS";

// A new model for the current directory from its MENU.SYS, or from the
// directory itself when the file cannot be opened or is not trusted
// (program.View.Notice then says why); the grid is laid out.
void ReadMenuFile(MenuProgram& program, Console& console, DosServices& dos);
// Lays the texts of MENU.SYS over the list a scan has just built.
void MergeMenuFile(MenuProgram& program, DosServices& dos);
// Saves the disk name and the list, asking for a name first when there is
// none; a file that cannot be created ends the program before the question,
// the list kept where the report's second line says.
// The file is kept so that the next read trusts it. A MENU.SYS the list was
// not read from (passed over, or changed since) is kept as MENU.BAK first,
// and program.View.Notice says so.
void SaveMenuFile(MenuProgram& program, Console& console, DosServices& dos);

}  // namespace velmoria
