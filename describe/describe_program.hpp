#pragma once
// describe's start-up and its run to the end.
#include "console.hpp"
#include "dos_memory.hpp"
#include "dos_services.hpp"

// The whole program: start-up, the prompts, the scan and the list screen;
// the exit code when the user leaves it.
int RunDescribeProgram(Console& console, DosServices& dos, DosMemory& memory);
