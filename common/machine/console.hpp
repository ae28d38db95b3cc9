#pragma once
// The PC console: an 80x25 screen of code page 437 cells ("video memory"),
// the current text attribute, the cursor, the keyboard and console text
// output with its control bytes. Programs reach the screen and keyboard only
// through this class.
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/console_backend.hpp"

namespace velmoria {

enum class ConsoleMode {
    FullScreen,  // the program owns the screen (menu, describe, inventory)
    Line,        // output goes on at the terminal's cursor (tell)
};

// The screen-write settings of a running program.
struct ScreenSettings {
    bool DirectWrites = true;
    bool SnowCheck = false;
    uint16_t ScreenSegment = 0xB800;
    uint16_t StatusPeriod = 500;
    uint16_t StatusCount = 1000;
};

// Cursor shapes: start and end scan line, bit 5 of the start hiding it.
constexpr uint16_t NormalCursorShape = 0x0607;
constexpr uint16_t HiddenCursorShape = 0x2000;
constexpr int MaxReadLine = 126;

class Console {
public:
    Console(ConsoleBackend& backend, ConsoleMode mode);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    ScreenSettings& Settings() { return settings_; }

    uint8_t TextColour() const { return textColour_; }
    void SetTextColour(uint8_t attribute) { textColour_ = attribute; }

    int GetVideoMode();
    uint16_t GetCursorShape();
    void SetCursorShape(uint16_t shape);

    // 1-based column and row.
    void MoveCursor(int column, int row);
    int CursorColumn() const { return column_; }
    int CursorRow() const { return row_; }
    // What the user works on while the cursor is hidden (0 none); it holds
    // until set again.
    void SetFocus(int column, int row);
    bool QuietMode() { return backend_.QuietMode(); }

    // BIOS write character and attribute at the cursor (count 1, page 0).
    void WriteCell(uint8_t character, uint8_t attribute);
    // A store into video memory; cell index 0 is column 1 of row 1. Stores
    // past the last cell of the page are dropped.
    void StoreCell(int index, uint8_t character, uint8_t attribute);
    Cell CellAt(int column, int row) const;
    const Screen& Cells() const { return cells_; }
    // Display status port: bit 0 horizontal retrace, bit 3 vertical retrace.
    uint8_t ReadStatusPort();

    // Console text output in TextColour, with 07h, 08h, 0Dh and 0Ah acted on.
    void ClearScreen();
    void Write(std::string_view text);
    void Write(char c) { Write(std::string_view(&c, 1)); }
    // Blanks first, none when width is not larger than the text.
    void WriteRight(std::string_view text, int width);
    // Right-aligned in width; width 0 writes the digits alone.
    void WriteNumber(long long value, int width = 0);
    void LineEnd();
    // clang-format off
    void WriteLine(std::string_view text) { Write(text); LineEnd(); }
    // clang-format on
    // Console text output with no control bytes: every byte is a glyph.
    void WriteAsGlyphs(std::string_view text);

    bool KeyPressed();
    // One byte; an extended key gives 0 and then its scan code.
    uint8_t ReadKey();
    // One whole key press: its first byte, so 0 for an extended key, whose
    // scan code is read and dropped.
    uint8_t ReadKeyPress();
    // An echoed line of at most 126 characters: Backspace deletes one, ESC
    // all, Enter ends it with a line end.
    std::string ReadLine();
    void DiscardTypeAhead();
    uint16_t KeyboardFlags();

    // Sends the screen to the backend; done before every key wait.
    void Flush();

    // The command runner hands the terminal to a child and takes it back.
    void BeginChildSession();
    void EndChildSession();

private:
    void Check();
    void PutGlyph(uint8_t character);
    void NewLine();
    void ScrollUp();

    ConsoleBackend& backend_;
    ConsoleMode mode_;
    ScreenSettings settings_;
    Screen cells_{};
    uint8_t textColour_ = 0x07;
    uint16_t cursorShape_ = NormalCursorShape;
    int column_ = 1;
    int row_ = 1;
    bool owedScan_ = false;
    uint8_t scan_ = 0;
    bool childSession_ = false;
    uint8_t statusPhase_ = 0;
    int exitHook_ = 0;
};

}  // namespace velmoria
