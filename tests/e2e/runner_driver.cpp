// Runs one command through the command runner on the real terminal, as menu
// and describe do: a full screen, the run, a non-zero result's message on
// row 25, then the full screen again until a key.
//   runner_driver "HELLO.BAT a b > OUT.TXT"
#include <string>

#include "linux/dos/linux_dos.hpp"
#include "linux/dos/linux_memory.hpp"
#include "linux/terminal/terminal_console.hpp"
#include "machine/console.hpp"
#include "machine/program_exit.hpp"
#include "screen/command_runner.hpp"

using namespace velmoria;

int main(int argc, char** argv) {
    LinuxMemory memory;
    CommandRunner runner;
    InitCommandRunner(runner, memory);
    const auto backend = OpenTerminalBackend(ConsoleMode::FullScreen);
    Console console(*backend, ConsoleMode::FullScreen);
    LinuxDos dos(ConfigFromProcess(argc, argv));
    const std::string command = argc > 1 ? argv[1] : "";

    console.SetTextColour(0x1E);
    console.ClearScreen();
    console.Write("Runner driver: ");
    console.Write(command);
    const int result = RunCommand(runner, console, dos, command);
    ShowRunFailure(console, result);
    console.MoveCursor(1, 2);
    console.Write("Back with result ");
    console.WriteNumber(result);
    console.ReadKeyPress();
    console.ClearScreen();
    ExitProgram(0);
}
