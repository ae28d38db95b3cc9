// tell from a shell in a real terminal: its lines follow the shell's output
// at the cursor, in the terminal's own colours, and stay in the scrollback.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "e2e_paths.hpp"
#include "temp_tree.hpp"
#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

class TellEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        tree_.File("@TELL.TXT", "/G options\r\nopening\r\n@USAGE of tell\r\n" + std::string(90, 'w') +
                                    "\r\nlast usage\nline\r\n@OTHER\r\nnot shown\r\n");
    }

    // A shell that has written `earlier` lines and an echoed command line,
    // then runs tell and reports its exit code.
    SpawnOptions ShellRunningTell(int earlier, const std::string& args, int columns = 80) {
        std::ostringstream script;
        script << "i=1; while [ $i -le " << earlier << " ]; do echo \"earlier $i\"; i=$((i+1)); done; "
               << "echo '$ tell " << args << "'; '" << ProgramPath("tell") << "' " << args
               << "; echo \"exit=$?\"; exec sleep 30";
        return {.Path = "/bin/sh", .Args = {"-c", script.str()}, .Cwd = tree_.Root(), .Columns = columns};
    }

    TempTree tree_;
};

TEST_F(TellEndToEnd, WritesBelowEarlierOutputAndLeavesItInPlace) {
    VtermTerminal term;
    // Wider than the PC screen, so the wrap after column 80 is tell's own.
    ASSERT_TRUE(term.Start(ShellRunningTell(5, "usage", 100))) << term.Error();
    ASSERT_TRUE(term.WaitForText("exit=")) << term.ScreenText();
    term.WaitStable();
    const std::string rows[] = {
        // clang-format off
        "earlier 1", "earlier 2", "earlier 3", "earlier 4", "earlier 5", "$ tell usage",
        "TELL Information", "", "", "USAGE of tell",
        // A lone line feed keeps the column, as on the PC.
        std::string(80, 'w'), std::string(10, 'w'), "last usage", "          line", "exit=0",
        // clang-format on
    };
    for (int row = 1; row <= static_cast<int>(std::size(rows)); ++row) {
        EXPECT_EQ(term.RowText(row), rows[row - 1]) << "row " << row << "\n" << term.ScreenText();
    }
    EXPECT_FALSE(term.AltScreen());
    // No colour of its own: the terminal's default colours.
    const VtCell title = term.CellAt(1, 7);
    EXPECT_TRUE(title.Foreground.Default);
    EXPECT_TRUE(title.Background.Default);
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
        << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
}

TEST_F(TellEndToEnd, LinesScrolledOffStayInTheScrollback) {
    VtermTerminal term;
    ASSERT_TRUE(term.Start(ShellRunningTell(30, ""))) << term.Error();
    ASSERT_TRUE(term.WaitForText("exit=0")) << term.ScreenText();
    term.WaitStable();
    ASSERT_GE(term.Scrollback().size(), 10u);
    EXPECT_EQ(term.Scrollback().front(), "earlier 1");
    EXPECT_EQ(term.RowText(20), "TELL Information");
    EXPECT_EQ(term.RowText(23), "opening");
    EXPECT_EQ(term.RowText(24), "exit=0");
}

TEST_F(TellEndToEnd, WithoutATerminalWritesToStandardOutput) {
    VtermTerminal term;
    const std::string out = tree_.Path("out.txt");
    ASSERT_TRUE(term.Start({.Path = ProgramPath("tell"),
                            .Args = {"other"},
                            .Cwd = tree_.Root(),
                            .StdoutPath = out,
                            .NoControllingTerminal = true}))
        << term.Error();
    const auto end = term.WaitExit();
    ASSERT_TRUE(end);
    EXPECT_EQ(Describe(*end), "exit 0");
    std::string text = tree_.Read("out.txt");
    std::erase(text, '\r');
    EXPECT_EQ(text, "TELL Information\n\n\nOTHER\nnot shown\n");
}

// Glyphs typed in a UTF-8 topic file whose code page bytes are control codes
// (the bullet's is the bell, the note's the carriage return) show as glyphs,
// on a terminal and on standard output alike.
TEST_F(TellEndToEnd, GlyphsTypedInUtf8AreShownNotObeyed) {
    const std::string line = "before \xE2\x86\x92 after \xE2\x80\xA2 bullet \xE2\x98\xBA face \xE2\x99\xAA note";
    tree_.File("@TELL.TXT", "o\n@GLYPHS\n" + line + "\n");
    VtermTerminal term;
    ASSERT_TRUE(term.Start(ShellRunningTell(0, "glyphs"))) << term.Error();
    ASSERT_TRUE(term.WaitForText("exit=0")) << term.ScreenText();
    term.WaitStable();
    EXPECT_EQ(term.RowText(6), line) << term.ScreenText();
    EXPECT_EQ(term.Bells(), 0);

    VtermTerminal plain;
    const std::string out = tree_.Path("out.txt");
    ASSERT_TRUE(plain.Start({.Path = ProgramPath("tell"),
                             .Args = {"glyphs"},
                             .Cwd = tree_.Root(),
                             .StdoutPath = out,
                             .NoControllingTerminal = true}))
        << plain.Error();
    ASSERT_TRUE(plain.WaitExit());
    EXPECT_EQ(tree_.Read("out.txt"), "TELL Information\n\n\nGLYPHS\n" + line + "\n");
}

}  // namespace
