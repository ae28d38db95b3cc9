#include "linux/terminal/terminal_signals.hpp"

#include <gtest/gtest.h>
#include <signal.h>

using namespace velmoria;

namespace {

// The termination acted on, whichever of two came first: a hang-up (the
// terminal is gone) over a termination (SIGTERM or a broken pipe) over an
// interrupt (Ctrl-Break).
TEST(TerminalSignals, PendingTerminationsRankHangUpOverTerminateOverInterrupt) {
    const struct {
        int First, Then, Acted;
    } cases[] = {
        {0, SIGINT, SIGINT},         {SIGINT, 0, SIGINT},
        {SIGINT, SIGTERM, SIGTERM},  {SIGTERM, SIGINT, SIGTERM},
        {SIGTERM, SIGHUP, SIGHUP},   {SIGHUP, SIGTERM, SIGHUP},
        {SIGINT, SIGHUP, SIGHUP},    {SIGHUP, SIGINT, SIGHUP},
        {SIGINT, SIGINT, SIGINT},    {0, 0, 0},
        {SIGINT, SIGPIPE, SIGPIPE},  {SIGPIPE, SIGINT, SIGPIPE},
        {SIGPIPE, SIGTERM, SIGPIPE}, {SIGTERM, SIGPIPE, SIGTERM},
        {SIGPIPE, SIGHUP, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.First) + " then " + std::to_string(c.Then));
        EXPECT_EQ(StrongerTermination(c.First, c.Then), c.Acted);
    }
}

}  // namespace
