#include "machine/console.hpp"

#include <gtest/gtest.h>

#include "headless_console.hpp"
#include "program_harness.hpp"

using namespace velmoria;

namespace {

struct OutputCase {
    const char* name;
    std::string text;
    int column, row;   // cursor afterwards
    const char* row1;  // start of row 1 afterwards
};

TEST(ConsoleOutput, ControlBytesAndWrap) {
    const OutputCase cases[] = {
        {"plain", "abc", 4, 1, "abc"},
        {"backspace stops at column 1", "\b\bab\b\b\bX", 2, 1, "Xb"},
        {"carriage return", "abc\rX", 2, 1, "Xbc"},
        {"line feed keeps the column", "ab\nc", 4, 2, "ab "},
        {"bell shows nothing", "a\ab", 3, 1, "ab"},
        {"wrap after column 80", std::string(80, 'x') + "y", 2, 2, "xxx"},
        {"other control bytes are glyphs", "\x04\x18", 3, 1, "\x04\x18"},
    };
    for (const auto& c : cases) {
        HeadlessBackend backend;
        Console console(backend, ConsoleMode::FullScreen);
        console.Write(c.text);
        EXPECT_EQ(console.CursorColumn(), c.column) << c.name;
        EXPECT_EQ(console.CursorRow(), c.row) << c.name;
        EXPECT_EQ(RowText(console.Cells(), 1, 1, static_cast<int>(std::string(c.row1).size())), c.row1) << c.name;
    }
}

TEST(ConsoleOutput, ScrollsAtRow25InTextColour) {
    HeadlessBackend backend;
    Console console(backend, ConsoleMode::FullScreen);
    console.WriteLine("first");
    console.SetTextColour(0x1C);
    for (int i = 0; i < 24; ++i) console.LineEnd();
    EXPECT_EQ(console.CursorRow(), 25);
    EXPECT_EQ(RowText(console.Cells(), 1, 1, 5), "     ");
    EXPECT_EQ(console.CellAt(1, 25).Attribute, 0x1C);
}

TEST(ConsoleOutput, RightAlignedFields) {
    HeadlessBackend backend;
    Console console(backend, ConsoleMode::FullScreen);
    console.WriteNumber(42, 5);
    console.WriteRight("toolong", 3);
    console.WriteNumber(7);
    EXPECT_EQ(RowText(console.Cells(), 1, 1, 15), "   42toolong7  ");
}

TEST(ConsoleKeys, ExtendedKeyGivesZeroThenScanCode) {
    HeadlessBackend backend({Ext(PcScan::F1), Key('a')});
    Console console(backend, ConsoleMode::FullScreen);
    EXPECT_TRUE(console.KeyPressed());
    EXPECT_EQ(console.ReadKey(), 0);
    EXPECT_TRUE(console.KeyPressed());
    EXPECT_EQ(console.ReadKey(), PcScan::F1);
    EXPECT_EQ(console.ReadKey(), 'a');
}

TEST(ConsoleKeys, ReadLineEditsAndEchoes) {
    KeyScript keys;
    keys.Add(Text("abc")).Add({Backspace(), Ext(PcScan::Left)}).Add(Text("d")).Add({Esc()});
    keys.Add(Text("xy")).Add({Enter()});
    HeadlessBackend backend(keys);
    Console console(backend, ConsoleMode::FullScreen);
    EXPECT_EQ(console.ReadLine(), "xy");
    EXPECT_EQ(RowText(console.Cells(), 1, 1, 4), "xy  ");
    EXPECT_EQ(console.CursorRow(), 2);
}

// A typed line holds 126 characters: a key beyond them beeps and is left
// out, and room made by a backspace takes the next one.
TEST(ConsoleKeys, ReadLineHoldsAtMost126Characters) {
    KeyScript keys;
    keys.Add(Text(std::string(126, 'a'))).Add(Text("bc")).Add({Key(8)}).Add(Text("de")).Add({Enter()});
    HeadlessBackend backend(keys);
    Console console(backend, ConsoleMode::FullScreen);
    EXPECT_EQ(console.ReadLine(), std::string(125, 'a') + "d");
    EXPECT_EQ(backend.Beeps(), 3);
    EXPECT_EQ(RowText(console.Cells(), 1), std::string(80, 'a'));
    EXPECT_EQ(RowText(console.Cells(), 2, 1, 47), std::string(45, 'a') + "d ");
    EXPECT_EQ(console.CursorRow(), 3);
}

TEST(ConsoleBreak, CtrlBreakEndsWithCaretCAndCode255) {
    const ProgramRun run = RunProgram({Key('a'), Break()}, [](Console& console, HeadlessBackend&) {
        console.Write("before");
        console.ReadKey();
        console.ReadKey();
        return 0;
    });
    EXPECT_EQ(run.ExitCode, 255);
    EXPECT_EQ(RowText(run.Final, 1, 1, 8), "before^C");
    EXPECT_EQ(run.Final.size(), 2000u);
    EXPECT_EQ(run.LastWords, "^C");
}

TEST(ProgramHarness, ReportsScriptEndAndSnapshots) {
    const ProgramRun run = RunProgram({Key('a'), Snap()}, [](Console& console, HeadlessBackend&) {
        for (;;) console.Write(static_cast<char>(console.ReadKey()));
        return 0;
    });
    EXPECT_TRUE(run.ScriptEnded);
    ASSERT_EQ(run.Snapshots.size(), 1u);
    EXPECT_EQ(RowText(run.Snapshots[0], 1, 1, 1), "a");
}

}  // namespace
