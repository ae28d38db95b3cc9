#pragma once
// Runs a whole program on the headless console in a child process, so that
// the program may end the way it ends in real life (exit codes, run-time
// errors, Ctrl-Break) while the test reads back what it showed.
#include <functional>
#include <string>
#include <vector>

#include "headless_console.hpp"
#include "machine/console.hpp"

namespace velmoria {

struct ProgramRun {
    // clang-format off
    int ExitCode = -1;          // -1 when the child was killed by a signal
    int Signal = 0;             // the signal that killed it, 0 when it exited
    bool ScriptEnded = false;   // the program asked for a key after the script ran out
    // clang-format on
    std::string LastWords;
    Screen Final{};  // the screen as last presented
    std::vector<Screen> Snapshots;
    std::string Transcript;  // teletype output (line mode, child sessions)
    int CursorColumn = 0;
    int CursorRow = 0;
    bool CursorVisible = false;
    ScreenFocus Focus;                      // as last presented
    std::vector<ScreenFocus> SnapshotFoci;  // one per snapshot
};

struct HarnessOptions {
    ConsoleMode Mode = ConsoleMode::FullScreen;
    int VideoMode = 3;
    uint8_t InitialAttribute = 0x07;
    int TimeoutSeconds = 30;
};

// body runs in the child and returns the program's exit code.
using ProgramBody = std::function<int(Console&, HeadlessBackend&)>;

ProgramRun RunProgram(const KeyScript& keys, const ProgramBody& body, HarnessOptions options = {});

}  // namespace velmoria
