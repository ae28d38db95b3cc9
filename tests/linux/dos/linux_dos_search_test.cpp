#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "linux/dos/dos_attributes.hpp"
#include "linux/dos/dos_search.hpp"
#include "linux/dos/linux_dos.hpp"
#include "linux_dos_test_tree.hpp"

using namespace velmoria;

namespace {

using Names = std::vector<std::string>;

class LinuxDosSearchTest : public ::testing::Test {
protected:
    LinuxDosSearchTest() {
        tree.Dir("sub/inner");
        tree.Dir("sub/.cache");
        tree.Dir("elsewhere");
        tree.File("sub/chess.exe", "12345");
        tree.File("sub/notes", "");
        tree.File("sub/.profile", "");
        tree.File("sub/a.tar.gz", "");
        tree.Fifo("sub/pipe");
        tree.Link("sub/null", "/dev/null");
        tree.Link("sub/dangling", "nowhere");
        tree.Link("sub/back", "..");             // leads to its own ancestor
        tree.Link("sub/other", "../elsewhere");  // an ordinary directory
        tree.Link("sub/kernel", "/proc");        // a kernel pseudo file system
    }
    TestTree tree;
};

TEST_F(LinuxDosSearchTest, AppliesTheDosAttributeRules) {
    LinuxDos dos(tree.Config());
    struct Case {
        uint8_t Attribute;
        Names Expected;
    };
    const Case cases[] = {
        {0x00, {"ATIMX8~1.GZ", "CHESS.EXE", "NOTES"}},
        {AttrReadOnly | AttrArchive, {"ATIMX8~1.GZ", "CHESS.EXE", "NOTES"}},
        {AttrHidden, {"ATIMX8~1.GZ", "CHESS.EXE", "NOTES", "PRKG6I~1"}},
        {AttrSystem, {"ATIMX8~1.GZ", "CHESS.EXE", "DANGLING", "NOTES", "NULL", "PIPE"}},
        {AttrDirectory, {".", "..", "ATIMX8~1.GZ", "CHESS.EXE", "INNER", "NOTES", "OTHER"}},
        {AttrDirectory | AttrHidden,
         {".", "..", "ATIMX8~1.GZ", "CAVPD5~1", "CHESS.EXE", "INNER", "NOTES", "OTHER", "PRKG6I~1"}},
        {AttrDirectory | AttrSystem,
         {".", "..", "ATIMX8~1.GZ", "BACK", "CHESS.EXE", "DANGLING", "INNER", "KERNEL", "NOTES", "NULL", "OTHER",
          "PIPE"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SearchNames(dos, "C:\\SUB\\*.*", c.Attribute), c.Expected) << int(c.Attribute);
    }
}

TEST_F(LinuxDosSearchTest, ReportsEachEntrysAttributeByte) {
    LinuxDos dos(tree.Config());
    // /proc belongs to root, who may write anything; anyone else may not.
    const uint8_t kernelReadOnly = geteuid() == 0 ? 0 : AttrReadOnly;
    struct Case {
        const char* Name;
        uint8_t Attribute;
    };
    const Case cases[] = {
        {"CHESS.EXE", AttrArchive},
        {"PRKG6I~1", AttrArchive | AttrHidden},
        {"INNER", AttrDirectory},
        {"CAVPD5~1", AttrDirectory | AttrHidden},
        {"PIPE", AttrSystem},
        {"NULL", AttrSystem},
        {"DANGLING", AttrSystem},
        {"BACK", AttrDirectory | AttrSystem},
        {"KERNEL", static_cast<uint8_t>(AttrDirectory | AttrSystem | kernelReadOnly)},
        {"OTHER", AttrDirectory},
        {"..", AttrDirectory},
    };
    for (const Case& c : cases) {
        SearchRecord record;
        ASSERT_EQ(dos.FindFirst(std::string("C:\\SUB\\") + c.Name, 0x3F & ~AttrVolume, record), 0) << c.Name;
        EXPECT_EQ(record.Name, c.Name);
        EXPECT_EQ(record.Attribute, c.Attribute) << c.Name;
    }
}

// A caller that uses names and kinds alone gets the entries and kinds that
// a whole search gives, and only an entry whose host type cannot tell its
// kind (a directory, a link) is looked at.
TEST_F(LinuxDosSearchTest, NamesAndKindsLookOnlyWhereTheTypeCannotTell) {
    LinuxDos dos(tree.Config());
    constexpr uint8_t Kinds = AttrDirectory | AttrHidden | AttrSystem | AttrArchive;
    struct Found {
        std::vector<std::pair<std::string, int>> Entries;  // name, kind bits
        uint64_t LookedAt = 0;
    };
    const auto search = [&](const char* pattern, uint8_t attribute, SearchUse use) {
        Found found;
        const uint64_t before = EntriesLookedAt();
        SearchRecord record;
        record.Use = use;
        for (int r = dos.FindFirst(pattern, attribute, record); r == 0; r = dos.FindNext(record)) {
            found.Entries.emplace_back(record.Name, record.Attribute & Kinds);
        }
        found.LookedAt = EntriesLookedAt() - before;
        return found;
    };
    struct Case {
        const char* Pattern;
        uint8_t Attribute;
        uint64_t LookedAt;  // of the 12 entries, by the names-and-kinds search
    };
    // Seven directories and links; the files, the hidden one and the pipe need no look.
    const Case cases[] = {
        {"C:\\SUB\\*.*", 0x32, 7},                      // menu's scan
        {"C:\\SUB\\*.*", AttrHidden | AttrArchive, 7},  // describe's
        {"C:\\SUB\\*.*", AttrDirectory | AttrHidden | AttrSystem, 7},
        {"C:\\SUB\\C*.*", AttrDirectory | AttrHidden, 1},  // CHESS.EXE and the hidden directory
        {"C:\\SUB\\PIPE", AttrSystem, 0},
    };
    for (const Case& c : cases) {
        const Found whole = search(c.Pattern, c.Attribute, SearchUse::Everything);
        const Found lean = search(c.Pattern, c.Attribute, SearchUse::NamesAndKinds);
        EXPECT_FALSE(lean.Entries.empty()) << c.Pattern;
        EXPECT_EQ(lean.Entries, whole.Entries) << c.Pattern << " " << int(c.Attribute);
        EXPECT_EQ(lean.LookedAt, c.LookedAt) << c.Pattern << " " << int(c.Attribute);
    }
}

TEST(LinuxDosNamesReachTest, EveryNameASearchShowsReachesItsFile) {
    TestTree tree;
    // clang-format off
    const std::vector<std::string> hostNames = {
        "Makefile", "makefile", "README", "readme", "Readme.md", "a.tar.gz", "a.tar.bz2", ".bashrc",
        "My Long File Name.txt", "My Long File Name 2.txt", "caf\xc3\xa9.txt", "x+y=z", "UPPER.TXT", "DOCUME~1",
        "Documents", "documents.old", "v1.2.3", "file.", "report-2024-final.docx"};
    // clang-format on
    for (const std::string& name : hostNames) tree.File("work/" + name, name);
    LinuxDos dos(tree.Config("work"));
    const Names shown = SearchNames(dos, "*.*", AttrHidden);
    ASSERT_EQ(shown.size(), hostNames.size());
    std::vector<std::string> reached;
    for (const std::string& name : shown) {
        TextFile file;
        ASSERT_EQ(dos.OpenRead(name, file), 0) << name;
        reached.push_back(file.ReadLine(255));
        std::string host;
        ASSERT_EQ(dos.HostPathOf(name, host), 0);
        EXPECT_EQ(tree.Read(host.substr(tree.Root().size() + 1)), reached.back());
    }
    std::sort(reached.begin(), reached.end());
    std::vector<std::string> expected = hostNames;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reached, expected);  // each file once
    // The same directory shows the same names to every program.
    LinuxDos again(tree.Config("work"));
    EXPECT_EQ(SearchNames(again, "*.*", AttrHidden), shown);
}

TEST(HostUserTest, ReadOnlyIsWhatTheUserMayNotWrite) {
    const HostUser user{1000, {1000, 20}};
    struct Case {
        uid_t Owner;
        gid_t Group;
        mode_t Mode;
        bool Writable;
    };
    const Case cases[] = {
        {1000, 1000, 0644, true}, {1000, 1000, 0444, false}, {1000, 20, 0464, false},  // the owner's bits decide
        {0, 20, 0464, true},      {0, 20, 0646, false},      {0, 0, 0446, true},
    };
    for (const Case& c : cases) {
        struct stat st {};
        st.st_uid = c.Owner;
        st.st_gid = c.Group;
        st.st_mode = S_IFREG | c.Mode;
        EXPECT_EQ(user.MayWrite(st), c.Writable) << std::oct << c.Mode;
    }
    const HostUser root{0, {0}};
    struct stat locked {};
    EXPECT_TRUE(root.MayWrite(locked));
}

TEST_F(LinuxDosSearchTest, MatchesDosWildcards) {
    tree.File("wild/AB.TXT");
    tree.File("wild/AC.TXT");
    tree.File("wild/ABC.TEXT");
    tree.File("wild/ABC");
    tree.File("wild/B.T");
    LinuxDos dos(tree.Config("wild"));
    struct Case {
        const char* Pattern;
        Names Expected;
    };
    const Case cases[] = {
        {"*.*", {"AB.TXT", "ABC", "ABYI1P~1.TEX", "AC.TXT", "B.T"}},
        {"*", {"ABC"}},
        {"A?.TXT", {"AB.TXT", "AC.TXT"}},
        {"*.T*", {"AB.TXT", "ABYI1P~1.TEX", "AC.TXT", "B.T"}},
        {"ab*", {"ABC"}},
        {"b.t", {"B.T"}},
        {"????????.?", {"ABC", "B.T"}},  // "?" also matches a blank
        {"ABCDEFGHIJ.TXT", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SearchNames(dos, c.Pattern, 0), c.Expected) << c.Pattern;
}

TEST_F(LinuxDosSearchTest, DotEntriesOnlyBelowTheRootAndTheLabelOnlyInIt) {
    LinuxDos dos(tree.Config({}, "D=" + tree.Path("sub") + ":Archive Disk"));
    EXPECT_EQ(SearchNames(dos, "D:\\*.*", AttrVolume), Names{"ARCHIVE .DIS"});
    EXPECT_EQ(SearchNames(dos, "D:\\INNER\\*.*", AttrVolume), Names{});
    EXPECT_EQ(SearchNames(dos, "C:\\*.*", AttrVolume), Names{});  // C: has no label
    const Names root = SearchNames(dos, "D:\\*.*", AttrDirectory);
    ASSERT_FALSE(root.empty());
    EXPECT_NE(root.front(), ".");
    EXPECT_EQ(std::count(root.begin(), root.end(), "ARCHIVE .DIS"), 0);
    EXPECT_EQ(SearchNames(dos, "D:\\INNER\\*.*", AttrDirectory), (Names{".", ".."}));
}

TEST_F(LinuxDosSearchTest, ReportsMissingPathsAndTheEnd) {
    LinuxDos dos(tree.Config());
    SearchRecord record;
    EXPECT_EQ(dos.FindFirst("C:\\NOSUCH\\*.*", 0x10, record), DosPathNotFound);
    EXPECT_EQ(dos.FindFirst("C:\\SUB\\CHESS.EXE\\*.*", 0x10, record), DosPathNotFound);
    EXPECT_EQ(dos.FindFirst("M:\\*.*", 0x10, record), DosPathNotFound);
    EXPECT_EQ(dos.FindFirst("C:\\SUB\\*.COM", 0x10, record), DosNoMoreFiles);
    ASSERT_EQ(dos.FindFirst("C:\\SUB\\CHESS.EXE", 0, record), 0);
    EXPECT_EQ(dos.FindNext(record), DosNoMoreFiles);
    EXPECT_EQ(dos.FindNext(record), DosNoMoreFiles);
    SearchRecord never;
    EXPECT_EQ(dos.FindNext(never), DosNoMoreFiles);
}

TEST_F(LinuxDosSearchTest, ADirectoryThatCannotBeReadIsNoMissingPath) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
    tree.Dir("sub/locked");
    ASSERT_EQ(chmod(tree.Path("sub/locked").c_str(), 0311), 0);
    LinuxDos dos(tree.Config());
    SearchRecord record;
    // Reached by a path resolved afresh, and as the next step of a walk.
    EXPECT_EQ(dos.FindFirst("C:\\SUB\\LOCKED\\*.*", AttrDirectory, record), DosFileNotFound);
    ASSERT_EQ(dos.FindFirst("C:\\SUB\\*.*", AttrDirectory, record), 0);
    EXPECT_EQ(dos.FindFirst("C:\\SUB\\LOCKED\\*.*", AttrDirectory, record), DosFileNotFound);
    EXPECT_EQ(dos.FindFirst("C:\\SUB\\LOCKED\\NOSUCH\\*.*", AttrDirectory, record), DosPathNotFound);
    chmod(tree.Path("sub/locked").c_str(), 0755);
}

TEST_F(LinuxDosSearchTest, NestedSearchesKeepTheirOwnState) {
    tree.File("sub/inner/deep.txt");
    LinuxDos dos(tree.Config());
    // A walk as a catalogue does it: each level keeps its own record.
    std::vector<std::string> walked;
    std::function<void(const std::string&)> walk = [&](const std::string& path) {
        SearchRecord record;
        for (int r = dos.FindFirst(path + "\\*.*", AttrDirectory, record); r == 0; r = dos.FindNext(record)) {
            if (record.Name == "." || record.Name == "..") continue;
            walked.push_back(path + "\\" + record.Name);
            if (record.Attribute & AttrDirectory) walk(path + "\\" + record.Name);
        }
    };
    walk("C:\\SUB");
    EXPECT_EQ(walked, (Names{"C:\\SUB\\ATIMX8~1.GZ", "C:\\SUB\\CHESS.EXE", "C:\\SUB\\INNER", "C:\\SUB\\INNER\\DEEP.TXT",
                             "C:\\SUB\\NOTES", "C:\\SUB\\OTHER"}));
}

TEST_F(LinuxDosSearchTest, GivesWholeSizesAndDosTimes) {
    const std::string big = tree.Path("sub/big.img");
    {
        const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, (5LL << 30) + 7), 0);  // sparse: costs no disk
        close(fd);
    }
    tm local{};
    local.tm_year = 1996 - 1900;
    local.tm_mon = 6;
    local.tm_mday = 14;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = 31;
    local.tm_isdst = -1;
    const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, big.c_str(), times, 0), 0);

    LinuxDos dos(tree.Config());
    SearchRecord record;
    ASSERT_EQ(dos.FindFirst("C:\\SUB\\BIG.IMG", 0, record), 0);
    EXPECT_EQ(record.Size, (5ULL << 30) + 7);
    EXPECT_EQ(record.Date, ((1996 - 1980) << 9) | (7 << 5) | 14);
    EXPECT_EQ(record.Time, (13 << 11) | (45 << 5) | 15);
}

// Large directories are looked at ahead on several threads: each entry
// must still get its own facts, whichever pattern chose it.
TEST(LinuxDosLargeSearchTest, LooksAtEachEntryAhead) {
    TestTree tree;
    // Enough that the facts of those offered first are let go of before
    // the last are offered.
    constexpr int Files = 9000;
    char name[16];
    for (int i = 0; i < Files; ++i) {
        std::snprintf(name, sizeof name, "F%04d.TXT", i);
        tree.File(std::string("big/") + name, std::string(static_cast<std::size_t>(i % 13), 'x'));
    }
    tree.Dir("big/sub");
    tree.Link("big/up", "..");
    tree.Fifo("big/pipe");
    tree.File("big/.hidden", "abc");
    tm local{};
    local.tm_year = 2004 - 1900;
    local.tm_mon = 1;
    local.tm_mday = 29;
    local.tm_hour = 8;
    local.tm_min = 30;
    local.tm_isdst = -1;
    const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.Path("big/F1234.TXT").c_str(), times, 0), 0);
    LinuxDos dos(tree.Config());

    struct Case {
        const char* Pattern;
        uint8_t Attribute;
        int Others;  // entries besides the files
    };
    const Case cases[] = {{"C:\\BIG\\*.*", AttrDirectory | AttrHidden | AttrSystem, 6}, {"C:\\BIG\\F*.*", 0, 0}};
    for (const Case& c : cases) {
        SearchRecord record;
        int files = 0;
        int others = 0;
        std::string previous;
        for (int r = dos.FindFirst(c.Pattern, c.Attribute, record); r == 0; r = dos.FindNext(record)) {
            EXPECT_LT(previous, record.Name) << c.Pattern;
            previous = record.Name;
            int number = 0;
            if (std::sscanf(record.Name.c_str(), "F%4d.TXT", &number) != 1) {
                ++others;
                const std::pair<const char*, uint8_t> expected[] = {
                    {".", AttrDirectory}, {"..", AttrDirectory},  {"HIJHIA~1", AttrArchive | AttrHidden},
                    {"PIPE", AttrSystem}, {"SUB", AttrDirectory}, {"UP", AttrDirectory | AttrSystem}};
                for (const auto& [other, attribute] : expected) {
                    if (record.Name == other) {
                        EXPECT_EQ(record.Attribute, attribute) << other;
                    }
                }
                continue;
            }
            ++files;
            EXPECT_EQ(record.Attribute, AttrArchive) << record.Name;
            EXPECT_EQ(record.Size, static_cast<uint64_t>(number % 13)) << record.Name;
            if (number == 1234) {
                EXPECT_EQ(record.Date, ((2004 - 1980) << 9) | (2 << 5) | 29);
                EXPECT_EQ(record.Time, (8 << 11) | (30 << 5));
            }
        }
        EXPECT_EQ(files, Files) << c.Pattern;
        EXPECT_EQ(others, c.Others) << c.Pattern;
    }
}

TEST(LinuxDosSearchRootTest, KernelFileSystemsAreSystemEntries) {
    LinuxDosConfig config;
    config.Drives = "C=/";
    config.StartDirectory = "/";
    LinuxDos dos(config);
    const Names ordinary = SearchNames(dos, "C:\\*.*", AttrDirectory | AttrHidden);
    for (const char* name : {"PROC", "SYS"}) {
        EXPECT_EQ(std::count(ordinary.begin(), ordinary.end(), name), 0) << name;
        SearchRecord record;
        ASSERT_EQ(dos.FindFirst(std::string("C:\\") + name, AttrDirectory | AttrSystem, record), 0) << name;
        EXPECT_EQ(record.Attribute & (AttrDirectory | AttrSystem), AttrDirectory | AttrSystem) << name;
    }
}

}  // namespace
