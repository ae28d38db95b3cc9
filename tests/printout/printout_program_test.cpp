// printout's command line and the run around the printer.
#include "printout_program.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "shell_run.hpp"
#include "temp_tree.hpp"

using namespace velmoria;

namespace {

struct Streams {
    std::FILE* In = std::tmpfile();
    std::FILE* Out = std::tmpfile();
    std::FILE* Err = std::tmpfile();
    ~Streams() {
        std::fclose(In);
        std::fclose(Out);
        std::fclose(Err);
    }
    static std::string Read(std::FILE* f) {
        std::rewind(f);
        std::string text;
        char block[4096];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, got);
        return text;
    }
};

int Start(Streams& s, const std::vector<std::string>& arguments, const std::string& input, bool terminal) {
    std::fwrite(input.data(), 1, input.size(), s.In);
    std::rewind(s.In);
    return RunPrintout(ParsePrintoutOptions(arguments), PrintoutStreams{s.In, s.Out, s.Err, terminal});
}

TEST(PrintoutProgram, RefusesToWriteAPdfToATerminal) {
    Streams pdf;
    EXPECT_EQ(Start(pdf, {}, "AB", true), 1);
    const std::string hint = Streams::Read(pdf.Err);
    EXPECT_NE(hint.find("-o FILE.pdf"), std::string::npos) << hint;
    EXPECT_EQ(hint.find('\n'), hint.size() - 1);
    EXPECT_EQ(Streams::Read(pdf.Out), "");

    Streams text;
    EXPECT_EQ(Start(text, {"--text"}, "AB", true), 0);
    EXPECT_EQ(Streams::Read(text.Out), "AB\n");

    Streams piped;
    EXPECT_EQ(Start(piped, {}, "AB", false), 0);
    EXPECT_EQ(Streams::Read(piped.Out).substr(0, 5), "%PDF-");
}

TEST(PrintoutProgram, TextWithNothingToPrintFails) {
    Streams s;
    EXPECT_EQ(Start(s, {"--text"}, "\x0F\x1B\x30\r\n\x0C\r\n", false), 1);
    EXPECT_EQ(Streams::Read(s.Err), "printout: nothing to print: standard input holds no printable character\n");
    EXPECT_EQ(Streams::Read(s.Out), "");
}

const std::string Printout = std::string(SUITE_BINARY_DIR) + "/bin/printout";

// A shell command's exit status, and what it wrote to either stream.
ShellRun Command(const std::string& command) { return RunShellCommand("(" + command + ") 2>&1"); }

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// The names in the tree's root, so that a part-written file left over shows.
std::string Listing(const TempTree& temp) { return Command("ls -A '" + temp.Root() + "'").Output; }

// Many lines, for a PDF of many kilobytes.
std::string LongInput() {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += "LINE " + std::to_string(i) + " OF THE PRINTOUT\r\n";
    return bytes;
}

TEST(PrintoutProgram, AFileIsReplacedOnlyByCompletePages) {
    TempTree temp;
    temp.File("good.pdf", "GOOD", 0640);
    temp.File("long.prn", LongInput());
    temp.File("empty.prn", "\r\n\x0C\r\n");
    temp.File("short.prn", "AB\r\n");
    temp.Dir("folder");
    const std::string run = "cd '" + temp.Root() + "' && umask 022 && '" + Printout + "' ";
    const std::string before = Listing(temp);
    struct Failure {
        std::string Command;
        std::string Message;
    };
    const Failure failures[] = {
        // A disk that fills up: the file size limit stands for it.
        {"trap '' XFSZ; ulimit -f 8; " + run + "-o good.pdf long.prn",
         "printout: cannot write good.pdf: File too large\n"},
        {run + "-o good.pdf folder", "printout: cannot read folder: Is a directory\n"},
        {run + "--text -o good.pdf empty.prn", "printout: nothing to print: empty.prn holds no printable character\n"},
        {run + "-o good.pdf empty.prn", "printout: nothing to print: empty.prn holds no printable character\n"},
    };
    for (const Failure& f : failures) {
        const ShellRun ran = Command(f.Command);
        EXPECT_EQ(ran.Status, 1) << f.Command;
        EXPECT_EQ(ran.Output, f.Message) << f.Command;
        EXPECT_EQ(temp.Read("good.pdf"), "GOOD") << f.Command;
        EXPECT_EQ(Listing(temp), before) << f.Command;
    }

    // Complete, the pages take the file's place and keep its permissions.
    ASSERT_EQ(Command(run + "--text -o good.pdf short.prn").Status, 0);
    EXPECT_EQ(temp.Read("good.pdf"), "AB\n");
    EXPECT_EQ(ModeOf(temp.Path("good.pdf")) & 07777, 0640u);
    ASSERT_EQ(Command(run + "--text -o new.txt short.prn").Status, 0);
    EXPECT_EQ(ModeOf(temp.Path("new.txt")) & 07777, 0644u);
    // Through a link the file it leads to is replaced; the link stays.
    temp.Link("link.txt", "new.txt");
    ASSERT_EQ(Command(run + "--text -o link.txt long.prn").Status, 0);
    EXPECT_TRUE(S_ISLNK(ModeOf(temp.Path("link.txt"))));
    EXPECT_EQ(temp.Read("new.txt").substr(0, 10), "LINE 0 OF ");
    EXPECT_EQ(Listing(temp),
              Command("printf '%s\\n' empty.prn folder good.pdf link.txt long.prn new.txt short.prn").Output);

    // A device is written as it is, never replaced.
    const ShellRun full = Command(run + "--text -o /dev/full short.prn");
    EXPECT_EQ(full.Status, 1);
    EXPECT_EQ(full.Output, "printout: cannot write /dev/full: No space left on device\n");
    EXPECT_EQ(Command(run + "--text -o /dev/null short.prn").Status, 0);
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/full")));
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
}

TEST(PrintoutProgram, RefusesToWriteOverItsInput) {
    TempTree temp;
    const std::string input = LongInput();
    temp.File("big.prn", input);
    temp.Link("link.prn", "big.prn");
    const std::string run = "cd '" + temp.Root() + "' && '" + Printout + "' ";
    struct Case {
        std::string Command;
        std::string Message;
    };
    const Case cases[] = {
        {run + "--text -o big.prn big.prn", "printout: big.prn is the input big.prn; the pages must go elsewhere\n"},
        {run + "-o big.prn big.prn", "printout: big.prn is the input big.prn; the pages must go elsewhere\n"},
        {run + "--text -o link.prn big.prn", "printout: link.prn is the input big.prn; the pages must go elsewhere\n"},
        {run + "--text -o big.prn < big.prn",
         "printout: big.prn is the input standard input; the pages must go elsewhere\n"},
        {run + "--text big.prn >> big.prn",
         "printout: standard output is the input big.prn; the pages must go elsewhere\n"},
    };
    for (const Case& c : cases) {
        const ShellRun ran = Command(c.Command);
        EXPECT_EQ(ran.Status, 1) << c.Command;
        EXPECT_EQ(ran.Output, c.Message) << c.Command;
        EXPECT_EQ(temp.Read("big.prn"), input) << c.Command;
    }
}

// Ended by a signal while it writes, printout leaves no part-written file.
TEST(PrintoutProgram, ASignalLeavesNoPartWrittenFile) {
    TempTree temp;
    temp.Fifo("in");
    temp.File("long.prn", LongInput());
    // The first block of input is printed while the rest is still to come.
    const ShellRun ran = Command("cd '" + temp.Root() + "' && { '" + Printout +
                                 "' --text -o out.txt < in & pid=$!; exec 3>in; cat long.prn >&3;"
                                 " for i in $(seq 200); do ls -A | grep -q '^\\.out\\.txt\\.' && echo writing && break;"
                                 " sleep 0.05; done; kill -TERM $pid; wait $pid; echo \"status $?\"; exec 3>&-;"
                                 " ls -A | grep -v -x -e in -e long.prn; echo end; }");
    // The shell may report the signal between the lines.
    EXPECT_EQ(ran.Output.rfind("writing\n", 0), 0u) << ran.Output;
    EXPECT_NE(ran.Output.find("\nstatus 143\nend\n"), std::string::npos) << ran.Output;
}

TEST(PrintoutProgram, HelpVersionAndUsage) {
    Streams version;
    EXPECT_EQ(Start(version, {"--version"}, "", true), 0);
    EXPECT_EQ(Streams::Read(version.Out), std::string("printout (Velmoria suite) ") + SUITE_VERSION + "\n");

    Streams help;
    EXPECT_EQ(Start(help, {"--help"}, "", true), 0);
    const std::string usage = Streams::Read(help.Out);
    EXPECT_EQ(usage.rfind("Usage: printout", 0), 0u);
    EXPECT_NE(usage.find("DOS_LPT1='|printout | lp'"), std::string::npos);

    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--bogus"}, {"-o"}, {"--paper", "b55"}, {"a.prn", "b.prn"}}) {
        Streams s;
        EXPECT_EQ(Start(s, wrong, "", false), 2) << wrong[0];
        EXPECT_NE(Streams::Read(s.Err).find("printout --help"), std::string::npos);
    }
}

TEST(PrintoutProgram, PaperSizes) {
    struct Case {
        std::string Text;
        bool Valid;
        SheetSize Size;  // points
    };
    const Case cases[] = {
        {"letter", true, {612, 792}},
        {"A4", true, {595.276, 841.89}},
        {"legal", true, {612, 1008}},
        {"a5", true, {419.528, 595.276}},
        {"8.5x11", true, {612, 792}},
        {"8.5x11in", true, {612, 792}},
        {"210x297mm", true, {595.276, 841.89}},
        {"12x8.5", true, {864, 612}},
        {"x11", false, {}},
        {"8.5x", false, {}},
        {"0x11", false, {}},
        {"8.5*11", false, {}},
        {"1e9x11", false, {}},
        {"nanx11", false, {}},
    };
    for (const Case& c : cases) {
        SheetSize size{};
        EXPECT_EQ(ParsePaperSize(c.Text, size), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_NEAR(size.Width, c.Size.Width, 0.01) << c.Text;
            EXPECT_NEAR(size.Height, c.Size.Height, 0.01) << c.Text;
        }
    }
}

}  // namespace
