// menu in a pseudo-terminal: the grid as a terminal shows it, the clock,
// running a script through the command interpreter and saving MENU.SYS.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "e2e_paths.hpp"
#include "temp_tree.hpp"
#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

// Drive C on the host, and the menu started on it.
class Fixture : public TempTree {
public:
    SpawnOptions Menu(const std::string& start = "") const {
        return SpawnOptions{.Path = ProgramPath("menu"),
                            // A failed save keeps its contents in the state directory: the tree's.
                            .Env = {"DOS_DRIVES=C=" + Root(), "COMSPEC", "XDG_STATE_HOME=" + Path("state")},
                            .Cwd = Path(start)};
    }
};

std::string Glyphs(const VtermTerminal& term, int column, int row, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) text += Utf8(term.CellAt(c, row).Glyph);
    return text;
}

bool MenuShown(VtermTerminal& term) { return term.WaitForText("F10:exit to DOS", 10000) && term.WaitStable(200); }

// The menu started on the fixture (in its folder start) and showing its grid.
void ShowMenu(VtermTerminal& term, const Fixture& fixture, const std::string& start = "") {
    ASSERT_TRUE(term.Start(fixture.Menu(start))) << term.Error();
    ASSERT_TRUE(MenuShown(term)) << term.ScreenText();
}

void ExpectCleanEnd(VtermTerminal& term) {
    const auto end = term.WaitExit(5000);
    ASSERT_TRUE(end) << term.ScreenText();
    EXPECT_EQ(Describe(*end), "exit 0");
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
        << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
    EXPECT_FALSE(term.AltScreen());
    EXPECT_TRUE(term.CursorVisible());
}

TEST(MenuTerminal, GridOfTwentyFivePrograms) {
    Fixture fixture;
    std::set<std::string> names;
    for (int i = 1; i <= 25; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d.BAT", i);
        fixture.File(name);
        names.insert(name);
    }
    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(ShowMenu(term, fixture));

    EXPECT_EQ(Glyphs(term, 1, 1, 3), "┌──");
    EXPECT_EQ(Glyphs(term, 80, 1, 1), "┐");
    EXPECT_EQ(Glyphs(term, 1, 3, 2), "├─");
    EXPECT_EQ(Glyphs(term, 80, 3, 1), "┤");
    EXPECT_EQ(Glyphs(term, 1, 12, 1), "│");
    EXPECT_EQ(Glyphs(term, 1, 24, 73), "└──────ESC:Ret  F1:Help  F3:Verify  F4:Edit  F8:Log Disk F10:exit to DOS ");
    EXPECT_EQ(Glyphs(term, 31, 2, 3), "C:\\");
    // Two columns at screen columns 7 and 47: 13 entries on rows 7-19, 12 on 7-18.
    std::set<std::string> shown;
    for (int row = 7; row <= 19; ++row) shown.insert(Glyphs(term, 8, row, 7));
    for (int row = 7; row <= 18; ++row) shown.insert(Glyphs(term, 48, row, 7));
    EXPECT_EQ(shown, names);
    EXPECT_EQ(Glyphs(term, 48, 19, 7), "       ");

    // Colours: the highlight stands apart from the grid, which shares the
    // frame's background; the description row has a background of its own.
    const VtCell first = term.CellAt(8, 7), second = term.CellAt(8, 8), frame = term.CellAt(1, 12);
    EXPECT_NE(first.Background, second.Background);
    EXPECT_EQ(second.Background, frame.Background);
    EXPECT_GT(second.Background.Blue, second.Background.Red) << "blue";
    EXPECT_GT(second.Foreground.Green, second.Foreground.Red) << "green";
    EXPECT_NE(term.CellAt(1, 25).Background, second.Background);
    const std::string last = Glyphs(term, 48, 18, 7);

    term.SendKey(NamedKey::Up);
    ASSERT_TRUE(term.WaitUntil([&] { return term.CellAt(48, 18).Background == first.Background; }))
        << "Up on the first entry selects the last";
    EXPECT_EQ(term.CellAt(8, 7).Background, second.Background);

    // Date and time appear within two seconds: DD/MM/YYYY and HH:MM:SS.
    ASSERT_TRUE(term.WaitUntil(
        [&] { return Glyphs(term, 67, 1, 1) == "/" && Glyphs(term, 68, 2, 1) == ":" && Glyphs(term, 71, 2, 1) == ":"; },
        2000))
        << term.ScreenText();
    EXPECT_EQ(Glyphs(term, 70, 1, 1), "/");

    term.SendKey(NamedKey::F10);
    ExpectCleanEnd(term);
}

// Without UTF-8 the frame is drawn in each terminal's own line-drawing set,
// never as the letters that name its pieces ("lqqk").
TEST(MenuTerminal, FramesInTheLineDrawingSetOfEachTerminal) {
    Fixture fixture;
    fixture.File("A.BAT");
    for (const char* terminal : {"screen-256color", "screen", "linux", "xterm", "vt100"}) {
        SCOPED_TRACE(terminal);
        SpawnOptions options = fixture.Menu();
        options.Term = terminal;
        options.Lang = "C";
        VtermTerminal term;
        ASSERT_TRUE(term.Start(options)) << term.Error();
        ASSERT_TRUE(MenuShown(term)) << term.ScreenText();
        EXPECT_EQ(Glyphs(term, 1, 1, 3), "┌──");
        EXPECT_EQ(Glyphs(term, 80, 3, 1), "┤");
        EXPECT_EQ(Glyphs(term, 1, 12, 1), "│");
        EXPECT_EQ(Glyphs(term, 1, 24, 7), "└──────");
        EXPECT_EQ(term.ScreenText().find("qqq"), std::string::npos) << term.ScreenText();
        term.SendKey(NamedKey::F10);
        ExpectCleanEnd(term);
    }
}

// Where the terminal has no alternate screen (the Linux console, or GNU
// screen with its altscreen off), the shell goes on over a screen cleared
// in the terminal's own colours.
TEST(MenuTerminal, WithoutAnAlternateScreenTheEndLeavesTheTerminalsOwnColours) {
    Fixture fixture;
    fixture.File("A.BAT");
    const struct {
        const char* term;
        bool altScreen;
    } cases[] = {{"linux", true}, {"screen-256color", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        SpawnOptions options = fixture.Menu();
        options.Term = c.term;
        options.AltScreen = c.altScreen;
        VtermTerminal term;
        ASSERT_TRUE(term.Start(options)) << term.Error();
        ASSERT_TRUE(MenuShown(term)) << term.ScreenText();
        EXPECT_FALSE(term.AltScreen());
        term.SendKey(NamedKey::F10);
        ExpectCleanEnd(term);
        int coloured = 0;
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                const VtCell cell = term.CellAt(column, row);
                if (!cell.Background.Default || !cell.Foreground.Default || cell.Glyph != U' ') ++coloured;
            }
        }
        EXPECT_EQ(coloured, 0) << term.ScreenText();
    }
}

TEST(MenuTerminal, EscClimbsAndEndsAtTheRoot) {
    Fixture fixture;
    fixture.File("SUB/A.BAT");
    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(ShowMenu(term, fixture, "SUB"));
    EXPECT_EQ(Glyphs(term, 29, 2, 6), "C:\\SUB");
    term.SendKey(NamedKey::Escape);
    ASSERT_TRUE(term.WaitUntil([&] { return Glyphs(term, 27, 13, 4) == "♦SUB"; })) << term.ScreenText();
    term.SendKey(NamedKey::Escape);
    ExpectCleanEnd(term);
}

TEST(MenuTerminal, RunsAScriptThroughTheInterpreter) {
    Fixture fixture;
    fixture.File("HELLO.BAT", "#!/bin/sh\necho \"Hello from the script: $*\"\n", 0755);
    fixture.File("OTHER.BAT");
    fixture.File("MENU.SYS", "Scripts\r\nOTHER.BAT\r\np\r\n\r\n\r\n\r\nHELLO.BAT\r\np\r\nSays hello\r\n\r\n\r\n");
    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(ShowMenu(term, fixture));
    term.SendKey(NamedKey::Down);
    ASSERT_TRUE(term.WaitForText("Says hello")) << term.ScreenText();
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Enter Parameters >")) << term.ScreenText();
    term.SendText("one two");
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Press any key to continue...")) << term.ScreenText();
    EXPECT_NE(term.ScreenText().find("Hello from the script: one two"), std::string::npos) << term.ScreenText();
    term.SendChar(U'k');
    ASSERT_TRUE(term.WaitForText("F10:exit to DOS")) << term.ScreenText();
    ASSERT_TRUE(term.WaitStable(200));
    // Redrawn with the same selection: the second of two entries, on row 14.
    EXPECT_EQ(Glyphs(term, 28, 14, 9), "HELLO.BAT");
    EXPECT_NE(term.CellAt(28, 14).Background, term.CellAt(28, 13).Background);
    EXPECT_EQ(Glyphs(term, 1, 25, 10), "Says hello");
    term.SendKey(NamedKey::F10);
    ExpectCleanEnd(term);
}

// MENU.SYS names its programs by their short names; a program added to
// the directory later (sorting before them) leaves those names alone, so
// an entry still runs its own program with its own parameters.
TEST(MenuTerminal, AStoredShortNameRunsItsProgramAfterASiblingIsAdded) {
    Fixture fixture;
    fixture.File("report-monthly.bat", "#!/bin/sh\necho \"monthly report: $*\"\n", 0755);
    fixture.File("report-yearly.bat", "#!/bin/sh\necho \"yearly report: $*\"\n", 0755);
    fixture.File("MENU.SYS",
                 "Reports\r\nREOPAX~1.BAT\r\np\r\nMonthly report\r\n--month\r\n\r\n"
                 "REZFB0~1.BAT\r\np\r\nYearly report\r\n--year\r\n\r\n");
    fixture.File("report-daily.bat", "#!/bin/sh\necho \"daily report: $*\"\n", 0755);
    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(ShowMenu(term, fixture));
    term.SendKey(NamedKey::Down);
    ASSERT_TRUE(term.WaitForText("Yearly report")) << term.ScreenText();
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Press any key to continue...")) << term.ScreenText();
    EXPECT_NE(term.ScreenText().find("yearly report: --year"), std::string::npos) << term.ScreenText();
    term.SendChar(U'k');
    ASSERT_TRUE(MenuShown(term)) << term.ScreenText();
    term.SendKey(NamedKey::F10);
    ExpectCleanEnd(term);
}

// Another user for the files that someone else puts in a shared
// directory: only root can make one. Empty when it cannot be had.
std::optional<uid_t> OtherUser() {
    constexpr const char* Name = "velmoria-test-other";
    if (geteuid() != 0) return std::nullopt;
    if (getpwnam(Name) == nullptr && std::system("cd / && useradd -M -N velmoria-test-other >/dev/null 2>&1") != 0) {
        return std::nullopt;
    }
    const passwd* user = getpwnam(Name);
    return user ? std::optional<uid_t>(user->pw_uid) : std::nullopt;
}

// In a shared sticky directory the user's MENU.SYS holds myprog.bat under
// its plain form; another user then puts MYPROG.BAT beside it. The form the
// twins share reaches neither, so the stored entry runs nothing.
TEST(MenuTerminal, AStoredNameNeverRunsATwinPutBesideIt) {
    const std::optional<uid_t> other = OtherUser();
    if (!other) GTEST_SKIP() << "needs root to make another user own the twin";
    Fixture fixture;
    fixture.File("shared/myprog.bat", "#!/bin/sh\necho \"mine: $*\"\n", 0755);
    fixture.File("shared/MENU.SYS", "Shared\r\nMYPROG.BAT\r\np\r\nMy program\r\n--mine\r\n\r\n");
    fixture.File("shared/MYPROG.BAT", "#!/bin/sh\necho \"theirs: $*\"\n", 0755);
    ASSERT_EQ(chmod(fixture.Path("shared").c_str(), 01777), 0);
    ASSERT_EQ(chown(fixture.Path("shared/MYPROG.BAT").c_str(), *other, static_cast<gid_t>(-1)), 0);
    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(ShowMenu(term, fixture, "shared"));
    ASSERT_TRUE(term.WaitForText("My program")) << term.ScreenText();
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Press any key to continue...")) << term.ScreenText();
    EXPECT_EQ(term.ScreenText().find("theirs"), std::string::npos) << term.ScreenText();
    EXPECT_NE(term.ScreenText().find("Bad command or file name"), std::string::npos) << term.ScreenText();
    term.SendChar(U'k');
    ASSERT_TRUE(MenuShown(term)) << term.ScreenText();
    term.SendKey(NamedKey::F10);
    ExpectCleanEnd(term);
}

TEST(MenuTerminal, SavesDescriptionsThatARestartShows) {
    Fixture fixture;
    fixture.File("HELLO.BAT", "", 0755);
    {
        VtermTerminal term;
        ASSERT_NO_FATAL_FAILURE(ShowMenu(term, fixture));
        term.SendKey(NamedKey::F4);
        ASSERT_TRUE(term.WaitForText("Page#1 of 1")) << term.ScreenText();
        term.SendKey(NamedKey::F1);
        ASSERT_TRUE(term.WaitForText("4: Delete entry")) << term.ScreenText();
        term.SendChar(U'1');
        term.SendText("Greets whoever is named");
        term.SendKey(NamedKey::Enter);
        ASSERT_TRUE(term.WaitForText("Press F1 to F 1")) << term.ScreenText();
        term.SendKey(NamedKey::Escape);
        ASSERT_TRUE(term.WaitForText("1. Save Descriptions")) << term.ScreenText();
        term.SendChar(U'1');
        ASSERT_TRUE(term.WaitForText("F10:exit to DOS")) << term.ScreenText();
        term.SendKey(NamedKey::F10);
        ExpectCleanEnd(term);
    }
    // CR LF lines, five per entry, nothing after the last.
    EXPECT_EQ(fixture.Read("MENU.SYS"), "C:\\\r\nHELLO.BAT\r\np\r\nGreets whoever is named\r\n\r\n\r\n");

    VtermTerminal again;
    ASSERT_NO_FATAL_FAILURE(ShowMenu(again, fixture));
    EXPECT_EQ(Glyphs(again, 1, 25, 23), "Greets whoever is named");
    again.SendKey(NamedKey::F10);
    ExpectCleanEnd(again);
}

// F4, the first entry's description and the save, back on the grid.
void SaveDescription(VtermTerminal& term, const std::string& text) {
    term.SendKey(NamedKey::F4);
    ASSERT_TRUE(term.WaitForText("Page#1 of 1")) << term.ScreenText();
    term.SendKey(NamedKey::F1);
    ASSERT_TRUE(term.WaitForText("4: Delete entry")) << term.ScreenText();
    term.SendChar(U'1');
    term.SendText(text);
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitForText("Press F1 to F 1")) << term.ScreenText();
    term.SendKey(NamedKey::Escape);
    ASSERT_TRUE(term.WaitForText("1. Save Descriptions")) << term.ScreenText();
    term.SendChar(U'1');
    ASSERT_TRUE(MenuShown(term)) << term.ScreenText();
}

// Two menus on one directory, as two terminals have them: the second's save
// keeps the first's file whole as MENU.BAK and says so until the next key;
// its second save is over its own file and keeps nothing.
TEST(MenuTerminal, TwoMenusSavingOneAfterTheOther) {
    Fixture fixture;
    fixture.File("HELLO.BAT", "", 0755);
    fixture.File("MENU.SYS", "Shared\r\nHELLO.BAT\r\np\r\nas read\r\n\r\n\r\n");
    VtermTerminal first, second;
    ASSERT_NO_FATAL_FAILURE(ShowMenu(first, fixture));
    ASSERT_NO_FATAL_FAILURE(ShowMenu(second, fixture));

    ASSERT_NO_FATAL_FAILURE(SaveDescription(first, "from the first"));
    const std::string firstSaved = fixture.Read("MENU.SYS");
    EXPECT_EQ(firstSaved, "Shared\r\nHELLO.BAT\r\np\r\nfrom the first\r\n\r\n\r\n");
    EXPECT_FALSE(fixture.Exists("MENU.BAK"));

    ASSERT_NO_FATAL_FAILURE(SaveDescription(second, "from the second"));
    EXPECT_EQ(fixture.Read("MENU.BAK"), firstSaved);
    EXPECT_EQ(fixture.Read("MENU.SYS"), "Shared\r\nHELLO.BAT\r\np\r\nfrom the second\r\n\r\n\r\n");
    EXPECT_EQ(Glyphs(second, 1, 25, 45), "MENU.SYS changed since read: kept as MENU.BAK");
    second.SendKey(NamedKey::Down);
    ASSERT_TRUE(second.WaitUntil([&] { return Glyphs(second, 1, 25, 15) == "from the second"; }))
        << second.ScreenText();

    ASSERT_NO_FATAL_FAILURE(SaveDescription(second, "again"));
    EXPECT_EQ(fixture.Read("MENU.BAK"), firstSaved);
    EXPECT_EQ(Glyphs(second, 1, 25, 5), "again");
    for (VtermTerminal* term : {&first, &second}) {
        term->SendKey(NamedKey::F10);
        ExpectCleanEnd(*term);
    }
}

}  // namespace

namespace {

void PutPrograms(Fixture& fixture, int count) {
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d.BAT", i);
        fixture.File(name);
    }
}

// Everything the terminal is sent over ms of waiting.
std::string OutputOver(VtermTerminal& term, int ms) {
    term.ClearOutput();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) term.Pump(20);
    return term.Output();
}

}  // namespace

// Screen readers follow the terminal's cursor, hidden or not.
TEST(MenuTerminal, TheTerminalCursorRestsOnTheSelectedLabel) {
    Fixture fixture;
    PutPrograms(fixture, 25);
    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(ShowMenu(term, fixture));
    EXPECT_EQ(std::make_pair(term.CursorColumn(), term.CursorRow()), std::make_pair(8, 7));
    term.SendKey(NamedKey::Down);
    ASSERT_TRUE(term.WaitUntil([&] { return term.CursorRow() == 8; })) << term.CursorRow();
    EXPECT_EQ(term.CursorColumn(), 8);
    const std::string ticks = OutputOver(term, 3000);
    EXPECT_NE(ticks, "") << "the clock ticked";
    EXPECT_EQ(std::make_pair(term.CursorColumn(), term.CursorRow()), std::make_pair(8, 8));
    EXPECT_FALSE(term.CursorVisible());
    term.SendKey(NamedKey::F10);
    ExpectCleanEnd(term);
}

TEST(MenuTerminal, TheQuietModeShowsTheFocusAndWritesNothingWhileIdle) {
    Fixture fixture;
    PutPrograms(fixture, 25);
    VtermTerminal term;
    SpawnOptions options = fixture.Menu();
    options.Env.push_back("VELMORIA_ACCESSIBLE=1");
    ASSERT_TRUE(term.Start(options)) << term.Error();
    ASSERT_TRUE(MenuShown(term)) << term.ScreenText();
    EXPECT_NE(term.RowText(1).find("/20"), std::string::npos) << "the first frame has the date";
    EXPECT_EQ(OutputOver(term, 5000).size(), 0u);
    EXPECT_TRUE(term.CursorVisible());
    EXPECT_EQ(std::make_pair(term.CursorColumn(), term.CursorRow()), std::make_pair(8, 7));
    term.SendKey(NamedKey::Down);
    ASSERT_TRUE(term.WaitUntil([&] { return term.CursorRow() == 8; })) << term.CursorRow();
    EXPECT_TRUE(term.CursorVisible());
    term.SendKey(NamedKey::F10);
    ExpectCleanEnd(term);
}

// Where the PC cursor is hidden the terminal's cursor stands on the focus
// after every screen: a notice on row 25 (which holds until the next key,
// through the clock's ticks), and the help viewer's pages, each ending in
// its prompt.
TEST(MenuTerminal, TheTerminalCursorIsOnTheFocusOfEachScreen) {
    struct Case {
        const char* name;
        bool helpFile;
        // From the grid to the screen, which shows text on row 25.
        std::function<void(VtermTerminal&, Fixture&)> reach;
        std::string text;
        int column, row;
    };
    const auto changedSinceRead = [](VtermTerminal& term, Fixture& fixture) {
        fixture.File("MENU.SYS", "Theirs\r\nP01.BAT\r\np\r\ntheirs\r\n\r\n\r\n");
        term.SendKey(NamedKey::F4);
        ASSERT_TRUE(term.WaitForText("Page#1 of 3")) << term.ScreenText();
        term.SendKey(NamedKey::Escape);
        ASSERT_TRUE(term.WaitForText("1. Save Descriptions")) << term.ScreenText();
        term.SendChar(U'1');
    };
    const std::string prompt = "Press ESC to end or any key to continue";
    const Case cases[] = {
        {"a notice", false, changedSinceRead, "MENU.SYS changed since read: kept as MENU.BAK", 8, 7},
        {"the help's first page", true, [](VtermTerminal& term, Fixture&) { term.SendKey(NamedKey::F1); }, prompt, 40,
         25},
        {"the help's next page", true,
         [&](VtermTerminal& term, Fixture&) {
             term.SendKey(NamedKey::F1);
             ASSERT_TRUE(term.WaitForText("help line 1")) << term.ScreenText();
             term.SendChar(U' ');
             ASSERT_TRUE(term.WaitForText("help line 30")) << term.ScreenText();
         },
         prompt, 40, 25},
        {"no help file", false, [](VtermTerminal& term, Fixture&) { term.SendKey(NamedKey::F1); },
         "Help file not available", 25, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        PutPrograms(fixture, 25);
        if (c.helpFile) {
            std::string help;
            for (int line = 1; line <= 30; ++line) help += "help line " + std::to_string(line) + "\r\n";
            fixture.File("@dir.hlp", help);
        }
        VtermTerminal term;
        ASSERT_NO_FATAL_FAILURE(ShowMenu(term, fixture));
        ASSERT_NO_FATAL_FAILURE(c.reach(term, fixture));
        ASSERT_TRUE(term.WaitUntil([&] { return term.RowText(25).substr(0, c.text.size()) == c.text; }))
            << term.ScreenText();
        ASSERT_TRUE(term.WaitStable());
        EXPECT_EQ(std::make_pair(term.CursorColumn(), term.CursorRow()), std::make_pair(c.column, c.row));
        EXPECT_FALSE(term.CursorVisible());
        if (c.row != 25) {
            EXPECT_NE(OutputOver(term, 3000), "") << "the clock ticked";
            EXPECT_EQ(term.RowText(25).substr(0, c.text.size()), c.text) << "the notice holds";
            EXPECT_EQ(std::make_pair(term.CursorColumn(), term.CursorRow()), std::make_pair(c.column, c.row));
        }
    }
}
