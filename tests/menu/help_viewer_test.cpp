// F1: the help text shown a page at a time inside the menu frame.
#include <gtest/gtest.h>

#include "menu_test_support.hpp"

using namespace velmoria;

namespace {

const std::string HelpPrompt = "Press ESC to end or any key to continue";

std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + "\r\n";
    return text;
}

std::string Repeated(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

std::string Shown(const std::string& line) {
    std::string s = line;
    s.resize(78, ' ');
    return s;
}

TEST(HelpViewer, Pages) {
    const struct {
        const char* name;
        std::string file;
        std::vector<ScriptStep> keys;                 // after F1; a Snap after each page
        std::vector<std::vector<std::string>> pages;  // the first rows expected on each snapshot
        bool blankToPageEnd;
    } cases[] = {
        {"22 lines: one page", NumberedLines(22), {Snap(), Key(' ')}, {{"Line 1", "Line 2"}}, false},
        // clang-format off
        {"23 lines: a second page of one line", NumberedLines(23), {Key(' '), Snap(), Key(' ')}, {{"Line 23", ""}}, true},
        {"an empty file: a page of blanks", "", {Snap(), Key(' ')}, {{"", ""}}, true},
        {"ESC on page 1 of a long file", NumberedLines(100), {Snap(), Esc()}, {{"Line 1"}}, false},
        {"an extended key turns one page", NumberedLines(100), {Ext(PcScan::Down), Snap(), Esc()}, {{"Line 23"}},
         false},
        {"long lines and arrows",
         std::string(100, 'x') + "\r\nA\x9A" "B\x9A" "C\r\n",
         {Snap(), Key(' ')},
         {{std::string(78, 'x'), "A\x1A" "B\x9A" "C"}},
         // clang-format on
         true},
        // Written by hand on Linux: LF line ends and UTF-8 read as code page
        // 437, a lacking character as "?", 80 characters kept of a UTF-8 line.
        {"LF and UTF-8",
         "caf\xC3\xA9 \xE2\x94\x80 \xE2\x82\xAC\nA\r\n" + Repeated("\xC3\xA9", 90) + "\nB",
         {Snap(), Key(' ')},
         {{"caf\x82 \xC4 ?", "A", std::string(78, '\x82'), "B", ""}},
         true},
        // Only a byte 9Ah of the file is the arrow's mark, not a U umlaut typed in UTF-8.
        // clang-format off
        {"UTF-8 with a mark and an U umlaut", "\xEF\xBB\xBF\xC3\x9C" "ber \xC3\x9C\n\xE2\x86\x92 \xE2\x80\xA2\n",
         {Snap(), Key(' ')}, {{"\x9A" "ber \x9A", "\x1A \x07", ""}}, true},
        {"CR LF with a stray LF and code page 437", "Top\r\nA\nB\r\n\x82\xCD\r\n", {Snap(), Key(' ')},
         {{"Top", "A\nB", "\x82\xCD", ""}}, true},
        // clang-format on
    };
    for (const auto& c : cases) {
        TempDrive drive;
        drive.File("A.BAT");
        drive.File("@DIR.HLP", c.file);
        KeyScript keys{Ext(PcScan::F1)};
        keys.Add(c.keys).Add({Snap(), Ext(PcScan::F10)});
        const auto run = RunMenuOn(drive, keys);
        ASSERT_EQ(run.ExitCode, 0) << c.name << run.LastWords;
        ASSERT_EQ(run.Snapshots.size(), c.pages.size() + 1) << c.name;
        for (std::size_t p = 0; p < c.pages.size(); ++p) {
            const Screen& page = run.Snapshots[p];
            for (std::size_t i = 0; i < c.pages[p].size(); ++i) {
                const int row = static_cast<int>(i) + 2;
                EXPECT_EQ(RowText(page, row, 2, 78), Shown(c.pages[p][i])) << c.name << " row " << row;
            }
            if (c.blankToPageEnd) {
                EXPECT_EQ(RowText(page, 23, 2, 78), Shown("")) << c.name;
            }
            EXPECT_EQ(CellOf(page, 2, 2).Attribute, 0x3E) << c.name;
            EXPECT_EQ(RowText(page, 1, 1, 1), "\xDA") << c.name << ": the frame stays";
            EXPECT_EQ(RowText(page, 2, 80, 1), "\xB3") << c.name;
            EXPECT_EQ(RowText(page, 25, 1, 39), HelpPrompt) << c.name;
            EXPECT_EQ(run.SnapshotFoci[p], (ScreenFocus{40, 25})) << c.name << ": the focus ends the prompt";
        }
        EXPECT_EQ(RowText(run.Snapshots.back(), 13, 28, 5), "A.BAT") << c.name << ": the menu is back";
        EXPECT_EQ(run.SnapshotFoci.back(), (ScreenFocus{28, 13})) << c.name << ": and its focus";
    }
}

TEST(HelpViewer, MissingFileMessageStaysUntilAKey) {
    TempDrive drive, other;
    drive.File("SUB/A.BAT");
    drive.File("SUB/@DIR.HLP", "Home help\r\n");
    other.File("@DIR.HLP", "Help of D\r\n");
    const MenuRunOptions options = StartIn("SUB", "C=" + drive.Root() + ";D=" + other.Root());
    const auto run =
        RunMenuOn(drive,
                  KeyScript{Ext(PcScan::F1), Snap(), Key(' '),  // home
                                                                // none on Q:
                            Ext(PcScan::F8), Key('q'), Enter(), Key(' '), Ext(PcScan::F1), Snap(), Key(' '),
                            // drive D
                            Ext(PcScan::F8), Key('d'), Enter(), Ext(PcScan::F1), Snap(), Key(' '), Ext(PcScan::F10)},
                  options);
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 3u);
    EXPECT_EQ(RowText(run.Snapshots[0], 2, 2, 9), "Home help");
    EXPECT_EQ(RowText(run.Snapshots[1], 25, 1, 24), "Help file not available ");
    EXPECT_EQ(CellOf(run.Snapshots[1], 1, 25).Attribute, 0x3E);
    EXPECT_EQ(run.SnapshotFoci[1], (ScreenFocus{25, 25}));
    EXPECT_EQ(RowText(run.Snapshots[2], 2, 2, 9), "Help of D");
}

TEST(HelpViewer, DeepStartDirectoryShowsItsOwnHelp) {
    // The start directory's path is 65 characters; its first 60 name the parent.
    TempDrive drive;
    const std::string parent = "ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/AB";
    drive.File(parent + "/@DIR.HLP", "Help of the parent\r\n");
    drive.File(parent + "/CHILD/@DIR.HLP", "Help of the child\r\n");
    drive.File(parent + "/CHILD/A.BAT");
    const auto run =
        RunMenuOn(drive, KeyScript{Ext(PcScan::F1), Snap(), Key(' '), Ext(PcScan::F10)}, StartIn(parent + "/CHILD"));
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 1u);
    EXPECT_EQ(RowText(run.Snapshots[0], 2, 2, 17), "Help of the child");
}

}  // namespace
