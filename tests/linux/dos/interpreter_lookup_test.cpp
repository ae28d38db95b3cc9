#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "linux/dos/interpreter_lookup.hpp"
#include "temp_tree.hpp"

using namespace velmoria;

namespace {

constexpr char Script[] = "#!/bin/sh\n";

TEST(InterpreterLookupTest, BesideTheProgramThenTheFirstRunnableOneOnPath) {
    TempTree tree;
    tree.File("suite/velcmd", Script, 0755);
    tree.Dir("lone");
    tree.File("plain/velcmd", Script, 0644);     // not runnable
    tree.Dir("folder/velcmd");                    // not a file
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
    const std::string path = "." ":" ":" "velcmd" ":" + tree.Path("plain") + ":" + tree.Path("folder") + ":" +
                             tree.Path("first") + "/:" + tree.Path("second");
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

}  // namespace
