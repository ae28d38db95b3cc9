#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "linux/dos/work_pool.hpp"
#include "temp_tree.hpp"

using namespace velmoria;

namespace {

TEST(WorkPoolTest, SpreadWorkCoversEveryItemOnce) {
    struct Case {
        unsigned Threads;
        std::size_t Count;
        std::size_t Part;
    };
    const Case cases[] = {{1, 1000, 64}, {4, 0, 64},      {4, 1, 64},  {4, 64, 64},
                          {4, 65, 64},   {8, 100000, 64}, {3, 1000, 1}};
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

TEST(WorkPoolSize, QuotaTextsAndTheChoice) {
    struct QuotaCase {
        std::string CpuMax;
        std::optional<double> Cpus;
    };
    const QuotaCase quotas[] = {
        {"max 100000\n", std::nullopt}, {"200000 100000\n", 2.0},   {"150000 100000", 1.5},
        {"50000 100000\n", 0.5},        {"", std::nullopt},         {"100000", std::nullopt},
        {"0 100000", std::nullopt},     {"x 100000", std::nullopt}, {"100000 0", std::nullopt},
    };
    for (const QuotaCase& c : quotas) EXPECT_EQ(CpuMaxQuota(c.CpuMax), c.Cpus) << c.CpuMax;
    EXPECT_EQ(CfsQuota("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(CfsQuota("300000\n", "100000\n"), 3.0);

    struct ChoiceCase {
        unsigned Affinity;
        std::optional<double> Quota;
        unsigned Threads;
    };
    const ChoiceCase choices[] = {
        {15, std::nullopt, WorkPool::MaxThreads},
        {2, std::nullopt, 2},
        {15, 2.0, 2},
        {15, 1.5, 2},
        {15, 0.5, 1},
        {1, 4.0, 1},
        {0, std::nullopt, 1},
    };
    for (const ChoiceCase& c : choices) {
        EXPECT_EQ(PoolThreadsFor(c.Affinity, c.Quota), c.Threads) << c.Affinity << " CPUs";
    }
}

// The process's own cgroup may be unlimited while one above it is not, and a
// machine may have either version mounted.
TEST(WorkPoolSize, TheSmallestQuotaOnTheWayUpCounts) {
    TempTree tree;
    tree.File("a/cpu.max", "300000 100000\n");
    tree.File("a/b/cpu.max", "max 100000\n");
    tree.Dir("a/b/c");
    tree.File("unified/cpu.max", "max 100000\n");
    tree.File("cpu,cpuacct/cpu.cfs_quota_us", "-1\n");
    tree.File("cpu,cpuacct/cpu.cfs_period_us", "100000\n");
    tree.File("cpu,cpuacct/box/cpu.cfs_quota_us", "150000\n");
    tree.File("cpu,cpuacct/box/cpu.cfs_period_us", "100000\n");
    const std::string root = tree.Root();
    EXPECT_EQ(CgroupCpuQuota(root, "0::/a/b/c\n"), 3.0);
    EXPECT_EQ(CgroupCpuQuota(root, "0::/elsewhere\n"), std::nullopt);
    EXPECT_EQ(CgroupCpuQuota(root, "4:memory:/box\n2:cpu,cpuacct:/box\n0::/\n"), 1.5);
    EXPECT_EQ(CgroupCpuQuota(root, "2:cpuacct:/box\n0::/\n"), std::nullopt);
    EXPECT_EQ(CgroupCpuQuota(root, "2:cpu,cpuacct:/box\n0::/a/b\n"), 1.5);
    EXPECT_EQ(CgroupCpuQuota(root + "/none", "not a cgroup line"), std::nullopt);
}

// As under `taskset -c` with two CPUs: the pool takes the mask, not the
// machine's cores.
TEST(WorkPoolSize, APoolOnTwoCpusHasTwoThreads) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "the process may use only one CPU";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
        if (CPU_ISSET(cpu, &before)) CPU_SET(cpu, &two);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const unsigned threads = WorkPool().Threads();
    sched_setaffinity(0, sizeof before, &before);
    // Only a cgroup quota of one CPU makes it fewer.
    EXPECT_EQ(threads, std::min(2u, MachinePoolThreads()));
}

}  // namespace
