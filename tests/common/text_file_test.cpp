// Topic files are read line by line through TextFile; these cases pin the
// line rules wherever the stream happens to split the bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "text_file.hpp"

namespace {

// Hands out its text at most piece bytes per read.
class PieceStream : public ByteStream {
public:
    PieceStream(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {}
    int Read(char* buffer, std::size_t size, std::size_t& got) override {
        got = std::min({size, piece_, text_.size() - at_});
        std::memcpy(buffer, text_.data() + at_, got);
        at_ += got;
        return 0;
    }
    int Write(const char*, std::size_t) override { return 5; }
    int Commit() override { return 0; }
    std::string Describe() const override { return "test"; }

private:
    std::string text_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

std::vector<std::string> ReadAll(const std::string& text, std::size_t piece) {
    TextFile file(std::make_unique<PieceStream>(text, piece), true);
    std::vector<std::string> lines;
    std::string line;
    while (!file.AtEnd()) {
        file.ReadLine(line, 255);
        lines.push_back(line);
    }
    // Reads at the end give empty lines.
    EXPECT_EQ(file.ReadLine(255), "");
    return lines;
}

struct ReadCase {
    const char* Name;
    std::string Text;
    std::vector<std::string> Lines;
};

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
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 20}) {
            EXPECT_EQ(ReadAll(c.Text, piece), c.Lines) << c.Name << ", pieces of " << piece;
        }
    }
}

}  // namespace
