#include "topic_search.hpp"

#include "machine/cp437.hpp"

namespace velmoria {

std::string TopicFileName(const std::vector<std::string>& words) {
    return words.size() == 2 ? words[0] : std::string(DefaultTopicFile);
}

TopicText TopicKey(const std::vector<std::string>& words) {
    if (words.empty()) return {};
    std::string key = "@";
    // A word typed on a UTF-8 terminal matches the topic file's UTF-8 lines,
    // which are read as code page 437 too.
    key += Cp437FromUtf8OrSelf(words.size() == 1 ? words[0] : words[1]);
    for (char& c : key) c = static_cast<char>(Cp437UpperCase(static_cast<uint8_t>(c)));
    return TopicText(key);
}

bool FindTopic(TextFile& file, TextLine& line, std::string_view key) {
    for (;;) {
        if (BeginsTopic(line.Text, key)) return true;
        // Only a line that begins with "@" can begin a topic; a line read as
        // code page 437 begins with its file's ASCII byte.
        if (!file.SkipToLineBeginningWith('@')) return false;
        file.ReadLine(line, TopicLineMax);
    }
}

}  // namespace velmoria
