#include "temp_tree.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace velmoria;

namespace {

bool StandsIn(const std::string& directory) {
    struct stat here {};
    struct stat there {};
    return stat(".", &here) == 0 && stat(directory.c_str(), &there) == 0 && here.st_dev == there.st_dev &&
           here.st_ino == there.st_ino;
}

// A test that stood in its tree when the tree went must not leave the
// tests after it in a directory that is gone.
TEST(TempTree, LeavesTheProcessInADirectoryThatExists) {
    const struct {
        const char* What;
        const char* StandIn;  // in the tree while it goes; nullptr: where it was made
        bool StartGone;       // the directory the tree was made in is gone first
        const char* After;    // "start", "temp"
    } cases[] = {
        {"outside the tree", nullptr, false, "start"},
        {"at its root", "", false, "start"},
        {"deep in it", "a/b/c", false, "start"},
        {"where it was made is gone too", "a", true, "temp"},
    };
    const std::filesystem::path before = std::filesystem::current_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto start = std::make_unique<TempTree>();
        ASSERT_EQ(chdir(start->Root().c_str()), 0);
        auto tree = std::make_unique<TempTree>();
        tree->Dir("a/b/c");
        if (c.StandIn) {
            ASSERT_EQ(chdir(tree->Path(c.StandIn).c_str()), 0);
        }
        const std::string startRoot = start->Root();
        if (c.StartGone) start.reset();
        tree.reset();
        EXPECT_TRUE(
            StandsIn(std::string(c.After) == "start" ? startRoot : std::filesystem::temp_directory_path().string()));
        start.reset();
        ASSERT_EQ(chdir(before.c_str()), 0);
    }
}

}  // namespace
