#pragma once
// Teletype text (line mode, and text written while a child program has the
// terminal): on a terminal at its own cursor, or, without one, as plain
// text on standard output. Which of the two is chosen when the terminal
// opens.
#include <cstdint>
#include <memory>
#include <string_view>

#include "linux/terminal/terminal_drawing.hpp"

namespace velmoria {

// Light grey on black: the terminal's own colours.
constexpr uint8_t TerminalAttribute = 0x07;

class TeletypeOutput {
public:
    virtual ~TeletypeOutput() = default;
    // controls: 07h, 08h, 0Ah and 0Dh act as the PC's control codes; else
    // every byte is a glyph.
    virtual void Write(std::string_view bytes, uint8_t attribute, bool controls) = 0;
    // A child program has the terminal: its cursor is the child's.
    virtual void ChildSessionBegun() {}
};

// fd: the terminal, -1 for none (then standard output). lineMode: the
// program runs in line mode, so coloured text must be undone at the end.
// painter: shared with the screen output. utf8: the locale's character set.
std::unique_ptr<TeletypeOutput> OpenTeletype(int fd, bool lineMode, TerminalPainter& painter, bool utf8);

}  // namespace velmoria
