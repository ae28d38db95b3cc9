#pragma once
// The state of one describe run: what the prompts chose, the listed files
// with their descriptions, and the page shown.
#include "file_list.hpp"
#include "info_file_format.hpp"
#include "machine/bounded_string.hpp"
#include "machine/dos_services.hpp"
#include "screen/colour_set.hpp"
#include "screen/command_runner.hpp"
#include "screen/field_editor.hpp"

namespace velmoria {

struct DescribeProgram {
    ColourSet Colours = DefaultColours();
    CommandRunner Runner;
    char DriveLetter = 'A';
    BoundedString<60> ListPath;
    BoundedString<60> SearchPattern;
    BoundedString<60> DiskName{BlankDiskName};
    TextForm InfoForm;  // how the INFO.DIR read was written
    BoundedString<60> Parameters;
    long long FreeKilobytes = 0;
    FileList Files;
    int PageNumber = 1;
    // INFO.DIR as the descriptions were read from it, and as saved since.
    FileStamp InfoFile;
    // What the list's row 25 says after a save, until the next key.
    std::string Notice;
};

// The field editor as describe uses it, for a description and for the disk
// name alike: always 60 characters, cursor untouched.
inline EditOptions DescribeEditOptions(const ColourSet& colours) {
    EditOptions options;
    options.Behaviour = EditorBehaviour::LastCharacterFallsOff;
    options.EditColour = colours.EditColour;
    return options;
}

}  // namespace velmoria
