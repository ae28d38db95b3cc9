#include "run_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "describe_fixture.hpp"

using namespace velmoria;

namespace {

TEST(ListedFilePath, ThePathNeverTheNameAlone) {
    struct Case {
        const char* what;
        const char* listPath;
        int currentDrive;
        const char* currentDirectory;
        const char* expected;
    };
    const std::string deep = "C:\\" + std::string(8, 'D') + "\\" + std::string(8, 'E') + "\\";
    const Case cases[] = {
        {"below the current directory", "C:\\SUB\\", 2, "", "SUB\\HELLO.BAT"},
        {"the current directory itself", "C:\\SUB\\", 2, "SUB", ".\\HELLO.BAT"},
        {"the root as the current directory", "C:\\", 2, "", ".\\HELLO.BAT"},
        {"beside the current directory", "C:\\SUB\\", 2, "OTHER", "C:\\SUB\\HELLO.BAT"},
        {"above the current directory", "C:\\", 2, "SUB", "C:\\HELLO.BAT"},
        {"a prefix of a name is no directory", "C:\\SUBWAY\\", 2, "SUB", "C:\\SUBWAY\\HELLO.BAT"},
        {"another drive", "D:\\SUB\\", 2, "SUB", "D:\\SUB\\HELLO.BAT"},
        {"typed in lower case", "c:\\sub\\deeper\\", 2, "SUB", "deeper\\HELLO.BAT"},
        {"deep below the current directory", deep.c_str(), 2, "DDDDDDDD", "EEEEEEEE\\HELLO.BAT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListedFilePath(c.listPath, "HELLO.BAT", c.currentDrive, c.currentDirectory), c.expected) << c.what;
    }
}

// RETURN runs the selected file wherever describe was started: the command
// names it by its path, so the interpreter looks nowhere else.
TEST(RunFileEntry, ReturnRunsTheListedFileFromAnyDirectory) {
    struct Case {
        const char* startIn;
        const char* answer;
        const char* command;
    };
    const Case cases[] = {
        {"", "SUB", "/C SUB\\HELLO.BAT a b"},
        {"OTHER", "SUB", "/C C:\\SUB\\HELLO.BAT a b"},
        {"SUB", "SUB", "/C .\\HELLO.BAT a b"},
        {"SUB", "*", "/C C:\\HELLO.BAT a b"},
        {"", "My Programs", "/C \"My Programs\\HELLO.BAT\" a b"},
        {"OTHER", "A<B|C>D", "/C \"C:\\A<B|C>D\\HELLO.BAT\" a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("from '") + c.startIn + "' listing " + c.answer);
        TempTree drive;
        drive.File("HELLO.BAT");
        drive.File("SUB/HELLO.BAT");
        drive.Dir("OTHER");
        drive.File("My Programs/HELLO.BAT");
        drive.File("A<B|C>D/HELLO.BAT");
        DosTweaks tweaks;
        tweaks.Environment = {"COMSPEC=C:\\VELCMD.EXE"};
        tweaks.StartIn = c.startIn;
        // HELLO.BAT is the first file of both listings.
        KeyScript keys = StartKeys(c.answer);
        keys.Add(Ext(PcScan::F1)).Add(Enter()).Add(Text("a b")).Add(Enter()).Add(Key('k')).Add(Esc()).Add(Key('1'));
        const ProgramRun run = RunProgram(keys, [&](Console& console, HeadlessBackend&) {
            TestDos dos(drive, tweaks);
            LinuxMemory memory;
            return RunDescribeProgram(console, dos, memory);
        });
        ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
        EXPECT_EQ(drive.Read("run.log"), std::string("C:\\VELCMD.EXE|") + c.command + "\n");
    }
}

}  // namespace
