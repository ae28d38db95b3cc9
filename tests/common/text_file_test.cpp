// Topic and help files are read line by line through TextFile; these cases
// pin the line rules wherever the stream happens to split the bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_stream.hpp"
#include "text_file.hpp"

namespace {

std::vector<std::string> ReadAll(const std::string& text, std::size_t piece, bool handWritten = false,
                                 std::size_t max = 255) {
    TextFile file = MemoryTextFile(text, piece);
    if (handWritten) file.ReadHandWritten();
    std::vector<std::string> lines;
    std::string line;
    while (!file.AtEnd()) {
        file.ReadLine(line, max);
        lines.push_back(line);
    }
    // Reads at the end give empty lines.
    EXPECT_EQ(file.ReadLine(max), "");
    return lines;
}

struct ReadCase {
    const char* Name;
    std::string Text;
    std::vector<std::string> Lines;
    std::size_t Max = 255;
};

constexpr std::size_t Pieces[] = {1, 2, 3, 1 << 20};

TEST(TopicFileReading, LineRulesHoldAcrossEveryReadBoundary) {
    const std::string longLine(70000, 'x');
    const ReadCase cases[] = {
        {"empty", "", {}},
        {"no final line end", "a\r\nb", {"a", "b"}},
        {"final line end", "a\r\nb\r\n", {"a", "b"}},
        {"empty lines", "\r\n\r\na\r\n", {"", "", "a"}},
        {"lone LF is text", "a\nb\r\nc", {"a\nb", "c"}},
        {"CR alone ends a line", "a\rb\r\n", {"a", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"Ctrl-Z mid line", "a\r\nb\x1A" "c\r\nd\r\n", {"a", "b"}},
        {"Ctrl-Z at a line start", "a\r\n\x1A" "b\r\n", {"a"}},
        {"Ctrl-Z first", "\x1A" "a\r\n", {}},
        {"long line cut", std::string(300, 'y') + "\r\nnext", {std::string(255, 'y'), "next"}},
        {"line longer than a read buffer", longLine + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
    };
    for (const ReadCase& c : cases) {
        for (std::size_t piece : Pieces) {
            EXPECT_EQ(ReadAll(c.Text, piece), c.Lines) << c.Name << ", pieces of " << piece;
        }
    }
}

// Help and topic files as a Linux editor writes them: LF line ends, UTF-8.
TEST(TopicFileReading, HandWrittenTextTakesLfLineEndsAndUtf8) {
    const std::string eAcute = "\xC3\xA9";
    std::string fiveAcutes;
    for (int i = 0; i < 5; ++i) fiveAcutes += eAcute;
    const ReadCase cases[] = {
        {"CR LF as ever", "o\r\na\r\nb\r\n", {"o", "a", "b"}},
        {"code page 437 with CR LF as ever", "caf\x82 \xCD\xCD\r\n\xB3\r\n", {"caf\x82 \xCD\xCD", "\xB3"}},
        {"stray LF inside a CR LF file", "o\r\na\nb\r\n", {"o", "a\nb"}},
        {"lone CR ends the first line", "o\ra\nb\r", {"o", "a\nb"}},
        {"LF", "o\na\n\nb", {"o", "a", "", "b"}},
        {"CR before LF dropped", "o\na\r\nb\r\n", {"o", "a", "b"}},
        {"lone CR inside an LF line is text", "o\na\rb\n", {"o", "a\rb"}},
        {"Ctrl-Z ends an LF file", "a\nb\x1A" "c\n", {"a", "b"}},
        {"long LF line cut", std::string(300, 'y') + "\nnext\n", {std::string(255, 'y'), "next"}},
        {"UTF-8 with LF", "caf" + eAcute + "\n\xC3\x84rger\n", {"caf\x82", "\x8Erger"}},
        {"UTF-8 with CR LF", "caf" + eAcute + "\r\n", {"caf\x82"}},
        {"UTF-8 box drawing and a control-range glyph", "\xE2\x94\x80\xE2\x98\xBA\n", {"\xC4\x01"}},
        {"character code page 437 lacks", "\xE2\x82\xAC 5 \xF0\x9F\x98\x80\n", {"? 5 ?"}},
        {"line not valid UTF-8 as a whole", eAcute + " \x82\n", {eAcute + " \x82"}},
        {"overlong form is not UTF-8", "\xC0\xAF\n", {"\xC0\xAF"}},
        {"limit counts characters", fiveAcutes + "\nab\n", {"\x82\x82\x82\x82", "ab"}, 4},
        // The bytes after the kept part decide too, though never kept.
        {"invalid after the kept part", fiveAcutes + fiveAcutes + "\xFF\n", {eAcute}, 2},
        {"valid after the kept part", fiveAcutes + fiveAcutes + "\n", {"\x82\x82"}, 2},
        {"CR LF line of UTF-8 cut", fiveAcutes + "\r\n", {"\x82\x82"}, 2},
    };
    for (const ReadCase& c : cases) {
        for (std::size_t piece : Pieces) {
            EXPECT_EQ(ReadAll(c.Text, piece, true, c.Max), c.Lines) << c.Name << ", pieces of " << piece;
        }
    }
}

}  // namespace
