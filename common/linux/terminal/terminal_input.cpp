#include "linux/terminal/terminal_input.hpp"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "machine/pc_keys.hpp"

namespace velmoria {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int GatheredWaitMs = 10;

class SystemClock : public WaitClock {
public:
    Clock::time_point Now() override { return Clock::now(); }
    int WallMillisecond() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<int>(now.tv_nsec / 1000000);
    }
    int Poll(pollfd* fds, int count, int timeoutMs) override {
        return poll(fds, static_cast<nfds_t>(count), timeoutMs);
    }
};

}  // namespace

WaitClock& SystemWaitClock() {
    static SystemClock clock;
    return clock;
}

TerminalInput::TerminalInput(int inputFd, int terminalFd, KeyDecoder decoder, int wakeFd, WaitClock& clock)
    : inputFd_(inputFd),
      terminalFd_(terminalFd),
      wakeFd_(wakeFd),
      clock_(clock),
      decoder_(std::move(decoder)),
      lastActivity_(clock.Now()) {
    char leds = 0;
    ledsChangeUnseen_ = terminalFd_ >= 0 && ioctl(terminalFd_, KDGETLED, &leds) == 0;
}

void TerminalInput::ScreenChanged() {
    if (longSleep_) {
        sleepDue_ = true;
    } else {
        lastActivity_ = clock_.Now();
    }
}

void TerminalInput::EndLongSleep() {
    longSleep_ = false;
    lastActivity_ = clock_.Now();
}

bool TerminalInput::LongSleepPass(WaitPasses& passes) {
    passes.Service();
    if (passes.Interrupted() || ended_ || decoder_.HasKey()) {
        EndLongSleep();
        return false;
    }
    int wait = 0;
    bool cut = false;
    if (sleepDue_ || ++burstPasses_ >= LongSleepBurst) {
        // A millisecond past the second, so that the clock read then shows it.
        const int toSecond = 1000 - clock_.WallMillisecond() + 1;
        wait = toSecond;
        if (ledsChangeUnseen_) wait = std::min(wait, LockKeySleepMs);
        if (const int longest = passes.LongestSleepMs(); longest >= 0) wait = std::min(wait, longest);
        cut = wait < toSecond;
        burstPasses_ = 0;
        sleepDue_ = false;
    }
    pollfd fds[2] = {{inputFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = clock_.Poll(fds, wakeFd_ >= 0 ? 2 : 1, wait);
    if (ready <= 0) {
        // A sleep cut short is for one pass (the lights, the size looked
        // at), not for a burst: the second has not begun.
        if (cut) sleepDue_ = true;
        return true;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) Read();
    if (fds[1].revents & POLLIN) passes.Woken();
    EndLongSleep();
    return false;
}

int TerminalInput::MsSince(Clock::time_point then) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - then).count());
}

void TerminalInput::Read() {
    char buffer[256];
    const ssize_t n = read(inputFd_, buffer, sizeof buffer);
    if (n > 0) {
        decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
        lastInput_ = lastActivity_ = clock_.Now();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        ended_ = true;
    }
}

bool TerminalInput::WaitKey(int timeoutMs, WaitPasses& passes) {
    if (!longSleep_ && !decoder_.Waiting() && !decoder_.HasKey() && MsSince(lastActivity_) >= LongSleepAfterMs) {
        longSleep_ = true;
        burstPasses_ = 0;
        sleepDue_ = false;
    }
    if (longSleep_ && LongSleepPass(passes)) return false;
    // The waits of a polling loop are gathered into sleeps of at least
    // GatheredWaitMs: the loop's passes take as long on average, but the
    // program wakes a fifth as often. Input ends any sleep at once.
    const auto now = clock_.Now();
    if (waitDue_ < now) waitDue_ = now;
    waitDue_ += std::chrono::milliseconds(timeoutMs);
    const auto deadline = waitDue_ - now >= std::chrono::milliseconds(GatheredWaitMs) ? waitDue_ : now;
    for (bool first = true;; first = false) {
        passes.Service();
        if (decoder_.Waiting() && MsSince(lastInput_) >= EscapeDelayMs) decoder_.Expire();
        // A Ctrl-C is a break, not a key, and still counts.
        if (passes.KeysDropped())
            while (decoder_.HasKey()) decoder_.Pop();
        if (decoder_.HasKey()) {
            waitDue_ = clock_.Now();
            return true;
        }
        if (passes.Interrupted() || ended_) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_.Now()).count();
        int wait = left > 0 ? static_cast<int>(left) : 0;
        if (wait == 0 && !first) return false;
        if (decoder_.Waiting()) wait = std::min(wait, std::max(0, EscapeDelayMs - MsSince(lastInput_)) + 1);
        if (const int longest = passes.LongestSleepMs(); longest >= 0) wait = std::min(wait, longest);
        pollfd fds[2] = {{inputFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = clock_.Poll(fds, wakeFd_ >= 0 ? 2 : 1, wait);
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) Read();
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            passes.Woken();
            lastActivity_ = clock_.Now();
        }
    }
}

void TerminalInput::Discard() {
    if (terminalFd_ >= 0) tcflush(inputFd_, TCIFLUSH);
    decoder_.Clear();
}

bool TerminalInput::BreakTyped() {
    // Bounded, should the descriptor keep saying it is ready.
    pollfd fds[1] = {{inputFd_, POLLIN, 0}};
    for (int reads = 0; reads < 64 && !ended_ && poll(fds, 1, 0) > 0; ++reads) Read();
    return decoder_.BreakWaiting();
}

bool TerminalInput::TakeEndBreak() {
    if (!ended_ || endBreakGiven_ || decoder_.HasKey()) return false;
    endBreakGiven_ = true;
    return true;
}

uint16_t TerminalInput::LockKeys() {
    char leds = 0;
    if (terminalFd_ < 0 || noLeds_ || ioctl(terminalFd_, KDGETLED, &leds) != 0) {
        noLeds_ = true;
        return 0;
    }
    uint16_t flags = 0;
    if (leds & LED_SCR) flags |= PcLockFlag::ScrollLock;
    if (leds & LED_NUM) flags |= PcLockFlag::NumLock;
    if (leds & LED_CAP) flags |= PcLockFlag::CapsLock;
    return flags;
}

}  // namespace velmoria
