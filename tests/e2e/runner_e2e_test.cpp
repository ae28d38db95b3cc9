// The command runner on a real terminal through the suite's interpreter: the
// child's output on the normal screen with the closing prompt below it, the
// full screen back afterwards, and a COMSPEC that names nothing.
#include <gtest/gtest.h>

#include <string>

#include "e2e_paths.hpp"
#include "runner_end.hpp"
#include "temp_tree.hpp"
#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

// The first row (1-based) that contains text, 0 when none.
int RowWith(const VtermTerminal& term, const std::string& text) {
    for (int row = 1; row <= term.Rows(); ++row)
        if (term.RowText(row).find(text) != std::string::npos) return row;
    return 0;
}

constexpr char Prompt[] = "Press any key to continue...";

TEST(RunnerEndToEnd, ChildOutputThenPromptOnTheNormalScreen) {
    const struct {
        const char* command;
        const char* shown;  // what the child leaves above the prompt
    } cases[] = {
        {"HELLO.BAT a b", "hello a b"},
        {"HELLO.BAT a b > OUT.TXT", nullptr},
        {"NOPE.EXE", "Bad command or file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TempTree temp;
        temp.File("HELLO.BAT", "echo \"hello $1 $2\"\n", 0740);
        temp.File("DATA.TXT", "data\n");

        VtermTerminal term;
        // Without COMSPEC the suite's interpreter beside the program is used.
        ASSERT_TRUE(term.Start({.Path = ProgramPath("runner_driver"),
                                .Args = {c.command},
                                .Env = {"COMSPEC", "DOS_DRIVES=C=" + temp.Root()},
                                .Cwd = temp.Root()}))
            << term.Error();
        ASSERT_TRUE(term.WaitForText(Prompt)) << term.ScreenText();
        term.WaitStable();
        EXPECT_FALSE(term.AltScreen());
        const int promptRow = RowWith(term, Prompt);
        if (c.shown) {
            const int shownRow = RowWith(term, c.shown);
            EXPECT_GT(shownRow, 0) << term.ScreenText();
            EXPECT_LT(shownRow, promptRow) << term.ScreenText();
        } else {
            EXPECT_EQ(temp.Read("OUT.TXT"), "hello a b\n");
            EXPECT_EQ(RowWith(term, "hello"), 0) << term.ScreenText();
        }

        term.SendText("x");
        ASSERT_TRUE(term.WaitForText("Back with result 0")) << term.ScreenText();
        EXPECT_TRUE(term.AltScreen());
        EXPECT_EQ(term.RowText(1), "");  // cleared for the child, not drawn again by the runner
        term.SendText("x");
        const auto end = term.WaitExit();
        ASSERT_TRUE(end) << term.ScreenText();
        EXPECT_EQ(Describe(*end), "exit 0");
        EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
            << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
    }
}

TEST(RunnerEndToEnd, EmptyComspecCannotFindTheInterpreter) {
    TempTree temp;
    VtermTerminal term;
    ASSERT_TRUE(term.Start({.Path = ProgramPath("runner_driver"),
                            .Args = {"HELLO.BAT"},
                            .Env = {"COMSPEC=", "DOS_DRIVES=C=" + temp.Root()},
                            .Cwd = temp.Root()}))
        << term.Error();
    // The start service was reached, so its own prompt comes first.
    ASSERT_TRUE(term.WaitForText(Prompt)) << term.ScreenText();
    term.WaitStable();
    term.SendText("x");
    ASSERT_TRUE(term.WaitForText("- press any key")) << term.ScreenText();
    EXPECT_TRUE(term.AltScreen());
    EXPECT_EQ(term.RowText(25), "***  CANNOT FIND COMMAND.COM ***  - press any key");
    ExpectBackWithResult(term, 2);
}

}  // namespace
