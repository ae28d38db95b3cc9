#pragma once
// What cuts short a wait of the DOS side that may last for ever (a printer
// that stops taking bytes, a printer file another catalogue holds): a
// Ctrl-Break typed and the signals that end the program. The terminal owns
// both and installs the source; the DOS side never includes a terminal
// file. Without a source (no terminal) nothing cuts a wait short.
#include <poll.h>

namespace velmoria {

class WaitStop {
public:
    virtual ~WaitStop() = default;
    // The descriptors to watch (at most two); readable: ask Stopped again.
    virtual int Descriptors(int fds[2]) = 0;
    // True once the program is to end. Takes what made a descriptor
    // readable, keeping the keys typed and the break for the console.
    virtual bool Stopped() = 0;
};

// The source outlives every wait; null removes it.
void SetWaitStop(WaitStop* stop);

constexpr int WaitStopped = -2;

// poll(2) on fds and the stop's descriptors, up to timeoutMs (-1: no
// limit): the count of fds ready, 0 when none is (the time is up, or the
// stop's descriptors woke it for nothing), or WaitStopped when the program
// is to end, before the wait or during it.
int PollUnlessStopped(pollfd* fds, int count, int timeoutMs);

}  // namespace velmoria
