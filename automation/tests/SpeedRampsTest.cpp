/*
 * Checks how speed ramps turn a target speed into timed bus output, using the LocoDriveTest
 * fixture under its own suite name. A test sets up the fake bus, registers a target or a
 * decoupling run, and moves the fake clock with runFor or by advancing it and calling
 * RunSpeedRamps. It then compares the recorded traffic: targets given with kNoSlot and 0 show up
 * as bytes in bus.writes, slot locos as entries in bus.commands. Values and intervals are both
 * compared, so a change of pace fails here as well.
 */
#include "LocoDriveFixture.h"

namespace automation::test {
namespace {

using SpeedRampsTest = LocoDriveTest;

// The ramp bytes written, with the interval since the previous one.
std::vector<std::pair<int, int64_t>> steps(const std::vector<Written> &writes)
{
    std::vector<std::pair<int, int64_t>> out;
    // The first write has no predecessor and gets interval 0, so the first pair of an expected
    // list checks only its value.
    for (size_t i = 0; i < writes.size(); ++i)
        out.push_back({writes[i].value, i == 0 ? 0 : writes[i].at - writes[i - 1].at});
    return out;
}

TEST_F(SpeedRampsTest, Sx1DelayBelowTwoStepsEvery84MsAndStoresTwo)
{
    for (int delay : {0, 1}) {
        SCOPED_TRACE(delay);
        // Both rounds share one fixture, so the recorded writes and the loco's byte must be reset
        // before the second delay is tried.
        bus.writes.clear();
        bus.image[{0, 20}] = 0;
        ramps.SetLocoSpeedTarget(20, 3, delay, kNoSlot, 0);
        ramps.RunSpeedRamps();
        ASSERT_EQ(ramps.ramps().size(), 1u);
        // The raised delay sets the pace: 2 at 42 ms per unit gives the 84 ms below, just as delay
        // 10 gives 420 ms in the next test.
        EXPECT_EQ(ramps.ramps()[0].delay, 2);
        runFor(1000);
        EXPECT_EQ(steps(bus.writes), (std::vector<std::pair<int, int64_t>>{{1, 0}, {2, 84}, {3, 84}}));
        EXPECT_TRUE(ramps.ramps().empty());
    }
}

TEST_F(SpeedRampsTest, Sx1RampDownKeepsDirectionLightAndHorn)
{
    // The low five bits hold the speed, here 31, and the top three must survive each step: 0xFF
    // becomes 0xFE first and 0xE0 last.
    bus.image[{0, 20}] = 0xE0 | 31;
    ramps.SetLocoSpeedTarget(20, 0, 10, kNoSlot, 0);
    runFor(31 * 420 + 500);
    // This has to be an ASSERT: with more than 31 writes, the unsigned 30 - i in the loop would
    // wrap around.
    ASSERT_EQ(bus.writes.size(), 31u);
    for (size_t i = 0; i < bus.writes.size(); ++i) {
        EXPECT_EQ(bus.writes[i].value, 0xE0 | int(30 - i));
        if (i > 0)
            EXPECT_EQ(bus.writes[i].at - bus.writes[i - 1].at, 420);
    }
    EXPECT_TRUE(ramps.ramps().empty());
}

TEST_F(SpeedRampsTest, DccSlotLocoNeverRestsOnStepOne)
{
    bus.slots[3].format = 3;
    ramps.SetLocoSpeedTarget(100, 10, 5, 3, 3);
    runFor(2000);
    // Target 10 goes out as 11 because value 1 is skipped: the first step from standstill sends 2,
    // and the way down below goes from 2 straight to 0.
    EXPECT_EQ(bus.speedsSent(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    for (size_t i = 1; i < bus.commands.size(); ++i)
        EXPECT_EQ(bus.commands[i].at - bus.commands[i - 1].at, 85);
    bus.commands.clear();
    ramps.SetLocoSpeedTarget(100, 0, 5, 3, 3);
    runFor(2000);
    EXPECT_EQ(bus.speedsSent(), (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 0}));
}

TEST_F(SpeedRampsTest, Sx2SlotLocoPace)
{
    bus.slots[5].format = 4;
    // Unlike the direct bus ramp, delay 0 is not raised here: the whole target goes out in a
    // single command.
    ramps.SetLocoSpeedTarget(4711, 20, 0, 5, 1);
    runFor(200);
    EXPECT_EQ(bus.speedsSent(), (std::vector<int>{20}));

    bus.commands.clear();
    ramps.SetLocoSpeedTarget(4711, 29, 1, 5, 1);
    runFor(200);
    // Delay 1 moves in strides of three from the 20 reached above, 34 ms apart.
    EXPECT_EQ(bus.speedsSent(), (std::vector<int>{23, 26, 29}));
    EXPECT_EQ(bus.commands[1].at - bus.commands[0].at, 34);
}

TEST_F(SpeedRampsTest, SecondTargetKeepsTheTiming)
{
    ramps.SetLocoSpeedTarget(20, 10, 10, kNoSlot, 0);
    ramps.RunSpeedRamps();   // step 1, next due in 420 ms
    clock.advance(100);
    // The new target replaces the one in the existing ramp, and the due time set by the first step
    // stays, so the pass at 100 ms must not write.
    ramps.SetLocoSpeedTarget(20, 0, 3, kNoSlot, 0);
    ASSERT_EQ(ramps.ramps().size(), 1u);
    EXPECT_EQ(ramps.ramps()[0].target, 0);
    ramps.RunSpeedRamps();
    EXPECT_EQ(bus.writes.size(), 1u);   // still waiting for the old interval
    // 100 + 320 reaches the 420 ms set by the old delay of 10.
    clock.advance(320);
    ramps.RunSpeedRamps();
    ASSERT_EQ(bus.writes.size(), 2u);
    EXPECT_EQ(bus.writes[1].value, 0);
}

TEST_F(SpeedRampsTest, TakeoverOfAThrottleRampClearsTheThrottlesReference)
{
    ramps.SetLocoSpeedTarget(20, 10, 10, kNoSlot, 0);
    // ramps() is read-only, so the cast plants a throttle number to make this look like a ramp a
    // throttle started; 0 means none.
    const_cast<SpeedRamp &>(ramps.ramps()[0]).throttle = 2;
    ramps.SetLocoSpeedTarget(20, 5, 10, kNoSlot, 0);
    EXPECT_EQ(ramps.ramps()[0].throttle, 0);
    EXPECT_EQ(throttles.calls, (std::vector<std::string>{"taken 2"}));
}

TEST_F(SpeedRampsTest, FinishedThrottleRampGoesToTheThrottle)
{
    // The loco already runs at the target, so a single pass is enough to finish the ramp.
    bus.image[{0, 20}] = 5;
    ramps.SetLocoSpeedTarget(20, 5, 2, kNoSlot, 0);
    const_cast<SpeedRamp &>(ramps.ramps()[0]).throttle = 1;
    ramps.RunSpeedRamps();
    EXPECT_TRUE(ramps.ramps().empty());
    EXPECT_EQ(throttles.calls, (std::vector<std::string>{"finished 1"}));
}

TEST_F(SpeedRampsTest, SlotStepMakesTheThrottleOnTheSlotItsOwner)
{
    bus.slots[3].format = 4;
    throttles.onSlot = 2;
    ramps.SetLocoSpeedTarget(4711, 3, 5, 3, 1);
    ramps.RunSpeedRamps();
    EXPECT_EQ(bus.slotOwner[3], 2);
    ASSERT_EQ(bus.commands.size(), 1u);
    EXPECT_EQ(bus.commands[0].owner, 2);
    EXPECT_EQ(throttles.calls, (std::vector<std::string>{"shown 2 1"}));
}

TEST_F(SpeedRampsTest, RampWithoutSlotFindsTheRegisteredSlotOrWaits)
{
    bus.slots[7].format = 4;
    ramps.SetLocoSpeedTarget(4711, 4, 0, kNoSlot, 1);
    ramps.RunSpeedRamps();
    EXPECT_TRUE(bus.commands.empty());
    EXPECT_EQ(ramps.ramps()[0].dueTick, clock.nowMs() + 500);
    EXPECT_EQ(bus.delayedServed, 0);   // the pass ended at the waiting ramp

    // The slot is looked up by address and the last argument given to SetLocoSpeedTarget.
    // Registering it does not shorten the wait: nothing is sent at 499 ms, and the command follows
    // once 500 ms have passed.
    bus.registered[{4711, 1}] = 7;
    runFor(499);
    EXPECT_TRUE(bus.commands.empty());
    runFor(2);
    ASSERT_EQ(bus.commands.size(), 1u);
    EXPECT_EQ(bus.commands[0].slot, 7);
    EXPECT_EQ(bus.commands[0].value, 4);
}

TEST_F(SpeedRampsTest, SwitchingOffRemovesOnlyUnownedRamps)
{
    ramps.SetLocoSpeedTarget(20, 10, 10, kNoSlot, 0);
    ramps.SetLocoSpeedTarget(21, 10, 10, kNoSlot, 0);
    const_cast<SpeedRamp &>(ramps.ramps()[1]).throttle = 1;
    commands.timetableSwitchedOff();
    ASSERT_EQ(ramps.ramps().size(), 1u);
    EXPECT_EQ(ramps.ramps()[0].address, 21);
}

TEST_F(SpeedRampsTest, DecouplingRunWritesItsSixteenBytes)
{
    bus.image[{0, 20}] = 0x40;   // standing, forwards, light on
    ramps.startDecouplingRun("Köf", 20, 0x40, false);
    // The sixteen bytes take 7900 ms in total, so 9000 ms also covers the removal of the finished
    // run.
    runFor(9000);
    // Bit 0x20 is set for the first five bytes, while the loco moves briefly at speeds 1 and 2.
    // Bit 0x80 flips only at speed 0, then the speed climbs to 5 and falls again in the other
    // direction. The last byte restores the starting 0x40.
    const std::vector<std::pair<int, int64_t>> expected{
        {0x60, 0},    {0x61, 500},  {0x62, 1000}, {0x61, 1000}, {0xE0, 1000}, {0xC0, 1000},
        {0xC1, 500},  {0xC2, 300},  {0xC3, 300},  {0xC4, 300},  {0xC5, 300},  {0xC4, 500},
        {0xC3, 300},  {0xC2, 300},  {0xC1, 300},  {0x40, 300}};
    EXPECT_EQ(steps(bus.writes), expected);
    EXPECT_TRUE(ramps.decouplingRuns().empty());
}

TEST_F(SpeedRampsTest, EveryPassServesTheDelayedResets)
{
    ramps.RunSpeedRamps();
    ramps.RunSpeedRamps();
    EXPECT_EQ(bus.delayedServed, 2);
}

} // namespace
} // namespace automation::test
