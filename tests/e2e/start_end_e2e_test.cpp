// The full-screen programs started and ended in the ways a careful user (or
// a hostile environment) starts and ends them: with standard error closed,
// without a controlling terminal, by a hang-up, and in a terminal too small.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "e2e_paths.hpp"
#include "temp_tree.hpp"
#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

// A program, the text that shows it is waiting for keys, and a normal end.
struct ProgramCase {
    const char* name;
    const char* ready;
    std::function<void(VtermTerminal&)> end;
};

const ProgramCase Programs[] = {
    {"menu", "F10:exit to DOS", [](VtermTerminal& t) { t.SendKey(NamedKey::F10); }},
    {"describe", "Select Drive (A .. ",
     [](VtermTerminal& t) {
         t.SendText("C");
         ASSERT_TRUE(t.WaitForText("Enter \"*\" :")) << t.ScreenText();
         t.SendText("*");
         t.SendKey(NamedKey::Enter);
         ASSERT_TRUE(t.WaitForText("Page#1 of 1")) << t.ScreenText();
         t.SendKey(NamedKey::Escape);
         ASSERT_TRUE(t.WaitForText("1. Exit to DOS")) << t.ScreenText();
         t.SendText("1");
     }},
    {"inventory", "Enter Drive:", [](VtermTerminal& t) { t.SendKey(NamedKey::Escape); }},
};

SpawnOptions Options(const TempTree& tree, const char* program) {
    return {.Path = ProgramPath(program),
            .Env = {"DOS_DRIVES=C=" + tree.Root(), "DOS_LPT1=" + tree.Path("printer.prn"), "COMSPEC"},
            .Cwd = tree.Root()};
}

// The program on a drive holding one script, started with the options the
// test changes, and waiting for keys.
void StartReady(VtermTerminal& term, const TempTree& tree, const ProgramCase& program,
                const std::function<void(SpawnOptions&)>& change) {
    tree.File("A.BAT", "#!/bin/sh\n", 0755);
    SpawnOptions options = Options(tree, program.name);
    change(options);
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ASSERT_TRUE(term.WaitForText(program.ready, 10000)) << term.ScreenText();
}

void ExpectRestored(VtermTerminal& term, const char* status) {
    const auto end = term.WaitExit();
    ASSERT_TRUE(end) << "still running: " << term.ScreenText();
    EXPECT_EQ(Describe(*end), status);
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
        << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
    EXPECT_FALSE(term.AltScreen());
    EXPECT_TRUE(term.CursorVisible());
}

// Closed standard error must not become the terminal the program opens.
TEST(StartAndEnd, StandardErrorClosed) {
    for (const auto& program : Programs) {
        SCOPED_TRACE(program.name);
        TempTree tree;
        VtermTerminal term;
        ASSERT_NO_FATAL_FAILURE(StartReady(term, tree, program, [](SpawnOptions& o) { o.StderrClosed = true; }));
        term.WaitStable(100);
        program.end(term);
        ExpectRestored(term, "exit 0");
    }
}

// No controlling terminal (as under `su - user -c menu`): the standard
// streams' terminal is used, keys work, and Ctrl-C arrives as a byte that
// is Ctrl-Break.
TEST(StartAndEnd, WithoutAControllingTerminal) {
    for (const auto& program : Programs) {
        for (bool ctrlC : {false, true}) {
            SCOPED_TRACE(std::string(program.name) + (ctrlC ? ", Ctrl-C" : ", normal end"));
            TempTree tree;
            VtermTerminal term;
            ASSERT_NO_FATAL_FAILURE(
                StartReady(term, tree, program, [](SpawnOptions& o) { o.NoControllingTerminal = true; }));
            ASSERT_TRUE(term.AltScreen());
            term.WaitStable(100);
            if (ctrlC) {
                term.SendBytes("\x03");
            } else {
                program.end(term);
            }
            ExpectRestored(term, ctrlC ? "exit 255" : "exit 0");
        }
    }
}

// A terminating signal sent while the terminal is still there (`kill -HUP`
// from another window, a broken pipe): the terminal gets its modes, normal
// screen and cursor back, and the program ends by that signal.
TEST(StartAndEnd, TerminatingSignalsRestoreATerminalThatIsStillThere) {
    const struct {
        int Signal;
        const char* Status;
    } cases[] = {{SIGHUP, "signal 1"}, {SIGTERM, "signal 15"}, {SIGPIPE, "signal 13"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.Signal));
        TempTree tree;
        tree.File("A.BAT", "#!/bin/sh\n", 0755);
        VtermTerminal term;
        ASSERT_TRUE(term.Start(Options(tree, "menu"))) << term.Error();
        ASSERT_TRUE(term.WaitForText("F10:exit to DOS", 10000)) << term.ScreenText();
        ASSERT_FALSE(term.CursorVisible());
        term.SendSignal(c.Signal);
        ExpectRestored(term, c.Status);
    }
}

// Keys typed while "Terminal too small" is shown go nowhere: nothing runs,
// the selection stays, F10 does not end the program.
TEST(StartAndEnd, KeysWhileTooSmallAreDropped) {
    TempTree tree;
    for (const char* name : {"A.BAT", "B.BAT", "C.BAT"}) tree.File(name, "#!/bin/sh\ntouch ran\n", 0755);
    VtermTerminal term;
    ASSERT_TRUE(term.Start(Options(tree, "menu"))) << term.Error();
    ASSERT_TRUE(term.WaitForText("F10:exit to DOS", 10000)) << term.ScreenText();
    term.WaitStable(200);
    // The entries' backgrounds, where the menu placed them.
    auto selection = [&] {
        std::string backgrounds;
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column < 80; ++column) {
                if (term.CellAt(column, row).Glyph == U'.' && term.CellAt(column + 1, row).Glyph == U'B')
                    backgrounds += std::to_string(term.CellAt(column, row).Background.Index) + ",";
            }
        }
        return backgrounds;
    };
    const std::string before = selection();
    ASSERT_EQ(std::count(before.begin(), before.end(), ','), 3) << before;

    term.Resize(60, 20);
    ASSERT_TRUE(term.WaitForText("Terminal too small")) << term.ScreenText();
    term.SendKey(NamedKey::Down);
    term.SendKey(NamedKey::Down);
    term.SendKey(NamedKey::Enter);  // asks for parameters
    term.SendKey(NamedKey::Enter);  // runs the program
    term.SendKey(NamedKey::F10);
    term.WaitStable(300);
    term.Resize(80, 25);
    ASSERT_TRUE(term.WaitForText("F10:exit to DOS")) << term.ScreenText();
    term.WaitStable(200);
    EXPECT_TRUE(term.Running());
    EXPECT_EQ(selection(), before);
    EXPECT_EQ(term.RowText(25).find("Enter Parameters"), std::string::npos) << term.RowText(25);
    EXPECT_FALSE(tree.Exists("ran")) << "a program ran unseen";

    // Ctrl-C still breaks while the notice is shown.
    term.Resize(60, 20);
    ASSERT_TRUE(term.WaitForText("Terminal too small")) << term.ScreenText();
    term.SendBytes("\x03");
    ExpectRestored(term, "exit 255");
}

}  // namespace
