#include "screen/screen_options.hpp"

#include <gtest/gtest.h>

using namespace velmoria;

namespace {

// Settings as a previous run might have left them, so every reset shows.
ScreenSettings Stale() {
    ScreenSettings settings;
    settings.DirectWrites = false;
    settings.SnowCheck = true;
    settings.ScreenSegment = 0x1234;
    settings.StatusPeriod = 1;
    settings.StatusCount = 2;
    return settings;
}

struct MenuCase {
    const char* name;
    std::vector<std::string> words;
    int videoMode;
    bool monochrome;
    bool directWrites, snowCheck;
    uint16_t segment, period;
};

TEST(ScreenOptions, Menu) {
    const MenuCase cases[] = {
        {"no options", {}, 3, false, true, false, 0xB800, 500},
        {"lower case sets nothing", {"/b", "/g", "/r"}, 3, false, true, false, 0xB800, 500},
        {"unrelated words", {"B", "/", "GR", "-B", "\\B"}, 3, false, true, false, 0xB800, 500},
        {"anywhere in a word", {"X/BX"}, 3, true, true, false, 0xB800, 500},
        {"one word sets all three", {"/B/G/R"}, 3, true, false, true, 0xB800, 100},
        {"separate words", {"/R", "x", "/G"}, 3, false, false, true, 0xB800, 100},
        {"monochrome adapter", {}, 7, true, true, false, 0xB000, 500},
        {"/B on a monochrome adapter", {"/B"}, 7, true, true, false, 0xB000, 500},
    };
    for (const auto& c : cases) {
        ColourSet colours;
        colours.EditColour = 0x99;
        ScreenSettings settings = Stale();
        ParseMenuOptions(c.words, c.videoMode, colours, settings);
        EXPECT_EQ(colours, c.monochrome ? MonochromeColours() : DefaultColours()) << c.name;
        EXPECT_EQ(settings.DirectWrites, c.directWrites) << c.name;
        EXPECT_EQ(settings.SnowCheck, c.snowCheck) << c.name;
        EXPECT_EQ(settings.ScreenSegment, c.segment) << c.name;
        EXPECT_EQ(settings.StatusPeriod, c.period) << c.name;
        EXPECT_EQ(settings.StatusCount, 1000) << c.name;
    }
}

// describe, inventory and tell take no video mode at all, so a monochrome
// adapter cannot change them; the segment is menu's alone.
struct FlagsCase {
    const char* name;
    std::vector<std::string> words;
    bool monochrome, directWrites, snowCheck;
};

const FlagsCase FlagsCases[] = {
    {"no options", {}, false, true, false},
    {"lower case sets nothing", {"/b/g/r"}, false, true, false},
    {"anywhere in a word", {"X/BX"}, true, true, false},
    {"one word sets all three", {"/B/G/R"}, true, false, true},
};

TEST(ScreenOptions, Describe) {
    for (const auto& c : FlagsCases) {
        ColourSet colours;
        ScreenSettings settings = Stale();
        ParseDescribeOptions(c.words, colours, settings);
        ColourSet expected = c.monochrome ? MonochromeColours() : DefaultColours();
        // Only the first ten entries belong to describe.
        const ColourSet defaults = DefaultColours();
        expected.GridColour = defaults.GridColour;
        expected.FrameColour = defaults.FrameColour;
        expected.HighlightColour = defaults.HighlightColour;
        expected.InfoColour = defaults.InfoColour;
        EXPECT_EQ(colours, expected) << c.name;
        EXPECT_EQ(settings.DirectWrites, c.directWrites) << c.name;
        EXPECT_EQ(settings.SnowCheck, c.snowCheck) << c.name;
        EXPECT_EQ(settings.ScreenSegment, 0x1234) << c.name;
        EXPECT_EQ(settings.StatusPeriod, 1) << c.name;
    }
}

TEST(ScreenOptions, Inventory) {
    for (const auto& c : FlagsCases) {
        uint8_t screenColour = 0;
        ScreenSettings settings = Stale();
        ParseInventoryOptions(c.words, screenColour, settings);
        EXPECT_EQ(screenColour, c.monochrome ? 0x07 : 0x1C) << c.name;
        EXPECT_EQ(settings.DirectWrites, c.directWrites) << c.name;
        EXPECT_EQ(settings.SnowCheck, c.snowCheck) << c.name;
    }
}

TEST(ScreenOptions, TellReadsOneLine) {
    const struct {
        const char* line;
        bool directWrites, snowCheck;
    } cases[] = {
        {"", true, false},
        {"/g /r /B", true, false},
        {"colours /B/G/R here", false, true},
        {"@x/R", true, true},
    };
    for (const auto& c : cases) {
        ScreenSettings settings = Stale();
        ParseTellOptions(c.line, settings);
        EXPECT_EQ(settings.DirectWrites, c.directWrites) << c.line;
        EXPECT_EQ(settings.SnowCheck, c.snowCheck) << c.line;
    }
}

}  // namespace
