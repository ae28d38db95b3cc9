#include "directory_prompt.hpp"

#include <algorithm>
#include <string>

#include "describe_state.hpp"
#include "machine/cp437.hpp"

namespace velmoria {

namespace {

constexpr int MaxDrives = 26;

// ListPath for a drive letter and the answer to the directory prompt.
std::string MakeListPath(char driveLetter, std::string_view answer) {
    answer = answer.substr(0, 60);
    const auto start = answer.find_first_not_of(" \\");
    answer = start == std::string_view::npos ? std::string_view() : answer.substr(start);
    BoundedString<60> path;
    path.Append(driveLetter);
    path.Append(":\\");
    if (!answer.empty() && answer != "*") {
        path.Append(answer);
        path.Append('\\');
    }
    return path.str();
}

}  // namespace

void AskDirectory(DescribeProgram& program, Console& console, DosServices& dos) {
    // A drive count beyond Z would offer letters that name no drive.
    const int drives = std::clamp(dos.SelectDisk(dos.CurrentDrive()), 1, MaxDrives);
    const char lastLetter = static_cast<char>('A' + drives - 1);
    console.Write("Select Drive (A .. ");
    console.Write(lastLetter);
    console.Write("): ");
    // One byte at a time: the second byte of an extended key counts as typed.
    char letter = 0;
    do {
        letter = AsciiUpperCase(static_cast<char>(console.ReadKey()));
    } while (letter < 'A' || letter > lastLetter);
    console.Write(letter);
    console.LineEnd();
    program.DriveLetter = letter;

    console.WriteLine("Please enter directory name if a Sub-Directory Required (eg main\\submain)");
    console.Write("For ROOT Directory Enter \"*\" :");
    program.ListPath = MakeListPath(letter, console.ReadLine());
    program.SearchPattern = program.ListPath.str() + "*.*";
}

}  // namespace velmoria
