#pragma once
// The full screen on the terminal: the PC screen as the program last
// presented it, drawn as differences, and the terminal's size, with a
// notice in place of the screen while it is too small.
#include <sys/ioctl.h>

#include <chrono>

#include "linux/terminal/terminal_drawing.hpp"

namespace velmoria {

class TerminalScreenOutput {
public:
    // fd: the terminal (-1 none); painter: shared with the teletype output,
    // which moves the same pen.
    TerminalScreenOutput(int fd, TerminalPainter& painter) : fd_(fd), painter_(painter) {}

    // Takes the screen; false when the terminal shows it already.
    bool Store(const Screen& cells, int cursorColumn, int cursorRow, bool cursorVisible);
    // The terminal's cursor rests there while the PC cursor is hidden
    // (column 0: anywhere); shown there when showFocus.
    void SetFocus(int column, int row, bool showFocus);
    // Draws what the terminal does not show yet (nothing while too small or
    // before the first screen).
    void Redraw();
    // Looks at the terminal's size; the next Redraw draws every cell.
    void CheckSize();
    // Without signals from the terminal a resize is found by looking, at
    // most every SizePollMs.
    bool SizeChanged();
    static constexpr int SizePollMs = 200;
    // The terminal's contents are someone else's (a child program's).
    void Invalidate() { upToDate_ = false; }
    bool TooSmall() const { return tooSmall_; }

private:
    int fd_;
    TerminalPainter& painter_;
    Screen screen_{};
    bool havePresented_ = false;
    bool upToDate_ = false;  // the terminal shows screen_
    int cursorColumn_ = 1, cursorRow_ = 1;
    bool cursorVisible_ = true;
    int focusColumn_ = 0, focusRow_ = 0;
    bool showFocus_ = false;
    bool tooSmall_ = false;
    winsize size_{};  // as CheckSize last found it
    std::chrono::steady_clock::time_point sizeCheckedAt_{};
    bool noticeShown_ = false;
};

}  // namespace velmoria
