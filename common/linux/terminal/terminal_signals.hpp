#pragma once
// The signals around the terminal: termination, suspension, resizes,
// crashes and a child program's session. Each handler leaves the terminal
// as the mode record (terminal_modes) says it must be, and wakes the
// program's wait through a pipe.

namespace velmoria {

// Installs the handlers, once per process. A signal ignored by whoever
// started the program stays ignored.
void InstallTerminalSignals();

// Readable whenever a signal below has come (for poll).
int SignalWakeFd();
void DrainSignalWake();

// Of two termination signals (SIGHUP, SIGTERM, SIGPIPE, SIGINT, or 0 for
// none) the one acted on: a hang-up wins over a termination (SIGTERM or a
// broken pipe, the first of them), which wins over an interrupt, whichever
// came first.
int StrongerTermination(int held, int incoming);

// The strongest termination signal that came and is not acted on yet
// (0: none). A termination or hang-up stays until the program ends; an
// interrupt is acted on once, as Ctrl-Break, by TakeInterrupt.
int PendingTermination();
bool TakeInterrupt();
bool TakeResize();   // SIGWINCH came
bool TakeResumed();  // the program was stopped and has continued

// While a child program has the terminal, SIGINT and SIGQUIT reach only the
// child and Ctrl-Z stops the child and the program together.
void ChildSessionSignals(bool childRunning);

// At process exit, after everything else, the program ends by signal (with
// its default action), so that its exit status tells the truth.
void RaiseAtExit(int signal);

}  // namespace velmoria
