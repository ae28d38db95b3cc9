#include "menu_program.hpp"

#include "description_editor.hpp"
#include "directory_change.hpp"
#include "directory_scan.hpp"
#include "help_viewer.hpp"
#include "menu_file.hpp"
#include "menu_grid.hpp"
#include "pc_keys.hpp"
#include "run_entry.hpp"
#include "runtime_error.hpp"
#include "screen_options.hpp"
#include "screen_writer.hpp"
#include "selection_movement.hpp"
#include "status_corner.hpp"

EditOptions MenuFieldOptions(const MenuProgram& program, int limit) {
    EditOptions options;
    options.Behaviour = EditorBehaviour::Menu;
    options.Limit = limit;
    options.SavedCursorShape = program.SavedCursorShape;
    options.EditColour = program.Colours.EditColour;
    return options;
}

namespace {

// The list may have shrunk under a kept selection (a rescan, a deletion):
// the last entry is then selected, so a highlighted cell is always shown
// and Enter always acts on an entry of the list.
void KeepSelectionOnAnEntry(MenuProgram& program) {
    if (EntryAtPosition(program, program.SelectedColumn, program.SelectedRow) != nullptr) return;
    program.SelectedColumn = program.Layout.ColumnCount;
    program.SelectedRow = program.Layout.LastRow;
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
            FreeMenuList(program);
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

// Shown once per read of the list: the next key takes it away.
bool ShowIgnoredMenuFile(MenuProgram& program) {
    std::string notice = IgnoredMenuFileNotice(program.IgnoredMenuFile);
    program.IgnoredMenuFile = DistrustReason::None;
    if (notice.empty()) return false;
    notice.resize(60, ' ');  // over the whole description line
    WriteAt(program.Con, notice, program.Colours.PromptColour, 1, 25);
    return true;
}

// Row 25 as the selection left it.
void RemoveNotice(MenuProgram& program) {
    if (MenuEntry* entry = EntryAtPosition(program, program.SelectedColumn, program.SelectedRow)) {
        DrawMenuCell(program, program.SelectedColumn, program.SelectedRow, *entry);
    } else {
        WriteAt(program.Con, std::string(60, ' '), program.Colours.InfoColour, 1, 25);
    }
}

void RedrawSelectionCells(MenuProgram& program) {
    if (program.SelectedEntry != nullptr)
        DrawMenuCell(program, program.PreviousColumn, program.PreviousRow, *program.SelectedEntry);
    if (MenuEntry* entry = EntryAtPosition(program, program.SelectedColumn, program.SelectedRow))
        DrawMenuCell(program, program.SelectedColumn, program.SelectedRow, *entry);
}

}  // namespace

void RunMenu(MenuProgram& program) {
    Console& console = program.Con;
    console.SetTextColour(program.Colours.GridColour);
    console.ClearScreen();
    program.SelectedColumn = 1;
    program.SelectedRow = program.Layout.TopMargin + 1;
    DrawMenuScreen(program);
    for (;;) {
        console.SetCursorShape(HiddenCursorShape);
        const bool notice = ShowIgnoredMenuFile(program);
        while (!console.KeyPressed()) UpdateStatusCorner(program, false, console.KeyboardFlags());
        program.MenuKey = console.ReadKey();
        if (notice) RemoveNotice(program);
        program.PreviousColumn = program.SelectedColumn;
        program.PreviousRow = program.SelectedRow;
        if (program.MenuKey == 0) {
            const uint8_t scanCode = console.ReadKey();
            if (scanCode == PcScan::F10) return;
            if (HandleScreenKey(program, scanCode)) continue;
            MoveSelection(scanCode, program.Layout, program.SelectedColumn, program.SelectedRow);
        } else if (program.MenuKey == PcAscii::Enter) {
            RunSelectedEntry(program);
        } else if (program.MenuKey == PcAscii::Esc) {
            GoToParentDirectory(program);
        }
        RedrawSelectionCells(program);
        if (program.MenuKey == PcAscii::Esc) return;
    }
}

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
    program.DiskName.Clear();
    if (!program.HomeDirectory.ends_with('\\')) program.HomeDirectory += '\\';
    ReadMenuFile(program);

    RunMenu(program);

    console.ClearScreen();
    console.SetCursorShape(program.SavedCursorShape);
    FreeMenuList(program);
    dos.Terminate(0);
    return 0;  // not reached
}
