#include "linux/terminal/terminal_modes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "linux/host_io.hpp"

namespace velmoria {

namespace {

// Fixed-size, so that signal handlers can use the record as it stands.
constexpr int MaxModes = 8;
constexpr size_t MaxModeText = 160;

struct ModeText {
    char Bytes[MaxModeText];
    size_t Length;
};

struct ModeEntry {
    ModeText Set, Undo;
};

struct ModeRecord {
    int Fd = -1;
    termios Original{};
    termios Current{};
    bool HaveModes = false;
    bool KeyboardSignals = false;  // the controlling terminal: Ctrl-C and Ctrl-Z are signals
    ModeEntry Modes[MaxModes]{};
    int ModeCount = 0;
    bool WantHold = false;
    int SavedStderr = -1;
    int HeldStderr = -1;
    volatile sig_atomic_t Holding = 0;
    volatile sig_atomic_t Applied = 0;
    volatile sig_atomic_t KeyRead = 0;
    volatile sig_atomic_t HungUp = 0;
};

ModeRecord record;

// After a hang-up the terminal may still be there (a hang-up sent from
// elsewhere), gone (the write fails), or behind a stalled connection: the
// restore is written without blocking, for at most this long in all.
constexpr int HungUpWriteMs = 250;

long MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Async-signal-safe. The descriptor's flags are shared with whoever else
// holds it (the shell, for standard streams), so they are put back.
void WriteWithin(int fd, const char* bytes, size_t length, long deadlineMs) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
    while (length > 0) {
        const ssize_t n = write(fd, bytes, length);
        if (n > 0) {
            bytes += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const long left = deadlineMs - MonotonicMs();
        if (n == 0 || errno != EAGAIN || left <= 0) break;
        pollfd out{fd, POLLOUT, 0};
        if (poll(&out, 1, static_cast<int>(left)) <= 0) break;
    }
    fcntl(fd, F_SETFL, flags);
}

long hungUpDeadline = 0;

// What the restore writes: in full after a hang-up too, but bounded then.
void WriteRestore(int fd, const char* bytes, size_t length) {
    if (!record.HungUp) {
        WriteAll(fd, bytes, length);
        return;
    }
    if (hungUpDeadline == 0) hungUpDeadline = MonotonicMs() + HungUpWriteMs;
    WriteWithin(fd, bytes, length, hungUpDeadline);
}

// A job in the background must not touch the terminal the shell now has:
// it stops as such a job does and goes on once it is in the foreground.
// Async-signal-safe; a process group whose stops are discarded (orphaned)
// gives up after a few rounds.
void AwaitForeground() {
    struct sigaction ttou {};
    if (record.Fd < 0 || sigaction(SIGTTOU, nullptr, &ttou) != 0 || ttou.sa_handler == SIG_IGN) return;
    sigset_t only, before;
    sigemptyset(&only);
    sigaddset(&only, SIGTTOU);
    for (int round = 0; round < 100; ++round) {
        const pid_t foreground = tcgetpgrp(record.Fd);
        if (foreground < 0 || foreground == getpgrp()) return;
        sigprocmask(SIG_UNBLOCK, &only, &before);
        raise(SIGTTOU);
        sigprocmask(SIG_SETMASK, &before, nullptr);
    }
}

void Copy(ModeText& text, std::string_view bytes) {
    text.Length = bytes.size() < MaxModeText ? bytes.size() : MaxModeText;
    std::memcpy(text.Bytes, bytes.data(), text.Length);
}

void ReleaseStandardError() {
    if (!record.Holding) return;
    record.Holding = 0;
    dup2(record.SavedStderr, 2);
    if (lseek(record.HeldStderr, 0, SEEK_SET) == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(record.HeldStderr, buffer, sizeof buffer)) > 0)
            WriteRestore(2, buffer, static_cast<size_t>(n));
    }
    (void)!ftruncate(record.HeldStderr, 0);
    lseek(record.HeldStderr, 0, SEEK_SET);
}

}  // namespace

void BeginModeRecord(int fd) {
    record.Fd = fd;
    record.HaveModes = tcgetattr(fd, &record.Original) == 0;
    record.KeyboardSignals = fd >= 0 && tcgetsid(fd) == getsid(0);
    record.Current = record.Original;
}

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

namespace {
// Changes to the record are made with the signals blocked, so a handler
// never sees half of one.
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

private:
    sigset_t before_;
};
}  // namespace

void SetTerminalModes(const termios& modes) {
    SignalsBlocked blocked;
    if (!record.HaveModes) return;
    AwaitForeground();
    record.Current = modes;
    tcsetattr(record.Fd, TCSANOW, &modes);
    record.Applied = 1;
}

void SetTerminalMode(std::string_view set, std::string_view undo) {
    SignalsBlocked blocked;
    if (record.ModeCount == MaxModes) return;
    ModeEntry& entry = record.Modes[record.ModeCount++];
    Copy(entry.Set, set);
    Copy(entry.Undo, undo);
    if (!record.HungUp) WriteAll(record.Fd, entry.Set.Bytes, entry.Set.Length);
    record.Applied = 1;
}

void HoldStandardError() {
    SignalsBlocked blocked;
    pid_t session = 0;
    const bool controlling = ioctl(2, TIOCGSID, &session) == 0 && session == getsid(0);
    // Without a controlling terminal, the terminal is known by its device.
    struct stat error {
    }, terminal{};
    const bool same = fstat(2, &error) == 0 && fstat(record.Fd, &terminal) == 0 && S_ISCHR(error.st_mode) &&
                      error.st_rdev == terminal.st_rdev;
    if (!isatty(2) || !(controlling || same))
        return;  // standard error goes elsewhere than this terminal: nothing to hold
    if (record.HeldStderr < 0) record.HeldStderr = memfd_create("held-stderr", MFD_CLOEXEC);
    if (record.SavedStderr < 0) record.SavedStderr = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (record.HeldStderr < 0 || record.SavedStderr < 0) return;
    record.WantHold = true;
    dup2(record.HeldStderr, 2);
    record.Holding = 1;
    record.Applied = 1;
}

void RestoreTerminal() {
    // Once only, whoever comes first: the exit path or a signal handler.
    const bool wasApplied = __atomic_exchange_n(&record.Applied, 0, __ATOMIC_SEQ_CST);
    const bool keyRead = __atomic_exchange_n(&record.KeyRead, 0, __ATOMIC_SEQ_CST);
    if (!wasApplied && !keyRead) return;
    const int savedErrno = errno;
    if (wasApplied) {
        for (int i = record.ModeCount - 1; i >= 0; --i)
            WriteRestore(record.Fd, record.Modes[i].Undo.Bytes, record.Modes[i].Undo.Length);
    }
    if (record.HaveModes) tcsetattr(record.Fd, TCSANOW, &record.Original);
    ReleaseStandardError();
    errno = savedErrno;
}

void ReapplyTerminal() {
    SignalsBlocked blocked;
    if (record.Applied || record.Fd < 0) return;
    AwaitForeground();
    if (record.HaveModes) tcsetattr(record.Fd, TCSANOW, &record.Current);
    for (int i = 0; i < record.ModeCount && !record.HungUp; ++i)
        WriteAll(record.Fd, record.Modes[i].Set.Bytes, record.Modes[i].Set.Length);
    if (record.WantHold) {
        dup2(record.HeldStderr, 2);
        record.Holding = 1;
    }
    record.Applied = 1;
}

bool TerminalModesApplied() { return record.Applied; }

void BeginKeyRead() {
    SignalsBlocked blocked;
    if (record.KeyRead || !record.HaveModes) return;
    AwaitForeground();
    termios modes = record.Original;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Ctrl-C from a terminal that sends no signals is read as a byte.
    if (!record.KeyboardSignals) modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(record.Fd, TCSANOW, &modes);
    record.KeyRead = 1;
}

void EndKeyRead() {
    SignalsBlocked blocked;
    if (!record.KeyRead) return;
    record.KeyRead = 0;
    tcsetattr(record.Fd, TCSANOW, &record.Original);
}

void NoteHangUp() { record.HungUp = 1; }

bool TerminalHungUp() { return record.HungUp; }

bool KeyboardSignals() { return record.KeyboardSignals; }

void SendToTerminal(int fd, std::string_view bytes) {
    if (bytes.empty() || record.HungUp) return;
    WriteAll(fd >= 0 ? fd : 1, bytes.data(), bytes.size());
}

}  // namespace velmoria
