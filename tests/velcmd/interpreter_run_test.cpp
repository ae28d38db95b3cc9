// The built interpreter, started as the command runner starts it: one
// argument, "/C " and a DOS command line, in the directory of the run.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_tree.hpp"

using namespace velmoria;

namespace {

struct Outcome {
    int Code = -1;
    std::string Output;  // standard output
    std::string Errors;  // standard error
};

struct Surroundings {
    // clang-format off
    std::string Printer{};       // DOS_LPT1; empty: not set
    std::string Input{};         // a file of the tree for standard input; empty: /dev/null
    bool NoTerminal = false;     // started in a session of its own, without a controlling terminal
    std::string Path{};          // PATH; empty: as the tests have it
    // clang-format on
};

Outcome RunInterpreter(const TempTree& tree, const std::string& tail, const Surroundings& around = {}) {
    const std::string interpreter = SUITE_BINARY_DIR "/bin/velcmd";
    const std::string out = tree.Path(".stdout"), err = tree.Path(".stderr");
    const std::string in = around.Input.empty() ? "/dev/null" : tree.Path(around.Input);
    const pid_t pid = fork();
    if (pid == 0) {
        if (around.NoTerminal) setsid();
        if (!around.Path.empty()) setenv("PATH", around.Path.c_str(), 1);
        if (around.Printer.empty()) {
            unsetenv("DOS_LPT1");
        } else {
            setenv("DOS_LPT1", around.Printer.c_str(), 1);
        }
        const int input = open(in.c_str(), O_RDONLY);
        const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || output < 0 || errors < 0 || chdir(tree.Path("WORK").c_str()) != 0) _exit(99);
        dup2(input, 0);
        dup2(output, 1);
        dup2(errors, 2);
        execl(interpreter.c_str(), interpreter.c_str(), tail.c_str(), static_cast<char*>(nullptr));
        _exit(98);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome outcome;
    outcome.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    outcome.Output = tree.Read(".stdout");
    outcome.Errors = tree.Read(".stderr");
    return outcome;
}

TEST(Interpreter, RunsProgramsWithParametersAndRedirections) {
    TempTree tree;
    tree.File("WORK/HELLO.BAT", "echo \"hello $1 $2\"\n", 0755);
    tree.File("WORK/ARGS.BAT", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done\n", 0755);
    tree.File("WORK/FAIL.BAT", "exit 3\n", 0755);
    tree.File("WORK/NOEXEC.BAT", "echo never\n", 0644);
    tree.File("WORK/SELFINT.BAT", "kill -INT $$\necho survived\n", 0755);
    tree.File("WORK/DATA.TXT", "pear\napple\n");
    tree.File("WORK/Old Report.txt", "kept\n");
    tree.File("WORK/caf\xc3\xa9.txt", "accent\n");
    tree.File("WORK/readme", "lower\n");
    tree.File("WORK/README", "upper\n");

    const struct {
        const char* tail;
        int code;
        const char* output;
        const char* errors;
        const char* file;  // a file of WORK to read afterwards
        const char* contents;
    } cases[] = {
        {"/C HELLO.BAT a b > OUT.TXT", 0, "", "", "OUT.TXT", "hello a b\n"},
        {"/C HELLO.BAT c d >> OUT.TXT", 0, "", "", "OUT.TXT", "hello a b\nhello c d\n"},
        {"/C HELLO.BAT e f>OUT.TXT", 0, "", "", "OUT.TXT", "hello e f\n"},
        // Nothing in the parameters reaches a shell.
        {"/C ARGS.BAT $HOME ;ls \"two words\" `id` *", 0, "[$HOME]\n[;ls]\n[two words]\n[`id`]\n[*]\n", "", nullptr,
         nullptr},
        {"/C SORT < DATA.TXT | TR a-z A-Z | HELLO.BAT x", 0, "hello x \n", "", nullptr, nullptr},
        {"/C SORT < DATA.TXT | TR a-z A-Z > SORTED.TXT", 0, "", "", "SORTED.TXT", "APPLE\nPEAR\n"},
        {"/C CAT < OLSDHX~1.TXT", 0, "kept\n", "", nullptr, nullptr},
        // Case twins: the name they share reaches neither, their own
        // hashed forms each its own file.
        {"/C CAT < readme", 1, "", "File not found\n", nullptr, nullptr},
        {"/C CAT < README", 1, "", "File not found\n", nullptr, nullptr},
        {"/C CAT < REDBYQ~1", 0, "lower\n", "", nullptr, nullptr},
        {"/C CAT < rel9tw~1", 0, "upper\n", "", nullptr, nullptr},
        {"/C HELLO.BAT > readme", 1, "", "File creation error\n", "README", "upper\n"},
        // Words of the command line in UTF-8 meet names in code page 437.
        {"/C CAT < CAF\xc3\x89.TXT", 0, "accent\n", "", nullptr, nullptr},
        {"/C CAT < caf\xc3\xa9.txt", 0, "accent\n", "", nullptr, nullptr},
        {"/C HELLO.BAT g h > \xc3\xa4rger.txt", 0, "", "", "\xc3\x84RGER.TXT", "hello g h\n"},
        {"/C HELLO.BAT > NUL", 0, "", "", nullptr, nullptr},
        {"/C FAIL.BAT", 3, "", "", nullptr, nullptr},
        // The program starts with the signals at their defaults, although
        // the interpreter itself ignores Ctrl-C while it waits.
        {"/C SELFINT.BAT", 130, "", "", nullptr, nullptr},
        {"/C NOPE.EXE", 127, "", "Bad command or file name\n", nullptr, nullptr},
        // There, but not to be run: no execute bit.
        {"/C DATA.TXT", 126, "", "Access denied\n", nullptr, nullptr},
        {"/C NOEXEC", 126, "", "Access denied\n", nullptr, nullptr},
        {"/C NOPE.EXE | HELLO.BAT y", 0, "hello y \n", "Bad command or file name\n", nullptr, nullptr},
        {"/C CAT < MISSING.TXT", 1, "", "File not found\n", nullptr, nullptr},
        {"/C HELLO.BAT > NODIR\\OUT.TXT", 1, "", "File creation error\n", nullptr, nullptr},
        {"/C HELLO.BAT >", 1, "", "Syntax error\n", nullptr, nullptr},
        {"/C ", 0, "", "", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        const Outcome outcome = RunInterpreter(tree, c.tail);
        EXPECT_EQ(outcome.Code, c.code);
        EXPECT_EQ(outcome.Output, c.output);
        EXPECT_EQ(outcome.Errors, c.errors);
        if (c.file) {
            EXPECT_EQ(tree.Read(std::string("WORK/") + c.file), c.contents);
        }
    }
}

// The devices as DOS has them: LPT1 and PRN are the printer that DOS_LPT1
// names, a command included, whose end the interpreter waits for; CON is the
// terminal, or standard input and output where there is none.
TEST(Interpreter, RedirectsToTheDevices) {
    TempTree tree;
    tree.File("WORK/HELLO.BAT", "echo \"hello $1\"\n", 0755);
    tree.File("WORK/input.txt", "typed\n");
    const std::string printed = tree.Path("printed.txt");
    const struct {
        const char* name;
        const char* tail;
        Surroundings around;
        int code;
        std::string output;
        std::string errors;
        std::string printedText;  // what the printer file holds afterwards
    } cases[] = {
        {"a printer file, appended", "/C HELLO.BAT a > LPT1", {.Printer = printed}, 0, "", "", "hello a\n"},
        {"PRN with a colon", "/C HELLO.BAT b >> prn:", {.Printer = printed}, 0, "", "", "hello a\nhello b\n"},
        // clang-format off
        {"a slow command is waited for", "/C HELLO.BAT c > PRN", {.Printer = "|sleep 1; cat > " + printed}, 0, "",
         "Waiting for the printer command \"sleep 1; cat > " + printed + "\" to finish (Ctrl-C leaves it running)...\n",
         "hello c\n"},
        {"a failing command is reported", "/C HELLO.BAT d > LPT1",
         {.Printer = "|cat > " + printed + "; echo first >&2; echo 'out of paper' >&2; exit 3"}, 0, "",
         // clang-format on
         "The printer command \"cat > " + printed +
             "; echo first >&2; echo 'out of paper' >&2; exit 3\" failed with exit status 3.\nout of paper\n",
         "hello d\n"},
        // clang-format off
        {"a printer in no directory", "/C HELLO.BAT e > LPT1", {.Printer = tree.Path("nodir/printer.prn")}, 1, "",
         "File creation error\n", ""},
        // clang-format on
        {"CON without a terminal", "/C HELLO.BAT f > CON", {.NoTerminal = true}, 0, "hello f\n", "", ""},
        {"CON as input", "/C CAT < CON:", {.Input = "WORK/input.txt", .NoTerminal = true}, 0, "typed\n", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.printedText.empty()) unlink(printed.c_str());
        const Outcome outcome = RunInterpreter(tree, c.tail, c.around);
        EXPECT_EQ(outcome.Code, c.code);
        EXPECT_EQ(outcome.Output, c.output);
        EXPECT_EQ(outcome.Errors, c.errors);
        EXPECT_EQ(tree.Read("printed.txt"), c.printedText);
        EXPECT_FALSE(tree.Exists("WORK/LPT1")) << "the printer is no file";
        EXPECT_FALSE(tree.Exists("WORK/PRN"));
        EXPECT_FALSE(tree.Exists("WORK/CON"));
    }
}

// A device name with any extension is the device, in any directory there
// is, as on DOS; the devices with nothing behind them fail as a device
// that is not ready does. No host file of such a name is ever made.
TEST(Interpreter, DeviceNamesWithAnyExtensionAreTheDevices) {
    TempTree tree;
    tree.File("WORK/HELLO.BAT", "echo \"hello $1\"\n", 0755);
    tree.File("WORK/input.txt", "typed\n");
    tree.Dir("WORK/SUB");
    const std::string printed = tree.Path("printed.txt");
    const struct {
        const char* tail;
        int code;
        std::string output;
        std::string errors;
        std::string printedText;  // what the printer file holds afterwards
    } cases[] = {
        {"/C HELLO.BAT a > NUL.TXT", 0, "", "", ""},
        {"/C HELLO.BAT a >> nul.x", 0, "", "", ""},
        {"/C HELLO.BAT a > SUB\\NUL.DAT", 0, "", "", ""},
        {"/C HELLO.BAT a > C:NUL", 0, "", "", ""},
        {"/C CAT < NUL.TXT", 0, "", "", ""},
        {"/C HELLO.BAT b > LPT1.TXT", 0, "", "", "hello b\n"},
        {"/C HELLO.BAT c >> prn.doc:", 0, "", "", "hello c\n"},
        {"/C HELLO.BAT d > CON.X", 0, "hello d\n", "", ""},
        {"/C CAT < con.txt", 0, "typed\n", "", ""},
        {"/C HELLO.BAT e > AUX", 1, "", "Not ready error writing device AUX\n", ""},
        {"/C HELLO.BAT e > COM1", 1, "", "Not ready error writing device COM1\n", ""},
        {"/C HELLO.BAT e >> com4.txt", 1, "", "Not ready error writing device COM4\n", ""},
        {"/C HELLO.BAT e > LPT2:", 1, "", "Not ready error writing device LPT2\n", ""},
        {"/C HELLO.BAT e > SUB\\lpt3.prn", 1, "", "Not ready error writing device LPT3\n", ""},
        {"/C CAT < COM2.DAT", 1, "", "Not ready error reading device COM2\n", ""},
        // No directory, no device: the path is not found.
        {"/C HELLO.BAT f > NODIR\\NUL", 1, "", "File creation error\n", ""},
        {"/C HELLO.BAT f > NODIR\\AUX", 1, "", "File creation error\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        unlink(printed.c_str());
        const Outcome outcome =
            RunInterpreter(tree, c.tail, {.Printer = printed, .Input = "WORK/input.txt", .NoTerminal = true});
        EXPECT_EQ(outcome.Code, c.code);
        EXPECT_EQ(outcome.Output, c.output);
        EXPECT_EQ(outcome.Errors, c.errors);
        EXPECT_EQ(tree.Read("printed.txt"), c.printedText);
        std::vector<std::string> made;
        for (const char* directory : {"WORK", "WORK/SUB"}) {
            for (const auto& entry : std::filesystem::directory_iterator(tree.Path(directory)))
                made.push_back(entry.path().filename().string());
        }
        std::sort(made.begin(), made.end());
        EXPECT_EQ(made, (std::vector<std::string>{"HELLO.BAT", "SUB", "input.txt"})) << "no file of a device name";
    }
}

// A recipe that calls another of the suite's programs by name works as it
// does from menu, whatever PATH the shell that started the interpreter had.
TEST(Interpreter, ProgramsFindTheSuiteOnTheirPath) {
    TempTree tree;
    tree.File("WORK/WHERE.BAT", "#!/bin/sh\necho \"$PATH\"\ncommand -v velcmd\n", 0755);
    const std::string folder = std::filesystem::canonical(SUITE_BINARY_DIR "/bin").string();
    const Outcome outcome = RunInterpreter(tree, "/C WHERE.BAT", {.Path = "/usr/bin:/bin"});
    EXPECT_EQ(outcome.Code, 0);
    EXPECT_EQ(outcome.Output, "/usr/bin:/bin:" + folder + "\n" + folder + "/velcmd\n");
    EXPECT_EQ(outcome.Errors, "");
}

}  // namespace
