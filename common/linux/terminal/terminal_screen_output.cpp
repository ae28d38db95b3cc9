#include "linux/terminal/terminal_screen_output.hpp"

#include <cstring>
#include <string>

#include "linux/terminal/terminal_modes.hpp"

namespace velmoria {

namespace {
using Clock = std::chrono::steady_clock;
static_assert(sizeof(Screen) == 2 * ScreenColumns * ScreenRows, "screens are compared as bytes");
}  // namespace

bool TerminalScreenOutput::Store(const Screen& cells, int cursorColumn, int cursorRow, bool cursorVisible) {
    // A program polling the keyboard presents an unchanged screen hundreds
    // of times a second.
    if (upToDate_ && cursorColumn == cursorColumn_ && cursorRow == cursorRow_ && cursorVisible == cursorVisible_ &&
        std::memcmp(cells.data(), screen_.data(), sizeof(Screen)) == 0)
        return false;
    screen_ = cells;
    cursorColumn_ = cursorColumn;
    cursorRow_ = cursorRow;
    cursorVisible_ = cursorVisible;
    havePresented_ = true;
    return true;
}

void TerminalScreenOutput::SetFocus(int column, int row, bool showFocus) {
    if (column == focusColumn_ && row == focusRow_ && showFocus == showFocus_) return;
    focusColumn_ = column;
    focusRow_ = row;
    showFocus_ = showFocus;
    upToDate_ = false;
}

void TerminalScreenOutput::Redraw() {
    if (fd_ < 0 || tooSmall_ || !havePresented_) return;
    SendToTerminal(fd_, painter_.Paint(screen_, cursorColumn_, cursorRow_, cursorVisible_,
                                       TerminalFocus{focusColumn_, focusRow_, showFocus_}));
    upToDate_ = true;
}

void TerminalScreenOutput::CheckSize() {
    winsize size{};
    const bool known = fd_ >= 0 && ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
    size_ = size;
    sizeCheckedAt_ = Clock::now();
    const bool small = known && (size.ws_col < ScreenColumns || size.ws_row < ScreenRows);
    if (small != tooSmall_ || small) noticeShown_ = false;
    tooSmall_ = small;
    if (small && !noticeShown_) {
        const TerminalCapabilities& caps = painter_.Capabilities();
        std::string notice = "Terminal too small: 80x25 needed, now " + std::to_string(size.ws_col) + "x" +
                             std::to_string(size.ws_row) + ".";
        if (notice.size() > size.ws_col) notice.resize(size.ws_col);
        SendToTerminal(fd_, painter_.Plain() + caps.Clear + notice);
        noticeShown_ = true;
    }
    painter_.Invalidate();
    upToDate_ = false;
}

bool TerminalScreenOutput::SizeChanged() {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sizeCheckedAt_).count();
    if (fd_ < 0 || KeyboardSignals() || since < SizePollMs) return false;
    sizeCheckedAt_ = Clock::now();
    winsize size{};
    return ioctl(fd_, TIOCGWINSZ, &size) == 0 && (size.ws_col != size_.ws_col || size.ws_row != size_.ws_row);
}

}  // namespace velmoria
