// Measures the terminal console in a pseudo-terminal: the bytes a full
// repaint and a small change send, and the CPU a program idling in the
// key-test loop uses. Prints figures; asserts nothing.
//
//   console_bench <console driver> [idle seconds]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

struct PaintBytes {
    size_t Full = 0, Change = 0;
    bool Ok = false;
};

PaintBytes MeasurePaint(const std::string& driver, std::vector<std::string> env) {
    PaintBytes result;
    VtermTerminal term;
    if (!term.Start({.Path = driver, .Args = {"paint"}, .Env = std::move(env)})) {
        std::fprintf(stderr, "%s\n", term.Error().c_str());
        return result;
    }
    term.WaitStable(200);
    term.ClearOutput();
    term.SendBytes("x");
    term.WaitStable(200);
    result.Full = term.Output().size();
    term.ClearOutput();
    term.SendBytes("x");
    term.WaitStable(200);
    result.Change = term.Output().size();
    term.SendBytes("x");
    result.Ok = term.WaitExit(5000).has_value() && term.ScreenText().find("PROGRAM") == std::string::npos;
    return result;
}

void Figure(const char* what, double value, const char* unit, double target) {
    std::printf("%-48s %10.2f %-6s (target < %g, %s)\n", what, value, unit, target, value < target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: console_bench <console driver> [idle seconds]\n");
        return 2;
    }
    const std::string driver = argv[1];
    const int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 10;

    const PaintBytes sixteen = MeasurePaint(driver, {});
    const PaintBytes trueColour = MeasurePaint(driver, {"COLORTERM=truecolor"});
    if (!sixteen.Ok || !trueColour.Ok) std::printf("warning: the paint run did not end cleanly\n");
    Figure("full 80x25 repaint, 16 colours", static_cast<double>(sixteen.Full), "bytes", 8192);
    Figure("two labels and a 60-character line, 16 colours", static_cast<double>(sixteen.Change), "bytes", 200);
    Figure("full 80x25 repaint, 24-bit colour", static_cast<double>(trueColour.Full), "bytes", 8192);
    Figure("two labels and a 60-character line, 24-bit colour", static_cast<double>(trueColour.Change), "bytes", 200);

    VtermTerminal term;
    if (!term.Start({.Path = driver, .Args = {"idle", std::to_string(idleSeconds)}})) {
        std::fprintf(stderr, "%s\n", term.Error().c_str());
        return 1;
    }
    const auto end = term.WaitExit((idleSeconds + 10) * 1000);
    if (!end) {
        std::fprintf(stderr, "the idle run did not end\n");
        return 1;
    }
    for (int row = 1; row <= term.Rows(); ++row) {
        const std::string text = term.RowText(row);
        if (text.rfind("key tests per second: ", 0) == 0)
            std::printf("%-48s %10s\n", "key tests per second (idle: bursts of about 1000)", text.substr(22).c_str());
    }
    Figure(("CPU idling in the key-test loop for " + std::to_string(idleSeconds) + " s").c_str(),
           100.0 * end->CpuSeconds / idleSeconds, "% core", 0.5);
    return 0;
}
