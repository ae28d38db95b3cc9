#pragma once
// Code page 437, the PC's character set: every byte value is a glyph, the
// control range included (01h smiley, 18h up arrow, 7Fh house).
#include <cstdint>
#include <string>
#include <string_view>

struct Cp437Glyph {
    char32_t Unicode;  // the glyph's code point
    // Where a terminal cannot show Unicode: the character of the terminal's
    // line-drawing set (VT100 names: 'q' horizontal line, 'l' top-left
    // corner, ...), 0 when the set has nothing close; then Ascii, a close
    // plain character.
    char LineDrawing;
    char Ascii;
};

const Cp437Glyph& Cp437(uint8_t byte);

// The byte showing c, or -1 when code page 437 has no such glyph. Printable
// ASCII maps to itself; the control-range glyphs map to 01h-1Fh and 7Fh.
int UnicodeToCp437(char32_t c);

void AppendUtf8(std::string& out, char32_t c);
// Every byte as its glyph, in UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);
