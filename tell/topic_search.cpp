#include "topic_search.hpp"

std::string TopicFileName(const std::vector<std::string>& words) {
    return words.size() == 2 ? words[0] : std::string(DefaultTopicFile);
}

TopicText TopicKey(const std::vector<std::string>& words) {
    if (words.empty()) return {};
    std::string key = "@";
    key += words.size() == 1 ? words[0] : words[1];
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return TopicText(key);
}

bool FindTopic(TextFile& file, std::string& line, std::string_view key) {
    for (;;) {
        if (BeginsTopic(line, key)) return true;
        if (file.AtEnd()) return false;
        file.ReadLine(line, TopicLineMax);
    }
}
