#pragma once
// What the terminal can do: its terminfo entry (TERM) and what the
// environment says (COLORTERM, NO_COLOR, the locale,
// VELMORIA_ACCESSIBLE).
#include <string>
#include <vector>

#include "linux/terminal/terminal_drawing.hpp"
#include "linux/terminal/terminal_keys.hpp"

namespace velmoria {

struct TerminalInfo {
    TerminalCapabilities Capabilities;
    std::vector<KeySequence> Keys;  // the terminal's own key sequences
    bool Utf8 = true;               // the locale's character set is UTF-8
    bool KnownTerminal = false;     // TERM has a terminfo entry
    bool Quiet = false;             // VELMORIA_ACCESSIBLE=1: for screen readers
};

// fd: the terminal. Without a terminfo entry, an ANSI terminal is assumed.
TerminalInfo ReadTerminalInfo(int fd);

}  // namespace velmoria
