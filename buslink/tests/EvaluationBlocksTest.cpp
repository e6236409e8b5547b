#include "buslinktest/LinkAccess.h"
#include "kvtest/HeldFields.h"
#include "ReplayHarness.h"

#include <gtest/gtest.h>

using namespace buslink;
using namespace buslink::test;

namespace {

// Blocks 1 and 2 on bits 1 and 2 of line 1, address 10; block 3 at address 11 bit 1.
struct BlockRig : ReplayHarness {
    BlockRig()
    {
        Fixture f;
        f.block(1, 1, 10, 1, "G1");
        f.block(2, 1, 10, 2, "G2");
        f.block(3, 1, 11, 1, "G3");
        load(f.layout, {makeLoco("V200", 37), makeLoco("BR01", 38)});
    }
    diagram::Block &block(int n) { return layout.blocks[size_t(n)]; }
};

} // namespace

TEST(BlockOccupancy, EveryStateMovesWithinItsPairAndIsDrawnInItsColour)
{
    struct Case {
        int before;
        bool occupied;
        int after;
        int colour;
        const char *text;
    };
    const Case cases[] = {
        {0, true, 1, BlockBel, "Block: frei      -> belegt"},
        {1, true, 1, BlockBel, "Block: belegt -> belegt"},
        {2, true, 3, BlockBel, "Block: angefordert -> belegt + angefordert"},
        {3, true, 3, BlockBel, "Block: belegt + angefordert -> belegt + angefordert"},
        {4, true, 5, BlockBel, "Block: anfordert-req -> anfordert-req-belegt"},
        {5, true, 5, BlockBel, "Block: anfordert-req-belegt -> anfordert-req-belegt"},
        {0, false, 0, BlockFrei, "Block: frei -> frei"},
        {1, false, 0, BlockFrei, "Block: belegt -> frei"},
        {2, false, 2, BlockAngef, "Block: angefordert -> angefordert"},
        {3, false, 2, BlockAngef, "Block: angef + belegt -> angefordert"},
        {4, false, 4, BlockFrei, "Block: angefordert-req -> anforder-req"},
        {5, false, 4, BlockFrei, "Block: anforder-req-belegt -> anforder-req"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + (c.occupied ? " occupied" : " free"));
        BlockRig rig;
        if (!c.occupied) {
            ASSERT_TRUE(rig.fromBus(1, 10, 0x01));
        }
        kvtest::held(rig.block(1).state) = int8_t(c.before);
        rig.forget();
        ASSERT_TRUE(rig.fromBus(1, 10, c.occupied ? 0x01 : 0x00));
        EXPECT_EQ(rig.block(1).state, c.after);
        EXPECT_EQ(rig.drawer.calls, std::vector<std::string>{"block 1 colour " + std::to_string(c.colour)});
        const std::string head = c.occupied ? "Block 001  (1:010:1),  phy. bit = belegt -> "
                                            : "Block 001  (1:010:1),  phy. bit = frei      -> ";
        EXPECT_EQ(rig.desk.objectLog, std::vector<std::string>{head + c.text});
        EXPECT_EQ(rig.desk.net, (std::vector<NetMessage>{{21, 10, c.occupied ? 1 : 0, 0, 0}}));
    }
}

TEST(BlockOccupancy, UnchangedByteAndAddressesAbove111ProduceNothing)
{
    BlockRig rig;
    ASSERT_TRUE(rig.fromBus(1, 10, 0x01));
    rig.forget();
    rig.evaluator.EvaluateBusChange(1, 10, 0x01, 1);
    for (int a : {112, 120, 127})
        rig.evaluator.EvaluateBusChange(0, a, 0x80, 1);
    rig.evaluator.EvaluateBusChange(1, -1, 0x80, 1);
    rig.evaluator.EvaluateBusChange(9, 10, 0x80, 1);
    EXPECT_TRUE(rig.desk.net.empty());
    EXPECT_TRUE(rig.drawer.calls.empty());
    // 111 is still evaluated (a byte without objects only tells the network).
    rig.evaluator.EvaluateBusChange(2, 111, 5, 1);
    EXPECT_EQ(rig.desk.net, (std::vector<NetMessage>{{22, 111, 5, 0, 0}}));
    // Without notify the network hears nothing.
    rig.evaluator.EvaluateBusChange(2, 110, 5, 0);
    EXPECT_EQ(rig.desk.net.size(), 1u);
}

TEST(BlockOccupancy, TwoChangedBitsReactLowestFirst)
{
    BlockRig rig;
    ASSERT_TRUE(rig.fromBus(1, 10, 0x03));
    EXPECT_EQ(rig.drawer.calls, (std::vector<std::string>{"block 1 colour 3", "block 2 colour 3"}));
    EXPECT_EQ(rig.block(1).state, 1);
    EXPECT_EQ(rig.block(2).state, 1);
    ASSERT_TRUE(rig.fromBus(1, 10, 0x02));
    EXPECT_EQ(rig.block(1).state, 0);
    EXPECT_EQ(rig.block(2).state, 1);
}

TEST(BlockRelease, RequestedBlockReturnsToRequestedAndIsReleasedAtOnceWithoutTimer)
{
    BlockRig rig;
    kvtest::held(rig.block(1).state) = 2;
    kvtest::held(rig.block(1).releaseWhenFree) = 1;
    kvtest::held(rig.block(1).requestLoco) = "V200";
    rig.block(1).occupantLoco = "V200";
    rig.block(1).autoRunSpeedFlag = 1;
    ASSERT_TRUE(rig.fromBus(1, 10, 0x01));
    EXPECT_EQ(rig.block(1).state, 3);
    EXPECT_EQ(rig.block(1).autoRunSpeedFlag, 1);
    rig.forget();
    ASSERT_TRUE(rig.fromBus(1, 10, 0x00));
    EXPECT_EQ(rig.block(1).state, 0);
    EXPECT_TRUE(rig.block(1).requestLoco.empty());
    EXPECT_TRUE(rig.block(1).occupantLoco.empty());
    EXPECT_EQ(rig.block(1).autoRunSpeedFlag, 0);
    EXPECT_EQ(rig.drawer.calls, (std::vector<std::string>{"block 1 colour 2", "block 1 colour 1"}));
    EXPECT_EQ(rig.switching.calls,
              (std::vector<std::string>{"turnout holders 1 V200", "signal holder 1 V200"}));
}

TEST(BlockRelease, WithTimerTheReleaseIsScheduledAndTheBlockStaysRequested)
{
    BlockRig rig;
    rig.settings.fTimer = 3;
    kvtest::held(rig.block(1).state) = 3;
    kvtest::held(rig.block(1).releaseWhenFree) = 1;
    kvtest::held(rig.block(1).requestLoco) = "V200";
    ASSERT_TRUE(rig.fromBus(1, 10, 0x01));
    rig.forget();
    const int64_t now = rig.clock.nowMs();
    ASSERT_TRUE(rig.fromBus(1, 10, 0x00));
    EXPECT_EQ(rig.block(1).state, 2);
    EXPECT_EQ(rig.block(1).requestLoco, "V200");
    EXPECT_EQ(rig.switching.calls, std::vector<std::string>{"release 1 at " + std::to_string(now + 3000)});
}

TEST(BlockRelease, TentativeOrUnmarkedBlocksAreNotReleased)
{
    BlockRig rig;
    kvtest::held(rig.block(1).state) = 5;
    kvtest::held(rig.block(1).releaseWhenFree) = 1;
    kvtest::held(rig.block(2).state) = 3;   // requested but not marked for release
    ASSERT_TRUE(rig.fromBus(1, 10, 0x03));
    ASSERT_TRUE(rig.fromBus(1, 10, 0x00));
    EXPECT_EQ(rig.block(1).state, 4);
    EXPECT_EQ(rig.block(2).state, 2);
    EXPECT_TRUE(rig.switching.calls.empty());
}

TEST(AutoRun, OccupiedBlockOfTheRouteSetsTheSpeedOfItsRuns)
{
    struct Case {
        int blockSpeedStep, blockSpeed, blockFs, anfahrDel;
        int step, delay;
        const char *kmh;      // as the log line shows it
        int topSpeed = -1;    // from 0: V200 without its speed table, with this top speed
        int decoderAddress = 0; // above 0: V200 is not an SX1 loco, driven on this address
    };
    // V200 runs 5 km/h per step: 40 km/h -> step 8 (the first step above is 9), 90 -> 18.
    // Without its table a top speed of 155 km/h gives it the same 5 km/h per step; without a
    // top speed either, no km/h can be turned into a step and "BlockFs" is taken. The log
    // line gives the km/h the loco runs at on its step, by its table or its top speed.
    const Case cases[] = {
        {40, 90, 26, 10, 8, 10, "(40 KmH)"},
        {0, 90, 26, 10, 18, 10, "(90 KmH)"},
        {0, 0, 12, 10, 12, 10, "(60 KmH)"},
        {0, 0, 0, 10, 26, 10, "(130 KmH)"},
        {40, 90, 26, 0, 8, 7, "(40 KmH)"},   // no start delay set: the loco's own
        {40, 90, 26, 10, 8, 10, "(40 KmH)", 155},
        {0, 90, 26, 10, 18, 10, "(90 KmH)", 155},
        // A top speed of 60 km/h: 90 km/h are beyond it, the loco runs at its top step and speed.
        {0, 90, 26, 10, 31, 10, "(60 KmH)", 60},
        {40, 90, 26, 10, 20, 10, "(39 KmH)", 60},
        {40, 90, 20, 10, 20, 10, "", 0},
        {0, 90, 0, 10, 26, 10, "", 0},
        {0, 90, 26, 10, 18, 10, "(90 KmH)", -1, 1060},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " top speed " + std::to_string(c.topSpeed));
        BlockRig rig;
        rig.locos.list[0].ownDelay = 7;
        if (c.topSpeed >= 0) {
            rig.locos.list[0].speedTable = {};
            rig.locos.list[0].topSpeed = c.topSpeed;
        }
        const int address = c.decoderAddress > 0 ? c.decoderAddress : 37;
        if (c.decoderAddress > 0)
            rig.locos.decoderAddresses[0] = c.decoderAddress;
        rig.settings.blockSpeed = c.blockSpeed;
        rig.settings.blockFs = c.blockFs;
        rig.settings.anfahrDel = c.anfahrDel;
        kvtest::held(rig.block(1).route) = 5;
        rig.block(1).autoRunSpeedFlag = 1;
        rig.block(1).speedStep = int16_t(c.blockSpeedStep);
        rig.locos.runs = {{5, 2, "V200"}, {5, 1, "BR01"}, {6, 2, "BR01"}, {5, 3, "Nobody"}};
        ASSERT_TRUE(rig.fromBus(1, 10, 0x01));
        EXPECT_EQ(rig.locos.speedTargets, (std::vector<FakeLocos::SpeedTarget>{{0, address, c.step, c.delay}}));
        EXPECT_EQ(rig.locos.list[0].targetStep, c.step);
        // A run of a loco that is not in the list is passed over without a log line.
        EXPECT_EQ(rig.desk.log.size(), 1u);
        EXPECT_TRUE(rig.desk.logged("Lok-Autofahrt: V200(" + std::to_string(address) + "). Lok fahren auf Fahrstufe: "
                                    + std::to_string(c.step) + c.kmh + " über Block 001 mit Verz. "
                                    + std::to_string(c.delay)))
            << (rig.desk.log.empty() ? std::string() : rig.desk.log.back());
    }
}

TEST(AutoRun, NothingWithoutTheBlocksAutoRunFlagOrWhenFreed)
{
    BlockRig rig;
    kvtest::held(rig.block(1).route) = 5;
    rig.locos.runs = {{5, 2, "V200"}};
    ASSERT_TRUE(rig.fromBus(1, 10, 0x01));
    rig.block(1).autoRunSpeedFlag = 1;
    ASSERT_TRUE(rig.fromBus(1, 10, 0x00));
    EXPECT_TRUE(rig.locos.speedTargets.empty());
}

namespace {

// Signal 1 (type 2, one bit) on line 1 address 20 bit 1 guards block 1; signal 2 (type 4, two
// bits 3 and 4) guards block 2; signal 3 without address guards block 3.
struct AutoSignalRig : BlockRig {
    AutoSignalRig()
    {
        Fixture f;
        f.block(1, 1, 10, 1, "G1");
        f.block(2, 1, 10, 2, "G2");
        f.block(3, 1, 11, 1, "G3");
        f.signal(1, 2, 1, 20, 1).block = 1;
        f.signal(2, 4, 1, 20, 3).block = 2;
        f.signal(3, 2, 0, 0, 0).block = 3;
        load(f.layout);
        settings.autoSignals = true;
        // Both signals show HP1 on the bus as the test starts.
        bus.bytes[1][20] = 0x05;
        buslink::BusLinkTestAccess::image(link).set(1, 20, 0x05);
        kvtest::held(layout.signals[1].aspect) = 1;
        kvtest::held(layout.signals[2].aspect) = 1;
    }
};

} // namespace

TEST(AutoSignal, OccupiedBlockPutsItsSignalToHp0AndFreeToHp1)
{
    AutoSignalRig rig;
    ASSERT_TRUE(rig.fromBus(1, 10, 0x01));
    EXPECT_EQ(rig.layout.signals[1].aspect, 0);
    auto q = rig.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].line, 1);
    EXPECT_EQ(q[0].address, 20);
    EXPECT_EQ(q[0].value, 0x04);
    EXPECT_EQ(q[0].originTag, 0);
    EXPECT_EQ(rig.image(1, 20), 0x04);
    EXPECT_TRUE(rig.drawer.drew("signal 1"));
    // The write is not evaluated again: the signal is not logged as switched from the bus.
    for (const auto &line : rig.desk.objectLog)
        EXPECT_EQ(line.find("Signal"), std::string::npos) << line;

    ASSERT_TRUE(rig.fromBus(1, 10, 0x03));   // two-bit signal 2: pattern 00
    EXPECT_EQ(rig.layout.signals[2].aspect, 0);
    EXPECT_EQ(rig.image(1, 20), 0x00);
    ASSERT_TRUE(rig.fromBus(1, 10, 0x00));   // both free: HP1 = 01 on each
    EXPECT_EQ(rig.image(1, 20), 0x05);
    EXPECT_EQ(rig.layout.signals[1].aspect, 1);
    EXPECT_EQ(rig.layout.signals[2].aspect, 1);
}

TEST(AutoSignal, InvertedSignalShowsHp0WithItsBitsReversed)
{
    AutoSignalRig rig;
    rig.layout.signals[1].inverted = 0x80;
    rig.layout.signals[2].inverted = 0x80;
    // Both show HP1: the one-bit signal with its bit clear, the two-bit one with 10.
    kvtest::held(rig.layout.signals[1].aspect) = 0;
    kvtest::held(rig.layout.signals[2].aspect) = 3;
    buslink::BusLinkTestAccess::image(rig.link).set(1, 20, 0x08);
    rig.bus.bytes[1][20] = 0x08;
    ASSERT_TRUE(rig.fromBus(1, 10, 0x03));
    // HP0: the one-bit signal's bit set (aspect 1), both bits of the two-bit one (aspect 2),
    // as a route or a click would write them.
    EXPECT_EQ(rig.layout.signals[1].aspect, 1);
    EXPECT_EQ(rig.layout.signals[2].aspect, 2);
    EXPECT_EQ(rig.image(1, 20), 0x0D);
    // Evaluating the byte back gives the same aspects.
    rig.drain();
    buslink::BusLinkTestAccess::image(rig.link).set(1, 20, 0);
    rig.evaluator.EvaluateBusChange(1, 20, 0x0D, 1);
    EXPECT_EQ(rig.layout.signals[1].aspect, 1);
    EXPECT_EQ(rig.layout.signals[2].aspect, 2);
    // Free again: back to HP1.
    buslink::BusLinkTestAccess::image(rig.link).set(1, 20, 0x0D);
    ASSERT_TRUE(rig.fromBus(1, 10, 0x00));
    EXPECT_EQ(rig.layout.signals[1].aspect, 0);
    EXPECT_EQ(rig.layout.signals[2].aspect, 3);
    EXPECT_EQ(rig.image(1, 20), 0x08);
}

TEST(AutoSignal, UnchangedAspectWritesNothingAndSignalWithoutAddressIsSwitchedBySwitching)
{
    AutoSignalRig rig;
    ASSERT_TRUE(rig.fromBus(1, 10, 0x00 | 0x00));
    kvtest::held(rig.layout.signals[1].aspect) = 0;
    ASSERT_TRUE(rig.fromBus(1, 10, 0x01));
    EXPECT_TRUE(rig.queued().empty());

    kvtest::held(rig.layout.signals[3].aspect) = 1;
    ASSERT_TRUE(rig.fromBus(1, 11, 0x01));
    EXPECT_EQ(rig.layout.signals[3].aspect, 0);
    EXPECT_TRUE(rig.switching.called("signal 3 origin 123"));

    rig.settings.autoSignals = false;
    rig.switching.calls.clear();
    ASSERT_TRUE(rig.fromBus(1, 11, 0x00));
    EXPECT_TRUE(rig.switching.calls.empty());
    EXPECT_EQ(rig.layout.signals[3].aspect, 0);
}

TEST(AutoSignal, SignalBehindATurnoutReadsTheBlockItsTurnoutLeadsTo)
{
    Fixture f;
    f.block(1, 1, 10, 1);
    f.block(2, 1, 10, 2);
    f.turnout(1, 1, 12, 1);
    diagram::Signal &s = f.signal(1, 2, 1, 20, 1);
    s.block = 1;
    s.secondBlock = 2;
    s.turnout = 1;
    ReplayHarness rig;
    rig.load(f.layout);
    rig.settings.autoSignals = true;
    kvtest::held(rig.layout.signals[1].aspect) = 1;
    // Straight: block 1 counts, block 2 does not.
    ASSERT_TRUE(rig.fromBus(1, 10, 0x02));
    EXPECT_EQ(rig.layout.signals[1].aspect, 1);
    ASSERT_TRUE(rig.fromBus(1, 10, 0x03));
    EXPECT_EQ(rig.layout.signals[1].aspect, 0);
    ASSERT_TRUE(rig.fromBus(1, 10, 0x02));
    EXPECT_EQ(rig.layout.signals[1].aspect, 1);
    // The turnout goes diverging: the signal now reads block 2 (occupied) at once.
    ASSERT_TRUE(rig.fromBus(1, 12, 0x01));
    EXPECT_EQ(rig.layout.turnouts[1].shownPosition, 1);
    EXPECT_EQ(rig.layout.signals[1].aspect, 0);
    ASSERT_TRUE(rig.fromBus(1, 10, 0x00));
    EXPECT_EQ(rig.layout.signals[1].aspect, 1);
}

namespace {

// A detector module with its base at line 1 address 50: block 4 on bit 4 (detector 3) has loco
// detection, block 5 on bit 3 (detector 2) has none.
struct DetectorRig : ReplayHarness {
    DetectorRig()
    {
        Fixture f;
        f.block(4, 1, 50, 4, "D4");
        f.block(5, 1, 50, 3, "D5");
        f.layout.blocks[4].locoDetection = 1;
        f.layout.drmFlags[1][50][0] = 1;
        load(f.layout, {makeLoco("V200", 37), makeLoco("BR01", 38)});
    }
    diagram::Block &b4() { return layout.blocks[4]; }
    // The first report is answered with 128; sends it so later reports count.
    void initialise()
    {
        ASSERT_TRUE(fromBus(1, 51, 0x0B));
        drain();
        tick(kEchoLockMs + 1);
        forget();
    }
    // The module updates its two data bytes: the detector byte and the decoder address.
    bool report(int detectorByte, int decoder) { return fromBusBytes(1, {{51, detectorByte}, {52, decoder}}); }
};

} // namespace

TEST(DetectorModule, FirstReportIsAnsweredWith128AndNotEvaluated)
{
    DetectorRig rig;
    ASSERT_TRUE(rig.fromBus(1, 51, 0x0B));
    auto q = rig.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].address, 51);
    EXPECT_EQ(q[0].value, 128);
    EXPECT_EQ(rig.b4().detectionPhase, 0);
    EXPECT_EQ(rig.layout.drmFlags[1][51][1], 1);
    // No network message for the first contact.
    for (const auto &m : rig.desk.net)
        EXPECT_NE(m.byte1, 51);
    rig.drain();
    EXPECT_EQ(rig.bus.bytes[1][51], 128);
    EXPECT_EQ(rig.b4().detectionPhase, 0);
}

TEST(DetectorModule, LocoEntersIsIdentifiedAndLeaves)
{
    DetectorRig rig;
    rig.initialise();
    // Detector 3, a loco over it running with the direction bit set, decoder address 37.
    ASSERT_TRUE(rig.report(0x1B, 37));
    EXPECT_EQ(rig.b4().detectionPhase, 2);
    EXPECT_EQ(rig.b4().detectedDirection, 1);
    EXPECT_EQ(rig.b4().detectedLoco, "V200");
    EXPECT_EQ(rig.b4().detectedAddress, 37);
    EXPECT_TRUE(rig.drawer.drew("block 4 colour 3"));
    EXPECT_EQ(rig.desk.blockListRows, std::vector<std::string>{"4 V200 1 37"});

    // The loco leaves; the module reports the same decoder address, which still counts.
    rig.drawer.calls.clear();
    ASSERT_TRUE(rig.report(0x03, 37));
    EXPECT_EQ(rig.b4().detectionPhase, 0);
    EXPECT_TRUE(rig.b4().detectedLoco.empty());
    EXPECT_EQ(rig.drawer.calls, std::vector<std::string>{"block 4 colour 1"});
    EXPECT_EQ(rig.desk.blockListRows.back(), "4 V200 2 0");
}

TEST(DetectorModule, ExitColourFollowsTheBlockBitAndTheRequest)
{
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        DetectorRig rig;
        rig.initialise();
        ASSERT_TRUE(rig.report(0x0B, 37));
        if (variant == 1) {
            ASSERT_TRUE(rig.fromBus(1, 50, 0x08));   // block 4's own bit still set
        }
        if (variant == 2)
            kvtest::held(rig.b4().state) = 2;
        rig.drawer.calls.clear();
        ASSERT_TRUE(rig.report(0x03, 37));
        const char *colour[] = {"block 4 colour 1", "block 4 colour 3", "block 4 colour 2"};
        EXPECT_EQ(rig.drawer.calls, std::vector<std::string>{colour[variant]});
    }
}

TEST(DetectorModule, ExitWithAnotherAddressKeepsTheLocoAndUnknownEntryIsLogged)
{
    DetectorRig rig;
    rig.initialise();
    ASSERT_TRUE(rig.report(0x0B, 37));
    ASSERT_TRUE(rig.report(0x03, 38));
    EXPECT_EQ(rig.b4().detectionPhase, 3);
    EXPECT_EQ(rig.b4().detectedLoco, "V200");
    EXPECT_TRUE(rig.desk.logged("Block 004 Ausfahrt.  Lokdecoder 038 ist nicht in der locobase vorhanden."));
    EXPECT_EQ(rig.desk.blockListRows.back(), "4 BR01 2 0");
    // The right loco leaving later still clears it.
    ASSERT_TRUE(rig.report(0x03, 37));
    EXPECT_EQ(rig.b4().detectionPhase, 0);

    DetectorRig other;
    other.initialise();
    ASSERT_TRUE(other.report(0x0B, 99));
    EXPECT_EQ(other.b4().detectionPhase, 0);
    EXPECT_TRUE(other.b4().detectedLoco.empty());
    EXPECT_TRUE(other.desk.logged("Block 004 Einfahrt.  Lokdecoder 099 ist nicht in der locobase vorhanden."));
    EXPECT_EQ(other.desk.blockListRows, std::vector<std::string>{"4  1 99"});
}

TEST(DetectorModule, ReportsNamingNoDetectingBlockOrAddressesFrom128AreIgnored)
{
    DetectorRig rig;
    rig.initialise();
    ASSERT_TRUE(rig.report(0x0A, 37));   // detector 2: block 5 without detection
    EXPECT_EQ(rig.layout.blocks[5].detectionPhase, 0);
    EXPECT_TRUE(rig.layout.blocks[5].detectedLoco.empty());
    ASSERT_TRUE(rig.report(0x0F, 38));   // detector 7: no block there
    ASSERT_TRUE(rig.report(0x0B, 0x80 | 37));
    EXPECT_EQ(rig.b4().detectionPhase, 1);
    EXPECT_TRUE(rig.b4().detectedLoco.empty());
}

TEST(EvaluationTrace, BusLineThenOneLinePerObjectAndTheBlockLine)
{
    BlockRig rig;
    rig.clock.set(1234567);
    rig.reporter.trace = true;
    rig.desk.traceFile = true;
    ASSERT_TRUE(rig.fromBus(1, 10, 0x01));
    EXPECT_NE(std::find(rig.reporter.traceLines.begin(), rig.reporter.traceLines.end(),
                        "01234567 - 12:34:56 -  Vom Bus.   Com: 2, Bus: 1, Adr: 010, Daten: 00000001"),
              rig.reporter.traceLines.end());
    EXPECT_EQ(rig.desk.trace,
              (std::vector<std::string>{
                  "01234567 - 12:34:56 -  Auswertung:  Bit 0 = 1.   Objekt:  Block 001 (G1)",
                  "01234567 - 12:34:56 -  Auswertung für Block:  001  (1:010:1),  phy. bit = belegt -> Block: frei      -> belegt"}));
    rig.desk.trace.clear();
    ASSERT_TRUE(rig.fromBus(1, 10, 0x00));
    EXPECT_EQ(rig.desk.trace[1],
              "01234567 - 12:34:56 -  Auswertung für Block:  001  (1:010:1),  phy. bit = frei -> Block: belegt -> frei");
}

TEST(EvaluationTrace, ObjectTextsOfEveryKind)
{
    BlockRig rig;
    rig.layout.turnouts[7].name = "W7";
    rig.layout.signals[8].name = "S8";
    rig.layout.buttons[9].name = "T9";
    rig.layout.leds[10].name = "L10";
    struct Case {
        int kind, number, address, value;
        const char *text;
    };
    const Case cases[] = {
        {KindBlock, 1, 10, 0, "Block 001 (G1)"},
        {KindTurnout, 7, 10, 0, "Weiche 007 (W7)"},
        {KindTurnoutFeedback, 7, 10, 0, "Weiche-RM 007 (W7)"},
        {KindSignal, 8, 10, 0, "Signal 008 (S8)"},
        {KindPushButton, 9, 10, 0, "Taster 009 (T9)"},
        {KindMultiButton, 9, 10, 0, "Taster-Multi 009 (T9)"},
        {KindLed, 10, 10, 0, "LED 010 (L10)"},
        {KindThrottleLoco, 1, 37, 0x65, "Lok-Adr 037: V200, FS: 05, rück., L-ein, H-aus"},
        {KindThrottleLoco, 1, 99, 0x9F, "Lok-Adr 099: Dec 99, FS: 31, vorw., L-aus, H-ein"},
        {KindThrottleFunction, 2, 38, 0, "Lok-Funktion 002"},
        {KindMonitorRow, 3, 5, 0, "Steller 003"},
        {KindLevelCrossing, 4, 5, 0, "Schranke 004"},
        {KindLocoEntry, 1, 37, 0, "unbekannt! 001Bus: 0, Adr: 037)"},
        {KindTurntable, 1, 40, 0, "unbekannt! 001Bus: 0, Adr: 040)"},
    };
    for (const Case &c : cases) {
        AddressAssignment e{int16_t(c.kind), int16_t(c.number), 0, int16_t(c.address), 0, 0};
        EXPECT_EQ(rig.evaluator.objectText(e, 0, c.address, c.value), c.text);
    }
}

TEST(EvaluationEntry, TheReplacedByteComesFromTheReaderEvenWhenTheImageAlreadyHoldsTheNewOne)
{
    // The station's register 110 is stored before its change is evaluated; the reader passes
    // the byte it replaced, so the change still goes through the ordinary evaluation.
    BlockRig rig;
    rig.workerCommand(36, KindMonitorRow, 1, 0, 110, 2);
    buslink::BusLinkTestAccess::image(rig.link).set(0, 110, 0x04);
    rig.evaluator.evaluateBusChange(0, 110, 0x00, 0x04);
    EXPECT_EQ(rig.desk.net, (std::vector<NetMessage>{{20, 110, 4, 0, 0}}));
    EXPECT_TRUE(rig.desk.monitorBoxes[440]);
    // Compared with the image instead, the same byte is no change at all.
    rig.desk.net.clear();
    rig.evaluator.EvaluateBusChange(0, 110, 0x04, 1);
    EXPECT_TRUE(rig.desk.net.empty());
}

TEST(BlockOccupancy, ABlockRequestedForALocoCarriesItsNameOnceOccupied)
{
    // Requested by hand or by the timetable (no route), or by a route set for the loco: the
    // loco that arrives is the one the block was requested for. A route set by hand names no
    // loco.
    struct Case {
        int route;
        int routeState;
        const char *routeRequester;
        const char *occupant;
    };
    for (const Case &c : {Case{0, 0, "", "BR 218"}, Case{2, 6, "BR 218", "BR 218"}, Case{2, 5, "FS002", ""}}) {
        SCOPED_TRACE(c.route);
        BlockRig rig;
        kvtest::held(rig.layout.routes[2].state) = int8_t(c.routeState);
        kvtest::held(rig.layout.routes[2].requester) = c.routeRequester;
        kvtest::held(rig.block(1).state) = 2;
        kvtest::held(rig.block(1).route) = int16_t(c.route);
        kvtest::held(rig.block(1).requestLoco) = c.route ? c.routeRequester : "BR 218";
        ASSERT_TRUE(rig.fromBus(1, 10, 0x01));
        EXPECT_EQ(rig.block(1).state, 3);
        EXPECT_EQ(rig.block(1).occupantLoco, c.occupant);
    }
}

// The operation-log line about a decoder address that is no loco comes in the desk's language.
TEST(DetectorModule, UnknownDecoderIsLoggedInTheDesksLanguage)
{
    struct Case {
        int language;
        std::string entry, exit;
    };
    const std::vector<Case> cases = {
        {1, "Block 004 Einfahrt.  Lokdecoder 099 ist nicht in der locobase vorhanden.",
         "Block 004 Ausfahrt.  Lokdecoder 038 ist nicht in der locobase vorhanden."},
        {2, "Block 004 entry.  Loco decoder 099 is not in the loco database.",
         "Block 004 exit.  Loco decoder 038 is not in the loco database."},
        {4, "Canton 004 entrée.  Décodeur loco 099 n'existe pas dans la base des locomotives.",
         "Canton 004 sortie.  Décodeur loco 038 n'existe pas dans la base des locomotives."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        DetectorRig entering;
        entering.desk.useLanguage(c.language);
        entering.initialise();
        ASSERT_TRUE(entering.report(0x0B, 99));
        EXPECT_EQ(entering.desk.log, std::vector<std::string>{c.entry});

        DetectorRig leaving;
        leaving.desk.useLanguage(c.language);
        leaving.initialise();
        ASSERT_TRUE(leaving.report(0x0B, 37));
        ASSERT_TRUE(leaving.report(0x03, 38));
        EXPECT_EQ(leaving.desk.log, std::vector<std::string>{c.exit});
    }
}
