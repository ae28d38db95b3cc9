#pragma once
// How every program is put together on a Linux terminal, in the one right
// order: the answers to --help and --version before anything else, the
// terminal before the console (its restore must run after the console's last
// flush), then the DOS services and memory. The program returns its exit
// code on a normal end; every end goes through ExitProgram.
#include <functional>

#include "machine/console.hpp"
#include "machine/dos_memory.hpp"
#include "machine/dos_services.hpp"
#include "machine/program_about.hpp"

namespace velmoria {

using ProgramMain = std::function<int(Console&, DosServices&, DosMemory&)>;

[[noreturn]] void RunOnTerminal(ConsoleMode mode, int argc, char** argv, const ProgramAbout& about,
                                const ProgramMain& program);

}  // namespace velmoria
