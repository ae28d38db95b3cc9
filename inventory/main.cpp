#include "inventory_program.hpp"
#include "linux_dos.hpp"
#include "terminal_console.hpp"

int main(int argc, char** argv) {
    // The backend first: its terminal restore must run after the console's last flush.
    auto backend = OpenTerminalBackend(ConsoleMode::FullScreen);
    Console console(*backend, ConsoleMode::FullScreen);
    LinuxDos dos(ConfigFromProcess(argc, argv));
    RunInventoryProgram(console, dos);
}
