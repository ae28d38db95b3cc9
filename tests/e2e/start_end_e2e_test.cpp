// The full-screen programs started and ended in the ways a careful user (or
// a hostile environment) starts and ends them: with standard error closed,
// without a controlling terminal, by a hang-up.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>

#include "e2e_paths.hpp"
#include "temp_tree.hpp"
#include "vterm_terminal.hpp"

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
        tree.File("A.BAT", "#!/bin/sh\n", 0755);
        VtermTerminal term;
        SpawnOptions options = Options(tree, program.name);
        options.StderrClosed = true;
        ASSERT_TRUE(term.Start(options)) << term.Error();
        ASSERT_TRUE(term.WaitForText(program.ready, 10000)) << term.ScreenText();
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
            tree.File("A.BAT", "#!/bin/sh\n", 0755);
            VtermTerminal term;
            SpawnOptions options = Options(tree, program.name);
            options.NoControllingTerminal = true;
            ASSERT_TRUE(term.Start(options)) << term.Error();
            ASSERT_TRUE(term.WaitForText(program.ready, 10000)) << term.ScreenText();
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

// A hang-up sent while the terminal is still there (`kill -HUP` from
// another window): the terminal gets its normal screen and cursor back.
TEST(StartAndEnd, HangUpRestoresATerminalThatIsStillThere) {
    TempTree tree;
    tree.File("A.BAT", "#!/bin/sh\n", 0755);
    VtermTerminal term;
    ASSERT_TRUE(term.Start(Options(tree, "menu"))) << term.Error();
    ASSERT_TRUE(term.WaitForText("F10:exit to DOS", 10000)) << term.ScreenText();
    ASSERT_FALSE(term.CursorVisible());
    term.SendSignal(SIGHUP);
    ExpectRestored(term, "signal 1");
}

}  // namespace
