#include "screen/colour_set.hpp"

namespace velmoria {

ColourSet DefaultColours() { return ColourSet{}; }

ColourSet MonochromeColours() {
    ColourSet colours;
    colours.EditColour = 0x7F;
    colours.PromptColour = 0x0F;
    colours.HeaderColour = 0x70;
    colours.BodyColour = 0x07;
    colours.KeyLabelColour = 0x07;
    colours.NameColour = 0x07;
    colours.LegendColour = 0x70;
    colours.LegendKeyColour = 0x7F;
    colours.ChoiceColour = 0x0F;
    colours.SelectedColour = 0x70;
    colours.GridColour = 0x07;
    colours.FrameColour = 0x0F;
    colours.HighlightColour = 0x70;
    colours.InfoColour = 0x7F;
    return colours;
}

}  // namespace velmoria
