#include <string_view>

#include "catalogue_keeper.hpp"
#include "inventory_program.hpp"
#include "linux/run_on_terminal.hpp"

namespace velmoria {

namespace {

// What --help prints first.
constexpr std::string_view Usage =
    "Usage: inventory [/B] [/G] [/R]\n"
    "Prints a catalogue of every directory of a drive with its files, four to a\n"
    "row inside a frame, with condensed-print printer codes.\n";

// What follows the screen options.
constexpr std::string_view Details =
    "\n"
    "Keys:\n"
    "  a drive letter  at \"Enter Drive:\"; ESC ends\n"
    "  Ctrl-C          end the program, also during a catalogue\n"
    "\n"
    "Environment:\n"
    "  DOS_DRIVES  host directories of the drive letters (default C=/)\n"
    "  DOS_LPT1    the printer: a file, or |command for a raw queue\n"
    "              (e.g. '|lp -o raw'); default LPT1.PRN in the start directory\n"
    "  INVENTORY_KEEP  a directory: each catalogue is also kept there as data\n"
    "              (JSON), to be searched with catalogue(1)\n"
    "  NO_COLOR    when set and not empty, no colours\n"
    "  VELMORIA_ACCESSIBLE  1 for screen readers: a long catalogue's progress\n"
    "              line changes every 5 seconds at most, not 4 times a second\n"
    "  COLORTERM   truecolor or 24bit: the terminal shows any colour\n";

}  // namespace

}  // namespace velmoria

int main(int argc, char** argv) {
    using namespace velmoria;
    const std::unique_ptr<CatalogueKeeper> keeper = CatalogueKeeperFromEnvironment();
    RunOnTerminal(ConsoleMode::FullScreen, argc, argv, {"inventory", Usage, Details, true},
                  [&](Console& console, DosServices& dos, DosMemory&) {
                      return RunInventoryProgram(console, dos, keeper.get());
                  });
}
