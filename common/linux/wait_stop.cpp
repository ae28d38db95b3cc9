#include "linux/wait_stop.hpp"

#include <vector>

namespace velmoria {

namespace {

WaitStop* source = nullptr;

}  // namespace

void SetWaitStop(WaitStop* stop) { source = stop; }

int PollUnlessStopped(pollfd* fds, int count, int timeoutMs) {
    if (!source) return poll(fds, static_cast<nfds_t>(count), timeoutMs);
    if (source->Stopped()) return WaitStopped;
    std::vector<pollfd> all(fds, fds + count);
    int stopFds[2];
    const int stops = source->Descriptors(stopFds);
    for (int i = 0; i < stops; ++i) all.push_back({stopFds[i], POLLIN, 0});
    const int ready = poll(all.data(), all.size(), timeoutMs);
    if (ready <= 0) return ready;
    int mine = 0;
    for (int i = 0; i < count; ++i) {
        fds[i].revents = all[i].revents;
        if (all[i].revents != 0) ++mine;
    }
    bool woken = false;
    for (int i = 0; i < stops; ++i) woken = woken || all[count + i].revents != 0;
    if (woken && source->Stopped()) return WaitStopped;
    return mine;
}

}  // namespace velmoria
