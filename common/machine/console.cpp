#include "machine/console.hpp"

#include <algorithm>
#include <string>

#include "machine/pc_keys.hpp"
#include "machine/program_exit.hpp"

namespace velmoria {

namespace {
// How long a key test may wait for input: short enough that a polling loop
// of about 500 passes takes a second, long enough to cost no CPU.
constexpr int KeyTestWaitMs = 2;
constexpr int BreakCheckMs = 50;
}  // namespace

Console::Console(ConsoleBackend& backend, ConsoleMode mode) : backend_(backend), mode_(mode) {
    textColour_ = backend_.InitialAttribute() & 0x7F;
    for (auto& cell : cells_) cell = Cell{' ', textColour_};
    exitHook_ = AddExitHook([this](int, std::string_view) { Flush(); });
}

Console::~Console() { RemoveExitHook(exitHook_); }

void Console::Check() {
    if (!backend_.CheckBreak()) return;
    Write("^C");
    LineEnd();
    Flush();
    ExitProgram(255, mode_ == ConsoleMode::FullScreen && !childSession_ ? "^C" : "");
}

int Console::GetVideoMode() {
    Check();
    return backend_.VideoMode();
}

uint16_t Console::GetCursorShape() {
    Check();
    return cursorShape_;
}

void Console::SetCursorShape(uint16_t shape) {
    Check();
    cursorShape_ = shape;
}

void Console::MoveCursor(int column, int row) {
    Check();
    column_ = std::clamp(column, 1, ScreenColumns);
    row_ = std::clamp(row, 1, ScreenRows);
}

void Console::WriteCell(uint8_t character, uint8_t attribute) {
    Check();
    cells_[(row_ - 1) * ScreenColumns + (column_ - 1)] = Cell{character, attribute};
}

void Console::StoreCell(int index, uint8_t character, uint8_t attribute) {
    if (index < 0 || index >= ScreenColumns * ScreenRows) return;
    cells_[index] = Cell{character, attribute};
}

Cell Console::CellAt(int column, int row) const { return cells_[(row - 1) * ScreenColumns + (column - 1)]; }

uint8_t Console::ReadStatusPort() {
    // An emulated adapter: horizontal retraces come and go on every other
    // read and a vertical one every eighth, so every retrace wait ends.
    ++statusPhase_;
    return static_cast<uint8_t>((statusPhase_ & 1) | ((statusPhase_ & 7) == 0 ? 8 : 0));
}

void Console::ClearScreen() {
    Check();
    for (auto& cell : cells_) cell = Cell{' ', textColour_};
    column_ = 1;
    row_ = 1;
}

void Console::ScrollUp() {
    std::move(cells_.begin() + ScreenColumns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - ScreenColumns, cells_.end(), Cell{' ', textColour_});
}

void Console::NewLine() {
    if (row_ < ScreenRows) {
        ++row_;
    } else {
        ScrollUp();
    }
}

void Console::PutGlyph(uint8_t character) {
    cells_[(row_ - 1) * ScreenColumns + (column_ - 1)] = Cell{character, textColour_};
    if (++column_ > ScreenColumns) {
        column_ = 1;
        NewLine();
    }
}

void Console::Write(std::string_view text) {
    Check();
    if (text.empty()) return;
    if (mode_ == ConsoleMode::Line || childSession_) backend_.Teletype(text, textColour_);
    if (childSession_) return;
    for (char byte : text) {
        switch (static_cast<uint8_t>(byte)) {
            case 0x07:
                if (mode_ == ConsoleMode::FullScreen) backend_.Beep();
                break;
            case 0x08:
                if (column_ > 1) --column_;
                break;
            case 0x0D: column_ = 1; break;
            case 0x0A: NewLine(); break;
            default: PutGlyph(static_cast<uint8_t>(byte));
        }
    }
}

void Console::WriteAsGlyphs(std::string_view text) {
    Check();
    if (text.empty()) return;
    if (mode_ == ConsoleMode::Line || childSession_) backend_.TeletypeGlyphs(text, textColour_);
    if (childSession_) return;
    for (char byte : text) PutGlyph(static_cast<uint8_t>(byte));
}

void Console::WriteRight(std::string_view text, int width) {
    if (width > static_cast<int>(text.size())) Write(std::string(width - text.size(), ' '));
    Write(text);
}

void Console::WriteNumber(long long value, int width) { WriteRight(std::to_string(value), width); }

void Console::LineEnd() { Write("\r\n"); }

void Console::SetFocus(int column, int row) { backend_.SetFocus(column, row); }

void Console::Flush() {
    if (mode_ == ConsoleMode::FullScreen && !childSession_)
        backend_.Present(cells_, column_, row_, cursorShape_ != HiddenCursorShape);
}

bool Console::KeyPressed() {
    Check();
    if (owedScan_) return true;
    Flush();
    return backend_.WaitKey(KeyTestWaitMs);
}

uint8_t Console::ReadKey() {
    Check();
    if (owedScan_) {
        owedScan_ = false;
        return scan_;
    }
    Flush();
    while (!backend_.WaitKey(BreakCheckMs)) Check();
    const KeyEvent key = backend_.NextKey();
    Check();
    if (key.Ascii == 0) {
        owedScan_ = true;
        scan_ = key.Scan;
    }
    return key.Ascii;
}

uint8_t Console::ReadKeyPress() {
    const uint8_t key = ReadKey();
    if (key == 0) ReadKey();
    return key;
}

std::string Console::ReadLine() {
    std::string line;
    for (;;) {
        const uint8_t key = ReadKey();
        if (key == 0) {
            ReadKey();  // an extended key has no place in a typed line
        } else if (key == PcAscii::Enter) {
            LineEnd();
            return line;
        } else if (key == PcAscii::Backspace) {
            if (!line.empty()) {
                line.pop_back();
                Write("\b \b");
            }
        } else if (key == PcAscii::Esc) {
            while (!line.empty()) {
                line.pop_back();
                Write("\b \b");
            }
        } else if (line.size() < MaxReadLine && key >= PcAscii::Space) {
            line.push_back(static_cast<char>(key));
            Write(static_cast<char>(key));
        } else {
            backend_.Beep();
        }
    }
}

void Console::DiscardTypeAhead() {
    owedScan_ = false;
    backend_.DiscardTypeAhead();
}

uint16_t Console::KeyboardFlags() { return backend_.KeyboardFlags(); }

void Console::BeginChildSession() {
    Flush();
    childSession_ = true;
    backend_.BeginChildSession();
}

void Console::EndChildSession() {
    childSession_ = false;
    backend_.EndChildSession();
    Flush();
}

}  // namespace velmoria
