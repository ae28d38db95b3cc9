#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "linux/dos/dos_listing.hpp"
#include "linux/dos/linux_dos.hpp"
#include "linux_dos_test_tree.hpp"

using namespace velmoria;

namespace {

using Names = std::vector<std::string>;

// Directories last changed long ago, as on a disk in use, so that their
// listings are kept between calls; each change below then shows only in
// the directory's own times.
void Age(const TestTree& tree, const std::vector<std::string>& directories) {
    const timespec old[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
    for (const std::string& directory : directories) {
        ASSERT_EQ(utimensat(AT_FDCWD, tree.Path(directory).c_str(), old, 0), 0) << directory;
    }
}

TEST(LinuxDosCacheTest, SearchesSeeDirectoriesChangedSinceTheLastSearch) {
    TestTree tree;
    tree.Dir("a/b/old");
    tree.File("a/b/file.txt");
    Age(tree, {"", "a", "a/b", "a/b/old"});
    LinuxDos dos(tree.Config());
    // A walk has been here: every level's listing is known.
    ASSERT_EQ(SearchNames(dos, "C:\\A\\B\\*.*", AttrDirectory), (Names{".", "..", "FILE.TXT", "OLD"}));
    ASSERT_EQ(SearchNames(dos, "C:\\A\\B\\OLD\\*.*", AttrDirectory), (Names{".", ".."}));

    struct Step {
        const char* Change;
        std::function<void()> Make;
        const char* Pattern;
        int Result;
        Names Found;
    };
    const Step steps[] = {
        {"a directory created", [&] { tree.Dir("a/b/new"); }, "C:\\A\\B\\NEW\\*.*", 0, {".", ".."}},
        // clang-format off
        {"a directory renamed", [&] { std::rename(tree.Path("a/b/old").c_str(), tree.Path("a/b/older").c_str()); },
         "C:\\A\\B\\OLD\\*.*", DosPathNotFound, {}},
        // clang-format on
        {"the new name", [] {}, "C:\\A\\B\\OLDER\\*.*", 0, {".", ".."}},
        // Two levels up: beside an upper-case twin "a" loses the DOS name A.
        {"a twin in the root", [&] { tree.Dir("A"); }, "C:\\A\\B\\*.*", DosPathNotFound, {}},
        {"the hashed name", [] {}, "C:\\AQHS6~1\\B\\*.*", 0, {".", "..", "FILE.TXT", "NEW", "OLDER"}},
    };
    for (const Step& step : steps) {
        step.Make();
        SearchRecord record;
        EXPECT_EQ(dos.FindFirst(step.Pattern, AttrDirectory, record), step.Result) << step.Change;
        if (step.Result == 0) {
            EXPECT_EQ(SearchNames(dos, step.Pattern, AttrDirectory), step.Found) << step.Change;
        }
    }
}

// A program's lookup of its file and its search of the directory, in
// either order, read the directory once; one changed just now is read
// again, as its times could not show a change within their tick.
TEST(LinuxDosCacheTest, ALookupAndASearchOfOneDirectoryShareOneReading) {
    struct Case {
        bool SearchFirst;
        bool WithDirectory;  // else files alone
        bool Settled;
        uint64_t SecondReads;
    };
    const Case cases[] = {
        {false, false, true, 0}, {false, true, true, 0},   {true, false, true, 0},
        {true, true, true, 0},   {false, false, false, 1}, {true, false, false, 1},
    };
    for (const Case& c : cases) {
        TestTree tree;
        tree.File("data/INFO.DIR");
        tree.File("data/RUN.BAT");
        if (c.WithDirectory) tree.Dir("data/sub");
        Age(tree, c.Settled ? std::vector<std::string>{"", "data"} : std::vector<std::string>{""});
        LinuxDos dos(tree.Config());
        const std::function<void()> lookup = [&] {
            std::string host;
            EXPECT_EQ(dos.HostPathOf("C:\\DATA\\INFO.DIR", host), 0);
        };
        const std::function<void()> search = [&] {
            EXPECT_EQ(SearchNames(dos, "C:\\DATA\\*.*", 0), (Names{"INFO.DIR", "RUN.BAT"}));
        };
        (c.SearchFirst ? search : lookup)();
        const uint64_t before = ListingsRead();
        (c.SearchFirst ? lookup : search)();
        EXPECT_EQ(ListingsRead() - before, c.SecondReads) << c.SearchFirst << c.WithDirectory << c.Settled;
    }
}

TEST(LinuxDosCacheTest, ChangedDirectoryNamesReachTheirFiles) {
    TestTree tree;
    tree.File("docs/report-5591.txt", "first");
    Age(tree, {"", "docs"});
    LinuxDos dos(tree.Config());
    ASSERT_EQ(SearchNames(dos, "C:\\DOCS\\*.*", 0), Names{"REAC4N~1.TXT"});
    std::string before;
    ASSERT_EQ(dos.HostPathOf("C:\\DOCS\\REAC4N~1.TXT", before), 0);
    ASSERT_EQ(before, tree.Path("docs/report-5591.txt"));
    // A name whose hashed form is the same: both are numbered, and ~1
    // reaches neither.
    tree.File("docs/report-16810.txt", "zeroth");
    struct Case {
        const char* Dos;
        const char* Host;  // "" for none
    };
    const Case cases[] = {{"C:\\DOCS\\REAC4N~1.TXT", ""},
                          {"C:\\DOCS\\REAC4N~2.TXT", "docs/report-16810.txt"},
                          {"C:\\DOCS\\REAC4N~3.TXT", "docs/report-5591.txt"}};
    for (const Case& c : cases) {
        std::string host;
        ASSERT_EQ(dos.HostPathOf(c.Dos, host), *c.Host ? 0 : 2) << c.Dos;
        if (*c.Host) {
            EXPECT_EQ(host, tree.Path(c.Host)) << c.Dos;
        }
    }
}

}  // namespace
