// F4 and F3: the page-wise editor of descriptions, labels and parameters.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "machine/runtime_error.hpp"
#include "menu_test_support.hpp"

using namespace velmoria;

namespace {

const std::string DoubleLine(78, '\xCD');

std::string Legend(const std::string& lastKey) {
    return "Press F1 to " + lastKey + " to select file. Press PgUp or PgDn To Page,ESC To QUIT.";
}

TEST(DescriptionEditor, PagesOfTenEntries) {
    TempDrive drive;
    drive.File("MENU.SYS", MenuFile("Eleven", Programs(11)));
    const auto run =
        RunMenuOn(drive, KeyScript{Ext(PcScan::F4), Snap(), Ext(PcScan::PageUp), Snap(), Ext(PcScan::PageDown), Snap(),
                                   Ext(PcScan::F2), Ext(PcScan::F10), Enter(), Key('1'), Ext(PcScan::PageDown), Snap(),
                                   Esc(), Snap(), Key('x'), Key('3'), Ext(PcScan::F10)});
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 5u);
    const Screen& page1 = run.Snapshots[0];
    EXPECT_EQ(RowText(page1, 1, 1, 64), "Tessaquill     1234 K Free   Drive " + std::string(26, ' ') + "C:\\");
    EXPECT_EQ(CellOf(page1, 1, 1).Attribute, 0x40);
    EXPECT_EQ(RowText(page1, 2, 1, 80), "Eleven" + std::string(74, ' '));
    EXPECT_EQ(CellOf(page1, 78, 2).Attribute, 0x40);
    EXPECT_EQ(RowText(page1, 3, 1, 78), DoubleLine);
    EXPECT_EQ(RowText(page1, 4, 1, 78), "F 1      P01.BAT  Program P01.BAT" + std::string(45, ' '));
    EXPECT_EQ(CellOf(page1, 1, 4).Attribute, 0x04);
    EXPECT_EQ(CellOf(page1, 5, 4).Attribute, 0x0F);
    EXPECT_EQ(CellOf(page1, 17, 4).Attribute, 0x0F);
    EXPECT_EQ(CellOf(page1, 19, 4).Attribute, 0x0A);
    EXPECT_EQ(RowText(page1, 5, 1, 78), DoubleLine);
    EXPECT_EQ(RowText(page1, 22, 1, 16), "F10      P10.BAT");
    EXPECT_EQ(RowText(page1, 24, 32, 11), "Page#1 of 2");
    EXPECT_EQ(RowText(page1, 25, 1, 71), Legend("F10"));
    EXPECT_EQ(CellOf(page1, 7, 25).Attribute, 0x70);
    EXPECT_EQ(CellOf(page1, 10, 25).Attribute, 0x05);
    // Redrawn pages are cleared in the colour the last one left, so only the texts compare.
    EXPECT_EQ(ScreenText(run.Snapshots[1]), ScreenText(page1)) << "PgUp on page 1 draws page 1";
    const Screen& page2 = run.Snapshots[2];
    EXPECT_EQ(RowText(page2, 4, 1, 33), "F 1      P11.BAT  Program P11.BAT");
    EXPECT_EQ(RowText(page2, 6, 1, 78), std::string(78, ' '));
    EXPECT_EQ(RowText(page2, 24, 32, 11), "Page#2 of 2");
    EXPECT_EQ(RowText(page2, 25, 1, 71), Legend("F 1"));
    EXPECT_EQ(ScreenText(run.Snapshots[3], true), ScreenText(page2, true))
        << "F2-F10, Enter and digits are ignored on page 2; PgDn stays there";
    EXPECT_EQ(RowText(run.Snapshots[4], 25, 1, 50), "1. Save Descriptions 2. Edit Descriptions 3. Exit ");
    EXPECT_EQ(CellOf(run.Snapshots[4], 1, 25).Attribute, 0x1E);
    EXPECT_EQ(drive.Read("MENU.SYS"), MenuFile("Eleven", Programs(11))) << "3 writes nothing";
}

TEST(DescriptionEditor, EditsStayInMemoryAfterExit) {
    TempDrive drive;
    const std::string original = MenuFile("D", Programs(2));
    drive.File("MENU.SYS", original);
    KeyScript keys{Ext(PcScan::F4), Ext(PcScan::F1), Snap(), Key('1')};
    keys.Add(Text("New words")).Add({Enter(), Ext(PcScan::F2), Key('2')});
    keys.Add(Text(std::string(35, 'L'))).Add({Enter(), Ext(PcScan::F1), Key('3')}).Add(Text("-p")).Add(Enter());
    keys.Add({Snap(), Esc(), Key('3'), Snap(), Enter(), Key('k'), Ext(PcScan::F10)});
    const auto run = RunMenuOn(drive, keys);
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 3u);
    const Screen& chosen = run.Snapshots[0];
    EXPECT_EQ(RowText(chosen, 25, 1, 80),
              "ESC: exit, EDIT 1: description, 2: prompt, 3: parms, 4: Delete entry         " + std::string(3, ' '));
    EXPECT_EQ(CellOf(chosen, 1, 25).Attribute, 0x05);
    EXPECT_EQ(CellOf(chosen, 10, 4).Attribute, 0x05) << "the chosen name in SelectedColour";
    EXPECT_EQ(RowText(run.Snapshots[1], 4, 19, 9), "New words");
    EXPECT_EQ(drive.Read("MENU.SYS"), original);
    const Screen& menu = run.Snapshots[2];
    EXPECT_EQ(RowText(menu, 25, 1, 10), "New words ");
    EXPECT_EQ(RowText(menu, 13, 28, 31), "P01.BAT " + std::string(23, ' '));
    EXPECT_EQ(RowText(menu, 14, 28, 31), std::string(30, 'L') + " ") << "the label, cut at 30";
    EXPECT_EQ(Starts(drive), "C:\\VELCMD.EXE|/C P01.BAT -p|shown\n");
}

TEST(DescriptionEditor, ControlBytesFromMenuSysShowAsGlyphsAndAreSavedUnchanged) {
    TempDrive drive;
    const std::string original =
        MenuFile("Disk\x07one\x08!", {{"P01.BAT", 'p', "ab\ncd", "", ""}, {"P02.BAT", 'p', "second", "", ""}});
    drive.File("MENU.SYS", original);
    const auto run = RunMenuOn(drive, KeyScript{Ext(PcScan::F4), Snap(), Esc(), Key('1'), Ext(PcScan::F10)});
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 1u);
    const Screen& page = run.Snapshots[0];
    EXPECT_EQ(RowText(page, 2, 1, 11), "Disk\x07one\x08! ");
    EXPECT_EQ(RowText(page, 4, 1, 25), "F 1      P01.BAT  ab\ncd  ");
    EXPECT_EQ(RowText(page, 5, 1, 78), DoubleLine) << "the rows below are not pushed";
    EXPECT_EQ(RowText(page, 6, 1, 24), "F 2      P02.BAT  second");
    EXPECT_EQ(drive.Read("MENU.SYS"), original);
}

TEST(DescriptionEditor, SavingWithAndWithoutDiskName) {
    {
        TempDrive drive;
        drive.File("MENU.SYS", MenuFile("Named", Programs(1)));
        KeyScript keys{Ext(PcScan::F4), Ext(PcScan::F1), Key('1')};
        keys.Add(Text("Saved")).Add({Enter(), Esc(), Key('1'), Ext(PcScan::F10)});
        const auto run = RunMenuOn(drive, keys);
        ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
        EXPECT_EQ(drive.Read("MENU.SYS"), "Named\r\nP01.BAT\r\np\r\nSaved\r\n\r\n\r\n");
    }
    {
        // F3 empties the disk name: the save asks for it.
        TempDrive drive;
        drive.File("SUB/A.BAT");
        KeyScript keys{Ext(PcScan::F3), Esc(), Key('1'), Snap()};
        keys.Add(Text("Mine")).Add({Enter(), Snap(), Ext(PcScan::F10)});
        const auto run = RunMenuOn(drive, keys, StartIn("SUB"));
        ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
        ASSERT_EQ(run.Snapshots.size(), 2u);
        EXPECT_EQ(RowText(run.Snapshots[0], 25, 1, 18), "  Enter Diskname :");
        EXPECT_EQ(CellOf(run.Snapshots[0], 1, 25).Attribute, 0x1E);
        EXPECT_EQ(drive.Read("SUB/MENU.SYS"), "Mine\r\nA.BAT\r\np\r\n\r\n\r\n\r\n");
        EXPECT_EQ(RowText(run.Snapshots[1], 2, 30, 4), "Mine");
    }
    {
        // A scanned directory's title, the path, is what F4 saves.
        TempDrive drive;
        drive.File("SUB/A.BAT");
        const auto run =
            RunMenuOn(drive, KeyScript{Ext(PcScan::F4), Esc(), Key('1'), Ext(PcScan::F10)}, StartIn("SUB"));
        ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
        EXPECT_EQ(drive.Read("SUB/MENU.SYS"), "C:\\SUB\r\nA.BAT\r\np\r\n\r\n\r\n\r\n");
    }
}

// The report's second line says in the user's terms what failed and why.
TEST(DescriptionEditor, SaveThatCannotBeWrittenIsARunTimeErrorThatSaysWhy) {
    struct Case {
        const char* what;
        void (*prepare)(const TempDrive&);
        int error;
        const char* reason;
    };
    std::vector<Case> cases = {
        // Nothing can replace a directory, not even as root.
        {"a directory", [](const TempDrive& d) { d.Dir("SUB/MENU.SYS"); }, 5, "is a directory"},
        {"a link to itself", [](const TempDrive& d) { d.Link("SUB/MENU.SYS", "MENU.SYS"); }, 3,
         "too many levels of symbolic links"},
    };
    if (geteuid() != 0) {
        cases.push_back({"a directory the user may not write",
                         [](const TempDrive& d) { chmod(d.Path("SUB").c_str(), 0555); }, 5, "permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDrive drive;
        drive.File("SUB/A.BAT");
        c.prepare(drive);
        MenuRunOptions options = StartIn("SUB");
        options.Environment.push_back("XDG_STATE_HOME=" + drive.Path("state"));
        // F3 empties the disk name, so a prompt would follow a create that worked.
        const auto run = RunMenuOn(drive, KeyScript{Ext(PcScan::F3), Esc(), Key('1'), Ext(PcScan::F10)}, options);
        chmod(drive.Path("SUB").c_str(), 0755);
        EXPECT_EQ(run.ExitCode, c.error);
        const std::size_t lineEnd = run.LastWords.find('\n');
        ASSERT_NE(lineEnd, std::string::npos) << run.LastWords;
        // The first line as it always was: "Runtime error 005 at SSSS:OOOO."
        EXPECT_EQ(run.LastWords.substr(0, 21), RunTimeErrorText(c.error, 0).substr(0, 21)) << run.LastWords;
        EXPECT_EQ(lineEnd, RunTimeErrorText(c.error, 0).size()) << run.LastWords;
        // The list as it would have been saved, where the line says.
        std::string kept = drive.Path("SUB/MENU.SYS");
        std::replace(kept.begin(), kept.end(), '/', '%');
        kept = drive.Path("state") + "/velmoria/" + kept;
        EXPECT_EQ(run.LastWords.substr(lineEnd + 1), "MENU.SYS could not be saved in " + drive.Path("SUB") + ": " +
                                                         c.reason + "; your changes are in " + kept);
        EXPECT_FALSE(run.ScriptEnded) << "no disk-name prompt after a failed create";
        std::ifstream in(kept, std::ios::binary);
        const std::string list(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(list.substr(0, 18), "\r\nA.BAT\r\np\r\n\r\n\r\n\r\n") << "then what the case put beside it";
    }
}

TEST(DescriptionEditor, Deleting) {
    struct Case {
        const char* name;
        int entries;
        std::vector<ScriptStep> keys;  // inside the editor, before ESC 3
        const char* pageLine;          // row 24 afterwards
        // The highlighted label afterwards: a kept selection that the
        // shrunken grid no longer holds moves to the last entry.
        int menuColumn, menuRow;
        const char* menuLabel;
    };
    const Case cases[] = {
        // clang-format off
        {"on page 3 the editor returns to page 1", 25,
         {Ext(PcScan::PageDown), Ext(PcScan::PageDown), Ext(PcScan::F3), Key('4'), Key('d')}, "Page#1 of 3", 48, 19,
         // clang-format on
         "P25.BAT"},
        {"the head", 3, {Ext(PcScan::F1), Key('4'), Key('D')}, "Page#1 of 1", 28, 14, "P03.BAT"},
        {"anything but D keeps the entry", 3, {Ext(PcScan::F1), Key('4'), Key('x')}, "Page#1 of 1", 28, 12, "P01.BAT"},
        {"the last entry leaves the placeholder", 1, {Ext(PcScan::F1), Key('4'), Key('d')}, "Page#1 of 1", 27, 13, " "},
    };
    for (const auto& c : cases) {
        TempDrive drive;
        drive.File("MENU.SYS", MenuFile("D", Programs(c.entries)));
        KeyScript keys{Ext(PcScan::F4)};
        keys.Add(c.keys).Add({Snap(), Esc(), Key('3'), Snap(), Ext(PcScan::F10)});
        const auto run = RunMenuOn(drive, keys);
        ASSERT_EQ(run.ExitCode, 0) << c.name << run.LastWords;
        ASSERT_EQ(run.Snapshots.size(), 2u) << c.name;
        EXPECT_EQ(RowText(run.Snapshots[0], 24, 32, 11), c.pageLine) << c.name;
        const std::string label = c.menuLabel;
        EXPECT_EQ(RowText(run.Snapshots[1], c.menuRow, c.menuColumn, static_cast<int>(label.size())), label) << c.name;
        EXPECT_EQ(CellOf(run.Snapshots[1], c.menuColumn, c.menuRow).Attribute, 0x7B) << c.name;
    }
}

TEST(DescriptionEditor, SelectionOnARemovedPositionMovesToTheLastEntry) {
    TempDrive drive;
    auto entries = Programs(21);
    entries[19].Parameters = "last";
    drive.File("MENU.SYS", MenuFile("D", entries));
    // End selects entry 21 at (2, 14); deleting it leaves one column.
    const auto run = RunMenuOn(drive, KeyScript{Ext(PcScan::End), Ext(PcScan::F4), Ext(PcScan::PageDown),
                                                Ext(PcScan::PageDown), Ext(PcScan::F1), Key('4'), Key('D'), Esc(),
                                                Key('3'), Snap(), Enter(), Key('k'), Ext(PcScan::F10)});
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 1u);
    EXPECT_EQ(RowText(run.Snapshots[0], 23, 28, 7), "P20.BAT");
    EXPECT_EQ(CellOf(run.Snapshots[0], 28, 23).Attribute, 0x7B);
    EXPECT_EQ(RowText(run.Snapshots[0], 25, 1, 15), "Program P20.BAT");
    EXPECT_EQ(Starts(drive), "C:\\VELCMD.EXE|/C P20.BAT last|shown\n");
}

TEST(DescriptionEditor, VerifyMergesTheFileIntoANewScan) {
    TempDrive drive;
    drive.File("NEW.EXE");
    drive.File("KEPT.BAT");
    drive.File("MENU.SYS",
               MenuFile("Disk", {{"GONE.COM", 'p', "gone", "", ""}, {"KEPT.BAT", 'p', "kept", "-k", "Kept"}}));
    const auto run =
        RunMenuOn(drive, KeyScript{Snap(), Ext(PcScan::F3), Snap(), Esc(), Key('3'), Snap(), Ext(PcScan::F10)});
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 3u);
    EXPECT_EQ(RowText(run.Snapshots[0], 13, 28, 8), "GONE.COM") << "the file alone decides before F3";
    const std::string page = ScreenText(run.Snapshots[1]);
    EXPECT_NE(page.find("KEPT.BAT  kept"), std::string::npos) << page;
    EXPECT_NE(page.find("NEW.EXE"), std::string::npos) << page;
    EXPECT_EQ(page.find("GONE.COM"), std::string::npos) << page;
    EXPECT_EQ(RowText(run.Snapshots[1], 2, 1, 4), "Disk");
    const std::string menu = ScreenText(run.Snapshots[2]);
    EXPECT_NE(menu.find(" Kept "), std::string::npos) << menu;
    EXPECT_NE(menu.find(" NEW.EXE "), std::string::npos) << menu;
}

// Row 1 never wraps: free kilobytes too many for 8 columns are counted in
// a larger unit, whose letter takes the place of the K.
TEST(DescriptionEditor, HeaderFreeSpaceKeepsItsField) {
    const struct {
        int64_t freeBytes;
        const char* row1;
    } cases[] = {
        {99999999LL * 1024, "Tessaquill 99999999 K Free   Drive "},
        {100000000LL * 1024, "Tessaquill    97656 M Free   Drive "},
        {2000000000000LL, "Tessaquill  1907348 M Free   Drive "},
    };
    for (const auto& c : cases) {
        TempDrive drive;
        drive.File("MENU.SYS", MenuFile("Title", Programs(1)));
        MenuRunOptions options;
        options.Adjust = [&](TestDos& dos) { dos.Steer.FreeBytes = c.freeBytes; };
        const auto run =
            RunMenuOn(drive, KeyScript{Ext(PcScan::F4), Snap(), Esc(), Key('3'), Ext(PcScan::F10)}, options);
        ASSERT_EQ(run.Snapshots.size(), 1u) << c.freeBytes;
        EXPECT_EQ(RowText(run.Snapshots[0], 1, 1, 64), c.row1 + std::string(26, ' ') + "C:\\") << c.freeBytes;
    }
}

TEST(DescriptionEditor, HeaderPlacesThePath) {
    const struct {
        const char* name;
        std::string directory;
        std::string row1;
    } cases[] = {
        {"sixteen characters follow directly", "ABCDEFGH/IJKL",
         "Tessaquill     1234 K Free   Drive C:\\ABCDEFGH\\IJKL "},
        {"a path past the edge is cut there", "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE",
         "Tessaquill     1234 K Free   Drive C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEE"},
    };
    for (const auto& c : cases) {
        TempDrive drive;
        drive.File(c.directory + "/MENU.SYS", MenuFile("Title", Programs(1)));
        const auto run = RunMenuOn(drive, KeyScript{Ext(PcScan::F4), Snap(), Esc(), Key('3'), Ext(PcScan::F10)},
                                   StartIn(c.directory));
        ASSERT_EQ(run.Snapshots.size(), 1u) << c.name;
        EXPECT_EQ(RowText(run.Snapshots[0], 1, 1, static_cast<int>(c.row1.size())), c.row1) << c.name;
        EXPECT_EQ(RowText(run.Snapshots[0], 2, 1, 6), "Title ") << c.name;
        EXPECT_EQ(RowText(run.Snapshots[0], 4, 10, 7), "P01.BAT") << c.name;
    }
}

}  // namespace
