#include "machine/program_about.hpp"

#include <cstdio>

#include "machine/program_exit.hpp"

namespace velmoria {

#ifndef SUITE_VERSION
#error "SUITE_VERSION comes from the build (the project's version)"
#endif

std::string VersionText(std::string_view name) {
    std::string text(name);
    text += " (Velmoria suite) ";
    text += SUITE_VERSION;
    return text;
}

void AnswerAboutQuestions(int argc, const char* const* argv, const ProgramAbout& about) {
    if (argc != 2) return;
    const std::string_view question = argv[1];
    std::string answer;
    if (question == "--help") {
        answer = about.Usage;
        if (about.ScreenOptions) {
            answer +=
                "\n"
                "Options (anywhere in any word):\n"
                "  /B  monochrome colours\n"
                "  /G  no direct screen writes\n"
                "  /R  wait for the display retrace\n";
        }
        answer += about.AfterScreenOptions;
    } else if (question == "--version") {
        answer = VersionText(about.Name) + "\n";
    } else {
        return;
    }
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    ExitProgram(0);
}

}  // namespace velmoria
