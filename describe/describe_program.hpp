#pragma once
// describe's start-up and its run to the end.
#include "machine/console.hpp"
#include "machine/dos_memory.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

// The whole program: start-up, the prompts, the scan and the list screen;
// the exit code when the user leaves it.
int RunDescribeProgram(Console& console, DosServices& dos, DosMemory& memory);

}  // namespace velmoria
