#pragma once
// The version printout reports. The one number is kept here alone, so
// that a version shared by the whole suite can take its place.
#include <string>
#include <string_view>

constexpr std::string_view PrintoutVersionNumber = "1.0.0";

inline std::string PrintoutVersionLine() {
    return "printout (Velmoria suite) " + std::string(PrintoutVersionNumber);
}
