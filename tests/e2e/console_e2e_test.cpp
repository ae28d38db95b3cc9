// The terminal console end to end: the console driver in a pseudo-terminal,
// read back through a terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e_paths.hpp"
#include "machine/cp437.hpp"
#include "machine/pc_keys.hpp"
#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

SpawnOptions Driver(std::vector<std::string> args, std::vector<std::string> env = {}) {
    SpawnOptions options;
    options.Path = ConsoleDriverPath();
    options.Args = std::move(args);
    options.Env = std::move(env);
    return options;
}

// Starts the driver and waits until it shows "ready".
void StartReady(VtermTerminal& term, const SpawnOptions& options) {
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ASSERT_TRUE(term.WaitForText("ready")) << term.ScreenText();
}

std::string Hex(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

constexpr int AnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

TEST(ConsoleE2E, AllGlyphsOfTheCodePage) {
    VtermTerminal term;
    StartReady(term, Driver({"glyphs"}));
    EXPECT_TRUE(term.AltScreen());
    // A few glyphs by name, then every byte against the one table.
    const std::pair<int, char32_t> named[] = {
        {0x01, U'\u263A'}, {0x04, U'\u2666'}, {0x18, U'\u2191'}, {0x1A, U'\u2192'}, {0x7F, U'\u2302'},
        {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xBB, U'\u2557'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
        {0xDA, U'\u250C'}, {0xD9, U'\u2518'}, {0xDB, U'\u2588'}, {0xB0, U'\u2591'}, {0x82, U'\u00E9'},
    };
    for (auto [byte, glyph] : named)
        EXPECT_EQ(term.CellAt(byte % 16 + 1, byte / 16 + 1).Glyph, glyph) << "byte " << Hex(byte);
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == 0x20 || byte == 0xFF) continue;  // blanks
        EXPECT_EQ(term.CellAt(byte % 16 + 1, byte / 16 + 1).Glyph, Cp437(static_cast<uint8_t>(byte)).Unicode)
            << "byte " << Hex(byte);
    }
    EXPECT_EQ(term.RowText(18), "video mode 3");
}

TEST(ConsoleE2E, LineDrawingSetWithoutUtf8) {
    VtermTerminal term;
    SpawnOptions options = Driver({"glyphs"});
    options.Lang = "C";
    StartReady(term, options);
    const std::pair<int, char32_t> expected[] = {
        {0xC9, U'\u250C'}, {0xCD, U'\u2500'}, {0xB3, U'\u2502'}, {0xC5, U'\u253C'},
        {0x82, U'e'},      {0x01, U'@'},      {'A', U'A'},
    };
    for (auto [byte, glyph] : expected)
        EXPECT_EQ(term.CellAt(byte % 16 + 1, byte / 16 + 1).Glyph, glyph) << "byte " << Hex(byte);
}

TEST(ConsoleE2E, SixteenColoursInPcOrder) {
    VtermTerminal term;
    StartReady(term, Driver({"colours"}));
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            const VtCell cell = term.CellAt(foreground * 2 + 1, background + 1);
            const std::string where = "attribute " + Hex(background << 4 | foreground);
            EXPECT_EQ(cell.Glyph, U'X') << where;
            EXPECT_EQ(cell.Foreground.Index, AnsiOf[foreground & 7] + (foreground & 8)) << where;
            EXPECT_EQ(cell.Background.Index, AnsiOf[background]) << where;
            EXPECT_FALSE(cell.Bold || cell.Blink || cell.Reverse) << where;
        }
    }
    const VtCell blinking = term.CellAt(1, 10);
    EXPECT_TRUE(blinking.Blink);
    EXPECT_EQ(blinking.Foreground.Index, 11);  // yellow
}

TEST(ConsoleE2E, ExactVgaPaletteWithTrueColour) {
    VtermTerminal term;
    StartReady(term, Driver({"colours"}, {"COLORTERM=truecolor"}));
    const uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int colour = 0; colour < 16; ++colour) {
        const VtColour ink = term.CellAt(colour * 2 + 1, 1).Foreground;
        EXPECT_EQ(uint32_t(ink.Red) << 16 | ink.Green << 8 | ink.Blue, vga[colour]) << "colour " << colour;
        if (colour < 8) {
            const VtColour ground = term.CellAt(1, colour + 1).Background;
            EXPECT_EQ(uint32_t(ground.Red) << 16 | ground.Green << 8 | ground.Blue, vga[colour]) << "ground " << colour;
        }
    }
}

TEST(ConsoleE2E, EightColourTerminalBrightensThroughBold) {
    VtermTerminal term;
    SpawnOptions options = Driver({"colours"});
    options.Term = "xterm";  // 8 colours
    StartReady(term, options);
    const VtCell dark = term.CellAt(4 * 2 + 1, 1);     // red
    const VtCell bright = term.CellAt(12 * 2 + 1, 1);  // light red
    EXPECT_EQ(dark.Foreground.Index, 1);
    EXPECT_FALSE(dark.Bold);
    EXPECT_EQ(bright.Foreground.Index, 1);
    EXPECT_TRUE(bright.Bold);
}

TEST(ConsoleE2E, MonochromeWithNoColor) {
    VtermTerminal term;
    StartReady(term, Driver({"colours"}, {"NO_COLOR=1"}));
    struct {
        int foreground, background;
        bool bold, reverse, underline;
    } const cases[] = {
        {7, 0, false, false, false}, {15, 0, true, false, false}, {0, 7, false, true, false},
        {1, 0, false, false, true},  {9, 0, true, false, true},
    };
    for (const auto& c : cases) {
        const VtCell cell = term.CellAt(c.foreground * 2 + 1, c.background + 1);
        const std::string where = "attribute " + Hex(c.background << 4 | c.foreground);
        EXPECT_TRUE(cell.Foreground.Default && cell.Background.Default) << where;
        EXPECT_EQ(cell.Bold, c.bold) << where;
        EXPECT_EQ(cell.Reverse, c.reverse) << where;
        EXPECT_EQ(cell.Underline, c.underline) << where;
    }
    VtermTerminal glyphs;
    StartReady(glyphs, Driver({"glyphs"}, {"NO_COLOR=1"}));
    EXPECT_EQ(glyphs.RowText(18), "video mode 7");
}

struct KeyCase {
    const char* what;
    std::function<void(VtermTerminal&)> press;
    std::string code;
};

TEST(ConsoleE2E, KeysArriveAsPcCodes) {
    auto key = [](NamedKey k, unsigned modifiers = NoModifier) {
        return [=](VtermTerminal& t) { t.SendKey(k, modifiers); };
    };
    auto alt = [](char32_t c) { return [=](VtermTerminal& t) { t.SendChar(c, Alt); }; };
    auto bytes = [](std::string b) { return [=](VtermTerminal& t) { t.SendBytes(b); }; };
    // The driver shows an extended key as "00 scan", another as its ASCII code.
    auto ext = [](int scan) { return "00 " + Hex(scan); };
    std::vector<KeyCase> cases;
    for (int f = 0; f < 10; ++f) {
        const auto fkey = static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + f);
        cases.push_back({"F-key", key(fkey), ext(PcScan::F1 + f)});
        cases.push_back({"Alt+digit", alt(U"1234567890"[f]), ext(PcScan::F1 + f)});
        cases.push_back({"Shift+F-key", key(fkey, Shift), ext(PcScan::ShiftF1 + f)});
    }
    const KeyCase more[] = {
        {"F11", key(NamedKey::F11), ext(PcScan::F11)},
        {"F12", key(NamedKey::F12), ext(PcScan::F12)},
        {"Up", key(NamedKey::Up), ext(PcScan::Up)},
        {"Down", key(NamedKey::Down), ext(PcScan::Down)},
        {"Left", key(NamedKey::Left), ext(PcScan::Left)},
        {"Right", key(NamedKey::Right), ext(PcScan::Right)},
        {"Ctrl+Right", key(NamedKey::Right, Ctrl), ext(PcScan::CtrlRight)},
        {"Home", key(NamedKey::Home), ext(PcScan::Home)},
        {"End", key(NamedKey::End), ext(PcScan::End)},
        {"PgUp", key(NamedKey::PageUp), ext(PcScan::PageUp)},
        {"PgDn", key(NamedKey::PageDown), ext(PcScan::PageDown)},
        {"Ins", key(NamedKey::Insert), ext(PcScan::Insert)},
        {"Del", key(NamedKey::Delete), ext(PcScan::Delete)},
        {"Backspace", key(NamedKey::Backspace), Hex(PcAscii::Backspace)},
        {"Backspace as 08h", bytes("\x08"), Hex(PcAscii::Backspace)},
        {"Enter", key(NamedKey::Enter), Hex(PcAscii::Enter)},
        {"Tab", key(NamedKey::Tab), Hex(PcAscii::Tab)},
        {"Esc alone", key(NamedKey::Escape), Hex(PcAscii::Esc)},
        {"Alt+D", alt('d'), ext(PcScan::AltD)},
        {"Ctrl+A", bytes("\x01"), Hex(PcAscii::CtrlA)},
        {"Ctrl+\\", bytes("\x1c"), Hex(PcAscii::CtrlBackslash)},
        {"letter", bytes("a"), Hex('a')},
        {"e acute", bytes("\xc3\xa9"), Hex(0x82)},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));

    VtermTerminal term;
    StartReady(term, Driver({"keys"}));
    int n = 0;
    for (const auto& c : cases) {
        c.press(term);
        const std::string expected = "key " + std::to_string(++n) + ": " + c.code;
        EXPECT_TRUE(term.WaitUntil([&] { return term.RowText(1) == expected; }, 3000))
            << c.what << " " << n << ": expected \"" << expected << "\", row 1 shows \"" << term.RowText(1) << "\"";
        if (term.RowText(1).rfind("key " + std::to_string(n) + ":", 0) != 0) break;  // out of step
    }
    term.SendBytes("Q");
    const auto end = term.WaitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(Describe(*end), "exit 0");
}

// Every way of ending leaves the terminal as it was: its modes, the normal
// screen, the cursor shown, and the program's last words readable there.
struct EndCase {
    const char* what;
    const char* mode;
    std::function<void(VtermTerminal&)> end;
    const char* status;
    const char* lastWords;  // on the normal screen afterwards; "" none
};

TEST(ConsoleE2E, TerminalRestoredOnEveryEnd) {
    auto key = [](VtermTerminal& t) { t.SendBytes("x"); };
    auto signal = [](int s) { return [=](VtermTerminal& t) { t.SendSignal(s); }; };
    const EndCase cases[] = {
        {"return from main", "wait", key, "exit 0", ""},
        {"ExitProgram", "keys", [](VtermTerminal& t) { t.SendBytes("Q"); }, "exit 0", ""},
        {"run-time error", "runtime", key, "exit 201", "Runtime error 201 at "},
        {"Ctrl-C typed", "keys", [](VtermTerminal& t) { t.SendBytes("\x03"); }, "exit 255", "^C"},
        {"SIGINT from outside", "wait", signal(SIGINT), "exit 255", "^C"},
        {"SIGTERM", "wait", signal(SIGTERM), "signal 15", ""},
        // The terminal may still be there (a hang-up sent from elsewhere).
        {"SIGHUP", "wait", signal(SIGHUP), "signal 1", ""},
        {"crash", "crash", key, "signal 11", ""},
        {"stack overflow", "overflow", key, "signal 11", ""},
        {"SIGQUIT from outside", "wait", signal(SIGQUIT), "signal 3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VtermTerminal term;
        // Under AddressSanitizer the fault goes on to the sanitizer's report;
        // here it is to end the program as it does in a plain build.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        StartReady(term,
                   Driver({c.mode}, {std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":handle_segv=0"}));
        ASSERT_TRUE(term.AltScreen());
        ASSERT_TRUE(term.WaitStable(50));
        term.ClearOutput();
        c.end(term);
        const auto end = term.WaitExit();
        ASSERT_TRUE(end) << "still running";
        EXPECT_EQ(Describe(*end).substr(0, std::string(c.status).size()), c.status);
        EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
            << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
        EXPECT_FALSE(term.AltScreen());
        EXPECT_TRUE(term.CursorVisible());
        if (*c.lastWords) {
            EXPECT_NE(term.ScreenText().find(c.lastWords), std::string::npos) << term.ScreenText();
        }
        EXPECT_EQ(term.ScreenText().find("ready"), std::string::npos) << "the full screen stayed";
    }
}

// Signals that come together (here while the program is stopped, so the
// handlers run back to back, in the kernel's order: SIGHUP, SIGINT,
// SIGTERM) end the program by the strongest of them, whichever came first.
TEST(ConsoleE2E, SignalsPendingTogetherEndByTheStrongest) {
    const struct {
        int First, Then;
        const char* status;
    } cases[] = {
        {SIGINT, SIGTERM, "signal 15"},
        {SIGTERM, SIGHUP, "signal 1"},
        {SIGINT, SIGHUP, "signal 1"},
    };
    auto stopped = [](pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.First)) + " and " + strsignal(c.Then));
        VtermTerminal term;
        StartReady(term, Driver({"wait"}));
        ASSERT_TRUE(term.WaitStable(50));
        ASSERT_TRUE(term.SendSignal(SIGSTOP));
        ASSERT_TRUE(term.WaitUntil([&] { return stopped(term.Pid()); }, 2000)) << "not stopped";
        ASSERT_TRUE(term.SendSignal(c.First));
        ASSERT_TRUE(term.SendSignal(c.Then));
        ASSERT_TRUE(term.SendSignal(SIGCONT));
        const auto end = term.WaitExit();
        ASSERT_TRUE(end) << "still running";
        EXPECT_EQ(Describe(*end), c.status);
    }
}

// A hang-up over a stalled connection: the restore is tried, but only for
// a moment, and the program ends.
TEST(ConsoleE2E, HangUpOverAStalledConnectionEnds) {
    VtermTerminal term;
    StartReady(term, Driver({"wait"}));
    ASSERT_TRUE(term.WaitStable(50));
    term.StopOutput(true);
    const auto sent = std::chrono::steady_clock::now();
    term.SendSignal(SIGHUP);
    const auto end = term.WaitExit(3000);
    const auto took = std::chrono::steady_clock::now() - sent;
    term.StopOutput(false);
    ASSERT_TRUE(end) << "held by the stalled terminal";
    EXPECT_EQ(Describe(*end), "signal 1");
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
        << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
}

// Job control: a program in the background leaves the terminal to the
// shell (it stops until it is brought back) and the foreground gets the
// full screen back, redrawn.
TEST(ConsoleE2E, BackgroundJobLeavesTheTerminalToTheShell) {
    struct {
        const char* what;
        const char* script;  // $0 is the driver; the shell's read waits for the test
        bool suspend;        // Ctrl-Z once the driver is ready
    } const cases[] = {
        {"Ctrl-Z, then fg", "set -m; \"$0\" wait; read -r line; fg", true},
        {"Ctrl-Z, bg, then fg", "set -m; \"$0\" wait; bg; read -r line; fg", true},
        {"started in the background", "set -m; \"$0\" wait & read -r line; fg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VtermTerminal term;
        SpawnOptions options;
        options.Path = "/bin/bash";
        options.Args = {"-c", c.script, ConsoleDriverPath()};
        ASSERT_TRUE(term.Start(options)) << term.Error();
        if (c.suspend) {
            ASSERT_TRUE(term.WaitForText("ready")) << term.ScreenText();
            term.SendBytes("\x1a");
        }
        term.WaitStable(300);
        EXPECT_FALSE(term.AltScreen());
        EXPECT_TRUE(term.CursorVisible());
        EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
            << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
        term.SendBytes("\n");
        EXPECT_TRUE(term.WaitUntil([&] {
            return term.AltScreen() && term.ScreenText().find("ready") != std::string::npos;
        })) << term.ScreenText();
        term.SendBytes("x");
        const auto end = term.WaitExit();
        ASSERT_TRUE(end) << term.ScreenText();
        EXPECT_EQ(Describe(*end), "exit 0");
        EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()));
    }
}

// What the terminal shows after a series of changes, each sent as the
// difference from the last, is what drawing the end state at once shows,
// in every kind of terminal (the pen carried from cell to cell differs).
TEST(ConsoleE2E, ChangesDrawnAsDifferencesMatchAFreshDrawing) {
    const std::vector<std::string> kinds[] = {{}, {"COLORTERM=truecolor"}, {"NO_COLOR=1"}, {"LANG=C"}};
    for (int kind = 0; kind < 5; ++kind) {
        SpawnOptions options = Driver({"steps", "0"}, kind < 4 ? kinds[kind] : std::vector<std::string>{});
        if (kind == 4) options.Term = "xterm";  // 8 colours
        SCOPED_TRACE("terminal kind " + std::to_string(kind));
        VtermTerminal changed;
        ASSERT_TRUE(changed.Start(options)) << changed.Error();
        ASSERT_TRUE(changed.WaitStable(100));
        int done = 0;
        for (int step : {1, 3, 6, 10, 15}) {
            while (done < step) {
                changed.SendBytes("x");
                ++done;
                ASSERT_TRUE(changed.WaitStable(30));
            }
            VtermTerminal fresh;
            SpawnOptions freshOptions = options;
            freshOptions.Args = {"steps", std::to_string(step)};
            ASSERT_TRUE(fresh.Start(freshOptions)) << fresh.Error();
            ASSERT_TRUE(fresh.WaitStable(100));
            for (int row = 1; row <= 25; ++row) {
                for (int column = 1; column <= 80; ++column) {
                    const VtCell a = changed.CellAt(column, row), b = fresh.CellAt(column, row);
                    ASSERT_TRUE(a.Glyph == b.Glyph && a.Foreground == b.Foreground && a.Background == b.Background &&
                                a.Bold == b.Bold && a.Underline == b.Underline && a.Blink == b.Blink &&
                                a.Reverse == b.Reverse)
                        << "step " << step << ", column " << column << ", row " << row;
                }
            }
            EXPECT_EQ(changed.CursorColumn(), fresh.CursorColumn()) << "step " << step;
            EXPECT_EQ(changed.CursorRow(), fresh.CursorRow()) << "step " << step;
        }
    }
}

TEST(ConsoleE2E, StandardErrorIsHeldUntilTheEnd) {
    VtermTerminal term;
    StartReady(term, Driver({"stderr"}));
    EXPECT_EQ(term.ScreenText().find("held message"), std::string::npos);
    term.SendBytes("x");
    ASSERT_TRUE(term.WaitExit());
    EXPECT_EQ(term.RowText(1), "held message");
}

TEST(ConsoleE2E, CursorShownWhereItIsAndHidden) {
    VtermTerminal term;
    StartReady(term, Driver({"cursor"}));
    EXPECT_TRUE(term.CursorVisible());
    EXPECT_EQ(term.CursorColumn(), 10);
    EXPECT_EQ(term.CursorRow(), 5);
    term.SendBytes("x");
    ASSERT_TRUE(term.WaitForText("hidden"));
    EXPECT_TRUE(term.WaitUntil([&] { return !term.CursorVisible(); }));
}

TEST(ConsoleE2E, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
    VtermTerminal term;
    SpawnOptions options = Driver({"glyphs"});
    options.Columns = 70;
    options.Rows = 20;
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ASSERT_TRUE(term.WaitForText("80x25")) << term.ScreenText();
    EXPECT_EQ(term.ScreenText().find("ready"), std::string::npos);
    term.Resize(100, 30);
    ASSERT_TRUE(term.WaitForText("ready")) << term.ScreenText();
    EXPECT_EQ(term.CellAt(0x0A % 16 + 1, 1).Glyph, U'\u25D9');
    EXPECT_EQ(term.ScreenText().find("80x25"), std::string::npos);
    term.Resize(60, 25);
    ASSERT_TRUE(term.WaitForText("80x25")) << term.ScreenText();
    term.Resize(80, 25);
    ASSERT_TRUE(term.WaitForText("ready")) << term.ScreenText();
}

TEST(ConsoleE2E, LineModeWritesAtTheCursorAndKeepsTheScreen) {
    VtermTerminal term;
    SpawnOptions options;
    options.Path = "/bin/sh";
    options.Args = {"-c", "echo before; exec \"$0\" line", ConsoleDriverPath()};
    ASSERT_TRUE(term.Start(options)) << term.Error();
    const auto end = term.WaitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(Describe(*end), "exit 0");
    EXPECT_FALSE(term.AltScreen());
    EXPECT_EQ(term.RowText(1), "before");
    EXPECT_EQ(term.RowText(2), "plain line");
    EXPECT_EQ(term.RowText(3), "coloured");
    EXPECT_EQ(term.RowText(4), "\u2554\u2550\u2557 \u263A\u2191\u2192");
    const VtCell plain = term.CellAt(1, 2);
    EXPECT_TRUE(plain.Foreground.Default && plain.Background.Default);
    const VtCell coloured = term.CellAt(1, 3);
    EXPECT_EQ(coloured.Foreground.Index, 11);
    EXPECT_EQ(coloured.Background.Index, 4);
    EXPECT_TRUE(term.CellAt(1, 4).Foreground.Default);
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()));
}

TEST(ConsoleE2E, LineModeReadsAKeyAndGivesTheModesBack) {
    VtermTerminal term;
    ASSERT_TRUE(term.Start(Driver({"line-key"}))) << term.Error();
    ASSERT_TRUE(term.WaitForText("press a key:"));
    // Until the program reads a key the terminal edits lines, and a
    // Backspace typed then would be the line editor's.
    term.WaitStable(100);
    term.SendKey(NamedKey::Backspace);
    ASSERT_TRUE(term.WaitExit());
    EXPECT_EQ(term.RowText(1), "press a key: got 08");
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
        << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
}

TEST(ConsoleE2E, LineModeWithoutATerminalWritesStandardOutput) {
    char path[] = "/tmp/console_e2e_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    VtermTerminal term;
    SpawnOptions options = Driver({"line"});
    options.NoControllingTerminal = true;
    options.StdoutPath = path;
    ASSERT_TRUE(term.Start(options)) << term.Error();
    const auto end = term.WaitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(Describe(*end), "exit 0");
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "plain line\ncoloured\n\u2554\u2550\u2557 \u263A\u2191\u2192\n");
    unlink(path);
}

TEST(ConsoleE2E, FullScreenWithoutAUsableTerminalSaysWhy) {
    struct {
        bool detached;  // no controlling terminal, standard output a file
        const char* term;
        const char* message;
    } const cases[] = {
        {true, "xterm-256color", "needs a terminal"},
        {false, "dumb", "cannot show a full screen (TERM=dumb)"},
    };
    for (const auto& c : cases) {
        VtermTerminal term;
        SpawnOptions options = Driver({"wait"});
        options.NoControllingTerminal = c.detached;
        if (c.detached) options.StdoutPath = "/dev/null";
        options.Term = c.term;
        ASSERT_TRUE(term.Start(options)) << term.Error();
        const auto end = term.WaitExit();
        ASSERT_TRUE(end);
        EXPECT_EQ(Describe(*end), "exit 1") << c.message;
        EXPECT_NE(term.ScreenText().find(c.message), std::string::npos) << term.ScreenText();
        EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()));
    }
}

// Without a controlling terminal no SIGWINCH comes: the size is looked at.
TEST(ConsoleE2E, WithoutAControllingTerminalAResizeIsFound) {
    VtermTerminal term;
    SpawnOptions options = Driver({"glyphs"});
    options.NoControllingTerminal = true;
    options.Columns = 70;
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ASSERT_TRUE(term.WaitForText("80x25")) << term.ScreenText();
    term.Resize(80, 25);
    ASSERT_TRUE(term.WaitForText("ready")) << term.ScreenText();
    term.SendBytes("x");
    const auto end = term.WaitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(Describe(*end), "exit 0");
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()));
}

TEST(ConsoleE2E, ChildSessionGetsTheOrdinaryTerminal) {
    VtermTerminal term;
    StartReady(term, Driver({"child", "echo child says hello; exec sleep 30"}));
    const termios fullScreenModes = term.ModesNow();
    EXPECT_FALSE(SameModes(term.ModesBefore(), fullScreenModes));
    term.SendBytes("x");
    ASSERT_TRUE(term.WaitForText("child says hello")) << term.ScreenText();
    EXPECT_FALSE(term.AltScreen());
    EXPECT_TRUE(term.CursorVisible());
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
        << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
    // Ctrl-C ends the child, not the program (once the shell has become
    // the sleep, so that the shell's own signal handling plays no part).
    term.WaitStable(100);
    term.SendBytes("\x03");
    ASSERT_TRUE(term.WaitForText("Press any key to continue...")) << term.ScreenText();
    EXPECT_TRUE(term.Running());
    const auto promptColumn = term.RowText(term.CursorRow()).find("Press");
    ASSERT_NE(promptColumn, std::string::npos);
    EXPECT_EQ(term.CellAt(static_cast<int>(promptColumn) + 1, term.CursorRow()).Foreground.Index, 11);
    term.SendBytes("y");
    ASSERT_TRUE(term.WaitForText("back")) << term.ScreenText();
    EXPECT_TRUE(term.AltScreen());
    EXPECT_TRUE(term.WaitForText("ready"));
    term.SendBytes("z");
    const auto end = term.WaitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(Describe(*end), "exit 0");
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()));
    EXPECT_NE(term.ScreenText().find("child says hello"), std::string::npos) << "the child's output stays";
}

TEST(ConsoleE2E, CtrlCAfterTheChildEndedIsCtrlBreak) {
    VtermTerminal term;
    StartReady(term, Driver({"child", "true"}));
    term.SendBytes("x");
    ASSERT_TRUE(term.WaitForText("Press any key to continue...")) << term.ScreenText();
    term.SendBytes("\x03");
    const auto end = term.WaitExit();
    ASSERT_TRUE(end) << term.ScreenText();
    EXPECT_EQ(Describe(*end), "exit 255");
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()));
}

}  // namespace
