// The menu screen and the main loop, run whole on the headless console.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "menu_test_support.hpp"

using namespace velmoria;

namespace {

// Runs the whole menu program on scripted keys and compares what it drew with screens and cells
// known beforehand. A test sets up a temporary drive, hands RunMenuOn a key script, and reads the
// snapshots in the order in which their Snap steps stand in the script. Full screens are built by
// ExpectedMenu, which takes the characters from a golden file and lays the colours over them, and
// are checked by ExpectScreen; other tests look at single rows and cells. Columns and rows count
// from 1.
constexpr uint8_t Grid = 0x1A, Frame = 0x1E, Highlight = 0x7B, Info = 0x3E, Prompt = 0x1C;

// The menu screen as it must look: its characters from a golden screen of
// tests/menu/expected/, its colours from the places of the frame, legend,
// title, cells and row 25.
struct ExpectedCell {
    int Column, Row;   // screen position of the marker
    std::string Text;  // marker and label
    bool Highlighted = false;
};

// The glyphs of the menu screen as the golden files write them, spelt out
// here rather than taken from the code page table.
const struct {
    // The byte the screen holds. GoldenScreen looks a glyph up by its UTF-8 bytes, so 04h needs an
    // entry too, although it is below 80h.
    uint8_t Code;
    std::string_view Utf8;
} MenuGlyphs[] = {
    {0xDA, "┌"}, {0xBF, "┐"}, {0xC0, "└"}, {0xD9, "┘"}, {0xC4, "─"}, {0xB3, "│"}, {0xC3, "├"}, {0xB4, "┤"}, {0x04, "♦"},
};

// 25 lines of UTF-8 text, each of 80 characters but for the blanks that end it.
Screen GoldenScreen(const std::string& name) {
    Screen s;
    // Starting from blanks lets the files leave out trailing blanks.
    s.fill(Cell{' ', Grid});
    std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/tests/menu/expected/" + name, std::ios::binary);
    if (!in) ADD_FAILURE() << "no golden screen " << name;
    std::string line;
    for (int row = 1; row <= ScreenRows && std::getline(in, line); ++row) {
        std::string_view rest = line;
        for (int column = 1; column <= ScreenColumns && !rest.empty(); ++column) {
            uint8_t code = static_cast<uint8_t>(rest.front());
            std::size_t length = 1;
            // A byte from 80h up starts a glyph of several bytes: it fills one column but takes
            // all its bytes off the line, so a full row of ─ is 240 bytes long.
            if (code >= 0x80) {
                const auto glyph = std::find_if(std::begin(MenuGlyphs), std::end(MenuGlyphs),
                                                [&](const auto& g) { return rest.substr(0, g.Utf8.size()) == g.Utf8; });
                if (glyph == std::end(MenuGlyphs)) {
                    ADD_FAILURE() << name << ": a character the menu does not draw, row " << row << ", column "
                                  << column;
                    // Without a known glyph length the rest of the line cannot be placed in
                    // columns.
                    return s;
                }
                code = glyph->Code;
                length = glyph->Utf8.size();
            }
            s[(row - 1) * ScreenColumns + column - 1].Character = code;
            rest.remove_prefix(length);
        }
        if (!rest.empty()) ADD_FAILURE() << name << ": row " << row << " is longer than 80 characters";
    }
    return s;
}

// The date and time corner gets no Info colour here, so the result fits only a snapshot taken
// before that corner is drawn.
Screen ExpectedMenu(const std::string& golden, const std::string& title, const std::vector<ExpectedCell>& cells) {
    Screen s = GoldenScreen(golden);
    auto colour = [&](int column, int row, std::size_t length, uint8_t attribute) {
        for (std::size_t i = 0; i < length; ++i)
            s[(row - 1) * 80 + column - 1 + static_cast<int>(i)].Attribute = attribute;
    };
    for (int row : {1, 3, 24}) colour(1, row, 80, Frame);
    for (int row = 2; row <= 23; ++row) colour(1, row, 1, Frame), colour(80, row, 1, Frame);
    // The title is centred left of the status corner, rounding down: "Programs" starts at (65 - 8)
    // / 2 = 28, "C:\" at (65 - 3) / 2 = 31.
    colour((65 - static_cast<int>(title.size())) / 2, 2, title.size(), Info);
    for (const auto& c : cells) colour(c.Column, c.Row, c.Text.size(), c.Highlighted ? Highlight : Grid);
    colour(1, 25, 60, Info);
    return s;
}

void ExpectScreen(const Screen& actual, const Screen& expected, const std::string& what) {
    for (int i = 0; i < ScreenColumns * ScreenRows; ++i) {
        if (actual[i] == expected[i]) continue;
        ADD_FAILURE() << what << ": first difference at column " << i % 80 + 1 << ", row " << i / 80 + 1
                      << "\nactual:\n"
                      << ScreenText(actual, true) << "expected:\n"
                      << ScreenText(expected, true);
        return;
    }
}

KeyScript Keys(std::initializer_list<ScriptStep> steps) { return KeyScript(steps); }

TEST(MenuScreen, GridsOfOneTwentyOneAndTwentyFiveEntries) {
    struct Case {
        int count;
        int rows;                        // entries per column
        std::vector<int> screenColumns;  // of the markers
        int firstScreenRow;
    };
    const Case cases[] = {{1, 1, {27}, 13}, {21, 11, {7, 47}, 8}, {25, 13, {7, 47}, 7}};
    for (const auto& c : cases) {
        TempDrive drive;
        auto entries = Programs(c.count);
        entries[0].Description = "";  // a selected entry without description shows blanks
        if (c.count > 1) {
            entries[1].Kind = 'd';
            entries[1].Name = "SUBDIR";
            entries[2 % c.count].Prompt = "A label of thirty characters!!";
        }
        drive.File("MENU.SYS", MenuFile("Programs", entries));
        const auto run = RunMenuOn(drive, Keys({Snap(), Ext(PcScan::F10)}));
        ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
        ASSERT_EQ(run.Snapshots.size(), 1u);
        std::vector<ExpectedCell> cells;
        for (int k = 0; k < c.count; ++k) {
            const auto& e = entries[k];
            const std::string marker = e.Kind == 'd' ? "\x04" : " ";
            cells.push_back({c.screenColumns[k / c.rows], c.firstScreenRow + k % c.rows,
                             marker + (e.Prompt.empty() ? e.Name : e.Prompt), k == 0});
        }
        ExpectScreen(run.Snapshots[0], ExpectedMenu("grid_of_" + std::to_string(c.count) + ".txt", "Programs", cells),
                     std::to_string(c.count) + " entries");
    }
}

TEST(MenuScreen, MovingTheSelectionRedrawsBothCellsAndTheDescription) {
    TempDrive drive;
    drive.File("MENU.SYS", MenuFile("Programs", Programs(25)));
    const auto run = RunMenuOn(drive, Keys({Ext(PcScan::Up), Snap(), Ext(PcScan::Down), Snap(), Key('x'),
                                            Ext(PcScan::F2), Snap(), Ext(PcScan::F10)}));
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 3u);
    const Screen& up = run.Snapshots[0];
    // The last entry has index 24: 24 / 13 = 1 puts its marker at column 47 and its label at 48,
    // and 24 % 13 = 11 puts it on row 7 + 11 = 18.
    EXPECT_EQ(CellOf(up, 48, 18).Attribute, Highlight) << "Up on the first entry selects the last";
    EXPECT_EQ(RowText(up, 18, 48, 7), "P25.BAT");
    EXPECT_EQ(CellOf(up, 8, 7).Attribute, Grid);
    EXPECT_EQ(RowText(up, 25, 1, 60), "Program P25.BAT" + std::string(45, ' '));
    const Screen& down = run.Snapshots[1];
    EXPECT_EQ(CellOf(down, 8, 7).Attribute, Highlight) << "Down on the last entry selects the first";
    EXPECT_EQ(CellOf(down, 48, 18).Attribute, Grid);
    EXPECT_EQ(RowText(down, 25, 1, 15), "Program P01.BAT");
    ExpectScreen(run.Snapshots[2], down, "an ordinary key and F2 change nothing");
}

// Screen readers follow the terminal's cursor: it must stand on the
// selected label whatever was drawn last (a clock tick, the lock keys).
TEST(MenuScreen, TheFocusIsTheSelectedLabelAfterEveryKeyAndRedraw) {
    TempDrive drive;
    drive.File("MENU.SYS", MenuFile("Programs", Programs(25)));
    KeyScript keys{Snap()};
    for (uint8_t scan : {PcScan::Down, PcScan::Right, PcScan::End, PcScan::Up, PcScan::Left, PcScan::Home})
        keys.Add({Ext(scan), Snap()});
    keys.Add({Idle(502), Snap(), SetFlags(0x70), Idle(1), Snap(), Ext(PcScan::F10)});
    const auto run = RunMenuOn(drive, keys);
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 9u);
    ASSERT_EQ(run.SnapshotFoci.size(), 9u);
    std::set<std::pair<int, int>> seen;
    for (std::size_t i = 0; i < run.Snapshots.size(); ++i) {
        const Screen& s = run.Snapshots[i];
        ScreenFocus marker;
        for (int index = 3 * ScreenColumns; index < 23 * ScreenColumns && marker.Column == 0; ++index)
            if (s[index].Attribute == Highlight) marker = {index % ScreenColumns + 1, index / ScreenColumns + 1};
        ASSERT_NE(marker.Column, 0) << "snapshot " << i << "\n" << ScreenText(s);
        EXPECT_EQ(run.SnapshotFoci[i], (ScreenFocus{marker.Column + 1, marker.Row})) << "snapshot " << i;
        seen.insert({marker.Column, marker.Row});
    }
    EXPECT_GE(seen.size(), 4u) << "the keys moved the selection";
}

// A disk name of a single blank counts as none: the title becomes the directory's path, 8
// characters here and so starting at column 28.
TEST(MenuScreen, OneBlankDiskNameShowsThePath) {
    TempDrive drive;
    drive.File("TOOLS/MENU.SYS", MenuFile(" ", {{"RUN.EXE", 'p', "Runs", "", ""}}));
    const auto run = RunMenuOn(drive, Keys({Snap(), Ext(PcScan::F10)}), StartIn("TOOLS"));
    ASSERT_EQ(run.Snapshots.size(), 1u);
    EXPECT_EQ(RowText(run.Snapshots[0], 2, 28, 8), "C:\\TOOLS");
    EXPECT_EQ(CellOf(run.Snapshots[0], 28, 2).Attribute, Info);
}

TEST(MenuScreen, DirectoryWithoutProgramsShowsThePlaceholder) {
    TempDrive drive;
    drive.File("DATA.TXT", "x");
    // Enter on the placeholder does nothing.
    const auto run = RunMenuOn(drive, Keys({Enter(), Snap(), Ext(PcScan::F10)}));
    ASSERT_EQ(run.Snapshots.size(), 1u);
    ExpectScreen(run.Snapshots[0], ExpectedMenu("no_programs.txt", "C:\\", {{27, 13, " ", true}}), "placeholder");
}

// At start the lookup of MENU.SYS and the scan that follows its absence
// read the directory once, and only what may be no plain file (a
// directory, a link) is looked at one by one.
TEST(MenuScreen, StartReadsTheDirectoryOnceAndLooksOnlyAtWhatMayBeNoFile) {
    TempDrive drive;
    char name[16];
    for (int i = 0; i < 300; ++i) {
        std::snprintf(name, sizeof name, "P%03d.BAT", i);
        drive.File(name);
    }
    drive.File("NOTES.TXT");
    drive.Dir("GAMES");
    drive.Link("RUN.EXE", "P000.BAT");
    // Changed long ago, as on a disk in use: a listing of a directory
    // changed just now is not kept.
    const timespec old[2] = {{978307200, 0}, {978307200, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, drive.Root().c_str(), old, 0), 0);
    const std::string log = drive.Root() + ".reads";
    MenuRunOptions options;
    options.Adjust = [&](TestDos& dos) { dos.CountHostReads(log); };
    const auto run = RunMenuOn(drive, Keys({Ext(PcScan::F10)}), options);
    const HostReads reads = ReadHostReads(log);
    std::remove(log.c_str());
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    EXPECT_EQ(reads.Listings, 1u);
    EXPECT_EQ(reads.Entries, 2u);
}

TEST(MenuScreen, UnreadableDirectoryWaitsForEnterThenShowsThePlaceholder) {
    TempDrive drive;  // an empty root: nothing at all matches
    const auto run = RunMenuOn(drive, Keys({Snap(), Key('z'), Key('z'), Enter(), Snap(), Ext(PcScan::F10)}));
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 2u);
    const Screen& wait = run.Snapshots[0];
    EXPECT_EQ(RowText(wait, 1, 1, 28), "Welcome to   Velmoria 1.07  ");
    EXPECT_EQ(CellOf(wait, 1, 1).Attribute, 0x07);
    // The 36 characters end with the blank before the error number, which is left out of the
    // comparison.
    EXPECT_EQ(RowText(wait, 4, 1, 36), "Cannot read directory - dos error = ");
    EXPECT_EQ(CellOf(wait, 1, 4).Attribute, Prompt);
    EXPECT_EQ(RowText(run.Snapshots[1], 25, 1, 20), "** THERE ARE NO EXEC");
}

TEST(MenuScreen, StatusCornerFirstPassAndLockKeys) {
    TempDrive drive;
    drive.File("A.BAT");
    // No key comes before either snapshot, so the corner and the lock marks must be drawn while
    // the program waits.
    const auto run =
        RunMenuOn(drive, Keys({SetFlags(0x70), Idle(1), Snap(), SetFlags(0), Idle(1), Snap(), Ext(PcScan::F10)}));
    ASSERT_EQ(run.Snapshots.size(), 2u);
    const Screen& on = run.Snapshots[0];
    // MenuSteering fixes the clock, so the texts are exact. The date pads its numbers with a
    // blank, the time with a zero; a blank on either side makes the time as wide as the date,
    // columns 65 to 74.
    EXPECT_EQ(RowText(on, 1, 65, 10), " 5/ 3/2024");
    EXPECT_EQ(RowText(on, 2, 65, 10), " 10:05:07 ");
    EXPECT_EQ(CellOf(on, 65, 1).Attribute, Info);
    EXPECT_EQ(CellOf(on, 74, 2).Attribute, Info);
    EXPECT_EQ(RowText(on, 25, 75, 5), "\x18 \xA5 S");
    EXPECT_EQ(CellOf(on, 75, 25).Attribute, Highlight);
    EXPECT_EQ(RowText(run.Snapshots[1], 25, 75, 5), "     ");
}

// Quiet: the clock drawn once per drawing of the screen, never ticking.
TEST(MenuScreen, QuietCornerKeepsItsFirstTime) {
    TempDrive drive;
    drive.File("A.BAT");
    drive.File("@DIR.HLP", "Help\r\n");
    int second = 0;
    MenuRunOptions options;
    options.Quiet = true;
    options.Adjust = [&](TestDos& dos) {
        dos.Steer.Clock = [&] { return DosDateTime{{2027, 1, 1, 5}, {9, 0, second++, 0}}; };
    };
    const auto run = RunMenuOn(
        drive,
        KeyScript{Idle(1), Snap(), Idle(502), Snap(), Ext(PcScan::F1), Esc(), Idle(502), Snap(), Ext(PcScan::F10)},
        options);
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 3u);
    EXPECT_EQ(RowText(run.Snapshots[0], 2, 65, 10), " 09:00:00 ");
    EXPECT_EQ(RowText(run.Snapshots[1], 2, 65, 10), " 09:00:00 ") << "no tick";
    EXPECT_EQ(RowText(run.Snapshots[2], 1, 65, 10), " 1/ 1/2027") << "the redrawn corner is filled again";
    EXPECT_NE(RowText(run.Snapshots[2], 2, 65, 10), " 09:00:00 ");
}

// The corner across midnight, on a clock that moves on at every reading
// and turns the day after the first: whatever the corner shows is a date
// with its own time, never the first second of a day under the day before
// or the other way round.
TEST(MenuScreen, StatusCornerTurnsMidnightWholly) {
    TempDrive drive;
    drive.File("A.BAT");
    const DosDateTime readings[] = {
        {{2026, 12, 31, 4}, {23, 59, 59, 99}},
        {{2027, 1, 1, 5}, {0, 0, 0, 0}},
        {{2027, 1, 1, 5}, {0, 0, 1, 0}},
        {{2027, 1, 1, 5}, {0, 0, 2, 0}},
    };
    std::size_t next = 0;
    MenuRunOptions options;
    options.Adjust = [&](TestDos& dos) {
        dos.Steer.Clock = [&] { return readings[std::min(next++, std::size(readings) - 1)]; };
    };
    // The corner reads the clock at the first idle pass, then once in 502.
    KeyScript keys{Idle(1), Snap()};
    for (int i = 0; i < 3; ++i) keys.Add({Idle(502), Snap()});
    keys.Add({Ext(PcScan::F10)});
    const auto run = RunMenuOn(drive, keys, options);
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    const std::set<std::string> moments = {"31/12/2026 23:59:59 ", " 1/ 1/2027 00:00:00 ", " 1/ 1/2027 00:00:01 ",
                                           " 1/ 1/2027 00:00:02 "};
    std::vector<std::string> shown;
    for (const Screen& screen : run.Snapshots) shown.push_back(RowText(screen, 1, 65, 10) + RowText(screen, 2, 65, 10));
    ASSERT_EQ(shown.size(), 4u);
    for (const std::string& corner : shown) EXPECT_EQ(moments.count(corner), 1u) << corner;
    EXPECT_EQ(shown.front(), "31/12/2026 23:59:59 ");
    EXPECT_EQ(shown.back().substr(0, 10), " 1/ 1/2027");
}

TEST(MenuScreen, EscClimbsToTheRootAndEndsThere) {
    TempDrive drive;
    drive.File("A/B/X.EXE");
    drive.File("A/MENU.SYS", MenuFile("Level A", {{"B", 'd', "Into B", "", ""}}));
    const auto run =
        RunMenuOn(drive, Keys({Snap(), Esc(), Snap(), Enter(), Snap(), Esc(), Esc(), Snap(), Esc()}), StartIn("A/B"));
    EXPECT_EQ(run.ExitCode, 0) << run.LastWords;
    EXPECT_FALSE(run.ScriptEnded);
    ASSERT_EQ(run.Snapshots.size(), 4u);
    EXPECT_EQ(RowText(run.Snapshots[0], 2, 29, 6), "C:\\A\\B");
    EXPECT_EQ(RowText(run.Snapshots[1], 2, 29, 7), "Level A");
    // clang-format off
    EXPECT_EQ(RowText(run.Snapshots[1], 13, 27, 2), "\x04" "B");
    // clang-format on
    EXPECT_EQ(CellOf(run.Snapshots[1], 27, 13).Attribute, Highlight);
    EXPECT_EQ(RowText(run.Snapshots[2], 2, 29, 6), "C:\\A\\B") << "Enter on a directory entry enters it";
    EXPECT_EQ(RowText(run.Snapshots[3], 2, 31, 3), "C:\\");
    // clang-format off
    EXPECT_EQ(RowText(run.Snapshots[3], 13, 27, 2), "\x04" "A");
    // clang-format on
    // The end: a cleared screen in the grid colour and the cursor back.
    EXPECT_EQ(RowText(run.Final, 1), std::string(80, ' '));
    EXPECT_EQ(CellOf(run.Final, 40, 12).Attribute, Grid);
    EXPECT_TRUE(run.CursorVisible);
}

// Enter on a directory that cannot be entered says why on row 25 until the
// next key, and the menu stays where it is. Root may enter any directory,
// so root's run is nobody's.
TEST(MenuScreen, ADirectoryThatCannotBeEnteredSaysWhy) {
    constexpr uid_t Nobody = 65534;
    TempDrive drive;
    chmod(drive.Root().c_str(), 0755);
    drive.Dir("SECRET");
    chmod(drive.Path("SECRET").c_str(), 0);
    MenuRunOptions options;
    options.Adjust = [](TestDos&) {
        if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(100);
    };
    const auto run = RunMenuOn(drive, Keys({Snap(), Enter(), Snap(), Key('x'), Snap(), Ext(PcScan::F10)}), options);
    chmod(drive.Path("SECRET").c_str(), 0755);
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 3u);
    std::string notice = "SECRET: permission denied";
    notice.resize(60, ' ');
    EXPECT_EQ(RowText(run.Snapshots[1], 25, 1, 60), notice);
    EXPECT_EQ(CellOf(run.Snapshots[1], 1, 25).Attribute, Prompt);
    EXPECT_EQ(RowText(run.Snapshots[1], 2, 31, 3), "C:\\");
    EXPECT_EQ(ScreenText(run.Snapshots[2]), ScreenText(run.Snapshots[0])) << "the next key takes the notice away";
    EXPECT_EQ(CellOf(run.Snapshots[2], 1, 25).Attribute, Info);
}

TEST(MenuScreen, DriveChange) {
    TempDrive drive, other;
    drive.File("SUB/A.BAT");
    other.File("MENU.SYS", MenuFile("Drive D", {{"D1.EXE", 'p', "", "", ""}, {"D2.EXE", 'p', "Second", "", ""}}));
    const MenuRunOptions options = StartIn("SUB", "C=" + drive.Root() + ";D=" + other.Root());
    KeyScript keys{Ext(PcScan::F8), Snap(), Key('x'), Enter(), Snap(), Key('k'), Snap()};  // a missing drive
    keys.Add({Ext(PcScan::F8), Enter(), Snap(), Ext(PcScan::F1), Key('k')});               // Enter alone
    keys.Add({Ext(PcScan::F8), Key('d'), Enter(), Snap(), Ext(PcScan::F10)});              // drive D
    const auto run = RunMenuOn(drive, keys, options);
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 5u);
    EXPECT_EQ(RowText(run.Snapshots[0], 25, 1, 31), "Enter Drive:   and press Enter ");
    EXPECT_EQ(CellOf(run.Snapshots[0], 1, 25).Attribute, Frame);
    const std::string missing = "Drive x not found - press any key to continue";
    EXPECT_EQ(RowText(run.Snapshots[1], 25, 1, static_cast<int>(missing.size())), missing);
    EXPECT_EQ(CellOf(run.Snapshots[1], 1, 25).Attribute, Info);
    EXPECT_EQ(RowText(run.Snapshots[2], 2, 29, 6), "C:\\SUB") << "the same directory comes back";
    EXPECT_EQ(CellOf(run.Snapshots[2], 28, 13).Attribute, Highlight);
    EXPECT_EQ(RowText(run.Snapshots[3], 25, 1, 8), "Drive \r ");
    EXPECT_EQ(RowText(run.Snapshots[4], 2, 29, 7), "Drive D");
    EXPECT_EQ(CellOf(run.Snapshots[4], 28, 13).Attribute, Highlight);
    EXPECT_EQ(RowText(run.Snapshots[4], 13, 28, 6), "D1.EXE");
}

MenuRunOptions MonochromeOption() {
    MenuRunOptions options;
    // The switch is recognised in the middle of an argument too.
    options.Arguments = {"x/Bx"};
    return options;
}

// With /B the menu takes the monochrome display's attributes: the grid
// normal (07h), the frame bright (0Fh), the selection reverse (70h), the
// title and the description bright reverse (7Fh).
TEST(MenuScreen, MonochromeOptionAndBreak) {
    TempDrive drive;
    drive.File("A.BAT");
    drive.File("B.BAT");
    const auto mono = RunMenuOn(drive, Keys({Snap(), Ext(PcScan::F10)}), MonochromeOption());
    ASSERT_EQ(mono.Snapshots.size(), 1u);
    const Screen& screen = mono.Snapshots[0];
    // These two texts fix where the second entry and the title stand, so that the attributes below
    // are read from the right cells.
    ASSERT_EQ(RowText(screen, 14, 28, 5), "B.BAT");
    ASSERT_EQ(RowText(screen, 2, 31, 3), "C:\\");
    EXPECT_EQ(CellOf(screen, 1, 1).Attribute, 0x0F) << "frame";
    EXPECT_EQ(CellOf(screen, 8, 24).Attribute, 0x0F) << "legend";
    EXPECT_EQ(CellOf(screen, 28, 13).Attribute, 0x70) << "selected entry";
    EXPECT_EQ(CellOf(screen, 28, 14).Attribute, 0x07) << "other entry";
    EXPECT_EQ(CellOf(screen, 31, 2).Attribute, 0x7F) << "title";
    EXPECT_EQ(CellOf(screen, 1, 25).Attribute, 0x7F) << "description";
    // Break needs a run of its own because it ends the program, with exit code 255 where F10 gives
    // 0.
    const auto broken = RunMenuOn(drive, Keys({Break()}));
    EXPECT_EQ(broken.ExitCode, 255);
}

}  // namespace
