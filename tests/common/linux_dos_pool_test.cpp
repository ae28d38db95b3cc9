/*
 * Checks that a WorkPool runs all work handed to it and keeps its thread count within limits, both
 * through SpreadWork, which cuts a range into parts, and through single submitted tasks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "work_pool.hpp"

namespace {

TEST(WorkPoolTest, SpreadWorkCoversEveryItemOnce) {
    struct Case {
        unsigned Threads;
        std::size_t Count;
        std::size_t Part;
    };
    // The counts sit around the part size: with 65 items and parts of 64, a lost remainder would
    // leave seen[64] at 0.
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
        // The inner scope ends the pool before the count is read; done lives outside it because
        // the queued tasks hold a reference to it.
        WorkPool pool(2);
        for (int i = 0; i < 100; ++i) pool.Submit([&] { done.fetch_add(1); });
    }
    EXPECT_EQ(done.load(), 100);
}

}  // namespace
