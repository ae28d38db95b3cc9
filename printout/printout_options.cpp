#include "printout_options.hpp"

#include <paper.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace velmoria {

namespace {

// One side of the paper; false unless it is a plain positive number.
bool ParseLength(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value) && value > 0;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// libpaper's table of paper names.
bool NamedPaperSize(const std::string& name, SheetSize& paper) {
    paperinit();
    const struct paper* found = paperinfo(name.c_str());
    if (found) paper = SheetSize{paperpswidth(found), paperpsheight(found)};
    paperdone();
    return found != nullptr;
}

}  // namespace

bool ParsePaperSize(const std::string& given, SheetSize& paper) {
    if (NamedPaperSize(given, paper)) return true;
    std::string text = Lower(given);
    double perInch = 1;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "mm") == 0) {
        perInch = 25.4;
        text.resize(text.size() - 2);
    } else if (text.size() > 2 && text.compare(text.size() - 2, 2, "in") == 0) {
        text.resize(text.size() - 2);
    }
    const auto cross = text.find('x');
    if (cross == std::string::npos) return false;
    double width = 0;
    double height = 0;
    if (!ParseLength(text.substr(0, cross), width) || !ParseLength(text.substr(cross + 1), height)) return false;
    width /= perInch;
    height /= perInch;
    // From a label an inch wide to a roll 100 inches long.
    if (width < 1 || height < 1 || width > 100 || height > 100) return false;
    paper = SheetSize{width * 72, height * 72};
    return true;
}

bool SystemPaperSize(SheetSize& paper, std::string& problem) {
    paperinit();
    const std::unique_ptr<char, decltype(&std::free)> name(systempapername(), &std::free);
    const char* file = systempapersizefile();
    const std::string from = std::getenv("PAPERSIZE") ? "PAPERSIZE" : file ? file : "the paper file";
    paperdone();
    if (!name) {
        paper = LetterPaper;
        return true;
    }
    if (NamedPaperSize(name.get(), paper)) return true;
    problem = "unknown paper size \"" + std::string(name.get()) + "\" in " + from + " (--paper chooses one)";
    return false;
}

PrintoutOptions ParsePrintoutOptions(const std::vector<std::string>& arguments) {
    PrintoutOptions options;
    auto usage = [&](std::string problem) {
        options.What = PrintoutOptions::Action::Usage;
        options.Problem = std::move(problem);
        return options;
    };
    bool inputNamed = false;
    bool optionsEnd = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (optionsEnd || word == "-" || word.empty() || word[0] != '-') {
            if (inputNamed) return usage("only one input file may be named");
            options.Input = word;
            inputNamed = true;
        } else if (word == "--") {
            optionsEnd = true;
        } else if (word == "--help" || word == "-h") {
            options.What = PrintoutOptions::Action::Help;
            return options;
        } else if (word == "--version") {
            options.What = PrintoutOptions::Action::Version;
            return options;
        } else if (word == "--text") {
            options.Text = true;
        } else if (word == "--actual-size") {
            options.ExactSize = true;
        } else if (word == "-o" || word == "--output" || word == "--paper") {
            if (i + 1 == arguments.size()) return usage(word + " needs a value");
            const std::string& value = arguments[++i];
            if (word == "--paper") {
                if (!ParsePaperSize(value, options.Paper)) return usage("unknown paper size: " + value);
                options.PaperNamed = true;
            } else {
                options.Output = value;
            }
        } else if (word.rfind("-o", 0) == 0) {
            options.Output = word.substr(2);
        } else if (word.rfind("--output=", 0) == 0) {
            options.Output = word.substr(9);
        } else if (word.rfind("--paper=", 0) == 0) {
            if (!ParsePaperSize(word.substr(8), options.Paper)) return usage("unknown paper size: " + word.substr(8));
            options.PaperNamed = true;
        } else {
            return usage("unknown option: " + word);
        }
    }
    return options;
}

std::string PrintoutHelp() {
    return "Usage: printout [-o FILE.pdf] [--text] [--paper SIZE] [--actual-size] [FILE]\n"
           "Prints what a program sent to its dot-matrix printer (LPT1) on today's\n"
           "paper: reads the printer's bytes from FILE or standard input and renders\n"
           "the pages as that printer would, as a PDF or as UTF-8 text.\n"
           "\n"
           "  -o FILE        write to FILE (\"-\" for standard output)\n"
           "  --text         write the pages as text, a form feed line between pages\n"
           "  --paper SIZE   a paper's name (letter, a4, legal, ...) or WIDTHxHEIGHT\n"
           "                 in inches (8.5x11) or millimetres (210x297mm); by\n"
           "                 default the system's (PAPERSIZE, PAPERCONF, /etc/papersize)\n"
           "  --actual-size  pages at the printer's own size, not scaled down to fit\n"
           "                 the sheet inside a margin of 0.2 inch\n"
           "  --help         show this help\n"
           "  --version      show the version\n"
           "\n"
           "Without -o the PDF goes to standard output, which must then be a file or\n"
           "a pipe, not a terminal. Examples:\n"
           "  DOS_LPT1='|printout -o catalogue.pdf' inventory\n"
           "  DOS_LPT1='|printout | lp' inventory\n"
           "  printout --text LPT1.PRN | less\n";
}

}  // namespace velmoria
