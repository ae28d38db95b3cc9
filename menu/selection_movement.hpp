#pragma once
// How the cursor keys move the selection over the grid. The rules never
// leave the selection on a position that holds no entry.
#include <cstdint>

#include "grid_layout.hpp"

namespace velmoria {

// Moves (column, row) for the scan code; other scan codes change nothing.
void MoveSelection(uint8_t scanCode, const GridLayout& layout, int& column, int& row);

}  // namespace velmoria
