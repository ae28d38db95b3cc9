#include "topic_search.hpp"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    std::vector<std::string> Words;
    std::string File;
    std::string Key;
};

TEST(TopicSearch, CommandLineChoosesFileAndKey) {
    const std::string longWord(300, 'q');
    const KeyCase cases[] = {
        {{}, "@TELL.TXT", ""},
        {{"install"}, "@TELL.TXT", "@INSTALL"},
        {{"docs/Help.txt", "MixEd"}, "docs/Help.txt", "@MIXED"},
        {{"a", "b", "c"}, "@TELL.TXT", "@B"},
        {{"a", "b", "c", "d"}, "@TELL.TXT", "@B"},
        // Only a-z are folded: digits, punctuation and bytes above 7Fh stay.
        {{"x-1\x84z"}, "@TELL.TXT", "@X-1\x84Z"},
        {{longWord}, "@TELL.TXT", "@" + std::string(254, 'Q')},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(TopicFileName(c.Words), c.File) << testing::PrintToString(c.Words);
        EXPECT_EQ(TopicKey(c.Words).str(), c.Key) << testing::PrintToString(c.Words);
    }
}

}  // namespace
