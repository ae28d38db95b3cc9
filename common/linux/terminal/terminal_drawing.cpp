#include "linux/terminal/terminal_drawing.hpp"

#include <cstdio>

#include "machine/cp437.hpp"

namespace velmoria {

namespace {

// PC colour order (blue, green, cyan, red, ...) in ANSI numbers.
constexpr int AnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t Vga[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Re-sending this many unchanged cells is cheaper than moving the cursor.
constexpr int MaxSkipRewrite = 4;

std::string Sgr(const char* format, int a, int b = 0, int c = 0, int d = 0) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

}  // namespace

TerminalCapabilities AnsiCapabilities(ColourDepth depth, GlyphSet glyphs) {
    TerminalCapabilities caps;
    caps.MoveTo = [](int row, int column) { return Sgr("\x1b[%d;%dH", row + 1, column + 1); };
    caps.Clear = "\x1b[H\x1b[2J";
    caps.Reset = "\x1b[m";
    caps.Bold = "\x1b[1m";
    caps.Blink = "\x1b[5m";
    caps.Reverse = "\x1b[7m";
    caps.Underline = "\x1b[4m";
    for (int i = 0; i < 16; ++i) {
        caps.Foreground[i] = Sgr("\x1b[%dm", i < 8 ? 30 + i : 90 + i - 8);
        caps.Background[i] = Sgr("\x1b[%dm", i < 8 ? 40 + i : 100 + i - 8);
    }
    caps.HideCursor = "\x1b[?25l";
    caps.ShowCursor = "\x1b[?25h";
    caps.LineDrawingOn = "\x1b(0";
    caps.LineDrawingOff = "\x1b(B";
    caps.LineDrawingMap = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
    caps.Bell = std::string(1, '\a');
    caps.AlternateScreenOn = "\x1b[?1049h";
    caps.AlternateScreenOff = "\x1b[?1049l";
    caps.Depth = depth;
    caps.Glyphs = glyphs;
    return caps;
}

TerminalPainter::TerminalPainter(TerminalCapabilities capabilities) : caps_(std::move(capabilities)) {
    const std::string& map = caps_.LineDrawingMap;
    for (size_t i = 0; i + 1 < map.size(); i += 2) {
        const auto name = static_cast<uint8_t>(map[i]);
        if (name < lineDrawing_.size()) lineDrawing_[name] = map[i + 1];
    }
    if (caps_.LineDrawingOn.empty()) lineDrawing_.fill(0);
}

TerminalPainter::Pen TerminalPainter::PenFor(uint8_t attribute) const {
    Pen pen;
    pen.Known = true;
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    pen.Blink = (attribute & 0x80) != 0 && !caps_.Blink.empty();
    switch (caps_.Depth) {
        case ColourDepth::Monochrome: {
            // As a monochrome adapter shows it.
            const int ink = foreground & 7;
            pen.Bold = (attribute & 0x08) != 0;
            if (ink == 0 && background == 0) {
                pen.Invisible = true;
            } else if (background == 7 || ink == 0) {
                pen.Reverse = true;
            } else if (ink == 1 && background == 0) {
                pen.Underline = !caps_.Underline.empty();
            }
            break;
        }
        case ColourDepth::Eight:
            pen.Foreground = foreground & 7;
            pen.Background = background;
            pen.Bold = (foreground & 8) != 0;
            break;
        case ColourDepth::Sixteen:
        case ColourDepth::TrueColour:
            pen.Foreground = foreground;
            pen.Background = background;
            break;
    }
    return pen;
}

void TerminalPainter::AppendStyle(std::string& out, uint8_t attribute) {
    if (penAttribute_ == attribute) return;
    const Pen want = PenFor(attribute);
    Pen& pen = pen_;
    const bool reset = !pen.Known || (pen.Bold && !want.Bold) || (pen.Blink && !want.Blink) ||
                       (pen.Reverse && !want.Reverse) || (pen.Underline && !want.Underline) ||
                       (pen.Foreground >= 0 && want.Foreground < 0);
    if (reset) {
        if (pen.LineDrawing || !pen.Known) out += caps_.LineDrawingOff;
        out += caps_.Reset;
        pen = Pen{};
        pen.Known = true;
    }
    if (want.Bold && !pen.Bold) out += caps_.Bold;
    if (want.Blink && !pen.Blink) out += caps_.Blink;
    if (want.Reverse && !pen.Reverse) out += caps_.Reverse;
    if (want.Underline && !pen.Underline) out += caps_.Underline;
    auto colour = [&](int pc, bool foreground) {
        if (caps_.Depth == ColourDepth::TrueColour) {
            out += Sgr(foreground ? "\x1b[38;2;%d;%d;%dm" : "\x1b[48;2;%d;%d;%dm", Vga[pc][0], Vga[pc][1], Vga[pc][2]);
        } else {
            const int ansi = AnsiOf[pc & 7] + (pc & 8);
            out += foreground ? caps_.Foreground[ansi] : caps_.Background[ansi];
        }
    };
    if (want.Foreground >= 0 && want.Foreground != pen.Foreground) colour(want.Foreground, true);
    if (want.Background >= 0 && want.Background != pen.Background) colour(want.Background, false);
    const bool lineDrawing = pen.LineDrawing;
    pen = want;
    pen.LineDrawing = lineDrawing;
    penAttribute_ = attribute;
}

void TerminalPainter::AppendGlyph(std::string& out, uint8_t character) {
    if (pen_.Invisible) character = ' ';
    const Cp437Glyph& glyph = Cp437(character);
    auto lineDrawing = [&](bool on) {
        if (pen_.LineDrawing == on) return;
        out += on ? caps_.LineDrawingOn : caps_.LineDrawingOff;
        pen_.LineDrawing = on;
    };
    switch (caps_.Glyphs) {
        case GlyphSet::Unicode: AppendUtf8(out, glyph.Unicode); return;
        case GlyphSet::LineDrawing:
            if (glyph.LineDrawing && lineDrawing_[static_cast<uint8_t>(glyph.LineDrawing)]) {
                lineDrawing(true);
                out += lineDrawing_[static_cast<uint8_t>(glyph.LineDrawing)];
                return;
            }
            lineDrawing(false);
            out += glyph.Ascii;
            return;
        case GlyphSet::Ascii: out += glyph.Ascii; return;
    }
}

void TerminalPainter::Invalidate() { valid_ = false; }

std::string TerminalPainter::Paint(const Screen& cells, int cursorColumn, int cursorRow, bool cursorVisible,
                                   TerminalFocus focus) {
    std::string out;
    if (!valid_) {
        // Cleared in the terminal's own colours, so that what lies beyond
        // the PC screen of a larger terminal is plain.
        out = caps_.LineDrawingOff + caps_.Reset + caps_.Clear;
        pen_ = Pen{};
        pen_.Known = true;
        penAttribute_ = -1;
        row_ = column_ = 0;
    }
    for (int row = 0; row < ScreenRows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            const int index = row * ScreenColumns + column;
            if (valid_ && shown_[index] == cells[index]) continue;
            if (row_ != row || column_ != column) {
                const int gap = column - column_;
                bool rewrite = row_ == row && gap > 0 && gap <= MaxSkipRewrite;
                for (int i = 0; rewrite && i < gap; ++i) rewrite = cells[index - gap + i].Attribute == penAttribute_;
                if (rewrite) {
                    for (int i = 0; i < gap; ++i) AppendGlyph(out, cells[index - gap + i].Character);
                } else {
                    out += caps_.MoveTo(row, column);
                }
            }
            AppendStyle(out, cells[index].Attribute);
            AppendGlyph(out, cells[index].Character);
            row_ = row;
            column_ = column + 1;
            // At the right margin the terminal's cursor waits to wrap:
            // where it is next is the terminal's business.
            if (column_ == ScreenColumns) row_ = column_ = -1;
        }
    }
    if (!cursorVisible && focus.Column > 0 && focus.Row > 0) {
        cursorColumn = focus.Column;
        cursorRow = focus.Row;
        if (row_ != cursorRow - 1 || column_ != cursorColumn - 1) {
            out += caps_.MoveTo(cursorRow - 1, cursorColumn - 1);
            row_ = cursorRow - 1;
            column_ = cursorColumn - 1;
        }
        cursorVisible = focus.Shown;
    }
    if (cursorVisible) {
        if (row_ != cursorRow - 1 || column_ != cursorColumn - 1) {
            out += caps_.MoveTo(cursorRow - 1, cursorColumn - 1);
            row_ = cursorRow - 1;
            column_ = cursorColumn - 1;
        }
        if (!cursorShown_ || !valid_) out += caps_.ShowCursor;
    } else if (cursorShown_ || !valid_) {
        out += caps_.HideCursor;
    }
    cursorShown_ = cursorVisible;
    shown_ = cells;
    valid_ = true;
    return out;
}

std::string TerminalPainter::Style(uint8_t attribute) {
    std::string out;
    AppendStyle(out, attribute);
    return out;
}

std::string TerminalPainter::Glyph(uint8_t character) {
    std::string out;
    AppendGlyph(out, character);
    return out;
}

std::string TerminalPainter::Plain() {
    std::string out;
    if (pen_.LineDrawing) out += caps_.LineDrawingOff;
    if (pen_.Known && penAttribute_ >= 0) out += caps_.Reset;
    pen_ = Pen{};
    penAttribute_ = -1;
    return out;
}

}  // namespace velmoria
