#include "help_viewer.hpp"

#include <string>

#include "menu_state.hpp"
#include "screen_writer.hpp"
#include "status_corner.hpp"
#include "text_file.hpp"

namespace {
constexpr int PageLines = 22;
constexpr int ShownWidth = 78;
constexpr char ArrowMark = static_cast<char>(154);
constexpr char RightArrow = 26;

// One key press: an extended key's scan code is taken with it, so it does
// not count as a second key.
uint8_t ReadOneKey(Console& console) {
    const uint8_t key = console.ReadKey();
    if (key == 0) console.ReadKey();
    return key;
}
}  // namespace

void ShowHelp(MenuProgram& program) {
    ShowTextFile(program, program.HomeDirectory + HelpFileName);
}

void ShowTextFile(MenuProgram& program, std::string_view fileName) {
    Console& console = program.Con;
    const uint8_t colour = program.Colours.InfoColour;
    TextFile file;
    if (program.Dos.OpenRead(fileName, file) != 0) {
        // Held until a key, or the menu's redraw would wipe it at once.
        WriteAt(console, "Help file not available ", colour, 1, 25);
        ReadOneKey(console);
        return;
    }
    file.ReadHandWritten();
    for (;;) {
        for (int i = 1; i <= PageLines; ++i) {
            std::string line = file.ReadLine(80);
            line.resize(ShownWidth, ' ');
            if (const auto at = line.find(ArrowMark); at != std::string::npos) line[at] = RightArrow;
            WriteAt(console, line, colour, 2, i + 1);
        }
        WriteAt(console, "Press ESC to end or any key to continue", colour, 1, 25);
        DrawLockKeys(program, console.KeyboardFlags());
        if (ReadOneKey(console) == EscKey || file.AtEnd()) break;
    }
    file.Close();
}
