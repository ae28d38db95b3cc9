#include "linux/terminal/terminal_console.hpp"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "linux/host_fd.hpp"
#include "linux/standard_streams.hpp"
#include "linux/terminal/terminal_drawing.hpp"
#include "linux/terminal/terminal_info.hpp"
#include "linux/terminal/terminal_input.hpp"
#include "linux/terminal/terminal_modes.hpp"
#include "linux/terminal/terminal_screen_output.hpp"
#include "linux/terminal/terminal_signals.hpp"
#include "linux/terminal/terminal_teletype.hpp"
#include "linux/wait_stop.hpp"
#include "machine/pc_keys.hpp"
#include "machine/program_exit.hpp"

namespace velmoria {

namespace {

// The console's pieces on one terminal: keys from the input source, the
// full screen through the screen output, teletype text through the output
// chosen at the start; the mode record and the signals around them.
class TerminalBackend : public ConsoleBackend, private WaitPasses, private WaitStop {
public:
    // fd: the terminal, or none (line mode on the standard streams);
    // inputFd: where keys come from.
    TerminalBackend(ConsoleMode mode, HostFd fd, int inputFd, TerminalInfo info);
    ~TerminalBackend() override;

    int VideoMode() override { return painter_.Capabilities().Depth == ColourDepth::Monochrome ? 7 : 3; }
    uint8_t InitialAttribute() override { return TerminalAttribute; }
    void Present(const Screen& cells, int cursorColumn, int cursorRow, bool cursorVisible) override;
    void SetFocus(int column, int row) override { screen_.SetFocus(column, row, quiet_); }
    bool QuietMode() override { return quiet_; }
    void Teletype(std::string_view bytes, uint8_t attribute) override;
    void TeletypeGlyphs(std::string_view bytes, uint8_t attribute) override;
    void Beep() override;
    bool WaitKey(int timeoutMs) override;
    KeyEvent NextKey() override;
    void DiscardTypeAhead() override {
        ChildEnded();
        input_.Discard();
    }
    uint16_t KeyboardFlags() override { return input_.LockKeys(); }
    bool CheckBreak() override;
    void BeginChildSession() override;
    void EndChildSession() override;

private:
    bool FullScreen() const { return mode_ == ConsoleMode::FullScreen && !childSession_; }
    void Redraw();
    void EnsureKeyModes();
    void ChildEnded();
    [[noreturn]] void EndBySignal(int signal);
    // A Ctrl-Break to act on (a pending termination ends the program here).
    bool TakeBreak();

    // The passes of a wait for keys.
    void Service() override;
    void Woken() override { DrainSignalWake(); }
    bool KeysDropped() override { return FullScreen() && screen_.TooSmall(); }
    bool Interrupted() override { return PendingTermination() != 0; }
    int LongestSleepMs() override { return fd_.IsOpen() && !KeyboardSignals() ? TerminalScreenOutput::SizePollMs : -1; }

    // What cuts a wait of the DOS side short (the printer's).
    int Descriptors(int fds[2]) override;
    bool Stopped() override;

    ConsoleMode mode_;
    HostFd fd_;  // the terminal
    TerminalPainter painter_;
    TerminalScreenOutput screen_;
    std::unique_ptr<TeletypeOutput> teletype_;
    TerminalInput input_;
    int exitHook_ = 0;
    bool childSession_ = false;
    bool childRunning_ = false;  // signals are the child's until its end
    bool breakTaken_ = false;    // acted on: the program is ending, no wait begins
    bool quiet_ = false;
};

TerminalBackend::TerminalBackend(ConsoleMode mode, HostFd fd, int inputFd, TerminalInfo info)
    : mode_(mode),
      fd_(std::move(fd)),
      painter_(info.Capabilities),
      screen_(fd_.Get(), painter_),
      teletype_(OpenTeletype(fd_.Get(), mode == ConsoleMode::Line, painter_, info.Utf8)),
      input_(inputFd, fd_.Get(), KeyDecoder(std::move(info.Keys), info.Utf8), -1, SystemWaitClock()),
      quiet_(info.Quiet) {
    BeginModeRecord(fd_.Get());
    InstallTerminalSignals();
    input_.SetWakeFd(SignalWakeFd());
    SetWaitStop(this);
    exitHook_ = AddExitHook([](int, std::string_view) { RestoreTerminal(); });
    if (!fd_.IsOpen()) return;
    const TerminalCapabilities& caps = painter_.Capabilities();
    const bool fullScreen = mode_ == ConsoleMode::FullScreen;
    if (fullScreen) {
        termios original{};
        if (tcgetattr(fd_.Get(), &original) == 0) SetTerminalModes(RawModes(original, KeyboardSignals()));
        if (!caps.AlternateScreenOn.empty()) SetTerminalMode(caps.AlternateScreenOn, caps.AlternateScreenOff);
    }
    // Terminals that shift into their line-drawing set (screen, tmux, the
    // Linux console) show letters there until the set is made ready. On
    // the alternate screen, whose end gives the shell its own sets back.
    if (caps.Glyphs == GlyphSet::LineDrawing && !caps.LineDrawingReady.empty())
        SetTerminalMode(caps.LineDrawingReady, "");
    if (!fullScreen) return;
    // Whatever the screen showed last, the normal screen gets the
    // terminal's own colours and a visible cursor. CAN first ends an escape
    // sequence that a signal may have cut short. The clear comes before the
    // alternate screen ends, so it only shows where there is none (TERM=linux,
    // or screen with altscreen off), and the shell goes on in its own colours.
    SetTerminalMode("", "\x18" + caps.LineDrawingOff + caps.Reset + caps.Clear + caps.ShowCursor);
    HoldStandardError();
    screen_.CheckSize();
}

TerminalBackend::~TerminalBackend() {
    SetWaitStop(nullptr);
    RestoreTerminal();
    RemoveExitHook(exitHook_);
}

void TerminalBackend::Redraw() {
    if (FullScreen()) screen_.Redraw();
}

void TerminalBackend::Present(const Screen& cells, int cursorColumn, int cursorRow, bool cursorVisible) {
    Service();
    if (!screen_.Store(cells, cursorColumn, cursorRow, cursorVisible)) return;
    input_.ScreenChanged();
    Redraw();
}

void TerminalBackend::Teletype(std::string_view bytes, uint8_t attribute) {
    ChildEnded();
    input_.ScreenChanged();
    teletype_->Write(bytes, attribute, true);
}

void TerminalBackend::TeletypeGlyphs(std::string_view bytes, uint8_t attribute) {
    ChildEnded();
    input_.ScreenChanged();
    teletype_->Write(bytes, attribute, false);
}

void TerminalBackend::Service() {
    // Without signals from the terminal a resize is found by looking.
    const bool resized = TakeResize() || screen_.SizeChanged();
    const bool resumed = TakeResumed();
    if (!resized && !resumed) return;
    DrainSignalWake();
    if (!FullScreen() || !fd_.IsOpen()) return;
    screen_.CheckSize();
    Redraw();
}

void TerminalBackend::Beep() {
    const std::string& bell = painter_.Capabilities().Bell;
    SendToTerminal(fd_.Get(), bell.empty() ? "\a" : bell);
}

void TerminalBackend::EnsureKeyModes() {
    // Outside the full screen the terminal stays in its own modes but while
    // a key is read.
    if (!fd_.IsOpen() || (!childSession_ && mode_ != ConsoleMode::Line)) return;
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

bool TerminalBackend::WaitKey(int timeoutMs) {
    EnsureKeyModes();
    return input_.WaitKey(timeoutMs, *this);
}

KeyEvent TerminalBackend::NextKey() {
    while (!WaitKey(50)) {
        // Nothing to give: a break or the end of the input is acted on by
        // the console's next check; hand it a key that means nothing there.
        if (PendingTermination() != 0 || input_.Ended()) return KeyEvent{PcAscii::Enter, PcScan::Enter};
    }
    const KeyEvent key = input_.Pop();
    if (childSession_ || mode_ == ConsoleMode::Line) EndKeyRead();
    return key;
}

void TerminalBackend::EndBySignal(int signal) {
    // The exit hooks run as at every end; then the signal ends the process.
    RaiseAtExit(signal);
    ExitProgram(128 + signal);
}

bool TerminalBackend::CheckBreak() {
    if (!TakeBreak()) return false;
    breakTaken_ = true;
    return true;
}

bool TerminalBackend::TakeBreak() {
    Service();
    if (const int signal = PendingTermination(); signal != 0 && signal != SIGINT) EndBySignal(signal);
    if (input_.TakeTypedBreak()) return true;
    if (TakeInterrupt()) return true;
    // Without a terminal, the end of the input ends a program waiting for keys.
    return input_.TakeEndBreak();
}

int TerminalBackend::Descriptors(int fds[2]) {
    int count = 0;
    if (SignalWakeFd() >= 0) fds[count++] = SignalWakeFd();
    // Only the full screen's raw keys bring Ctrl-C as a byte; elsewhere it is a signal.
    if (FullScreen() && fd_.IsOpen()) fds[count++] = input_.InputFd();
    return count;
}

bool TerminalBackend::Stopped() {
    // The signals' flags say what came; the console acts on them later.
    DrainSignalWake();
    if (breakTaken_ || PendingTermination() != 0) return true;
    return FullScreen() && fd_.IsOpen() && (input_.BreakTyped() || input_.Ended());
}

void TerminalBackend::BeginChildSession() {
    childSession_ = true;
    screen_.Invalidate();
    if (!fd_.IsOpen()) return;
    input_.ClearKeys();
    RestoreTerminal();
    ChildSessionSignals(true);
    childRunning_ = true;
    teletype_->ChildSessionBegun();
}

void TerminalBackend::EndChildSession() {
    if (!childSession_) return;
    childSession_ = false;
    if (!fd_.IsOpen()) return;
    EndKeyRead();
    ChildSessionSignals(false);
    ReapplyTerminal();
    screen_.CheckSize();
}

}  // namespace

std::unique_ptr<ConsoleBackend> OpenTerminalBackend(ConsoleMode mode) {
    // Before anything here opens a file: the terminal must not become
    // standard error (which is then held) because that was closed.
    FillStandardStreams();
    HostFd fd(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    const int inputFd = fd.IsOpen() ? fd.Get() : 0;
    // No controlling terminal (su's command, setsid) but the standard
    // streams on a terminal: that terminal is used, keys from standard input.
    if (!fd.IsOpen() && isatty(0) && isatty(1)) fd = HostFd(fcntl(1, F_DUPFD_CLOEXEC, 3));
    if (!fd.IsOpen() && mode == ConsoleMode::FullScreen)
        ExitProgram(1,
                    "This program needs a terminal: /dev/tty cannot be opened, nor are standard input and output one.");
    TerminalInfo info = ReadTerminalInfo(fd.IsOpen() ? fd.Get() : 1);
    if (mode == ConsoleMode::FullScreen && !info.Capabilities.MoveTo) {
        fd.Reset();
        ExitProgram(1, "This terminal cannot show a full screen (TERM=" +
                           std::string(std::getenv("TERM") ? std::getenv("TERM") : "") + ").");
    }
    return std::make_unique<TerminalBackend>(mode, std::move(fd), inputFd, std::move(info));
}

}  // namespace velmoria
