#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "linux/dos/linux_dos.hpp"
#include "linux/standard_streams.hpp"
#include "linux_dos_test_tree.hpp"
#include "machine/program_exit.hpp"

using namespace velmoria;

namespace {

using Words = std::vector<std::string>;

void Executable(const TestTree& tree, const std::string& relative, const std::string& script) {
    tree.File(relative, script);
    chmod(tree.Path(relative).c_str(), 0755);
}

TEST(LinuxDosPrinterTest, AppendsToLpt1PrnInTheStartDirectoryByDefault) {
    TestTree tree;
    tree.Dir("start");
    tree.File("start/LPT1.PRN", "earlier\r\n");
    LinuxDosConfig config = tree.Config("start");
    config.Printer.clear();
    LinuxDos dos(config);
    ASSERT_EQ(dos.ChangeDirectory("\\"), 0);  // the printer file stays where the program started
    TextFile printer;
    ASSERT_EQ(dos.Create("LPT1", printer), 0);
    printer.WriteLine("line");
    EXPECT_EQ(tree.Read("start/LPT1.PRN"), "earlier\r\nline\r\n");  // out at once, appended
    EXPECT_NE(printer.Describe().find(tree.Path("start/LPT1.PRN")), std::string::npos);

    // Read, the printer gives nothing and leaves its file alone.
    TextFile reading;
    ASSERT_EQ(dos.OpenRead("LPT1", reading), 0);
    EXPECT_TRUE(reading.AtEnd());
    EXPECT_EQ(tree.Read("start/LPT1.PRN"), "earlier\r\nline\r\n");
}

TEST(LinuxDosPrinterTest, SendsToAFileOrACommand) {
    TestTree tree;
    LinuxDosConfig config = tree.Config();
    config.Printer = "catalogue.txt";
    {
        LinuxDos dos(config);
        TextFile printer;
        ASSERT_EQ(dos.Create("lpt1", printer), 0);
        // clang-format off
        printer.Write("\x0F\x1B" "0");
        // clang-format on
        printer.WriteLine("");
        EXPECT_EQ(printer.Error(), 0);
    }
    // clang-format off
    EXPECT_EQ(tree.Read("catalogue.txt"), "\x0F\x1B" "0\r\n");
    // clang-format on

    config.Printer = "|tr a-z A-Z > " + tree.Path("piped.txt");
    LinuxDos dos(config);
    TextFile printer;
    ASSERT_EQ(dos.Create("LPT1", printer), 0);
    EXPECT_EQ(printer.Describe(), "LPT1 (" + config.Printer + ")");
    printer.WriteLine("printed");
    printer.Close();  // waits for the command
    EXPECT_EQ(tree.Read("piped.txt"), "PRINTED\r\n");
}

TEST(LinuxDosPrinterTest, AFailingPrinterKeepsItsError) {
    TestTree tree;
    LinuxDosConfig config = tree.Config();
    config.Printer = "|exit 3";
    LinuxDos dos(config);
    TextFile printer;
    ASSERT_EQ(dos.Create("LPT1", printer), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (printer.Error() == 0 && std::chrono::steady_clock::now() < deadline) {
        printer.WriteLine("lost");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(printer.Error(), 160);

    struct Case {
        std::string Setting;
        int Result;
    };
    tree.Fifo("nobody-reads");
    const Case cases[] = {{tree.Path("nosuch/LPT1.PRN"), 2}, {tree.Path("nobody-reads"), 152}};
    for (const Case& c : cases) {
        config.Printer = c.Setting;
        LinuxDos other(config);
        TextFile file;
        EXPECT_EQ(other.Create("LPT1", file), c.Result) << c.Setting;
    }
    // A printer file that cannot be opened says where it is and why.
    config.Printer = tree.Path("nosuch/LPT1.PRN");
    LinuxDos other(config);
    TextFile file;
    other.Create("LPT1", file);
    EXPECT_EQ(file.Describe(), "LPT1 (" + config.Printer + ": no such directory)");
    file.WriteLine("lost");
    EXPECT_EQ(file.Error(), 2);
}

struct EndOfRun {
    int Code = -1;
    std::string Errors;  // what the program wrote to standard error
};

// A program that prints to the command and ends with ExitProgram(7), its
// standard error going to a file of the tree.
EndOfRun PrintAndEnd(const TestTree& tree, const std::string& command) {
    const std::string errors = tree.Path("stderr.txt");
    const pid_t pid = fork();
    if (pid == 0) {
        // An interrupt that comes before the wait must not end the run.
        signal(SIGINT, SIG_IGN);
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(99);
        LinuxDosConfig config = tree.Config();
        config.Printer = "|" + command;
        LinuxDos dos(config);
        TextFile printer;
        if (dos.Create("LPT1", printer) != 0) _exit(98);
        printer.WriteLine("line");
        ExitProgram(7);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, tree.Read("stderr.txt")};
}

// The program's end closes the printer and waits for its command: what it
// printed is complete when the program has ended, and a failure is told with
// the command's last message; its exit code stays the program's own.
TEST(LinuxDosPrinterTest, TheEndWaitsForTheCommandAndReportsItsFailure) {
    TestTree tree;
    const std::string out = tree.Path("out.txt");
    const std::string waiting = "to finish (Ctrl-C leaves it running)...\n";
    const std::string longLine(100000, 'x');
    struct Case {
        const char* Name;
        std::string Command;
        std::string Errors;  // "" for nothing; else what standard error ends with
    };
    const Case cases[] = {
        {"quick", "cat > " + out, ""},
        {"slow, announced", "sleep 0.6; cat > " + out,
         "Waiting for the printer command \"sleep 0.6; cat > " + out + "\" " + waiting},
        {"exit 3 with its last line", "cat >" + out + "; echo one >&2; printf 'two\\r\\n\\n' >&2; exit 3",
         "The printer command \"cat >" + out +
             "; echo one >&2; printf 'two\\r\\n\\n' >&2; exit 3\" failed with "
             "exit status 3.\ntwo\n"},
        {"a line without end is cut, its control bytes shown",
         "cat >" + out + "; printf '\\033[2J' >&2; printf '" + longLine + "' >&2; exit 1",
         "failed with exit status 1.\n?[2J" + std::string(236, 'x') + "\n"},
        {"ended by a signal", "cat >" + out + "; echo bye >&2; kill -TERM $$", "was ended by signal 15.\nbye\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        unlink(out.c_str());
        const EndOfRun end = PrintAndEnd(tree, c.Command);
        EXPECT_EQ(end.Code, 7);
        EXPECT_EQ(tree.Read("out.txt"), "line\r\n");
        if (c.Errors.empty()) {
            EXPECT_EQ(end.Errors, "");
        } else {
            ASSERT_GE(end.Errors.size(), c.Errors.size()) << end.Errors;
            EXPECT_EQ(end.Errors.substr(end.Errors.size() - c.Errors.size()), c.Errors);
        }
    }
}

// Ctrl-C in the wait leaves the command running (it goes on printing after
// the program's end) and the program ends with its own exit code.
TEST(LinuxDosPrinterTest, CtrlCInTheWaitLeavesTheCommandRunning) {
    TestTree tree;
    const std::string out = tree.Path("out.txt");
    const std::string command = "sleep 0.6; kill -INT $PPID; sleep 0.5; cat > " + out;
    const EndOfRun end = PrintAndEnd(tree, command);
    EXPECT_EQ(end.Code, 7);
    EXPECT_NE(end.Errors.find("The printer command \"" + command + "\" is left running.\n"), std::string::npos)
        << end.Errors;
    EXPECT_EQ(tree.Read("out.txt"), "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (tree.Read("out.txt").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(tree.Read("out.txt"), "line\r\n");
}

TEST(LinuxDosExecuteTest, HandsTheTailAsOneUtf8ArgumentInTheCurrentDirectory) {
    TestTree tree;
    tree.Dir("Work Dir");
    Executable(tree, "bin/report.sh",
               "#!/bin/sh\n"
               "out=\"$(dirname \"$0\")/report.out\"\n"
               // Read by the shell itself, so its own signal state shows.
               "{ echo \"$#:$1\"; pwd; echo \"$GREETING\";\n"
               "  while read -r line; do case $line in SigBlk*|SigIgn*) echo \"$line\";; esac; done < /proc/$$/status\n"
               "} > \"$out\"\n"
               "exit 9\n");
    LinuxDosConfig config = tree.Config("Work Dir");
    config.Environment = {"PATH=/usr/bin:/bin", "GREETING=hello there"};
    LinuxDos dos(config);

    // The child starts with default signals whatever the parent ignores or blocks.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &previous);
    sigset_t blocked, old;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, &old);
    const int result = dos.Execute("C:\\BIN\\REPORT.SH", " /C dir  *.* caf\x82.txt \x90\x9A ");
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGINT, &previous, nullptr);

    EXPECT_EQ(result, 0);  // it ran; its exit code is its own business
    EXPECT_EQ(tree.Read("bin/report.out"), "1: /C dir  *.* caf\xC3\xA9.txt \xC3\x89\xC3\x9C \n" +
                                               tree.Path("Work Dir") +
                                               "\nhello there\nSigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

// A program menu runs finds the suite's programs, after the user's own.
TEST(LinuxDosExecuteTest, TheSuitesProgramsAreOnThePath) {
    TestTree tree;
    Executable(tree, "path.sh", "#!/bin/sh\necho \"$PATH\" > \"$(dirname \"$0\")/path.out\"\n");
    LinuxDosConfig config = tree.Config();
    config.Environment = {"PATH=/usr/bin:/bin"};
    LinuxDos dos(config);
    ASSERT_EQ(dos.Execute("PATH.SH", ""), 0);
    const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(tree.Read("path.out"), "/usr/bin:/bin:" + bin + "\n");
}

// The raised descriptor limit is the program's own: what it starts gets
// the limit it was started with. In a child, so the test keeps its own.
TEST(LinuxDosExecuteTest, ProgramsStartWithTheLimitTheSuiteWasGiven) {
    rlimit start{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &start), 0);
    if (start.rlim_max == RLIM_INFINITY || start.rlim_max <= 64) GTEST_SKIP() << "no finite hard limit above 64";
    TestTree tree;
    Executable(tree, "limit.sh", "#!/bin/sh\nulimit -n > \"$(dirname \"$0\")/limit.out\"\n");
    const pid_t child = fork();
    if (child == 0) {
        rlimit low{64, start.rlim_max};
        setrlimit(RLIMIT_NOFILE, &low);
        RaiseDescriptorLimit();
        LinuxDosConfig config = tree.Config();
        config.Environment = {"PATH=/usr/bin:/bin"};
        LinuxDos dos(config);
        _exit(dos.Execute("LIMIT.SH", "") == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(tree.Read("limit.out"), "64\n");
}

TEST(LinuxDosExecuteTest, ReportsWhatCannotStart) {
    TestTree tree;
    Executable(tree, "ok.sh", "#!/bin/sh\nexit 0\n");
    Executable(tree, "garbage.bin", "\x01\x02\x03 not a program");
    tree.File("plain.txt", "x");
    tree.Dir("folder");
    LinuxDos dos(tree.Config());
    struct Case {
        std::string Path;
        int Result;
    };
    const Case cases[] = {
        {"OK.SH", 0},      {tree.Path("ok.sh"), 0},  // a host path, as COMSPEC holds
        {"NOSUCH.EXE", 2}, {tree.Path("nosuch"), 2}, {"PLAIN.TXT", 2}, {"FOLDER", 2}, {"GARBAGE.BIN", 11},
    };
    for (const Case& c : cases) EXPECT_EQ(dos.Execute(c.Path, ""), c.Result) << c.Path;
}

TEST(LinuxDosProcessTest, CommandLineIsSplitAtBlanksAndControlCodes) {
    TestTree tree;
    LinuxDosConfig config = tree.Config();
    config.Arguments = {"/B /G", "topic\tword", "", "caf\xc3\xa9", "last"};
    LinuxDos dos(config);
    EXPECT_EQ(dos.CommandLine(), (Words{"/B", "/G", "topic", "word", "caf\xc3\xa9", "last"}));
}

TEST(LinuxDosProcessTest, ConfigTakesTheProcessAndAddsTheInterpreter) {
    ASSERT_EQ(chdir("/tmp"), 0);  // earlier tests leave the process in removed trees
    const char* saved = getenv("COMSPEC");
    const std::string savedValue = saved ? saved : "";
    setenv("DOS_DRIVES", "D=/tmp", 1);
    setenv("DOS_LPT1", "|lp -o raw", 1);
    unsetenv("COMSPEC");
    char program[] = "menu";
    char option[] = "/B";
    char* argv[] = {program, option, nullptr};
    LinuxDosConfig config = ConfigFromProcess(2, argv);
    EXPECT_EQ(config.Drives, "D=/tmp");
    EXPECT_EQ(config.Printer, "|lp -o raw");
    EXPECT_EQ(config.Arguments, Words{"/B"});
    EXPECT_EQ(config.StartDirectory, "/tmp");
    char exe[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const std::string folder(exe, std::string(exe).rfind('/'));
    EXPECT_EQ(config.Environment.back(), "COMSPEC=" + folder + "/velcmd");
    EXPECT_NE(std::find(config.Environment.begin(), config.Environment.end(), "DOS_LPT1=|lp -o raw"),
              config.Environment.end());

    // A COMSPEC of the user's, even an empty one, is left alone.
    setenv("COMSPEC", "", 1);
    config = ConfigFromProcess(1, argv);
    EXPECT_EQ(std::count_if(config.Environment.begin(), config.Environment.end(),
                            [](const std::string& e) { return e.rfind("COMSPEC=", 0) == 0; }),
              1);
    EXPECT_NE(std::find(config.Environment.begin(), config.Environment.end(), "COMSPEC="), config.Environment.end());

    unsetenv("DOS_DRIVES");
    unsetenv("DOS_LPT1");
    if (saved) {
        setenv("COMSPEC", savedValue.c_str(), 1);
    } else {
        unsetenv("COMSPEC");
    }
}

// The date and the time are the local time of one moment between the
// readings of the host clock around them.
TEST(LinuxDosProcessTest, ClockIsTheLocalTimeOfOneReading) {
    TestTree tree;
    LinuxDos dos(tree.Config());
    auto text = [](const DosDateTime& t) {
        char out[64];
        std::snprintf(out, sizeof out, "%04d-%02d-%02d (%d) %02d:%02d:%02d", t.Date.Year, t.Date.Month, t.Date.Day,
                      t.Date.DayOfWeek, t.Time.Hour, t.Time.Minute, t.Time.Second);
        return std::string(out);
    };
    for (int i = 0; i < 200; ++i) {
        timespec before{}, after{};
        clock_gettime(CLOCK_REALTIME, &before);
        const DosDateTime now = dos.GetDateTime();
        clock_gettime(CLOCK_REALTIME, &after);
        ASSERT_LT(now.Time.Hundredths, 100);
        std::vector<std::string> seconds;  // the local times the reading may show
        for (time_t second = before.tv_sec; second <= after.tv_sec; ++second) {
            tm local{};
            localtime_r(&second, &local);
            seconds.push_back(text({{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday},
                                    {local.tm_hour, local.tm_min, local.tm_sec, 0}}));
        }
        ASSERT_NE(std::find(seconds.begin(), seconds.end(), text(now)), seconds.end()) << text(now);
        if (text(now) == seconds.front()) {
            ASSERT_GE(now.Time.Hundredths, before.tv_nsec / 10000000);
        }
    }
}

TEST(LinuxDosDrivesTest, ParsesDriveSettings) {
    const DriveTable drives =
        ParseDrives(" a=/media/floppy ; D=/srv/data:archive disk 1 ;E=relative;F=/x:y:;bad;1=/z;C=", "/home");
    EXPECT_TRUE(drives[0].Mapped);
    EXPECT_EQ(drives[0].Root, "/media/floppy");
    EXPECT_FALSE(drives[2].Mapped);  // "C=" unmaps the default
    EXPECT_EQ(drives[3].Root, "/srv/data");
    EXPECT_EQ(drives[3].Label, "ARCHIVE DIS");  // at most 11 characters
    EXPECT_EQ(drives[4].Root, "/home/relative");
    EXPECT_EQ(drives[5].Root, "/x:y");
    EXPECT_EQ(drives[5].Label, "");
    EXPECT_EQ(DriveCount(drives), 6);
    const DriveTable defaults = ParseDrives("");
    EXPECT_EQ(defaults[2].Root, "/");
    EXPECT_EQ(DriveCount(defaults), 5);
}

// A drive's root is taken by the rule of every link on the way: the user's
// own links and root's are followed, a link of anyone else refuses the
// drive, with a message naming it and the link, and the program goes on
// without it. The links stand in a sticky directory everybody may write.
TEST(LinuxDosDrivesTest, RootsAreReachedOnlyThroughLinksOfTheUserOrRoot) {
    const auto other = OtherUser();
    using enum LinkOwner;
    using Hop = LinkHop;
    struct Case {
        const char* What;
        const char* Drive;  // D's directory, relative to the tree
        std::vector<Hop> Links;
        const char* Root;     // D's root afterwards, relative to the tree; nullptr: refused
        const char* Refused;  // the link named in the message
    };
    const Case cases[] = {
        {"a directory", "real/data", {}, "real/data", nullptr},
        {"a missing directory", "real/none", {}, "real/none", nullptr},
        {"own link", "shared/mine", {{"shared/mine", "../real/data", Self}}, "real/data", nullptr},
        {"own link above the root", "shared/mine/data", {{"shared/mine", "../real", Self}}, "real/data", nullptr},
        {"root's link", "shared/roots", {{"shared/roots", "../real/data", Root}}, "real/data", nullptr},
        {"another user's link", "shared/theirs", {{"shared/theirs", "../real/data", Other}}, nullptr, "shared/theirs"},
        {"another user's link above the root",
         "shared/theirs/data",
         {{"shared/theirs", "../real", Other}},
         nullptr,
         "shared/theirs"},
        {"own link to another user's link",
         "real/mine",
         {{"real/mine", "../shared/theirs", Self}, {"shared/theirs", "../real/data", Other}},
         nullptr,
         "shared/theirs"},
        {"another user's dangling link",
         "shared/theirs/none",
         {{"shared/theirs", "../nowhere", Other}},
         nullptr,
         "shared/theirs"},
    };
    bool passedOver = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (NeedsOtherUser(c.Links) && !other) {
            passedOver = true;
            continue;
        }
        TestTree tree;
        tree.Dir("real/data");
        tree.Dir("shared");
        chmod(tree.Root().c_str(), 0755);
        chmod(tree.Path("shared").c_str(), 01777);
        ASSERT_TRUE(MakeLinks(tree, c.Links, other));
        char* real = realpath(tree.Root().c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        const std::string physical = real;
        std::free(real);

        DriveTable drives = ParseDrives("C=" + tree.Root() + ";D=" + tree.Path(c.Drive));
        const std::vector<std::string> refused = ResolveDriveRoots(drives);
        EXPECT_EQ(drives[2].Root, physical);
        if (c.Root) {
            EXPECT_TRUE(drives[3].Mapped);
            EXPECT_EQ(drives[3].Root, physical + "/" + c.Root);
            EXPECT_EQ(refused, std::vector<std::string>{});
        } else {
            EXPECT_FALSE(drives[3].Mapped);
            EXPECT_EQ(refused, std::vector<std::string>{"Drive D: left out: " + tree.Path(c.Drive) +
                                                        " is reached through a link owned by another user (" +
                                                        physical + "/" + c.Refused + ")"});
        }

        // The program's own drives: a refused one is no drive, and the
        // message goes to standard error.
        LinuxDosConfig config = tree.Config("", "D=" + tree.Path(c.Drive));
        const std::string errors = tree.Path("errors.txt");
        const int saved = dup(STDERR_FILENO);
        const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(file, 0);
        dup2(file, STDERR_FILENO);
        close(file);
        {
            LinuxDos dos(config);
            dup2(saved, STDERR_FILENO);
            close(saved);
            std::string path;
            EXPECT_EQ(dos.GetCurrentDirectory(4, path), c.Root ? 0 : DosInvalidDrive);
            EXPECT_EQ(dos.ChangeDirectory("C:\\REAL"), 0);
        }
        EXPECT_EQ(tree.Read("errors.txt"), refused.empty() ? "" : refused.front() + "\n");
    }
    if (passedOver) GTEST_SKIP() << "the links of root and of another user need root, to make a second user";
}

}  // namespace
