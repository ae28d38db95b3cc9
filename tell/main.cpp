#include "linux_dos.hpp"
#include "terminal_console.hpp"
#include "topic_printer.hpp"

int main(int argc, char** argv) {
    auto backend = OpenTerminalBackend(ConsoleMode::Line);
    Console console(*backend, ConsoleMode::Line);
    LinuxDos dos(ConfigFromProcess(argc, argv));
    dos.Terminate(RunTellProgram(console, dos));
}
