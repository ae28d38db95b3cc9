// A small program on the real terminal console for the end-to-end tests and
// the console benchmarks. The first argument picks what it shows or does;
// it shows "ready" when it waits for the test.
//
//   glyphs    all 256 bytes, 16 to a row, rows 1-16; video mode on row 18
//   colours   every attribute: row bg+1, foreground f at column 2f+1; blink on row 10
//   keys      echoes each key as "key N: AA" or "key N: 00 SS" on row 1; Q ends
//   wait      waits for a key, then returns from main
//   stderr    writes to standard error, then waits for a key
//   runtime   waits for a key, then a run-time error 201
//   crash     waits for a key, then a segmentation fault signal
//   overflow  waits for a key, then exhausts its stack
//   cursor    cursor at column 10, row 5; a key hides it; a key ends
//   idle S    polls the keyboard for S seconds, then writes the key tests
//             per second to standard error and ends
//   paint     (benchmark) a key: a full screen in 16 colours; a key: two
//             labels and a 60-character line change; a key ends
//   child C   a key: runs the shell command C as a child program, then
//             "Press any key to continue..." in yellow on blue; back on the
//             full screen, a key ends
//   steps N   changes 1 to N of a fixed series drawn at once, then one
//             more change for every key (nothing shows "ready")
//   line      line mode: plain, coloured and box-drawing lines, then ends
//   line-key  line mode: waits for a key and writes what it got
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "linux/terminal/terminal_console.hpp"
#include "machine/console.hpp"
#include "machine/program_exit.hpp"
#include "machine/runtime_error.hpp"

namespace velmoria {

namespace {

std::string Hex(uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

void Show(Console& console, int column, int row, std::string_view text, uint8_t attribute = 0x07) {
    for (size_t i = 0; i < text.size(); ++i)
        console.StoreCell((row - 1) * 80 + column - 1 + static_cast<int>(i), static_cast<uint8_t>(text[i]), attribute);
}

void Ready(Console& console) {
    Show(console, 1, 25, "ready");
    console.Flush();
}

void Glyphs(Console& console) {
    for (int b = 0; b < 256; ++b) console.StoreCell((b / 16) * 80 + b % 16, static_cast<uint8_t>(b), 0x07);
    Show(console, 1, 18, "video mode " + std::to_string(console.GetVideoMode()));
}

void Colours(Console& console) {
    for (int background = 0; background < 8; ++background)
        for (int foreground = 0; foreground < 16; ++foreground)
            console.StoreCell(background * 80 + foreground * 2, 'X',
                              static_cast<uint8_t>(background << 4 | foreground));
    Show(console, 1, 10, "B", 0x8E);
}

void Keys(Console& console) {
    for (int n = 1;; ++n) {
        Ready(console);
        const uint8_t key = console.ReadKey();
        const std::string text = key == 0 ? "00 " + Hex(console.ReadKey()) : Hex(key) + "   ";
        Show(console, 1, 1, "key " + std::to_string(n) + ": " + text);
        if (key == 'Q') return;
    }
}

// A screen of the kind the programs show: a frame, a title, labels in all
// sixteen colours on a blue ground, a legend and a description line.
void PaintFull(Console& console) {
    const uint8_t frame = 0x1F;
    for (int i = 0; i < 80 * 25; ++i) console.StoreCell(i, ' ', 0x17);
    for (int column = 1; column <= 80; ++column) {
        Show(console, column, 2, "\xCD", frame);
        Show(console, column, 23, "\xCD", frame);
    }
    for (int row = 3; row < 23; ++row) {
        Show(console, 1, row, "\xBA", frame);
        Show(console, 80, row, "\xBA", frame);
    }
    Show(console, 1, 2, "\xC9", frame);
    Show(console, 80, 2, "\xBB", frame);
    Show(console, 1, 23, "\xC8", frame);
    Show(console, 80, 23, "\xBC", frame);
    Show(console, 3, 1, " MAIN MENU - C:\\PROGRAMS ", 0x4E);
    Show(console, 60, 1, "12-22-26  12:00:00", 0x1E);
    for (int row = 3; row < 23; ++row) {
        for (int grid = 0; grid < 4; ++grid) {
            const auto colour = static_cast<uint8_t>((row * 4 + grid) % 16);
            Show(console, 4 + grid * 19, row, "PROGRAM" + std::to_string(row * 4 + grid),
                 static_cast<uint8_t>(0x10 | colour));
        }
    }
    Show(console, 1, 24, " F1 Help  F3 Rescan  F4 Edit  F8 Drive  F10 Exit ", 0x70);
    Show(console, 1, 25, "The description of the selected entry goes here.", 0x0A);
}

void PaintChange(Console& console) {
    Show(console, 4, 3, "PROGRAM12", 0x1F);
    Show(console, 4, 4, "PROGRAM16", 0x71);
    Show(console, 1, 25, std::string(60, 'd'), 0x0A);
}

// Step n of a fixed series of changes: a run of cells and a few scattered
// ones with any character and attribute, and the cursor somewhere.
void Step(Console& console, int n) {
    uint32_t seed = static_cast<uint32_t>(n) * 2654435761u + 1;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 8);
    };
    const int count = 1 + next() % 40;
    const int start = next() % (80 * 25);
    for (int i = 0; i < count; ++i) {
        const int index = next() % 3 == 0 ? next() % (80 * 25) : (start + i) % (80 * 25);
        console.StoreCell(index, static_cast<uint8_t>(next()), static_cast<uint8_t>(next()));
    }
    console.MoveCursor(1 + next() % 80, 1 + next() % 25);
}

void Steps(Console& console, int first) {
    for (int n = 1; n <= first; ++n) Step(console, n);
    for (int n = first + 1;; ++n) {
        console.ReadKey();
        Step(console, n);
    }
}

void Child(Console& console, const char* command) {
    Ready(console);
    console.ReadKey();
    console.BeginChildSession();
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    console.SetTextColour(0x1E);  // not the terminal's own colours
    console.Write("Press any key to continue...");
    console.ReadKey();
    console.EndChildSession();
    Show(console, 1, 1, "back");
    Ready(console);
    console.ReadKey();
}

// Deep enough to exhaust any stack; the limit only keeps the compiler from
// calling the recursion endless.
volatile int recursionLimit = 1 << 30;
int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == recursionLimit) return frame[0];
    return Recurse(depth + 1) + frame[0];
}

void Idle(Console& console, int seconds) {
    Show(console, 1, 1, "idle");
    console.Flush();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long passes = 0;
    for (; std::chrono::steady_clock::now() < end; ++passes) {
        if (console.KeyPressed()) console.ReadKey();
    }
    // Held while the full screen is up, shown after it.
    std::fprintf(stderr, "key tests per second: %ld\n", seconds > 0 ? passes / seconds : passes);
}

}  // namespace

}  // namespace velmoria

int main(int argc, char** argv) {
    using namespace velmoria;
    const std::string mode = argc > 1 ? argv[1] : "";
    const char* argument = argc > 2 ? argv[2] : "";
    const bool line = mode == "line" || mode == "line-key";
    auto backend = OpenTerminalBackend(line ? ConsoleMode::Line : ConsoleMode::FullScreen);
    Console console(*backend, line ? ConsoleMode::Line : ConsoleMode::FullScreen);

    if (mode == "line") {
        console.WriteLine("plain line");
        console.SetTextColour(0x1E);
        console.Write("coloured");
        console.SetTextColour(0x07);
        console.LineEnd();
        console.WriteLine("\xC9\xCD\xBB \x01\x18\x1A");
        ExitProgram(0);
    }
    if (mode == "line-key") {
        console.Write("press a key:");
        const uint8_t key = console.ReadKey();
        console.WriteLine(" got " + Hex(key));
        ExitProgram(0);
    }
    if (mode == "glyphs") Glyphs(console);
    if (mode == "colours") Colours(console);
    if (mode == "keys") {
        Keys(console);
        ExitProgram(0);
    }
    if (mode == "idle") {
        Idle(console, std::atoi(argument));
        ExitProgram(0);
    }
    if (mode == "child") {
        Child(console, argument);
        ExitProgram(0);
    }
    if (mode == "steps") Steps(console, std::atoi(argument));
    if (mode == "cursor") {
        console.MoveCursor(10, 5);
        Ready(console);
        console.ReadKey();
        console.SetCursorShape(HiddenCursorShape);
        Show(console, 1, 1, "hidden");
        console.Flush();
        console.ReadKey();
        ExitProgram(0);
    }
    if (mode == "paint") {
        console.Flush();
        console.ReadKey();
        PaintFull(console);
        console.Flush();
        console.ReadKey();
        PaintChange(console);
        console.Flush();
        console.ReadKey();
        ExitProgram(0);
    }
    if (mode == "stderr") {
        std::fputs("held message\n", stderr);
    }
    Ready(console);
    console.ReadKey();
    if (mode == "runtime") RunTimeError(201);
    if (mode == "crash") raise(SIGSEGV);
    if (mode == "overflow") return Recurse(0);
    if (mode == "wait") return 0;
    ExitProgram(0);
}
