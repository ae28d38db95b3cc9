#pragma once
// The console on the controlling terminal.
#include <memory>

#include "machine/console.hpp"

namespace velmoria {

// FullScreen takes over /dev/tty (the alternate screen where there is one),
// or, without a controlling terminal, the terminal of standard input and
// output; it ends the program with a message when there is no terminal. Line mode
// writes at the terminal's cursor, or to standard output without a terminal.
// The terminal is restored on every way the program ends.
std::unique_ptr<ConsoleBackend> OpenTerminalBackend(ConsoleMode mode);

}  // namespace velmoria
