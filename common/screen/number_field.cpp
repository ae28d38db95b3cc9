#include "screen/number_field.hpp"

#include <string_view>

namespace velmoria {

namespace {

// P and E only so that no count of a 64-bit number ever overflows a field.
constexpr std::string_view Units = "KMGTPE";

}  // namespace

std::string NumberInField(uint64_t value, std::size_t width, char unit) {
    std::size_t next = unit == 0 ? 0 : Units.find(unit) + 1;
    std::string digits = std::to_string(value);
    std::string letter = unit == 0 ? "" : std::string(1, unit);
    while (digits.size() + letter.size() > width && next < Units.size()) {
        value /= 1024;
        digits = std::to_string(value);
        letter = std::string(1, Units[next++]);
    }
    std::string text = digits + letter;
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

}  // namespace velmoria
