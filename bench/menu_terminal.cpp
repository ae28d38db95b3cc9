// menu in a pseudo-terminal, measured from outside as a user would see it:
//   menu_terminal startup <menu> <dir>         seconds to the first complete screen
//   menu_terminal downbytes <menu> <dir>       bytes sent for one Down key
//   menu_terminal idle <menu> <dir> <seconds> [args]  while waiting for a key: CPU share,
//                                              clock texts seen, wall seconds,
//                                              wake-ups a second, CPU ticks
//   menu_terminal latency <menu> <dir> <seconds>  milliseconds from a Down key,
//                                              after that long idle, to the first
//                                              bytes of its answer
//   menu_terminal peer <seconds> <program> [args]  another full-screen program idle
//                                              as long: wake-ups a second, CPU ticks
// The directory is drive C and the start directory.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

using Clock = std::chrono::steady_clock;

// The terminal harness keeps the quiet mode out of what it starts; the
// benchmark measures it when it is itself run in it.
SpawnOptions Options(const std::string& menu, const std::string& dir, std::vector<std::string> args = {}) {
    std::vector<std::string> env = {"DOS_DRIVES=C=" + dir};
    if (const char* quiet = std::getenv("VELMORIA_ACCESSIBLE"))
        env.push_back(std::string("VELMORIA_ACCESSIBLE=") + quiet);
    return SpawnOptions{.Path = menu, .Args = std::move(args), .Env = std::move(env), .Cwd = dir};
}

// The first screen is complete once the bottom frame's legend and the
// selected entry's description row are both on it.
bool FirstScreen(VtermTerminal& term) {
    // clang-format off
    return term.WaitUntil([&] { return term.RowText(24).find("F10:exit to DOS") != std::string::npos &&
                                       term.CellAt(1, 25).Background != term.CellAt(2, 24).Background; },
                          120000);
    // clang-format on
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

// Voluntary context switches (the process slept: a wake-up each) and CPU
// ticks so far.
struct Wakes {
    long Switches = 0;
    long Ticks = 0;
};

Wakes ProcessWakes(pid_t pid) {
    Wakes wakes;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) wakes.Switches = std::stol(line.substr(24));
    wakes.Ticks = std::lround(ProcessCpuSeconds(pid) * static_cast<double>(sysconf(_SC_CLK_TCK)));
    return wakes;
}

// Reads the terminal for that long, calling seen after each read.
double Idle(
    VtermTerminal& term, double seconds, const std::function<void()>& seen = [] {}) {
    const auto from = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - from).count() < seconds) {
        term.Pump(50);
        seen();
    }
    return std::chrono::duration<double>(Clock::now() - from).count();
}

int Fail(const char* what, VtermTerminal& term) {
    std::fprintf(stderr, "%s: %s\n%s", what, term.Error().c_str(), term.ScreenText().c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s startup|downbytes|idlebytes|idle <menu> <dir> [seconds]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    VtermTerminal term;
    if (mode == "peer") {
        SpawnOptions peer{.Path = argv[3]};
        for (int i = 4; i < argc; ++i) peer.Args.push_back(argv[i]);
        if (!term.Start(peer)) return Fail("cannot start", term);
        term.WaitStable(1000);
        Idle(term, 1);
        const Wakes before = ProcessWakes(term.Pid());
        const double wall = Idle(term, std::atof(argv[2]));
        const Wakes after = ProcessWakes(term.Pid());
        std::printf("%.2f %ld\n", static_cast<double>(after.Switches - before.Switches) / wall,
                    after.Ticks - before.Ticks);
        return 0;
    }
    const auto started = Clock::now();
    // After the seconds: menu's own arguments.
    if (!term.Start(Options(argv[2], argv[3], std::vector<std::string>(argv + std::min(argc, 5), argv + argc))))
        return Fail("cannot start", term);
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
    } else if (mode == "idlebytes") {
        const double seconds = argc > 4 ? std::atof(argv[4]) : 10;
        term.WaitStable(300);
        term.ClearOutput();
        const double wall = Idle(term, seconds);
        std::printf("%.1f\n", static_cast<double>(term.Output().size()) / wall);
    } else if (mode == "idle") {
        const double seconds = argc > 4 ? std::atof(argv[4]) : 10;
        term.WaitStable(300);
        const double cpuBefore = ProcessCpuSeconds(term.Pid());
        const Wakes before = ProcessWakes(term.Pid());
        std::set<std::string> times;
        const double wall = Idle(term, seconds, [&] {
            std::string time;
            for (int column = 65; column <= 74; ++column) time += static_cast<char>(term.CellAt(column, 2).Glyph);
            times.insert(time);
        });
        const double cpu = ProcessCpuSeconds(term.Pid()) - cpuBefore;
        const Wakes after = ProcessWakes(term.Pid());
        std::printf("%.3f %zu %.1f %.2f %ld\n", 100.0 * cpu / wall, times.size(), wall,
                    static_cast<double>(after.Switches - before.Switches) / wall, after.Ticks - before.Ticks);
    } else if (mode == "latency") {
        const double seconds = argc > 4 ? std::atof(argv[4]) : 5;
        term.WaitStable(300);
        Idle(term, seconds);
        // Just after the clock's draw, so that its bytes are not taken for the answer.
        term.WaitStable(20);
        term.ClearOutput();
        const auto sent = Clock::now();
        term.SendKey(NamedKey::Down);
        term.WaitUntil([&] { return !term.Output().empty(); }, 5000);
        std::printf("%.2f\n", std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    term.SendKey(NamedKey::F10);
    const auto end = term.WaitExit(10000);
    if (!end || !end->Exited || end->Code != 0) return Fail("menu did not end with exit code 0", term);
    return 0;
}
