#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "linux/dos/interpreter_lookup.hpp"
#include "temp_tree.hpp"

using namespace velmoria;

namespace {

constexpr char Script[] = "#!/bin/sh\n";

TEST(InterpreterLookupTest, BesideTheProgramThenTheFirstRunnableOneOnPath) {
    TempTree tree;
    tree.File("suite/velcmd", Script, 0755);
    tree.Dir("lone");
    tree.File("plain/velcmd", Script, 0644);  // not runnable
    tree.Dir("folder/velcmd");                // not a file
    tree.File("first/velcmd", Script, 0755);
    tree.File("second/velcmd", Script, 0755);
    tree.File("here/velcmd", Script, 0755);

    // A relative item would depend on the directory the program is in.
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(tree.Path("here").c_str()), 0);

    struct Case {
        std::string Folder;
        std::string SearchPath;
        std::string Found;
    };
    // clang-format off
    const std::string path = "." ":" ":" "velcmd" ":" + tree.Path("plain") + ":" + tree.Path("folder") + ":" +
                             tree.Path("first") + "/:" + tree.Path("second");
    // clang-format on
    const Case cases[] = {
        {tree.Path("suite"), path, tree.Path("suite/velcmd")},
        {tree.Path("lone"), path, tree.Path("first/velcmd")},
        {tree.Path("lone"), tree.Path("second"), tree.Path("second/velcmd")},
        // Nowhere: the place beside the program, where running it fails.
        {tree.Path("lone"), ".:" + tree.Path("plain") + ":" + tree.Path("folder"), tree.Path("lone/velcmd")},
        {tree.Path("lone"), "", tree.Path("lone/velcmd")},
        {"/", "", "/velcmd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SuiteInterpreterPath(c.Folder, c.SearchPath), c.Found) << c.Folder << " with " << c.SearchPath;
    }
    ASSERT_EQ(chdir(cwd), 0);
}

// The commands the suite starts find its programs after the user's own.
TEST(InterpreterLookupTest, TheSuitesFolderEndsThePathOfWhatItStarts) {
    using Environment = std::vector<std::string>;
    std::string fallback(confstr(_CS_PATH, nullptr, 0), '\0');
    confstr(_CS_PATH, fallback.data(), fallback.size());
    fallback.resize(fallback.size() - 1);
    struct Case {
        Environment Given;
        Environment Started;
    };
    const Case cases[] = {
        {{"HOME=/home/u", "PATH=/usr/bin:/bin"}, {"HOME=/home/u", "PATH=/usr/bin:/bin:/opt/suite/bin"}},
        {{"PATH=/opt/suite/bin:/bin"}, {"PATH=/opt/suite/bin:/bin"}},
        {{"PATH=/bin:/opt/suite/bin"}, {"PATH=/bin:/opt/suite/bin"}},
        {{"PATH=/opt/suite/binaries"}, {"PATH=/opt/suite/binaries:/opt/suite/bin"}},
        {{"PATH=/bin", "PATH=/usr/bin"}, {"PATH=/bin:/opt/suite/bin", "PATH=/usr/bin"}},  // the first counts
        {{"HOME=/home/u"}, {"HOME=/home/u", "PATH=" + fallback + ":/opt/suite/bin"}},
        {{"PATH="}, {"PATH=" + fallback + ":/opt/suite/bin"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithSuiteOnPath(c.Given, "/opt/suite/bin"), c.Started) << c.Given.back();
    }
}

}  // namespace
