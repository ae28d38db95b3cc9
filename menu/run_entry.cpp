#include "run_entry.hpp"

#include <string>

#include "directory_change.hpp"
#include "machine/pc_keys.hpp"
#include "menu_grid.hpp"
#include "menu_state.hpp"
#include "restricted_mode.hpp"
#include "screen/command_runner.hpp"
#include "screen/field_editor.hpp"

namespace velmoria {

namespace {

void RunProgramEntry(MenuProgram& program, Console& console, DosServices& dos, const MenuEntry& entry) {
    console.SetCursorShape(program.SavedCursorShape);
    BoundedString<60> parameters;
    if (entry.Parameters.empty()) {
        console.MoveCursor(1, 25);
        // Column 80 stays unwritten, so the bottom row does not scroll.
        std::string label = "Enter Parameters >";
        label.resize(79, ' ');
        console.Write(label);
        if (EditField(console, parameters.raw(), 25, MenuFieldOptions(program, 60)) == PcAscii::Esc) return;
        if (program.Restricted && ParametersRefused(parameters.view())) {
            // The typed text goes, so that the notice stands alone.
            console.MoveCursor(1, 25);
            console.Write(std::string(79, ' '));
            console.SetCursorShape(HiddenCursorShape);
            program.View.Notice = RefusedParametersNotice;
            return;
        }
    } else {
        parameters = entry.Parameters.view();
    }
    // The editor hid the cursor; the child always starts with it shown.
    console.SetCursorShape(program.SavedCursorShape);
    const std::string command = entry.Name.str() + " " + parameters.str();
    const int result = RunCommand(program.Runner, console, dos, command);
    ShowRunFailure(console, result);
    console.SetCursorShape(HiddenCursorShape);
    DrawMenuScreen(program, console, dos);
}

}  // namespace

bool RunSelectedEntry(MenuProgram& program, Console& console, DosServices& dos) {
    const MenuEntry* entry = SelectedEntry(program);
    if (entry == nullptr) return false;
    if (entry->Kind == 'p') {
        RunProgramEntry(program, console, dos, *entry);
    } else if (entry->Kind == 'd') {
        // The entry goes with the list that entering the directory replaces.
        const std::string name = entry->Name.str();
        return EnterDirectory(program, console, dos, name);
    }
    return false;
}

}  // namespace velmoria
