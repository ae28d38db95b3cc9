// describe in a real terminal: the prompts, the first page with its glyphs
// and colours, an edit, a save and the end; and a directory that is not there.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e_paths.hpp"
#include "shell_run.hpp"
#include "temp_tree.hpp"
#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

bool Reddish(const VtColour& c) { return c.Red > 100 && c.Green < 60 && c.Blue < 60; }
bool Greenish(const VtColour& c) { return c.Green > 150 && c.Red < 150 && c.Blue < 150; }

SpawnOptions DescribeOptions(const TempTree& temp) {
    return {.Path = ProgramPath("describe"),
            // A failed save keeps its contents in the state directory: the
            // tree's, named in full, the home being elsewhere.
            .Env = {"DOS_DRIVES=C=" + temp.Root(), "XDG_STATE_HOME=" + temp.Path("state"), "HOME=" + temp.Path("home")},
            .Cwd = temp.Root()};
}

// describe started, told drive C and a directory there, and showing that
// directory's first page.
void OpenDirectory(VtermTerminal& term, const SpawnOptions& options, const std::string& directory) {
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ASSERT_TRUE(term.WaitForText("Select Drive (A .. ")) << term.ScreenText();
    term.SendText("c");
    ASSERT_TRUE(term.WaitForText("Enter \"*\" :")) << term.ScreenText();
    term.SendText(directory);
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Page#1 of 1")) << term.ScreenText();
}

// ESC on a page, then the choice of the closing menu that ends describe
// with this status.
void LeaveBy(VtermTerminal& term, const char* choice, const char* status) {
    term.SendKey(NamedKey::Escape);
    ASSERT_TRUE(term.WaitForText("1. Exit to DOS")) << term.ScreenText();
    term.SendText(choice);
    const auto end = term.WaitExit();
    ASSERT_TRUE(end) << term.ScreenText();
    EXPECT_EQ(Describe(*end), status);
}

TEST(DescribeEndToEnd, EditSaveAndLeave) {
    TempTree temp;
    temp.File("WORK/ALPHA.TXT", "a");
    temp.File("WORK/BETA.TXT", "b");
    temp.File("WORK/INFO.DIR", " \r\nALPHA.TXT\r\nfirst letter\r\n");

    VtermTerminal term;
    ASSERT_TRUE(term.Start(DescribeOptions(temp))) << term.Error();
    ASSERT_TRUE(term.WaitForText("Select Drive (A .. ")) << term.ScreenText();
    EXPECT_EQ(term.RowText(1), "Welcome to   Tessaquill");
    EXPECT_EQ(term.RowText(4).substr(0, 19), "Select Drive (A .. ");

    term.SendText("c");
    ASSERT_TRUE(term.WaitForText("For ROOT Directory Enter \"*\" :")) << term.ScreenText();
    EXPECT_EQ(term.RowText(4).substr(20), "): C") << term.RowText(4);
    EXPECT_EQ(term.RowText(5), "Please enter directory name if a Sub-Directory Required (eg main\\submain)");
    term.SendText("work");
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Page#1 of 1")) << term.ScreenText();
    term.WaitStable();

    EXPECT_EQ(term.RowText(1).substr(0, 11), "Tessaquill ");
    EXPECT_NE(term.RowText(1).find(" K Free   Drive C:\\work\\"), std::string::npos) << term.RowText(1);
    std::string separator;
    for (int i = 0; i < 78; ++i) separator += Utf8(U'\u2550');
    EXPECT_EQ(term.RowText(3), separator);
    // The files in DOS name order, INFO.DIR among them.
    EXPECT_EQ(term.RowText(4), "F 1    ALPHA.TXT  first letter");
    EXPECT_EQ(term.RowText(5), separator);
    EXPECT_EQ(term.RowText(6), "F 2     BETA.TXT   --");
    EXPECT_EQ(term.RowText(8), "F 3     INFO.DIR   --");
    EXPECT_EQ(term.RowText(24), std::string(31, ' ') + "Page#1 of 1");
    EXPECT_EQ(term.RowText(25), "Press F1 to F 3 to select file. Press PgUp or PgDn To Page,ESC To QUIT.");
    EXPECT_TRUE(Reddish(term.CellAt(1, 1).Background)) << "header colour";
    EXPECT_TRUE(Greenish(term.CellAt(1, 3).Foreground)) << "separator colour";
    EXPECT_TRUE(Reddish(term.CellAt(1, 4).Foreground)) << "key label colour";

    term.SendKey(NamedKey::F2);
    ASSERT_TRUE(term.WaitForText("RETURN to run file")) << term.ScreenText();
    term.SendText(" ");
    term.WaitStable();
    term.SendText("second letter");
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Press F1 to F 3")) << term.ScreenText();
    EXPECT_EQ(term.RowText(6), "F 2     BETA.TXT  second letter");

    term.SendKey(NamedKey::Escape);
    ASSERT_TRUE(term.WaitForText("1. Exit to DOS  2. Save Descriptions 3. Edit Descriptions")) << term.ScreenText();
    term.SendText("2");
    ASSERT_TRUE(term.WaitForText("  Enter Diskname :")) << term.ScreenText();
    term.SendText("Fixture disk");
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Press F1 to F 3")) << term.ScreenText();
    EXPECT_EQ(term.RowText(2), "Fixture disk");
    EXPECT_EQ(temp.Read("WORK/INFO.DIR"),
              "Fixture disk\r\nALPHA.TXT\r\nfirst letter\r\nBETA.TXT\r\nsecond letter\r\nINFO.DIR\r\n -- \r\n");

    ASSERT_NO_FATAL_FAILURE(LeaveBy(term, "1", "exit 0"));
    EXPECT_FALSE(term.AltScreen());
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
        << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
}

// An INFO.DIR written with a Linux editor shows as it was typed, and a save
// leaves it as it was.
TEST(DescribeEndToEnd, AFileWrittenOnLinuxIsReadAndSavedIntact) {
    TempTree temp;
    temp.File("WORK/ALPHA.TXT", "a");
    temp.File("WORK/BETA.TXT", "b");
    const std::string info =
        "Abteilung B\xC3\xBC\x63her\nALPHA.TXT\nerster Buchstabe \xC3\xA4\n"
        "BETA.TXT\nzweiter \xE2\x80\xA2 \xE2\x82\xAC\n"
        "INFO.DIR\n -- \n";
    temp.File("WORK/INFO.DIR", info);

    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(OpenDirectory(term, DescribeOptions(temp), "work"));
    term.WaitStable();
    EXPECT_EQ(term.RowText(2), "Abteilung B\xC3\xBC\x63her");
    EXPECT_EQ(term.RowText(4), "F 1    ALPHA.TXT  erster Buchstabe \xC3\xA4");
    EXPECT_EQ(term.RowText(6), "F 2     BETA.TXT  zweiter \xE2\x80\xA2 ?");

    term.SendKey(NamedKey::Escape);
    ASSERT_TRUE(term.WaitForText("2. Save Descriptions")) << term.ScreenText();
    term.SendText("2");
    ASSERT_TRUE(term.WaitForText("Press F1 to F 3")) << term.ScreenText();
    ASSERT_NO_FATAL_FAILURE(LeaveBy(term, "1", "exit 0"));
    EXPECT_EQ(temp.Read("WORK/INFO.DIR"), info);
}

TEST(DescribeEndToEnd, MissingDirectoryStaysReadable) {
    TempTree temp;
    VtermTerminal term;
    ASSERT_TRUE(term.Start(DescribeOptions(temp))) << term.Error();
    ASSERT_TRUE(term.WaitForText("Select Drive (A .. ")) << term.ScreenText();
    term.SendText("C");
    ASSERT_TRUE(term.WaitForText("Enter \"*\" :")) << term.ScreenText();
    term.SendText("nowhere");
    term.SendKey(NamedKey::Enter);
    const auto end = term.WaitExit();
    ASSERT_TRUE(end) << term.ScreenText();
    EXPECT_EQ(Describe(*end), "exit 0");
    EXPECT_FALSE(term.AltScreen());
    EXPECT_NE(term.ScreenText().find("Cannot read directory"), std::string::npos) << term.ScreenText();
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
        << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
}

// The suite's interpreter runs the file that is listed, not one of the
// same name in the current directory.
TEST(DescribeEndToEnd, ReturnRunsTheListedFileFromAnotherDirectory) {
    TempTree temp;
    temp.File("HELLO.BAT", "#!/bin/sh\necho current \"$@\" > ran.txt\n", 0755);
    temp.File("WORK/HELLO.BAT", "#!/bin/sh\necho listed \"$@\" > ran.txt\n", 0755);
    SpawnOptions options = DescribeOptions(temp);
    options.Env.push_back("COMSPEC");

    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(OpenDirectory(term, options, "work"));
    term.SendKey(NamedKey::F1);
    ASSERT_TRUE(term.WaitForText("RETURN to run file")) << term.ScreenText();
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Enter Params")) << term.ScreenText();
    term.SendText("one two");
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Press any key to continue...")) << term.ScreenText();
    EXPECT_EQ(temp.Read("ran.txt"), "listed one two\n");
    term.SendText("k");
    ASSERT_TRUE(term.WaitForText("Page#1 of 1")) << term.ScreenText();
    ASSERT_NO_FATAL_FAILURE(LeaveBy(term, "1", "exit 0"));
}

// A listed file in a host directory with a blank runs, and a parameter
// typed with an accent reaches it in the host's UTF-8.
TEST(DescribeEndToEnd, ReturnRunsAFileBelowABlankWithAnAccentedParameter) {
    TempTree temp;
    temp.File("My Programs/SHOW.BAT", "#!/bin/sh\nprintf '%s|' \"$@\" > ran.txt\n", 0755);
    SpawnOptions options = DescribeOptions(temp);
    options.Env.push_back("COMSPEC");

    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(OpenDirectory(term, options, "My Programs"));
    term.SendKey(NamedKey::F1);
    ASSERT_TRUE(term.WaitForText("RETURN to run file")) << term.ScreenText();
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Enter Params")) << term.ScreenText();
    term.SendText("caf\u00e9.txt p1");
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Press any key to continue...")) << term.ScreenText();
    EXPECT_EQ(term.ScreenText().find("Bad command"), std::string::npos) << term.ScreenText();
    EXPECT_EQ(temp.Read("ran.txt"), "caf\xC3\xA9.txt|p1|");
    term.SendText("k");
    ASSERT_TRUE(term.WaitForText("Page#1 of 1")) << term.ScreenText();
    ASSERT_NO_FATAL_FAILURE(LeaveBy(term, "1", "exit 0"));
}

// The report of a save that failed stays on the restored screen with a
// line that says why.
TEST(DescribeEndToEnd, FailedSaveSaysWhyOnTheNormalScreen) {
    TempTree temp;
    temp.File("WORK/ALPHA.TXT", "a");
    temp.Dir("WORK/INFO.DIR");
    SpawnOptions options = DescribeOptions(temp);
    options.Columns = 400;  // the line holds the host path twice, however long

    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(OpenDirectory(term, options, "work"));
    term.SendKey(NamedKey::F1);
    ASSERT_TRUE(term.WaitForText("RETURN to run file")) << term.ScreenText();
    term.SendText(" ");
    term.WaitStable();
    term.SendText("typed before the save");
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("typed before the save")) << term.ScreenText();
    ASSERT_NO_FATAL_FAILURE(LeaveBy(term, "2", "exit 5"));
    EXPECT_FALSE(term.AltScreen());
    term.WaitStable();
    const std::string screen = term.ScreenText();
    const std::size_t report = screen.find("Runtime error 005 at ");
    ASSERT_NE(report, std::string::npos) << screen;
    const std::size_t next = screen.find('\n', report) + 1;
    EXPECT_EQ(screen.substr(report, next - report).size(), std::string("Runtime error 005 at 0000:0000.\n").size())
        << screen;
    std::string kept = temp.Path("WORK/INFO.DIR");
    std::replace(kept.begin(), kept.end(), '/', '%');
    kept = temp.Path("state") + "/velmoria/" + kept;
    EXPECT_EQ(screen.substr(next, screen.find('\n', next) - next),
              "INFO.DIR could not be saved in " + temp.Path("WORK") + ": is a directory; your changes are in " + kept)
        << screen;
    std::ifstream in(kept, std::ios::binary);
    const std::string descriptions(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(descriptions.find("ALPHA.TXT\r\ntyped before the save\r\n"), std::string::npos) << descriptions;
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
        << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
}

// describe's exchange modes as a script runs them: no terminal at all.
ShellRun Script(const std::string& command) { return RunShellCommand(command + " </dev/null 2>&1"); }

std::string Exchange(const TempTree& temp, const std::string& arguments) {
    return "env HOME='" + temp.Path("home") + "' XDG_STATE_HOME='" + temp.Path("state") + "' '" +
           ProgramPath("describe") + "' " + arguments;
}

TEST(DescribeEndToEnd, DescriptionsGoToDescriptIonAndAttributesWithoutATerminal) {
    TempTree temp;
    temp.File("work/my file.txt", "a");
    temp.File("work/INFO.DIR", "Disk\r\nMYRKZW~1.TXT\r\nCaf\x82 au lait\r\n");
    const std::string dir = " '" + temp.Path("work") + "'";

    ShellRun run = Script(Exchange(temp, "--export descript.ion" + dir));
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(run.Output, "MYRKZW~1.TXT (my file.txt): Caf\xC3\xA9 au lait\nChanged 1 file.\n");
    // In the lower case the other tools look for.
    EXPECT_EQ(temp.Read("work/descript.ion"), "\"my file.txt\" Caf\xC3\xA9 au lait\r\n");

    const std::string file = "'" + temp.Path("work/my file.txt") + "'";
    if (Script("setfattr -n user.probe -v 1 " + file).Status != 0) {
        GTEST_SKIP() << "the temporary directory's file system keeps no user attributes (or setfattr is missing)";
    }
    run = Script(Exchange(temp, "--export xattr" + dir));
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(Script("getfattr --absolute-names --only-values -n user.xdg.comment " + file).Output,
              "Caf\xC3\xA9 au lait");
    // Nothing to change: the file's ctime stays.
    const std::string ctime = Script("stat -c %z " + file).Output;
    run = Script(Exchange(temp, "--export xattr" + dir));
    EXPECT_EQ(run.Output, "Changed 0 files.\n");
    EXPECT_EQ(Script("stat -c %z " + file).Output, ctime);

    temp.File("work/INFO.DIR", "Disk\r\n");
    run = Script(Exchange(temp, "--import xattr" + dir));
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(temp.Read("work/INFO.DIR"),
              "Disk\r\nDESCRIPT.ION\r\n -- \r\nINFO.DIR\r\n -- \r\nMYRKZW~1.TXT\r\nCaf\x82 au lait\r\n");
}

TEST(DescribeEndToEnd, AFileWhoseAttributesMayNotChangeIsSkippedAlone) {
    if (geteuid() == 0) GTEST_SKIP() << "root may change the attributes of any file";
    TempTree temp;
    temp.File("work/a.txt", "a");
    temp.File("work/locked.txt", "b", 0444);
    temp.File("work/INFO.DIR", "Disk\r\nA.TXT\r\nFirst\r\nLOCKED.TXT\r\nSecond\r\n");
    if (Script("setfattr -n user.probe -v 1 '" + temp.Path("work/a.txt") + "'").Status != 0) {
        GTEST_SKIP() << "the temporary directory's file system keeps no user attributes (or setfattr is missing)";
    }
    const ShellRun run = Script(Exchange(temp, "--export xattr '" + temp.Path("work") + "'"));
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Output,
              "A.TXT (a.txt): First\n"
              "LOCKED.TXT (locked.txt): skipped, you may not change its attributes\n"
              "Changed 1 file, skipped 1.\n");
    EXPECT_EQ(
        Script("getfattr --absolute-names --only-values -n user.xdg.comment '" + temp.Path("work/a.txt") + "'").Output,
        "First");
}

TEST(DescribeEndToEnd, ExchangeFailuresSayWhy) {
    TempTree temp;
    ShellRun run = Script(Exchange(temp, "--import descript.ion '" + temp.Path("nowhere") + "'"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Output, "Cannot read directory\n");
    run = Script(Exchange(temp, "--export ini"));
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Output.find("--export takes descript.ion or xattr"), std::string::npos) << run.Output;
}

}  // namespace

// describe keeps its cursor shown, so the terminal's cursor is the PC
// cursor where the list leaves it: after the selected name, also after a
// key that the selection does not take.
TEST(DescribeEndToEnd, TheCursorFollowsTheSelectedName) {
    TempTree temp;
    temp.File("WORK/ALPHA.TXT", "a");
    temp.File("WORK/BETA.TXT", "b");
    struct Case {
        NamedKey key;
        int row;
    };
    for (const Case& c : {Case{NamedKey::F1, 4}, Case{NamedKey::F2, 6}}) {
        SCOPED_TRACE(c.row);
        VtermTerminal term;
        ASSERT_NO_FATAL_FAILURE(OpenDirectory(term, DescribeOptions(temp), "work"));
        term.SendKey(c.key);
        ASSERT_TRUE(term.WaitForText("SPACE to edit the description")) << term.ScreenText();
        ASSERT_TRUE(term.WaitStable());
        EXPECT_EQ(std::make_pair(term.CursorColumn(), term.CursorRow()), std::make_pair(17, c.row));
        EXPECT_TRUE(term.CursorVisible());
        term.SendChar(U'x');
        ASSERT_TRUE(term.WaitStable());
        EXPECT_EQ(std::make_pair(term.CursorColumn(), term.CursorRow()), std::make_pair(17, c.row));
        term.SendKey(NamedKey::Escape);
        ASSERT_TRUE(term.WaitForText("Page#1 of 1")) << term.ScreenText();
        ASSERT_NO_FATAL_FAILURE(LeaveBy(term, "1", "exit 0"));
    }
}
