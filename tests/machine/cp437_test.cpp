#include "machine/cp437.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace velmoria;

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

// tests/machine/expected/cp437.txt shows the 256 glyphs of the PC, 16 bytes a
// line (byte 0 as a blank): every byte shows as its glyph, and every glyph
// typed is its byte again.
TEST(Cp437, EveryByteShowsThePcGlyph) {
    std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/tests/machine/expected/cp437.txt", std::ios::binary);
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

TEST(Cp437, Utf8IsTakenOnlyWhenValidAsAWhole) {
    const struct {
        const char* name;
        std::string text;
        std::string taken;  // as code page 437; the text itself when not UTF-8
    } cases[] = {
        {"ASCII", "plain", "plain"},
        {"two-byte letters", "\xC3\xA9\xC3\x84", "\x82\x8E"},
        {"three-byte glyphs", "\xE2\x95\x94\xE2\x88\x9A", "\xC9\xFB"},
        {"lacking characters", "\xE2\x82\xAC\xF0\x9F\x98\x80\xC4\x80", "???"},
        {"a lone continuation byte", "a\x80", "a\x80"},
        {"a sequence cut short", "\xC3\xA9\xC3", "\xC3\xA9\xC3"},
        {"overlong", "\xE0\x80\xAF", "\xE0\x80\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
        {"past 10FFFFh", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
        {"code page 437 text", "caf\x82 \xCD\xCD", "caf\x82 \xCD\xCD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp437FromUtf8OrSelf(c.text), c.taken) << c.name;
    // Whole blocks and the tail are both looked at.
    for (std::size_t at : {0u, 255u, 256u, 300u}) {
        std::string text(301, 'x');
        text[at] = '\x82';
        EXPECT_TRUE(HasHighByte(text)) << at;
    }
    EXPECT_FALSE(HasHighByte(std::string(600, '\x7F')));
}

TEST(Cp437, UpperCaseAsDosFoldsIt) {
    const std::string small = "az\x81\x82\x83\x84\x86\x87\x8A\x91\x94\xA4\xA0";
    // clang-format off
    const std::string capital = "AZ\x9A\x90" "A\x8E\x8F\x80" "E\x92\x99\xA5" "A";
    // clang-format on
    for (std::size_t i = 0; i < small.size(); ++i) {
        EXPECT_EQ(Cp437UpperCase(static_cast<uint8_t>(small[i])), static_cast<uint8_t>(capital[i])) << i;
    }
    // Capitals, other glyphs and letters without a capital stay.
    for (uint8_t same : {uint8_t{'A'}, uint8_t{'1'}, uint8_t{0x90}, uint8_t{0x9B}, uint8_t{0xA5}, uint8_t{0xE0}}) {
        EXPECT_EQ(Cp437UpperCase(same), same);
    }
}

}  // namespace
