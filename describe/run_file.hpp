#pragma once
// Running a listed file with parameters typed on the spot.
#include "console.hpp"
#include "dos_services.hpp"

struct DescribeProgram;
struct FileEntry;

// Asks for parameters on row 25 and runs "name parameters" through the
// command interpreter; a failure to run shows its message and waits for a key.
void RunFileEntry(DescribeProgram& program, Console& console, DosServices& dos, const FileEntry& entry);
