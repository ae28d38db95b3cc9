#include <string_view>

#include "linux/run_on_terminal.hpp"
#include "topic_printer.hpp"

namespace velmoria {

namespace {

// What --help prints.
constexpr std::string_view Usage =
    "Usage: tell [FILE] [WORD]\n"
    "Shows a topic of the topic file @TELL.TXT in the current directory (or of\n"
    "FILE): with no word its opening section, else the topic whose line starts\n"
    "with @WORD (matched in upper case; a short word finds the first topic that\n"
    "begins with it).\n"
    "\n"
    "Options: /G and /R come from the first line of the topic file (tell shows\n"
    "no colours, so /B there does nothing).\n"
    "\n"
    "Environment:\n"
    "  DOS_DRIVES  host directories of the drive letters (default C=/)\n"
    "  VELMORIA_ACCESSIBLE  1 for screen readers; tell writes plain lines,\n"
    "              the same with it as without\n";

}  // namespace

}  // namespace velmoria

int main(int argc, char** argv) {
    using namespace velmoria;
    RunOnTerminal(ConsoleMode::Line, argc, argv, {"tell", Usage},
                  [](Console& console, DosServices& dos, DosMemory&) { return RunTellProgram(console, dos); });
}
