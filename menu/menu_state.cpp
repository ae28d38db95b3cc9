#include "menu_state.hpp"

namespace velmoria {

const MenuEntry* SelectedEntry(const MenuProgram& program) {
    return EntryAtPosition(program.Model, program.View.Selected.Column, program.View.Selected.Row);
}

void SelectFirstCell(MenuProgram& program) {
    program.View.Selected = GridPosition{1, program.Model.Layout.TopMargin + 1};
}

EditOptions MenuFieldOptions(const MenuProgram& program, int limit) {
    EditOptions options;
    options.Behaviour = EditorBehaviour::FullFieldRefusesKeys;
    options.Limit = limit;
    options.SavedCursorShape = program.SavedCursorShape;
    options.EditColour = program.Colours.EditColour;
    return options;
}

}  // namespace velmoria
