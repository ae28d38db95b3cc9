#pragma once
// Keys from the terminal: bytes read as they come, decoded to PC keys, a
// lone ESC told from the start of a key sequence by a short wait, Ctrl-C
// taken as Ctrl-Break, and the waits of a polling program gathered into
// fewer sleeps.
//
// A program waiting for a key polls the keyboard in a loop, counting its
// passes (menu reads the clock every so many of them). Once its screen has
// stood still for LongSleepAfterMs it is in long-sleep mode: a key test
// that finds no key answers at once, so the passes of one second run in a
// burst, until the screen changes (the clock was drawn) or LongSleepBurst
// passes have run; then one sleep lasts until the wall clock's next whole
// second, input or a signal. Input or a signal ends the mode at once.
#include <poll.h>

#include <chrono>
#include <cstdint>

#include "linux/terminal/terminal_keys.hpp"

namespace velmoria {

// Time and sleeping as the input source sees them: the system's, or a
// test's script.
class WaitClock {
public:
    virtual ~WaitClock() = default;
    virtual std::chrono::steady_clock::time_point Now() = 0;
    // The wall clock's milliseconds within its current second (0-999).
    virtual int WallMillisecond() = 0;
    // poll(2): up to timeoutMs for one of fds to be ready.
    virtual int Poll(pollfd* fds, int count, int timeoutMs) = 0;
};

WaitClock& SystemWaitClock();

// What a wait asks of the rest of the backend at each of its passes.
class WaitPasses {
public:
    virtual ~WaitPasses() = default;
    // Acts on the signals that came.
    virtual void Service() = 0;
    // The wake descriptor was readable: to be drained.
    virtual void Woken() = 0;
    // Keys typed now are dropped (the screen cannot be seen).
    virtual bool KeysDropped() = 0;
    // The wait ends without a key: a signal is to be acted on.
    virtual bool Interrupted() = 0;
    // The longest one sleep may be, -1 for no limit (the terminal's size
    // must be looked at now and then).
    virtual int LongestSleepMs() = 0;
};

constexpr int LongSleepAfterMs = 80;
constexpr int LongSleepBurst = 1000;
// Where lock-key lights change without input (a Linux virtual console),
// the program must look at them this often.
constexpr int LockKeySleepMs = 100;

class TerminalInput {
public:
    // inputFd: where keys come from; terminalFd: the terminal (-1 none);
    // wakeFd: readable when a signal came (-1 none).
    TerminalInput(int inputFd, int terminalFd, KeyDecoder decoder, int wakeFd, WaitClock& clock);

    // What the program shows has changed.
    void ScreenChanged();
    bool LongSleeping() const { return longSleep_; }

    // True when a key is waiting; waits up to timeoutMs for one (gathered
    // with the waits before it). Returns early, false, when passes says the
    // wait is interrupted or the input has ended.
    bool WaitKey(int timeoutMs, WaitPasses& passes);
    void SetWakeFd(int wakeFd) { wakeFd_ = wakeFd; }
    KeyEvent Pop() { return decoder_.Pop(); }
    // The keys typed ahead, those the terminal holds too.
    void Discard();
    // The keys decoded so far.
    void ClearKeys() { decoder_.Clear(); }
    // True once for every Ctrl-C typed.
    bool TakeTypedBreak() { return decoder_.TakeBreak(); }
    // Takes what has been typed, without waiting, and tells whether a
    // Ctrl-C is among what is not taken yet (it stays for TakeTypedBreak).
    bool BreakTyped();
    int InputFd() const { return inputFd_; }
    // Without a terminal the input can end; true once after it has and no
    // key is left.
    bool Ended() const { return ended_; }
    bool TakeEndBreak();
    // The lock keys' lights as BIOS flag bits (only a Linux virtual
    // console tells them; 0 elsewhere).
    uint16_t LockKeys();

private:
    int MsSince(std::chrono::steady_clock::time_point then);
    void Read();
    bool LongSleepPass(WaitPasses& passes);
    void EndLongSleep();

    int inputFd_;
    int terminalFd_;
    int wakeFd_;
    WaitClock& clock_;
    KeyDecoder decoder_;
    bool ended_ = false;
    bool endBreakGiven_ = false;
    bool noLeds_ = false;
    bool ledsChangeUnseen_ = false;  // the lock keys' lights are known only by looking
    bool longSleep_ = false;
    int burstPasses_ = 0;
    bool sleepDue_ = false;                                 // the screen changed in this burst
    std::chrono::steady_clock::time_point lastActivity_{};  // of the screen, input or a signal
    std::chrono::steady_clock::time_point lastInput_{};
    std::chrono::steady_clock::time_point waitDue_{};  // how far the waits asked for reach
};

}  // namespace velmoria
