// A command line's words and a topic file, both arbitrary: the topic search
// ends and finds only lines that begin with the key.
#include <cstdlib>
#include <utility>
#include <vector>

#include "fuzz_input.hpp"
#include "topic_search.hpp"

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
    std::string line = file.ReadLine(TopicLineMax);
    if (FindTopic(file, line, key.view()) && !BeginsTopic(line, key.view())) std::abort();
    return 0;
}
