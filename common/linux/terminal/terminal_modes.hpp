#pragma once
// The record of every terminal mode this program has set, with how to undo
// it. Every way out (a normal end, a run-time error, Ctrl-Break, a
// termination signal, a crash, a suspension, a child program taking the
// terminal) unwinds the same record. Process-wide, because signal handlers
// (terminal_signals) must reach it; a program has one terminal.
#include <termios.h>

#include <string_view>

namespace velmoria {

// Starts the record for the terminal on fd (its current modes are the
// original ones).
void BeginModeRecord(int fd);

// Full-screen input: bytes as typed, no echo; Ctrl-C and Ctrl-Z stay
// signals (Ctrl-Break, suspend), Ctrl-\ and Ctrl-S/Ctrl-Q are keys. A
// terminal that is not the controlling one would send its signals to
// another session: there (signals false) Ctrl-C is read as a byte (Ctrl-Z
// is a key).
termios RawModes(termios modes, bool signals);

// Sets the terminal's line discipline modes; the original ones undo them.
void SetTerminalModes(const termios& modes);
// Writes set to the terminal and records undo for it.
void SetTerminalMode(std::string_view set, std::string_view undo);
// While the modes are set, standard error (when it is this terminal) goes
// to a holding file; the restore shows what it holds on the normal screen.
void HoldStandardError();

// Undoes every mode, newest first, then shows the held standard error.
// Async-signal-safe; does nothing when nothing is set.
void RestoreTerminal();
// Sets every recorded mode again, oldest first.
void ReapplyTerminal();
bool TerminalModesApplied();

// For reading a key while the terminal is otherwise left in its original
// modes (line mode, a child session): input per key without echo, and back.
// Not for use while the full-screen modes are set.
void BeginKeyRead();
void EndKeyRead();

// After a hang-up nothing more is drawn; the restore is still written,
// without blocking and within a bounded time. Async-signal-safe.
void NoteHangUp();
bool TerminalHungUp();

// The terminal is the controlling one, so Ctrl-C, Ctrl-Z and resizes come
// as signals. Otherwise (started without one, on standard input and
// output) no signal comes from it: Ctrl-C is read as a byte and the size
// must be looked at.
bool KeyboardSignals();

// Bytes for the terminal on fd (standard output for -1); nothing after a
// hang-up.
void SendToTerminal(int fd, std::string_view bytes);

}  // namespace velmoria
