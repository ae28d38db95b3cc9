#pragma once
// The code page 437 glyphs the screens draw, by name.

namespace velmoria {

namespace Glyph {
// Single-line box drawing.
constexpr char BoxTopLeft = '\xDA';
constexpr char BoxTopRight = '\xBF';
constexpr char BoxBottomLeft = '\xC0';
constexpr char BoxBottomRight = '\xD9';
constexpr char BoxHorizontal = '\xC4';
constexpr char BoxVertical = '\xB3';
constexpr char BoxTeeRight = '\xC3';  // a vertical line with a branch to the right
constexpr char BoxTeeLeft = '\xB4';
// Double-line box drawing.
constexpr char DoubleHorizontal = '\xCD';

constexpr char Diamond = '\x04';  // the mark of a directory entry in menu's grid
constexpr char UpArrow = '\x18';
constexpr char RightArrow = '\x1A';
constexpr char CapitalUUmlaut = '\x9A';  // the help viewer's mark of a cut line
constexpr char CapitalNTilde = '\xA5';   // the status corner's Num Lock sign
}  // namespace Glyph

}  // namespace velmoria
