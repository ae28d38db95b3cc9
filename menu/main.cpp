#include "linux_dos.hpp"
#include "linux_memory.hpp"
#include "menu_program.hpp"
#include "terminal_console.hpp"

int main(int argc, char** argv) {
    // The terminal's restore hook must be registered before the console's flush hook.
    auto backend = OpenTerminalBackend(ConsoleMode::FullScreen);
    Console console(*backend, ConsoleMode::FullScreen);
    LinuxDos dos(ConfigFromProcess(argc, argv));
    LinuxMemory memory;
    return RunMenuProgram(console, dos, memory);
}
