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

PageBounds CurrentPageBounds(const MenuModel& model) {
    PageBounds page;
    page.First = (model.Layout.CurrentPage - 1) * DescribedEntriesPerPage + 1;
    page.Last = std::min(page.First + DescribedEntriesPerPage - 1, EntryCount(model));
    return page;
}

void DrawHeader(Console& console, const ColourSet& colours, const MenuModel& model) {
    console.SetTextColour(colours.HeaderColour);
    const std::string path = model.CurrentPath.str();
    // Eight columns of digits, then the unit apart: "    1234 K Free".
    std::string free = NumberInField(model.FreeKilobytes < 0 ? 0 : model.FreeKilobytes, 9, 'K');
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
    WriteGlyphs(console, model.DiskName);
    console.Write(std::string(78 - model.DiskName.size(), ' '));
    console.LineEnd();
    console.SetTextColour(colours.BodyColour);
    WriteSeparatorLine(console);
}

void DrawPage(Console& console, const ColourSet& colours, const MenuModel& model) {
    const PageBounds page = CurrentPageBounds(model);
    console.ClearScreen();
    DrawHeader(console, colours, model);
    const MenuEntry* entry = EntryAt(model.List, page.First);
    const int count = page.Last - page.First + 1;
    for (int k = 1; k <= count && entry != nullptr; ++k, entry = entry->Next.get()) {
        std::string description = entry->Description.str();
        description.resize(60, ' ');
        DrawDescribedEntry(console, colours, k, entry->Name, description);
    }
    DrawPageLegend(console, colours, count, model.Layout.CurrentPage, model.Layout.PageCount);
}

// True when the editor is to end.
bool ChooseToLeave(MenuProgram& program, Console& console, DosServices& dos) {
    console.SetTextColour(program.Colours.ChoiceColour);
    console.MoveCursor(1, 25);
    console.Write("1. Save Descriptions 2. Edit Descriptions 3. Exit ");
    for (;;) {
        switch (console.ReadKeyPress()) {
            case '1': SaveMenuFile(program, console, dos); return true;
            case '2': DrawPage(console, program.Colours, program.Model); return false;
            case '3': return true;
            default: break;
        }
    }
}

void EditChosenEntry(MenuProgram& program, Console& console, int k) {
    const ColourSet& colours = program.Colours;
    console.MoveCursor(1, 25);
    const PageBounds page = CurrentPageBounds(program.Model);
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
            case PcAscii::Esc: break;
            case '1': EditField(console, entry->Description.raw(), row, MenuFieldOptions(program, 60)); break;
            case '2': EditField(console, entry->Prompt.raw(), row, MenuFieldOptions(program, 30)); break;
            case '3': EditField(console, entry->Parameters.raw(), row, MenuFieldOptions(program, 60)); break;
            case '4': {
                console.MoveCursor(1, 25);
                console.SetTextColour(colours.BodyColour);
                console.Write("Delete entry - enter D to delete from menu, anything else to leave       ");
                const uint8_t answer = console.ReadKeyPress();
                if (answer == 'D' || answer == 'd') DeleteEntry(program.Model, *entry);
                break;
            }
            default: continue;
        }
        DrawPage(console, colours, program.Model);
        return;
    }
}

}  // namespace

void EditDescriptions(MenuProgram& program, Console& console, DosServices& dos) {
    program.Model.CurrentPath = CurrentDirectoryPath(dos);
    DrawPage(console, program.Colours, program.Model);
    for (;;) {
        while (!console.KeyPressed())
            UpdateStatusCorner(console, dos, program.Colours, program.View, true, console.KeyboardFlags());
        const uint8_t key = console.ReadKey();
        if (key == PcAscii::Esc) {
            if (ChooseToLeave(program, console, dos)) return;
            continue;
        }
        if (key != 0) continue;
        const uint8_t scanCode = console.ReadKey();
        GridLayout& layout = program.Model.Layout;
        if (scanCode == PcScan::PageUp) {
            layout.CurrentPage = std::max(layout.CurrentPage - 1, 1);
            DrawPage(console, program.Colours, program.Model);
        } else if (scanCode == PcScan::PageDown) {
            layout.CurrentPage = std::min(layout.CurrentPage + 1, layout.PageCount);
            DrawPage(console, program.Colours, program.Model);
        } else if (const int k = PcScan::FunctionKeyNumber(scanCode); k != 0) {
            EditChosenEntry(program, console, k);
        }
    }
}

}  // namespace velmoria
