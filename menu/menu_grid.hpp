#pragma once
// The menu screen: frame, legend, title, the grid of labels and the
// selected entry's description on the bottom row.
#include "machine/console.hpp"
#include "machine/dos_services.hpp"
#include "screen/colour_set.hpp"

namespace velmoria {

struct GridLayout;
struct GridPosition;
struct MenuEntry;
struct MenuProgram;

void DrawMenuScreen(MenuProgram& program, Console& console, DosServices& dos);
// Draws entry at grid position (column, row); highlighted when that is
// selected, with its description on row 25.
void DrawMenuCell(Console& console, const ColourSet& colours, const GridLayout& layout, GridPosition selected,
                  int column, int row, const MenuEntry& entry);

}  // namespace velmoria
