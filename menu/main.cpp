#include <string_view>

#include "linux/run_on_terminal.hpp"
#include "menu_program.hpp"

namespace velmoria {

namespace {

// What --help prints first.
constexpr std::string_view Usage =
    "Usage: menu [/B] [/G] [/R]\n"
    "Shows the programs (.BAT, .EXE, .COM) and subdirectories of the current\n"
    "directory as a grid, with the descriptions kept in MENU.SYS, and runs them.\n";

// What follows the screen options.
constexpr std::string_view Details =
    "\n"
    "Keys:\n"
    "  arrows, Home, End  move\n"
    "  Enter    run the program (asking for parameters when none are stored)\n"
    "           or enter the directory\n"
    "  ESC      go to the parent directory; at the root, end\n"
    "  F1       the help text @dir.hlp\n"
    "  F3       scan the directory again and edit\n"
    "  F4       edit descriptions, labels and parameters (saved in MENU.SYS)\n"
    "  F8       change drive\n"
    "  F10      end\n"
    "  Alt+1 ... Alt+0 give F1 ... F10 where the terminal keeps them.\n"
    "\n"
    "Environment:\n"
    "  DOS_DRIVES  host directories of the drive letters (default C=/)\n"
    "  COMSPEC     the command interpreter that runs programs (default: velcmd\n"
    "              beside menu, else on PATH)\n"
    "  NO_COLOR    when set and not empty, no colours\n"
    "  COLORTERM   truecolor or 24bit: the terminal shows any colour\n";

}  // namespace

}  // namespace velmoria

int main(int argc, char** argv) {
    using namespace velmoria;
    RunOnTerminal(ConsoleMode::FullScreen, argc, argv, {"menu", Usage, Details, true}, RunMenuProgram);
}
