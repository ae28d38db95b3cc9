#include "directory_change.hpp"

#include <string>

#include "machine/cp437.hpp"
#include "menu_file.hpp"
#include "menu_grid.hpp"
#include "menu_state.hpp"
#include "restricted_mode.hpp"
#include "screen/screen_writer.hpp"

namespace velmoria {

namespace {

// Reads the list of the directory now current, selects its first cell and
// draws the menu screen.
void ReloadDirectory(MenuProgram& program, Console& console, DosServices& dos) {
    ReadMenuFile(program, console, dos);
    SelectFirstCell(program);
    DrawMenuScreen(program, console, dos);
}

}  // namespace

bool GoToParentDirectory(MenuProgram& program, Console& console, DosServices& dos) {
    if (dos.ChangeDirectory("..") != 0) return false;
    ReloadDirectory(program, console, dos);
    return true;
}

bool EnterDirectory(MenuProgram& program, Console& console, DosServices& dos, std::string_view name) {
    if (program.Restricted) {
        std::string refusal = RestrictedDirectoryRefusal(dos, std::string(name));
        if (!refusal.empty()) {
            program.View.Notice = RowNotice(std::move(refusal));
            return false;
        }
    }
    if (const int error = dos.ChangeDirectory(name)) {
        // Said, or Enter would seem to do nothing.
        const std::string why = error == DosAccessDenied   ? "permission denied"
                                : error == DosPathNotFound ? "not found"
                                                           : "DOS error " + std::to_string(error);
        program.View.Notice = std::string(name) + ": " + why;
        return false;
    }
    ReloadDirectory(program, console, dos);
    return true;
}

void ChangeDrive(MenuProgram& program, Console& console, DosServices& dos) {
    WriteAt(console, "Enter Drive:   and press Enter ", program.Colours.FrameColour, 1, 25);
    console.MoveCursor(14, 25);
    const std::string line = console.ReadLine();
    const char letter = line.empty() ? '\r' : line[0];
    program.HomeDirectory = std::string(1, letter) + ":\\";
    const char upper = AsciiUpperCase(letter);
    dos.SelectDisk(static_cast<uint8_t>(upper - 'A'));
    if (dos.ChangeDirectory(program.HomeDirectory) > 0) {
        WriteAt(console, "Drive " + std::string(1, letter) + " not found - press any key to continue",
                program.Colours.InfoColour, 1, 25);
        console.ReadKeyPress();
    }
    ReloadDirectory(program, console, dos);
}

}  // namespace velmoria
