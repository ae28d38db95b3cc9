#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <string>
#include <vector>

#include "linux/dos/work_pool.hpp"

using namespace velmoria;

namespace {

TEST(WorkPoolTest, SpreadWorkCoversEveryItemOnce) {
    struct Case {
        unsigned Threads;
        std::size_t Count;
        std::size_t Part;
    };
    const Case cases[] = {{1, 1000, 64}, {4, 0, 64}, {4, 1, 64}, {4, 64, 64}, {4, 65, 64}, {8, 100000, 64},
                          {3, 1000, 1}};
    for (const Case& c : cases) {
        WorkPool pool(c.Threads);
        std::vector<std::atomic<int>> seen(c.Count);
        SpreadWork(pool, c.Count, c.Part, [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) seen[i].fetch_add(1);
        });
        for (std::size_t i = 0; i < c.Count; ++i) ASSERT_EQ(seen[i].load(), 1) << c.Count << " at " << i;
        EXPECT_LE(pool.Threads(), c.Threads);
    }
}

TEST(WorkPoolTest, IsBoundedAndFinishesWhatWasGivenBeforeItGoes) {
    EXPECT_LE(WorkPool().Threads(), WorkPool::MaxThreads);
    EXPECT_GE(WorkPool().Threads(), 1u);
    EXPECT_EQ(WorkPool(64).Threads(), WorkPool::MaxThreads);
    std::atomic<int> done{0};
    {
        WorkPool pool(2);
        for (int i = 0; i < 100; ++i) pool.Submit([&] { done.fetch_add(1); });
    }
    EXPECT_EQ(done.load(), 100);
}

// The program's thread keeps its own mask; the workers block every signal
// that comes from outside, and none that a thread's own fault raises.
TEST(WorkPoolTest, WorkersTakeNoAsynchronousSignal) {
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    std::string workerBlocked;
    {
        WorkPool pool(2);
        pool.Submit([&] {
            sigset_t mask;
            pthread_sigmask(SIG_SETMASK, nullptr, &mask);
            for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGWINCH, SIGCHLD, SIGTSTP, SIGCONT, SIGUSR1,
                          SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
                workerBlocked += sigismember(&mask, s) ? '1' : '0';
            }
        });
    }
    EXPECT_EQ(workerBlocked, "11111111110000");
    sigset_t after;
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    for (int s = 1; s < NSIG; ++s) EXPECT_EQ(sigismember(&after, s), sigismember(&before, s)) << "signal " << s;
}

}  // namespace
