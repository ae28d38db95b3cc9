// A MENU.SYS that menu passes over is said on row 25; one that menu saves
// is one it reads again.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "menu_file.hpp"
#include "menu_test_support.hpp"

using namespace velmoria;

namespace {

constexpr uint8_t Info = 0x3E, Prompt = 0x1C;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The umask is the parent's, and so the program's.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }

private:
    mode_t old_;
};

TEST(MenuFileTrust, PassedOverFileIsSaidOnRow25) {
    struct Case {
        const char* What;
        bool NeedsRoot;
        const char* Notice;
    };
    const Case cases[] = {
        {"writable by others", false, "MENU.SYS ignored: writable by others"},
        {"another owner", true, "MENU.SYS ignored: owned by another user"},
        {"another user's link", true, "MENU.SYS ignored: a link owned by another user"},
    };
    for (const Case& c : cases) {
        if (c.NeedsRoot && geteuid() != 0) continue;  // only root can give a file away
        TempDrive drive;
        drive.File("SUB/A.BAT");
        const std::string text = MenuFile("Stranger", {{"A.BAT", 'p', "from a stranger", "", ""}});
        if (std::string(c.What) == "another user's link") {
            drive.File("SUB/real.sys", text, 0644);
            drive.Link("SUB/MENU.SYS", "real.sys");
            ASSERT_EQ(lchown(drive.Path("SUB/MENU.SYS").c_str(), 4321, 4321), 0);
        } else {
            drive.File("SUB/MENU.SYS", text, 0644);
            if (c.NeedsRoot) {
                ASSERT_EQ(chown(drive.Path("SUB/MENU.SYS").c_str(), 4321, 4321), 0);
            } else {
                chmod(drive.Path("SUB/MENU.SYS").c_str(), 0666);
            }
        }
        const auto run = RunMenuOn(drive, KeyScript{Snap(), Ext(PcScan::F10)}, StartIn("SUB"));
        ASSERT_EQ(run.ExitCode, 0) << c.What << run.LastWords;
        ASSERT_EQ(run.Snapshots.size(), 1u) << c.What;
        std::string notice = c.Notice;
        notice.resize(60, ' ');
        EXPECT_EQ(RowText(run.Snapshots[0], 25, 1, 60), notice) << c.What;
        EXPECT_EQ(CellOf(run.Snapshots[0], 1, 25).Attribute, Prompt) << c.What;
        EXPECT_EQ(RowText(run.Snapshots[0], 2, 29, 6), "C:\\SUB") << c.What << ": the scanned list is shown";
    }
}

// The next key takes the notice away and acts as usual; each read of the
// directory's list says it again, and a directory without the file says nothing.
TEST(MenuFileTrust, NoticeStaysUntilTheNextKeyAndReturnsWithEachRead) {
    TempDrive drive;
    drive.File("SUB/A.BAT");
    drive.File("SUB/B.BAT");
    drive.File("SUB/MENU.SYS", MenuFile("Stranger", {{"A.BAT", 'p', "from a stranger", "", ""}}), 0666);
    chmod(drive.Path("SUB/MENU.SYS").c_str(), 0666);
    const auto run = RunMenuOn(drive,
                               KeyScript{Snap(), Key('x'), Snap(), Snap(), Ext(PcScan::Down), Snap(), Esc(), Snap(),
                                         Enter(), Snap(), Ext(PcScan::F10)},
                               StartIn("SUB"));
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    ASSERT_EQ(run.Snapshots.size(), 6u);
    const std::string noticeStart = "MENU.SYS ignored";
    EXPECT_EQ(RowText(run.Snapshots[0], 25, 1, 16), noticeStart);
    for (int i : {1, 2}) {
        EXPECT_EQ(RowText(run.Snapshots[i], 25, 1, 60), std::string(60, ' ')) << "snapshot " << i;
        EXPECT_EQ(CellOf(run.Snapshots[i], 1, 25).Attribute, Info) << "snapshot " << i;
    }
    EXPECT_EQ(RowText(run.Snapshots[2], 25, 1, 60), RowText(run.Snapshots[1], 25, 1, 60));
    EXPECT_EQ(CellOf(run.Snapshots[3], 8, 8).Attribute, CellOf(run.Snapshots[2], 8, 7).Attribute)
        << "a key after the notice moves the selection as usual";
    EXPECT_NE(RowText(run.Snapshots[4], 25, 1, 16), noticeStart) << "the parent has no MENU.SYS";
    EXPECT_EQ(RowText(run.Snapshots[5], 25, 1, 16), noticeStart) << "entering SUB reads its list again";
}

// Another user links MENU.SYS, in a directory everybody may write, to a
// file only root may write: the save refuses the link and ends the program.
TEST(MenuFileTrust, SaveNeverWritesThroughAnotherUsersLink) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
    TempDrive drive;
    drive.File("SECRET.TXT", "secret\r\n", 0600);
    drive.File("SHARED/A.BAT");
    chmod(drive.Path("SHARED").c_str(), 01777);
    drive.Link("SHARED/MENU.SYS", "../SECRET.TXT");
    ASSERT_EQ(lchown(drive.Path("SHARED/MENU.SYS").c_str(), 4321, 4321), 0);
    const auto run = RunMenuOn(drive, KeyScript{Ext(PcScan::F4), Esc(), Key('1'), Ext(PcScan::F10)}, StartIn("SHARED"));
    EXPECT_EQ(run.ExitCode, 5) << run.LastWords;
    EXPECT_EQ(run.LastWords.rfind("Runtime error ", 0), 0u) << run.LastWords;
    EXPECT_EQ(drive.Read("SECRET.TXT"), "secret\r\n");
    struct stat st {};
    ASSERT_EQ(lstat(drive.Path("SHARED/MENU.SYS").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.Path("SHARED")), {}), 2);
}

// F4, a description, and the save; then the program again, which must
// take the file it saved.
KeyScript SaveDescription(const std::string& text) {
    KeyScript keys{Ext(PcScan::F4), Ext(PcScan::F1), Key('1')};
    keys.Add(Text(text)).Add({Enter(), Esc(), Key('1'), Ext(PcScan::F10)});
    return keys;
}

void ExpectReadAgain(const TempDrive& drive, const std::string& description, const std::string& what,
                     const MenuRunOptions& options = StartIn("SUB")) {
    const auto again = RunMenuOn(drive, KeyScript{Snap(), Ext(PcScan::F10)}, options);
    ASSERT_EQ(again.ExitCode, 0) << what << again.LastWords;
    ASSERT_EQ(again.Snapshots.size(), 1u) << what;
    std::string row = description;
    row.resize(60, ' ');
    EXPECT_EQ(RowText(again.Snapshots[0], 25, 1, 60), row) << what;
}

TEST(MenuFileTrust, SavedUnderAGroupUmaskIsReadAgain) {
    const ScopedUmask groupWrite(002);
    for (const bool existing : {false, true}) {
        const std::string what = existing ? "an existing group-writable file" : "a new file";
        TempDrive drive;
        drive.File("SUB/A.BAT");
        if (existing) {
            drive.File("SUB/MENU.SYS", MenuFile("Old", {{"A.BAT", 'p', "old", "", ""}}), 0664);
            chmod(drive.Path("SUB/MENU.SYS").c_str(), 0664);
        }
        const auto run = RunMenuOn(drive, SaveDescription("Kept"), StartIn("SUB"));
        ASSERT_EQ(run.ExitCode, 0) << what << run.LastWords;
        EXPECT_EQ(ModeOf(drive.Path("SUB/MENU.SYS")), 0644u) << what;
        ExpectReadAgain(drive, "Kept", what);
    }
}

// Where the user may not create a file, a MENU.SYS the user may write is
// written over in place, and still made unwritable by others. Root may
// create anywhere, so root's run is nobody's.
TEST(MenuFileTrust, SavesInPlaceWhereNoFileMayBeCreated) {
    constexpr uid_t Nobody = 65534;
    TempDrive drive;
    chmod(drive.Root().c_str(), 0755);
    drive.File("SUB/A.BAT");
    drive.File("SUB/MENU.SYS", MenuFile("Mine", {{"A.BAT", 'p', "old", "", ""}}), 0644);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(drive.Path("SUB").c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(chown(drive.Path("SUB/MENU.SYS").c_str(), Nobody, Nobody), 0);
    }
    chmod(drive.Path("SUB").c_str(), 0555);
    struct stat before {};
    ASSERT_EQ(stat(drive.Path("SUB/MENU.SYS").c_str(), &before), 0);

    MenuRunOptions options = StartIn("SUB");
    options.Adjust = [](TestDos&) {
        if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(100);
    };
    const auto run = RunMenuOn(drive, SaveDescription("In place"), options);
    ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
    EXPECT_EQ(drive.Read("SUB/MENU.SYS"), "Mine\r\nA.BAT\r\np\r\nIn place\r\n\r\n\r\n");
    struct stat after {};
    ASSERT_EQ(stat(drive.Path("SUB/MENU.SYS").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(after.st_mode & 07777, 0644u);
    for (const auto& entry : std::filesystem::directory_iterator(drive.Path("SUB")))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "no temporary file";
    ExpectReadAgain(drive, "In place", "after the in-place save", options);
    chmod(drive.Path("SUB").c_str(), 0755);
}

}  // namespace

namespace {

// A MENU.SYS that menu passed over is never saved over unseen: the save
// keeps it as MENU.BAK (replacing an older one) and says so on row 25 until
// the next key.
TEST(MenuFileTrust, APassedOverFileIsKeptAsMenuBakBeforeTheSave) {
    struct Case {
        const char* What;
        mode_t Mode;
        const char* Notice;
    };
    const Case cases[] = {
        {"writable by others", 0664, "MENU.SYS ignored: writable by others"},
        {"unreadable", 0200, "MENU.SYS ignored: cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Mode == 0200 && geteuid() == 0) continue;  // root reads it all the same
        TempDrive drive;
        drive.File("SUB/A.BAT");
        const std::string old = MenuFile("Mine", {{"A.BAT", 'p', "typed by hand", "", ""}});
        drive.File("SUB/MENU.SYS", old, c.Mode);
        chmod(drive.Path("SUB/MENU.SYS").c_str(), c.Mode);
        drive.File("SUB/MENU.BAK", "an older backup");
        KeyScript keys{Snap(), Ext(PcScan::F4), Ext(PcScan::F1), Key('1')};
        keys.Add(Text("Kept")).Add({Enter(), Esc(), Key('1'), Snap(), Key('x'), Snap(), Ext(PcScan::F10)});
        const auto run = RunMenuOn(drive, keys, StartIn("SUB"));
        ASSERT_EQ(run.ExitCode, 0) << run.LastWords;
        ASSERT_EQ(run.Snapshots.size(), 3u);
        std::string notice = c.Notice;
        notice.resize(60, ' ');
        EXPECT_EQ(RowText(run.Snapshots[0], 25, 1, 60), notice);
        std::string kept = "MENU.SYS ignored: kept as MENU.BAK";
        kept.resize(60, ' ');
        EXPECT_EQ(RowText(run.Snapshots[1], 25, 1, 60), kept);
        EXPECT_EQ(CellOf(run.Snapshots[1], 1, 25).Attribute, Prompt);
        EXPECT_EQ(RowText(run.Snapshots[2], 25, 1, 4), "Kept") << "the next key takes the notice away";

        EXPECT_EQ(ModeOf(drive.Path("SUB/MENU.BAK")), c.Mode) << "as private as the file it keeps";
        chmod(drive.Path("SUB/MENU.BAK").c_str(), 0600);
        EXPECT_EQ(drive.Read("SUB/MENU.BAK"), old);
        EXPECT_EQ(drive.Read("SUB/MENU.SYS"), "C:\\SUB\r\nA.BAT\r\np\r\nKept\r\n\r\n\r\n");
        ExpectReadAgain(drive, "Kept", c.What);
    }
}

// Two menus on one directory, as two terminals of one user have them: a save
// over a MENU.SYS that another saved since the list was read keeps that one
// whole as MENU.BAK. A file the program wrote itself counts as read.
TEST(MenuFileTrust, ASaveOverAFileChangedSinceReadKeepsItAsMenuBak) {
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "changed since read" : "there where there was none");
        TempDrive drive;
        drive.File("SUB/A.BAT");
        if (existing) drive.File("SUB/MENU.SYS", MenuFile("Both", {{"A.BAT", 'p', "as read", "", ""}}));
        MenuRig first(drive, StartIn("SUB")), second(drive, StartIn("SUB"));
        auto save = [](MenuRig& rig, const char* description) {
            rig.program.Model.DiskName = "Both";
            rig.program.Model.List.Head()->Description = description;
            SaveMenuFile(rig.program, rig.console, rig.dos);
        };
        ReadMenuFile(first.program, first.console, first.dos);
        ReadMenuFile(second.program, second.console, second.dos);

        save(first, "first");
        const std::string firstSaved = drive.Read("SUB/MENU.SYS");
        EXPECT_EQ(firstSaved, "Both\r\nA.BAT\r\np\r\nfirst\r\n\r\n\r\n");
        save(first, "first again");
        EXPECT_FALSE(drive.Exists("SUB/MENU.BAK")) << "a menu that saves twice keeps nothing";
        EXPECT_EQ(first.program.View.Notice, "");

        const std::string firstAgain = drive.Read("SUB/MENU.SYS");
        save(second, "second");
        EXPECT_EQ(drive.Read("SUB/MENU.BAK"), firstAgain);
        EXPECT_EQ(drive.Read("SUB/MENU.SYS"), "Both\r\nA.BAT\r\np\r\nsecond\r\n\r\n\r\n");
        EXPECT_EQ(second.program.View.Notice, "MENU.SYS changed since read: kept as MENU.BAK");

        save(second, "second again");
        EXPECT_EQ(drive.Read("SUB/MENU.BAK"), firstAgain) << "the second's own file is no change";
        EXPECT_EQ(second.program.View.Notice, "");
    }
}

}  // namespace

namespace {

// A small file system of its own, gone with the object.
class ScopedTmpfs {
public:
    ScopedTmpfs(const std::string& path, const char* options)
        : path_(path), mounted_(mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0) {}
    ~ScopedTmpfs() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }

private:
    std::string path_;
    bool mounted_;
};

// The in-place save (the user may write MENU.SYS but not its directory) on
// a full disk: the old MENU.SYS stays whole, and the new list is in the
// user's recovery file, as the report's second line says.
TEST(MenuFileTrust, InPlaceSaveOnAFullDiskLeavesTheOldFileWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "a full file system of its own needs root, to mount one";
    constexpr uid_t Nobody = 65534;
    TempDrive drive;
    chmod(drive.Root().c_str(), 0755);
    drive.Dir("FULL");
    drive.Dir("state");
    const ScopedTmpfs disk(drive.Path("FULL"), "size=64k");
    if (!disk.Mounted()) GTEST_SKIP() << "tmpfs cannot be mounted here";
    // 250 programs make a list of more than 4 KB, the old file one entry.
    for (int i = 1; i <= 250; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "FULL/P%03d.BAT", i);
        drive.File(name);
    }
    const std::string old = MenuFile("Full disk", {{"P001.BAT", 'p', "kept", "", ""}});
    drive.File("FULL/MENU.SYS", old);
    {
        std::ofstream filler(drive.Path("FULL/filler"), std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size())) {
        }
    }
    for (const char* name : {"FULL", "FULL/MENU.SYS", "state"}) {
        ASSERT_EQ(chown(drive.Path(name).c_str(), Nobody, Nobody), 0) << name;
    }
    chmod(drive.Path("FULL").c_str(), 0555);

    MenuRunOptions options = StartIn("FULL");
    options.Environment.push_back("XDG_STATE_HOME=" + drive.Path("state"));
    options.Adjust = [](TestDos&) {
        if (setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(100);
    };
    const auto run = RunMenuOn(drive, KeyScript{Ext(PcScan::F3), Esc(), Key('1'), Ext(PcScan::F10)}, options);
    chmod(drive.Path("FULL").c_str(), 0755);
    EXPECT_EQ(run.ExitCode, 160) << run.LastWords;
    EXPECT_EQ(drive.Read("FULL/MENU.SYS"), old);
    std::string kept = drive.Path("FULL/MENU.SYS");
    std::replace(kept.begin(), kept.end(), '/', '%');
    kept = drive.Path("state") + "/velmoria/" + kept;
    EXPECT_EQ(run.LastWords.substr(run.LastWords.find('\n') + 1),
              "MENU.SYS could not be saved in " + drive.Path("FULL") +
                  ": no space left on device; your changes are in " + kept);
    std::ifstream in(kept, std::ios::binary);
    const std::string list(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(list.substr(0, 34), "Full disk\r\nP001.BAT\r\np\r\nkept\r\n\r\n\r\n");
    EXPECT_GT(list.size(), 4096u);
}

}  // namespace
