#include "cp437.hpp"

#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace
