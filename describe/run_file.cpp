#include "run_file.hpp"

#include <string>

#include "describe_state.hpp"
#include "machine/cp437.hpp"

namespace velmoria {

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiUpperCase(text[i]) != AsciiUpperCase(prefix[i])) return false;
    }
    return true;
}

// A path holding a blank (a host directory "My Programs") or a character
// the interpreter splits on would reach it as several words: quoted, it
// stays one.
std::string QuotedForInterpreter(const std::string& path) {
    for (char c : path) {
        if (static_cast<unsigned char>(c) <= ' ' || c == '<' || c == '>' || c == '|') return '"' + path + '"';
    }
    return path;
}

}  // namespace

std::string ListedFilePath(std::string_view listPath, std::string_view name, int currentDrive,
                           std::string_view currentDirectory) {
    std::string full(listPath);
    full += name;
    // The list path is always "X:\" and the directories below the root.
    if (listPath.size() < 3 || AsciiUpperCase(listPath[0]) != static_cast<char>('A' + currentDrive)) return full;
    std::string current(currentDirectory);
    if (!current.empty()) current += '\\';
    const std::string_view below = listPath.substr(3);
    if (!StartsWithIgnoringCase(below, current)) return full;
    // ".\" keeps a file of the current directory a path.
    std::string relative(below.size() == current.size() ? ".\\" : below.substr(current.size()));
    relative += name;
    return relative.size() < full.size() ? relative : full;
}

void RunFileEntry(DescribeProgram& program, Console& console, DosServices& dos, const FileEntry& entry) {
    console.MoveCursor(1, 25);
    console.Write("Enter Params" + std::string(67, ' '));
    console.MoveCursor(14, 25);
    program.Parameters = console.ReadLine();

    std::string currentDirectory;
    if (dos.GetCurrentDirectory(0, currentDirectory) != 0) currentDirectory.clear();
    const std::string path = ListedFilePath(program.ListPath, entry.Name, dos.CurrentDrive(), currentDirectory);
    const std::string command = QuotedForInterpreter(path) + " " + program.Parameters.str();
    const int result = RunCommand(program.Runner, console, dos, command);
    ShowRunFailure(console, result);
}

}  // namespace velmoria
