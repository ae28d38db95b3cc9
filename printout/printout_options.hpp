#pragma once
// printout's command line.
#include <string>
#include <vector>

#include "print_page.hpp"

namespace velmoria {

struct PrintoutOptions {
    enum class Action { Print, Help, Version, Usage };
    Action What = Action::Print;
    bool Text = false;
    // "" when the output was not named; "-" is standard output.
    std::string Output;
    // "" or "-" is standard input.
    std::string Input;
    PageSize Paper;
    // With Action::Usage: what is wrong with the command line.
    std::string Problem;
};

PrintoutOptions ParsePrintoutOptions(const std::vector<std::string>& arguments);

// "letter", "a4", or width x height in inches ("8.5x11", "8.5x11in") or
// millimetres ("210x297mm"). False for anything else.
bool ParsePaperSize(const std::string& text, PageSize& paper);

std::string PrintoutHelp();

}  // namespace velmoria
