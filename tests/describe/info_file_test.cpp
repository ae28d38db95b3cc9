#include "info_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "describe_fixture.hpp"
#include "headless_console.hpp"
#include "info_file_format.hpp"
#include "memory_stream.hpp"

using namespace velmoria;

namespace {

const char* const Names[] = {"A.TXT", "B.TXT", "LONGNAME.TXT"};

void ListNames(DescribeProgram& program) {
    program.ListPath = "C:\\";
    for (const char* name : Names) AppendFileEntry(program.Files, name);
}

std::vector<std::string> Descriptions(const DescribeProgram& program) {
    std::vector<std::string> out;
    for (const FileEntry* e = program.Files.Head(); e; e = e->Next.get()) out.push_back(e->Description.str());
    return out;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::string diskName;
    std::vector<std::string> descriptions;  // of A.TXT, B.TXT, LONGNAME.TXT
};

TEST(DescribeInfoFile, ReadMatchesPairsToListedFiles) {
    const std::string d = " -- ";
    const ReadCase cases[] = {
        {"0 bytes", "", "", {d, d, d}},
        {"single-blank disk name", " \r\n", " ", {d, d, d}},
        {"pairs in list order", "Disk\r\nA.TXT\r\nabout a\r\nB.TXT\r\n\r\n", "Disk", {"about a", "", d}},
        {"pairs out of order", "Disk\r\nLONGNAME.TXT\r\nl\r\nB.TXT\r\nb\r\nA.TXT\r\na\r\n", "Disk", {"a", "b", "l"}},
        {"long lines cut, name compared on 12 characters",
         std::string(70, 'x') + "\r\nLONGNAME.TXTjunk\r\n" + std::string(70, 'y') + "\r\n",
         std::string(60, 'x'),
         {d, d, std::string(60, 'y')}},
        {"lower-case name matches nothing", "Disk\r\na.txt\r\nlower\r\nB.TXT\r\nb\r\n", "Disk", {d, "b", d}},
        // clang-format off
        {"the later of two pairs wins", "Disk\r\nA.TXT\r\nfirst\r\nB.TXT\r\nb\r\nA.TXT\r\nsecond\r\n", "Disk",
         {"second", "b", d}},
        {"unknown name takes its description line with it", "Disk\r\nX.TXT\r\nA.TXT\r\nB.TXT\r\nb\r\n", "Disk",
         {d, "b", d}},
        {"name line at the end gets an empty description", "Disk\r\nA.TXT\r\na\r\nB.TXT", "Disk", {"a", "", d}},
        {"Ctrl-Z ends the file", "Disk\r\nA.TXT\r\na\r\n\x1A" "B.TXT\r\nb\r\n", "Disk", {"a", d, d}},
        // Written with a Linux editor.
        {"LF line ends", "Disk\nA.TXT\nabout a\nB.TXT\n\n", "Disk", {"about a", "", d}},
        {"UTF-8 as code page 437", "B\xC3\xBC\x63her\nA.TXT\nd\xC3\xA9j\xC3\xA0 \xE2\x80\xA2 \xE2\x82\xAC\n",
         "B\x81" "cher",
         {"d\x82j\x85 \x07 ?", d, d}},
        {"byte-order mark dropped", "\xEF\xBB\xBF" "Disk\r\nA.TXT\r\na\r\n", "Disk", {"a", d, d}},
        // clang-format on
    };
    for (const auto& c : cases) {
        TextFile file = MemoryTextFile(c.bytes);
        DescribeProgram program;
        ListNames(program);
        EXPECT_EQ(ParseInfoFile(file, program.Files, program.InfoForm).str(), c.diskName) << c.name;
        EXPECT_EQ(Descriptions(program), c.descriptions) << c.name;
    }
}

TEST(DescribeInfoFile, LoadReadsTheListedDirectorysFileOrKeepsTheDefaults) {
    TempTree drive;
    drive.File("INFO.DIR", "Root disk\r\nA.TXT\r\nin root\r\n");
    TestDos dos(drive);
    DescribeProgram none;
    none.ListPath = "C:\\NONE\\";
    drive.Dir("NONE");
    AppendFileEntry(none.Files, "A.TXT");
    none.DiskName = "stale";
    LoadInfoFile(none, dos);
    EXPECT_EQ(none.DiskName.str(), " ") << "no file: the single blank";
    EXPECT_EQ(none.Files.Head()->Description.str(), " -- ");

    drive.File("SUB/INFO.DIR", "Sub disk\r\nA.TXT\r\nin sub\r\n");
    DescribeProgram sub;
    sub.ListPath = "C:\\SUB\\";
    AppendFileEntry(sub.Files, "A.TXT");
    LoadInfoFile(sub, dos);
    EXPECT_EQ(sub.DiskName.str(), "Sub disk");
    EXPECT_EQ(sub.Files.Head()->Description.str(), "in sub");
}

// Saves in a child process, where a failed save may end the program.
ProgramRun Save(const TempTree& drive, const KeyScript& keys, std::string diskName, bool withFiles,
                DosTweaks tweaks = {}) {
    return RunProgram(keys, [&](Console& console, HeadlessBackend&) {
        TestDos dos(drive, tweaks);
        DescribeProgram program;
        program.ListPath = "C:\\";
        if (withFiles) {
            ListNames(program);
            program.Files.Head()->Description = "about a";
            program.Files.Tail()->Description = "";
        }
        program.DiskName = diskName;
        console.SetTextColour(program.Colours.ChoiceColour);
        SaveInfoFile(program, console, dos);
        return 0;
    });
}

TEST(DescribeInfoFile, SaveWritesEveryListedFileAndReadsBackTheSame) {
    TempTree drive;
    drive.File("INFO.DIR", "Old\r\nGONE.TXT\r\nno longer listed\r\n");
    const ProgramRun run = Save(drive, {}, "My disk", true);
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    EXPECT_EQ(drive.Read("INFO.DIR"), "My disk\r\nA.TXT\r\nabout a\r\nB.TXT\r\n -- \r\nLONGNAME.TXT\r\n\r\n");

    TestDos dos(drive);
    DescribeProgram program;
    ListNames(program);
    LoadInfoFile(program, dos);
    EXPECT_EQ(program.DiskName.str(), "My disk");
    EXPECT_EQ(Descriptions(program), (std::vector<std::string>{"about a", " -- ", ""}));
}

// INFO.DIR holding bytes, read for the three listed files and saved.
std::string LoadAndSave(const std::string& bytes) {
    TempTree drive;
    drive.File("INFO.DIR", bytes);
    const ProgramRun run = RunProgram({}, [&](Console& console, HeadlessBackend&) {
        TestDos dos(drive);
        DescribeProgram program;
        ListNames(program);
        LoadInfoFile(program, dos);
        SaveInfoFile(program, console, dos);
        return 0;
    });
    EXPECT_EQ(run.ExitCode, 0) << run.LastWords;
    return drive.Read("INFO.DIR");
}

TEST(DescribeInfoFile, SaveKeepsTheFormOfTheFileRead) {
    const std::string files[] = {
        "Disk\r\nA.TXT\r\n\x82t\xE9\r\nB.TXT\r\n\r\nLONGNAME.TXT\r\n -- \r\n\x1A",
        "B\xC3\xBC\x63her\nA.TXT\nd\xC3\xA9j\xC3\xA0 \xE2\x80\xA2 \xE2\x82\xAC\tx\nB.TXT\n\nLONGNAME.TXT\n -- \n",
        "\xEF\xBB\xBF"
        "Disk\r\nA.TXT\r\n\xC2\xA7 3\r\nB.TXT\r\nb\r\nLONGNAME.TXT\r\nl\r\n",
    };
    for (const std::string& bytes : files) {
        EXPECT_EQ(LoadAndSave(bytes), bytes);
    }
    // The pair of a file no longer listed is dropped; its description, though
    // it reads as another's, is not taken for that one's.
    EXPECT_EQ(LoadAndSave("D\nGONE.TXT\n\xE2\x82\xAC\nA.TXT\n\xE2\x80\xA6\n"),
              "D\nA.TXT\n\xE2\x80\xA6\nB.TXT\n -- \nLONGNAME.TXT\n -- \n");
}

struct PromptCase {
    const char* name;
    std::string diskName;
    KeyScript keys;
    std::string firstLine;
    bool prompted;
};

TEST(DescribeInfoFile, DiskNameIsAskedForOnlyWhileASingleBlank) {
    const PromptCase cases[] = {
        {"typed name", " ", {Key('N'), Key('e'), Key('w'), Enter()}, "New", true},
        {"ESC keeps the blank", " ", {Key('N'), Esc()}, " ", true},
        {"empty is not the blank", "", {}, "", false},
        {"a name already given", "Kept", {}, "Kept", false},
    };
    for (const auto& c : cases) {
        TempTree drive;
        const ProgramRun run = Save(drive, c.keys, c.diskName, false);
        ASSERT_EQ(run.ExitCode, 0) << c.name << ": " << run.LastWords;
        EXPECT_EQ(drive.Read("INFO.DIR"), c.firstLine + "\r\n") << c.name;
        const std::string row25 = RowText(run.Final, 25, 1, 18);
        EXPECT_EQ(row25 == "  Enter Diskname :", c.prompted) << c.name << ": " << row25;
        if (c.prompted) {
            EXPECT_EQ(run.Final[24 * 80].Attribute, DefaultColours().ChoiceColour) << c.name;
        }
    }
}

TEST(DescribeInfoFile, FailedCreateEndsTheProgramBeforeThePrompt) {
    TempTree drive;
    drive.File("INFO.DIR", "Old\r\n");
    DosTweaks tweaks;
    tweaks.CreateError = 5;
    const ProgramRun run = Save(drive, {}, " ", true, tweaks);
    EXPECT_EQ(run.ExitCode, 5);
    EXPECT_EQ(run.LastWords.substr(0, 21), "Runtime error 005 at ");
    EXPECT_FALSE(run.ScriptEnded);  // the disk-name prompt would have waited for a key
    EXPECT_EQ(drive.Read("INFO.DIR"), "Old\r\n");
}

// A dangling INFO.DIR link of another user would have the save create a
// file wherever it points.
TEST(DescribeInfoFile, SaveRefusesAnotherUsersLink) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
    TempTree drive;
    drive.Link("INFO.DIR", "PLANTED.TXT");
    ASSERT_EQ(lchown(drive.Path("INFO.DIR").c_str(), 4321, 4321), 0);
    const ProgramRun run = Save(drive, {}, "New", true);
    EXPECT_EQ(run.ExitCode, 5);
    EXPECT_EQ(run.LastWords.rfind("Runtime error ", 0), 0u) << run.LastWords;
    EXPECT_FALSE(drive.Exists("PLANTED.TXT"));
}

TEST(DescribeInfoFile, FailedWriteLeavesTheOldFile) {
    TempTree drive;
    drive.File("INFO.DIR", "Old\r\n");
    DosTweaks tweaks;
    tweaks.WriteError = 101;
    const ProgramRun run = Save(drive, {}, "New", true, tweaks);
    EXPECT_EQ(run.ExitCode, 101);
    EXPECT_EQ(run.LastWords.substr(0, 21), "Runtime error 101 at ");
    EXPECT_EQ(drive.Read("INFO.DIR"), "Old\r\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(drive.Root())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"INFO.DIR"}) << "no half-written save stays behind";
}

}  // namespace

namespace {

// Two describes on one directory: a save over an INFO.DIR that the other
// saved since the descriptions were read keeps that one whole as INFO.BAK;
// a describe's own saves are no change to it.
TEST(DescribeInfoFile, ASaveOverAFileChangedSinceReadKeepsItAsInfoBak) {
    TempTree drive;
    drive.File("INFO.DIR", "Disk\r\nA.TXT\r\nas read\r\n");
    HeadlessBackend backend{KeyScript{}};
    Console console(backend, ConsoleMode::FullScreen);
    TestDos dos(drive);
    DescribeProgram first, second;
    for (DescribeProgram* program : {&first, &second}) {
        ListNames(*program);
        LoadInfoFile(*program, dos);
    }
    auto save = [&](DescribeProgram& program, const char* description) {
        program.Files.Head()->Description = description;
        SaveInfoFile(program, console, dos);
    };
    save(first, "first");
    save(first, "first again");
    EXPECT_FALSE(drive.Exists("INFO.BAK")) << "one that saves twice keeps nothing";
    EXPECT_EQ(first.Notice, "");
    const std::string firstSaved = drive.Read("INFO.DIR");
    const std::string rest = "B.TXT\r\n -- \r\nLONGNAME.TXT\r\n -- \r\n";
    EXPECT_EQ(firstSaved, "Disk\r\nA.TXT\r\nfirst again\r\n" + rest);

    save(second, "second");
    EXPECT_EQ(drive.Read("INFO.BAK"), firstSaved);
    EXPECT_EQ(drive.Read("INFO.DIR"), "Disk\r\nA.TXT\r\nsecond\r\n" + rest);
    EXPECT_EQ(second.Notice, "INFO.DIR changed since read: kept as INFO.BAK");
    save(second, "second again");
    EXPECT_EQ(drive.Read("INFO.BAK"), firstSaved);
    EXPECT_EQ(second.Notice, "");
}

// An INFO.DIR that could not be read is never saved over unseen.
TEST(DescribeInfoFile, AnUnreadableFileIsKeptAsInfoBak) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    TempTree drive;
    drive.File("INFO.DIR", "Disk\r\nA.TXT\r\nunread\r\n", 0200);
    chmod(drive.Path("INFO.DIR").c_str(), 0200);
    HeadlessBackend backend{KeyScript{}};
    Console console(backend, ConsoleMode::FullScreen);
    TestDos dos(drive);
    DescribeProgram program;
    ListNames(program);
    LoadInfoFile(program, dos);
    program.DiskName = "New";
    SaveInfoFile(program, console, dos);
    EXPECT_EQ(program.Notice, "INFO.DIR could not be read: kept as INFO.BAK");
    chmod(drive.Path("INFO.BAK").c_str(), 0600);
    EXPECT_EQ(drive.Read("INFO.BAK"), "Disk\r\nA.TXT\r\nunread\r\n");
    EXPECT_EQ(drive.Read("INFO.DIR").substr(0, 5), "New\r\n");
}

}  // namespace
