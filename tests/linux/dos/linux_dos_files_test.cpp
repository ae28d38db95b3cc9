#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "linux/dos/dos_errors.hpp"
#include "linux/dos/linux_dos.hpp"
#include "linux_dos_test_tree.hpp"
#include "machine/program_exit.hpp"
#include "program_harness.hpp"

using namespace velmoria;

namespace {

using Lines = std::vector<std::string>;

Lines ReadAll(TextFile& file, std::size_t max = 255) {
    Lines lines;
    while (!file.AtEnd()) lines.push_back(file.ReadLine(max));
    return lines;
}

// Temporary files of a save are dot files beside the target.
bool HasTemporaryFiles(const TestTree& tree, const std::string& directory = {}) {
    for (const std::string& name : tree.Names(directory)) {
        if (name[0] == '.') return true;
    }
    return false;
}

TEST(LinuxDosReadTest, ReadsDosTextLines) {
    struct Case {
        std::string Content;
        Lines Expected;
    };
    const Case cases[] = {
        {"", {}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\rtwo", {"one", "two"}},
        {"lone\nfeed\r\n", {"lone\nfeed"}},
        // clang-format off
        {"before\r\n\x1A" "after\r\n", {"before"}},
        // clang-format on
        {"\r\n\r\n", {"", ""}},
        {std::string(100000, 'x') + "\r\nnext", {std::string(255, 'x'), "next"}},
    };
    for (const Case& c : cases) {
        TestTree tree;
        tree.File("TEXT.TXT", c.Content);
        LinuxDos dos(tree.Config());
        TextFile file;
        ASSERT_EQ(dos.OpenRead("text.txt", file), 0);
        EXPECT_EQ(ReadAll(file), c.Expected) << c.Content.substr(0, 20);
        // At the end every read gives an empty line.
        EXPECT_EQ(file.ReadLine(255), "");
    }
}

TEST(LinuxDosReadTest, OpensOnlyRegularFilesAndNeverBlocks) {
    TestTree tree;
    tree.Dir("MENU.SYS");
    tree.Fifo("PIPE.SYS");
    tree.Link("NULL.SYS", "/dev/null");
    tree.Link("LOOP.SYS", "LOOP.SYS");
    LinuxDos dos(tree.Config());
    struct Case {
        const char* Name;
        int Result;
    };
    const Case cases[] = {
        {"MENU.SYS", 2},   {"PIPE.SYS", 2},         {"NULL.SYS", 2},     {"LOOP.SYS", 3},
        {"NOSUCH.SYS", 2}, {"NOSUCH\\MENU.SYS", 3}, {"X:\\MENU.SYS", 3},
    };
    for (const Case& c : cases) {
        TextFile file;
        EXPECT_EQ(dos.OpenRead(c.Name, file), c.Result) << c.Name;
        EXPECT_FALSE(file.IsOpen()) << c.Name;
    }
}

TEST(LinuxDosReadTest, TrustedOpenTakesOnlyFilesNobodyElseMayWrite) {
    TestTree tree;
    struct Case {
        const char* Name;
        mode_t Mode;
        uid_t Owner;  // the user when geteuid()
        int Result;
        DistrustReason Reason;
    };
    const Case cases[] = {
        {"OWN.SYS", 0644, geteuid(), 0, DistrustReason::None},
        {"GROUP.SYS", 0664, geteuid(), DosFileNotFound, DistrustReason::WritableByOthers},
        {"WORLD.SYS", 0646, geteuid(), DosFileNotFound, DistrustReason::WritableByOthers},
        // Only root can hand a file to someone else.
        {"THEIRS.SYS", 0644, 4321, DosFileNotFound, DistrustReason::OtherOwner},
        {"NOSUCH.SYS", 0644, geteuid(), DosFileNotFound, DistrustReason::None},
    };
    LinuxDos dos(tree.Config());
    for (const Case& c : cases) {
        if (c.Owner != geteuid() && geteuid() != 0) continue;
        if (std::string(c.Name) != "NOSUCH.SYS") {
            tree.File(c.Name, "ok\r\n", c.Mode);
            chmod(tree.Path(c.Name).c_str(), c.Mode);
            if (c.Owner != geteuid()) {
                ASSERT_EQ(chown(tree.Path(c.Name).c_str(), c.Owner, c.Owner), 0);
            }
        }
        TextFile file;
        DistrustReason reason = DistrustReason::OtherOwner;
        EXPECT_EQ(dos.OpenReadTrusted(c.Name, file, reason), c.Result) << c.Name;
        EXPECT_EQ(reason, c.Reason) << c.Name;
        if (c.Result == 0) {
            EXPECT_EQ(file.ReadLine(255), "ok");
        }
    }
    TextFile file;
    EXPECT_EQ(dos.OpenRead("WORLD.SYS", file), 0);
}

// The rule for every hop of a chain of links, on the trusted read and on
// the save: the user's own links and root's are followed, anyone else's
// never. The links are MENU.SYS in a sticky directory everybody may write,
// or in the user's own directory; they lead to SECRET.TXT, which only the
// user may write.
TEST(LinuxDosLinkTest, OnlyLinksOfTheUserOrRootAreFollowed) {
    const auto other = OtherUser();
    using enum LinkOwner;
    using Hop = LinkHop;
    struct Case {
        const char* What;
        const char* Start;
        std::vector<Hop> Links;
        int ReadResult;
        DistrustReason Reason;
        int SaveResult;
        const char* Saved;  // the file that holds the new text after the save; "" for none
    };
    const Case cases[] = {
        {"own link", "shared", {{"shared/MENU.SYS", "../SECRET.TXT", Self}}, 0, DistrustReason::None, 0, "SECRET.TXT"},
        // clang-format off
        {"root's link", "shared", {{"shared/MENU.SYS", "../SECRET.TXT", Root}}, 0, DistrustReason::None, 0,
         "SECRET.TXT"},
        {"another user's link in a sticky directory", "shared", {{"shared/MENU.SYS", "../SECRET.TXT", Other}},
         DosFileNotFound, DistrustReason::ForeignLink, DosAccessDenied, ""},
        {"another user's link in the user's own directory", "work", {{"work/MENU.SYS", "../SECRET.TXT", Other}},
         DosFileNotFound, DistrustReason::ForeignLink, DosAccessDenied, ""},
        {"own link to another user's link", "work",
         {{"work/MENU.SYS", "../shared/hop", Self}, {"shared/hop", "../SECRET.TXT", Other}}, DosFileNotFound,
         DistrustReason::ForeignLink, DosAccessDenied, ""},
        {"another user's link to the user's own link", "shared",
         {{"shared/MENU.SYS", "../work/hop", Other}, {"work/hop", "../SECRET.TXT", Self}}, DosFileNotFound,
         DistrustReason::ForeignLink, DosAccessDenied, ""},
        {"own dangling link", "shared", {{"shared/MENU.SYS", "../NEW.TXT", Self}}, DosFileNotFound,
         DistrustReason::None, 0, "NEW.TXT"},
        {"another user's dangling link", "shared", {{"shared/MENU.SYS", "../NEW.TXT", Other}}, DosFileNotFound,
         DistrustReason::ForeignLink, DosAccessDenied, ""},
        {"own link to a directory", "shared", {{"shared/MENU.SYS", "../work", Self}}, DosFileNotFound,
         DistrustReason::None, DosAccessDenied, ""},
        {"another user's link through a directory", "shared", {{"shared/MENU.SYS", "hop/SECRET.TXT", Self},
                                                               {"shared/hop", "..", Other}},
         DosFileNotFound, DistrustReason::ForeignLink, DosAccessDenied, ""},
        // clang-format on
    };
    bool passedOver = false;
    for (const Case& c : cases) {
        if (NeedsOtherUser(c.Links) && !other) {
            passedOver = true;
            continue;
        }
        TestTree tree;
        tree.File("SECRET.TXT", "secret\r\n", 0600);
        tree.Dir("work");
        tree.Dir("shared");
        chmod(tree.Root().c_str(), 0755);
        chmod(tree.Path("shared").c_str(), 01777);
        ASSERT_TRUE(MakeLinks(tree, c.Links, other)) << c.What;
        const std::vector<std::string> sharedBefore = tree.Names("shared");
        LinuxDos dos(tree.Config(c.Start));
        {
            TextFile file;
            DistrustReason reason = DistrustReason::OtherOwner;
            EXPECT_EQ(dos.OpenReadTrusted("MENU.SYS", file, reason), c.ReadResult) << c.What;
            EXPECT_EQ(reason, c.Reason) << c.What;
            if (c.ReadResult == 0) {
                EXPECT_EQ(file.ReadLine(255), "secret") << c.What;
            }
        }
        for (const bool trusted : {false, true}) {
            TextFile file;
            const int created = trusted ? dos.CreateTrusted("MENU.SYS", file) : dos.Create("MENU.SYS", file);
            EXPECT_EQ(created, c.SaveResult) << c.What << (trusted ? ", trusted" : "");
            if (created != 0) continue;
            file.WriteLine(trusted ? "trusted" : "new");
            file.Close();
        }
        if (*c.Saved) {
            EXPECT_EQ(tree.Read(c.Saved), "trusted\r\n") << c.What;
        } else {
            EXPECT_FALSE(tree.Exists("NEW.TXT")) << c.What << ": nothing is created";
        }
        if (std::string(c.Saved) != "SECRET.TXT") {
            EXPECT_EQ(tree.Read("SECRET.TXT"), "secret\r\n") << c.What;
        }
        // The links stay links, and nothing else appears beside them.
        EXPECT_EQ(tree.Names("shared"), sharedBefore) << c.What;
        struct stat st {};
        ASSERT_EQ(lstat(tree.Path(c.Links[0].Link).c_str(), &st), 0) << c.What;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.What;
    }
    if (passedOver) GTEST_SKIP() << "the links of root and of another user need root, to make a second user";
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A save that fails hands what was written to a file of the user's state
// directory, and the report's second line says where. Here MENU.SYS is a
// directory, which nothing may replace, not even root.
TEST(LinuxDosRecoveryTest, AFailedSaveKeepsTheContentsForTheUser) {
    const auto other = OtherUser();
    struct Case {
        const char* What;
        std::vector<std::string> Environment;  // "@" stands for the tree's root
        const char* Kept;                      // where the contents are, below the tree; "" for nowhere
        const char* Shown;                     // the end of the explanation
        bool ForeignLink = false;              // state/velmoria is another user's link to "elsewhere"
    };
    const Case cases[] = {
        {"the home's state directory",
         {"HOME=@/home"},
         "home/.local/state/velmoria",
         "; your changes are in ~/.local/state/velmoria/"},
        {"the state directory named",
         {"HOME=@/home", "XDG_STATE_HOME=@/state/"},
         "state/velmoria",
         "; your changes are in @/state/velmoria/"},
        {"a relative state directory counts as none",
         {"HOME=@/home", "XDG_STATE_HOME=state"},
         "home/.local/state/velmoria",
         "; your changes are in ~/.local/state/velmoria/"},
        {"no state directory", {}, "", "; your changes could not be kept"},
        {"another user's link on the way", {"XDG_STATE_HOME=@/state"}, "", "; your changes could not be kept", true},
    };
    bool passedOver = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.ForeignLink && !other) {
            passedOver = true;
            continue;
        }
        TestTree tree;
        tree.Dir("SUB/MENU.SYS");
        tree.Dir("elsewhere");
        if (c.ForeignLink) {
            tree.Dir("state");
            tree.Link("state/velmoria", "../elsewhere");
            ASSERT_EQ(lchown(tree.Path("state/velmoria").c_str(), other->first, other->second), 0);
        }
        auto rooted = [&](std::string text) {
            for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, tree.Root());
            return text;
        };
        LinuxDosConfig config = tree.Config("SUB");
        for (const std::string& entry : c.Environment) config.Environment.push_back(rooted(entry));
        const std::string name = rooted("@/SUB/MENU.SYS");
        std::string recovery = name;
        std::replace(recovery.begin(), recovery.end(), '/', '%');
        const std::string explanation = "MENU.SYS could not be saved in " + tree.Path("SUB") + ": is a directory";

        // Twice: the second keeps its own file beside the first.
        for (const char* text : {"first", "second"}) {
            const ProgramRun run = RunProgram({}, [&](Console&, HeadlessBackend&) -> int {
                LinuxDos dos(config);
                TextFile file;
                if (dos.CreateTrusted("MENU.SYS", file) != DosAccessDenied) return 100;
                file.WriteLine(text);
                file.Close();
                return 0;
            });
            EXPECT_EQ(run.ExitCode, DosAccessDenied) << run.LastWords;
            const std::string shown = rooted(c.Shown) + (*c.Kept ? recovery : "");
            EXPECT_EQ(run.LastWords.substr(run.LastWords.find('\n') + 1),
                      explanation + shown + (*c.Kept && std::string(text) == "second" ? ".1" : ""));
        }
        EXPECT_TRUE(tree.Names("elsewhere").empty());
        if (!*c.Kept) continue;
        const std::string kept = std::string(c.Kept) + "/" + recovery;
        EXPECT_EQ(tree.Read(kept), "first\r\n");
        EXPECT_EQ(tree.Read(kept + ".1"), "second\r\n");
        EXPECT_EQ(ModeOf(tree.Path(kept)), 0600u);
        for (std::string directory = c.Kept; !directory.empty() && directory.find('/') != std::string::npos;
             directory.erase(directory.rfind('/'))) {
            EXPECT_EQ(ModeOf(tree.Path(directory)), 0700u) << directory;
        }
    }
    if (passedOver) GTEST_SKIP() << "another user's link needs root, to make a second user";
}

// A save over a stamped file keeps the file it finds there as MENU.BAK
// unless it is the one read: looked at when the save is created and again
// when it is closed.
TEST(LinuxDosBackupTest, ASaveKeepsWhatItWouldReplaceUnread) {
    const auto other = OtherUser();
    enum When { Never, BeforeCreate, BeforeClose };
    struct Case {
        const char* What;
        const char* AtRead;  // MENU.SYS when stamped; nullptr: none
        mode_t Mode;
        When Change;  // when another writes "theirs"
        FileStamp::Backup Kept;
        const char* Backup;  // MENU.BAK afterwards; nullptr: none
        bool ForeignBackupLink = false;
    };
    const Case cases[] = {
        {"unchanged", "read", 0644, Never, FileStamp::Backup::None, nullptr},
        {"changed before the save", "read", 0644, BeforeCreate, FileStamp::Backup::Changed, "theirs"},
        {"changed while the save was written", "read", 0644, BeforeClose, FileStamp::Backup::Changed, "theirs"},
        {"there where there was none", nullptr, 0644, BeforeCreate, FileStamp::Backup::Changed, "theirs"},
        {"passed over", "read", 0664, Never, FileStamp::Backup::PassedOver, "read"},
        {"a backup name linked by another user", "read", 0644, BeforeCreate, FileStamp::Backup::None, nullptr, true},
    };
    bool passedOver = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.ForeignBackupLink && !other) {
            passedOver = true;
            continue;
        }
        TestTree tree;
        tree.File("secret", "secret");
        if (c.AtRead) {
            tree.File("MENU.SYS", c.AtRead);
            chmod(tree.Path("MENU.SYS").c_str(), c.Mode);
        }
        if (c.ForeignBackupLink) {
            tree.Link("MENU.BAK", "secret");
            ASSERT_EQ(lchown(tree.Path("MENU.BAK").c_str(), other->first, other->second), 0);
        }
        LinuxDos dos(tree.Config());
        FileStamp stamp;
        {
            TextFile read;
            DistrustReason reason;
            dos.OpenReadStamped("MENU.SYS", true, read, reason, stamp);
        }
        // Another program's save: a new file under the name.
        auto theirs = [&] {
            tree.File(".theirs", "theirs");
            ASSERT_EQ(rename(tree.Path(".theirs").c_str(), tree.Path("MENU.SYS").c_str()), 0);
        };
        if (c.Change == BeforeCreate) theirs();
        TextFile file;
        const int created = dos.CreateStamped("MENU.SYS", true, file, stamp);
        if (c.ForeignBackupLink) {
            EXPECT_EQ(created, DosAccessDenied);
            EXPECT_EQ(tree.Read("MENU.SYS"), "theirs");
            EXPECT_EQ(tree.Read("secret"), "secret");
            continue;
        }
        ASSERT_EQ(created, 0);
        if (c.Change == BeforeClose) theirs();
        file.WriteLine("ours");
        file.Close();
        EXPECT_EQ(tree.Read("MENU.SYS"), "ours\r\n");
        EXPECT_EQ(stamp.Kept, c.Kept);
        if (c.Backup) {
            EXPECT_EQ(tree.Read("MENU.BAK"), c.Backup);
            EXPECT_EQ(ModeOf(tree.Path("MENU.BAK")), c.Mode);
        } else {
            EXPECT_FALSE(tree.Exists("MENU.BAK"));
        }
        EXPECT_EQ(tree.Names(""), (c.Backup ? Lines{"MENU.BAK", "MENU.SYS", "secret"} : Lines{"MENU.SYS", "secret"}))
            << "no temporary file stays";

        // What the save wrote counts as read: saving again keeps nothing new.
        tree.File("MENU.BAK", "marker");
        ASSERT_EQ(dos.CreateStamped("MENU.SYS", true, file, stamp), 0);
        file.WriteLine("ours again");
        file.Close();
        EXPECT_EQ(stamp.Kept, FileStamp::Backup::None);
        EXPECT_EQ(tree.Read("MENU.BAK"), "marker");
    }
    if (passedOver) GTEST_SKIP() << "another user's link needs root, to make a second user";
}

// Where the file cannot be kept, it is not replaced: here no MENU.BAK may
// be created beside a MENU.SYS that is saved in place. Root may create
// anywhere, so root's run is nobody's.
TEST(LinuxDosBackupTest, AFileThatCannotBeKeptIsNotReplaced) {
    constexpr uid_t Nobody = 65534;
    TestTree tree;
    chmod(tree.Root().c_str(), 0755);
    tree.File("closed/MENU.SYS", "read");
    if (geteuid() == 0) {
        for (const char* name : {"closed", "closed/MENU.SYS"})
            ASSERT_EQ(chown(tree.Path(name).c_str(), Nobody, Nobody), 0);
    }
    chmod(tree.Path("closed").c_str(), 0555);
    const ProgramRun run = RunProgram({}, [&](Console&, HeadlessBackend&) -> int {
        if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) return 100;
        LinuxDos dos(tree.Config("closed"));
        FileStamp stamp;
        TextFile file;
        DistrustReason reason;
        if (dos.OpenReadStamped("MENU.SYS", true, file, reason, stamp) != 0) return 101;
        file.Close();
        stamp.Size = 0;  // as if another had saved meanwhile
        if (dos.CreateStamped("MENU.SYS", true, file, stamp) != DosAccessDenied) return 102;
        file.WriteLine("ours");
        file.Close();
        return 103;
    });
    EXPECT_EQ(run.ExitCode, DosAccessDenied) << run.LastWords;
    EXPECT_EQ(run.LastWords.substr(run.LastWords.find('\n') + 1),
              "MENU.BAK could not be saved in " + tree.Path("closed") +
                  ": permission denied; MENU.SYS was left as it was; your changes could not be kept");
    EXPECT_EQ(tree.Read("closed/MENU.SYS"), "read");
    EXPECT_EQ(tree.Names("closed"), Lines{"MENU.SYS"});
    chmod(tree.Path("closed").c_str(), 0755);
}

TEST(LinuxDosSaveTest, ReplacesTheFileKeepingItsPermissions) {
    TestTree tree;
    tree.File("menu.sys", "old");
    chmod(tree.Path("menu.sys").c_str(), 0640);
    LinuxDos dos(tree.Config());
    TextFile file;
    ASSERT_EQ(dos.Create("MENU.SYS", file), 0);
    file.WriteLine("new");
    EXPECT_EQ(tree.Read("menu.sys"), "old");  // nothing shows before the close
    file.Close();
    EXPECT_EQ(tree.Names(""), Lines{"menu.sys"});
    EXPECT_EQ(tree.Read("menu.sys"), "new\r\n");
    struct stat st {};
    ASSERT_EQ(stat(tree.Path("menu.sys").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(LinuxDosSaveTest, CreatesNewFilesInUpperCaseUnderTheUmask) {
    TestTree tree;
    LinuxDos dos(tree.Config());
    const mode_t mask = umask(022);
    TextFile file;
    ASSERT_EQ(dos.Create("info.dir", file), 0);
    file.WriteLine("x");
    file.Close();
    umask(mask);
    EXPECT_EQ(tree.Names(""), Lines{"INFO.DIR"});
    struct stat st {};
    ASSERT_EQ(stat(tree.Path("INFO.DIR").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A trusted file (MENU.SYS) must pass the trusted read whatever the umask;
// any other file keeps the usual modes.
TEST(LinuxDosSaveTest, TrustedFilesAreNeverWritableByOthers) {
    struct Case {
        const char* What;
        bool Trusted;
        mode_t Old;  // 0: no old file
        mode_t Saved;
    };
    const Case cases[] = {
        {"new file", false, 0, 0664},
        {"new trusted file", true, 0, 0644},
        {"file kept as it was", false, 0664, 0664},
        {"trusted file loses group and other write", true, 0666, 0644},
        {"trusted file keeps the rest", true, 0640, 0640},
    };
    const mode_t mask = umask(002);
    for (const Case& c : cases) {
        TestTree tree;
        if (c.Old != 0) {
            tree.File("MENU.SYS", "old", c.Old);
            chmod(tree.Path("MENU.SYS").c_str(), c.Old);
        }
        LinuxDos dos(tree.Config());
        TextFile file;
        ASSERT_EQ(c.Trusted ? dos.CreateTrusted("MENU.SYS", file) : dos.Create("MENU.SYS", file), 0) << c.What;
        file.WriteLine("new");
        file.Close();
        struct stat st {};
        ASSERT_EQ(stat(tree.Path("MENU.SYS").c_str(), &st), 0) << c.What;
        EXPECT_EQ(st.st_mode & 07777, c.Saved) << c.What;
        DistrustReason reason;
        EXPECT_EQ(dos.OpenReadTrusted("MENU.SYS", file, reason) == 0, c.Trusted) << c.What;
    }
    umask(mask);
}

// In a directory where the user may not create a file, a file the user
// may write is written over in place. Root may create anywhere, so root's
// tests run the body as nobody.
TEST(LinuxDosSaveTest, WritesInPlaceWhereNoFileMayBeCreated) {
    constexpr uid_t Nobody = 65534;
    TestTree tree;
    chmod(tree.Root().c_str(), 0755);
    tree.File("closed/MENU.SYS", "an old menu, longer than the new one", 0664);
    tree.File("closed/INFO.DIR", "old info", 0644);
    tree.File("closed/KEEP.TXT", "kept", 0444);
    chmod(tree.Path("closed/MENU.SYS").c_str(), 0664);
    if (geteuid() == 0) {
        for (const char* name : {"closed", "closed/MENU.SYS", "closed/INFO.DIR", "closed/KEEP.TXT"}) {
            ASSERT_EQ(chown(tree.Path(name).c_str(), Nobody, Nobody), 0);
        }
    }
    chmod(tree.Path("closed").c_str(), 0555);
    struct stat before {};
    ASSERT_EQ(stat(tree.Path("closed/MENU.SYS").c_str(), &before), 0);
    const ProgramRun run = RunProgram({}, [&](Console&, HeadlessBackend&) -> int {
        if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) return 100;
        LinuxDos dos(tree.Config("closed"));
        int result = 0;
        {
            TextFile dropped;  // never closed: the old file stays
            if (dos.Create("INFO.DIR", dropped) != 0) return 101;
            dropped.WriteLine("dropped");
        }
        TextFile file;
        if (dos.CreateTrusted("MENU.SYS", file) != 0) return 102;
        file.WriteLine("new menu");
        file.Close();
        if (dos.Create("NEW.DIR", file) == DosAccessDenied) result |= 1;
        if (dos.Create("KEEP.TXT", file) == DosAccessDenied) result |= 2;
        return result;
    });
    EXPECT_EQ(run.ExitCode, 3) << run.LastWords;
    EXPECT_EQ(tree.Read("closed/MENU.SYS"), "new menu\r\n");
    EXPECT_EQ(tree.Read("closed/INFO.DIR"), "old info");
    EXPECT_EQ(tree.Read("closed/KEEP.TXT"), "kept");
    EXPECT_EQ(tree.Names("closed"), (Lines{"INFO.DIR", "KEEP.TXT", "MENU.SYS"}));
    struct stat after {};
    ASSERT_EQ(stat(tree.Path("closed/MENU.SYS").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0644u) << "the trusted file's rule holds in place too";

    // A write that fails on the way is reported as in any save.
    const ProgramRun full = RunProgram({}, [&](Console&, HeadlessBackend&) -> int {
        if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) return 100;
        LinuxDos dos(tree.Config("closed"));
        TextFile file;
        if (dos.Create("INFO.DIR", file) != 0) return 101;
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        for (int i = 0; i < 100; ++i) file.WriteLine("a line of the new description file");
        file.Close();
        return 0;
    });
    EXPECT_EQ(full.ExitCode, 160) << full.LastWords;
    EXPECT_NE(full.LastWords.find("Runtime error 160"), std::string::npos) << full.LastWords;
    EXPECT_EQ(tree.Read("closed/INFO.DIR"), "old info") << "the space is taken before the old bytes change";
}

TEST(LinuxDosSaveTest, SavesThroughASymbolicLink) {
    TestTree tree;
    tree.File("shared/menu.txt", "old");
    tree.Dir("work");
    tree.Link("work/MENU.SYS", "../shared/menu.txt");
    LinuxDos dos(tree.Config("work"));
    TextFile file;
    ASSERT_EQ(dos.Create("MENU.SYS", file), 0);
    file.WriteLine("new");
    file.Close();
    struct stat st {};
    ASSERT_EQ(lstat(tree.Path("work/MENU.SYS").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(tree.Read("shared/menu.txt"), "new\r\n");
    EXPECT_FALSE(HasTemporaryFiles(tree, "shared"));
}

TEST(LinuxDosSaveTest, RefusesWhatCannotBeSaved) {
    TestTree tree;
    tree.Dir("INFO.DIR");
    tree.Fifo("PIPE.SYS");
    LinuxDos dos(tree.Config());
    struct Case {
        const char* Name;
        int Result;
    };
    const Case cases[] = {{"INFO.DIR", 5}, {"PIPE.SYS", 5}, {"NOSUCH\\MENU.SYS", 3}, {"Z:\\MENU.SYS", 3}, {"..", 5}};
    for (const Case& c : cases) {
        TextFile file;
        EXPECT_EQ(dos.Create(c.Name, file), c.Result) << c.Name;
    }
    EXPECT_FALSE(HasTemporaryFiles(tree));
}

// As the user would run it: root may write anything, so root's tests run
// the body as nobody.
TEST(LinuxDosSaveTest, RefusesWhatTheUserMayNotWrite) {
    TestTree tree;
    chmod(tree.Root().c_str(), 0777);
    tree.File("MENU.SYS", "old");
    chmod(tree.Path("MENU.SYS").c_str(), 0444);
    tree.Dir("locked");
    chmod(tree.Path("locked").c_str(), 0555);
    const ProgramRun run = RunProgram({}, [&](Console&, HeadlessBackend&) -> int {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 100;
        LinuxDos dos(tree.Config());
        int refused = 0;
        for (const char* name : {"MENU.SYS", "LOCKED\\INFO.DIR"}) {
            TextFile file;
            if (dos.Create(name, file) == DosAccessDenied) ++refused;
        }
        return refused;
    });
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(tree.Read("MENU.SYS"), "old");
    EXPECT_FALSE(HasTemporaryFiles(tree));
    EXPECT_TRUE(tree.Names("locked").empty());
}

TEST(LinuxDosSaveTest, ADroppedSaveLeavesTheOldFile) {
    TestTree tree;
    tree.File("MENU.SYS", "old");
    LinuxDos dos(tree.Config());
    {
        TextFile file;
        ASSERT_EQ(dos.Create("MENU.SYS", file), 0);
        file.WriteLine(std::string(200000, 'n'));
        EXPECT_TRUE(HasTemporaryFiles(tree));
    }
    EXPECT_EQ(tree.Read("MENU.SYS"), "old");
    EXPECT_FALSE(HasTemporaryFiles(tree));
}

TEST(LinuxDosSaveTest, AProgramEndingMidSaveLeavesNoTemporaryFile) {
    TestTree tree;
    tree.File("MENU.SYS", "old");
    const ProgramRun run = RunProgram({}, [&](Console&, HeadlessBackend&) -> int {
        LinuxDos dos(tree.Config());
        static TextFile file;  // never destroyed: only the exit hook cleans up
        if (dos.Create("MENU.SYS", file) != 0) return 1;
        file.WriteLine("half");
        ExitProgram(7);
    });
    EXPECT_EQ(run.ExitCode, 7);
    EXPECT_EQ(tree.Read("MENU.SYS"), "old");
    EXPECT_FALSE(HasTemporaryFiles(tree));
}

TEST(LinuxDosSaveTest, AFailedWriteEndsTheProgramAndKeepsTheOldFile) {
    TestTree tree;
    tree.File("MENU.SYS", "old");
    const ProgramRun run = RunProgram({}, [&](Console&, HeadlessBackend&) -> int {
        LinuxDos dos(tree.Config());
        TextFile file;
        if (dos.Create("MENU.SYS", file) != 0) return 1;
        // The disk fills up after 1000 bytes.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        for (int i = 0; i < 1000; ++i) file.WriteLine("a line of the new menu file");
        file.Close();
        return 0;
    });
    EXPECT_EQ(run.ExitCode, 160);  // a write fault
    EXPECT_NE(run.LastWords.find("Runtime error 160"), std::string::npos) << run.LastWords;
    EXPECT_EQ(tree.Read("MENU.SYS"), "old");
    EXPECT_FALSE(HasTemporaryFiles(tree));
}

}  // namespace
