#pragma once
// The seam between the PC console and whatever shows it: a terminal or the
// in-memory test screen. The console keeps the video memory and all text
// output rules; a backend only shows cells, delivers keys and owns the
// device's modes.
#include <array>
#include <cstdint>
#include <string_view>

namespace velmoria {

struct Cell {
    uint8_t Character = ' ';
    uint8_t Attribute = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
using Screen = std::array<Cell, ScreenColumns * ScreenRows>;

// A key as the PC keyboard BIOS gives it: an ASCII code, or 0 and a scan code.
struct KeyEvent {
    uint8_t Ascii = 0;
    uint8_t Scan = 0;
};

class ConsoleBackend {
public:
    virtual ~ConsoleBackend() = default;

    // 3 for a colour screen, 7 for a monochrome one.
    virtual int VideoMode() = 0;
    // The attribute the console takes over at start-up.
    virtual uint8_t InitialAttribute() = 0;

    // Shows the whole screen; the backend sends only what changed.
    virtual void Present(const Screen& cells, int cursorColumn, int cursorRow, bool cursorVisible) = 0;
    // Where the user's attention is (1-based; 0 none): screen readers follow
    // the device's cursor, so while the PC cursor is hidden the device's
    // cursor rests there after each Present.
    virtual void SetFocus(int column, int row) = 0;
    // True when the user asked for a screen that changes only on their keys
    // (a screen reader reads every change aloud).
    virtual bool QuietMode() = 0;
    // Text written in line mode (and while a child program has the terminal):
    // goes out as a teletype stream at the device's own cursor.
    virtual void Teletype(std::string_view bytes, uint8_t attribute) = 0;
    // The same with every byte shown as its glyph, 07h, 08h, 0Ah and 0Dh too.
    virtual void TeletypeGlyphs(std::string_view bytes, uint8_t attribute) = 0;
    virtual void Beep() = 0;

    // True when a key is waiting; may wait up to timeoutMs for one. A backend
    // may gather the waits of consecutive calls into fewer, longer ones
    // that keep their sum.
    virtual bool WaitKey(int timeoutMs) = 0;
    // The next key; blocks until there is one.
    virtual KeyEvent NextKey() = 0;
    virtual void DiscardTypeAhead() = 0;
    // BIOS keyboard flag word: bit 4 Scroll Lock, bit 5 Num Lock, bit 6 Caps Lock.
    virtual uint16_t KeyboardFlags() = 0;

    // Called at every console operation. True once per Ctrl-Break; a pending
    // termination signal is acted on here and does not return.
    virtual bool CheckBreak() = 0;

    // Hands the device to a child program (ordinary mode, cursor shown, normal
    // screen) and takes it back; the full screen is redrawn by the next Present.
    virtual void BeginChildSession() = 0;
    virtual void EndChildSession() = 0;
};

}  // namespace velmoria
