#include "menu_program.hpp"

#include "description_editor.hpp"
#include "directory_change.hpp"
#include "directory_scan.hpp"
#include "help_viewer.hpp"
#include "machine/pc_keys.hpp"
#include "machine/runtime_error.hpp"
#include "menu_file.hpp"
#include "menu_grid.hpp"
#include "menu_state.hpp"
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
bool HandleScreenKey(MenuProgram& program, uint8_t scanCode) {
    switch (scanCode) {
        case PcScan::F1:
            ShowHelp(program);
            DrawMenuScreen(program);
            return true;
        case PcScan::F3:
            ScanDirectory(program);
            MergeMenuFile(program);
            EditDescriptions(program);
            KeepSelectionOnAnEntry(program);
            DrawMenuScreen(program);
            return true;
        case PcScan::F4:
            EditDescriptions(program);
            KeepSelectionOnAnEntry(program);
            DrawMenuScreen(program);
            return true;
        case PcScan::F8:
            ChangeDrive(program);
            return true;
        default:
            return false;
    }
}

// Shown once per read or save of the list: the next key takes it away.
bool ShowNotice(MenuProgram& program) {
    std::string notice = std::move(program.View.Notice);
    program.View.Notice.clear();
    if (notice.empty()) return false;
    notice.resize(60, ' ');  // over the whole description line
    WriteAt(program.Con, notice, program.Colours.PromptColour, 1, 25);
    return true;
}

// Row 25 as the selection left it.
void RemoveNotice(MenuProgram& program) {
    if (const MenuEntry* entry = SelectedEntry(program)) {
        DrawMenuCell(program, program.View.Selected.Column, program.View.Selected.Row, *entry);
    } else {
        WriteAt(program.Con, std::string(60, ' '), program.Colours.InfoColour, 1, 25);
    }
}

// The cell the highlight left (previous, on the list as it was drawn) and
// the one it stands on now.
void RedrawSelectionCells(MenuProgram& program, GridPosition previous) {
    if (const MenuEntry* entry = EntryAtPosition(program.Model, previous.Column, previous.Row))
        DrawMenuCell(program, previous.Column, previous.Row, *entry);
    if (const MenuEntry* entry = SelectedEntry(program))
        DrawMenuCell(program, program.View.Selected.Column, program.View.Selected.Row, *entry);
}

// The main loop; returns when the program is to end (F10, or ESC where the
// parent directory cannot be entered).
void RunMenu(MenuProgram& program) {
    Console& console = program.Con;
    console.SetTextColour(program.Colours.GridColour);
    console.ClearScreen();
    SelectFirstCell(program);
    DrawMenuScreen(program);
    for (;;) {
        console.SetCursorShape(HiddenCursorShape);
        const bool notice = ShowNotice(program);
        while (!console.KeyPressed()) UpdateStatusCorner(program, false, console.KeyboardFlags());
        const uint8_t key = console.ReadKey();
        if (notice) RemoveNotice(program);
        GridPosition& selected = program.View.Selected;
        GridPosition previous = selected;
        bool leave = false;
        if (key == 0) {
            const uint8_t scanCode = console.ReadKey();
            if (scanCode == PcScan::F10) return;
            if (HandleScreenKey(program, scanCode)) continue;
            MoveSelection(scanCode, program.Model.Layout, selected.Column, selected.Row);
        } else if (key == PcAscii::Enter) {
            // A directory entered or left brings a new list, drawn whole:
            // the cell the highlight left was one of the old list.
            if (RunSelectedEntry(program)) previous = selected;
        } else if (key == PcAscii::Esc) {
            if (GoToParentDirectory(program)) {
                previous = selected;
            } else {
                leave = true;
            }
        }
        RedrawSelectionCells(program, previous);
        if (leave) return;
    }
}

}  // namespace

int RunMenuProgram(Console& console, DosServices& dos, DosMemory& memory) {
    MenuProgram program(console, dos);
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
    ReadMenuFile(program);

    RunMenu(program);

    console.ClearScreen();
    console.SetCursorShape(program.SavedCursorShape);
    program.Model.List.Clear();
    return 0;
}

}  // namespace velmoria
