// The harness itself, against the shell: if these fail, every other
// end-to-end test would report the harness's fault as the program's.
#include <gtest/gtest.h>
#include <signal.h>

#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

SpawnOptions Shell(const std::string& script) { return {.Path = "/bin/sh", .Args = {"-c", script}}; }

TEST(Harness, ReadsCellsKeysModesAndExit) {
    VtermTerminal term;
    ASSERT_TRUE(
        term.Start(Shell("stty raw -echo; printf '\\033[31mR\\033[1;44mB\\033[0m\\303\\251 ready'; "
                         "head -c 3 | od -An -tx1")))
        << term.Error();
    ASSERT_TRUE(term.WaitForText("ready"));
    const VtCell red = term.CellAt(1, 1);
    EXPECT_EQ(red.Glyph, U'R');
    EXPECT_EQ(red.Foreground.Index, 1);
    EXPECT_TRUE(red.Background.Default);
    const VtCell blue = term.CellAt(2, 1);
    EXPECT_TRUE(blue.Bold);
    EXPECT_EQ(blue.Background.Index, 4);
    EXPECT_EQ(term.CellAt(3, 1).Glyph, U'\u00e9');

    term.SendKey(NamedKey::F1);
    ASSERT_TRUE(term.WaitForText("1b 4f 50")) << term.ScreenText();
    const auto end = term.WaitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(Describe(*end), "exit 0");
    // The shell left the pty raw: the comparison must see it.
    EXPECT_FALSE(SameModes(term.ModesBefore(), term.ModesNow()));
    EXPECT_NE(DescribeModeDifference(term.ModesBefore(), term.ModesNow()), "");
}

TEST(Harness, SignalsAndBoundedWaits) {
    VtermTerminal term;
    ASSERT_TRUE(term.Start(Shell("echo started; exec sleep 30"))) << term.Error();
    ASSERT_TRUE(term.WaitForText("started"));
    EXPECT_FALSE(term.WaitForText("never shown", 100));
    EXPECT_FALSE(term.WaitExit(100));
    EXPECT_TRUE(term.SendSignal(SIGTERM));
    const auto end = term.WaitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(Describe(*end), "signal 15");
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()));
}

TEST(Harness, ReportsAProgramThatCannotStart) {
    VtermTerminal term;
    EXPECT_FALSE(term.Start({.Path = "/nonexistent/program"}));
    EXPECT_NE(term.Error().find("cannot start"), std::string::npos) << term.Error();
}

}  // namespace
