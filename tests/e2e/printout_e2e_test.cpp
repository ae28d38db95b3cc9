// inventory's catalogues through printout: piped straight into it as the
// printer command, and printed to a file that printout reads afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_paths.hpp"
#include "temp_tree.hpp"
#include "vterm_terminal.hpp"

namespace {

std::string Shell(const std::string& command) {
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, got);
    pclose(pipe);
    return out;
}

bool HavePoppler() { return std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0; }

// Two small drives, "first" with a folder in it.
void MakeTwoDrives(const TempTree& temp) {
    temp.File("first/readme.txt", std::string(12, 'x'));
    temp.File("first/games/chess.exe", std::string(3000, 'x'));
    temp.File("second/data.dat", std::string(7, 'x'));
}

// Catalogues of the two drives in one run, the printer going where lpt1 says.
void CatalogueTwoDrives(const TempTree& temp, const std::string& lpt1) {
    VtermTerminal term;
    ASSERT_TRUE(
        term.Start({.Path = ProgramPath("inventory"),
                    .Env = {"DOS_LPT1=" + lpt1, "DOS_DRIVES=D=" + temp.Path("first") + ";E=" + temp.Path("second")},
                    .Cwd = temp.Root()}))
        << term.Error();
    for (const char* drive : {"d", "e"}) {
        ASSERT_TRUE(term.WaitUntil([&] { return term.ScreenText().find("Enter Drive:") != std::string::npos; }));
        term.SendText(drive);
        ASSERT_TRUE(term.WaitForText("Enter Title:")) << term.ScreenText();
        term.SendText(std::string("disk ") + drive);
        term.SendKey(NamedKey::Enter);
    }
    ASSERT_TRUE(term.WaitUntil([&] { return term.RowText(8) == "Enter Drive:"; })) << term.ScreenText();
    term.SendKey(NamedKey::Escape);
    const auto end = term.WaitExit();
    ASSERT_TRUE(end) << term.ScreenText();
    EXPECT_EQ(Describe(*end), "exit 0");
}

void ExpectCatalogues(const std::string& pdf) {
    EXPECT_NE(Shell("pdfinfo '" + pdf + "'").find("Pages:           2"), std::string::npos);
    // At the printer's own size on letter, one text column is one condensed
    // cell: the frame comes back with every column in place, after the
    // quarter-inch margin.
    const std::string text = Shell("pdftotext -layout -fixed 4.2 '" + pdf + "' -");
    const std::string border = "    +" + std::string(87, '-') + "+";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    size_t borders = 0;
    for (const std::string& line : lines) borders += line == border || line == "\f" + border;
    EXPECT_EQ(borders, 4u) << text;
    EXPECT_NE(text.find("    |  DISK D "), std::string::npos) << text;
    EXPECT_NE(text.find("    |  DISK E "), std::string::npos) << text;
    EXPECT_NE(text.find("\n    |  GAMES" + std::string(80, ' ') + "|\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    |   CHESS.EXE      3000" + std::string(65, ' ') + "|\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    |   DATA.DAT          7" + std::string(65, ' ') + "|\n"), std::string::npos) << text;
}

TEST(PrintoutEndToEnd, InventoryPipedIntoPrintout) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/test.sh installs it)";
    TempTree temp;
    MakeTwoDrives(temp);
    const std::string pdf = temp.Path("x.pdf");
    // inventory waits for its printer command: the document is complete
    // when it has ended.
    CatalogueTwoDrives(temp, "|'" + ProgramPath("printout") + "' --paper letter --actual-size -o '" + pdf + "'");
    ExpectCatalogues(pdf);
}

TEST(PrintoutEndToEnd, PrinterFileReadAfterwards) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/test.sh installs it)";
    TempTree temp;
    MakeTwoDrives(temp);
    const std::string printer = temp.Path("LPT1.PRN");
    CatalogueTwoDrives(temp, printer);
    const std::string pdf = temp.Path("x.pdf");
    ASSERT_EQ(std::system(
                  ("'" + ProgramPath("printout") + "' --paper letter --actual-size -o '" + pdf + "' '" + printer + "'")
                      .c_str()),
              0);
    ExpectCatalogues(pdf);
    const std::string text = Shell("'" + ProgramPath("printout") + "' --text '" + printer + "'");
    EXPECT_NE(text.find("\n|   CHESS.EXE      3000"), std::string::npos) << text;
    EXPECT_NE(text.find("\f\n"), std::string::npos);
}

}  // namespace
