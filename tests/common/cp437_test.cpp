#include "cp437.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The code points of a line of UTF-8 text.
std::vector<char32_t> CodePoints(const std::string& utf8) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < utf8.size(); ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
        points.push_back(c);
        i += length;
    }
    return points;
}

// tests/common/expected/cp437.txt shows the 256 glyphs of the PC, 16 bytes a
// line (byte 0 as a blank): every byte shows as its glyph, and every glyph
// typed is its byte again.
TEST(Cp437, EveryByteShowsThePcGlyph) {
    std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/tests/common/expected/cp437.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::string line;
    for (int row = 0; row < 16; ++row) {
        ASSERT_TRUE(std::getline(in, line)) << "row " << row;
        std::string bytes;
        for (int column = 0; column < 16; ++column) bytes.push_back(static_cast<char>(row * 16 + column));
        EXPECT_EQ(Cp437ToUtf8(bytes), line) << "bytes " << std::hex << row * 16 << " to " << row * 16 + 15;
        const std::vector<char32_t> glyphs = CodePoints(line);
        ASSERT_EQ(glyphs.size(), 16u) << "row " << row;
        for (int column = row == 0 ? 1 : 0; column < 16; ++column) {
            EXPECT_EQ(UnicodeToCp437(glyphs[column]), row * 16 + column)
                << std::hex << "U+" << static_cast<uint32_t>(glyphs[column]);
        }
    }
    EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // the euro sign came after the PC
}

TEST(Cp437, FallbacksArePlainAndLineDrawingNamesAreVt100s) {
    for (int byte = 0; byte < 256; ++byte) {
        const Cp437Glyph& glyph = Cp437(static_cast<uint8_t>(byte));
        EXPECT_TRUE(glyph.Ascii >= 0x20 && glyph.Ascii < 0x7F) << "byte " << byte;
        if (glyph.LineDrawing) {
            EXPECT_NE(std::strchr("`afghjklmnqtuvwxyz{}~,+.-0", glyph.LineDrawing), nullptr) << "byte " << byte;
        }
    }
}

TEST(Cp437, Utf8OfTheControlRangeAndBoxes) {
    EXPECT_EQ(Cp437ToUtf8("\x01\x18\x7F\xC9\xCD A"), "\u263A\u2191\u2302\u2554\u2550 A");
}

}  // namespace
