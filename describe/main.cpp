#include <string_view>

#include "describe_program.hpp"
#include "linux/run_on_terminal.hpp"

namespace velmoria {

namespace {

// What --help prints first.
constexpr std::string_view Usage =
    "Usage: describe [/B] [/G] [/R]\n"
    "Lists the files of a directory ten to a page with their descriptions from\n"
    "INFO.DIR, edits the descriptions and runs the files.\n";

// What follows the screen options.
constexpr std::string_view Details =
    "\n"
    "Keys:\n"
    "  PgUp, PgDn  turn pages\n"
    "  F1 ... F10  select a file; then\n"
    "    SPACE     edit its description (Enter keeps it, ESC undoes it)\n"
    "    RETURN    run it with parameters typed on the spot\n"
    "    ESC       give the selection up\n"
    "  ESC         1 leave (nothing saved), 2 save INFO.DIR, 3 back\n"
    "  Alt+1 ... Alt+0 give F1 ... F10 where the terminal keeps them.\n"
    "\n"
    "Environment:\n"
    "  DOS_DRIVES  host directories of the drive letters (default C=/)\n"
    "  COMSPEC     the command interpreter that runs files (default: velcmd\n"
    "              beside describe, else on PATH)\n"
    "  NO_COLOR    when set and not empty, no colours\n"
    "  COLORTERM   truecolor or 24bit: the terminal shows any colour\n";

}  // namespace

}  // namespace velmoria

int main(int argc, char** argv) {
    using namespace velmoria;
    RunOnTerminal(ConsoleMode::FullScreen, argc, argv, {"describe", Usage, Details, true}, RunDescribeProgram);
}
