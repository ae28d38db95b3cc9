#pragma once
// The menu screen: frame, legend, title, the grid of labels and the
// selected entry's description on the bottom row.
struct MenuProgram;
struct MenuEntry;

void DrawMenuScreen(MenuProgram& program);
void DrawFrame(MenuProgram& program);
// Draws entry at grid position (column, row), highlighted when that is the
// selection; a highlighted draw makes entry the SelectedEntry.
void DrawMenuCell(MenuProgram& program, int column, int row, MenuEntry& entry);
// The entry at a grid position, or none.
MenuEntry* EntryAtPosition(const MenuProgram& program, int column, int row);
