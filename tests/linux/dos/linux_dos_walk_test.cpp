#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "linux/dos/dos_listing.hpp"
#include "linux/dos/linux_dos.hpp"
#include "linux_dos_test_tree.hpp"

using namespace velmoria;

namespace {

constexpr uint8_t WalkAttributes = AttrReadOnly | AttrHidden | AttrArchive | AttrDirectory;

// Depth first, as the catalogue walks: each directory searched once, a
// line per entry (name, attribute byte, size, date and time), then its
// subdirectories in the order found. between runs after each search.
void Walk(DosServices& dos, const std::string& directory, std::vector<std::string>& lines,
          const std::function<void(const std::string&)>& between = {}) {
    std::vector<std::string> subdirectories;
    SearchRecord record;
    for (int r = dos.FindFirst(directory + "\\*.*", WalkAttributes, record); r == 0; r = dos.FindNext(record)) {
        char facts[64];
        std::snprintf(facts, sizeof facts, " %02x %llu %04x %04x", record.Attribute,
                      static_cast<unsigned long long>(record.Size), record.Date, record.Time);
        lines.push_back(directory + "\\" + record.Name + facts);
        if ((record.Attribute & AttrDirectory) && record.Name != "." && record.Name != "..") {
            subdirectories.push_back(record.Name);
        }
    }
    if (between) between(directory);
    for (const std::string& name : subdirectories) Walk(dos, directory + "\\" + name, lines, between);
}

// The same walk, each directory searched by a program of its own.
std::vector<std::string> SeparateWalk(const TestTree& tree, const std::string& directory) {
    std::vector<std::string> lines;
    {
        LinuxDos dos(tree.Config());
        std::vector<std::string> own;
        Walk(dos, directory, own, [](const std::string&) {});
        // Only this directory's lines: those one level below it.
        for (const std::string& line : own) {
            if (line.find('\\', directory.size() + 1) > line.find(' ')) lines.push_back(line);
        }
    }
    std::vector<std::string> subdirectories;
    for (const std::string& line : lines) {
        const std::string name = line.substr(directory.size() + 1, line.find(' ') - directory.size() - 1);
        const unsigned attribute = std::stoul(line.substr(line.find(' ') + 1, 2), nullptr, 16);
        if ((attribute & AttrDirectory) && name != "." && name != "..") subdirectories.push_back(name);
    }
    for (const std::string& name : subdirectories) {
        std::vector<std::string> below = SeparateWalk(tree, directory + "\\" + name);
        lines.insert(lines.end(), below.begin(), below.end());
    }
    return lines;
}

TEST(LinuxDosWalkTest, ADeepTreeWalksAsEachDirectorySearchedOnItsOwn) {
    TestTree tree;
    // Down to the longest path a search can name: "C:\L00\...\L59\*.*".
    std::string path;
    for (int level = 0; level < 60; ++level) {
        char name[8];
        std::snprintf(name, sizeof name, "l%02d", level);
        path += (path.empty() ? "" : "/") + std::string(name);
        tree.File(path + "/file.txt", std::string(static_cast<std::size_t>(level), 'x'));
        tree.File(path + "/Long Name " + std::to_string(level) + ".text");
        if (level % 7 == 0) tree.Link(path + "/up", "..");
        if (level % 9 == 0) tree.Dir(path + "/side");
    }
    LinuxDos dos(tree.Config());
    std::vector<std::string> walked;
    const uint64_t before = ListingsRead();
    Walk(dos, "C:", walked);
    // Each directory read once: no level above is read again on the way down.
    EXPECT_EQ(ListingsRead() - before, 1 + 60 + 7u);
    const std::vector<std::string> separate = SeparateWalk(tree, "C:");
    EXPECT_EQ(walked, separate);
    std::size_t deepest = 0;
    for (const std::string& line : walked) deepest = std::max(deepest, line.find(" "));
    EXPECT_GT(deepest, 240u);  // the deepest level was reached
    // A second walk in the same program finds the same.
    std::vector<std::string> again;
    Walk(dos, "C:", again);
    EXPECT_EQ(again, walked);
}

TEST(LinuxDosWalkTest, AWideTreeWalksAsEachDirectorySearchedOnItsOwn) {
    TestTree tree;
    // More directories than are made ready ahead at once, of several
    // sizes, with entries the walk goes into without help (hidden, links)
    // and a directory too long a path away to search.
    for (int top = 0; top < 6; ++top) {
        const std::string at = "top" + std::to_string(top);
        for (int sub = 0; sub < 45; ++sub) {
            const std::string dir = at + "/Sub Directory " + std::to_string(sub);
            for (int file = 0; file < sub % 5; ++file)
                tree.File(dir + "/f" + std::to_string(file), std::string(file, 'z'));
        }
        tree.File(at + "/.hidden/inside.txt", "h");
        tree.Link(at + "/link", "../top0");
        tree.Link(at + "/up", "..");
    }
    tree.File(std::string(200, 'x') + "/" + std::string(200, 'y') + "/deep.txt");
    LinuxDos dos(tree.Config());
    std::vector<std::string> walked;
    Walk(dos, "C:", walked);
    EXPECT_EQ(walked, SeparateWalk(tree, "C:"));
    EXPECT_GT(walked.size(), 6 * 45u * 4);
}

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds)) ++count;
        closedir(fds);
    }
    return count;
}

TEST(LinuxDosWalkTest, ALongWalkHoldsFewDescriptors) {
    // The directories left behind are closed a batch at a time, not held
    // for the whole walk.
    TestTree tree;
    for (int top = 0; top < 3; ++top) {
        for (int sub = 0; sub < 500; ++sub) tree.Dir("top" + std::to_string(top) + "/s" + std::to_string(sub));
    }
    LinuxDos dos(tree.Config());
    const std::size_t before = OpenDescriptors();
    std::size_t most = before;
    std::vector<std::string> walked;
    Walk(dos, "C:", walked, [&](const std::string&) { most = std::max(most, OpenDescriptors()); });
    EXPECT_EQ(walked.size(), 3 + 3 * 502 + 3 * 500 * 2u);  // the subdirectories have "." and ".." too
    EXPECT_LT(most - before, 500u);
}

TEST(LinuxDosWalkTest, AJustChangedDirectoryIsReadOnceForAllItsChildren) {
    TestTree tree;
    for (int i = 0; i < 30; ++i) tree.File("many/d" + std::to_string(i) + "/f.txt");
    LinuxDos dos(tree.Config());
    // many was changed this very moment: its listing is not kept between
    // searches, but the walk goes on in the one it read.
    const uint64_t before = ListingsRead();
    std::vector<std::string> walked;
    Walk(dos, "C:", walked);
    EXPECT_EQ(walked.size(), 1 + 2 + 30 + 30 * 3u);
    EXPECT_EQ(ListingsRead() - before, 1 + 1 + 30u);
}

TEST(LinuxDosWalkTest, ADirectoryChangedDuringTheWalk) {
    TestTree tree;
    for (const char* name : {"a", "b", "c", "d"}) tree.File(std::string("top/") + name + "/f.txt", name);
    LinuxDos dos(tree.Config());
    std::vector<std::string> walked;
    Walk(dos, "C:", walked, [&](const std::string& directory) {
        if (directory != "C:\\TOP") return;
        // After top was read: one child goes, one is renamed, one comes,
        // and a file is added to one still to be walked.
        std::remove(tree.Path("top/b/f.txt").c_str());
        std::remove(tree.Path("top/b").c_str());
        std::rename(tree.Path("top/c").c_str(), tree.Path("top/cc").c_str());
        tree.File("top/e/f.txt");
        tree.File("top/d/g.txt", "later");
    });
    std::vector<std::string> names;
    for (const std::string& line : walked) names.push_back(line.substr(0, line.find(' ')));
    const std::vector<std::string> expected = {
        // clang-format off
        "C:\\TOP",        "C:\\TOP\\.",       "C:\\TOP\\..",      "C:\\TOP\\A",       "C:\\TOP\\B",
        "C:\\TOP\\C",       "C:\\TOP\\D",       "C:\\TOP\\A\\.",    "C:\\TOP\\A\\..",   "C:\\TOP\\A\\F.TXT",
        "C:\\TOP\\D\\.",    "C:\\TOP\\D\\..",   "C:\\TOP\\D\\F.TXT", "C:\\TOP\\D\\G.TXT"};
    // clang-format on
    EXPECT_EQ(names, expected);
    // Separate searches afterwards see the directory as it is now.
    EXPECT_EQ(SearchNames(dos, "C:\\TOP\\CC\\*.*", WalkAttributes), (std::vector<std::string>{".", "..", "F.TXT"}));
    EXPECT_EQ(SearchNames(dos, "C:\\TOP\\E\\*.*", WalkAttributes), (std::vector<std::string>{".", "..", "F.TXT"}));
    EXPECT_TRUE(SearchNames(dos, "C:\\TOP\\C\\*.*", WalkAttributes).empty());
}

// After a directory was read, entries in it are swapped for links: to the
// directory itself, to a directory elsewhere, and a link for one that
// leads back. Whether the walk or the read-ahead opens them, each counts as
// vanished, and nothing is walked through the links that replaced them.
TEST(LinuxDosWalkTest, AnEntrySwappedForALinkDuringTheWalkHasVanished) {
    TestTree tree;
    for (const char* name : {"a", "b", "c", "d"}) tree.File(std::string("top/") + name + "/f.txt", name);
    tree.File("elsewhere/secret.txt", "s");
    tree.Link("top/e", "../elsewhere");  // a link to a directory is walked
    LinuxDos dos(tree.Config());
    std::vector<std::string> walked;
    Walk(dos, "C:\\TOP", walked, [&](const std::string& directory) {
        if (directory != "C:\\TOP") return;
        const auto swap = [&](const std::string& name, const std::string& target) {
            std::filesystem::remove_all(tree.Path("top/" + name));
            tree.Link("top/" + name, target);
        };
        swap("a", ".");
        swap("c", "../elsewhere");
        swap("e", ".");
    });
    std::vector<std::string> names;
    for (const std::string& line : walked) names.push_back(line.substr(0, line.find(' ')));
    const std::vector<std::string> expected = {
        "C:\\TOP\\.",    "C:\\TOP\\..",    "C:\\TOP\\A",       "C:\\TOP\\B",     "C:\\TOP\\C",
        "C:\\TOP\\D",    "C:\\TOP\\E",     "C:\\TOP\\B\\.",    "C:\\TOP\\B\\..", "C:\\TOP\\B\\F.TXT",
        "C:\\TOP\\D\\.", "C:\\TOP\\D\\..", "C:\\TOP\\D\\F.TXT"};
    EXPECT_EQ(names, expected);
}

TEST(LinuxDosWalkTest, AReadOnlyBindMountOnTheWayIsReadOnly) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    TestTree tree;
    tree.File("rw/sub/file.txt", "abc");
    tree.File("rw/sub/deeper/more.txt", "de");
    tree.Dir("ro");
    // Same device as the tree around it: only the mount tells it apart.
    if (mount(tree.Path("rw/sub").c_str(), tree.Path("ro").c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "no bind mount here";
    }
    struct Unmount {
        std::string Path;
        ~Unmount() { umount2(Path.c_str(), MNT_DETACH); }
    } unmount{tree.Path("ro")};
    ASSERT_EQ(mount(nullptr, tree.Path("ro").c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
    LinuxDos dos(tree.Config());
    std::vector<std::string> walked;
    Walk(dos, "C:", walked);
    auto attributeOf = [&](const std::string& name) {
        for (const std::string& line : walked) {
            if (line.rfind(name + " ", 0) == 0) return std::stoul(line.substr(name.size() + 1, 2), nullptr, 16);
        }
        return 0xfffful;
    };
    EXPECT_EQ(attributeOf("C:\\RW\\SUB\\FILE.TXT"), AttrArchive);
    EXPECT_EQ(attributeOf("C:\\RW\\SUB\\DEEPER\\MORE.TXT"), AttrArchive);
    EXPECT_EQ(attributeOf("C:\\RO\\FILE.TXT"), AttrArchive | AttrReadOnly);
    EXPECT_EQ(attributeOf("C:\\RO\\DEEPER\\MORE.TXT"), AttrArchive | AttrReadOnly);
}

// A directory on which another file system is mounted, and a link to one,
// are found as such; a walk that stays on its own disk leaves them alone,
// and so does what is made ready ahead of it: nothing there is read.
TEST(LinuxDosWalkTest, AnotherFileSystemIsToldAndNotReadAhead) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    TestTree tree;
    for (int i = 0; i < 300; ++i) tree.File("aaa/f" + std::to_string(i));
    tree.Dir("usb");
    if (mount("tmpfs", tree.Path("usb").c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    struct Unmount {
        std::string Path;
        ~Unmount() { umount2(Path.c_str(), MNT_DETACH); }
    } unmount{tree.Path("usb")};
    for (const char* name : {"a", "b", "c"}) tree.File(std::string("usb/") + name + "/f.txt");
    tree.Link("stick", "usb");
    uint64_t read = 0;
    std::vector<std::string> found;
    {
        LinuxDos dos(tree.Config());
        const uint64_t before = ListingsRead();
        std::vector<std::string> walk = {"C:"};
        while (!walk.empty()) {
            const std::string directory = walk.back();
            walk.pop_back();
            SearchRecord record;
            for (int r = dos.FindFirst(directory + "\\*.*", WalkAttributes, record); r == 0; r = dos.FindNext(record)) {
                if (!(record.Attribute & AttrDirectory) || record.Name == "." || record.Name == "..") continue;
                found.push_back(directory + "\\" + record.Name + (record.OtherFileSystem ? " other" : ""));
                if (!record.OtherFileSystem) walk.push_back(directory + "\\" + record.Name);
            }
        }
        // Time for the read-ahead to go where it should not.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        read = ListingsRead() - before;
    }
    EXPECT_EQ(found, (std::vector<std::string>{"C:\\AAA", "C:\\STICK other", "C:\\USB other"}));
    EXPECT_EQ(read, 2u);  // the root and AAA
}

}  // namespace
