#pragma once
// Which topic file and which topic the command line names, and how a topic
// line is recognised.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "machine/bounded_string.hpp"
#include "machine/text_file.hpp"

namespace velmoria {

constexpr std::size_t TopicLineMax = 255;
using TopicText = BoundedString<TopicLineMax>;

constexpr std::string_view DefaultTopicFile = "@TELL.TXT";

// The first word when there are exactly two, else the default file.
std::string TopicFileName(const std::vector<std::string>& words);

// "@" and the chosen word in upper case; empty when no word names a topic.
// A word in UTF-8 (as a UTF-8 terminal sends it) is taken as code page 437,
// the way the topic file's UTF-8 lines are read, and upper-cased as DOS does
// for that code page, so "café" finds "@CAFÉ". The file's own text is never case-folded, so a topic written in
// lower case there cannot be chosen.
TopicText TopicKey(const std::vector<std::string>& words);

// A key matches every topic line that begins with it, so a short word finds
// a longer topic word.
inline bool BeginsTopic(std::string_view line, std::string_view key) {
    return !line.empty() && line.front() == '@' && line.substr(0, key.size()) == key;
}

// Reads on from line (already read) until a line begins with key; false when
// the file ends first. The line that reaches the end is still examined.
bool FindTopic(TextFile& file, TextLine& line, std::string_view key);

}  // namespace velmoria
