#pragma once
// The named attribute bytes of the programs' screens. menu uses all
// fourteen; describe uses the first ten with the same values and roles.
#include <cstdint>

namespace velmoria {

struct ColourSet {
    uint8_t EditColour = 0x2F;
    uint8_t PromptColour = 0x1C;
    uint8_t HeaderColour = 0x40;
    uint8_t BodyColour = 0x0A;
    uint8_t KeyLabelColour = 0x04;
    uint8_t NameColour = 0x0F;
    uint8_t LegendColour = 0x05;
    uint8_t LegendKeyColour = 0x70;
    uint8_t ChoiceColour = 0x1E;
    uint8_t SelectedColour = 0x05;
    uint8_t GridColour = 0x1A;
    uint8_t FrameColour = 0x1E;
    uint8_t HighlightColour = 0x7B;
    uint8_t InfoColour = 0x3E;

    friend bool operator==(const ColourSet&, const ColourSet&) = default;
};

ColourSet DefaultColours();
ColourSet MonochromeColours();

constexpr uint8_t InventoryScreenColour = 0x1C;
constexpr uint8_t InventoryMonochromeColour = 0x07;

}  // namespace velmoria
