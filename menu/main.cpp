#include <cstdio>
#include <string_view>

#include "linux/dos/linux_dos.hpp"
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
    "\n"
    "Started as rmenu (or with --restricted first): the restricted menu, a\n"
    "login shell that shows and runs only what trusted MENU.SYS files list.\n"
    "  Alt+1 ... Alt+0 give F1 ... F10 where the terminal keeps them.\n"
    "\n"
    "Environment:\n"
    "  DOS_DRIVES  host directories of the drive letters (default C=/)\n"
    "  COMSPEC     the command interpreter that runs programs (default: velcmd\n"
    "              beside menu, else on PATH)\n"
    "  NO_COLOR    when set and not empty, no colours\n"
    "  VELMORIA_ACCESSIBLE  1 for screen readers: the cursor shown on the\n"
    "              selected entry, the clock not updated, nothing written while\n"
    "              no key is pressed\n"
    "  COLORTERM   truecolor or 24bit: the terminal shows any colour\n";

// A login shell's name starts with "-".
bool StartedAsRestricted(const char* argv0) {
    std::string_view name = argv0 ? argv0 : "";
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (name.starts_with('-')) name.remove_prefix(1);
    return name == "rmenu";
}

}  // namespace

}  // namespace velmoria

int main(int argc, char** argv) {
    using namespace velmoria;
    bool restricted = StartedAsRestricted(argv[0]);
    if (argc > 1 && std::string_view(argv[1]) == "--restricted") {
        restricted = true;
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    if (restricted) {
        // A login shell is asked to run commands (ssh's "-c", scp, sftp):
        // this one runs only what its menus list.
        for (int i = 1; i < argc; ++i) {
            if (std::string_view(argv[i]) == "-c") {
                static constexpr std::string_view Refusal = "rmenu: runs no commands, only its menus\n";
                fwrite(Refusal.data(), 1, Refusal.size(), stderr);
                return 1;
            }
        }
        RestrictProcessEnvironment();
    }
    RunOnTerminal(ConsoleMode::FullScreen, argc, argv, {"menu", Usage, Details, true},
                  [restricted](Console& console, DosServices& dos, DosMemory& memory) {
                      return RunMenuProgram(console, dos, memory, restricted);
                  });
}
