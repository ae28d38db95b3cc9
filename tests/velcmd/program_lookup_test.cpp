#include "program_lookup.hpp"

#include <gtest/gtest.h>

#include "linux/dos/linux_dos.hpp"
#include "linux_dos_names.hpp"
#include "temp_tree.hpp"

using namespace velmoria;

namespace {

TEST(ProgramLookup, DosNamesThenHostSearchPath) {
    TempTree tree;
    tree.File("WORK/CHESS.EXE", "", 0755);
    tree.File("WORK/GAME.COM", "", 0755);
    tree.File("WORK/GAME.EXE", "", 0755);
    tree.File("WORK/GAME.BAT", "", 0755);
    tree.File("WORK/ONLY.BAT", "", 0755);
    tree.File("WORK/ONLY.EXE", "", 0755);
    tree.File("WORK/Start The Game.bat", "", 0755);
    tree.File("WORK/DATA.TXT", "");
    tree.Dir("WORK/SUBDIR.EXE");
    tree.File("BIN/TOOL.COM", "", 0755);
    tree.File("path1/vim", "", 0755);
    tree.File("path1/notexec", "");
    tree.File("path2/notexec", "", 0755);
    tree.File("path2/Mixed", "", 0755);

    LinuxDosConfig config;
    config.Drives = "C=" + tree.Root();
    config.StartDirectory = tree.Path("WORK");
    LinuxDos dos(config);
    LinuxDosNames names(dos);
    const std::string searchPath = tree.Path("path1") + "::" + tree.Path("path2");

    const struct {
        const char* word;
        const char* found;  // relative to the tree; "" when nothing is found
    } cases[] = {
        {"CHESS.EXE", "WORK/CHESS.EXE"},
        {"chess.exe", "WORK/CHESS.EXE"},
        {"CHESS", "WORK/CHESS.EXE"},
        {"GAME", "WORK/GAME.COM"},
        {"ONLY", "WORK/ONLY.EXE"},
        {"GAME.BAT", "WORK/GAME.BAT"},
        {"ST59CP~1.BAT", "WORK/Start The Game.bat"},
        {"DATA.TXT", "WORK/DATA.TXT"},  // found; running it is refused later
        {"..\\BIN\\TOOL.COM", "BIN/TOOL.COM"},
        {"..\\BIN\\TOOL", "BIN/TOOL.COM"},
        {"C:\\BIN\\TOOL", "BIN/TOOL.COM"},
        {"SUBDIR.EXE", ""},
        {"VIM", "path1/vim"},
        {"vim", "path1/vim"},
        {"notexec", "path2/notexec"},
        {"Mixed", "path2/Mixed"},
        {"MIXED", ""},
        {"..\\VIM", ""},
        {"NOPE.EXE", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string found = FindProgram(c.word, names, searchPath);
        EXPECT_EQ(found, *c.found ? tree.Path(c.found) : "");
    }
}

}  // namespace
