#include "terminal_restore.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

int wakePipe[2] = {-1, -1};
int pendingSignal = 0;  // SIGHUP, SIGTERM or SIGINT
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t raiseAtExit = 0;

// What restoring does is fixed by these; none may be skipped by a crash.
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGQUIT,
                                SIGXCPU, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM};
struct sigaction previousAction[NSIG];
bool fatalInstalled[NSIG];
bool ignoredAtStart[NSIG];

void WriteAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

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
    if (!record.HungUp) return WriteAll(fd, bytes, length);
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

void Wake() {
    const int saved = errno;
    const char byte = 1;
    if (wakePipe[1] >= 0) (void)!write(wakePipe[1], &byte, 1);
    errno = saved;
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
        while ((n = read(record.HeldStderr, buffer, sizeof buffer)) > 0) WriteRestore(2, buffer, static_cast<size_t>(n));
    }
    (void)!ftruncate(record.HeldStderr, 0);
    lseek(record.HeldStderr, 0, SEEK_SET);
}

void Install(int signal, void (*handler)(int), int flags = SA_RESTART) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigfillset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void OnTermination(int signal) {
    auto rank = [](int s) { return s == SIGHUP ? 3 : s == SIGTERM ? 2 : s == SIGINT ? 1 : 0; };
    if (signal == SIGHUP) record.HungUp = 1;
    if (rank(signal) > rank(pendingSignal)) pendingSignal = signal;
    Wake();
}

void OnResize(int) {
    resized = 1;
    Wake();
}

void OnContinue(int) {
    resumed = 1;
    Wake();
}

void OnSuspend(int);

void OnSuspend(int) {
    const int savedErrno = errno;
    const bool wasApplied = record.Applied;
    RestoreTerminal();
    signal(SIGTSTP, SIG_DFL);
    sigset_t tstp, before;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, &before);
    raise(SIGTSTP);
    // Here again after `fg`.
    sigprocmask(SIG_SETMASK, &before, nullptr);
    Install(SIGTSTP, OnSuspend);
    if (wasApplied) ReapplyTerminal();
    resumed = 1;
    Wake();
    errno = savedErrno;
}

void OnFatal(int signal) {
    // The previous action first, so that a fault while restoring ends the
    // program instead of coming back here.
    sigaction(signal, &previousAction[signal], nullptr);
    RestoreTerminal();
    raise(signal);
}

void OnChildSessionSignal(int) {}

// A crash from an exhausted stack restores the terminal too: the crash
// handler runs on a stack of its own (unless one is already set up).
constexpr int FatalFlags = SA_RESTART | SA_NODEFER | SA_ONSTACK;
alignas(16) char crashStack[64 * 1024];

void UseCrashStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    stack_t stack{};
    stack.ss_sp = crashStack;
    stack.ss_size = sizeof crashStack;
    sigaltstack(&stack, nullptr);
}

void AtExit() {
    RestoreTerminal();
    if (const int s = raiseAtExit) {
        signal(s, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, s);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(s);
    }
}

void InstallSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGQUIT}) {
        struct sigaction current {};
        sigaction(s, nullptr, &current);
        ignoredAtStart[s] = current.sa_handler == SIG_IGN;
    }
    // A signal ignored by whoever started the program (nohup, a background
    // job) stays ignored.
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        if (!ignoredAtStart[s]) Install(s, OnTermination);
    if (!ignoredAtStart[SIGTSTP]) Install(SIGTSTP, OnSuspend);
    Install(SIGWINCH, OnResize);
    Install(SIGCONT, OnContinue);
    UseCrashStack();
    for (int s : FatalSignals) {
        sigaction(s, nullptr, &previousAction[s]);
        if (previousAction[s].sa_handler == SIG_IGN) continue;
        Install(s, OnFatal, FatalFlags);
        fatalInstalled[s] = true;
    }
    std::atexit(AtExit);
}

}  // namespace

void BeginModeRecord(int fd) {
    record.Fd = fd;
    record.HaveModes = tcgetattr(fd, &record.Original) == 0;
    record.KeyboardSignals = fd >= 0 && tcgetsid(fd) == getsid(0);
    record.Current = record.Original;
    InstallSignals();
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
    struct stat error {}, terminal {};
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

bool TerminalHungUp() { return record.HungUp; }

bool KeyboardSignals() { return record.KeyboardSignals; }

int SignalWakeFd() { return wakePipe[0]; }

void DrainSignalWake() {
    char buffer[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
}

int TakeTerminationSignal() { return __atomic_exchange_n(&pendingSignal, 0, __ATOMIC_SEQ_CST); }

bool TakeResize() { return __atomic_exchange_n(&resized, 0, __ATOMIC_SEQ_CST); }

bool TakeResumed() { return __atomic_exchange_n(&resumed, 0, __ATOMIC_SEQ_CST); }

void ChildSessionSignals(bool childRunning) {
    // A handler, unlike SIG_IGN, is not inherited by the child's exec.
    if (!ignoredAtStart[SIGINT]) Install(SIGINT, childRunning ? OnChildSessionSignal : OnTermination);
    if (!ignoredAtStart[SIGQUIT]) {
        if (childRunning) {
            Install(SIGQUIT, OnChildSessionSignal);
        } else if (fatalInstalled[SIGQUIT]) {
            Install(SIGQUIT, OnFatal, FatalFlags);
        } else {
            signal(SIGQUIT, SIG_DFL);
        }
    }
    if (!ignoredAtStart[SIGTSTP]) {
        if (childRunning) {
            signal(SIGTSTP, SIG_DFL);
        } else {
            Install(SIGTSTP, OnSuspend);
        }
    }
}

void RaiseAtExit(int signal) { raiseAtExit = signal; }
