#pragma once
// PC cells drawn on a terminal: glyphs of code page 437 and PC attributes in
// the terminal's own terms, sending only the cells that changed.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "machine/console_backend.hpp"

namespace velmoria {

enum class ColourDepth {
    Monochrome,  // no colours: attributes drawn as bold, reverse, underline
    Eight,       // bright foregrounds through bold
    Sixteen,
    TrueColour,  // the exact VGA palette
};

enum class GlyphSet {
    Unicode,      // UTF-8
    LineDrawing,  // plain characters and the terminal's line-drawing set
    Ascii,
};

// The terminal's strings that drawing uses (from terminfo); empty: the
// terminal has no such capability.
struct TerminalCapabilities {
    std::function<std::string(int row, int column)> MoveTo;  // 0-based
    std::string Clear;
    std::string Reset;
    std::string Bold, Blink, Reverse, Underline;
    std::array<std::string, 16> Foreground, Background;  // by ANSI colour number
    std::string HideCursor, ShowCursor;
    std::string LineDrawingOn, LineDrawingOff;
    std::string LineDrawingReady;  // terminfo enacs: makes the set ready for LineDrawingOn
    std::string LineDrawingMap;    // terminfo acsc: pairs of VT100 name, terminal character
    std::string Bell;
    std::string AlternateScreenOn, AlternateScreenOff;
    ColourDepth Depth = ColourDepth::Sixteen;
    GlyphSet Glyphs = GlyphSet::Unicode;
};

// An ANSI terminal of the xterm kind, for a terminal without a terminfo entry.
TerminalCapabilities AnsiCapabilities(ColourDepth depth, GlyphSet glyphs);

// Where the terminal's cursor rests while the PC cursor is hidden.
struct TerminalFocus {
    int Column = 0, Row = 0;  // 1-based; 0: wherever the drawing ended
    bool Shown = false;
};

class TerminalPainter {
public:
    explicit TerminalPainter(TerminalCapabilities capabilities);
    const TerminalCapabilities& Capabilities() const { return caps_; }

    // The bytes that bring the terminal from what it shows to cells: only
    // the changed cells, or everything after Invalidate.
    std::string Paint(const Screen& cells, int cursorColumn, int cursorRow, bool cursorVisible,
                      TerminalFocus focus = {});
    // The terminal's contents are unknown: the next Paint draws every cell.
    void Invalidate();

    // Pieces for teletype text: the change from the current pen to the
    // attribute, one glyph, and the pen back to the terminal's own.
    std::string Style(uint8_t attribute);
    std::string Glyph(uint8_t character);
    std::string Plain();

private:
    void AppendStyle(std::string& out, uint8_t attribute);
    void AppendGlyph(std::string& out, uint8_t character);

    struct Pen {
        bool Known = false;
        int Foreground = -1, Background = -1;  // PC colours; -1 the terminal's own
        bool Bold = false, Blink = false, Reverse = false, Underline = false;
        bool Invisible = false;
        bool LineDrawing = false;
    };
    Pen PenFor(uint8_t attribute) const;

    TerminalCapabilities caps_;
    std::array<char, 128> lineDrawing_{};  // VT100 name -> the terminal's character
    Pen pen_;
    int penAttribute_ = -1;
    Screen shown_{};
    bool valid_ = false;
    int row_ = -1, column_ = -1;  // the terminal's cursor, 0-based; -1 unknown
    bool cursorShown_ = true;
};

}  // namespace velmoria
