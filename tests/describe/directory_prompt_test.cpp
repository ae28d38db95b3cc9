#include "directory_prompt.hpp"

#include <gtest/gtest.h>

#include "describe_fixture.hpp"
#include "headless_console.hpp"

using namespace velmoria;

namespace {

struct AnswerCase {
    std::string answer;
    std::string listPath;
    std::string searchPattern;
};

TEST(DescribeDirectoryPrompt, AnswerGivesListPathAndSearchPattern) {
    const std::string d54(54, 'd');
    const AnswerCase cases[] = {
        {"*", "C:\\", "C:\\*.*"},
        {"", "C:\\", "C:\\*.*"},
        {"  \\ \\", "C:\\", "C:\\*.*"},
        {" \\main", "C:\\main\\", "C:\\main\\*.*"},
        {"\\\\main", "C:\\main\\", "C:\\main\\*.*"},
        {"main\\", "C:\\main\\\\", "C:\\main\\\\*.*"},
        {"main\\submain  ", "C:\\main\\submain  \\", "C:\\main\\submain  \\*.*"},
        // ListPath of 58 characters: the pattern loses its last "*".
        {d54, "C:\\" + d54 + "\\", "C:\\" + d54 + "\\*."},
        // Only the first 60 typed characters count, and ListPath keeps 60.
        {std::string(70, 'e'), "C:\\" + std::string(57, 'e'), "C:\\" + std::string(57, 'e')},
    };
    TempTree drive;
    for (const auto& c : cases) {
        HeadlessBackend backend(StartKeys(c.answer));
        Console console(backend, ConsoleMode::FullScreen);
        TestDos dos(drive);
        DescribeProgram program;
        AskDirectory(program, console, dos);
        EXPECT_EQ(program.ListPath.str(), c.listPath) << '"' << c.answer << '"';
        EXPECT_EQ(program.SearchPattern.str(), c.searchPattern) << '"' << c.answer << '"';
    }
}

struct DriveCase {
    const char* name;
    int drives;
    KeyScript keys;
    char letter;
};

TEST(DescribeDirectoryPrompt, DriveKeysAreReadOneByteAtATime) {
    const DriveCase cases[] = {
        {"lower case", 5, {Key('c')}, 'C'},
        {"past the last drive, digit and Enter ignored", 5, {Key('F'), Key('1'), Enter(), Key('b')}, 'B'},
        {"Left arrow's scan code is a K", 11, {Ext(PcScan::Left)}, 'K'},
        {"scan code past the last drive ignored", 5, {Ext(PcScan::Left), Key('e')}, 'E'},
    };
    TempTree drive;
    for (const auto& c : cases) {
        KeyScript keys = c.keys;
        keys.Add(Enter());
        HeadlessBackend backend(keys);
        Console console(backend, ConsoleMode::FullScreen);
        DosTweaks tweaks;
        tweaks.Drives = c.drives;
        TestDos dos(drive, tweaks);
        DescribeProgram program;
        AskDirectory(program, console, dos);
        EXPECT_EQ(program.DriveLetter, c.letter) << c.name;
        const std::string last(1, static_cast<char>('A' + c.drives - 1));
        EXPECT_EQ(RowText(console.Cells(), 1, 1, 24), "Select Drive (A .. " + last + "): " + c.letter) << c.name;
    }
}

TEST(DescribeDirectoryPrompt, PromptsStandOnLinesOfTheirOwn) {
    TempTree drive;
    HeadlessBackend backend(StartKeys("sub"));
    Console console(backend, ConsoleMode::FullScreen);
    TestDos dos(drive);
    DescribeProgram program;
    AskDirectory(program, console, dos);
    EXPECT_EQ(RowText(console.Cells(), 2, 1, 73),
              "Please enter directory name if a Sub-Directory Required (eg main\\submain)");
    EXPECT_EQ(RowText(console.Cells(), 3, 1, 34), "For ROOT Directory Enter \"*\" :sub ");
    EXPECT_EQ(console.CursorRow(), 4);
}

}  // namespace
