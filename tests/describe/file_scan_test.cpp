#include "file_scan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "describe_fixture.hpp"
#include "file_list.hpp"
#include "headless_console.hpp"

using namespace velmoria;

namespace {

// The list holds the directory's files as DOS names them, each still
// without a description, and none of its directories.
TEST(DescribeFileScan, ListsTheFilesAloneEachWithoutADescription) {
    TempTree drive;
    drive.File("b.txt");
    drive.File("A.TXT");
    drive.File("Quarterly report.text");
    drive.File(".profile");
    drive.Dir("SUB");
    TestDos dos(drive);
    HeadlessBackend backend;
    Console console(backend, ConsoleMode::FullScreen);
    DescribeProgram program;
    program.DriveLetter = 'C';
    program.SearchPattern = "C:\\*.*";
    ScanFiles(program, console, dos);

    std::vector<std::string> names, descriptions;
    for (const FileEntry* entry = program.Files.Head(); entry; entry = entry->Next.get()) {
        names.push_back(entry->Name.str());
        descriptions.push_back(entry->Description.str());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "B.TXT", "PRKG6I~1", "QU9MV8~1.TEX"}));
    EXPECT_EQ(descriptions, std::vector<std::string>(4, " -- "));
    EXPECT_EQ(program.Files.Count(), 4);
    EXPECT_EQ(program.FreeKilobytes, 1234);
}

TEST(DescribeFileList, LongListIsFreedWithoutDeepRecursion) {
    FileList list;
    for (int i = 0; i < 500000; ++i) AppendFileEntry(list, "F.TXT");
    EXPECT_EQ(list.Count(), 500000);
}  // a recursive release of the chain would overflow the stack here

}  // namespace
