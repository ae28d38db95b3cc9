#include "screen/screen_writer.hpp"

#include <algorithm>
#include <string>

namespace velmoria {

namespace {

constexpr uint8_t RunByte = 255;
constexpr std::size_t MaxText = 255;
constexpr int LastCell = ScreenColumns * ScreenRows;
constexpr uint8_t HorizontalRetrace = 0x01;
constexpr uint8_t VerticalRetrace = 0x08;

// Old colour adapters show snow when video memory is touched outside a
// retrace: store during a vertical retrace, or at the start of a horizontal one.
void WaitForRetrace(Console& console) {
    uint8_t status = console.ReadStatusPort();
    if (status & VerticalRetrace) return;
    while (status & HorizontalRetrace) {
        status = console.ReadStatusPort();
        if (status & VerticalRetrace) return;
    }
    while (!(status & HorizontalRetrace)) status = console.ReadStatusPort();
}

// The video-memory path: byte 255 starts a run (count, character).
void WriteDirect(Console& console, std::string_view text, int row, int column, uint8_t attribute) {
    text = text.substr(0, std::min(text.size(), MaxText));
    const bool snowCheck = console.Settings().SnowCheck;
    int cell = (row - 1) * ScreenColumns + (column - 1);
    auto store = [&](uint8_t character) {
        if (snowCheck) WaitForRetrace(console);
        console.StoreCell(cell++, character, attribute);
    };
    for (std::size_t i = 0; i < text.size() && cell < LastCell; ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte != RunByte) {
            store(byte);
            continue;
        }
        // A run cut short by the end of the text stores nothing; a count of
        // 0 stores nothing either.
        if (text.size() - i < 3) break;
        const auto count = static_cast<uint8_t>(text[i + 1]);
        const auto character = static_cast<uint8_t>(text[i + 2]);
        for (int n = 0; n < count && cell < LastCell; ++n) store(character);
        i += 2;
    }
}

}  // namespace

void WriteAt(Console& console, std::string_view text, uint8_t attribute, int column, int row) {
    if (console.Settings().DirectWrites) {
        WriteDirect(console, text, row, column, attribute);
        return;
    }
    text = text.substr(0, std::min(text.size(), MaxText));
    column = std::clamp(column, 1, ScreenColumns);
    row = std::clamp(row, 1, ScreenRows);
    for (char byte : text) {
        console.MoveCursor(column, row);
        console.WriteCell(static_cast<uint8_t>(byte), attribute);
        if (++column > ScreenColumns) {
            column = 1;
            if (++row > ScreenRows) row = 1;
        }
    }
}

void WriteGlyphs(Console& console, std::string_view text) {
    int cell = (console.CursorRow() - 1) * ScreenColumns + (console.CursorColumn() - 1);
    for (std::size_t i = 0; i < text.size() && cell < LastCell; ++i) {
        console.StoreCell(cell++, static_cast<uint8_t>(text[i]), console.TextColour());
    }
    cell = std::min(cell, LastCell - 1);
    console.MoveCursor(cell % ScreenColumns + 1, cell / ScreenColumns + 1);
}

void WriteGlyphsRight(Console& console, std::string_view text, int width) {
    if (width > static_cast<int>(text.size())) console.Write(std::string(width - text.size(), ' '));
    WriteGlyphs(console, text);
}

}  // namespace velmoria
