// The catalogue of one drive without a terminal, for timing and peak memory:
// inventory itself on a headless console that types the drive letter (the
// first argument, C by default), an empty title and ESC. Drives and printer
// come from DOS_DRIVES and DOS_LPT1, the keeping from INVENTORY_KEEP, as for
// the real program.
#include "catalogue_keeper.hpp"
#include "headless_console.hpp"
#include "inventory_program.hpp"
#include "linux/dos/linux_dos.hpp"
#include "machine/program_exit.hpp"

using namespace velmoria;

int main(int argc, char** argv) {
    const char drive = argc > 1 ? argv[1][0] : 'C';
    HeadlessBackend backend(KeyScript{Key(static_cast<uint8_t>(drive)), Enter(), Esc()});
    Console console(backend, ConsoleMode::FullScreen);
    LinuxDos dos(ConfigFromProcess(1, argv));
    const std::unique_ptr<CatalogueKeeper> keeper = CatalogueKeeperFromEnvironment();
    ExitProgram(RunInventoryProgram(console, dos, keeper.get()));
}
