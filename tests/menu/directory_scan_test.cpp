#include "directory_scan.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "menu_test_support.hpp"

using namespace velmoria;

namespace {

TEST(DirectoryScan, DeepDirectoryListsItselfNotItsParent) {
    // The first 60 characters of this path end with a backslash: they name
    // the parent directory.
    const std::string parent = "ABC/D1234567/D1234567/D1234567/D1234567/D1234567/ABCDEFG";
    TempDrive drive;
    drive.File(parent + "/SUB/HERE.BAT");
    drive.File(parent + "/THERE.BAT");
    MenuRunOptions options;
    options.Start = parent + "/SUB";
    MenuRig rig(drive, options);
    ScanDirectory(rig.program.Model, rig.console, rig.dos);
    EXPECT_EQ(Entries(rig.program.Model), Lines{"HERE.BAT|p|||"});
    EXPECT_EQ(rig.program.Model.CurrentPath.size(), 60u);
}

TEST(DirectoryScan, KindsAndPlaceholder) {
    TempDrive drive;
    drive.File("A/DATA.TXT");
    drive.File("B/RUN.EXE");
    drive.File("B/TOOLS.COM/X.TXT");  // a directory with a program's extension counts as a program
    drive.File("B/LIB/X.TXT");
    drive.File("B/README");
    drive.File("B/.secret.bat");  // hidden, and listed
    for (const auto& [start, expected] :
         {std::pair<std::string, std::set<std::string>>{"A", {std::string("| |") + PlaceholderDescription + "||"}},
          {"B", {"RUN.EXE|p|||", "TOOLS.COM|p|||", "LIB|d|||", "SEE6F8~1.BAT|p|||"}}}) {
        MenuRunOptions options;
        options.Start = start;
        MenuRig rig(drive, options);
        ScanDirectory(rig.program.Model, rig.console, rig.dos);
        const auto entries = Entries(rig.program.Model);
        EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), expected) << start;
        EXPECT_EQ(EntryCount(rig.program.Model), static_cast<int>(expected.size())) << start;
        EXPECT_EQ(rig.program.Model.DiskName.str(), "") << start;
        EXPECT_EQ(rig.program.Model.FreeKilobytes, 1234) << start;
    }
}

}  // namespace
