#include "buslinktest/LinkAccess.h"
#include "ReplayHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace buslink;
using namespace buslink::test;

namespace {

// The loco list: V200 (37, 5 km/h per step, horn), BR01 (38, 5 km/h per step), E10 (39,
// 10 km/h per step), Koef (40, electric coupling). A detecting block 9 on line 1.
struct LocoRig : ReplayHarness {
    LocoRig()
    {
        Fixture f;
        f.block(9, 1, 11, 1, "Wst");
        LocoView v200 = makeLoco("V200", 37);
        v200.hasHorn = true;
        v200.hornSound = "v200.wav";
        LocoView koef = makeLoco("Koef", 40);
        koef.electricCoupling = true;
        load(f.layout, {v200, makeLoco("BR01", 38), makeLoco("E10", 39, 10), koef});
    }
    // Throttle 1 takes V200 and follows the bus.
    void takeOnThrottle(int position, bool coupling = false, bool functionByte = false)
    {
        const LocoView &l = locos.list[size_t(position)];
        index.bindThrottle(1, 0, l.sxAddress, coupling, functionByte);
        locos.throttles[1].inUse = true;
        locos.throttles[1].loco = position;
        settings.regMask = 1u << 1;
    }
    // Traction row 1: V200 leads BR01 (reversed) and E10.
    void traction(bool speed, bool light)
    {
        TractionGroup g;
        g.active = true;
        g.leader = "V200";
        g.followers[0] = {"BR01", true, true};
        g.followers[1] = {"E10", true, false};
        g.followers[2] = {"Nobody", true, false};
        g.speed = speed;
        g.light = light;
        settings.traction.set(1, g);
    }
    LocoView &loco(int position) { return locos.list[size_t(position)]; }
};

} // namespace

TEST(ThrottleLoco, FollowingThrottleShowsTheByteWithoutANetworkMessage)
{
    LocoRig rig;
    rig.takeOnThrottle(0);
    ASSERT_TRUE(rig.fromBus(0, 37, 0x05));
    EXPECT_EQ(rig.locos.throttles[1].changedByBus, 1);
    EXPECT_EQ(rig.locos.throttles[1].speedShown, 1);
    EXPECT_TRUE(rig.desk.net.empty());
    EXPECT_EQ(rig.loco(0).runningSince, rig.clock.nowMs());

    // A throttle that does not follow the bus shows nothing; the running time still counts.
    rig.settings.regMask = 0;
    rig.tick(2000);
    ASSERT_TRUE(rig.fromBus(0, 37, 0x00));
    EXPECT_EQ(rig.locos.throttles[1].speedShown, 1);
    EXPECT_EQ(rig.loco(0).runTime1, 2);
    EXPECT_EQ(rig.loco(0).runningSince, 0);
}

// The desk's own loco bytes (throttle, timetable, routes) come back from the bus unchanged and
// are no change to evaluate: the run clock takes them when they are queued, and an echo of
// the same byte counts nothing twice.
TEST(LocoRunTime, TheDesksOwnWritesRunTheClock)
{
    LocoRig rig;
    rig.link.WriteLocoByte(38, 0x45);   // BR01 at step 5 with light
    EXPECT_EQ(rig.loco(1).runningSince, rig.clock.nowMs());
    rig.tick(150000);
    rig.fromBus(0, 38, 0x45);   // the bus reports the same byte back
    rig.link.WriteLocoByte(38, 0x47);
    rig.tick(20500);
    rig.link.WriteLocoByte(38, 0x00);
    EXPECT_EQ(rig.loco(1).runningSince, 0);
    EXPECT_EQ(rig.loco(1).runTime1, 170);
    EXPECT_EQ(rig.loco(1).runTime2, 170);
    // Bytes of addresses no loco has, and other lines, start nothing.
    rig.link.WriteLocoByte(50, 0x05);
    BusWrite other;
    other.line = 1, other.address = 39, other.value = 0x05;
    BusLinkTestAccess::queueWrite(rig.link, other);
    EXPECT_EQ(rig.loco(2).runningSince, 0);
}

TEST(ThrottleLoco, ByteAlreadyInTheImageGivesNoThrottleUpdate)
{
    LocoRig rig;
    rig.takeOnThrottle(0);
    buslink::BusLinkTestAccess::image(rig.link).set(0, 37, 0x05);
    rig.evaluator.evaluate(0, 37, 0x00, 0x05, 1);
    EXPECT_EQ(rig.locos.throttles[1].speedShown, 0);
    EXPECT_EQ(rig.locos.throttles[1].changedByBus, 0);
}

TEST(ThrottleLoco, FollowingMarksOfBothMasks)
{
    LocoRig rig;
    rig.settings.regMask = 1u << 2;
    rig.settings.regMask1 = 1u << 2;   // throttle 33
    EXPECT_FALSE(rig.evaluator.throttleFollowsBus(1));
    EXPECT_TRUE(rig.evaluator.throttleFollowsBus(2));
    EXPECT_TRUE(rig.evaluator.throttleFollowsBus(33));
    EXPECT_FALSE(rig.evaluator.throttleFollowsBus(-1));
}

TEST(ThrottleLoco, FunctionByteShowsTheIndicators)
{
    LocoRig rig;
    rig.takeOnThrottle(0, false, true);
    ASSERT_TRUE(rig.fromBus(0, 38, 0x01));
    EXPECT_EQ(rig.locos.throttles[1].functionsShown, 1);
    rig.locos.throttles[1].inUse = false;
    ASSERT_TRUE(rig.fromBus(0, 38, 0x00));
    EXPECT_EQ(rig.locos.throttles[1].functionsShown, 1);
}

TEST(ThrottleLoco, DirectionChangeRedrawsTheMarkerOfTheDetectedLoco)
{
    LocoRig rig;
    rig.takeOnThrottle(0);
    diagram::Block &b = rig.layout.blocks[9];
    b.detectedLoco = "V200";
    b.detectedAddress = 37;
    b.labelCount = 2;
    ASSERT_TRUE(rig.fromBus(0, 37, 0x20));
    EXPECT_EQ(rig.drawer.calls, (std::vector<std::string>{"marker 9 label 0 byte 32", "marker 9 label 1 byte 32", "refresh"}));
    // A speed change with it is met on a lower bit: no marker.
    rig.drawer.calls.clear();
    ASSERT_TRUE(rig.fromBus(0, 37, 0x03));
    EXPECT_TRUE(rig.drawer.calls.empty());
}

TEST(Decoupler, SwitchedOnIsClearedAfter8000MsUnlessSwitchedOffBefore)
{
    LocoRig rig;
    rig.takeOnThrottle(3, true);
    ASSERT_TRUE(rig.fromBus(0, 40, 0x80));
    ASSERT_EQ(rig.evaluator.delayedInputs().size(), 1u);
    rig.tick(7999);
    rig.cycle();
    EXPECT_TRUE(rig.queued().empty());
    rig.tick(1);
    rig.cycle();
    auto q = rig.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].value, 0x00);
    EXPECT_EQ(q[0].originTag, OriginDecouplerReset);
    EXPECT_EQ(rig.image(0, 40), 0x00);
    EXPECT_TRUE(rig.evaluator.delayedInputs().empty());

    // Switched off early: the pending reset is dropped.
    rig.drain();
    rig.tick(kEchoLockMs + 1);
    ASSERT_TRUE(rig.fromBus(0, 40, 0x80));
    ASSERT_TRUE(rig.fromBus(0, 40, 0x00));
    EXPECT_TRUE(rig.evaluator.delayedInputs().empty());

    // Switched on together with a speed change it is still reset.
    ASSERT_TRUE(rig.fromBus(0, 40, 0x85));
    EXPECT_EQ(rig.evaluator.delayedInputs().size(), 1u);
}

TEST(Decoupler, DelayedInputOfALocoNotOnAThrottle)
{
    LocoRig rig;
    rig.workerCommand(36, KindDelayedInput, 1, 0, 40, 7);
    ASSERT_TRUE(rig.fromBus(0, 40, 0x80));
    ASSERT_EQ(rig.evaluator.delayedInputs().size(), 1u);
    EXPECT_EQ(rig.evaluator.delayedInputs()[0].dueTick, rig.clock.nowMs() + kDecouplerResetMs);
    ASSERT_TRUE(rig.fromBus(0, 40, 0x81));   // bit 0 alone: not the decoupler
    EXPECT_EQ(rig.evaluator.delayedInputs().size(), 1u);
    ASSERT_TRUE(rig.fromBus(0, 40, 0x01));
    EXPECT_TRUE(rig.evaluator.delayedInputs().empty());
}

TEST(MultipleTraction, FollowersTakeTheLeadersStepDirectionAndLight)
{
    struct Case {
        bool speed, light;
        int leaderByte;
        int br01, e10;   // bytes written to the followers
    };
    // Leader at step 8 (40 km/h): BR01 has the same table, E10 runs 10 km/h per step (step 4).
    const Case cases[] = {
        {true, true, 0x48, 0x68, 0x44},
        {false, true, 0x48, 0x68, 0x48},
        {true, false, 0x48, 0x28, 0x04},
        {true, true, 0x60, 0x40, 0x60},   // leader stopped, reversed: followers stop
        {true, false, 0x28, 0x08, 0x24},  // leader reversed: BR01 (reversed) runs forward
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.leaderByte);
        LocoRig rig;
        rig.takeOnThrottle(0);
        rig.traction(c.speed, c.light);
        ASSERT_TRUE(rig.fromBus(0, 37, c.leaderByte));
        EXPECT_EQ(rig.image(0, 38), c.br01);
        EXPECT_EQ(rig.image(0, 39), c.e10);
        auto q = rig.queued();
        ASSERT_EQ(q.size(), 2u);
        EXPECT_EQ(q[0].originTag, OriginLocoByte);
        EXPECT_EQ(q[0].address, 38);
        EXPECT_EQ(q[1].address, 39);
    }
}

TEST(MultipleTraction, FollowerKeepsItsHornAndLightWithoutTheLightFlag)
{
    LocoRig rig;
    rig.takeOnThrottle(0);
    rig.traction(false, false);
    buslink::BusLinkTestAccess::image(rig.link).set(0, 38, 0xC0);
    rig.bus.bytes[0][38] = 0xC0;
    ASSERT_TRUE(rig.fromBus(0, 37, 0x03));
    EXPECT_EQ(rig.image(0, 38), 0xE3);   // horn and light kept, reversed, step 3
    TractionGroup off = rig.settings.traction.copy()[1];
    off.active = false;
    rig.settings.traction.set(1, off);
    rig.drain();
    ASSERT_TRUE(rig.fromBus(0, 37, 0x04));
    EXPECT_TRUE(rig.queued().empty());
}

// A follower without an SX1 address (an SX2 loco reads as address 0) or with one outside the
// loco bytes is never written: only the follower with a loco byte takes the leader's. The
// operation log tells it once, at the leader's first step, not at every step.
TEST(MultipleTraction, AFollowerWithoutALocoByteIsNeverWrittenAndToldOnce)
{
    for (const int address : {0, 112, 127, -1}) {
        SCOPED_TRACE(address);
        LocoRig rig;
        rig.loco(2).sxAddress = address;   // E10
        rig.takeOnThrottle(0);
        rig.traction(false, true);
        ASSERT_TRUE(rig.fromBus(0, 37, 0x48));
        const auto q = rig.queued();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].address, 38);
        if (address >= 0)
            EXPECT_EQ(rig.image(0, address), 0);
        rig.drain();
        rig.tick(kEchoLockMs + 1);
        ASSERT_TRUE(rig.fromBus(0, 37, 0x4A));
        const std::string told = "Mehrfachtraktion von " + rig.loco(0).name + ": " + rig.loco(2).name
            + " hat kein SX1-Lokbyte und fährt nicht mit";
        EXPECT_EQ(std::count(rig.desk.log.begin(), rig.desk.log.end(), told), 1) << ::testing::PrintToString(rig.desk.log);
    }
}

// The desk's own write of the leader's byte moves the followers as a write on the bus does,
// whichever part of the desk wrote it: the throttle (its byte evaluated as it is written), a
// speed ramp (queued only), the timetable (evaluated, no throttle on the loco). Each follower
// is written once.
TEST(MultipleTraction, TheDesksOwnWriteOfTheLeadersByteMovesTheFollowersOnce)
{
    struct Writer {
        const char *name;
        bool throttle;
        bool evaluated;
    };
    const Writer writers[] = {{"throttle", true, true}, {"ramp", false, false}, {"timetable", false, true}};
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        LocoRig rig;
        if (w.throttle)
            rig.takeOnThrottle(0);
        rig.traction(false, false);
        const BusWrite lead{0, 37, 0x48, w.throttle ? 11 : OriginLocoByte};
        if (w.evaluated)
            ASSERT_TRUE(rig.evaluator.writeAndEvaluate(lead));
        else
            rig.link.WriteLocoByte(37, 0x48);
        EXPECT_EQ(rig.image(0, 38), 0x28);   // BR01 reversed, step 8
        EXPECT_EQ(rig.image(0, 39), 0x08);
        const auto q = rig.queued();
        ASSERT_EQ(q.size(), 3u);
        EXPECT_EQ(q[0].address, 37);
        EXPECT_EQ(q[1].address, 38);
        EXPECT_EQ(q[2].address, 39);
    }
}

// A follower that leads a set of its own does not drive that set from the follower's write:
// two sets leading each other write each follower once and end.
TEST(MultipleTraction, SetsLeadingEachOtherEnd)
{
    LocoRig rig;
    rig.traction(false, false);
    TractionGroup back;
    back.active = true;
    back.leader = "BR01";
    back.followers[0] = {"V200", true, false};
    rig.settings.traction.set(2, back);
    rig.link.WriteLocoByte(37, 0x05);
    const auto q = rig.queued();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(rig.image(0, 37), 0x05);
    EXPECT_EQ(rig.image(0, 38), 0x25);
}

TEST(LocoEntry, LocoOnTheBusLeadsItsTractionPlaysTheHornAndCountsTime)
{
    LocoRig rig;
    rig.traction(false, false);
    ASSERT_TRUE(rig.fromBus(0, 37, 0x05));
    EXPECT_EQ(rig.image(0, 38), 0x25);
    EXPECT_EQ(rig.image(0, 39), 0x05);
    EXPECT_EQ(rig.loco(0).runningSince, rig.clock.nowMs());
    EXPECT_TRUE(rig.locos.sounds.empty());

    ASSERT_TRUE(rig.fromBus(0, 37, 0x85));
    EXPECT_EQ(rig.locos.sounds, std::vector<std::string>{"v200.wav"});
    ASSERT_TRUE(rig.fromBus(0, 37, 0x05));   // horn off: nothing played
    EXPECT_EQ(rig.locos.sounds.size(), 1u);
    rig.locos.sound = false;
    ASSERT_TRUE(rig.fromBus(0, 37, 0x85));
    EXPECT_EQ(rig.locos.sounds.size(), 1u);
    rig.locos.sound = true;
    rig.drain();
    rig.tick(kEchoLockMs + 1);   // the follower bytes written above are confirmed
    ASSERT_TRUE(rig.fromBus(0, 38, 0x80));   // BR01 has no horn sound
    EXPECT_EQ(rig.locos.sounds.size(), 1u);
}

TEST(RunningTime, StartsWithTheFirstSpeedStepAndStopsOnlyWhenTheByteIsZero)
{
    LocoRig rig;
    ASSERT_TRUE(rig.fromBus(0, 38, 0x40));   // light only: not running
    EXPECT_EQ(rig.loco(1).runningSince, 0);
    const int64_t start = rig.clock.nowMs();
    ASSERT_TRUE(rig.fromBus(0, 38, 0x41));
    EXPECT_EQ(rig.loco(1).runningSince, start);
    rig.tick(2500);
    ASSERT_TRUE(rig.fromBus(0, 38, 0x60));   // stopped, direction and light set: still counting
    EXPECT_EQ(rig.loco(1).runningSince, start);
    rig.tick(1000);
    ASSERT_TRUE(rig.fromBus(0, 38, 0x00));
    EXPECT_EQ(rig.loco(1).runningSince, 0);
    EXPECT_EQ(rig.loco(1).runTime1, 3);
    EXPECT_EQ(rig.loco(1).runTime2, 3);
}
