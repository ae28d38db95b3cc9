#include "menu_program.hpp"

#include "description_editor.hpp"
#include "directory_change.hpp"
#include "directory_scan.hpp"
#include "help_viewer.hpp"
#include "machine/pc_keys.hpp"
#include "machine/program_exit.hpp"
#include "machine/runtime_error.hpp"
#include "menu_file.hpp"
#include "menu_grid.hpp"
#include "menu_state.hpp"
#include "restricted_mode.hpp"
#include "run_entry.hpp"
#include "screen/screen_options.hpp"
#include "screen/screen_writer.hpp"
#include "selection_movement.hpp"
#include "status_corner.hpp"

namespace velmoria {

namespace {

// The list may have shrunk under a kept selection (a rescan, a deletion):
// the last entry is then selected, so a highlighted cell is always shown
// and Enter always acts on an entry of the list.
void KeepSelectionOnAnEntry(MenuProgram& program) {
    if (SelectedEntry(program) != nullptr) return;
    program.View.Selected = GridPosition{program.Model.Layout.ColumnCount, program.Model.Layout.LastRow};
}

// Extended keys that redraw the whole screen themselves; the loop then waits
// for the next key without a cell redraw.
bool HandleScreenKey(MenuProgram& program, Console& console, DosServices& dos, uint8_t scanCode) {
    const bool writesOrLeaves = scanCode == PcScan::F3 || scanCode == PcScan::F4 || scanCode == PcScan::F8;
    if (program.Restricted && writesOrLeaves) {
        program.View.Notice = NotInRestrictedMenu;
        return true;
    }
    switch (scanCode) {
        case PcScan::F1:
            ShowHelp(program, console, dos);
            DrawMenuScreen(program, console, dos);
            return true;
        case PcScan::F3:
            ScanDirectory(program.Model, console, dos);
            MergeMenuFile(program, dos);
            EditDescriptions(program, console, dos);
            KeepSelectionOnAnEntry(program);
            DrawMenuScreen(program, console, dos);
            return true;
        case PcScan::F4:
            EditDescriptions(program, console, dos);
            KeepSelectionOnAnEntry(program);
            DrawMenuScreen(program, console, dos);
            return true;
        case PcScan::F8: ChangeDrive(program, console, dos); return true;
        default: return false;
    }
}

// Shown once per read or save of the list: the next key takes it away.
bool ShowNotice(MenuProgram& program, Console& console) {
    std::string notice = std::move(program.View.Notice);
    program.View.Notice.clear();
    if (notice.empty()) return false;
    notice.resize(60, ' ');  // over the whole description line
    WriteAt(console, notice, program.Colours.PromptColour, 1, 25);
    return true;
}

// Row 25 as the selection left it.
void RemoveNotice(const MenuProgram& program, Console& console) {
    const GridPosition selected = program.View.Selected;
    if (const MenuEntry* entry = SelectedEntry(program)) {
        DrawMenuCell(console, program.Colours, program.Model.Layout, selected, selected.Column, selected.Row, *entry);
    } else {
        WriteAt(console, std::string(60, ' '), program.Colours.InfoColour, 1, 25);
    }
}

// The cell the highlight left (previous, on the list as it was drawn) and
// the one it stands on now.
void RedrawSelectionCells(const MenuProgram& program, Console& console, GridPosition previous) {
    const GridLayout& layout = program.Model.Layout;
    const GridPosition selected = program.View.Selected;
    if (const MenuEntry* entry = EntryAtPosition(program.Model, previous.Column, previous.Row))
        DrawMenuCell(console, program.Colours, layout, selected, previous.Column, previous.Row, *entry);
    if (const MenuEntry* entry = SelectedEntry(program))
        DrawMenuCell(console, program.Colours, layout, selected, selected.Column, selected.Row, *entry);
}

// The main loop; returns when the program is to end (F10, or ESC where the
// parent directory cannot be entered).
void RunMenu(MenuProgram& program, Console& console, DosServices& dos) {
    console.SetTextColour(program.Colours.GridColour);
    console.ClearScreen();
    SelectFirstCell(program);
    DrawMenuScreen(program, console, dos);
    for (;;) {
        console.SetCursorShape(HiddenCursorShape);
        const bool notice = ShowNotice(program, console);
        while (!console.KeyPressed())
            UpdateStatusCorner(console, dos, program.Colours, program.View, false, console.KeyboardFlags());
        const uint8_t key = console.ReadKey();
        if (notice) RemoveNotice(program, console);
        GridPosition& selected = program.View.Selected;
        GridPosition previous = selected;
        bool leave = false;
        if (key == 0) {
            const uint8_t scanCode = console.ReadKey();
            if (scanCode == PcScan::F10) return;
            if (HandleScreenKey(program, console, dos, scanCode)) continue;
            MoveSelection(scanCode, program.Model.Layout, selected.Column, selected.Row);
        } else if (key == PcAscii::Enter) {
            // A directory entered or left brings a new list, drawn whole:
            // the cell the highlight left was one of the old list.
            if (RunSelectedEntry(program, console, dos)) previous = selected;
        } else if (key == PcAscii::Esc) {
            if (GoToParentDirectory(program, console, dos)) {
                previous = selected;
            } else {
                leave = true;
            }
        }
        RedrawSelectionCells(program, console, previous);
        if (leave) return;
    }
}

}  // namespace

int RunMenuProgram(Console& console, DosServices& dos, DosMemory& memory, bool restricted) {
    if (restricted) {
        const std::string refusal = RestrictedDirectoryRefusal(dos, FullDirectoryPath(dos));
        if (!refusal.empty()) ExitProgram(1, "rmenu: " + refusal);
    }
    MenuProgram program;
    program.Restricted = restricted;
    InitCommandRunner(program.Runner, memory);
    EndProgramOnHeapOverflow();
    ParseMenuOptions(dos.CommandLine(), console.GetVideoMode(), program.Colours, console.Settings());

    program.SavedCursorShape = console.GetCursorShape();
    console.SetCursorShape(HiddenCursorShape);
    console.ClearScreen();
    console.Write("Welcome to   Velmoria 1.07 ");
    console.LineEnd();
    console.SetTextColour(program.Colours.PromptColour);
    console.LineEnd();
    console.LineEnd();

    program.HomeDirectory = FullDirectoryPath(dos);
    if (!program.HomeDirectory.ends_with('\\')) program.HomeDirectory += '\\';
    ReadMenuFile(program, console, dos);

    RunMenu(program, console, dos);

    console.ClearScreen();
    console.SetCursorShape(program.SavedCursorShape);
    program.Model.List.Clear();
    return 0;
}

}  // namespace velmoria
