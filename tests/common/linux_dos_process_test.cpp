#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "linux_dos.hpp"
#include "linux_dos_test_tree.hpp"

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
        printer.Write("\x0F\x1B" "0");
        printer.WriteLine("");
        EXPECT_EQ(printer.Error(), 0);
    }
    EXPECT_EQ(tree.Read("catalogue.txt"), "\x0F\x1B" "0\r\n");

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
}

TEST(LinuxDosExecuteTest, HandsTheTailAsOneArgumentInTheCurrentDirectory) {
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
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &previous);
    sigset_t blocked, old;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, &old);
    const int result = dos.Execute("C:\\BIN\\REPORT.SH", " /C dir  *.* ");
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGINT, &previous, nullptr);

    EXPECT_EQ(result, 0);  // it ran; its exit code is its own business
    EXPECT_EQ(tree.Read("bin/report.out"), "1: /C dir  *.* \n" + tree.Path("Work Dir") +
                                               "\nhello there\nSigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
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
        {"OK.SH", 0},
        {tree.Path("ok.sh"), 0},  // a host path, as COMSPEC holds
        {"NOSUCH.EXE", 2},
        {tree.Path("nosuch"), 2},
        {"PLAIN.TXT", 2},
        {"FOLDER", 2},
        {"GARBAGE.BIN", 11},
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

TEST(LinuxDosProcessTest, ClockIsTheLocalTime) {
    TestTree tree;
    LinuxDos dos(tree.Config());
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    const DosDate date = dos.GetDate();
    const DosTime clock = dos.GetTime();
    EXPECT_EQ(date.Year, local.tm_year + 1900);
    EXPECT_EQ(date.Month, local.tm_mon + 1);
    EXPECT_EQ(date.DayOfWeek, local.tm_wday);
    EXPECT_EQ(clock.Hour * 60 + clock.Minute, local.tm_hour * 60 + local.tm_min);  // (barring a minute's turn)
    EXPECT_LT(clock.Hundredths, 100);
}

TEST(LinuxDosDrivesTest, ParsesDriveSettings) {
    const DriveTable drives = ParseDrives(" a=/media/floppy ; D=/srv/data:archive disk 1 ;E=relative;F=/x:y:;bad;1=/z;C=", "/home");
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

}  // namespace
