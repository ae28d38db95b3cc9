// The terminal input source's waits, on a scripted clock: a sleep takes no
// real time, it moves the clock. Keys come through a real pipe.
#include "linux/terminal/terminal_input.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace velmoria;

namespace {

using Clock = std::chrono::steady_clock;

// Starts 300 ms into a wall-clock second.
class ScriptedClock : public WaitClock {
public:
    Clock::time_point Now() override { return Clock::time_point(std::chrono::milliseconds(ms_)); }
    int WallMillisecond() override { return static_cast<int>((WallMs()) % 1000); }
    int Poll(pollfd* fds, int count, int timeoutMs) override {
        const int ready = poll(fds, static_cast<nfds_t>(count), 0);
        if (ready != 0) return ready;
        if (timeoutMs > 0) {
            ms_ += timeoutMs;
            Sleeps.push_back({timeoutMs, WallMs()});
        }
        return 0;
    }
    long long WallMs() const { return ms_ - Start + 300; }
    void Pass(int ms) { ms_ += ms; }

    struct Sleep {
        int Ms;
        long long EndWallMs;
    };
    std::vector<Sleep> Sleeps;

private:
    static constexpr long long Start = 1000000;
    long long ms_ = Start;
};

class QuietPasses : public WaitPasses {
public:
    void Service() override { ++Services; }
    void Woken() override {}
    bool KeysDropped() override { return false; }
    bool Interrupted() override { return false; }
    int LongestSleepMs() override { return Longest; }
    int Longest = -1;
    int Services = 0;
};

// A program polling the keyboard on a scripted clock.
class InputTest : public ::testing::Test {
protected:
    InputTest() {
        if (pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
        input_ = std::make_unique<TerminalInput>(pipe_[0], -1, KeyDecoder(), -1, clock_);
    }
    ~InputTest() override {
        close(pipe_[0]);
        close(pipe_[1]);
    }
    void Type(const char* bytes) {
        ASSERT_EQ(write(pipe_[1], bytes, strlen(bytes)), static_cast<ssize_t>(strlen(bytes)));
    }
    // One pass of a program polling the keyboard as the console does.
    bool KeyTest() { return input_->WaitKey(2, passes_); }
    // Passes until the clock has run so far; false if a key came.
    bool IdleUntil(long long wallMs) {
        while (clock_.WallMs() < wallMs)
            if (KeyTest()) return false;
        return true;
    }

    int pipe_[2] = {-1, -1};
    ScriptedClock clock_;
    QuietPasses passes_;
    std::unique_ptr<TerminalInput> input_;
};

// menu's status corner reads the clock every 502 passes (102 with /G) and
// draws it when its text changed.
class ClockInTheCorner : public InputTest, public ::testing::WithParamInterface<int> {};

TEST_F(InputTest, AnIdleLoopBurstsThenSleepsUntilTheNextSecond) {
    input_->ScreenChanged();
    while (!input_->LongSleeping()) ASSERT_FALSE(KeyTest());
    EXPECT_GE(clock_.WallMs(), 300 + LongSleepAfterMs);
    EXPECT_LT(clock_.WallMs(), 300 + LongSleepAfterMs + 10);
    // The burst: key tests answer at once.
    clock_.Sleeps.clear();
    int passes = 1;
    while (clock_.Sleeps.empty()) {
        ASSERT_FALSE(KeyTest());
        ++passes;
    }
    EXPECT_EQ(passes, LongSleepBurst);
    ASSERT_EQ(clock_.Sleeps.size(), 1u);
    EXPECT_EQ(clock_.Sleeps[0].EndWallMs, 1001);
    // And so on, once a second.
    ASSERT_TRUE(IdleUntil(10000));
    for (const auto& sleep : clock_.Sleeps) EXPECT_EQ(sleep.EndWallMs % 1000, 1) << sleep.Ms;
    EXPECT_EQ(clock_.Sleeps.size(), 10u);
}

TEST_F(InputTest, BeforeTheScreenHasStoodStillWaitsAreGatheredAsUsual) {
    input_->ScreenChanged();
    ASSERT_TRUE(IdleUntil(300 + LongSleepAfterMs - 10));
    EXPECT_FALSE(input_->LongSleeping());
    for (const auto& sleep : clock_.Sleeps) EXPECT_EQ(sleep.Ms, 10);
}

// Where the terminal must be looked at (its size, the lock keys' lights)
// the sleep is cut into pieces with one pass between them; the burst comes
// with the second.
TEST_F(InputTest, ACappedSleepGoesOnAfterOnePass) {
    passes_.Longest = 100;
    ASSERT_TRUE(IdleUntil(1100));
    ASSERT_TRUE(input_->LongSleeping());
    clock_.Sleeps.clear();
    int passes = 0;
    while (clock_.WallMs() < 2001) {
        ASSERT_FALSE(KeyTest());
        ++passes;
    }
    // From 1101: nine sleeps of 100 ms, each after one pass.
    ASSERT_EQ(clock_.Sleeps.size(), 9u);
    for (const auto& sleep : clock_.Sleeps) EXPECT_EQ(sleep.Ms, 100);
    EXPECT_EQ(clock_.Sleeps.back().EndWallMs, 2001);
    EXPECT_EQ(passes, 9);
    passes = 0;
    while (clock_.Sleeps.size() == 9) {
        ASSERT_FALSE(KeyTest());
        ++passes;
    }
    EXPECT_EQ(passes, LongSleepBurst);
}

TEST_F(InputTest, AScreenChangeInABurstStartsTheSleep) {
    ASSERT_TRUE(IdleUntil(1500));
    ASSERT_TRUE(input_->LongSleeping());
    clock_.Sleeps.clear();
    for (int i = 0; i < 100; ++i) ASSERT_FALSE(KeyTest());
    EXPECT_TRUE(clock_.Sleeps.empty());
    input_->ScreenChanged();
    ASSERT_FALSE(KeyTest());
    ASSERT_EQ(clock_.Sleeps.size(), 1u);
    EXPECT_EQ(clock_.Sleeps[0].EndWallMs, 3001);
    EXPECT_TRUE(input_->LongSleeping());
}

TEST_F(InputTest, InputEndsLongSleepAtOnce) {
    ASSERT_TRUE(IdleUntil(2000));
    ASSERT_TRUE(input_->LongSleeping());
    Type("a");
    EXPECT_TRUE(KeyTest());
    EXPECT_FALSE(input_->LongSleeping());
    EXPECT_EQ(input_->Pop().Ascii, 'a');
    // Typing goes on as before: a lone ESC still waits for the rest of a
    // sequence, and the waits are gathered as usual.
    clock_.Sleeps.clear();
    Type("\x1b");
    EXPECT_FALSE(KeyTest());
    clock_.Pass(EscapeDelayMs);
    EXPECT_TRUE(KeyTest());
    EXPECT_EQ(input_->Pop().Ascii, 0x1B);
    EXPECT_FALSE(input_->LongSleeping());
    for (const auto& sleep : clock_.Sleeps) EXPECT_LE(sleep.Ms, 10);
}

// The drawn clock changes every second.
TEST_P(ClockInTheCorner, ChangesEverySecond) {
    const int period = GetParam();
    std::vector<long long> drawnAt;
    long long shown = -1;
    int count = 0;
    while (clock_.WallMs() < 20000) {
        if (++count > period) {
            count = 0;
            if (clock_.WallMs() / 1000 != shown) {
                shown = clock_.WallMs() / 1000;
                drawnAt.push_back(clock_.WallMs());
                input_->ScreenChanged();
            }
        }
        ASSERT_FALSE(KeyTest());
    }
    ASSERT_EQ(drawnAt.size(), 20u);
    // Each second's clock is drawn as the second begins.
    for (size_t i = 1; i < drawnAt.size(); ++i) {
        EXPECT_EQ(drawnAt[i] / 1000, static_cast<long long>(i)) << drawnAt[i];
        EXPECT_LT(drawnAt[i] % 1000, 10) << drawnAt[i];
    }
    // Woken about once a second once the screen stood still.
    EXPECT_LE(clock_.Sleeps.size(), 20u + (300 + LongSleepAfterMs) / 10);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutG, ClockInTheCorner, ::testing::Values(502, 102));

}  // namespace
