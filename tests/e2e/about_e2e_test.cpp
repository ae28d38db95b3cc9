// "--help" and "--version" of every program: answered on standard output
// before the program touches the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_paths.hpp"
#include "temp_tree.hpp"
#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

struct AboutCase {
    const char* program;
    std::vector<std::string> variables;  // the environment the program reads
};

const AboutCase Cases[] = {
    {"menu", {"DOS_DRIVES", "COMSPEC", "NO_COLOR", "VELMORIA_ACCESSIBLE", "COLORTERM"}},
    {"describe", {"DOS_DRIVES", "COMSPEC", "NO_COLOR", "VELMORIA_ACCESSIBLE", "COLORTERM"}},
    {"inventory", {"DOS_DRIVES", "DOS_LPT1", "NO_COLOR", "VELMORIA_ACCESSIBLE", "COLORTERM"}},
    {"tell", {"DOS_DRIVES", "VELMORIA_ACCESSIBLE"}},  // it shows no colours
    {"velcmd", {"DOS_DRIVES", "PATH"}},
};

// The program with one argument in a terminal; what it wrote to standard
// output, and the terminal left as it was.
std::string AskInTerminal(const TempTree& tree, const std::string& program, const std::string& question) {
    VtermTerminal term;
    const std::string out = tree.Path("out.txt");
    EXPECT_TRUE(term.Start({.Path = ProgramPath(program), .Args = {question}, .Cwd = tree.Root(), .StdoutPath = out}))
        << term.Error();
    const auto end = term.WaitExit();
    EXPECT_TRUE(end) << program << " " << question << " did not end:\n" << term.ScreenText();
    if (end) {
        EXPECT_EQ(Describe(*end), "exit 0") << program << " " << question;
    }
    EXPECT_EQ(term.Output(), "") << program << " " << question << " wrote to the terminal";
    EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()))
        << program << " " << question << ": " << DescribeModeDifference(term.ModesBefore(), term.ModesNow());
    return tree.Read("out.txt");
}

TEST(AboutEndToEnd, VersionIsTheSuitesOne) {
    for (const AboutCase& c : Cases) {
        TempTree tree;
        EXPECT_EQ(AskInTerminal(tree, c.program, "--version"),
                  std::string(c.program) + " (Velmoria suite) " + SUITE_VERSION + "\n");
    }
}

TEST(AboutEndToEnd, HelpIsPlainTextNamingTheEnvironmentThatMatters) {
    const std::vector<std::string> all = {"DOS_DRIVES",          "DOS_LPT1", "COMSPEC", "NO_COLOR",
                                          "VELMORIA_ACCESSIBLE", "COLORTERM"};
    for (const AboutCase& c : Cases) {
        SCOPED_TRACE(c.program);
        TempTree tree;
        const std::string help = AskInTerminal(tree, c.program, "--help");
        EXPECT_EQ(help.rfind(std::string("Usage: ") + c.program + " ", 0), 0u) << help;
        ASSERT_FALSE(help.empty());
        EXPECT_EQ(help.back(), '\n');
        for (char ch : help) {
            const auto byte = static_cast<unsigned char>(ch);
            ASSERT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7F)) << "byte " << int(byte) << " in\n" << help;
        }
        for (const std::string& name : all) {
            const bool read = std::find(c.variables.begin(), c.variables.end(), name) != c.variables.end();
            EXPECT_EQ(help.find(name) != std::string::npos, read) << name << " in\n" << help;
        }
    }
}

// Only the exact word alone is a question; anything else is the program's
// own argument (for tell, a topic).
TEST(AboutEndToEnd, AnyOtherArgumentIsTheProgramsOwn) {
    TempTree tree;
    tree.File("@TELL.TXT", "/G\r\nopening\r\n@--HELP topic\r\nthe topic's text\r\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--Help"}, {"@TELL.TXT", "--help"}}) {
        VtermTerminal term;
        ASSERT_TRUE(term.Start({.Path = ProgramPath("tell"),
                                .Args = args,
                                .Cwd = tree.Root(),
                                .StdoutPath = tree.Path("out.txt"),
                                .NoControllingTerminal = true}))
            << term.Error();
        const auto end = term.WaitExit();
        ASSERT_TRUE(end);
        EXPECT_EQ(Describe(*end), "exit 0");
        const std::string out = tree.Read("out.txt");
        EXPECT_NE(out.find("the topic's text"), std::string::npos) << out;
        EXPECT_EQ(out.find("Usage"), std::string::npos) << out;
    }
}

}  // namespace
