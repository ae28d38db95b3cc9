// describe up to its first page, without a terminal, for timing: the program
// itself on a headless console that picks drive C, answers the directory
// prompt with the first argument, and leaves by ESC and "1" once the page is
// drawn. Drives come from DOS_DRIVES as for the real program. A second
// argument prints the last screen, to check what the page showed.
#include <cstdio>

#include "describe_program.hpp"
#include "headless_console.hpp"
#include "linux/dos/linux_dos.hpp"
#include "linux/dos/linux_memory.hpp"
#include "machine/program_exit.hpp"

using namespace velmoria;

int main(int argc, char** argv) {
    KeyScript keys{Key('C')};
    keys.Add(Text(argc > 1 ? argv[1] : "*")).Add({Enter(), Esc(), Key('1')});
    HeadlessBackend backend(keys);
    Console console(backend, ConsoleMode::FullScreen);
    LinuxDos dos(ConfigFromProcess(1, argv));
    LinuxMemory memory;
    if (argc > 2)
        AddExitHook([&](int, std::string_view) { std::fputs(ScreenText(backend.Presented()).c_str(), stdout); });
    ExitProgram(RunDescribeProgram(console, dos, memory));
}
