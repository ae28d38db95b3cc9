#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "linux/dos/linux_dos.hpp"
#include "linux_dos_test_tree.hpp"

using namespace velmoria;

namespace {

std::string HostWorkingDirectory() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? cwd : "";
}

std::string Current(LinuxDos& dos, int drive = 0) {
    std::string path;
    EXPECT_EQ(dos.GetCurrentDirectory(drive, path), 0);
    return path;
}

class LinuxDosPathsTest : public ::testing::Test {
protected:
    LinuxDosPathsTest() {
        tree.Dir("Games/Chess");
        tree.Dir("games2");
        tree.Dir("My Documents/Letters");
        tree.File("Games/Chess/Chess.exe", "x");
        tree.File("Games/readme", "lower");
        tree.File("Games/README", "upper");
    }
    TestTree tree;
};

TEST_F(LinuxDosPathsTest, StartsInTheDriveHoldingTheWorkingDirectory) {
    TestTree other;
    other.Dir("deep/er");
    // The longest root wins: D: lies inside C:.
    LinuxDos dos(tree.Config("My Documents/Letters", "D=" + tree.Path("My Documents") + ":Papers"));
    EXPECT_EQ(dos.CurrentDrive(), 3);
    EXPECT_EQ(Current(dos), "LETTERS");
    EXPECT_EQ(Current(dos, 3), "");
    EXPECT_EQ(HostWorkingDirectory(), tree.Path("My Documents/Letters"));

    // No drive holds it: the root of C:.
    LinuxDosConfig config = tree.Config();
    config.StartDirectory = other.Path("deep/er");
    LinuxDos elsewhere(config);
    EXPECT_EQ(elsewhere.CurrentDrive(), 2);
    EXPECT_EQ(Current(elsewhere), "");
}

TEST_F(LinuxDosPathsTest, ShowsTheStartDirectoryByItsShortNames) {
    LinuxDos dos(tree.Config("My Documents/Letters"));
    EXPECT_EQ(Current(dos), "MYB0DA~1\\LETTERS");
}

TEST_F(LinuxDosPathsTest, ChangeDirectoryFollowsDosNamesInAnyCase) {
    LinuxDos dos(tree.Config());
    struct Step {
        const char* Path;
        int Result;
        const char* After;
    };
    const Step steps[] = {
        {"games\\chess", 0, "GAMES\\CHESS"},
        {"..", 0, "GAMES"},
        {"..\\MYB0DA~1\\letters", 0, "MYB0DA~1\\LETTERS"},
        {"\\", 0, ""},
        {"..", 3, ""},  // the root has no parent
        {"NOSUCH", 3, ""},
        {"", 3, ""},
        {"Games\\README", 3, ""},                             // a file is no directory
        {"C:/My Documents/Letters", 0, "MYB0DA~1\\LETTERS"},  // long names and slashes
        {"Q:\\", 15, "MYB0DA~1\\LETTERS"},                    // a drive without mapping
        {"C:\\GAMES\\..\\GAMES2\\.", 0, "GAMES2"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(dos.ChangeDirectory(step.Path), step.Result) << step.Path;
        EXPECT_EQ(Current(dos), step.After) << step.Path;
    }
    EXPECT_EQ(HostWorkingDirectory(), tree.Path("games2"));
}

TEST_F(LinuxDosPathsTest, EachDriveKeepsItsCurrentDirectory) {
    LinuxDos dos(tree.Config({}, "D=" + tree.Path("Games")));
    ASSERT_EQ(dos.ChangeDirectory("D:\\CHESS"), 0);
    EXPECT_EQ(dos.CurrentDrive(), 3);
    EXPECT_EQ(HostWorkingDirectory(), tree.Path("Games/Chess"));
    ASSERT_EQ(dos.ChangeDirectory("C:\\GAMES2"), 0);
    EXPECT_EQ(Current(dos, 4), "CHESS");
    dos.SelectDisk(3);
    EXPECT_EQ(HostWorkingDirectory(), tree.Path("Games/Chess"));
    EXPECT_EQ(Current(dos, 3), "GAMES2");
    std::string path;
    EXPECT_EQ(dos.GetCurrentDirectory(1, path), DosInvalidDrive);
}

TEST_F(LinuxDosPathsTest, SelectDiskCountsDrivesAndRefusesMissingOnes) {
    LinuxDos fewDrives(tree.Config());
    EXPECT_EQ(fewDrives.SelectDisk(0), 5);  // A: is not mapped
    EXPECT_EQ(fewDrives.CurrentDrive(), 2);
    EXPECT_EQ(fewDrives.FreeSpace(1), -1);
    EXPECT_GT(fewDrives.FreeSpace(0), 0);

    LinuxDos manyDrives(tree.Config({}, "G=" + tree.Path("Games")));
    EXPECT_EQ(manyDrives.SelectDisk(6), 7);
    EXPECT_EQ(manyDrives.CurrentDrive(), 6);

    LinuxDosConfig config = tree.Config();
    config.Drives += ";C=";  // unmapped again
    LinuxDos noDrive(config);
    EXPECT_EQ(noDrive.FreeSpace(0), -1);
}

TEST_F(LinuxDosPathsTest, HostPathsOfDosNames) {
    LinuxDos dos(tree.Config("Games"));
    struct Case {
        std::string Dos;
        int Result;
        std::string Host;
    };
    const Case cases[] = {
        {"README", 2, ""},  // twins: neither owns the name
        {"readme", 2, ""},
        {"REDBYQ~1", 0, tree.Path("Games/readme")},
        {"REL9TW~1", 0, tree.Path("Games/README")},
        {"chess\\CHESS.EXE", 0, tree.Path("Games/Chess/Chess.exe")},
        {"C:\\", 0, tree.Root()},
        {"..\\MY DOCUMENTS", 0, tree.Path("My Documents")},
        {"NOSUCH", 2, ""},
        {"NOSUCH\\X", 3, ""},
        {"..\\..\\X", 3, ""},
        {"R:\\X", 15, ""},
        {std::string(300, 'A'), 3, ""},
    };
    for (const Case& c : cases) {
        std::string host;
        EXPECT_EQ(dos.HostPathOf(c.Dos, host), c.Result) << c.Dos;
        if (c.Result == 0) {
            EXPECT_EQ(host, c.Host) << c.Dos;
        }
    }
}

TEST_F(LinuxDosPathsTest, CreatedFilesReuseAMatchOrTakeTheUpperCaseName) {
    tree.File("Games/menu.sys");
    LinuxDos dos(tree.Config("Games"));
    std::string host;
    EXPECT_EQ(dos.HostPathForCreate("MENU.SYS", host), 0);
    EXPECT_EQ(host, tree.Path("Games/menu.sys"));
    EXPECT_EQ(dos.HostPathForCreate("chess\\info.dir", host), 0);
    EXPECT_EQ(host, tree.Path("Games/Chess/INFO.DIR"));
    EXPECT_EQ(dos.HostPathForCreate("NOSUCH\\INFO.DIR", host), 3);
}

}  // namespace
