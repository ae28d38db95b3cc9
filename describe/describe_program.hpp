#pragma once
// The state of one describe run and its start-up.
#include "bounded_string.hpp"
#include "colour_set.hpp"
#include "command_runner.hpp"
#include "console.hpp"
#include "dos_memory.hpp"
#include "dos_services.hpp"
#include "field_editor.hpp"
#include "file_scan.hpp"

// The disk name until INFO.DIR gives one; a save asks for a name instead.
inline constexpr std::string_view BlankDiskName = " ";

struct DescribeProgram {
    ColourSet Colours = DefaultColours();
    CommandRunner Runner;
    char DriveLetter = 'A';
    BoundedString<60> ListPath;
    BoundedString<60> SearchPattern;
    BoundedString<60> DiskName{BlankDiskName};
    BoundedString<60> Parameters;
    long long FreeKilobytes = 0;
    FileList Files;
    int PageNumber = 1;
};

// The field editor as describe uses it: always 60 characters, cursor untouched.
inline EditOptions DescribeEditOptions(const ColourSet& colours) {
    EditOptions options;
    options.Behaviour = EditorBehaviour::Describe;
    options.EditColour = colours.EditColour;
    return options;
}

// The whole program: start-up, the prompts, the scan and the list screen,
// which ends the process.
[[noreturn]] void RunDescribeProgram(Console& console, DosServices& dos, DosMemory& memory);
