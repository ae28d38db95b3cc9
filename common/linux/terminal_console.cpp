#include "terminal_console.hpp"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "cp437.hpp"
#include "program_exit.hpp"
#include "standard_streams.hpp"
#include "terminal_drawing.hpp"
#include "terminal_info.hpp"
#include "terminal_keys.hpp"
#include "terminal_restore.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t TerminalAttribute = 0x07;  // light grey on black: the terminal's own colours
constexpr int GatheredWaitMs = 10;
// Without signals from the terminal, how often its size is looked at.
constexpr int SizePollMs = 200;
static_assert(sizeof(Screen) == 2 * ScreenColumns * ScreenRows, "screens are compared as bytes");

int MsSince(Clock::time_point then) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then).count());
}

void WriteAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Full-screen input: bytes as typed, no echo; Ctrl-C and Ctrl-Z stay
// signals (Ctrl-Break, suspend), Ctrl-\ and Ctrl-S/Ctrl-Q are keys. A
// terminal that is not the controlling one would send its signals to
// another session: there Ctrl-C is read as a byte (Ctrl-Z is a key).
termios RawModes(termios modes, bool signals) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    if (signals) {
        modes.c_lflag |= ISIG;
    } else {
        modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    }
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

int Rank(int signal) { return signal == SIGHUP ? 3 : signal == SIGTERM ? 2 : signal == SIGINT ? 1 : 0; }

class TerminalBackend : public ConsoleBackend {
public:
    // fd: the terminal, or -1 for none (line mode on the standard streams);
    // inputFd: where keys come from.
    TerminalBackend(ConsoleMode mode, int fd, int inputFd, TerminalInfo info);
    ~TerminalBackend() override;

    int VideoMode() override { return painter_.Capabilities().Depth == ColourDepth::Monochrome ? 7 : 3; }
    uint8_t InitialAttribute() override { return TerminalAttribute; }
    void Present(const Screen& cells, int cursorColumn, int cursorRow, bool cursorVisible) override;
    void Teletype(std::string_view bytes, uint8_t attribute) override;
    void Beep() override;
    bool WaitKey(int timeoutMs) override;
    KeyEvent NextKey() override;
    void DiscardTypeAhead() override;
    uint16_t KeyboardFlags() override;
    bool CheckBreak() override;
    void BeginChildSession() override;
    void EndChildSession() override;

private:
    bool FullScreen() const { return mode_ == ConsoleMode::FullScreen && !childSession_; }
    void Send(const std::string& bytes);
    void ServiceSignals();
    void CheckSize();
    bool SizeChanged();
    void Redraw();
    void ReadInput();
    void EnsureKeyModes();
    [[noreturn]] void EndBySignal(int signal);
    void TeletypeToStream(std::string_view bytes);
    void ChildEnded();

    ConsoleMode mode_;
    int fd_;            // the terminal, -1 without one
    int inputFd_;       // where keys come from
    bool utf8_;         // the locale's character set
    TerminalPainter painter_;
    KeyDecoder decoder_;
    int exitHook_ = 0;
    bool childSession_ = false;
    bool childRunning_ = false;  // signals are the child's until its end
    bool plainUndoRecorded_ = false;
    int pendingSignal_ = 0;
    bool inputEnded_ = false;     // end of input without a terminal
    bool endBreakGiven_ = false;
    bool noLeds_ = false;
    Clock::time_point lastInput_{};
    Clock::time_point waitDue_{};  // how far the waits asked for reach
    // The PC screen as the program last presented it.
    Screen screen_{};
    bool havePresented_ = false;
    bool upToDate_ = false;  // the terminal shows screen_
    int cursorColumn_ = 1, cursorRow_ = 1;
    bool cursorVisible_ = true;
    bool tooSmall_ = false;
    winsize size_{};  // as CheckSize last found it
    Clock::time_point sizeCheckedAt_{};
    bool noticeShown_ = false;
    // Teletype state: the PC's column (it wraps after 80) and a CR held
    // back on a stream, where CR LF becomes LF.
    int teletypeColumn_ = 0;
    bool heldReturn_ = false;
};

TerminalBackend::TerminalBackend(ConsoleMode mode, int fd, int inputFd, TerminalInfo info)
    : mode_(mode),
      fd_(fd),
      inputFd_(inputFd),
      utf8_(info.Utf8),
      painter_(info.Capabilities),
      decoder_(std::move(info.Keys), info.Utf8) {
    BeginModeRecord(fd_);
    exitHook_ = AddExitHook([](int, std::string_view) { RestoreTerminal(); });
    if (mode_ != ConsoleMode::FullScreen || fd_ < 0) return;
    termios original{};
    if (tcgetattr(fd_, &original) == 0) SetTerminalModes(RawModes(original, KeyboardSignals()));
    const TerminalCapabilities& caps = painter_.Capabilities();
    if (!caps.AlternateScreenOn.empty()) SetTerminalMode(caps.AlternateScreenOn, caps.AlternateScreenOff);
    // Whatever the screen showed last, the normal screen gets the
    // terminal's own colours and a visible cursor. CAN first ends an escape
    // sequence that a signal may have cut short.
    SetTerminalMode("", "\x18" + caps.LineDrawingOff + caps.Reset + caps.ShowCursor);
    HoldStandardError();
    CheckSize();
}

TerminalBackend::~TerminalBackend() {
    RestoreTerminal();
    RemoveExitHook(exitHook_);
    if (fd_ >= 0) close(fd_);
}

void TerminalBackend::Send(const std::string& bytes) {
    if (bytes.empty() || TerminalHungUp()) return;
    WriteAll(fd_ >= 0 ? fd_ : 1, bytes);
}

void TerminalBackend::CheckSize() {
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
        Send(painter_.Plain() + caps.Clear + notice);
        noticeShown_ = true;
    }
    painter_.Invalidate();
    upToDate_ = false;
}

bool TerminalBackend::SizeChanged() {
    if (fd_ < 0 || KeyboardSignals() || MsSince(sizeCheckedAt_) < SizePollMs) return false;
    sizeCheckedAt_ = Clock::now();
    winsize size{};
    return ioctl(fd_, TIOCGWINSZ, &size) == 0 && (size.ws_col != size_.ws_col || size.ws_row != size_.ws_row);
}

void TerminalBackend::Redraw() {
    if (!FullScreen() || fd_ < 0 || tooSmall_ || !havePresented_) return;
    Send(painter_.Paint(screen_, cursorColumn_, cursorRow_, cursorVisible_));
    upToDate_ = true;
}

void TerminalBackend::Present(const Screen& cells, int cursorColumn, int cursorRow, bool cursorVisible) {
    // A program polling the keyboard presents an unchanged screen hundreds
    // of times a second.
    ServiceSignals();
    if (upToDate_ && cursorColumn == cursorColumn_ && cursorRow == cursorRow_ && cursorVisible == cursorVisible_ &&
        std::memcmp(cells.data(), screen_.data(), sizeof(Screen)) == 0)
        return;
    screen_ = cells;
    cursorColumn_ = cursorColumn;
    cursorRow_ = cursorRow;
    cursorVisible_ = cursorVisible;
    havePresented_ = true;
    Redraw();
}

void TerminalBackend::ServiceSignals() {
    const int signal = TakeTerminationSignal();
    if (Rank(signal) > Rank(pendingSignal_)) pendingSignal_ = signal;
    // Without signals from the terminal a resize is found by looking.
    const bool resized = TakeResize() || SizeChanged();
    const bool resumed = TakeResumed();
    if (!resized && !resumed) return;
    DrainSignalWake();
    if (!FullScreen() || fd_ < 0) return;
    CheckSize();
    Redraw();
}

void TerminalBackend::TeletypeToStream(std::string_view bytes) {
    // No terminal: text for a file or a pipe, lines ending in LF.
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        if (heldReturn_ && byte != 0x0A) out += '\r';
        heldReturn_ = byte == 0x0D;
        if (byte == 0x0D || byte == 0x07) continue;
        if (byte == 0x0A || byte == 0x08 || !utf8_) {
            out += c;
        } else {
            AppendUtf8(out, Cp437(byte).Unicode);
        }
    }
    WriteAll(1, out);
}

void TerminalBackend::Teletype(std::string_view bytes, uint8_t attribute) {
    ChildEnded();
    if (fd_ < 0) return TeletypeToStream(bytes);
    if (TerminalHungUp()) return;
    const TerminalCapabilities& caps = painter_.Capabilities();
    std::string out;
    // Text in the terminal's own attribute goes without colour codes, so
    // the terminal's colours show.
    const bool plain = attribute == TerminalAttribute;
    if (!plain && !plainUndoRecorded_ && mode_ == ConsoleMode::Line) {
        SetTerminalMode("", caps.LineDrawingOff + caps.Reset);
        plainUndoRecorded_ = true;
    }
    out += plain ? painter_.Plain() : painter_.Style(attribute);
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        switch (byte) {
            case 0x07: out += caps.Bell.empty() ? "\a" : caps.Bell; break;
            case 0x08:
                out += '\b';
                if (teletypeColumn_ > 0) --teletypeColumn_;
                break;
            case 0x0D:
                out += '\r';
                teletypeColumn_ = 0;
                break;
            case 0x0A:
                // A line the terminal scrolls in takes the current colours:
                // it is to take the terminal's own.
                if (plain) {
                    out += "\r\n";
                } else {
                    out += painter_.Plain() + "\r\n" + painter_.Style(attribute);
                }
                // A line feed alone keeps the column on the PC; the terminal's
                // own line-end setting must not take it back to column 1.
                if (teletypeColumn_ > 0) out += "\x1b[" + std::to_string(teletypeColumn_) + "C";
                break;
            default:
                out += painter_.Glyph(byte);
                if (++teletypeColumn_ == ScreenColumns) {
                    // The PC wraps after column 80 whatever the terminal's width.
                    out += "\r\n";
                    teletypeColumn_ = 0;
                }
        }
    }
    if (!plain) out += painter_.Plain();
    Send(out);
}

void TerminalBackend::Beep() {
    const std::string& bell = painter_.Capabilities().Bell;
    Send(bell.empty() ? "\a" : bell);
}

void TerminalBackend::EnsureKeyModes() {
    // Outside the full screen the terminal stays in its own modes but while
    // a key is read.
    if (fd_ < 0 || (!childSession_ && mode_ != ConsoleMode::Line)) return;
    ChildEnded();
    BeginKeyRead();
}

void TerminalBackend::ChildEnded() {
    // The program only calls the console again once its child has ended:
    // from then on Ctrl-C is its own Ctrl-Break again, even one typed before
    // the next key read (after "Press any key to continue..." shows).
    if (!childRunning_) return;
    ChildSessionSignals(false);
    childRunning_ = false;
}

void TerminalBackend::ReadInput() {
    char buffer[256];
    const ssize_t n = read(inputFd_, buffer, sizeof buffer);
    if (n > 0) {
        decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
        lastInput_ = Clock::now();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        inputEnded_ = true;
    }
}

bool TerminalBackend::WaitKey(int timeoutMs) {
    EnsureKeyModes();
    // The waits of a polling loop are gathered into sleeps of at least
    // GatheredWaitMs: the loop's passes take as long on average, but the
    // program wakes a fifth as often. Input ends any sleep at once.
    const auto now = Clock::now();
    if (waitDue_ < now) waitDue_ = now;
    waitDue_ += std::chrono::milliseconds(timeoutMs);
    const auto deadline = waitDue_ - now >= std::chrono::milliseconds(GatheredWaitMs) ? waitDue_ : now;
    for (bool first = true;; first = false) {
        ServiceSignals();
        if (decoder_.Waiting() && MsSince(lastInput_) >= EscapeDelayMs) decoder_.Expire();
        // Keys go only to a screen the user can see (a Ctrl-C is a break,
        // not a key, and still counts).
        if (FullScreen() && tooSmall_)
            while (decoder_.HasKey()) decoder_.Pop();
        if (decoder_.HasKey()) {
            waitDue_ = Clock::now();
            return true;
        }
        if (pendingSignal_ != 0 || inputEnded_) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        int wait = left > 0 ? static_cast<int>(left) : 0;
        if (wait == 0 && !first) return false;
        if (decoder_.Waiting()) wait = std::min(wait, std::max(0, EscapeDelayMs - MsSince(lastInput_)) + 1);
        if (fd_ >= 0 && !KeyboardSignals()) wait = std::min(wait, SizePollMs);
        pollfd fds[2] = {{inputFd_, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
        const int ready = poll(fds, SignalWakeFd() >= 0 ? 2 : 1, wait);
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) ReadInput();
        if (ready > 0 && (fds[1].revents & POLLIN)) DrainSignalWake();
    }
}

KeyEvent TerminalBackend::NextKey() {
    while (!WaitKey(50)) {
        // Nothing to give: a break or the end of the input is acted on by
        // the console's next check; hand it a key that means nothing there.
        if (pendingSignal_ != 0 || inputEnded_) return KeyEvent{0x0D, 0x1C};
    }
    const KeyEvent key = decoder_.Pop();
    if (childSession_ || mode_ == ConsoleMode::Line) EndKeyRead();
    return key;
}

void TerminalBackend::DiscardTypeAhead() {
    ChildEnded();
    if (fd_ >= 0) tcflush(inputFd_, TCIFLUSH);
    decoder_.Clear();
}

uint16_t TerminalBackend::KeyboardFlags() {
    // Only a Linux virtual console tells the lock keys' state.
    char leds = 0;
    if (fd_ < 0 || noLeds_ || ioctl(fd_, KDGETLED, &leds) != 0) {
        noLeds_ = true;
        return 0;
    }
    uint16_t flags = 0;
    if (leds & LED_SCR) flags |= 0x10;
    if (leds & LED_NUM) flags |= 0x20;
    if (leds & LED_CAP) flags |= 0x40;
    return flags;
}

void TerminalBackend::EndBySignal(int signal) {
    // The exit hooks run as at every end; then the signal ends the process.
    RaiseAtExit(signal);
    ExitProgram(128 + signal);
}

bool TerminalBackend::CheckBreak() {
    ServiceSignals();
    if (pendingSignal_ == SIGTERM || pendingSignal_ == SIGHUP) EndBySignal(pendingSignal_);
    if (decoder_.TakeBreak()) return true;
    if (pendingSignal_ == SIGINT) {
        pendingSignal_ = 0;
        return true;
    }
    // Without a terminal, the end of the input ends a program waiting for keys.
    if (inputEnded_ && !endBreakGiven_ && !decoder_.HasKey()) {
        endBreakGiven_ = true;
        return true;
    }
    return false;
}

void TerminalBackend::BeginChildSession() {
    childSession_ = true;
    upToDate_ = false;
    if (fd_ < 0) return;
    decoder_.Clear();
    RestoreTerminal();
    ChildSessionSignals(true);
    childRunning_ = true;
    teletypeColumn_ = 0;
}

void TerminalBackend::EndChildSession() {
    if (!childSession_) return;
    childSession_ = false;
    if (fd_ < 0) return;
    EndKeyRead();
    ChildSessionSignals(false);
    ReapplyTerminal();
    CheckSize();
}

}  // namespace

std::unique_ptr<ConsoleBackend> OpenTerminalBackend(ConsoleMode mode) {
    // Before anything here opens a file: the terminal must not become
    // standard error (which is then held) because that was closed.
    FillStandardStreams();
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    int inputFd = fd >= 0 ? fd : 0;
    // No controlling terminal (su's command, setsid) but the standard
    // streams on a terminal: that terminal is used, keys from standard input.
    if (fd < 0 && isatty(0) && isatty(1)) fd = fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (fd < 0 && mode == ConsoleMode::FullScreen)
        ExitProgram(1, "This program needs a terminal: /dev/tty cannot be opened, nor are standard input and output one.");
    TerminalInfo info = ReadTerminalInfo(fd >= 0 ? fd : 1);
    if (mode == ConsoleMode::FullScreen && !info.Capabilities.MoveTo) {
        close(fd);
        ExitProgram(1, "This terminal cannot show a full screen (TERM=" +
                           std::string(std::getenv("TERM") ? std::getenv("TERM") : "") + ").");
    }
    return std::make_unique<TerminalBackend>(mode, fd, inputFd, std::move(info));
}
