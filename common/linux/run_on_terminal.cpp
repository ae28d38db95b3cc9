#include "run_on_terminal.hpp"

#include "linux_dos.hpp"
#include "linux_memory.hpp"
#include "program_exit.hpp"
#include "standard_streams.hpp"
#include "terminal_console.hpp"

void RunOnTerminal(ConsoleMode mode, int argc, char** argv, const ProgramAbout& about, const ProgramMain& program) {
    RaiseDescriptorLimit();
    AnswerAboutQuestions(argc, argv, about);
    auto backend = OpenTerminalBackend(mode);
    Console console(*backend, mode);
    LinuxDos dos(ConfigFromProcess(argc, argv));
    LinuxMemory memory;
    ExitProgram(program(console, dos, memory));
}
