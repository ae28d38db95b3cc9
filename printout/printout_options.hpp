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
    // Named with --paper; otherwise the system's, looked up when printing.
    bool PaperNamed = false;
    SheetSize Paper;
    // Each page at the printer's own size, not scaled to fit its sheet.
    bool ExactSize = false;
    // With Action::Usage: what is wrong with the command line.
    std::string Problem;
};

PrintoutOptions ParsePrintoutOptions(const std::vector<std::string>& arguments);

// A paper's name as the system's paper table has it ("letter", "a4",
// "legal", ...; in any case), or width x height in inches ("8.5x11",
// "8.5x11in") or millimetres ("210x297mm"). False for anything else.
bool ParsePaperSize(const std::string& text, SheetSize& paper);

// The paper the system's programs print on: the one PAPERSIZE names, else
// the first word of the file PAPERCONF names, else of /etc/papersize;
// letter where none says. False, with the reason, for a name that is no
// paper size.
bool SystemPaperSize(SheetSize& paper, std::string& problem);

constexpr SheetSize LetterPaper{612, 792};

std::string PrintoutHelp();

}  // namespace velmoria
