#include "file_scan.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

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

// From the prompts to the first page, the scan and the lookup of INFO.DIR
// that follows it read the directory once, and no plain file is looked at
// one by one.
TEST(DescribeFileScan, StartReadsTheDirectoryOnceAndLooksAtNoFile) {
    TempTree drive;
    char name[16];
    for (int i = 0; i < 300; ++i) {
        std::snprintf(name, sizeof name, "F%03d.TXT", i);
        drive.File(name);
    }
    drive.File("INFO.DIR", "Disk\r\nF000.TXT\r\nThe first\r\n");
    // Changed long ago, as on a disk in use: a listing of a directory
    // changed just now is not kept.
    const timespec old[2] = {{978307200, 0}, {978307200, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, drive.Root().c_str(), old, 0), 0);
    const std::string log = drive.Root() + ".reads";
    KeyScript keys = StartKeys("*");
    keys.Add({Snap(), Esc(), Key('1')});
    const ProgramRun run = RunProgram(keys, [&](Console& console, HeadlessBackend&) {
        TestDos dos(drive);
        dos.CountHostReads(log);
        LinuxMemory memory;
        return RunDescribeProgram(console, dos, memory);
    });
    const HostReads reads = ReadHostReads(log);
    std::remove(log.c_str());
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 1u);
    EXPECT_NE(ScreenText(run.Snapshots[0]).find("F000.TXT  The first"), std::string::npos);
    EXPECT_EQ(reads.Listings, 1u);
    EXPECT_EQ(reads.Entries, 0u);
}

TEST(DescribeFileList, LongListIsFreedWithoutDeepRecursion) {
    FileList list;
    for (int i = 0; i < 500000; ++i) AppendFileEntry(list, "F.TXT");
    EXPECT_EQ(list.Count(), 500000);
}  // a recursive release of the chain would overflow the stack here

}  // namespace
