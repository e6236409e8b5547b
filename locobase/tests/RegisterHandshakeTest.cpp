/*
 * Drives RegisterHandshake with a fake bus and a fake clock, so every wait is exact. start() makes
 * the opening writes, and each step() moves on at most one state, judged by the register values
 * and the time. The tests play the station by ignoring a register or changing its value, then
 * compare all writes in order.
 */
#include "FakeThrottleBus.h"

#include "locobase/RegisterHandshake.h"

#include <gtest/gtest.h>

using namespace locobase;
using namespace locobase::test;
using State = RegisterHandshake::State;
using Writes = std::vector<FakeThrottleBus::Write>;

namespace {

TEST(RegisterHandshakeTest, AStationThatNeverArmsEndsItAfterOneSecond)
{
    platform::FakeClock clock;
    FakeThrottleBus bus;
    bus.ignored = {106};
    RegisterHandshake handshake(bus, clock);
    ASSERT_TRUE(handshake.start());
    EXPECT_FALSE(handshake.start());   // running: not entered twice
    // The limit is inclusive: 999 ms still waits, 1000 ms ends it.
    clock.advance(999);
    EXPECT_EQ(handshake.step(), State::Armed);
    clock.advance(1);
    EXPECT_EQ(handshake.step(), State::TimedOut);
    EXPECT_EQ(bus.writes, (Writes{{106, 32}, {104, 1}, {105, 1}}));
    EXPECT_EQ(bus.values[104], 1);
    EXPECT_EQ(bus.values[105], 1);
}

TEST(RegisterHandshakeTest, AWillingStationRunsItToTheEnd)
{
    platform::FakeClock clock;
    FakeThrottleBus bus;
    RegisterHandshake handshake(bus, clock);
    handshake.start();
    EXPECT_EQ(handshake.step(), State::Pause);
    clock.advance(999);
    EXPECT_EQ(handshake.step(), State::Pause);
    clock.advance(1);
    EXPECT_EQ(handshake.step(), State::Taken);
    EXPECT_EQ(handshake.step(), State::Taken);   // 106 bit 7 still set
    // 160 is 128 + 32, so going back to 32 clears just bit 7, which Taken waits for.
    bus.values[106] = 32;                        // the station took the registers
    EXPECT_EQ(handshake.step(), State::Cleared);
    EXPECT_EQ(handshake.step(), State::Closing);
    EXPECT_EQ(handshake.step(), State::Done);
    EXPECT_EQ(bus.writes, (Writes{{106, 32}, {104, 1}, {105, 1}, {106, 160}, {104, 0}, {105, 0}, {106, 0}}));
    EXPECT_TRUE(handshake.start());   // may run again
}

} // namespace
