#include "linux/terminal/terminal_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "linux/terminal/terminal_modes.hpp"

namespace velmoria {

namespace {

int wakePipe[2] = {-1, -1};
int pendingSignal = 0;  // SIGHUP, SIGTERM, SIGPIPE or SIGINT, until acted on
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t raiseAtExit = 0;

// What restoring does is fixed by these; none may be skipped by a crash.
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS,
                                SIGQUIT, SIGXCPU, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM};
struct sigaction previousAction[NSIG];
bool fatalInstalled[NSIG];
bool ignoredAtStart[NSIG];

void Wake() {
    const int saved = errno;
    const char byte = 1;
    if (wakePipe[1] >= 0) (void)!write(wakePipe[1], &byte, 1);
    errno = saved;
}

void Install(int signal, void (*handler)(int), int flags = SA_RESTART) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigfillset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void OnTermination(int signal) {
    if (signal == SIGHUP) NoteHangUp();
    // Handlers do not interrupt each other (their masks are full).
    __atomic_store_n(&pendingSignal, StrongerTermination(__atomic_load_n(&pendingSignal, __ATOMIC_SEQ_CST), signal),
                     __ATOMIC_SEQ_CST);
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
    const bool wasApplied = TerminalModesApplied();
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

}  // namespace

void InstallTerminalSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGQUIT}) {
        struct sigaction current {};
        sigaction(s, nullptr, &current);
        ignoredAtStart[s] = current.sa_handler == SIG_IGN;
    }
    // A signal ignored by whoever started the program (nohup, a background
    // job) stays ignored.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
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

int StrongerTermination(int held, int incoming) {
    const auto rank = [](int s) { return s == SIGHUP ? 3 : s == SIGTERM || s == SIGPIPE ? 2 : s == SIGINT ? 1 : 0; };
    return rank(incoming) > rank(held) ? incoming : held;
}

int SignalWakeFd() { return wakePipe[0]; }

void DrainSignalWake() {
    char buffer[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
}

int PendingTermination() { return __atomic_load_n(&pendingSignal, __ATOMIC_SEQ_CST); }

bool TakeInterrupt() {
    // A termination coming meanwhile stays.
    int interrupt = SIGINT;
    return __atomic_compare_exchange_n(&pendingSignal, &interrupt, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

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

}  // namespace velmoria
