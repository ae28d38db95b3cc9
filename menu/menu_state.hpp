#pragma once
// The menu program's state as its screens use it: the colours, the model of
// the directory shown and what the view keeps of its own (the selection, the
// notice and the clock). The console and DOS are passed beside it.
#include <cstdint>
#include <string>

#include "machine/bounded_string.hpp"
#include "menu_model.hpp"
#include "screen/colour_set.hpp"
#include "screen/command_runner.hpp"
#include "screen/field_editor.hpp"

namespace velmoria {

// A cell of the grid: column from 1, row as the grid layout counts it.
struct GridPosition {
    int Column = 1;
    int Row = 1;
};

struct MenuView {
    // The highlighted cell. The keys never leave it on a position without
    // an entry, and every change of the list puts it back on one.
    GridPosition Selected;
    // What row 25 says once the menu is drawn, until the next key: why the
    // last read of the directory's MENU.SYS passed it over, or what the
    // last save kept of it; empty for nothing.
    std::string Notice;
    BoundedString<20> LastTimeText;
    BoundedString<10> DateText;
};

struct MenuProgram {
    ColourSet Colours = DefaultColours();
    CommandRunner Runner;

    uint16_t SavedCursorShape = NormalCursorShape;
    // Always ends in a backslash. Kept whole: a path cut short can name a
    // parent directory, whose help file F1 would then show as this one's.
    std::string HomeDirectory;

    MenuModel Model;
    MenuView View;
    // The restricted menu: only trusted directories, nothing written.
    bool Restricted = false;
};

// The entry under the highlight: the one Enter acts on.
const MenuEntry* SelectedEntry(const MenuProgram& program);

// Puts the highlight on the first cell, as a newly shown directory has it.
void SelectFirstCell(MenuProgram& program);

// The field editor as the menu uses it: the normal cursor while editing,
// at most limit characters typed.
EditOptions MenuFieldOptions(const MenuProgram& program, int limit);

}  // namespace velmoria
