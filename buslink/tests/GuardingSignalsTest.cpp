// A block may be guarded by several signals: with automatic signals on, every one of them
// shows stop while the block is occupied, on the bus as in the record, whichever of its
// blocks changed and whichever way its turnout moved.
#include "kvtest/HeldFields.h"
#include "RouteTestRig.h"

#include "buslinktest/InterlockingCheck.h"
#include "diagram/SignalBits.h"

#include <gtest/gtest.h>

#include <random>

namespace guarding_signals_test {

using namespace buslink;
using namespace buslink::test;
using namespace diagram;

namespace {

void automatic(RouteRig &rig, bool on)
{
    rig.settings.autoSignals = on;
    rig.switchSettings.autoSignals = on;
}

// What signal n shows by its bits on the simulated bus, after the waiting writes went out.
int shownOnBus(RouteRig &rig, int n)
{
    rig.drain();
    const Signal &s = rig.layout.signals[size_t(n)];
    const int byte = rig.bus.bytes[size_t(s.busLine)][size_t(s.address)];
    return signalShown(s.type, s.inverted != 0, signalAspectFromByte(s, byte));
}

int shown(const RouteRig &rig, int n)
{
    const Signal &s = rig.layout.signals[size_t(n)];
    return signalShown(s.type, s.inverted != 0, s.aspect);
}

// Sets the signals' bits on the bus to HP1 from outside, as another controller would.
void proceedFromOutside(RouteRig &rig, std::initializer_list<int> signals)
{
    rig.tick(300); // past the echo lock of the desk's last write
    int line = 0, address = 0, value = 0;
    for (int n : signals) {
        const Signal &s = rig.layout.signals[size_t(n)];
        line = s.busLine;
        address = s.address;
        value = withSignalBits(value ? value : rig.image(line, address), s, signalAspectFor(s.type, s.inverted != 0, ShownHp1));
    }
    ASSERT_TRUE(rig.fromBus(line, address, value));
    for (int n : signals)
        ASSERT_EQ(shown(rig, n), ShownHp1) << "signal " << n;
}

} // namespace

// The demo: signals 1 (A1) and 3 (P1) both guard block 1 and share byte 1:20 with signals 2
// and 4. Block 1 occupied puts both at stop; freed, both proceed again.
TEST(GuardingSignals, BothSignalsOfTheDemosBlockOneStopWhenItIsOccupied)
{
    RouteRig rig;
    ASSERT_EQ(rig.layout.signals[1].block, 1);
    ASSERT_EQ(rig.layout.signals[3].block, 1);
    EXPECT_EQ(signalsGuardingBlock(rig.layout, 1), (std::vector<int>{1, 3}));
    automatic(rig, true);
    proceedFromOutside(rig, {1, 3});

    ASSERT_TRUE(rig.setBit(1, 10, 1, true));
    for (int n : {1, 3}) {
        EXPECT_EQ(shown(rig, n), ShownHp0) << "signal " << n;
        EXPECT_EQ(shownOnBus(rig, n), ShownHp0) << "signal " << n;
    }
    ASSERT_TRUE(rig.setBit(1, 10, 1, false));
    for (int n : {1, 3}) {
        EXPECT_EQ(shown(rig, n), ShownHp1) << "signal " << n;
        EXPECT_EQ(shownOnBus(rig, n), ShownHp1) << "signal " << n;
    }
}

// Signal 1 guards blocks 1 and 2, signal 2 guards block 2 only: block 2 stops both; freed
// while block 1 stays occupied, signal 1 keeps stop and signal 2 proceeds.
TEST(GuardingSignals, EitherBlockOfATwoBlockSignalAndTheOtherSignalOfThatBlock)
{
    RouteRig rig(false);
    Fixture f;
    f.block(1, 1, 10, 1, "B1");
    f.block(2, 1, 10, 2, "B2");
    Signal &s1 = f.signal(1, 2, 1, 20, 1, "S1");
    s1.block = 1;
    s1.secondBlock = 2;
    f.signal(2, 2, 1, 20, 2, "S2").block = 2;
    rig.load(f.layout);
    rig.runner.layoutLoaded();
    automatic(rig, true);
    proceedFromOutside(rig, {1, 2});

    ASSERT_TRUE(rig.setBit(1, 10, 2, true));
    EXPECT_EQ(shownOnBus(rig, 1), ShownHp0);
    EXPECT_EQ(shownOnBus(rig, 2), ShownHp0);
    ASSERT_TRUE(rig.setBit(1, 10, 1, true));
    ASSERT_TRUE(rig.setBit(1, 10, 2, false));
    EXPECT_EQ(shownOnBus(rig, 1), ShownHp0) << "block 1 is still occupied";
    EXPECT_EQ(shownOnBus(rig, 2), ShownHp1);
    ASSERT_TRUE(rig.setBit(1, 10, 1, false));
    EXPECT_EQ(shownOnBus(rig, 1), ShownHp1);
}

// The evaluation looks the signals of a block or a turnout up in the layout's links: the lists
// name exactly the signals the signals' own fields name, and loading another layout replaces
// them.
TEST(GuardingSignals, TheIndexNamesTheSignalsOfEachBlockAndTurnoutOfTheLoadedLayout)
{
    struct Case {
        int signal, type, block, secondBlock, turnout;
    };
    const std::vector<Case> first = {
        {1, 2, 1, 2, 7},  // reads turnout 7, names blocks 1 and 2
        {2, 5, 2, 2, 7},  // the same block twice is named once
        {3, 6, 1, 3, 7},  // type 6 reads no turnout
        {4, 1, 3, 0, 8},
        {5, 7, 0, 0, 0},  // names nothing
    };
    const std::vector<Case> second = {{1, 2, 3, 1, 8}, {4, 3, 2, 0, 7}};
    RouteRig rig(false);
    for (const auto *cases : {&first, &second}) {
        Fixture f;
        for (int b = 1; b <= 3; ++b)
            f.block(b, 1, 10, b, "B");
        f.turnout(7, 1, 30, 1, "W7");
        f.turnout(8, 1, 30, 2, "W8");
        for (const Case &c : *cases) {
            Signal &s = f.signal(c.signal, c.type, 1, 20, c.signal, "S");
            s.block = int16_t(c.block);
            s.secondBlock = int16_t(c.secondBlock);
            s.turnout = int16_t(c.turnout);
        }
        rig.load(f.layout);
        // The looked-up lists against every signal's own fields.
        auto where = [&](auto keep) {
            std::vector<int> out;
            for (size_t n = 1; n < rig.layout.signals.size(); ++n)
                if (keep(rig.layout.signals[n]))
                    out.push_back(int(n));
            return out;
        };
        for (int b = 0; b <= 4; ++b) {
            EXPECT_EQ(signalsNamingBlock(rig.layout, b), where([&](const Signal &s) { return signalNamesBlock(s, b); }))
                << "block " << b;
            EXPECT_EQ(signalsGuardingBlock(rig.layout, b), where([&](const Signal &s) {
                          return signalGuardedBlocks(rig.layout, s).contains(b);
                      })) << "block " << b;
        }
        for (int t : {0, 7, 8, 9})
            EXPECT_EQ(signalsReadingTurnout(rig.layout, t), where([&](const Signal &s) { return signalReadsTurnout(s, t); }))
                << "turnout " << t;
    }
    EXPECT_EQ(signalsReadingTurnout(rig.layout, 7), std::vector<int>{4});
    EXPECT_EQ(signalsNamingBlock(rig.layout, 1), std::vector<int>{1});
}

// Two signals read turnout 7 (block 1 straight, block 2 diverging); block 2 is occupied.
// When the turnout reports diverging, both read block 2 and stop.
TEST(GuardingSignals, EverySignalReadingAMovedTurnoutFollowsItsNewBlock)
{
    // How turnout 7 comes to lie diverging: by its own command bit (1:30 bit 1), by its
    // feedback (1:31 bit 1, clear: diverging), or as the coupled turnout of turnout 8 (1:30
    // bit 1), sharing its bit or without a bit of its own.
    enum class Moved { CommandBit, Feedback, CoupledSameBit, CoupledWithoutBit };
    const struct {
        const char *name;
        Moved moved;
    } cases[] = {
        {"its command bit", Moved::CommandBit},
        {"its feedback", Moved::Feedback},
        {"coupled, sharing the leader's bit", Moved::CoupledSameBit},
        {"coupled, without a bit", Moved::CoupledWithoutBit},
    };
    for (const auto &c : cases)
    for (const bool automaticSignals : {true, false}) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(automaticSignals ? "automatic signals" : "signals by hand");
        RouteRig rig(false);
        Fixture f;
        f.block(1, 1, 10, 1, "B1");
        f.block(2, 1, 10, 2, "B2");
        Turnout &w7 = c.moved == Moved::CoupledWithoutBit ? f.turnout(7, 1, 0, 0, "W7") : f.turnout(7, 1, 30, 1, "W7");
        if (c.moved == Moved::Feedback)
            w7.feedbackAddress = 31;
        if (c.moved == Moved::CoupledSameBit || c.moved == Moved::CoupledWithoutBit) {
            f.turnout(8, 1, 30, 1, "W8").coupledTurnout = 7;
            f.layout.turnouts[7].coupledTurnout = 8;
        }
        for (int n : {1, 2}) {
            Signal &s = f.signal(n, 2, 1, 20, n, "S");
            s.block = 1;
            s.secondBlock = 2;
            s.turnout = 7;
        }
        rig.load(f.layout);
        rig.runner.layoutLoaded();
        EXPECT_EQ(signalsReadingTurnout(rig.layout, 7), (std::vector<int>{1, 2}));
        if (c.moved == Moved::Feedback) {
            ASSERT_TRUE(rig.fromBus(1, 31, 0x01)); // straight: block 1 ahead
            ASSERT_EQ(rig.layout.turnouts[7].shownPosition, 0);
        }
        automatic(rig, automaticSignals);
        ASSERT_TRUE(rig.setBit(1, 10, 2, true));
        proceedFromOutside(rig, {1, 2}); // block 1 ahead is free
        // The turnout comes to lie diverging: block 2 ahead, occupied.
        if (c.moved == Moved::Feedback)
            ASSERT_TRUE(rig.fromBus(1, 31, 0x00));
        else
            ASSERT_TRUE(rig.fromBus(1, 30, 0x01));
        ASSERT_EQ(rig.layout.turnouts[7].shownPosition, 1);
        for (int n : {1, 2}) {
            EXPECT_EQ(shown(rig, n), ShownHp0) << "signal " << n;
            EXPECT_EQ(shownOnBus(rig, n), ShownHp0) << "signal " << n;
        }
    }
}

// The checker's rule: with automatic signals on, each signal that guards an occupied block
// shows stop, in its record and on the bus, unless another controller wrote it.
TEST(GuardingSignals, CheckerNamesEverySignalNotAtStopOverItsOccupiedBlock)
{
    RouteRig rig;
    diagram::Layout &l = rig.layout;
    auto aspect = [&](int n, int shown) {
        const Signal &s = l.signals[size_t(n)];
        return int8_t(signalAspectFor(s.type, s.inverted != 0, shown));
    };
    kvtest::held(l.blocks[1].state) = 3;
    for (int n : {1, 3})
        kvtest::held(l.signals[size_t(n)].aspect) = aspect(n, ShownHp1);
    int busValue = 0;
    GuardedSignalsCheck check{true, {}, {}};
    EXPECT_EQ(checkGuardedSignalsStop(l, check),
              "signal 1 shows 1 over occupied block 1 with automatic signals on\n"
              "signal 3 shows 1 over occupied block 1 with automatic signals on\n");
    check.writtenByOther = [](int n) { return n == 1; };
    EXPECT_EQ(checkGuardedSignalsStop(l, check), "signal 3 shows 1 over occupied block 1 with automatic signals on\n");
    EXPECT_EQ(checkGuardedSignalsStop(l, {false, {}, {}}), "") << "automatic signals off";

    kvtest::held(l.signals[3].aspect) = aspect(3, ShownHp0);
    busValue = withSignalBits(withSignalBits(0, l.signals[1], aspect(1, ShownHp0)), l.signals[3], aspect(3, ShownHp0));
    check.busByte = [&](int line, int address) { return line == 1 && address == 20 ? busValue : 0; };
    EXPECT_EQ(checkGuardedSignalsStop(l, check), "");
    busValue = withSignalBits(busValue, l.signals[3], aspect(3, ShownHp2));
    EXPECT_EQ(checkGuardedSignalsStop(l, check), "signal 3 shows 2 on the bus over occupied block 1 with automatic signals on\n");
    kvtest::held(l.blocks[1].state) = 2;
    EXPECT_EQ(checkGuardedSignalsStop(l, check), "") << "block 1 free";
}

// The demo with automatic signals on, driven at random: locos entering and leaving blocks,
// routes set and released, signals clicked and set by the timetable, the ports opened again.
// After every step, once the waiting writes went out, every signal of an occupied block shows
// stop, in its record and on the bus (block 1 has two such signals). No write comes from
// another controller here, so no signal is exempt.
TEST(GuardingSignals, RandomStepsKeepEverySignalOfAnOccupiedBlockAtStop)
{
    RouteRig rig;
    automatic(rig, true);
    rig.switchSettings.sigSchalten = 1;
    rig.trace.setWindowOpen(false);
    std::mt19937 random(20261214);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const GuardedSignalsCheck check{true, {}, [&](int line, int address) {
                                        return int(rig.bus.bytes[size_t(line)][size_t(address)]);
                                    }};
    int occupiedChecks = 0;
    for (int step = 0; step < 3000; ++step) {
        const int action = pick(0, 19);
        if (action < 8) {
            const int block = pick(1, 14);
            const int address = block <= 8 ? 10 : 11, bit = block <= 8 ? block : block - 8;
            const bool on = !((rig.bus.bytes[1][size_t(address)] >> (bit - 1)) & 1);
            if (!rig.setBit(1, address, bit, on)) {
                rig.tick(300); // a write of the desk to the byte held the reading back
                ASSERT_TRUE(rig.setBit(1, address, bit, on));
            }
        } else if (action < 11) {
            rig.runner.RequestRouteActivation(pick(1, 5), 1, 0, "", 0);
        } else if (action < 13) {
            const int route = pick(1, 5);
            rig.runner.RequestRouteActivation(route, 0, 0, rig.layout.routes[size_t(route)].requester, 0);
        } else if (action < 16) {
            rig.outputs.signals.HandleSignalClick(pick(1, 7), pick(0, 5), pick(0, 1) == 1, pick(0, 3) == 0);
        } else if (action < 18) {
            const int n = pick(1, 7);
            Signal &s = rig.layout.signals[size_t(n)];
            const int aspect = signalAspectFor(s.type, s.inverted != 0, pick(0, 3));
            if (aspect >= 0) {
                kvtest::held(s.aspect) = int8_t(aspect);
                rig.outputs.signals.SetSignalAspect(n, 2);
            }
        } else if (action < 19) {
            rig.outputs.signals.startBatch(pick(0, 2));
        } else {
            rig.link.OpenAllSerialPorts();
        }
        for (int c = pick(1, 3); c > 0; --c) {
            rig.routeCycle();
            rig.outputs.signals.SwitchAllSignalsStep();
            rig.tick(pick(0, 300));
        }
        rig.drain();
        ASSERT_EQ(checkGuardedSignalsStop(rig.layout, check), "") << "step " << step << ", action " << action;
        occupiedChecks += blockStateOccupied(rig.blockState(1)) ? 1 : 0;
        rig.drawer.calls.clear();
        rig.host.operationLog.clear();
        rig.desk.log.clear();
        rig.desk.net.clear();
    }
    EXPECT_GT(occupiedChecks, 300) << "block 1 with its two signals was occupied often enough";
}

} // namespace guarding_signals_test
