// inventory in a real terminal: the dialogue for two drives and ESC, with
// the printer going to a file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e_paths.hpp"
#include "temp_tree.hpp"
#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

namespace fs = std::filesystem;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// inventory on the one drive D (the tree's "disk"), printing where lpt1
// says, told drive D and the title: its catalogue is under way.
void CatalogueDriveD(VtermTerminal& term, const TempTree& temp, const std::string& lpt1, const std::string& title) {
    ASSERT_TRUE(term.Start({.Path = ProgramPath("inventory"),
                            .Env = {"DOS_LPT1=" + lpt1, "DOS_DRIVES=D=" + temp.Path("disk")},
                            .Cwd = temp.Root()}))
        << term.Error();
    ASSERT_TRUE(term.WaitForText("Enter Drive:")) << term.ScreenText();
    term.SendText("d");
    ASSERT_TRUE(term.WaitForText("Enter Title:")) << term.ScreenText();
    term.SendText(title);
    term.SendKey(NamedKey::Enter);
}

TEST(InventoryEndToEnd, TwoDrivesThenEsc) {
    TempTree temp;
    temp.File("first/readme.txt", std::string(12, 'x'));
    temp.File("first/games/chess.exe", std::string(3000, 'x'));
    temp.File("second/data.dat", std::string(7, 'x'));

    VtermTerminal term;
    ASSERT_TRUE(term.Start({.Path = ProgramPath("inventory"),
                            .Env = {"DOS_LPT1=" + temp.Path("printer.prn"),
                                    "DOS_DRIVES=D=" + temp.Path("first") + ";E=" + temp.Path("second")},
                            .Cwd = temp.Root()}))
        << term.Error();
    ASSERT_TRUE(term.WaitForText("Enter Drive:")) << term.ScreenText();
    EXPECT_EQ(term.RowText(1), "Welcome to Cobbleroll");
    EXPECT_EQ(term.RowText(4), "Enter Drive:");

    term.SendText("1 d");  // only the letter is taken
    ASSERT_TRUE(term.WaitForText("Enter Title:")) << term.ScreenText();
    EXPECT_EQ(term.RowText(4), "Enter Drive:d");
    term.SendText("first disk");
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitUntil([&] { return term.RowText(6) == "Enter Drive:"; })) << term.ScreenText();
    EXPECT_EQ(term.RowText(5), "Enter Title:first disk");

    term.SendText("E");
    ASSERT_TRUE(term.WaitUntil([&] { return term.RowText(7) == "Enter Title:"; })) << term.ScreenText();
    term.SendText("second");
    term.SendKey(NamedKey::Enter);
    ASSERT_TRUE(term.WaitUntil([&] { return term.RowText(8) == "Enter Drive:"; })) << term.ScreenText();

    term.SendKey(NamedKey::Escape);
    const auto end = term.WaitExit();
    ASSERT_TRUE(end) << term.ScreenText();
    EXPECT_EQ(Describe(*end), "exit 0");
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
        << DescribeModeDifference(term.ModesBefore(), term.ModesNow());

    const std::string text = temp.Read("printer.prn");
    EXPECT_EQ(Count(text, "\x0F\x1B\x30\r\n"), 2u);
    EXPECT_EQ(Count(text, "\x0C\r\n\x12\x1B\x32\r\n"), 2u);
    EXPECT_EQ(text.substr(text.size() - 8), "\x0C\r\n\x12\x1B\x32\r\n");
    EXPECT_EQ(Count(text, "|  FIRST DISK "), 1u);
    EXPECT_EQ(Count(text, "|  SECOND "), 1u);
    EXPECT_EQ(Count(text, "|  GAMES "), 1u);
    EXPECT_EQ(Count(text, "CHESS.EXE      3000  "), 1u);
    EXPECT_EQ(Count(text, "DATA.DAT          7  "), 1u);
    // Each catalogue: opening codes, 38 frame lines, two code lines.
    EXPECT_EQ(Count(text, "\r\n"), 2u * (1 + 38 + 2));
}

// A catalogue of a large disk takes a while: Ctrl-C must end it there and
// then, not after the whole disk has been walked.
TEST(InventoryEndToEnd, CtrlCEndsALongCatalogue) {
    TempTree temp;
    for (int i = 0; i < 50; ++i) {
        for (int k = 0; k < 100; ++k) temp.Dir("disk/" + std::to_string(i) + "/" + std::to_string(k));
    }
    const std::string printer = temp.Path("printer.prn");

    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(CatalogueDriveD(term, temp, printer, ""));
    ASSERT_TRUE(term.WaitUntil([&] { return fs::exists(printer) && fs::file_size(printer) > 0; }));
    term.SendChar('c', Ctrl);
    const auto end = term.WaitExit();
    ASSERT_TRUE(end) << term.ScreenText();
    EXPECT_EQ(Describe(*end), "exit 255");
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()));
    EXPECT_EQ(Count(temp.Read("printer.prn"), "\x0C\r\n"), 0u) << "the walk ran to its end";
}

// Text without its blanks and line ends: a line longer than the screen is
// wide is found whole in the screen's rows (whose trailing blanks are cut).
std::string Unwrapped(const std::string& screen) {
    std::string text;
    for (char c : screen) {
        if (c != '\n' && c != ' ') text += c;
    }
    return text;
}

// inventory is the terminal's session leader here, as in a terminal
// window's "-e" or ssh: its end hangs up the terminal, and that must not cut
// a printer command short. ESC waits for the command, saying so on the normal
// screen; Ctrl-C in the wait ends the program and leaves the command to
// finish on its own. Either way the printout is complete.
TEST(InventoryEndToEnd, APrinterCommandOutlivesTheSessionsEnd) {
    const struct {
        const char* name;
        const char* delay;  // seconds before the command takes its input
        bool interrupt;     // Ctrl-C in the wait
    } cases[] = {{"waited for", "0.8", false}, {"left running", "1.5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree temp;
        temp.File("disk/readme.txt", std::string(12, 'x'));
        const std::string command = std::string("sleep ") + c.delay + "; cat > " + temp.Path("printed.prn");
        VtermTerminal term;
        ASSERT_NO_FATAL_FAILURE(CatalogueDriveD(term, temp, "|" + command, "disk"));
        ASSERT_TRUE(term.WaitUntil([&] { return term.RowText(6) == "Enter Drive:"; })) << term.ScreenText();
        term.SendKey(NamedKey::Escape);
        ASSERT_TRUE(term.WaitForText("(Ctrl-C leaves it running)...")) << term.ScreenText();
        auto shown = [&](const std::string& text) {
            return Unwrapped(term.ScreenText()).find(Unwrapped(text)) != std::string::npos;
        };
        EXPECT_TRUE(shown("Waiting for the printer command \"" + command + "\" to finish")) << term.ScreenText();
        EXPECT_FALSE(term.AltScreen()) << "told on the normal screen";
        if (c.interrupt) {
            term.SendChar('c', Ctrl);
            const std::string left = "^C\nThe printer command \"" + command + "\" is left running.";
            ASSERT_TRUE(term.WaitUntil([&] { return shown(left); })) << term.ScreenText();
            EXPECT_NE(term.ScreenText().find("^C\nThe printer command"), std::string::npos) << term.ScreenText();
        }
        const auto end = term.WaitExit();
        ASSERT_TRUE(end) << term.ScreenText();
        EXPECT_EQ(Describe(*end), "exit 0");
        EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
            << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
        const std::string closing = "\x0C\r\n\x12\x1B\x32\r\n";
        auto complete = [&] {
            const std::string text = temp.Read("printed.prn");
            return text.size() > closing.size() && text.substr(text.size() - closing.size()) == closing;
        };
        if (!c.interrupt) {
            EXPECT_TRUE(complete()) << "the program ended before its printout";
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!complete() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string text = temp.Read("printed.prn");
        EXPECT_TRUE(complete()) << text.size() << " bytes";
        EXPECT_EQ(Count(text, "\r\n"), 1u + 38 + 2);
        EXPECT_EQ(Count(text, "README.TXT"), 1u);
    }
}

// A command that fails after taking the catalogue is told, with its own
// last message, below the program's end.
TEST(InventoryEndToEnd, AFailingPrinterCommandIsReported) {
    TempTree temp;
    temp.File("disk/readme.txt", std::string(12, 'x'));
    const std::string command = "cat >" + temp.Path("printed.prn") + "; echo 'lp: printer offline' >&2; exit 3";
    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(CatalogueDriveD(term, temp, "|" + command, ""));
    ASSERT_TRUE(term.WaitUntil([&] { return term.RowText(6) == "Enter Drive:"; })) << term.ScreenText();
    term.SendKey(NamedKey::Escape);
    const auto end = term.WaitExit();
    ASSERT_TRUE(end) << term.ScreenText();
    EXPECT_EQ(Describe(*end), "exit 0");
    const std::string screen = term.ScreenText();
    const std::string report = "The printer command \"" + command + "\" failed with exit status 3.";
    EXPECT_NE(Unwrapped(screen).find(Unwrapped(report)), std::string::npos) << screen;
    EXPECT_NE(screen.find("\nlp: printer offline\n"), std::string::npos) << screen;
    EXPECT_GT(fs::file_size(temp.Path("printed.prn")), 0u);
}

// A catalogue with subdirectories leaves the read-ahead threads behind; a
// Ctrl-C in the wait for the printer command must still reach the program,
// every time, not only when no such thread happened to take it.
TEST(InventoryEndToEnd, CtrlCInThePrinterWaitAfterSubdirectoriesEndsTheProgram) {
    TempTree temp;
    for (int i = 0; i < 12; ++i) {
        for (int k = 0; k < 3; ++k) temp.File("disk/d" + std::to_string(i) + "/s" + std::to_string(k) + "/f.txt", "x");
    }
    const std::string command = "sleep 5; cat > " + temp.Path("printed.prn");
    for (int attempt = 1; attempt <= 20; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        VtermTerminal term;
        ASSERT_NO_FATAL_FAILURE(CatalogueDriveD(term, temp, "|" + command, "disk"));
        ASSERT_TRUE(term.WaitUntil([&] { return term.RowText(6) == "Enter Drive:"; })) << term.ScreenText();
        term.SendKey(NamedKey::Escape);
        ASSERT_TRUE(term.WaitForText("(Ctrl-C leaves it running)...")) << term.ScreenText();
        term.SendChar('c', Ctrl);
        // Well before the command's own end, which would end the wait anyway.
        const auto end = term.WaitExit(2500);
        ASSERT_TRUE(end) << "Ctrl-C was lost\n" << term.ScreenText();
        EXPECT_EQ(Describe(*end), "exit 0");
        EXPECT_NE(Unwrapped(term.ScreenText()).find("isleftrunning."), std::string::npos) << term.ScreenText();
    }
}

}  // namespace
