#include "file_list_screen.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "describe_fixture.hpp"
#include "headless_console.hpp"

using namespace velmoria;

namespace {

const ColourSet Colours = DefaultColours();
const std::string Separator(78, '\xCD');
const KeyScript ExitKeys{Esc(), Key('1')};

uint8_t Attr(const Screen& screen, int column, int row) { return screen[(row - 1) * 80 + column - 1].Attribute; }

std::string Name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.TXT", i);
    return name;
}

// SUB holds n files F01.TXT ... in that order.
void PutFiles(const TempTree& drive, int n) {
    drive.Dir("SUB");
    for (int i = 1; i <= n; ++i) drive.File("SUB/" + Name(i));
}

// Columns 1-16 of the k-th row of a page: key label and name.
std::string EntryStart(int k, const std::string& name) {
    return std::string("F") + (k < 10 ? " " : "") + std::to_string(k) + " " + std::string(12 - name.size(), ' ') + name;
}

// The steps, then ESC and "1" to leave.
template <typename... Steps>
KeyScript Keys(const Steps&... steps) {
    return Script(steps..., ExitKeys.Steps());
}

TEST(DescribeListScreen, StartUpWelcomesThenPromptsInPromptColour) {
    TempTree drive;
    PutFiles(drive, 1);
    DosTweaks tweaks;
    tweaks.Drives = 5;
    const KeyScript keys = Keys(Snap(), Key('C'), Text("SUB"), Enter(), Snap());
    const ProgramRun run = RunProgram(keys, [&](Console& console, HeadlessBackend&) {
        TestDos dos(drive, tweaks);
        LinuxMemory memory;
        return RunDescribeProgram(console, dos, memory);
    });
    ASSERT_EQ(run.Snapshots.size(), 2u);
    const Screen& prompts = run.Snapshots[0];
    EXPECT_EQ(RowText(prompts, 1, 1, 24), "Welcome to   Tessaquill ");
    EXPECT_EQ(Attr(prompts, 1, 1), 0x07);
    EXPECT_EQ(RowText(prompts, 4, 1, 23), "Select Drive (A .. E): ");
    EXPECT_EQ(Attr(prompts, 1, 4), Colours.PromptColour);
    EXPECT_EQ(Attr(prompts, 1, 2), 0x07);  // the empty lines only move the cursor

    const Screen& page = run.Snapshots[1];
    EXPECT_EQ(RowText(page, 1), "Tessaquill     1234 K Free   Drive C:\\SUB\\" + std::string(25 + 13, ' '));
    EXPECT_EQ(Attr(page, 1, 1), Colours.HeaderColour);
    EXPECT_EQ(Attr(page, 67, 1), Colours.HeaderColour);
    EXPECT_EQ(Attr(page, 68, 1), Colours.PromptColour);        // the first page is cleared in PromptColour
    EXPECT_EQ(RowText(page, 2, 1, 78), std::string(78, ' '));  // DiskName: the single blank
    EXPECT_EQ(RowText(page, 3, 1, 78), Separator);
    EXPECT_EQ(RowText(page, 4, 1, 23), EntryStart(1, "F01.TXT") + "   --  ");
    EXPECT_EQ(Attr(page, 2, 4), Colours.KeyLabelColour);
    EXPECT_EQ(Attr(page, 10, 4), Colours.NameColour);
    EXPECT_EQ(Attr(page, 19, 4), Colours.BodyColour);
    EXPECT_EQ(RowText(page, 5, 1, 78), Separator);
    EXPECT_EQ(RowText(page, 6), std::string(80, ' '));
    EXPECT_EQ(RowText(page, 24, 32, 11), "Page#1 of 1");
    EXPECT_EQ(RowText(page, 25),
              "Press F1 to F 1 to select file. Press PgUp or PgDn To Page,ESC To QUIT." + std::string(9, ' '));
    EXPECT_EQ(Attr(page, 1, 25), Colours.LegendColour);
    EXPECT_EQ(Attr(page, 7, 25), Colours.LegendKeyColour);
    EXPECT_EQ(Attr(page, 10, 25), Colours.LegendColour);
    EXPECT_EQ(Attr(page, 13, 25), Colours.LegendKeyColour);
    EXPECT_EQ(Attr(page, 16, 25), Colours.LegendColour);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_FALSE(run.ScriptEnded);
}

// With /B every part of the screen takes the monochrome display's
// attributes: normal 07h, bright 0Fh, reverse 70h, bright reverse 7Fh.
TEST(DescribeListScreen, MonochromeColoursWithTheOption) {
    TempTree drive;
    PutFiles(drive, 1);
    DosTweaks tweaks;
    tweaks.Arguments = {"x/Bx"};
    const KeyScript keys =
        Script(Snap(), Ext(PcScan::F1), Snap(), Key(' '), Snap(), Esc(), Esc(), Snap(), Key('3'), ExitKeys.Steps());
    const ProgramRun run = RunDescribe(drive, "SUB", keys, tweaks);
    ASSERT_EQ(run.Snapshots.size(), 4u);
    const Screen& page = run.Snapshots[0];
    const struct {
        const char* what;
        int column, row;
        uint8_t attribute;
    } cells[] = {
        {"header", 1, 1, 0x70},       {"disk name", 1, 2, 0x70}, {"cleared first page", 80, 3, 0x0F},
        {"separator", 1, 3, 0x07},    {"key label", 2, 4, 0x07}, {"file name", 10, 4, 0x07},
        {"description", 19, 4, 0x07}, {"legend", 1, 25, 0x70},   {"legend key", 7, 25, 0x7F},
        {"page line", 32, 24, 0x70},
    };
    for (const auto& c : cells) EXPECT_EQ(Attr(page, c.column, c.row), c.attribute) << c.what;
    EXPECT_EQ(Attr(run.Snapshots[1], 10, 4), 0x70) << "selected file";
    EXPECT_EQ(Attr(run.Snapshots[1], 1, 25), 0x70) << "selection legend";
    EXPECT_EQ(Attr(run.Snapshots[2], 19, 4), 0x7F) << "edited description";
    EXPECT_EQ(Attr(run.Snapshots[3], 1, 25), 0x0F) << "choice line";
}

TEST(DescribeListScreen, TwentyFiveFilesGiveThreePages) {
    TempTree drive;
    PutFiles(drive, 25);
    const ProgramRun run = RunDescribe(drive, "SUB",
                                       Keys(Ext(PcScan::PageDown), Ext(PcScan::PageDown), Snap(), Ext(PcScan::PageDown),
                                            Snap(), Ext(PcScan::F6), Ext(PcScan::F10), Snap()));
    ASSERT_EQ(run.Snapshots.size(), 3u);
    const Screen& page3 = run.Snapshots[0];
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(RowText(page3, 2 * k + 2, 1, 16), EntryStart(k, Name(20 + k)));
        EXPECT_EQ(RowText(page3, 2 * k + 3, 1, 78), Separator);
    }
    EXPECT_EQ(RowText(page3, 14), std::string(80, ' '));
    EXPECT_EQ(RowText(page3, 24, 32, 11), "Page#3 of 3");
    EXPECT_EQ(RowText(page3, 25, 1, 16), "Press F1 to F 5 ");
    EXPECT_EQ(ScreenText(run.Snapshots[1], true), ScreenText(page3, true)) << "PgDn on the last page";
    EXPECT_EQ(ScreenText(run.Snapshots[2], true), ScreenText(page3, true)) << "F6 and F10 on a page of five";
}

TEST(DescribeListScreen, PgUpOnPageOneDrawsItAgain) {
    TempTree drive;
    PutFiles(drive, 11);
    const ProgramRun run = RunDescribe(
        drive, "SUB", Keys(Ext(PcScan::PageUp), Snap(), Ext(PcScan::PageDown), Ext(PcScan::PageUp), Snap()));
    ASSERT_EQ(run.Snapshots.size(), 2u);
    for (const Screen& page : run.Snapshots) {
        EXPECT_EQ(RowText(page, 24, 32, 11), "Page#1 of 2");
        EXPECT_EQ(RowText(page, 22, 1, 16), EntryStart(10, "F10.TXT"));
        EXPECT_EQ(Attr(page, 80, 3), Colours.LegendColour);  // drawn again
    }
}

TEST(DescribeListScreen, KeysWithoutAMeaningDrawNothing) {
    TempTree drive;
    PutFiles(drive, 2);
    const ProgramRun run =
        RunDescribe(drive, "SUB",
                    Keys(Snap(), Key('x'), Enter(), Key(' '), Ext(PcScan::Up), Ext(PcScan::F3), Snap(), Esc(), Snap(),
                         Esc(), Key('x'), Ext(PcScan::AltB), Snap(), Key('3')));
    ASSERT_EQ(run.Snapshots.size(), 4u);
    EXPECT_EQ(ScreenText(run.Snapshots[1], true), ScreenText(run.Snapshots[0], true)) << "on the page";
    EXPECT_EQ(RowText(run.Snapshots[2], 25, 1, 66),
              "1. Exit to DOS  2. Save Descriptions 3. Edit Descriptions         ");
    EXPECT_EQ(Attr(run.Snapshots[2], 1, 25), Colours.ChoiceColour);
    EXPECT_EQ(ScreenText(run.Snapshots[3], true), ScreenText(run.Snapshots[2], true)) << "on the choice line";
    EXPECT_EQ(run.ExitCode, 0);
}

TEST(DescribeListScreen, SelectedFileWaitsForEscSpaceOrReturn) {
    TempTree drive;
    PutFiles(drive, 2);
    const ProgramRun run =
        RunDescribe(drive, "SUB", Keys(Ext(PcScan::F2), Snap(), Key('x'), Ext(PcScan::Up), Key('1'), Snap(), Esc()));
    ASSERT_EQ(run.Snapshots.size(), 2u);
    const Screen& selected = run.Snapshots[0];
    EXPECT_EQ(RowText(selected, 25, 1, 79),
              "Press ESC to return to menu, SPACE to edit the description, RETURN to run file ");
    EXPECT_EQ(Attr(selected, 1, 25), Colours.LegendColour);
    EXPECT_EQ(RowText(selected, 6, 5, 12), "     F02.TXT");
    EXPECT_EQ(Attr(selected, 10, 6), Colours.SelectedColour);
    EXPECT_EQ(Attr(selected, 10, 4), Colours.NameColour);
    EXPECT_EQ(ScreenText(run.Snapshots[1], true), ScreenText(selected, true));
    EXPECT_EQ(run.SnapshotFoci[0], (ScreenFocus{10, 6})) << "on the name, past its alignment blanks";
    EXPECT_EQ(run.ExitCode, 0);
}

struct ClearCase {
    const char* name;
    KeyScript keys;
    uint8_t clearColour;
};

TEST(DescribeListScreen, NextClearTakesTheLastColourSet) {
    const ClearCase cases[] = {
        {"first drawing", {Snap()}, Colours.PromptColour},
        {"after PgDn", {Ext(PcScan::PageDown), Snap()}, Colours.LegendColour},
        {"after the choice line", {Esc(), Key('3'), Snap()}, Colours.ChoiceColour},
        {"after giving up a selection", {Ext(PcScan::F1), Esc(), Snap()}, Colours.BodyColour},
        {"after an edit", {Ext(PcScan::F1), Key(' '), Esc(), Snap()}, Colours.BodyColour},
    };
    TempTree drive;
    PutFiles(drive, 12);
    for (const auto& c : cases) {
        KeyScript keys = c.keys;
        keys.Add(ExitKeys.Steps());
        const ProgramRun run = RunDescribe(drive, "SUB", keys);
        ASSERT_EQ(run.Snapshots.size(), 1u) << c.name;
        EXPECT_EQ(Attr(run.Snapshots[0], 80, 3), c.clearColour) << c.name;
        EXPECT_EQ(Attr(run.Snapshots[0], 80, 25), c.clearColour) << c.name;
    }
}

TEST(DescribeListScreen, LongPathAndFullDescriptionKeepTheirColumns) {
    TempTree drive;
    const std::string path = "AAAAAAAA\\BBBBBBBB\\CCCCCCC\\D";  // ListPath of 31 characters
    drive.File("AAAAAAAA/BBBBBBBB/CCCCCCC/D/A.TXT");            // listed before INFO.DIR itself
    drive.File("AAAAAAAA/BBBBBBBB/CCCCCCC/D/INFO.DIR", "Disk\r\nA.TXT\r\n" + std::string(60, 'd') + "\r\n");
    const ProgramRun run = RunDescribe(drive, path, Keys(Snap()));
    ASSERT_EQ(run.Snapshots.size(), 1u);
    const Screen& page = run.Snapshots[0];
    EXPECT_EQ(RowText(page, 1, 36, 31), "C:\\" + path + "\\");
    EXPECT_EQ(RowText(page, 1, 67, 1), " ");
    EXPECT_EQ(Attr(page, 67, 1), Colours.HeaderColour);
    EXPECT_EQ(Attr(page, 68, 1), Colours.PromptColour);
    EXPECT_EQ(RowText(page, 4, 19, 61), std::string(60, 'd') + " ");
    EXPECT_EQ(Attr(page, 79, 4), Colours.BodyColour);
    EXPECT_EQ(Attr(page, 80, 4), Colours.PromptColour);
}

TEST(DescribeListScreen, HeaderOfAVeryLongPathStaysOnRowOne) {
    TempTree drive;
    const std::string path = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFF";
    drive.File("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFF/X.TXT");
    const ProgramRun run = RunDescribe(drive, path, Keys(Snap()));
    ASSERT_EQ(run.Snapshots.size(), 1u);
    const Screen& page = run.Snapshots[0];
    EXPECT_EQ(RowText(page, 1, 36, 45), ("C:\\" + path + "\\").substr(0, 45));
    EXPECT_EQ(RowText(page, 2), std::string(78, ' ') + "  ");
    EXPECT_EQ(RowText(page, 4, 1, 16), EntryStart(1, "X.TXT"));
}

// Free kilobytes too many for their 8 columns are counted in a larger unit,
// whose letter takes the place of the K.
TEST(DescribeListScreen, HeaderFreeSpaceKeepsItsField) {
    const struct {
        int64_t freeBytes;
        const char* start;
    } cases[] = {
        {99999999LL * 1024, "Tessaquill 99999999 K Free   Drive C:\\SUB\\ "},
        {2000000000000LL, "Tessaquill  1907348 M Free   Drive C:\\SUB\\ "},
    };
    for (const auto& c : cases) {
        TempTree drive;
        PutFiles(drive, 1);
        DosTweaks tweaks;
        tweaks.FreeBytes = c.freeBytes;
        const ProgramRun run = RunDescribe(drive, "SUB", Keys(Snap()), tweaks);
        ASSERT_EQ(run.Snapshots.size(), 1u) << c.freeBytes;
        EXPECT_EQ(RowText(run.Snapshots[0], 1, 1, 43), c.start) << c.freeBytes;
    }
}

// The header is cut at column 80 rather than wrapped: what would wrap shows
// on row 2 wherever the disk name does not paint over it, as with a disk
// name that is a line feed.
TEST(DescribeListScreen, HeaderOfAVeryLongPathLeavesNothingOnRowTwo) {
    TempTree drive;
    const std::string path = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFF";
    drive.File("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFF/X.TXT");
    drive.File("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFF/INFO.DIR", "\n\r\nX.TXT\r\nx\r\n");
    const ProgramRun run = RunDescribe(drive, path, Keys(Snap()));
    ASSERT_EQ(run.Snapshots.size(), 1u);
    const Screen& page = run.Snapshots[0];
    EXPECT_EQ(RowText(page, 1, 36, 45), ("C:\\" + path + "\\").substr(0, 45));
    EXPECT_EQ(RowText(page, 2, 2, 79), std::string(79, ' '));
}

TEST(DescribeListScreen, EditingKeepsOrDropsTheNewDescription) {
    TempTree drive;
    PutFiles(drive, 2);
    drive.File("SUB/INFO.DIR", "Disk\r\nF01.TXT\r\nold\r\n");
    // SPACE then ESC; Alt+D (scan code 20h) acting as SPACE, then Enter.
    const ProgramRun run = RunDescribe(drive, "SUB",
                                       Keys(Ext(PcScan::F1), Key(' '), Text("xyz"), Esc(), Snap(), Ext(PcScan::F1),
                                            Ext(PcScan::AltD), Text("new"), Enter(), Snap()));
    ASSERT_EQ(run.Snapshots.size(), 2u);
    EXPECT_EQ(RowText(run.Snapshots[0], 4, 19, 4), "old ");
    EXPECT_EQ(RowText(run.Snapshots[1], 4, 19, 4), "new ");
    EXPECT_EQ(Attr(run.Snapshots[1], 19, 4), Colours.BodyColour);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(drive.Read("SUB/INFO.DIR"), "Disk\r\nF01.TXT\r\nold\r\n") << "leaving by 1 saves nothing";
}

TEST(DescribeListScreen, ControlBytesFromInfoDirShowAsGlyphsAndAreSavedUnchanged) {
    TempTree drive;
    PutFiles(drive, 2);
    const std::string info = "Disk\x07one\x08!\r\nF01.TXT\r\nab\ncd\r\nF02.TXT\r\nsecond\r\n";
    drive.File("SUB/INFO.DIR", info);
    // F1 SPACE then Enter edits the first row and keeps it; the save writes every byte back.
    const ProgramRun run =
        RunDescribe(drive, "SUB", Keys(Snap(), Ext(PcScan::F1), Key(' '), Enter(), Snap(), Esc(), Key('2')));
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 2u);
    for (const Screen& page : run.Snapshots) {
        EXPECT_EQ(RowText(page, 2, 1, 11), "Disk\x07one\x08! ");
        EXPECT_EQ(Attr(page, 5, 2), Colours.HeaderColour);
        EXPECT_EQ(RowText(page, 3, 1, 78), Separator);
        EXPECT_EQ(RowText(page, 4, 1, 25), EntryStart(1, "F01.TXT") + "  ab\ncd  ");
        EXPECT_EQ(RowText(page, 5, 1, 78), Separator) << "the rows below are not pushed";
        EXPECT_EQ(RowText(page, 6, 1, 24), EntryStart(2, "F02.TXT") + "  second");
        EXPECT_EQ(RowText(page, 7, 1, 78), Separator);
    }
    // INFO.DIR lists itself once saved.
    EXPECT_EQ(drive.Read("SUB/INFO.DIR"), info + "INFO.DIR\r\n -- \r\n");
}

TEST(DescribeListScreen, SaveWritesTheEditedDescriptions) {
    TempTree drive;
    PutFiles(drive, 2);
    const ProgramRun run = RunDescribe(
        drive, "SUB",
        Keys(Ext(PcScan::F2), Key(' '), Text("second"), Enter(), Esc(), Key('2'), Text("Mine"), Enter(), Snap()));
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    EXPECT_EQ(drive.Read("SUB/INFO.DIR"), "Mine\r\nF01.TXT\r\n -- \r\nF02.TXT\r\nsecond\r\n");
    ASSERT_EQ(run.Snapshots.size(), 1u);
    EXPECT_EQ(RowText(run.Snapshots[0], 2, 1, 5), "Mine ");
    EXPECT_EQ(RowText(run.Snapshots[0], 1, 1, 26), "Tessaquill     1234 K Free");
}

// A program run from the list saved INFO.DIR meanwhile (or made one where
// there was none): the save keeps that file whole as INFO.BAK and says so
// on row 25 until the next key.
TEST(DescribeListScreen, SaveOverAFileChangedSinceReadKeepsItAsInfoBak) {
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "changed since read" : "there where there was none");
        TempTree drive;
        PutFiles(drive, 1);
        if (existing) drive.File("SUB/INFO.DIR", "Mine\r\nF01.TXT\r\nas read\r\n");
        const std::string theirs = "Theirs\r\nF01.TXT\r\nwritten by the run\r\n";
        DosTweaks tweaks;
        tweaks.Environment = {"COMSPEC=C:\\VELCMD.EXE"};
        tweaks.OnStart = [&](std::string_view, std::string_view) {
            std::ofstream(drive.Path("SUB/INFO.DIR"), std::ios::binary | std::ios::trunc) << theirs;
        };
        KeyScript keys = Script(Ext(PcScan::F1), Enter(), Enter(), Key('k'), Ext(PcScan::F1), Key(' '), Text("ours"),
                                Enter(), Esc(), Key('2'));
        if (!existing) keys.Add(Text("Mine")).Add(Enter());
        keys.Add({Snap(), Key('x'), Snap(), Esc(), Key('1')});
        const ProgramRun run = RunDescribe(drive, "SUB", keys, tweaks);
        ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
        EXPECT_EQ(drive.Read("SUB/INFO.BAK"), theirs);
        // The list holds INFO.DIR itself when it was there to be listed.
        EXPECT_EQ(drive.Read("SUB/INFO.DIR"),
                  std::string("Mine\r\nF01.TXT\r\nours\r\n") + (existing ? "INFO.DIR\r\n -- \r\n" : ""));
        ASSERT_EQ(run.Snapshots.size(), 2u);
        std::string notice = "INFO.DIR changed since read: kept as INFO.BAK";
        notice.resize(79, ' ');
        EXPECT_EQ(RowText(run.Snapshots[0], 25, 1, 79), notice);
        EXPECT_EQ(Attr(run.Snapshots[0], 1, 25), Colours.PromptColour);
        EXPECT_EQ(RowText(run.Snapshots[1], 25, 1, 12), "Press F1 to ") << "the next key takes it away";
    }
}

TEST(DescribeListScreen, EmptyListShowsPageOneOfNone) {
    TempTree drive;
    drive.Dir("EMPTY");
    const ProgramRun run =
        RunDescribe(drive, "EMPTY",
                    Keys(Snap(), Ext(PcScan::F1), Ext(PcScan::PageDown), Snap(), Esc(), Key('2'), Text("E"), Enter()));
    ASSERT_EQ(run.Snapshots.size(), 2u);
    for (const Screen& page : run.Snapshots) {
        EXPECT_EQ(RowText(page, 3, 1, 78), Separator);
        EXPECT_EQ(RowText(page, 4), std::string(80, ' '));
        EXPECT_EQ(RowText(page, 24, 32, 11), "Page#1 of 0");
        EXPECT_EQ(RowText(page, 25, 1, 16), "Press F1 to F 0 ");
    }
    EXPECT_EQ(Attr(run.Snapshots[1], 80, 3), Colours.LegendColour);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(drive.Read("EMPTY/INFO.DIR"), "E\r\n");
}

TEST(DescribeListScreen, DirectoryDosCannotFindOrReadEndsTheProgram) {
    TempTree drive;
    for (const int code : {0, int{DosFileNotFound}}) {
        DosTweaks tweaks;
        tweaks.FindFirstCode = code;  // 0: the missing directory as the Linux DOS reports it
        const ProgramRun run = RunDescribe(drive, "NOWHERE", {}, tweaks);
        EXPECT_EQ(run.ExitCode, 0) << code;
        EXPECT_FALSE(run.ScriptEnded) << code;
        EXPECT_EQ(run.LastWords, "Cannot read directory") << code;
        EXPECT_EQ(RowText(run.Final, 7, 1, 22), "Cannot read directory ") << code;
        EXPECT_EQ(Attr(run.Final, 1, 7), Colours.PromptColour) << code;
    }
}

TEST(DescribeListScreen, OtherSearchFailuresListNothing) {
    TempTree drive;
    PutFiles(drive, 3);
    DosTweaks tweaks;
    tweaks.FindFirstCode = 5;
    const ProgramRun run = RunDescribe(drive, "SUB", Keys(Snap()), tweaks);
    ASSERT_EQ(run.Snapshots.size(), 1u);
    EXPECT_EQ(RowText(run.Snapshots[0], 24, 32, 11), "Page#1 of 0");
}

TEST(DescribeListScreen, ReturnRunsTheFileWithFreshParameters) {
    TempTree drive;
    PutFiles(drive, 1);
    DosTweaks tweaks;
    tweaks.Environment = {"COMSPEC=C:\\VELCMD.EXE"};
    const ProgramRun run = RunDescribe(drive, "SUB",
                                       Keys(Ext(PcScan::F1), Enter(), Snap(), Text("-x 1"), Enter(), Snap(), Key('k'),
                                            Snap(), Ext(PcScan::F1), Enter(), Enter(), Key('k')),
                                       tweaks);
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 3u);
    EXPECT_EQ(RowText(run.Snapshots[0], 25, 1, 80), "Enter Params" + std::string(68, ' '));
    EXPECT_EQ(Attr(run.Snapshots[0], 1, 25), Colours.BodyColour);
    EXPECT_EQ(run.Snapshots[1][1].Character, ' ') << "the runner clears the screen";
    EXPECT_EQ(Attr(run.Snapshots[2], 80, 3), Colours.BodyColour) << "the page again after the run";
    EXPECT_EQ(drive.Read("run.log"), "C:\\VELCMD.EXE|/C SUB\\F01.TXT -x 1\nC:\\VELCMD.EXE|/C SUB\\F01.TXT \n");
    EXPECT_NE(run.Transcript.find("Press any key to continue..."), std::string::npos);
}

TEST(DescribeListScreen, FailedRunShowsItsMessage) {
    TempTree drive;
    PutFiles(drive, 1);
    // Scan code 1Bh would be an ESC if only the zero byte of the key were taken.
    const ProgramRun run = RunDescribe(
        drive, "SUB", Keys(Ext(PcScan::F1), Enter(), Enter(), Key('k'), Snap(), Ext(PcScan::AltRightBracket), Snap()));
    ASSERT_EQ(run.Snapshots.size(), 2u);
    EXPECT_EQ(RowText(run.Snapshots[0], 25, 1, 49), "***  CANNOT FIND COMMAND.COM ***  - press any key");
    EXPECT_EQ(Attr(run.Snapshots[0], 1, 25), Colours.BodyColour);
    EXPECT_EQ(RowText(run.Snapshots[1], 25, 1, 16), "Press F1 to F 1 ") << "both bytes of the key taken";
    EXPECT_EQ(run.ExitCode, 0);
}

}  // namespace
