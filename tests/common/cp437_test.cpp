#include "cp437.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A slip in the table shows as two bytes with one glyph, or as a byte that
// does not come back from its own glyph (typed keys rely on the way back).
TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
    for (int byte = 1; byte < 256; ++byte) {
        const char32_t glyph = Cp437(static_cast<uint8_t>(byte)).Unicode;
        EXPECT_EQ(UnicodeToCp437(glyph), byte) << std::hex << "byte " << byte << " glyph U+" << int(glyph);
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
    const std::string capital = "AZ\x9A\x90" "A\x8E\x8F\x80" "E\x92\x99\xA5" "A";
    for (std::size_t i = 0; i < small.size(); ++i) {
        EXPECT_EQ(Cp437UpperCase(static_cast<uint8_t>(small[i])), static_cast<uint8_t>(capital[i])) << i;
    }
    // Capitals, other glyphs and letters without a capital stay.
    for (uint8_t same : {uint8_t{'A'}, uint8_t{'1'}, uint8_t{0x90}, uint8_t{0x9B}, uint8_t{0xA5}, uint8_t{0xE0}}) {
        EXPECT_EQ(Cp437UpperCase(same), same);
    }
}

}  // namespace
