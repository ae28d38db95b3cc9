#include "linux/run_on_terminal.hpp"

#include "linux/dos/linux_dos.hpp"
#include "linux/dos/linux_memory.hpp"
#include "linux/standard_streams.hpp"
#include "linux/terminal/terminal_console.hpp"
#include "machine/program_exit.hpp"

namespace velmoria {

void RunOnTerminal(ConsoleMode mode, int argc, char** argv, const ProgramAbout& about, const ProgramMain& program) {
    RaiseDescriptorLimit();
    AnswerAboutQuestions(argc, argv, about);
    auto backend = OpenTerminalBackend(mode);
    Console console(*backend, mode);
    LinuxDos dos(ConfigFromProcess(argc, argv));
    LinuxMemory memory;
    ExitProgram(program(console, dos, memory));
}

}  // namespace velmoria
