#include "description_editor.hpp"

#include <algorithm>
#include <string>

#include "directory_scan.hpp"
#include "machine/pc_keys.hpp"
#include "menu_file.hpp"
#include "menu_state.hpp"
#include "screen/description_page.hpp"
#include "screen/field_editor.hpp"
#include "screen/number_field.hpp"
#include "screen/screen_writer.hpp"
#include "status_corner.hpp"

namespace velmoria {

namespace {

struct PageBounds {
    int First = 1;
    int Last = 1;
};

PageBounds CurrentPageBounds(const MenuProgram& program) {
    PageBounds page;
    page.First = (program.Model.Layout.CurrentPage - 1) * DescribedEntriesPerPage + 1;
    page.Last = std::min(page.First + DescribedEntriesPerPage - 1, EntryCount(program.Model));
    return page;
}

void DrawHeader(MenuProgram& program) {
    Console& console = program.Con;
    const ColourSet& colours = program.Colours;
    console.SetTextColour(colours.HeaderColour);
    const std::string path = program.Model.CurrentPath.str();
    // Eight columns of digits, then the unit apart: "    1234 K Free".
    std::string free = NumberInField(program.Model.FreeKilobytes < 0 ? 0 : program.Model.FreeKilobytes, 9, 'K');
    free.insert(free.size() - 1, 1, ' ');
    const int width = 32 - static_cast<int>(path.size());
    std::string title = "Tessaquill " + free + " Free   Drive ";
    if (width > static_cast<int>(path.size())) title.append(width - path.size(), ' ');
    title += path;
    // A long path or a large free count is cut at the screen edge rather
    // than wrapped, so every later row stays on its own line.
    console.Write(title.substr(0, 80));
    console.MoveCursor(1, 2);
    // The disk name comes from MENU.SYS: its bytes are glyphs, not console text.
    WriteGlyphs(console, program.Model.DiskName);
    console.Write(std::string(78 - program.Model.DiskName.size(), ' '));
    console.LineEnd();
    console.SetTextColour(colours.BodyColour);
    WriteSeparatorLine(console);
}

void DrawPage(MenuProgram& program) {
    Console& console = program.Con;
    const ColourSet& colours = program.Colours;
    const PageBounds page = CurrentPageBounds(program);
    console.ClearScreen();
    DrawHeader(program);
    const MenuEntry* entry = EntryAt(program.Model.List, page.First);
    const int count = page.Last - page.First + 1;
    for (int k = 1; k <= count && entry != nullptr; ++k, entry = entry->Next.get()) {
        std::string description = entry->Description.str();
        description.resize(60, ' ');
        DrawDescribedEntry(console, colours, k, entry->Name, description);
    }
    DrawPageLegend(console, colours, count, program.Model.Layout.CurrentPage, program.Model.Layout.PageCount);
}

// True when the editor is to end.
bool ChooseToLeave(MenuProgram& program) {
    Console& console = program.Con;
    console.SetTextColour(program.Colours.ChoiceColour);
    console.MoveCursor(1, 25);
    console.Write("1. Save Descriptions 2. Edit Descriptions 3. Exit ");
    for (;;) {
        switch (console.ReadKeyPress()) {
            case '1':
                SaveMenuFile(program);
                return true;
            case '2':
                DrawPage(program);
                return false;
            case '3':
                return true;
            default:
                break;
        }
    }
}

void EditChosenEntry(MenuProgram& program, int k) {
    Console& console = program.Con;
    const ColourSet& colours = program.Colours;
    console.MoveCursor(1, 25);
    const PageBounds page = CurrentPageBounds(program);
    if (page.First + k - 1 > page.Last) return;
    MenuEntry* entry = EntryAt(program.Model.List, page.First + k - 1);
    if (entry == nullptr) return;
    const int row = DescribedEntryRow(k);
    console.Write("ESC: exit, EDIT 1: description, 2: prompt, 3: parms, 4: Delete entry         ");
    console.MoveCursor(5, row);
    console.SetTextColour(colours.SelectedColour);
    WriteGlyphsRight(console, entry->Name, 12);
    console.SetTextColour(colours.BodyColour);
    for (;;) {
        switch (console.ReadKeyPress()) {
            case PcAscii::Esc:
                break;
            case '1':
                EditField(console, entry->Description.raw(), row, MenuFieldOptions(program, 60));
                break;
            case '2':
                EditField(console, entry->Prompt.raw(), row, MenuFieldOptions(program, 30));
                break;
            case '3':
                EditField(console, entry->Parameters.raw(), row, MenuFieldOptions(program, 60));
                break;
            case '4': {
                console.MoveCursor(1, 25);
                console.SetTextColour(colours.BodyColour);
                console.Write("Delete entry - enter D to delete from menu, anything else to leave       ");
                const uint8_t answer = console.ReadKeyPress();
                if (answer == 'D' || answer == 'd') DeleteEntry(program.Model, *entry);
                break;
            }
            default:
                continue;
        }
        DrawPage(program);
        return;
    }
}

}  // namespace

void EditDescriptions(MenuProgram& program) {
    Console& console = program.Con;
    program.Model.CurrentPath = CurrentDirectoryPath(program.Dos);
    DrawPage(program);
    for (;;) {
        while (!console.KeyPressed()) UpdateStatusCorner(program, true, console.KeyboardFlags());
        const uint8_t key = console.ReadKey();
        if (key == PcAscii::Esc) {
            if (ChooseToLeave(program)) return;
            continue;
        }
        if (key != 0) continue;
        const uint8_t scanCode = console.ReadKey();
        GridLayout& layout = program.Model.Layout;
        if (scanCode == PcScan::PageUp) {
            layout.CurrentPage = std::max(layout.CurrentPage - 1, 1);
            DrawPage(program);
        } else if (scanCode == PcScan::PageDown) {
            layout.CurrentPage = std::min(layout.CurrentPage + 1, layout.PageCount);
            DrawPage(program);
        } else if (const int k = PcScan::FunctionKeyNumber(scanCode); k != 0) {
            EditChosenEntry(program, k);
        }
    }
}

}  // namespace velmoria
