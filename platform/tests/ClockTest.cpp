#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Clock, SystemClockIsNeverZeroAndMonotonic)
{
    SystemClock clock;
    int64_t a = clock.nowMs();
    EXPECT_GT(a, 0);
    clock.sleepMs(5);
    int64_t b = clock.nowMs();
    EXPECT_GE(b, a + 4);
}

TEST(Clock, FakeClockMovesOnlyWhenTold)
{
    FakeClock clock(1);
    EXPECT_EQ(clock.nowMs(), 1);
    clock.sleepMs(250);
    EXPECT_EQ(clock.nowMs(), 251);
    // Tick arithmetic in 64 bits stays right past the 32-bit wrap of the old tick count.
    clock.set(int64_t(1) << 32);
    clock.advance(200);
    EXPECT_EQ(clock.nowMs() - (int64_t(1) << 32), 200);
}
