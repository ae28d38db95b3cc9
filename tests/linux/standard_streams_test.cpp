#include "linux/standard_streams.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmoria;

namespace {

// In a child, so the test's own limit stays as it is.
rlimit LimitAfterRaise(rlimit start) {
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
        rlimit now{};
        if (setrlimit(RLIMIT_NOFILE, &start) == 0) {
            RaiseDescriptorLimit();
            getrlimit(RLIMIT_NOFILE, &now);
        }
        (void)!write(channel[1], &now, sizeof now);
        _exit(0);
    }
    close(channel[1]);
    rlimit now{};
    EXPECT_EQ(read(channel[0], &now, sizeof now), static_cast<ssize_t>(sizeof now));
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return now;
}

TEST(DescriptorLimitTest, TheSoftLimitGoesUpToTheHardOne) {
    rlimit start{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &start), 0);
    if (start.rlim_max == RLIM_INFINITY || start.rlim_max <= 64) GTEST_SKIP() << "no finite hard limit above 64";
    struct Case {
        rlim_t Soft, Hard;
    };
    for (const Case& c : {Case{64, start.rlim_max}, Case{64, 64}, Case{64, 200}}) {
        const rlimit after = LimitAfterRaise({c.Soft, c.Hard});
        EXPECT_EQ(after.rlim_cur, c.Hard) << c.Soft << " " << c.Hard;
        EXPECT_EQ(after.rlim_max, c.Hard);
    }
}

}  // namespace
