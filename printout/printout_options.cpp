#include "printout_options.hpp"

#include <cmath>
#include <cstdlib>

#include "printer_model.hpp"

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

}  // namespace

bool ParsePaperSize(const std::string& given, PageSize& paper) {
    std::string text = Lower(given);
    if (text == "letter") {
        paper = LetterPaper;
        return true;
    }
    if (text == "a4") {
        paper = A4Paper;
        return true;
    }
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
    paper.Width = static_cast<int32_t>(std::lround(width * StepsPerInchAcross));
    paper.Height = static_cast<int32_t>(std::lround(height * StepsPerInchDown));
    return true;
}

PrintoutOptions ParsePrintoutOptions(const std::vector<std::string>& arguments) {
    PrintoutOptions options;
    options.Paper = LetterPaper;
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
        } else if (word == "-o" || word == "--output" || word == "--paper") {
            if (i + 1 == arguments.size()) return usage(word + " needs a value");
            const std::string& value = arguments[++i];
            if (word == "--paper") {
                if (!ParsePaperSize(value, options.Paper)) return usage("unknown paper size: " + value);
            } else {
                options.Output = value;
            }
        } else if (word.rfind("-o", 0) == 0) {
            options.Output = word.substr(2);
        } else if (word.rfind("--output=", 0) == 0) {
            options.Output = word.substr(9);
        } else if (word.rfind("--paper=", 0) == 0) {
            if (!ParsePaperSize(word.substr(8), options.Paper)) return usage("unknown paper size: " + word.substr(8));
        } else {
            return usage("unknown option: " + word);
        }
    }
    return options;
}

std::string PrintoutHelp() {
    return "Usage: printout [-o FILE.pdf] [--text] [--paper SIZE] [FILE]\n"
           "Prints what a program sent to its dot-matrix printer (LPT1) on today's\n"
           "paper: reads the printer's bytes from FILE or standard input and renders\n"
           "the pages as that printer would, as a PDF or as UTF-8 text.\n"
           "\n"
           "  -o FILE        write to FILE (\"-\" for standard output)\n"
           "  --text         write the pages as text, a form feed line between pages\n"
           "  --paper SIZE   letter (the default), a4, or WIDTHxHEIGHT in inches\n"
           "                 (8.5x11) or millimetres (210x297mm)\n"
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
