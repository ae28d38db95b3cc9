#include "screen/screen_options.hpp"

namespace velmoria {

namespace {

constexpr int MonochromeVideoMode = 7;

bool Holds(std::string_view word, std::string_view option) { return word.find(option) != std::string_view::npos; }

void StartSettings(ScreenSettings& settings) {
    settings.SnowCheck = false;
    settings.DirectWrites = true;
}

// describe has only the first ten entries; the menu-only four stay at
// their defaults.
void TakeMonochromeFirstTen(ColourSet& colours) {
    const ColourSet mono = MonochromeColours();
    colours.EditColour = mono.EditColour;
    colours.PromptColour = mono.PromptColour;
    colours.HeaderColour = mono.HeaderColour;
    colours.BodyColour = mono.BodyColour;
    colours.KeyLabelColour = mono.KeyLabelColour;
    colours.NameColour = mono.NameColour;
    colours.LegendColour = mono.LegendColour;
    colours.LegendKeyColour = mono.LegendKeyColour;
    colours.ChoiceColour = mono.ChoiceColour;
    colours.SelectedColour = mono.SelectedColour;
}

}  // namespace

void ParseMenuOptions(const std::vector<std::string>& words, int videoMode, ColourSet& colours,
                      ScreenSettings& settings) {
    if (videoMode == MonochromeVideoMode) {
        colours = MonochromeColours();
        settings.ScreenSegment = 0xB000;
    } else {
        colours = DefaultColours();
        settings.ScreenSegment = 0xB800;
    }
    StartSettings(settings);
    settings.StatusPeriod = 500;
    settings.StatusCount = 1000;
    for (const std::string& word : words) {
        if (Holds(word, "/B")) colours = MonochromeColours();
        if (Holds(word, "/G")) {
            settings.DirectWrites = false;
            settings.StatusPeriod = 100;
            settings.StatusCount = 1000;
        }
        if (Holds(word, "/R")) settings.SnowCheck = true;
    }
}

void ParseDescribeOptions(const std::vector<std::string>& words, ColourSet& colours, ScreenSettings& settings) {
    colours = DefaultColours();
    StartSettings(settings);
    for (const std::string& word : words) {
        if (Holds(word, "/B")) TakeMonochromeFirstTen(colours);
        if (Holds(word, "/G")) settings.DirectWrites = false;
        if (Holds(word, "/R")) settings.SnowCheck = true;
    }
}

void ParseInventoryOptions(const std::vector<std::string>& words, uint8_t& screenColour, ScreenSettings& settings) {
    screenColour = InventoryScreenColour;
    StartSettings(settings);
    for (const std::string& word : words) {
        if (Holds(word, "/B")) screenColour = InventoryMonochromeColour;
        if (Holds(word, "/G")) settings.DirectWrites = false;
        if (Holds(word, "/R")) settings.SnowCheck = true;
    }
}

void ParseTellOptions(std::string_view optionsLine, ScreenSettings& settings) {
    StartSettings(settings);
    if (Holds(optionsLine, "/G")) settings.DirectWrites = false;
    if (Holds(optionsLine, "/R")) settings.SnowCheck = true;
}

}  // namespace velmoria
