// A command line's words and a topic file, both arbitrary: the topic search
// ends and finds only lines that begin with the key, and the found line's
// glyph cells are cells of it.
#include <cstdlib>
#include <utility>
#include <vector>

#include "fuzz_input.hpp"
#include "topic_search.hpp"

using namespace velmoria;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::size_t wordBytes = input.Choice() % 64;
    std::string_view rest = input.Rest();
    const std::string_view command = rest.substr(0, std::min(wordBytes, rest.size()));
    rest.remove_prefix(command.size());

    std::vector<std::string> words;
    std::string word;
    for (char c : command) {
        if (c == ' ') {
            if (!word.empty()) words.push_back(std::exchange(word, {}));
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    TopicFileName(words);
    const TopicText key = TopicKey(words);

    TextFile file(std::make_unique<MemoryStream>(rest, 1 + rest.size() % 13), true);
    file.ReadHandWritten();
    TextLine line;
    file.ReadLine(line, TopicLineMax);
    if (FindTopic(file, line, key.view()) && !BeginsTopic(line.Text, key.view())) std::abort();
    // A glyph cell is a cell of the line, and a byte that would be a control code.
    for (const std::size_t cell : line.GlyphCells) {
        if (!line.FromUtf8 || cell >= line.Text.size()) std::abort();
        const auto byte = static_cast<uint8_t>(line.Text[cell]);
        if (byte >= 0x20 && byte != 0x7F) std::abort();
    }
    return 0;
}
