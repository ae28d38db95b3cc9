#include "help_viewer.hpp"

#include <string>

#include "machine/cp437_glyphs.hpp"
#include "machine/pc_keys.hpp"
#include "machine/text_file.hpp"
#include "menu_state.hpp"
#include "screen/screen_writer.hpp"
#include "status_corner.hpp"

namespace velmoria {

namespace {
constexpr int PageLines = 22;
constexpr int ShownWidth = 78;
constexpr char ArrowMark = Glyph::CapitalUUmlaut;
constexpr char RightArrow = Glyph::RightArrow;

void ShowTextFile(Console& console, DosServices& dos, const ColourSet& colours, std::string_view fileName) {
    const uint8_t colour = colours.InfoColour;
    TextFile file;
    if (dos.OpenRead(fileName, file) != 0) {
        // Held until a key, or the menu's redraw would wipe it at once.
        constexpr std::string_view missing = "Help file not available ";
        WriteAt(console, missing, colour, 1, 25);
        console.SetFocus(static_cast<int>(missing.size()) + 1, 25);
        console.ReadKeyPress();
        return;
    }
    file.ReadHandWritten();
    TextLine line;
    for (;;) {
        for (int i = 1; i <= PageLines; ++i) {
            file.ReadLine(line, 80);
            line.Text.resize(ShownWidth, ' ');
            // The mark is the file's byte: in a UTF-8 line that cell is a typed Ü.
            if (const auto at = line.Text.find(ArrowMark); at != std::string::npos && !line.FromUtf8) {
                line.Text[at] = RightArrow;
            }
            WriteAt(console, line.Text, colour, 2, i + 1);
        }
        constexpr std::string_view prompt = "Press ESC to end or any key to continue";
        WriteAt(console, prompt, colour, 1, 25);
        console.SetFocus(static_cast<int>(prompt.size()) + 1, 25);
        DrawLockKeys(console, colours, console.KeyboardFlags());
        if (console.ReadKeyPress() == PcAscii::Esc || file.AtEnd()) break;
    }
    file.Close();
}
}  // namespace

void ShowHelp(const MenuProgram& program, Console& console, DosServices& dos) {
    ShowTextFile(console, dos, program.Colours, program.HomeDirectory + HelpFileName);
}

}  // namespace velmoria
