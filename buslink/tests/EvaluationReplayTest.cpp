#include "kvtest/HeldFields.h"
#include "ReplayHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace buslink;
using namespace buslink::test;

namespace {

std::string demoDiagram()
{
    const std::filesystem::path tests = std::filesystem::path(KV_TEST_DATA_DIR).parent_path();
    return (tests.parent_path().parent_path() / "examples" / "demo" / "Demo.bws").string();
}

// The demo layout with automatic signals on and two locos in the list.
struct DemoRig : ReplayHarness {
    DemoRig()
    {
        loadFile(demoDiagram(), {makeLoco("V200", 37), makeLoco("BR01", 38)});
        settings.autoSignals = true;
    }
    int state(int block) { return layout.blocks[size_t(block)].state; }
};

} // namespace

TEST(DemoReplay, LayoutLoadsIntoTheIndex)
{
    DemoRig rig;
    ASSERT_EQ(rig.index.count(1, 10, 0), 1);
    EXPECT_EQ(rig.index.cell(1, 10, 0).front().kind, KindBlock);
    EXPECT_EQ(rig.index.cell(1, 12, 4).front().number, 5);    // W5
    EXPECT_EQ(rig.index.cell(1, 13, 2).front().kind, KindTurnoutFeedback);
    EXPECT_EQ(rig.index.cell(1, 51, 0).front().kind, KindDetectorFirst);
    EXPECT_EQ(rig.index.cell(0, 37, 0).front().kind, KindLocoEntry);
    auto rows = rig.workerCommand(38, 0, 0, 1, 0, 0);
    EXPECT_GT(rows.size(), 81u - 1u);
}

TEST(DemoReplay, TrainEntersTheStationAndLeaves)
{
    DemoRig rig;
    // Blocks 3 (entry west) then 1 (track 1) occupied, then 3 free again. Track 1 is guarded
    // by P1 (type 4 on bits 4 and 5, inverted): HP0 is both bits set (its aspect 2).
    ASSERT_TRUE(rig.setBit(1, 10, 3, true));
    EXPECT_EQ(rig.state(3), 1);
    ASSERT_TRUE(rig.setBit(1, 10, 1, true));
    EXPECT_EQ(rig.state(1), 1);
    EXPECT_EQ(rig.layout.signals[3].aspect, 2);
    EXPECT_EQ(rig.image(1, 20) & 0x18, 0x18);
    ASSERT_TRUE(rig.setBit(1, 10, 3, false));
    EXPECT_EQ(rig.state(3), 0);
    EXPECT_EQ(rig.state(1), 1);
    EXPECT_TRUE(rig.drawer.drew("block 3 colour 1"));
    EXPECT_EQ(rig.bus.bytes[1][20] & 0x18, 0x18);

    // Track 1 free again: P1 shows HP1 (its aspect 3, the second bit alone).
    ASSERT_TRUE(rig.setBit(1, 10, 1, false));
    EXPECT_EQ(rig.state(1), 0);
    EXPECT_EQ(rig.layout.signals[3].aspect, 3);
    EXPECT_EQ(rig.image(1, 20) & 0x18, 0x10);
    rig.drain();
    EXPECT_EQ(rig.bus.bytes[1][20] & 0x18, 0x10);
    // Every byte the desk saw change went to the network clients.
    EXPECT_FALSE(rig.desk.net.empty());
}

TEST(DemoReplay, CoupledTurnoutsFollowOnTheSameByte)
{
    DemoRig rig;
    ASSERT_TRUE(rig.fromBus(1, 12, 0x10));   // W5 diverging
    EXPECT_EQ(rig.layout.turnouts[5].shownPosition, 1);
    EXPECT_EQ(rig.layout.turnouts[2].shownPosition, 1);
    auto q = rig.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].value, 0x12);
    rig.drain();
    EXPECT_EQ(rig.bus.bytes[1][12], 0x12);
    EXPECT_EQ(rig.image(1, 12), 0x12);
    EXPECT_EQ(rig.layout.turnouts[2].shownPosition, 1);
    EXPECT_TRUE(rig.queued().empty());
}

TEST(DemoReplay, TurnoutWithFeedbackMovesOnlyWithItsFeedback)
{
    DemoRig rig;
    rig.settings.feedbackChecking = true;
    ASSERT_TRUE(rig.fromBus(1, 13, 0x04));   // W3 reports straight
    EXPECT_EQ(rig.layout.turnouts[3].shownPosition, 0);
    EXPECT_TRUE(rig.desk.logged("Weiche 003\\W3  - wurde von Extern gestellt -"));
    ASSERT_TRUE(rig.fromBus(1, 12, 0x04));   // its switching bit: logged only
    EXPECT_EQ(rig.layout.turnouts[3].shownPosition, 0);
    ASSERT_TRUE(rig.fromBus(1, 13, 0x00));
    EXPECT_EQ(rig.layout.turnouts[3].shownPosition, 1);
}

TEST(Replay, DependentWriteOnTheSamePageIsNotUndoneBeforeItIsSent)
{
    Fixture f;
    f.signal(1, 2, 1, 20, 1).partnerSignal = 2;
    f.signal(2, 2, 1, 21, 1);
    ReplayHarness rig;
    rig.load(f.layout);
    rig.bus.bytes[1][20] = 0x01;
    // Poll the whole line without sending: the queued partner byte must survive the reading
    // of its page, which still shows the old value.
    for (int pass = 0; pass < 20; ++pass)
        rig.link.PollSerialPorts();
    ASSERT_EQ(rig.image(1, 20), 0x01);
    EXPECT_EQ(rig.image(1, 21), 0x01);
    EXPECT_EQ(rig.queued().size(), 1u);
    EXPECT_EQ(rig.layout.signals[2].aspect, 1);
    // Sent and confirmed (a reading of its page shows it), a later change from outside is
    // taken again.
    rig.drain();
    for (int pass = 0; pass < 20; ++pass)
        rig.link.PollSerialPorts();
    rig.tick(kEchoLockMs + 1);
    ASSERT_TRUE(rig.fromBus(1, 21, 0x00));
    EXPECT_EQ(rig.layout.signals[2].aspect, 0);
}

TEST(Replay, TraceShowsTheReadingItsEvaluationAndTheWriteSent)
{
    Fixture f;
    f.block(1, 1, 10, 1, "G1");
    f.signal(1, 2, 1, 20, 1, "A1").block = 1;
    ReplayHarness rig;
    rig.load(f.layout);
    rig.settings.autoSignals = true;
    kvtest::held(rig.layout.signals[1].aspect) = 1;
    rig.clock.set(5000);
    rig.reporter.trace = true;
    rig.desk.traceFile = true;
    ASSERT_TRUE(rig.fromBus(1, 10, 0x01));
    rig.drain();
    EXPECT_EQ(rig.reporter.traceLines,
              (std::vector<std::string>{"00005000 - 12:34:56 -  Vom Bus.   Com: 2, Bus: 1, Adr: 010, Daten: 00000001",
                                        "00005000 - 12:34:56 -  Zum Bus.   Com: 2, Bus: 1, Adr: 020, Daten: 00000000"}));
    EXPECT_EQ(rig.desk.trace[0], "00005000 - 12:34:56 -  Auswertung:  Bit 0 = 1.   Objekt:  Block 001 (G1)");
    EXPECT_EQ(rig.bus.written.size(), 1u);
}
