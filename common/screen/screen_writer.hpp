#pragma once
// Coloured text at a screen position, straight into video memory or through
// the BIOS, without using or changing TextColour; and text from files drawn
// at the cursor as glyphs.
#include <cstdint>
#include <string_view>

#include "machine/console.hpp"

namespace velmoria {

// Text read from a file at the cursor in TextColour, one glyph per byte: a
// control byte shows as its glyph rather than beeping, moving the cursor or
// ending the line, so what follows stays in its cells. The cursor moves on
// as console text moves it and wraps at the right edge; the screen never
// scrolls: text past the last cell is dropped.
void WriteGlyphs(Console& console, std::string_view text);
// Blanks first, none when width is not larger than the text.
void WriteGlyphsRight(Console& console, std::string_view text, int width);

// Column 1-80, row 1-25. Takes the direct path while DirectWrites holds.
void WriteAt(Console& console, std::string_view text, uint8_t attribute, int column, int row);

}  // namespace velmoria
