// menu in a pseudo-terminal, measured from outside as a user would see it:
//   menu_terminal startup <menu> <dir>         seconds to the first complete screen
//   menu_terminal downbytes <menu> <dir>       bytes sent for one Down key
//   menu_terminal idle <menu> <dir> <seconds>  CPU share while waiting, clock changes
// The directory is drive C and the start directory.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "vterm_terminal.hpp"

namespace {

using Clock = std::chrono::steady_clock;

SpawnOptions Options(const std::string& menu, const std::string& dir) {
    return SpawnOptions{.Path = menu, .Env = {"DOS_DRIVES=C=" + dir}, .Cwd = dir};
}

// The first screen is complete once the bottom frame's legend and the
// selected entry's description row are both on it.
bool FirstScreen(VtermTerminal& term) {
    return term.WaitUntil([&] { return term.RowText(24).find("F10:exit to DOS") != std::string::npos &&
                                       term.CellAt(1, 25).Background != term.CellAt(2, 24).Background; },
                          120000);
}

double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stol(field);
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int Fail(const char* what, VtermTerminal& term) {
    std::fprintf(stderr, "%s: %s\n%s", what, term.Error().c_str(), term.ScreenText().c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s startup|downbytes|idle <menu> <dir> [seconds]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    VtermTerminal term;
    const auto started = Clock::now();
    if (!term.Start(Options(argv[2], argv[3]))) return Fail("cannot start", term);
    if (!FirstScreen(term)) return Fail("no first screen", term);
    const double startup = std::chrono::duration<double>(Clock::now() - started).count();

    if (mode == "startup") {
        std::printf("%.4f\n", startup);
    } else if (mode == "downbytes") {
        // The clock may tick during a measurement: the least of several is the key's own cost.
        term.WaitStable(300);
        std::size_t least = SIZE_MAX;
        for (int i = 0; i < 8; ++i) {
            term.ClearOutput();
            term.SendKey(NamedKey::Down);
            term.WaitStable(150);
            least = std::min(least, term.Output().size());
        }
        std::printf("%zu\n", least);
    } else if (mode == "idle") {
        const double seconds = argc > 4 ? std::atof(argv[4]) : 10;
        term.WaitStable(300);
        const double cpuBefore = ProcessCpuSeconds(term.Pid());
        const auto from = Clock::now();
        std::set<std::string> times;
        while (std::chrono::duration<double>(Clock::now() - from).count() < seconds) {
            term.Pump(50);
            std::string time;
            for (int column = 65; column <= 74; ++column) time += static_cast<char>(term.CellAt(column, 2).Glyph);
            times.insert(time);
        }
        const double wall = std::chrono::duration<double>(Clock::now() - from).count();
        const double cpu = ProcessCpuSeconds(term.Pid()) - cpuBefore;
        std::printf("%.3f %zu %.1f\n", 100.0 * cpu / wall, times.size(), wall);
    }
    term.SendKey(NamedKey::F10);
    const auto end = term.WaitExit(10000);
    if (!end || !end->Exited || end->Code != 0) return Fail("menu did not end with exit code 0", term);
    return 0;
}
