#include "console.hpp"
#include "describe_program.hpp"
#include "linux_dos.hpp"
#include "linux_memory.hpp"
#include "terminal_console.hpp"

int main(int argc, char** argv) {
    // The terminal registers its restore hook before the console its flush hook.
    auto backend = OpenTerminalBackend(ConsoleMode::FullScreen);
    Console console(*backend, ConsoleMode::FullScreen);
    LinuxDos dos(ConfigFromProcess(argc, argv));
    LinuxMemory memory;
    RunDescribeProgram(console, dos, memory);
}
