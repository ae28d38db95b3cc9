#pragma once
// How the cursor keys move the selection over the grid. The rules never
// leave the selection on a position that holds no entry.
#include <cstdint>

#include "grid_layout.hpp"

constexpr uint8_t HomeKey = 0x47;
constexpr uint8_t UpKey = 0x48;
constexpr uint8_t LeftKey = 0x4B;
constexpr uint8_t RightKey = 0x4D;
constexpr uint8_t EndKey = 0x4F;
constexpr uint8_t DownKey = 0x50;

// Moves (column, row) for the scan code; other scan codes change nothing.
void MoveSelection(uint8_t scanCode, const GridLayout& layout, int& column, int& row);
