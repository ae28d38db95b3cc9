#include "topic_search.hpp"

#include <gtest/gtest.h>

using namespace velmoria;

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
        // Letters are folded as DOS folds code page 437: digits, punctuation
        // and the byte of a letter without a capital stay.
        // clang-format off
        {{"x-1\x84z\x82\x83\xE0"}, "@TELL.TXT", "@X-1\x8EZ\x90" "A\xE0"},
        // clang-format on
        // A word in UTF-8 is taken as code page 437; one that is not stays bytes.
        {{"caf\xC3\xA9"}, "@TELL.TXT", "@CAF\x90"},
        {{"\xE2\x82\xAC"}, "@TELL.TXT", "@?"},
        {{"caf\xC3"}, "@TELL.TXT", "@CAF\xC3"},
        {{longWord}, "@TELL.TXT", "@" + std::string(254, 'Q')},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(TopicFileName(c.Words), c.File) << testing::PrintToString(c.Words);
        EXPECT_EQ(TopicKey(c.Words).str(), c.Key) << testing::PrintToString(c.Words);
    }
}

}  // namespace
