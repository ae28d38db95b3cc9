#pragma once
// The menu screen: frame, legend, title, the grid of labels and the
// selected entry's description on the bottom row.

namespace velmoria {

struct MenuProgram;
struct MenuEntry;

void DrawMenuScreen(MenuProgram& program);
// Draws entry at grid position (column, row); highlighted when that is the
// selection, with its description on row 25.
void DrawMenuCell(MenuProgram& program, int column, int row, const MenuEntry& entry);

}  // namespace velmoria
