// inventory in a real terminal: the dialogue for two drives and ESC, with
// the printer going to a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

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

// Text without its blanks and line ends: a line longer than the screen is
// wide is found whole in the screen's rows (whose trailing blanks are cut).
std::string Unwrapped(const std::string& screen) {
    std::string text;
    for (char c : screen) {
        if (c != '\n' && c != ' ') text += c;
    }
    return text;
}

const std::string OpeningCodes = "\x0F\x1B\x30\r\n";
const std::string ClosingCodes = "\x0C\r\n\x12\x1B\x32\r\n";
const std::string Border = "+" + std::string(87, '-') + "+\r\n";

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A disk of count directories: its catalogue is about count * 91 bytes.
void ManyDirectories(const TempTree& temp, const std::string& disk, int count) {
    for (int i = 0; i < count; ++i) temp.Dir(disk + "/" + std::to_string(i / 100) + "/" + std::to_string(i % 100));
}

// A catalogue of a large disk takes a while: Ctrl-C must end it there and
// then, not after the whole disk has been walked. The cut catalogue still
// ends with the codes every catalogue ends with, so the next run's starts
// on a new page in the print it expects.
TEST(InventoryEndToEnd, CtrlCEndsALongCatalogueOnANewPage) {
    TempTree temp;
    ManyDirectories(temp, "disk", 5000);
    temp.File("small/readme.txt", std::string(12, 'x'));
    const std::string printer = temp.Path("printer.prn");

    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(CatalogueDriveD(term, temp, printer, ""));
    ASSERT_TRUE(term.WaitUntil([&] { return fs::exists(printer) && fs::file_size(printer) > 0; }));
    term.SendChar('c', Ctrl);
    const auto end = term.WaitExit();
    ASSERT_TRUE(end) << term.ScreenText();
    EXPECT_EQ(Describe(*end), "exit 255");
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()));
    const std::string cut = temp.Read("printer.prn");
    EXPECT_EQ(Count(cut, Border), 1u) << "the walk ran to its end";
    EXPECT_TRUE(EndsWith(cut, "|\r\n" + ClosingCodes)) << "whole rows, then the closing codes";

    VtermTerminal next;
    ASSERT_TRUE(next.Start({.Path = ProgramPath("inventory"),
                            .Env = {"DOS_LPT1=" + printer, "DOS_DRIVES=E=" + temp.Path("small")},
                            .Cwd = temp.Root()}))
        << next.Error();
    ASSERT_TRUE(next.WaitForText("Enter Drive:")) << next.ScreenText();
    next.SendText("e");
    ASSERT_TRUE(next.WaitForText("Enter Title:")) << next.ScreenText();
    next.SendText("next");
    next.SendKey(NamedKey::Enter);
    ASSERT_TRUE(next.WaitUntil([&] { return next.RowText(6) == "Enter Drive:"; })) << next.ScreenText();
    next.SendKey(NamedKey::Escape);
    ASSERT_TRUE(next.WaitExit());
    const std::string both = temp.Read("printer.prn");
    ASSERT_GT(both.size(), cut.size());
    EXPECT_EQ(both.substr(0, cut.size()), cut);
    const std::string second = both.substr(cut.size());
    EXPECT_EQ(second.substr(0, OpeningCodes.size() + Border.size()), OpeningCodes + Border);
    EXPECT_EQ(Count(second, "README.TXT"), 1u);
    EXPECT_TRUE(EndsWith(second, Border + ClosingCodes));
}

// A printer that stops taking bytes (a command that does not read, a FIFO
// whose reader stopped) holds a catalogue larger than what it buffers:
// Ctrl-C, typed as a signal or as a key, and SIGTERM still end the program
// at once with the terminal restored, and a command is left running.
TEST(InventoryEndToEnd, AStalledPrinterDoesNotHoldTheProgram) {
    TempTree temp;
    ManyDirectories(temp, "disk", 1500);
    temp.Fifo("printer.fifo");
    const std::string pidFile = temp.Path("command.pid");
    const std::string command = "echo $$ > " + pidFile + "; exec sleep 1000";
    struct Case {
        const char* Name;
        std::string Printer;
        bool KeyboardBreak;  // no controlling terminal: Ctrl-C comes as a key
        int Signal;          // 0: Ctrl-C
        const char* End;
    };
    const Case cases[] = {
        {"a command that does not read, Ctrl-C", "|" + command, false, 0, "exit 255"},
        {"a command that does not read, Ctrl-C as a key", "|" + command, true, 0, "exit 255"},
        {"a FIFO that is not read, Ctrl-C as a key", temp.Path("printer.fifo"), true, 0, "exit 255"},
        {"a FIFO that is not read, SIGTERM", temp.Path("printer.fifo"), false, SIGTERM, "signal 15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        unlink(pidFile.c_str());
        // A reader that never reads: the writes fill the FIFO and then wait.
        const int reader = open(temp.Path("printer.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        VtermTerminal term;
        ASSERT_TRUE(term.Start({.Path = ProgramPath("inventory"),
                                .Env = {"DOS_LPT1=" + c.Printer, "DOS_DRIVES=D=" + temp.Path("disk")},
                                .Cwd = temp.Root(),
                                .NoControllingTerminal = c.KeyboardBreak}))
            << term.Error();
        ASSERT_TRUE(term.WaitForText("Enter Drive:")) << term.ScreenText();
        term.SendText("d");
        ASSERT_TRUE(term.WaitForText("Enter Title:")) << term.ScreenText();
        term.SendKey(NamedKey::Enter);
        // The catalogue is well past what the printer holds by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(term.Running());
        if (c.Signal != 0) {
            term.SendSignal(c.Signal);
        } else {
            term.SendChar('c', Ctrl);
        }
        const auto end = term.WaitExit();
        close(reader);
        const std::string pid = temp.Read("command.pid");
        if (!pid.empty()) kill(std::stoi(pid), SIGKILL);
        ASSERT_TRUE(end) << "the program is stuck: " << term.ScreenText();
        EXPECT_EQ(Describe(*end), c.End);
        EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
            << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
        if (c.Printer[0] == '|') {
            EXPECT_FALSE(pid.empty()) << "the command did not start";
            const std::string left = "The printer command \"" + command + "\" is left running.";
            EXPECT_NE(Unwrapped(term.ScreenText()).find(Unwrapped(left)), std::string::npos) << term.ScreenText();
        }
    }
}

// Two catalogues printed into one printer file at once come out one after
// the other, each whole; between catalogues (at "Enter Drive:") the file is
// free.
TEST(InventoryEndToEnd, TwoCataloguesIntoOneFileFollowEachOther) {
    TempTree temp;
    ManyDirectories(temp, "disk", 5000);
    const std::string printer = temp.Path("printer.prn");
    VtermTerminal first, second;
    for (VtermTerminal* term : {&first, &second}) {
        ASSERT_TRUE(term->Start({.Path = ProgramPath("inventory"),
                                 .Env = {"DOS_LPT1=" + printer, "DOS_DRIVES=D=" + temp.Path("disk")},
                                 .Cwd = temp.Root()}))
            << term->Error();
        ASSERT_TRUE(term->WaitForText("Enter Drive:")) << term->ScreenText();
        term->SendText("d");
        ASSERT_TRUE(term->WaitForText("Enter Title:")) << term->ScreenText();
    }
    first.SendText("first");
    second.SendText("second");
    first.SendKey(NamedKey::Enter);
    second.SendKey(NamedKey::Enter);
    for (VtermTerminal* term : {&first, &second}) {
        ASSERT_TRUE(term->WaitUntil([&] { return term->RowText(6) == "Enter Drive:"; }, 20000)) << term->ScreenText();
    }
    const int fd = open(printer.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "a program at its prompt holds the printer file";
    close(fd);
    for (VtermTerminal* term : {&first, &second}) {
        term->SendKey(NamedKey::Escape);
        ASSERT_TRUE(term->WaitExit());
    }

    const std::string text = temp.Read("printer.prn");
    ASSERT_EQ(Count(text, OpeningCodes), 2u);
    const std::size_t split = text.find(OpeningCodes, 1);
    ASSERT_NE(split, std::string::npos);
    std::string catalogues[2] = {text.substr(0, split), text.substr(split)};
    for (std::string& catalogue : catalogues) {
        EXPECT_EQ(catalogue.find(OpeningCodes), 0u);
        EXPECT_TRUE(EndsWith(catalogue, Border + ClosingCodes));
        EXPECT_EQ(Count(catalogue, "|  FIRST ") + Count(catalogue, "|  SECOND "), 1u);
        // Apart from its title line (and the free space on it) each is the same catalogue.
        const std::size_t title = catalogue.find("\r\n", OpeningCodes.size() + Border.size());
        catalogue.erase(OpeningCodes.size() + Border.size(), title - OpeningCodes.size() - Border.size());
    }
    EXPECT_EQ(catalogues[0].size(), catalogues[1].size());
    EXPECT_TRUE(catalogues[0] == catalogues[1]) << "the catalogues are mixed";
}

// The README's recipe as written, the suite's folder not on PATH: printout
// is found. A printer command that cannot start says why, in its own words,
// under every catalogue it failed, not only at the program's end.
TEST(InventoryEndToEnd, APrinterCommandFindsTheSuitesPrograms) {
    struct Case {
        const char* Command;
        int Failures;  // "Printer error" lines after two catalogues
    };
    const Case cases[] = {{"printout -o catalogue.pdf", 0}, {"no-such-printer-program", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Command);
        TempTree temp;
        temp.File("disk/readme.txt", std::string(12, 'x'));
        VtermTerminal term;
        ASSERT_TRUE(term.Start(
            {.Path = ProgramPath("inventory"),
             .Env = {"DOS_LPT1=|" + std::string(c.Command), "DOS_DRIVES=D=" + temp.Path("disk"), "PATH=/usr/bin:/bin"},
             .Cwd = temp.Root()}))
            << term.Error();
        for (int catalogue = 1; catalogue <= 2; ++catalogue) {
            ASSERT_TRUE(term.WaitUntil([&] { return Count(term.ScreenText(), "Enter Drive:") == 1u * catalogue; }))
                << term.ScreenText();
            term.SendText("d");
            ASSERT_TRUE(term.WaitUntil([&] { return Count(term.ScreenText(), "Enter Title:") == 1u * catalogue; }))
                << term.ScreenText();
            term.SendKey(NamedKey::Enter);
        }
        ASSERT_TRUE(term.WaitUntil([&] { return Count(term.ScreenText(), "Enter Drive:") == 3u; }))
            << term.ScreenText();
        const std::string screen = Unwrapped(term.ScreenText());
        // The shell's own words for a program it cannot find.
        const std::string failure = "Printererror160onLPT1(|" + Unwrapped(c.Command) + ":sh:";
        EXPECT_EQ(Count(screen, "Printer"), 1u * c.Failures) << term.ScreenText();
        EXPECT_EQ(Count(screen, failure), 1u * c.Failures) << term.ScreenText();
        EXPECT_EQ(Count(screen, "notfound):thecataloguewasnotprintedinfull."), 1u * c.Failures) << term.ScreenText();
        term.SendKey(NamedKey::Escape);
        const auto end = term.WaitExit(10000);
        ASSERT_TRUE(end) << term.ScreenText();
        EXPECT_EQ(Describe(*end), "exit 0");
        if (c.Failures == 0) {
            EXPECT_EQ(temp.Read("catalogue.pdf").substr(0, 5), "%PDF-") << "written where the program started";
        }
    }
}

// inventory is the terminal's session leader here, as in a terminal
// window's "-e" or ssh: its end hangs up the terminal, and that must not cut
// a printer command short. ESC waits for the command, saying so on the normal
// screen; Ctrl-C in the wait ends the program and leaves the command to
// finish on its own. Either way the printout is complete.
TEST(InventoryEndToEnd, APrinterCommandOutlivesTheSessionsEnd) {
    const struct {
        const char* name;
        // Seconds before the command takes its input: longer than the end of
        // a catalogue waits for a command to take what it was sent.
        const char* delay;
        bool interrupt;  // Ctrl-C in the wait
    } cases[] = {{"waited for", "1.5", false}, {"left running", "2.5", true}};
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

namespace {

// The screen of one catalogue of drive D titled "x", back at the prompt.
std::string ScreenAfterOneCatalogue() {
    return "Welcome to Cobbleroll\n\n\nEnter Drive:d\nEnter Title:x\nEnter Drive:\n" + std::string(19, '\n');
}

bool IsProgressLine(const std::string& row) {
    const std::size_t counted = row.find(" directories, ");
    return !row.empty() && row[0] >= '1' && row[0] <= '9' && counted != std::string::npos &&
           row.find(" lines printed: D:\\", counted) != std::string::npos;
}

}  // namespace

// A printer that takes its input late holds the catalogue for seconds: the
// line below the title prompt shows how far it has got while it waits, and
// the screen after it is the one without it.
TEST(InventoryEndToEnd, ALongCatalogueShowsItsProgressAndErasesIt) {
    TempTree temp;
    // About 270 KB of catalogue: more than the two waits of the printer
    // and what the pipe holds between them.
    ManyDirectories(temp, "disk", 3000);
    const std::string printer = "|sleep 1.5; head -c 70000 >/dev/null; sleep 3; cat >/dev/null";
    VtermTerminal term;
    ASSERT_NO_FATAL_FAILURE(CatalogueDriveD(term, temp, printer, "x"));
    ASSERT_TRUE(term.WaitUntil([&] { return IsProgressLine(term.RowText(6)); }, 10000)) << term.ScreenText();
    EXPECT_LE(term.RowText(6).size(), 79u);
    EXPECT_EQ(term.CellAt(1, 6).Background, term.CellAt(1, 5).Background) << "in the screen colour";
    EXPECT_EQ(term.CellAt(1, 6).Foreground, term.CellAt(1, 5).Foreground) << "in the screen colour";
    ASSERT_TRUE(term.WaitUntil([&] { return term.RowText(6) == "Enter Drive:"; }, 20000)) << term.ScreenText();
    EXPECT_EQ(term.ScreenText(), ScreenAfterOneCatalogue());
    EXPECT_EQ(term.CursorColumn(), 13);
    EXPECT_EQ(term.CursorRow(), 6);
    term.SendKey(NamedKey::Escape);
    ASSERT_TRUE(term.WaitExit(10000));
}

// A catalogue done within a second sends the terminal nothing of its own:
// a small tree's run is byte for byte that of an empty disk.
TEST(InventoryEndToEnd, AShortCatalogueSendsNoProgress) {
    TempTree small;
    small.File("disk/readme.txt", std::string(12, 'x'));
    small.File("disk/games/chess.exe", std::string(3000, 'x'));
    TempTree empty;
    empty.Dir("disk");
    std::string output[2];
    for (const TempTree* temp : {&small, &empty}) {
        VtermTerminal term;
        ASSERT_NO_FATAL_FAILURE(CatalogueDriveD(term, *temp, temp->Path("printer.prn"), "x"));
        ASSERT_TRUE(term.WaitUntil([&] { return term.RowText(6) == "Enter Drive:"; })) << term.ScreenText();
        EXPECT_EQ(term.ScreenText(), ScreenAfterOneCatalogue());
        term.SendKey(NamedKey::Escape);
        ASSERT_TRUE(term.WaitExit());
        output[temp == &small ? 0 : 1] = term.Output();
    }
    EXPECT_EQ(output[0].find("printed: D:"), std::string::npos);
    EXPECT_TRUE(output[0] == output[1]) << "the small tree's catalogue sent more";
}
