#pragma once
// What every program answers when asked about itself: "--help" or
// "--version" as its only argument prints the usage or the suite's version
// on standard output and ends with exit code 0, before the program opens
// the terminal. Any other command line is the program's own.
#include <string>
#include <string_view>

namespace velmoria {

struct ProgramAbout {
    std::string_view Name;   // as the user runs it: "menu"
    std::string_view Usage;  // the --help text, ending in a line end
    // Of a full-screen program: the text after the options /B, /G and /R,
    // which stand between it and Usage.
    std::string_view AfterScreenOptions = {};
    bool ScreenOptions = false;
};

// "menu (Velmoria suite) 1.0.0": one version for every program, set where
// the suite is built. The programs' own title texts never follow it.
std::string VersionText(std::string_view name);

// Returns unless the arguments are exactly one of the two questions.
void AnswerAboutQuestions(int argc, const char* const* argv, const ProgramAbout& about);

}  // namespace velmoria
