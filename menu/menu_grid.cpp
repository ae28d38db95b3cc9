#include "menu_grid.hpp"

#include <string>

#include "directory_scan.hpp"
#include "machine/cp437_glyphs.hpp"
#include "menu_state.hpp"
#include "screen/screen_writer.hpp"

namespace velmoria {

namespace {
std::string FrameLine(char left, char right) { return left + std::string(78, Glyph::BoxHorizontal) + right; }

void DrawFrame(Console& console, const ColourSet& colours) {
    const uint8_t colour = colours.FrameColour;
    WriteAt(console, FrameLine(Glyph::BoxTopLeft, Glyph::BoxTopRight), colour, 1, 1);
    WriteAt(console, FrameLine(Glyph::BoxBottomLeft, Glyph::BoxBottomRight), colour, 1, 24);
    const std::string bar(1, Glyph::BoxVertical);
    for (int row = 2; row <= 23; ++row) {
        WriteAt(console, bar, colour, 1, row);
        WriteAt(console, bar, colour, 80, row);
    }
    WriteAt(console, FrameLine(Glyph::BoxTeeRight, Glyph::BoxTeeLeft), colour, 1, 3);
    const std::string legend = "ESC:Ret  F1:Help  F3:Verify  F4:Edit  F8:Log Disk F10:exit to DOS ";
    WriteAt(console, legend, colour, (1 + 78 - static_cast<int>(legend.size())) / 2 + 2, 24);
}
}  // namespace

void DrawMenuScreen(MenuProgram& program, Console& console, DosServices& dos) {
    console.SetTextColour(program.Colours.GridColour);
    console.ClearScreen();
    DrawFrame(console, program.Colours);
    MenuModel& model = program.Model;
    // The name stays in the model: a save writes it to MENU.SYS.
    if (model.DiskName.empty() || model.DiskName == " ") model.DiskName = CurrentDirectoryPath(dos);
    WriteAt(console, model.DiskName, program.Colours.InfoColour, (65 - static_cast<int>(model.DiskName.size())) / 2, 2);

    console.SetFocus(0, 0);  // an empty list has nothing to stand on
    const GridLayout& layout = model.Layout;
    const MenuEntry* entry = model.List.Head();
    for (int column = 1; column <= layout.ColumnCount && entry != nullptr; ++column) {
        for (int row = layout.TopMargin + 1; row <= layout.TopMargin + layout.RowsPerColumn && entry != nullptr;
             ++row) {
            DrawMenuCell(console, program.Colours, layout, program.View.Selected, column, row, *entry);
            entry = entry->Next.get();
        }
    }
}

void DrawMenuCell(Console& console, const ColourSet& colours, const GridLayout& layout, GridPosition selected,
                  int column, int row, const MenuEntry& entry) {
    const ScreenPosition at = CellScreenPosition(layout, column, row);
    const bool highlighted = row == selected.Row && column == selected.Column;
    const uint8_t colour = highlighted ? colours.HighlightColour : colours.GridColour;
    WriteAt(console, std::string(1, entry.Kind == 'd' ? Glyph::Diamond : ' '), colour, at.Column, at.Row);
    WriteAt(console, entry.Prompt.empty() ? entry.Name.view() : entry.Prompt.view(), colour, at.Column + 1, at.Row);
    if (highlighted) {
        console.SetFocus(at.Column + 1, at.Row);
        std::string line = entry.Description.str();
        line.resize(60, ' ');
        WriteAt(console, line, colours.InfoColour, 1, 25);
    }
}

}  // namespace velmoria
