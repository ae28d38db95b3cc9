#include "describe_program.hpp"

#include "describe_state.hpp"
#include "directory_prompt.hpp"
#include "file_list_screen.hpp"
#include "file_scan.hpp"
#include "info_file.hpp"
#include "machine/runtime_error.hpp"
#include "screen/screen_options.hpp"

namespace velmoria {

int RunDescribeProgram(Console& console, DosServices& dos, DosMemory& memory) {
    EndProgramOnHeapOverflow();

    DescribeProgram program;
    InitCommandRunner(program.Runner, memory);
    ParseDescribeOptions(dos.CommandLine(), program.Colours, console.Settings());

    console.ClearScreen();
    console.Write("Welcome to   ");
    console.Write("Tessaquill");
    console.LineEnd();
    console.SetTextColour(program.Colours.PromptColour);
    console.LineEnd();
    console.LineEnd();

    AskDirectory(program, console, dos);
    ScanFiles(program, console, dos);
    LoadInfoFile(program, dos);
    FileListLoop(program, console, dos);
    return 0;
}

}  // namespace velmoria
