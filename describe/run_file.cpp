#include "run_file.hpp"

#include <string>

#include "describe_program.hpp"

void RunFileEntry(DescribeProgram& program, Console& console, DosServices& dos, const FileEntry& entry) {
    console.MoveCursor(1, 25);
    console.Write("Enter Params" + std::string(67, ' '));
    console.MoveCursor(14, 25);
    program.Parameters = console.ReadLine();

    // The name alone: the interpreter finds the file in the current directory
    // of the process or along its search path.
    const std::string command = entry.Name.str() + " " + program.Parameters.str();
    const int result = RunCommand(program.Runner, console, dos, command);
    ShowRunFailure(console, result);
}
