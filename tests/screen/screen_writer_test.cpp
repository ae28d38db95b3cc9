#include "screen/screen_writer.hpp"

#include <gtest/gtest.h>

#include "headless_console.hpp"

using namespace velmoria;

namespace {

using namespace std::string_literals;

constexpr uint8_t Attr = 0x4E;

struct Placed {
    int column, row;
    std::string text;  // consecutive cells from there, wrapping to the next row
};

struct WriteCase {
    const char* name;
    bool direct;
    std::string text;
    int column, row;
    std::vector<Placed> cells;  // everything else stays blank
};

Screen Expected(const std::vector<Placed>& placed) {
    Screen screen;
    screen.fill(Cell{' ', 0x07});
    for (const auto& p : placed) {
        int index = (p.row - 1) * ScreenColumns + (p.column - 1);
        for (char c : p.text) screen[index++] = Cell{static_cast<uint8_t>(c), Attr};
    }
    return screen;
}

TEST(ScreenWriter, BothPaths) {
    const WriteCase cases[] = {
        {"direct plain", true, "abc", 5, 3, {{5, 3, "abc"}}},
        {"direct runs past column 80 into the next row", true, "abcd", 79, 1, {{79, 1, "abcd"}}},
        {"direct run", true, "x\xFF\x03-y", 1, 1, {{1, 1, "x---y"}}},
        {"direct run of 255", true, "\xFF\xFF*", 1, 2, {{1, 2, std::string(255, '*')}}},
        {"direct run of 0", true, "a\xFF\x00Zb"s, 1, 1, {{1, 1, "ab"}}},
        {"direct run cut by the end of the text", true, "a\xFF\x05", 1, 1, {{1, 1, "a"}}},
        {"direct run byte last", true, "a\xFF", 1, 1, {{1, 1, "a"}}},
        {"direct stops at the last cell", true, "abc", 79, 25, {{79, 25, "ab"}}},
        {"direct run stops at the last cell", true, "\xFF\x09#", 78, 25, {{78, 25, "###"}}},
        {"direct empty", true, "", 1, 1, {}},
        {"bios plain", false, "abc", 5, 3, {{5, 3, "abc"}}},
        {"bios wraps at column 80", false, "abcd", 79, 1, {{79, 1, "abcd"}}},
        {"bios wraps from the last cell to row 1", false, "abc", 79, 25, {{79, 25, "ab"}, {1, 1, "c"}}},
        {"bios shows byte 255", false, "x\xFF\x03-", 1, 1, {{1, 1, "x\xFF\x03-"}}},
        {"bios empty", false, "", 1, 1, {}},
    };
    for (const auto& c : cases) {
        HeadlessBackend backend;
        Console console(backend, ConsoleMode::FullScreen);
        console.Settings().DirectWrites = c.direct;
        console.SetTextColour(0x1A);
        WriteAt(console, c.text, Attr, c.column, c.row);
        EXPECT_TRUE(console.Cells() == Expected(c.cells)) << c.name << "\n" << ScreenText(console.Cells(), true);
        EXPECT_EQ(console.TextColour(), 0x1A) << c.name;
    }
}

TEST(ScreenWriter, SnowCheckStoresTheSameCells) {
    HeadlessBackend backend;
    Console console(backend, ConsoleMode::FullScreen);
    console.Settings().SnowCheck = true;
    WriteAt(console, "ab\xFF\x04=c", Attr, 10, 4);
    EXPECT_TRUE(console.Cells() == Expected({{10, 4, "ab====c"}})) << ScreenText(console.Cells(), true);
}

TEST(ScreenWriter, BiosPathLeavesTheCursorOnTheLastCell) {
    HeadlessBackend backend;
    Console console(backend, ConsoleMode::FullScreen);
    console.Settings().DirectWrites = false;
    console.MoveCursor(40, 12);
    WriteAt(console, "", Attr, 5, 5);
    EXPECT_EQ(console.CursorColumn(), 40);
    EXPECT_EQ(console.CursorRow(), 12);
    WriteAt(console, "abc", Attr, 80, 2);
    EXPECT_EQ(console.CursorColumn(), 2);
    EXPECT_EQ(console.CursorRow(), 3);
}

TEST(ScreenWriter, GlyphsAtTheCursorShowControlBytes) {
    const struct {
        const char* name;
        std::string text;
        int column, row;
        std::vector<Placed> cells;
        int endColumn, endRow;
    } cases[] = {
        // clang-format off
        {"control bytes are glyphs", "a\x07\x08\n\r\x1A" "b", 5, 3, {{5, 3, "a\x07\x08\n\r\x1A" "b"}}, 12, 3},
        // clang-format on
        {"wraps at column 80", "abcd", 79, 1, {{79, 1, "abcd"}}, 3, 2},
        {"stops at the last cell", "abcd", 79, 25, {{79, 25, "ab"}}, 80, 25},
        {"empty", "", 7, 7, {}, 7, 7},
    };
    for (const auto& c : cases) {
        HeadlessBackend backend;
        Console console(backend, ConsoleMode::FullScreen);
        console.SetTextColour(Attr);
        console.MoveCursor(c.column, c.row);
        WriteGlyphs(console, c.text);
        EXPECT_TRUE(console.Cells() == Expected(c.cells)) << c.name << "\n" << ScreenText(console.Cells(), true);
        EXPECT_EQ(console.CursorColumn(), c.endColumn) << c.name;
        EXPECT_EQ(console.CursorRow(), c.endRow) << c.name;
        EXPECT_EQ(backend.Beeps(), 0) << c.name;
    }
}

}  // namespace
