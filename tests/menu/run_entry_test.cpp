// Enter on a program entry: stored or typed parameters, cancelling, and the
// runner's failures.
#include <gtest/gtest.h>

#include "menu_test_support.hpp"

using namespace velmoria;

namespace {

TEST(RunEntry, StoredParametersRunAtOnce) {
    TempDrive drive;
    drive.File("MENU.SYS", MenuFile("D", {{"HELLO.BAT", 'p', "Says hello", "-a b", ""}, {"P2.EXE", 'p', "", "", ""}}));
    const auto run =
        RunMenuOn(drive, KeyScript{Ext(PcScan::Down), Ext(PcScan::Up), Enter(), Key('k'), Snap(), Ext(PcScan::F10)});
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    EXPECT_EQ(Starts(drive), "C:\\VELCMD.EXE|/C HELLO.BAT -a b|shown\n");
    EXPECT_NE(run.Transcript.find("Press any key to continue..."), std::string::npos);
    EXPECT_EQ(run.Transcript.find("Enter Parameters"), std::string::npos);
    ASSERT_EQ(run.Snapshots.size(), 1u);
    // Back to the menu, redrawn with the same selection and hidden cursor.
    EXPECT_EQ(RowText(run.Snapshots[0], 13, 28, 9), "HELLO.BAT");
    EXPECT_EQ(CellOf(run.Snapshots[0], 28, 13).Attribute, 0x7B);
    EXPECT_EQ(RowText(run.Snapshots[0], 25, 1, 10), "Says hello");
    EXPECT_EQ(RowText(run.Snapshots[0], 1, 1, 1), "\xDA");
}

TEST(RunEntry, ParametersAskedForWhenNoneAreStored) {
    const struct {
        const char* name;
        std::vector<ScriptStep> typed;
        const char* starts;
    } cases[] = {
        {"Enter alone runs the name and one blank", {}, "C:\\VELCMD.EXE|/C HELLO.BAT |shown\n"},
        {"typed parameters follow the blank", Text("x  y"), "C:\\VELCMD.EXE|/C HELLO.BAT x  y|shown\n"},
    };
    for (const auto& c : cases) {
        TempDrive drive;
        drive.File("HELLO.BAT");
        KeyScript keys{Enter(), Snap()};
        keys.Add(c.typed).Add({Enter(), Key('k'), Ext(PcScan::F10)});
        const auto run = RunMenuOn(drive, keys);
        ASSERT_EQ(run.ExitCode, 0) << c.name << run.LastWords;
        ASSERT_EQ(run.Snapshots.size(), 1u);
        const Screen& prompt = run.Snapshots[0];
        EXPECT_EQ(RowText(prompt, 25, 1, 80), "Enter Parameters >" + std::string(61, ' ') + " ") << c.name;
        EXPECT_EQ(CellOf(prompt, 1, 25).Attribute, 0x1A) << c.name;
        EXPECT_EQ(CellOf(prompt, 19, 25).Attribute, 0x2F) << c.name;
        EXPECT_EQ(Starts(drive), c.starts) << c.name;
    }
}

TEST(RunEntry, EscInThePromptRunsNothing) {
    TempDrive drive;
    drive.File("MENU.SYS", MenuFile("D", {{"HELLO.BAT", 'p', "Says hello", "", ""}}));
    const auto run = RunMenuOn(drive, KeyScript{Enter()}.Add(Text("abc")).Add({Esc(), Snap(), Ext(PcScan::F10)}));
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    EXPECT_EQ(Starts(drive), "");
    EXPECT_EQ(run.Transcript.find("Press any key"), std::string::npos);
    ASSERT_EQ(run.Snapshots.size(), 1u);
    EXPECT_EQ(RowText(run.Snapshots[0], 25, 1, 12), "Says hello  ");
    EXPECT_EQ(CellOf(run.Snapshots[0], 28, 13).Attribute, 0x7B);
}

MenuRunOptions WithoutInterpreter() {
    MenuRunOptions options;
    options.Environment = {};
    options.ExecuteResult = 2;
    return options;
}

TEST(RunEntry, RunnerFailureShowsItsMessage) {
    TempDrive drive;
    drive.File("MENU.SYS", MenuFile("D", {{"HELLO.BAT", 'p', "", "x", ""}}));
    const auto run = RunMenuOn(drive, KeyScript{Enter(), Key('k'), Snap(), Ext(PcScan::F1), Snap(), Ext(PcScan::F10)},
                               WithoutInterpreter());
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    EXPECT_EQ(Starts(drive), "|/C HELLO.BAT x|shown\n");
    ASSERT_EQ(run.Snapshots.size(), 2u);
    const std::string message = "***  CANNOT FIND COMMAND.COM ***  - press any key";
    EXPECT_EQ(RowText(run.Snapshots[0], 25, 1, static_cast<int>(message.size())), message);
    EXPECT_EQ(RowText(run.Snapshots[1], 13, 28, 9), "HELLO.BAT") << "an extended key is one key";
}

}  // namespace

namespace {

TEST(RunEntry, EntriesThatDoNothing) {
    // A directory entry whose directory is gone, and a kind that is neither
    // program nor directory: Enter leaves everything as it was, but for
    // the notice of a directory that is not there, which the next key
    // takes away.
    for (const char kind : {'d', 'x'}) {
        TempDrive drive;
        drive.File("MENU.SYS", MenuFile("D", {{"GONE", kind, "Not here", "", ""}}));
        const auto run = RunMenuOn(drive, KeyScript{Snap(), Enter(), Snap(), Key('x'), Snap(), Ext(PcScan::F10)});
        ASSERT_EQ(run.ExitCode, 0) << kind << run.LastWords;
        ASSERT_EQ(run.Snapshots.size(), 3u) << kind;
        EXPECT_EQ(RowText(run.Snapshots[1], 25, 1, 16), kind == 'd' ? "GONE: not found " : "Not here        ") << kind;
        EXPECT_EQ(ScreenText(run.Snapshots[2], true), ScreenText(run.Snapshots[0], true)) << kind;
        EXPECT_EQ(Starts(drive), "") << kind;
    }
}

TEST(RunEntry, ManyColumnsStayOnTheScreen) {
    TempDrive drive;
    drive.File("MENU.SYS", MenuFile("Wide", Programs(1700)));
    const auto run = RunMenuOn(drive, KeyScript{Ext(PcScan::End), Snap(), Ext(PcScan::Down), Snap(), Ext(PcScan::F10)});
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 2u);
    // 85 columns of width 0: every cell starts at screen column 3.
    EXPECT_EQ(RowText(run.Snapshots[0], 25, 1, 16), "Program P1700.BA");
    EXPECT_EQ(RowText(run.Snapshots[1], 25, 1, 16), "Program P01.BAT ");
}

}  // namespace
