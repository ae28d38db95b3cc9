// inventory keeping its catalogue while it prints, on a real terminal, and
// the kept file opened by the disk-usage browser it is meant for, and found
// again by catalogue.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e_paths.hpp"
#include "shell_run.hpp"
#include "temp_tree.hpp"
#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

TEST(CatalogueEndToEnd, AKeptCatalogueOpensInTheBrowserAndIsFound) {
    const std::string browser = Shell("command -v ncdu");
    if (browser.empty()) GTEST_SKIP() << "ncdu is not installed";
    TempTree temp;
    temp.File("disk/readme.txt", std::string(12, 'x'));
    temp.File("disk/games/chess.exe", std::string(30000, 'x'));
    temp.Dir("keep");
    {
        VtermTerminal term;
        ASSERT_TRUE(term.Start({.Path = ProgramPath("inventory"),
                                .Env = {"DOS_LPT1=" + temp.Path("printer.prn"), "DOS_DRIVES=D=" + temp.Path("disk"),
                                        "INVENTORY_KEEP=" + temp.Path("keep")},
                                .Cwd = temp.Root()}))
            << term.Error();
        ASSERT_TRUE(term.WaitForText("Enter Drive:"));
        term.SendText("d");
        ASSERT_TRUE(term.WaitForText("Enter Title:")) << term.ScreenText();
        term.SendText("games");
        term.SendKey(NamedKey::Enter);
        ASSERT_TRUE(term.WaitUntil([&] { return term.RowText(6) == "Enter Drive:"; })) << term.ScreenText();
        term.SendKey(NamedKey::Escape);
        const auto end = term.WaitExit();
        ASSERT_TRUE(end) << term.ScreenText();
    }
    std::string kept;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path("keep"))) kept = entry.path().string();
    ASSERT_FALSE(kept.empty());

    VtermTerminal term;
    ASSERT_TRUE(term.Start({.Path = browser.substr(0, browser.size() - 1), .Args = {"-f", kept}, .Cwd = temp.Root()}))
        << term.Error();
    ASSERT_TRUE(term.WaitForText("--- " + temp.Path("disk"))) << term.ScreenText();
    ASSERT_TRUE(term.WaitForText("/games")) << term.ScreenText();
    EXPECT_NE(term.ScreenText().find("readme.txt"), std::string::npos) << term.ScreenText();
    term.SendText("q");
    EXPECT_TRUE(term.WaitExit());

    const std::string hits =
        Shell("INVENTORY_KEEP='" + temp.Path("keep") + "' " + ProgramPath("catalogue") + " find 'chess.*'");
    EXPECT_NE(hits.find("\tD:\\GAMES\\CHESS.EXE\t" + temp.Path("disk") + "/games/chess.exe\t30000\t"),
              std::string::npos)
        << hits;
}

}  // namespace
