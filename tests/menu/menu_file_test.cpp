#include "menu_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory_scan.hpp"
#include "memory_stream.hpp"
#include "menu_file_format.hpp"
#include "menu_test_support.hpp"

using namespace velmoria;

namespace {

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

struct ReadCase {
    const char* name;
    std::string file;
    const char* diskName;
    Lines entries;
};

TEST(MenuFile, ReadingRules) {
    const std::string z(1, CtrlZ);
    const ReadCase cases[] = {
        {"empty file", "", "", {"|" + z + "|||"}},
        {"disk name only", "My Disk\r\n", "My Disk", {"|" + z + "|||"}},
        {"two entries",
         "Tools\r\nA.BAT\r\np\r\nDesc A\r\n-x\r\nLabel A\r\nSUB\r\nd\r\n\r\n\r\n\r\n",
         "Tools",
         {"A.BAT|p|Desc A|-x|Label A", "SUB|d|||"}},
        {"an empty line after the last entry is one more entry",
         "T\r\nA.BAT\r\np\r\n\r\n\r\n\r\n\r\n",
         "T",
         {"A.BAT|p|||", "|" + z + "|||"}},
        {"long lines give their first characters",
         "T\r\nABCDEFGHIJKLMN\r\npxyz\r\n" + std::string(70, 'd') + "\r\n" + std::string(61, 'p') + "\r\n" +
             std::string(31, 'l') + "\r\n",
         "T",
         {"ABCDEFGHIJKL|p|" + std::string(60, 'd') + "|" + std::string(60, 'p') + "|" + std::string(30, 'l')}},
        {"an empty kind line reads as a blank", "T\r\nA.BAT\r\n\r\nDesc\r\n\r\n\r\n", "T", {"A.BAT| |Desc||"}},
        {"Ctrl-Z ends the file", "T\r\nA.BAT\r\np\r\nDe" + z + "sc\r\nX\r\n", "T", {"A.BAT|p|De||"}},
        {"lone LF is text, no final line end", "T\r\nA\nB\r\np\r\nD", "T", {"A\nB|p|D||"}},
        // Written with a Linux editor.
        {"LF line ends", "T\nA.BAT\np\nDesc\n-x\nL\nSUB\nd\n\n\n\n", "T", {"A.BAT|p|Desc|-x|L", "SUB|d|||"}},
        {"UTF-8 as code page 437",
         "Men\xC3\xBC der Abteilung \xC3\xA4\xC3\xB6\n\xC3\x84RGER.BAT\np\n\xE2\x80\xA2 5 \xE2\x82\xAC\n\n\n",
         "Men\x81 der Abteilung \x84\x94",
         {"\x8ERGER.BAT|p|\x07 5 ?||"}},
        {"byte-order mark dropped", "\xEF\xBB\xBFT\r\nA.BAT\r\np\r\n\r\n\r\n\r\n", "T", {"A.BAT|p|||"}},
        {"limits count code page 437 characters",
         "T\n" + Repeat("\xC3\x84", 13) + "\n\xC3\xA9x\n" + Repeat("\xC3\xA9", 61) + "\n\n" + Repeat("\xC3\xA9", 31) +
             "\n",
         "T",
         {Repeat("\x8E", 12) + "|\x82|" + Repeat("\x82", 60) + "||" + Repeat("\x82", 30)}},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
            TextFile file = MemoryTextFile(c.file, piece);
            const MenuModel model = ParseMenuFile(file);
            EXPECT_EQ(model.DiskName.str(), c.diskName) << c.name << ", piece " << piece;
            EXPECT_EQ(Entries(model), c.entries) << c.name << ", piece " << piece;
            EXPECT_EQ(EntryCount(model), static_cast<int>(c.entries.size())) << c.name << ", piece " << piece;
        }
    }
}

TEST(MenuFile, ReadTakesTheDirectoryFromTheFileAlone) {
    TempDrive drive;
    drive.File("MENU.SYS", "Tools\r\nA.BAT\r\np\r\nDesc A\r\n-x\r\nLabel A\r\n");
    drive.File("OTHER.EXE");  // never shown: the file alone decides
    MenuRig rig(drive);
    ReadMenuFile(rig.program, rig.console, rig.dos);
    EXPECT_EQ(rig.program.Model.DiskName.str(), "Tools");
    EXPECT_EQ(Entries(rig.program.Model), Lines{"A.BAT|p|Desc A|-x|Label A"});
    EXPECT_EQ(EntryCount(rig.program.Model), 1);
    EXPECT_EQ(rig.program.Model.CurrentPath.str(), "C:\\");
}

TEST(MenuFile, UnopenableOrUntrustedFileIsScanned) {
    for (const mode_t mode : {mode_t(0000), mode_t(0664), mode_t(0646)}) {
        TempDrive drive;
        drive.File("MENU.SYS", "T\r\nGONE.BAT\r\np\r\nd\r\n\r\n\r\n", mode);
        drive.File("RUN.COM");
        MenuRig rig(drive);
        ReadMenuFile(rig.program, rig.console, rig.dos);
        if (mode == 0000 && geteuid() == 0) continue;  // root opens anything
        EXPECT_EQ(Entries(rig.program.Model), Lines{"RUN.COM|p|||"}) << std::oct << mode;
        EXPECT_EQ(rig.program.Model.DiskName.str(), "") << std::oct << mode;
    }
}

struct MergeCase {
    const char* name;
    std::vector<std::string> files;  // in the directory
    std::string menuFile;
    std::set<std::string> entries;  // after the merge
    const char* diskName;
};

TEST(MenuFile, MergeRules) {
    const MergeCase cases[] = {
        {"records in any order find their entries",
         {"A.BAT", "B.EXE", "C.COM"},
         "Disk\r\nC.COM\r\np\r\nc\r\n\r\n\r\nA.BAT\r\np\r\na\r\n-q\r\nAy\r\nB.EXE\r\nx\r\nb\r\n\r\n\r\n",
         {"A.BAT|p|a|-q|Ay", "B.EXE|x|b||", "C.COM|p|c||"},
         "Disk"},
        {"lower-case names match nothing", {"A.BAT"}, "D\r\na.bat\r\np\r\nlower\r\n\r\n\r\n", {"A.BAT|p|||"}, "D"},
        {"the later of two records wins",
         {"A.BAT"},
         "D\r\nA.BAT\r\np\r\nfirst\r\n\r\n\r\nA.BAT\r\np\r\nsecond\r\n\r\n\r\n",
         {"A.BAT|p|second||"},
         "D"},
        {"records of vanished files are passed over",
         {"A.BAT"},
         "D\r\nGONE.EXE\r\np\r\ngone\r\n\r\n\r\nA.BAT\r\np\r\nhere\r\n\r\n\r\n",
         {"A.BAT|p|here||"},
         "D"},
        {"an empty name line matches the placeholder",
         {"DATA.TXT"},
         "D\r\n\r\n \r\nnothing to run\r\n\r\n\r\n",
         {"| |nothing to run||"},
         "D"},
        {"disk name only keeps the scan", {"A.BAT"}, "D\r\n", {"A.BAT|p|||"}, "D"},
    };
    for (const auto& c : cases) {
        // The list as a scan of the directory builds it; the file's texts
        // are laid over it from memory.
        TempDrive drive;
        for (const auto& f : c.files) drive.File(f);
        for (const std::size_t piece : {std::size_t{1}, SIZE_MAX}) {
            MenuRig rig(drive);
            ScanDirectory(rig.program.Model, rig.console, rig.dos);
            MenuModel& model = rig.program.Model;
            std::vector<std::string> scannedOrder;
            for (const MenuEntry* e = model.List.Head(); e != nullptr; e = e->Next.get())
                scannedOrder.push_back(e->Name.str());
            TextFile file = MemoryTextFile(c.menuFile, piece);
            MergeMenuFileTexts(file, model);
            const auto merged = Entries(model);
            EXPECT_EQ(std::set<std::string>(merged.begin(), merged.end()), c.entries) << c.name;
            std::vector<std::string> mergedOrder;
            for (const MenuEntry* e = model.List.Head(); e != nullptr; e = e->Next.get())
                mergedOrder.push_back(e->Name.str());
            EXPECT_EQ(mergedOrder, scannedOrder) << c.name << ": the directory order stays";
            EXPECT_EQ(model.DiskName.str(), c.diskName) << c.name;
        }
    }
}

TEST(MenuFile, MergeWithoutTrustedFileKeepsTheScan) {
    TempDrive drive;
    drive.File("A.BAT");
    drive.File("MENU.SYS", "D\r\nA.BAT\r\np\r\nfrom a stranger\r\n\r\n\r\n", 0666);
    MenuRig rig(drive);
    ScanDirectory(rig.program.Model, rig.console, rig.dos);
    MergeMenuFile(rig.program, rig.dos);
    EXPECT_EQ(Entries(rig.program.Model), Lines{"A.BAT|p|||"});
    EXPECT_EQ(rig.program.Model.DiskName.str(), "");
}

TEST(MenuFile, WriteThenReadRoundTrip) {
    TempDrive drive;
    const std::string original = "Tools\r\nA.BAT\r\np\r\nRuns A\r\n-v\r\nThe A\r\nSUB\r\nd\r\n\r\n\r\n\r\n";
    drive.File("MENU.SYS", original);
    {
        MenuRig rig(drive);
        ReadMenuFile(rig.program, rig.console, rig.dos);
        SaveMenuFile(rig.program, rig.console, rig.dos);
    }
    EXPECT_EQ(drive.Read("MENU.SYS"), original);

    // With no disk name the writer asks for one; a kind read at the end of
    // a file is written as a blank so the file stays whole.
    drive.File("MENU.SYS", "\r\nA.BAT\r\np\r\n\r\n\r\n\r\n\r\n");
    MenuRig rig(drive, {}, KeyScript{}.Add(Text("Named")).Add(Enter()));
    ReadMenuFile(rig.program, rig.console, rig.dos);
    SaveMenuFile(rig.program, rig.console, rig.dos);
    EXPECT_EQ(drive.Read("MENU.SYS"), "Named\r\nA.BAT\r\np\r\n\r\n\r\n\r\n\r\n \r\n\r\n\r\n\r\n");
    EXPECT_EQ(RowText(rig.console.Cells(), 25, 1, 23), "  Enter Diskname :Named");
}

// The issue of a file written on Linux: read as one line, a save would
// have written its bytes back as a disk name.
TEST(MenuFile, SavedInTheFormItWasReadIn) {
    const std::pair<const char*, std::string> files[] = {
        // clang-format off
        {"DOS", "Men\x81\r\nHELLO.BAT\r\np\r\n\xC9\xCD Gr\x81\xE1" "e\r\n-v\r\nHello\r\nSUB\r\nd\r\n\r\n\r\n\r\n"},
        // clang-format on
        {"DOS ended by Ctrl-Z", "T\r\nA.BAT\r\np\r\n\r\n\r\n\r\n\x1A"},
        {"LF and UTF-8",
         "Men\xC3\xBC der Abteilung \xC3\xA4\xC3\xB6\nHELLO.BAT\np\n"
         "\xE2\x80\xA2 Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC\t!\n-v\nHello\n"
         "\xC3\x84RGER.BAT\np\nWhat?\n\n\n"},
        // clang-format off
        {"mark, CR LF and UTF-8", "\xEF\xBB\xBF" "Caf\xC3\xA9\r\nA.BAT\r\np\r\n\xC2\xA7 1\r\n\r\n\r\n"},
        // clang-format on
        {"LF and code page 437", "Men\x81\nA.BAT\np\n\n\n\n"},
    };
    for (const auto& [name, bytes] : files) {
        TempDrive drive;
        drive.File("MENU.SYS", bytes);
        MenuRig rig(drive);
        ReadMenuFile(rig.program, rig.console, rig.dos);
        SaveMenuFile(rig.program, rig.console, rig.dos);
        EXPECT_EQ(drive.Read("MENU.SYS"), bytes) << name;
    }

    // What is changed takes the file's form too.
    TempDrive drive;
    drive.File("MENU.SYS", "Men\xC3\xBC\nA.BAT\np\n\xE2\x82\xAC\n\n\n");
    MenuRig rig(drive);
    ReadMenuFile(rig.program, rig.console, rig.dos);
    // clang-format off
    rig.program.Model.List.Head()->Description = "Gr\x81\xE1" "e \x07";
    // clang-format on
    SaveMenuFile(rig.program, rig.console, rig.dos);
    EXPECT_EQ(drive.Read("MENU.SYS"), "Men\xC3\xBC\nA.BAT\np\nGr\xC3\xBC\xC3\x9F\x65 \x07\n\n\n");
}

TEST(MenuFile, AVerifiedDirectoryTakesTheFormOfItsFile) {
    TempDrive drive;
    drive.File("A.BAT");
    drive.File("MENU.SYS", "T\nA.BAT\np\nCaf\xC3\xA9\n\n\n");
    MenuRig rig(drive);
    ScanDirectory(rig.program.Model, rig.console, rig.dos);
    MergeMenuFile(rig.program, rig.dos);
    SaveMenuFile(rig.program, rig.console, rig.dos);
    EXPECT_EQ(drive.Read("MENU.SYS"), "T\nA.BAT\np\nCaf\xC3\xA9\n\n\n");

    // Once the file is gone a save creates it as DOS does.
    std::filesystem::remove(drive.Path("MENU.SYS"));
    ScanDirectory(rig.program.Model, rig.console, rig.dos);
    MergeMenuFile(rig.program, rig.dos);
    rig.program.Model.DiskName = "T";
    rig.program.Model.List.Head()->Description = "Caf\x82";
    SaveMenuFile(rig.program, rig.console, rig.dos);
    EXPECT_EQ(drive.Read("MENU.SYS"), "T\r\nA.BAT\r\np\r\nCaf\x82\r\n\r\n\r\n");
}

}  // namespace
