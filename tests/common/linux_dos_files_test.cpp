#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos_errors.hpp"
#include "linux_dos.hpp"
#include "linux_dos_test_tree.hpp"
#include "program_exit.hpp"
#include "program_harness.hpp"

namespace {

using Lines = std::vector<std::string>;

Lines ReadAll(TextFile& file, std::size_t max = 255) {
    Lines lines;
    while (!file.AtEnd()) lines.push_back(file.ReadLine(max));
    return lines;
}

// Temporary files of a save are dot files beside the target.
bool HasTemporaryFiles(const TestTree& tree, const std::string& directory = {}) {
    for (const std::string& name : tree.Names(directory)) {
        if (name[0] == '.') return true;
    }
    return false;
}

TEST(LinuxDosReadTest, ReadsDosTextLines) {
    struct Case {
        std::string Content;
        Lines Expected;
    };
    const Case cases[] = {
        {"", {}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\rtwo", {"one", "two"}},
        {"lone\nfeed\r\n", {"lone\nfeed"}},
        {"before\r\n\x1A" "after\r\n", {"before"}},
        {"\r\n\r\n", {"", ""}},
        {std::string(100000, 'x') + "\r\nnext", {std::string(255, 'x'), "next"}},
    };
    for (const Case& c : cases) {
        TestTree tree;
        tree.File("TEXT.TXT", c.Content);
        LinuxDos dos(tree.Config());
        TextFile file;
        ASSERT_EQ(dos.OpenRead("text.txt", file), 0);
        EXPECT_EQ(ReadAll(file), c.Expected) << c.Content.substr(0, 20);
        // At the end every read gives an empty line.
        EXPECT_EQ(file.ReadLine(255), "");
    }
}

TEST(LinuxDosReadTest, OpensOnlyRegularFilesAndNeverBlocks) {
    TestTree tree;
    tree.Dir("MENU.SYS");
    tree.Fifo("PIPE.SYS");
    tree.Link("NULL.SYS", "/dev/null");
    tree.Link("LOOP.SYS", "LOOP.SYS");
    LinuxDos dos(tree.Config());
    struct Case {
        const char* Name;
        int Result;
    };
    const Case cases[] = {
        {"MENU.SYS", 2}, {"PIPE.SYS", 2}, {"NULL.SYS", 2}, {"LOOP.SYS", 3},
        {"NOSUCH.SYS", 2}, {"NOSUCH\\MENU.SYS", 3}, {"X:\\MENU.SYS", 3},
    };
    for (const Case& c : cases) {
        TextFile file;
        EXPECT_EQ(dos.OpenRead(c.Name, file), c.Result) << c.Name;
        EXPECT_FALSE(file.IsOpen()) << c.Name;
    }
}

TEST(LinuxDosReadTest, TrustedOpenTakesOnlyFilesNobodyElseMayWrite) {
    TestTree tree;
    tree.File("OWN.SYS", "ok\r\n");
    tree.File("GROUP.SYS", "x");
    tree.File("WORLD.SYS", "x");
    chmod(tree.Path("OWN.SYS").c_str(), 0644);
    chmod(tree.Path("GROUP.SYS").c_str(), 0664);
    chmod(tree.Path("WORLD.SYS").c_str(), 0646);
    LinuxDos dos(tree.Config());
    TextFile file;
    ASSERT_EQ(dos.OpenReadTrusted("OWN.SYS", file), 0);
    EXPECT_EQ(file.ReadLine(255), "ok");
    EXPECT_EQ(dos.OpenReadTrusted("GROUP.SYS", file), DosFileNotFound);
    EXPECT_EQ(dos.OpenReadTrusted("WORLD.SYS", file), DosFileNotFound);
    EXPECT_EQ(dos.OpenRead("WORLD.SYS", file), 0);
    if (geteuid() == 0) {
        // Only root can hand a file to someone else.
        tree.File("THEIRS.SYS", "x");
        chmod(tree.Path("THEIRS.SYS").c_str(), 0644);
        ASSERT_EQ(chown(tree.Path("THEIRS.SYS").c_str(), 4321, 4321), 0);
        EXPECT_EQ(dos.OpenReadTrusted("THEIRS.SYS", file), DosFileNotFound);
    }
}

TEST(LinuxDosSaveTest, ReplacesTheFileKeepingItsPermissions) {
    TestTree tree;
    tree.File("menu.sys", "old");
    chmod(tree.Path("menu.sys").c_str(), 0640);
    LinuxDos dos(tree.Config());
    TextFile file;
    ASSERT_EQ(dos.Create("MENU.SYS", file), 0);
    file.WriteLine("new");
    EXPECT_EQ(tree.Read("menu.sys"), "old");  // nothing shows before the close
    file.Close();
    EXPECT_EQ(tree.Names(""), Lines{"menu.sys"});
    EXPECT_EQ(tree.Read("menu.sys"), "new\r\n");
    struct stat st {};
    ASSERT_EQ(stat(tree.Path("menu.sys").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(LinuxDosSaveTest, CreatesNewFilesInUpperCaseUnderTheUmask) {
    TestTree tree;
    LinuxDos dos(tree.Config());
    const mode_t mask = umask(022);
    TextFile file;
    ASSERT_EQ(dos.Create("info.dir", file), 0);
    file.WriteLine("x");
    file.Close();
    umask(mask);
    EXPECT_EQ(tree.Names(""), Lines{"INFO.DIR"});
    struct stat st {};
    ASSERT_EQ(stat(tree.Path("INFO.DIR").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(LinuxDosSaveTest, SavesThroughASymbolicLink) {
    TestTree tree;
    tree.File("shared/menu.txt", "old");
    tree.Dir("work");
    tree.Link("work/MENU.SYS", "../shared/menu.txt");
    LinuxDos dos(tree.Config("work"));
    TextFile file;
    ASSERT_EQ(dos.Create("MENU.SYS", file), 0);
    file.WriteLine("new");
    file.Close();
    struct stat st {};
    ASSERT_EQ(lstat(tree.Path("work/MENU.SYS").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(tree.Read("shared/menu.txt"), "new\r\n");
    EXPECT_FALSE(HasTemporaryFiles(tree, "shared"));
}

TEST(LinuxDosSaveTest, RefusesWhatCannotBeSaved) {
    TestTree tree;
    tree.Dir("INFO.DIR");
    tree.Fifo("PIPE.SYS");
    LinuxDos dos(tree.Config());
    struct Case {
        const char* Name;
        int Result;
    };
    const Case cases[] = {{"INFO.DIR", 5}, {"PIPE.SYS", 5}, {"NOSUCH\\MENU.SYS", 3}, {"Z:\\MENU.SYS", 3}, {"..", 5}};
    for (const Case& c : cases) {
        TextFile file;
        EXPECT_EQ(dos.Create(c.Name, file), c.Result) << c.Name;
    }
    EXPECT_FALSE(HasTemporaryFiles(tree));
}

// As the user would run it: root may write anything, so root's tests run
// the body as nobody.
TEST(LinuxDosSaveTest, RefusesWhatTheUserMayNotWrite) {
    TestTree tree;
    chmod(tree.Root().c_str(), 0777);
    tree.File("MENU.SYS", "old");
    chmod(tree.Path("MENU.SYS").c_str(), 0444);
    tree.Dir("locked");
    chmod(tree.Path("locked").c_str(), 0555);
    const ProgramRun run = RunProgram({}, [&](Console&, HeadlessBackend&) -> int {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 100;
        LinuxDos dos(tree.Config());
        int refused = 0;
        for (const char* name : {"MENU.SYS", "LOCKED\\INFO.DIR"}) {
            TextFile file;
            if (dos.Create(name, file) == DosAccessDenied) ++refused;
        }
        return refused;
    });
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(tree.Read("MENU.SYS"), "old");
    EXPECT_FALSE(HasTemporaryFiles(tree));
    EXPECT_TRUE(tree.Names("locked").empty());
}

TEST(LinuxDosSaveTest, ADroppedSaveLeavesTheOldFile) {
    TestTree tree;
    tree.File("MENU.SYS", "old");
    LinuxDos dos(tree.Config());
    {
        TextFile file;
        ASSERT_EQ(dos.Create("MENU.SYS", file), 0);
        file.WriteLine(std::string(200000, 'n'));
        EXPECT_TRUE(HasTemporaryFiles(tree));
    }
    EXPECT_EQ(tree.Read("MENU.SYS"), "old");
    EXPECT_FALSE(HasTemporaryFiles(tree));
}

TEST(LinuxDosSaveTest, AProgramEndingMidSaveLeavesNoTemporaryFile) {
    TestTree tree;
    tree.File("MENU.SYS", "old");
    const ProgramRun run = RunProgram({}, [&](Console&, HeadlessBackend&) -> int {
        LinuxDos dos(tree.Config());
        static TextFile file;  // never destroyed: only the exit hook cleans up
        if (dos.Create("MENU.SYS", file) != 0) return 1;
        file.WriteLine("half");
        ExitProgram(7);
    });
    EXPECT_EQ(run.ExitCode, 7);
    EXPECT_EQ(tree.Read("MENU.SYS"), "old");
    EXPECT_FALSE(HasTemporaryFiles(tree));
}

TEST(LinuxDosSaveTest, AFailedWriteEndsTheProgramAndKeepsTheOldFile) {
    TestTree tree;
    tree.File("MENU.SYS", "old");
    const ProgramRun run = RunProgram({}, [&](Console&, HeadlessBackend&) -> int {
        LinuxDos dos(tree.Config());
        TextFile file;
        if (dos.Create("MENU.SYS", file) != 0) return 1;
        // The disk fills up after 1000 bytes.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        for (int i = 0; i < 1000; ++i) file.WriteLine("a line of the new menu file");
        file.Close();
        return 0;
    });
    EXPECT_EQ(run.ExitCode, 160);  // a write fault
    EXPECT_NE(run.LastWords.find("Runtime error 160"), std::string::npos) << run.LastWords;
    EXPECT_EQ(tree.Read("MENU.SYS"), "old");
    EXPECT_FALSE(HasTemporaryFiles(tree));
}

}  // namespace
