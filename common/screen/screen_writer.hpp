#pragma once
// Coloured text at a screen position, straight into video memory or through
// the BIOS, without using or changing TextColour.
#include <cstdint>
#include <string_view>

#include "console.hpp"

// Column 1-80, row 1-25. Takes the direct path while DirectWrites holds.
void WriteAt(Console& console, std::string_view text, uint8_t attribute, int column, int row);
// The video-memory path: byte 255 starts a run (count, character).
void WriteDirect(Console& console, std::string_view text, int row, int column, uint8_t attribute);
