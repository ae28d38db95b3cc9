#pragma once
// Running a listed file with parameters typed on the spot.
#include <string>
#include <string_view>

#include "machine/console.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

struct DescribeProgram;
struct FileEntry;

// How the command names the listed file: by its path, never the name alone,
// which the interpreter would look for in the current directory and along
// its search path and so might run another file or none. The command tail
// holds 127 characters, so the path relative to the current directory
// (currentDrive 0 = A, currentDirectory as GetCurrentDirectory gives it)
// stands in for the full one where it is shorter.
std::string ListedFilePath(std::string_view listPath, std::string_view name, int currentDrive,
                           std::string_view currentDirectory);

// Asks for parameters on row 25 and runs "path parameters" through the
// command interpreter; a failure to run shows its message and waits for a key.
void RunFileEntry(DescribeProgram& program, Console& console, DosServices& dos, const FileEntry& entry);

}  // namespace velmoria
