#pragma once
// The options "/B", "/G" and "/R" of each program: case-sensitive substrings
// found anywhere in a word, all three tested on every word.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/console.hpp"
#include "screen/colour_set.hpp"

namespace velmoria {

// videoMode 7 (a monochrome screen) gives the monochrome colours and B000h.
void ParseMenuOptions(const std::vector<std::string>& words, int videoMode, ColourSet& colours,
                      ScreenSettings& settings);
void ParseDescribeOptions(const std::vector<std::string>& words, ColourSet& colours, ScreenSettings& settings);
void ParseInventoryOptions(const std::vector<std::string>& words, uint8_t& screenColour, ScreenSettings& settings);
// tell reads its options from the first line of its topic file.
void ParseTellOptions(std::string_view optionsLine, ScreenSettings& settings);

}  // namespace velmoria
