#include "linux/dos/dos_printer_stream.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "linux/dos/linux_dos.hpp"
#include "linux/wait_stop.hpp"
#include "linux_dos_test_tree.hpp"

using namespace velmoria;

namespace {

using Clock = std::chrono::steady_clock;

// The printer file is opened by the rule of every save: the user's own
// links and root's are followed, anyone else's never, whether it is the
// file itself or a directory above it. LPT1.PRN stands in a sticky directory
// everybody may write; SECRET.TXT only the user may write.
TEST(PrinterFileTest, OnlyLinksOfTheUserOrRootAreFollowed) {
    const auto other = OtherUser();
    using enum LinkOwner;
    using Hop = LinkHop;
    struct Case {
        const char* What;
        const char* Setting;  // DOS_LPT1 relative to the tree; "" for LPT1.PRN where the program starts
        std::vector<Hop> Links;
        int Result;
        const char* Printed;  // the file that holds the line; "" for none
        const char* Refused;  // the link named in the reason when it is not the printer file itself
    };
    // clang-format off
    const Case cases[] = {
        {"own link", "", {{"shared/LPT1.PRN", "../SECRET.TXT", Self}}, 0, "SECRET.TXT", ""},
        {"root's link", "", {{"shared/LPT1.PRN", "../SECRET.TXT", Root}}, 0, "SECRET.TXT", ""},
        {"own dangling link", "", {{"shared/LPT1.PRN", "../NEW.TXT", Self}}, 0, "NEW.TXT", ""},
        {"another user's link", "", {{"shared/LPT1.PRN", "../SECRET.TXT", Other}}, DosAccessDenied, "", ""},
        {"another user's link as DOS_LPT1", "shared/out.prn", {{"shared/out.prn", "../SECRET.TXT", Other}},
         DosAccessDenied, "", ""},
        {"another user's dangling link", "", {{"shared/LPT1.PRN", "../NEW.TXT", Other}}, DosAccessDenied, "", ""},
        {"another user's link to a directory above", "shared/hop/SECRET.TXT", {{"shared/hop", "..", Other}},
         DosAccessDenied, "", "shared/hop"},
        {"own link to another user's link", "", {{"shared/LPT1.PRN", "hop", Self}, {"shared/hop", "../SECRET.TXT", Other}},
         DosAccessDenied, "", "shared/hop"},
    };
    // clang-format on
    bool passedOver = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (NeedsOtherUser(c.Links) && !other) {
            passedOver = true;
            continue;
        }
        TestTree tree;
        tree.File("SECRET.TXT", "secret\r\n", 0600);
        tree.Dir("shared");
        chmod(tree.Root().c_str(), 0755);
        chmod(tree.Path("shared").c_str(), 01777);
        ASSERT_TRUE(MakeLinks(tree, c.Links, other));
        LinuxDosConfig config = tree.Config("shared");
        config.Printer = *c.Setting ? tree.Path(c.Setting) : "";
        const std::string printerPath = *c.Setting ? tree.Path(c.Setting) : tree.Path("shared/LPT1.PRN");
        {
            LinuxDos dos(config);
            TextFile printer;
            EXPECT_EQ(dos.Create("LPT1", printer), c.Result);
            printer.WriteLine("line");
            if (c.Result != 0) {
                std::string reason = "refused: a link of another user";
                if (*c.Refused) reason += " (" + tree.Path(c.Refused) + ")";
                EXPECT_EQ(printer.Describe(), "LPT1 (" + printerPath + ": " + reason + ")");
            }
            // The descriptor handed to the interpreter's programs, by the same rule.
            int fd = -1;
            EXPECT_EQ(OpenPrinterDescriptor(config.Printer, config.StartDirectory, fd), c.Result);
            if (fd >= 0) close(fd);
        }
        if (*c.Printed) {
            const std::string before = std::string(c.Printed) == "SECRET.TXT" ? "secret\r\n" : "";
            EXPECT_EQ(tree.Read(c.Printed), before + "line\r\n");
        } else {
            EXPECT_EQ(tree.Read("SECRET.TXT"), "secret\r\n");
            EXPECT_FALSE(tree.Exists("NEW.TXT")) << "nothing is created";
        }
        struct stat st {};
        ASSERT_EQ(lstat(tree.Path(c.Links[0].Link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    }
    if (passedOver) GTEST_SKIP() << "the links of root and of another user need root, to make a second user";
}

// DOS_LPT1=/dev/stdout and its kind name the program's own descriptors,
// which lead to no path when they hold a pipe.
TEST(PrinterFileTest, TheProgramsOwnDescriptorsByName) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    TestTree tree;
    LinuxDosConfig config = tree.Config();
    config.Printer = "/dev/fd/" + std::to_string(ends[1]);
    {
        LinuxDos dos(config);
        TextFile printer;
        ASSERT_EQ(dos.Create("LPT1", printer), 0) << printer.Describe();
        printer.WriteLine("line");
        EXPECT_EQ(printer.Error(), 0);
    }
    char got[16] = {};
    EXPECT_EQ(read(ends[0], got, sizeof got), 6);
    EXPECT_STREQ(got, "line\r\n");
    close(ends[0]);
    close(ends[1]);
}

// Two programs' jobs into one printer file: the second waits for the first
// and follows it whole; between jobs nothing is held, though the printer
// stays open.
TEST(PrinterFileTest, AJobHoldsTheFileFromItsFirstByteToItsEnd) {
    TestTree tree;
    LinuxDosConfig config = tree.Config();
    LinuxDos first(config), second(config);
    TextFile a, b;
    ASSERT_EQ(first.Create("LPT1", a), 0);
    ASSERT_EQ(second.Create("LPT1", b), 0);
    a.BeginJob();
    a.Write("a1 ");
    std::atomic<bool> secondBegun = false;
    std::thread other([&] {
        b.BeginJob();
        secondBegun = true;
        b.Write("b1 ");
        b.Write("b2 ");
        b.EndJob();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(secondBegun) << "the second job did not wait";
    a.Write("a2 ");
    a.EndJob();
    other.join();
    EXPECT_EQ(tree.Read("printer.out"), "a1 a2 b1 b2 ");
    EXPECT_EQ(a.Error(), 0);
    EXPECT_EQ(b.Error(), 0);

    const int fd = open(tree.Path("printer.out").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "held between jobs";
    close(fd);

    // A job whose printer failed (its reader went away) lets go as well.
    tree.Fifo("printer.fifo");
    config.Printer = tree.Path("printer.fifo");
    int reader = open(config.Printer.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    LinuxDos third(config);
    TextFile c;
    ASSERT_EQ(third.Create("LPT1", c), 0);
    c.BeginJob();
    close(reader);
    c.Write("lost");
    c.EndJob();
    EXPECT_NE(c.Error(), 0);
    reader = open(config.Printer.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(flock(reader, LOCK_EX | LOCK_NB), 0) << "held after a failed job";
    close(reader);
}

// What the program's end is, for the waits: the stop comes a moment after
// the wait has begun, as a Ctrl-C typed then would.
class ScriptedStop : public WaitStop {
public:
    ScriptedStop() {
        EXPECT_EQ(pipe2(wake_, O_CLOEXEC | O_NONBLOCK), 0);
        SetWaitStop(this);
    }
    ~ScriptedStop() override {
        if (timer_.joinable()) timer_.join();
        SetWaitStop(nullptr);
        close(wake_[0]);
        close(wake_[1]);
    }
    void StopAfter(int ms) {
        timer_ = std::thread([this, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            stopped_ = true;
            [[maybe_unused]] const ssize_t n = write(wake_[1], "x", 1);
        });
    }
    int Descriptors(int fds[2]) override {
        fds[0] = wake_[0];
        return 1;
    }
    bool Stopped() override {
        char buffer[16];
        while (read(wake_[0], buffer, sizeof buffer) > 0) {
        }
        return stopped_;
    }

private:
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopped_ = false;
    std::thread timer_;
};

// Every wait on the printer ends when the program is to end: a FIFO whose
// reader stopped reading, a command that does not read, another program's
// job holding the file, a command that does not end when the printer is
// closed. The printer then fails, and nothing more is written.
TEST(PrinterWaitTest, EveryWaitEndsWhenTheProgramIsToEnd) {
    TestTree tree;
    tree.Fifo("printer.fifo");
    const std::string pidFile = tree.Path("command.pid");
    const std::string idle = "|echo $$ > " + pidFile + "; exec sleep 30";
    const std::string more(256 * 1024, 'x');  // more than a pipe holds
    enum class Wait { Write, Job, Close };
    struct Case {
        const char* What;
        std::string Printer;
        Wait During;
    };
    const Case cases[] = {
        {"a FIFO not read", tree.Path("printer.fifo"), Wait::Write},
        {"a command not reading", idle, Wait::Write},
        {"a file another job holds", tree.Path("held.prn"), Wait::Job},
        {"a command not ending", idle, Wait::Close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        unlink(pidFile.c_str());
        const int reader = open(tree.Path("printer.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int holder = open(tree.Path("held.prn").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_EQ(flock(holder, LOCK_EX), 0);
        LinuxDosConfig config = tree.Config();
        config.Printer = c.Printer;
        {
            LinuxDos dos(config);
            TextFile printer;
            ASSERT_EQ(dos.Create("LPT1", printer), 0);
            ScriptedStop stop;
            stop.StopAfter(300);
            const auto start = Clock::now();
            switch (c.During) {
                case Wait::Write: printer.Write(more); break;
                case Wait::Job: printer.BeginJob(); break;
                case Wait::Close: printer.Close(); break;
            }
            EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
            if (c.During != Wait::Close) {
                EXPECT_NE(printer.Error(), 0);
                printer.Write("after");
                EXPECT_EQ(tree.Read("held.prn"), "");
            }
        }
        close(holder);
        close(reader);
        const std::string pid = tree.Read("command.pid");
        // The program leaves a stalled command running; the test reaps it,
        // so no later test meets a child it did not start.
        if (!pid.empty()) {
            kill(std::stoi(pid), SIGKILL);
            waitpid(std::stoi(pid), nullptr, 0);
        }
    }
}

// A printer command that cannot print is told at the end of the job with
// its last message (else how it ended), not only at the program's end; one
// that takes what it gets says nothing there. A command runs in the
// directory where the program started, the suite's programs on its PATH.
TEST(PrinterCommandTest, AFailureIsToldAtTheEndOfTheJob) {
    TestTree tree;
    tree.Dir("start");
    const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    struct Case {
        std::string Command;
        int Error;
        std::string Reason;  // what the description ends with
    };
    const Case cases[] = {
        {"echo 'lpx: no such queue' >&2; exit 2", 160, ": lpx: no such queue)"},
        {"exit 4", 160, ": failed with exit status 4)"},
        {"true", 160, ": its reader went away)"},
        {"echo \"$PATH\" > path.txt; cat > out.txt", 0, ")"},
    };
    const char* path = getenv("PATH");
    const std::string pathBefore = path ? path : "";
    setenv("PATH", "/usr/bin:/bin", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Command);
        LinuxDosConfig config = tree.Config("start");
        config.Printer = "|" + c.Command;
        LinuxDos dos(config);
        TextFile printer;
        ASSERT_EQ(dos.Create("LPT1", printer), 0);
        printer.BeginJob();
        printer.WriteLine("line");
        printer.EndJob();
        EXPECT_EQ(printer.Error(), c.Error);
        EXPECT_EQ(printer.Describe(), "LPT1 (|" + c.Command + c.Reason);
        printer.Close();
    }
    setenv("PATH", pathBefore.c_str(), 1);
    EXPECT_EQ(tree.Read("start/out.txt"), "line\r\n");
    EXPECT_EQ(tree.Read("start/path.txt"), "/usr/bin:/bin:" + bin + "\n");
}

}  // namespace
