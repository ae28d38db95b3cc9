#include "command_line.hpp"

#include <gtest/gtest.h>

using namespace velmoria;

namespace {

// A pipeline written back as text: words joined by "," inside [], then
// "<in", ">out" or ">>out"; programs joined by " | ".
std::string Show(const Pipeline& pipeline) {
    std::string text;
    for (const auto& call : pipeline.Programs) {
        if (!text.empty()) text += " | ";
        text += "[";
        for (std::size_t i = 0; i < call.Words.size(); ++i) text += (i ? "," : "") + call.Words[i];
        text += "]";
        if (!call.Input.empty()) text += " <" + call.Input;
        if (!call.Output.empty()) text += (call.Append ? " >>" : " >") + call.Output;
    }
    return text;
}

TEST(CommandLine, WordsQuotesAndRedirections) {
    const struct {
        const char* line;
        const char* parsed;  // nullptr: refused
    } cases[] = {
        {"CHESS.EXE", "[CHESS.EXE]"},
        {"  HELLO.BAT   a\tb  ", "[HELLO.BAT,a,b]"},
        {"", ""},
        {"   ", ""},
        {"EDIT \"my file.txt\" x", "[EDIT,my file.txt,x]"},
        {"ECHO a\"b c\"d", "[ECHO,ab cd]"},
        {"ECHO \"\" end", "[ECHO,,end]"},
        {"ECHO \"a > b | c\"", "[ECHO,a > b | c]"},
        {"ECHO \"unclosed tail", "[ECHO,unclosed tail]"},
        {"HELLO.BAT a b > OUT.TXT", "[HELLO.BAT,a,b] >OUT.TXT"},
        {"HELLO.BAT>OUT.TXT a", "[HELLO.BAT,a] >OUT.TXT"},
        {"LOG >> LOG.TXT", "[LOG] >>LOG.TXT"},
        {"SORT<IN.TXT>>OUT.TXT", "[SORT] <IN.TXT >>OUT.TXT"},
        {"X > A.TXT > B.TXT", "[X] >B.TXT"},
        {"> OUT.TXT DIR", "[DIR] >OUT.TXT"},
        {"TYPE A.TXT | SORT | MORE", "[TYPE,A.TXT] | [SORT] | [MORE]"},
        {"TYPE<A.TXT|SORT>B.TXT", "[TYPE] <A.TXT | [SORT] >B.TXT"},
        {"X >", nullptr},
        {"X < > Y", nullptr},
        {"X >> | Y", nullptr},
        {"| SORT", nullptr},
        {"TYPE A |", nullptr},
        {"TYPE A || SORT", nullptr},
        {"> OUT.TXT", nullptr},
        {"X >> \"\"", nullptr},
        {"X < \"\" Y", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Pipeline pipeline;
        const bool parsed = ParseCommandLine(c.line, pipeline);
        EXPECT_EQ(parsed, c.parsed != nullptr);
        if (parsed && c.parsed) {
            EXPECT_EQ(Show(pipeline), c.parsed);
        }
    }
}

TEST(CommandLine, CommandAfterTheSwitch) {
    EXPECT_EQ(CommandFromTail("/C HELLO.BAT a b"), "HELLO.BAT a b");
    EXPECT_EQ(CommandFromTail("  /c   X "), "X ");
    EXPECT_EQ(CommandFromTail("/CX"), "X");
    EXPECT_EQ(CommandFromTail("HELLO.BAT"), "HELLO.BAT");
    EXPECT_EQ(CommandFromTail("/C"), "");
}

}  // namespace
