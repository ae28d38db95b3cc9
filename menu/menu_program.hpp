#pragma once
// The menu program: start-up, its main loop and the end.
#include "machine/console.hpp"
#include "machine/dos_memory.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

// The whole program: start-up, the main loop and the end (exit code 0).
// Restricted: the restricted menu, which ends with exit code 1 and why
// when the start directory is not to be trusted.
int RunMenuProgram(Console& console, DosServices& dos, DosMemory& memory, bool restricted = false);

}  // namespace velmoria
