#include "vterm_terminal.hpp"

#include "machine/cp437.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace velmoria {

namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

void WriteAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

bool NameIs(const std::string& entry, std::string_view name) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

std::vector<std::string> ChildEnvironment(const SpawnOptions& options) {
    static const std::string_view removed[] = {"TERM",     "COLORTERM", "NO_COLOR", "LANG",
                                               "LANGUAGE", "LC_ALL",    "LC_CTYPE", "LINES",
                                               "COLUMNS",  "ESCDELAY",  "TMUX",     "VELMORIA_ACCESSIBLE"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        if (std::none_of(std::begin(removed), std::end(removed), [&](std::string_view n) { return NameIs(entry, n); }))
            env.push_back(entry);
    }
    env.push_back("TERM=" + options.Term);
    if (!options.Lang.empty()) env.push_back("LANG=" + options.Lang);
    for (const auto& change : options.Env) {
        const auto eq = change.find('=');
        const std::string name = change.substr(0, eq);
        std::erase_if(env, [&](const std::string& entry) { return NameIs(entry, name); });
        if (eq != std::string::npos) env.push_back(change);
    }
    return env;
}

VtColour ToColour(const VTermScreen* screen, VTermColor colour, bool foreground) {
    VtColour result;
    result.Default = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
    if (VTERM_COLOR_IS_INDEXED(&colour)) result.Index = colour.indexed.idx;
    vterm_screen_convert_color_to_rgb(screen, &colour);
    result.Red = colour.rgb.red;
    result.Green = colour.rgb.green;
    result.Blue = colour.rgb.blue;
    return result;
}

}  // namespace

std::string Utf8(char32_t c) {
    std::string out;
    AppendUtf8(out, c);
    return out;
}

std::string Describe(const ExitStatus& status) {
    if (status.Exited) return "exit " + std::to_string(status.Code);
    return "signal " + std::to_string(status.Signal) + (status.CoreDumped ? " (core)" : "");
}

// libvterm calls back into the terminal object through these.
struct VtermCallbacks {
    static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<VtermTerminal*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
        if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean;
        return 1;
    }
    static int Bell(void* user) {
        ++static_cast<VtermTerminal*>(user)->bells_;
        return 1;
    }
    static int PushLine(int columns, const VTermScreenCell* cells, void* user) {
        auto* self = static_cast<VtermTerminal*>(user);
        std::string line;
        for (int i = 0; i < columns; ++i) line += Utf8(cells[i].chars[0] ? cells[i].chars[0] : U' ');
        while (!line.empty() && line.back() == ' ') line.pop_back();
        self->scrollback_.push_back(line);
        return 1;
    }
    static void Output(const char* bytes, size_t length, void* user) {
        // Key encodings and answers to the program's queries go to the program.
        WriteAll(static_cast<VtermTerminal*>(user)->master_, bytes, length);
    }
};

namespace {
const VTermScreenCallbacks screenCallbacks = {
    nullptr, nullptr, nullptr, &VtermCallbacks::SetTermProp, &VtermCallbacks::Bell, nullptr, &VtermCallbacks::PushLine,
    nullptr,
};
}  // namespace

VtermTerminal::VtermTerminal() = default;

VtermTerminal::~VtermTerminal() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        Reap(0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (vt_) vterm_free(vt_);
}

bool VtermTerminal::Start(const SpawnOptions& options) {
    if (pid_ > 0) {
        error_ = "already started";
        return false;
    }
    columns_ = options.Columns;
    rows_ = options.Rows;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        error_ = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave_, &before_);

    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &VtermCallbacks::Output, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
    vterm_screen_enable_altscreen(screen_, options.AltScreen ? 1 : 0);
    vterm_screen_reset(screen_, 1);

    // Everything the child needs is prepared before fork.
    std::vector<std::string> env = ChildEnvironment(options);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{options.Path};
    args.insert(args.end(), options.Args.begin(), options.Args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int report[2];  // carries an exec failure back to the parent
    if (pipe2(report, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return false;
    }
    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid_ == 0) {
        close(report[0]);
        setsid();
        if (!options.NoControllingTerminal) ioctl(slave_, TIOCSCTTY, 0);
        for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
        auto redirect = [](const std::string& path, int fd) {
            if (path.empty()) return;
            const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (file >= 0) dup2(file, fd), close(file);
        };
        redirect(options.StdoutPath, 1);
        redirect(options.StderrPath, 2);
        if (options.StderrClosed) close(2);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGPIPE, SIGCHLD}) signal(s, SIG_DFL);
        if (!options.Cwd.empty() && chdir(options.Cwd.c_str()) != 0) {
            const int e = errno;
            WriteAll(report[1], reinterpret_cast<const char*>(&e), sizeof e);
            _exit(127);
        }
        execve(options.Path.c_str(), argv.data(), envp.data());
        const int e = errno;
        WriteAll(report[1], reinterpret_cast<const char*>(&e), sizeof e);
        _exit(127);
    }
    close(report[1]);
    int childErrno = 0;
    ssize_t n;
    while ((n = read(report[0], &childErrno, sizeof childErrno)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == sizeof childErrno) {
        error_ = "cannot start " + options.Path + ": " + std::strerror(childErrno);
        Reap(0);
        return false;
    }
    return true;
}

void VtermTerminal::Reap(int options) {
    if (pid_ <= 0 || status_) return;
    int status = 0;
    rusage usage{};
    pid_t r;
    while ((r = wait4(pid_, &status, options, &usage)) < 0 && errno == EINTR) {
    }
    if (r != pid_) return;
    ExitStatus s;
    s.Exited = WIFEXITED(status);
    s.Code = s.Exited ? WEXITSTATUS(status) : -1;
    s.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    s.CoreDumped = WIFSIGNALED(status) && WCOREDUMP(status);
    s.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    status_ = s;
}

bool VtermTerminal::Running() {
    Reap(WNOHANG);
    return pid_ > 0 && !status_;
}

void VtermTerminal::Feed(const char* bytes, size_t length) {
    output_.append(bytes, length);
    vterm_input_write(vt_, bytes, length);
    vterm_screen_flush_damage(screen_);
}

bool VtermTerminal::Pump(int timeoutMs) {
    if (master_ < 0) return false;
    bool any = false;
    char buffer[8192];
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        const int r = poll(&p, 1, any ? 0 : timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || !(p.revents & POLLIN)) return any;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return any;
        Feed(buffer, static_cast<size_t>(n));
        any = true;
    }
}

bool VtermTerminal::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Pump(0);
        if (done()) return true;
        const int left = MsLeft(deadline);
        if (left == 0) return false;
        Pump(std::min(left, 20));
    }
}

bool VtermTerminal::WaitForText(std::string_view utf8, int timeoutMs) {
    return WaitUntil([&] { return ScreenText().find(utf8) != std::string::npos; }, timeoutMs);
}

bool VtermTerminal::WaitStable(int quietMs, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto quietSince = Clock::now();
    for (;;) {
        if (Pump(std::min(quietMs, MsLeft(deadline)))) quietSince = Clock::now();
        if (Clock::now() - quietSince >= std::chrono::milliseconds(quietMs)) return true;
        if (MsLeft(deadline) == 0) return false;
    }
}

std::optional<ExitStatus> VtermTerminal::WaitExit(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Running()) {
        if (MsLeft(deadline) == 0) return std::nullopt;
        Pump(std::min(MsLeft(deadline), 10));
    }
    // What the program wrote last is still in the pty.
    while (Pump(30)) {
    }
    return status_;
}

void VtermTerminal::SendBytes(std::string_view bytes) { WriteAll(master_, bytes.data(), bytes.size()); }

void VtermTerminal::SendKey(NamedKey key, unsigned modifiers) {
    static const VTermKey keys[] = {
        VTERM_KEY_UP,    VTERM_KEY_DOWN,   VTERM_KEY_LEFT,      VTERM_KEY_RIGHT, VTERM_KEY_HOME,
        VTERM_KEY_END,   VTERM_KEY_PAGEUP, VTERM_KEY_PAGEDOWN,  VTERM_KEY_INS,   VTERM_KEY_DEL,
        VTERM_KEY_ENTER, VTERM_KEY_ESCAPE, VTERM_KEY_BACKSPACE, VTERM_KEY_TAB,
    };
    const int index = static_cast<int>(key);
    const auto mod = static_cast<VTermModifier>(modifiers & VTERM_ALL_MODS_MASK);
    if (key <= NamedKey::F12) {
        vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(index + 1)), mod);
    } else {
        vterm_keyboard_key(vt_, keys[index - static_cast<int>(NamedKey::Up)], mod);
    }
}

void VtermTerminal::SendChar(char32_t c, unsigned modifiers) {
    vterm_keyboard_unichar(vt_, c, static_cast<VTermModifier>(modifiers & VTERM_ALL_MODS_MASK));
}

void VtermTerminal::SendText(std::string_view utf8) { SendBytes(utf8); }

bool VtermTerminal::SendSignal(int signal) { return pid_ > 0 && !status_ && kill(pid_, signal) == 0; }

void VtermTerminal::StopOutput(bool stopped) { tcflow(slave_, stopped ? TCOOFF : TCOON); }

void VtermTerminal::Resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vt_, rows, columns);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
}

VtCell VtermTerminal::CellAt(int column, int row) const {
    VtCell result;
    VTermScreenCell cell{};
    if (!vt_ || !vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell)) return result;
    result.Glyph = cell.chars[0] ? cell.chars[0] : U' ';
    result.Foreground = ToColour(screen_, cell.fg, true);
    result.Background = ToColour(screen_, cell.bg, false);
    result.Bold = cell.attrs.bold;
    result.Underline = cell.attrs.underline != 0;
    result.Blink = cell.attrs.blink;
    result.Reverse = cell.attrs.reverse;
    return result;
}

std::string VtermTerminal::RowText(int row) const {
    std::string line;
    for (int column = 1; column <= columns_; ++column) line += Utf8(CellAt(column, row).Glyph);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string VtermTerminal::ScreenText() const {
    std::string text;
    for (int row = 1; row <= rows_; ++row) text += RowText(row) + '\n';
    return text;
}

int VtermTerminal::CursorColumn() const {
    VTermPos pos{};
    if (vt_) vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

int VtermTerminal::CursorRow() const {
    VTermPos pos{};
    if (vt_) vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

termios VtermTerminal::ModesNow() const {
    termios now{};
    if (slave_ >= 0) tcgetattr(slave_, &now);
    return now;
}

bool SameModes(const termios& a, const termios& b) { return DescribeModeDifference(a, b).empty(); }

std::string DescribeModeDifference(const termios& before, const termios& after) {
    std::string text;
    auto flag = [&](const char* name, tcflag_t x, tcflag_t y) {
        if (x != y) {
            char line[96];
            std::snprintf(line, sizeof line, "%s %#o -> %#o; ", name, static_cast<unsigned>(x),
                          static_cast<unsigned>(y));
            text += line;
        }
    };
    flag("c_iflag", before.c_iflag, after.c_iflag);
    flag("c_oflag", before.c_oflag, after.c_oflag);
    flag("c_cflag", before.c_cflag, after.c_cflag);
    flag("c_lflag", before.c_lflag, after.c_lflag);
    for (int i = 0; i < NCCS; ++i) {
        if (before.c_cc[i] != after.c_cc[i]) {
            char line[64];
            std::snprintf(line, sizeof line, "c_cc[%d] %d -> %d; ", i, before.c_cc[i], after.c_cc[i]);
            text += line;
        }
    }
    return text;
}

}  // namespace velmoria
