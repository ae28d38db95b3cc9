#include "help_viewer.hpp"

#include <string>

#include "cp437_glyphs.hpp"
#include "menu_state.hpp"
#include "pc_keys.hpp"
#include "screen_writer.hpp"
#include "status_corner.hpp"
#include "text_file.hpp"

namespace {
constexpr int PageLines = 22;
constexpr int ShownWidth = 78;
constexpr char ArrowMark = Glyph::CapitalUUmlaut;
constexpr char RightArrow = Glyph::RightArrow;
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
        console.ReadKeyPress();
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
        if (console.ReadKeyPress() == PcAscii::Esc || file.AtEnd()) break;
    }
    file.Close();
}
