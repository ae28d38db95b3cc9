#pragma once
// A program in a pseudo-terminal, read back through a terminal emulator
// (libvterm): the end-to-end harness of the suite.
//
//   VtermTerminal term;                        // 80x25 unless told otherwise
//   ASSERT_TRUE(term.Start({.Path = ProgramPath("menu"), .Cwd = dir}));
//   ASSERT_TRUE(term.WaitForText("F10"));      // every wait is bounded
//   term.SendKey(NamedKey::Down);
//   term.WaitStable();
//   EXPECT_EQ(term.RowText(3).substr(0, 10), "...");
//   VtCell c = term.CellAt(1, 1);              // glyph, colours, bold...
//   term.SendKey(NamedKey::F10);
//   auto end = term.WaitExit();                // exit code or signal
//   EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesNow()));
//
// Positions are 1-based, column before row, as on the PC screen. Keys are
// encoded by the emulator itself, so they arrive as a real terminal of the
// given TERM would send them (cursor keys follow the program's keypad mode).
// Nothing here depends on a test framework, so benchmarks use it too.
//
// Timing: a key sent before the program reads keys waits in the pty; a
// line-mode program (or a child session's "Press any key") leaves the
// terminal editing lines until it asks for a key, so there a Backspace sent
// too early belongs to the line editor: WaitStable() before typing.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// libvterm's own types, outside the suite's namespace.
struct VTerm;
struct VTermScreen;

namespace velmoria {

struct VtColour {
    bool Default = true;                   // the terminal's default colour (no colour set)
    int Index = -1;                        // palette index when set by index, else -1
    uint8_t Red = 0, Green = 0, Blue = 0;  // always filled (palette resolved)
    friend bool operator==(const VtColour&, const VtColour&) = default;
};

struct VtCell {
    char32_t Glyph = U' ';  // first code point of the cell (blank: U' ')
    VtColour Foreground, Background;
    bool Bold = false, Underline = false, Blink = false, Reverse = false;
};

enum class NamedKey {
    // clang-format off
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
    Enter, Escape, Backspace, Tab,
    // clang-format on
};

// Modifiers for SendKey and SendChar.
enum KeyModifier : unsigned { NoModifier = 0, Shift = 1, Alt = 2, Ctrl = 4 };

struct SpawnOptions {
    std::string Path{};               // the executable
    std::vector<std::string> Args{};  // after argv[0]
    // "NAME=VALUE" sets, "NAME" removes. Applied over the test's own
    // environment, from which TERM, COLORTERM, NO_COLOR, the locale, LINES,
    // COLUMNS and ESCDELAY are first removed; then TERM and LANG below.
    std::vector<std::string> Env{};
    std::string Term = "xterm-256color";
    std::string Lang = "C.UTF-8";
    std::string Cwd{};  // empty: the test's current directory
    int Columns = 80, Rows = 25;
    // false: the emulator keeps one screen whatever the program asks, as
    // GNU screen does with its altscreen off.
    bool AltScreen = true;
    // Where the program's standard output / error go instead of the terminal
    // (a file path, created or truncated); empty keeps the terminal.
    std::string StdoutPath{}, StderrPath{};
    // Start the program with standard error closed (as `2>&-` does).
    bool StderrClosed = false;
    // Start the program without a controlling terminal (standard streams
    // still on the pty unless redirected above): for "no terminal" cases.
    bool NoControllingTerminal = false;
};

struct ExitStatus {
    bool Exited = false;  // true: ended with Code; false: killed by Signal
    int Code = -1;
    int Signal = 0;
    bool CoreDumped = false;
    double CpuSeconds = 0;  // user + system time of the program
};
std::string Describe(const ExitStatus& status);  // "exit 0", "signal 15"

class VtermTerminal {
public:
    VtermTerminal();
    ~VtermTerminal();  // kills a program still running
    VtermTerminal(const VtermTerminal&) = delete;
    VtermTerminal& operator=(const VtermTerminal&) = delete;

    // False (with Error()) when the pty or the program cannot be started.
    bool Start(const SpawnOptions& options);
    const std::string& Error() const { return error_; }
    pid_t Pid() const { return pid_; }
    bool Running();

    // Input to the program.
    void SendBytes(std::string_view bytes);
    void SendKey(NamedKey key, unsigned modifiers = NoModifier);
    void SendChar(char32_t c, unsigned modifiers = NoModifier);  // SendChar('d', Alt)
    void SendText(std::string_view utf8);
    bool SendSignal(int signal);
    // Resizes the pty (the program gets SIGWINCH) and the emulated screen.
    void Resize(int columns, int rows);
    // Stops the pty's output (as XOFF does: the program's writes wait) or
    // lets it go on: a stalled connection.
    void StopOutput(bool stopped);

    // Output from the program. Every wait reads the program's output while
    // it waits and returns false when its time runs out.
    bool WaitForText(std::string_view utf8, int timeoutMs = 5000);
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
    // True once nothing has arrived for quietMs.
    bool WaitStable(int quietMs = 150, int timeoutMs = 5000);
    std::optional<ExitStatus> WaitExit(int timeoutMs = 5000);
    // Reads what has arrived (up to timeoutMs for the first bytes).
    bool Pump(int timeoutMs = 0);

    // The emulated screen as it stands.
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    VtCell CellAt(int column, int row) const;
    std::string RowText(int row) const;  // UTF-8, trailing blanks removed
    std::string ScreenText() const;      // every row, '\n' after each
    int CursorColumn() const;
    int CursorRow() const;
    bool CursorVisible() const { return cursorVisible_; }
    bool AltScreen() const { return altScreen_; }
    // Rows pushed off the top of the normal screen, oldest first.
    const std::vector<std::string>& Scrollback() const { return scrollback_; }
    int Bells() const { return bells_; }

    // Every byte the program wrote to the terminal since Start (or the last
    // ClearOutput).
    const std::string& Output() const { return output_; }
    void ClearOutput() { output_.clear(); }

    // The pty's modes before the program started and now (also after it ended).
    const termios& ModesBefore() const { return before_; }
    termios ModesNow() const;

private:
    friend struct VtermCallbacks;
    void Feed(const char* bytes, size_t length);
    void Reap(int options);

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int master_ = -1;
    int slave_ = -1;  // held open so the pty and its modes outlive the program
    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
    int columns_ = 80, rows_ = 25;
    bool cursorVisible_ = true;
    bool altScreen_ = false;
    int bells_ = 0;
    std::vector<std::string> scrollback_;
    std::string output_;
    std::string error_;
    termios before_{};
};

// Compares the modes a program must give back (input, output, local and
// control flags, control characters); Describe names what differs.
bool SameModes(const termios& a, const termios& b);
std::string DescribeModeDifference(const termios& before, const termios& after);

// UTF-8 of one code point, for building expected row text.
std::string Utf8(char32_t c);

}  // namespace velmoria
