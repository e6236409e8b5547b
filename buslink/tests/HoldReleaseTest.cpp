// Who may end a hold, and what the station shows when it ends: a route is released by its own
// requester only, a release leaves no signal it cleared at proceed, a stop is never refused (a
// batch, a held partner, the gate's check of a loco byte), a guard hold that ends gives the
// signal back to the automatic signals, and a held signal is never cleared by them. Judged on
// the station's bytes.
#include "kvtest/HeldFields.h"
#include "RouteTestRig.h"

#include "buslink/GatedByteWrite.h"
#include "InterlockingRun.h"
#include "diagram/SignalBits.h"

#include <gtest/gtest.h>

namespace hold_release_test {

using namespace buslink;
using namespace buslink::test;

namespace {

void automatic(RouteRig &rig, bool on)
{
    rig.settings.autoSignals = on;
    rig.switchSettings.autoSignals = on;
    rig.switchSettings.sigSchalten = 1;
}

// What signal n shows at the station, once the waiting writes went out.
int atStation(RouteRig &rig, int n)
{
    rig.drain();
    const diagram::Signal &s = rig.layout.signals[size_t(n)];
    const int byte = rig.bus.bytes[size_t(s.busLine)][size_t(s.address)];
    return diagram::signalShown(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, byte));
}

bool proceedAtStation(RouteRig &rig, int n)
{
    const int shown = atStation(rig, n);
    return shown == diagram::ShownHp1 || shown == diagram::ShownHp2;
}

bool logged(const std::vector<std::string> &log, const std::string &part)
{
    return std::any_of(log.begin(), log.end(), [&](const std::string &l) { return l.find(part) != std::string::npos; });
}

} // namespace

// Route 5 calls route 1 and releases it in its deactivation set. Asked by hand while V200's
// route 1 is set, its call is refused and it is taken back: its release of route 1 is not its
// to make, and route 1 keeps its blocks, turnout and signal for V200, signal E at proceed.
// Called by route 5 itself, route 1 goes with route 5's release and E goes to stop.
TEST(HoldRelease, ACallingRouteReleasesOnlyARouteCalledForItsOwnRequester)
{
    RouteRig rig;
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
    ASSERT_TRUE(proceedAtStation(rig, 4));

    ASSERT_EQ(rig.runner.RequestRouteActivation(5, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.setToState(5, RouteIdle));
    EXPECT_EQ(rig.state(1), RouteSetTimetable);
    for (const int block : {3, 1})
        EXPECT_EQ(rig.layout.blocks[size_t(block)].requestLoco, "V200") << "block " << block;
    EXPECT_EQ(rig.turnoutHolder(1), "V200");
    EXPECT_EQ(rig.signalHolder(4), "V200");
    EXPECT_TRUE(proceedAtStation(rig, 4));
    EXPECT_TRUE(logged(rig.host.operationLog, "<1101>"));

    // V200 lets go of its route; route 5 by hand then calls route 1 for itself.
    rig.runner.RequestRouteActivation(1, 0, 1, "V200", 0);
    ASSERT_TRUE(rig.setToState(1, RouteIdle));
    ASSERT_EQ(rig.runner.RequestRouteActivation(5, 1, 0, "", 0), 1);
    // Route 5 turns the turntable and goes on once it stands.
    ASSERT_TRUE(rig.cyclesUntil([&] {
        if (!rig.host.turntableInputs.empty())
            rig.turntableStands();
        return rig.state(5) == RouteSetManual;
    }));
    ASSERT_EQ(rig.state(1), RouteSetManual);
    ASSERT_EQ(rig.layout.routes[1].requester, "FS005");
    rig.runner.RequestRouteActivation(5, 0, 0, "", 0);
    ASSERT_TRUE(rig.setToState(5, RouteIdle));
    EXPECT_TRUE(rig.setToState(1, RouteIdle));
    EXPECT_EQ(rig.blockState(3), 0);
    EXPECT_EQ(rig.turnoutHolder(1), "");
    EXPECT_FALSE(proceedAtStation(rig, 4));
}

// "All signals to stop" and the toggle stop every signal, also one held for a route or a loco;
// only a proceed is the holder's to give.
TEST(HoldRelease, TheBatchStopsHeldSignalsAndClearsOnlyFreeOnes)
{
    struct Case {
        const char *what;
        int mode;
        bool heldEndsAtProceed;
    } cases[] = {
        {"all to stop", 0, false},
        {"toggle", 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RouteRig rig;
        ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "V200", 0), 1);
        ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
        ASSERT_TRUE(proceedAtStation(rig, 4));
        ASSERT_EQ(rig.signalHolder(4), "V200");
        rig.outputs.signals.startBatch(c.mode);
        ASSERT_TRUE(rig.cyclesUntil([&] {
            rig.outputs.signals.SwitchAllSignalsStep();
            return !rig.outputs.signals.batch().active;
        }));
        EXPECT_EQ(proceedAtStation(rig, 4), c.heldEndsAtProceed);
    }
}

// The bus monitor's write of a signal's byte goes into the queue and the signal's record follows
// it when it is sent. "All signals to stop" (and the toggle) started behind it still stops the
// signal: the batch judges what the station will show, not only the record.
TEST(HoldRelease, TheBatchStopsASignalAWaitingWriteClears)
{
    constexpr int kSignal = 2;
    for (const int mode : {-1, 0, 2}) {
        SCOPED_TRACE(mode < 0 ? "no batch" : mode == 0 ? "all to stop" : "toggle");
        RouteRig rig;
        const diagram::Signal &s = rig.layout.signals[size_t(kSignal)];
        ASSERT_FALSE(proceedAtStation(rig, kSignal));
        // Other writes wait ahead of it, as on a busy bus.
        for (int address = 0; address < 60; ++address)
            ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, address, 1, 0, 0, 0, 0}));
        const int before = rig.link.writeQueue().waitingValue(s.busLine, s.address, rig.link.image().get(s.busLine, s.address));
        const int proceed = diagram::withSignalBits(before, s, diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1));
        BusWrite w{s.busLine, s.address, proceed, int(OriginNetwork), 0, 0, 0};
        w.evaluateWhenSent = true;
        ASSERT_TRUE(rig.outputs.writeGatedByte(w, operatorRequest()).allowed());
        ASSERT_FALSE(diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect));
        if (mode >= 0) {
            rig.outputs.signals.startBatch(mode);
            ASSERT_TRUE(rig.cyclesUntil([&] {
                rig.outputs.signals.SwitchAllSignalsStep();
                return !rig.outputs.signals.batch().active;
            }));
        }
        ASSERT_TRUE(rig.cyclesUntil([&] { return rig.link.writeQueue().empty(); }));
        // Without a batch the operator's proceed stands.
        EXPECT_EQ(proceedAtStation(rig, kSignal), mode < 0);
        EXPECT_EQ(diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect), mode < 0);
    }
}

// A signal without a bus address hands its aspect to its partner: a stop reaches a partner held
// for a loco (it may refuse a proceed, never a stop), by a click and by the batch.
TEST(HoldRelease, AStopReachesAHeldPartnerOfASignalWithoutAnAddress)
{
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "click");
        RouteRig rig;
        // diagram::Signal 2 loses its address and is repeated by signal 4 (E).
        diagram::Signal &plain = rig.layout.signals[2];
        plain.address = 0;
        plain.partnerSignal = 4;
        rig.layout.linksChanged();
        ASSERT_FALSE(diagram::signalHasBusAddress(plain));
        // Both at proceed, then E is held for a loco.
        const int proceed = diagram::signalAspectFor(plain.type, plain.inverted != 0, diagram::ShownHp1);
        ASSERT_GE(proceed, 0);
        kvtest::held(plain.aspect) = int8_t(proceed);
        rig.outputs.signals.SetSignalAspectManually(2, OriginClick, false);
        ASSERT_TRUE(proceedAtStation(rig, 4));
        kvtest::held(rig.layout.signals[4].requestLoco) = "V200";

        if (batch) {
            rig.outputs.signals.startBatch(0);
            ASSERT_TRUE(rig.cyclesUntil([&] {
                rig.outputs.signals.SwitchAllSignalsStep();
                return !rig.outputs.signals.batch().active;
            }));
        } else {
            kvtest::held(plain.aspect) = int8_t(diagram::signalAspectFor(plain.type, plain.inverted != 0, diagram::ShownHp0));
            rig.outputs.signals.SetSignalAspectManually(2, OriginClick, false);
        }
        EXPECT_EQ(diagram::signalShown(plain.type, plain.inverted != 0, plain.aspect), diagram::ShownHp0);
        EXPECT_FALSE(proceedAtStation(rig, 4));
    }
}

// The sending judges a turnout's throw again at every address a turnout is switched at: a throw
// queued before a train entered its block is not sent, at address 111 as at 12 and 110. A
// turnout above 111 has no bus address (those bytes are the interface's and the station's own,
// 127 its track power): a click writes nothing there.
TEST(HoldRelease, AThrowQueuedBeforeATrainEnteredIsJudgedAtEveryTurnoutAddress)
{
    struct Case {
        int address;
        bool switched;
    } cases[] = {{12, true}, {110, true}, {111, true}, {112, false}, {127, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        RouteRig rig;
        diagram::Turnout &t = rig.layout.turnouts[1];
        const int bit = t.bit - 1;
        ASSERT_TRUE(rig.index.RemoveAddressAssignment(KindTurnout, 1, t.busLine, t.address, bit));
        t.address = int16_t(c.address);
        ASSERT_TRUE(rig.index.AddElementAssignment(KindTurnout, 1, t.busLine, c.address, bit));
        ASSERT_EQ(diagram::turnoutHasBusAddress(t), c.switched);
        const int before = rig.bus.bytes[size_t(t.busLine)][size_t(c.address)];
        rig.fillDeskLane();
        rig.cycle(); // one place free: the throw waits behind the others
        rig.outputs.turnouts.SwitchTurnoutManually(1, 1, OriginClick, false, false);
        EXPECT_EQ(rig.link.writeQueue().waitingValue(t.busLine, c.address, -1) >= 0, c.switched);
        ASSERT_TRUE(rig.setBit(1, 10, 3, true)); // a train enters block 3, W1's block
        ASSERT_TRUE(diagram::blockStateOccupied(rig.blockState(t.block)));
        rig.drain(1000);
        EXPECT_EQ(rig.bus.bytes[size_t(t.busLine)][size_t(c.address)], before);
    }
}

// With automatic signals on, a guard held at stop for a route goes back to the automatic
// signals when the route is released: its block free and held by nobody, it clears again.
TEST(HoldRelease, AGuardHoldThatEndsGivesTheSignalBackToTheAutomaticSignals)
{
    RouteRig rig;
    automatic(rig, true);
    rig.outputs.signals.UpdateAutomaticSignals(0);
    ASSERT_TRUE(rig.cyclesUntil([&] {
        rig.outputs.signals.ProcessDelayedSignalAspects();
        return rig.outputs.signals.delayedAspects().empty();
    }));
    ASSERT_TRUE(proceedAtStation(rig, 2));
    ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.setToState(2, RouteSetManual));
    std::vector<int> guards = rig.runner.guardSignals(2);
    ASSERT_FALSE(guards.empty());
    for (const int g : guards)
        EXPECT_FALSE(proceedAtStation(rig, g)) << "guard " << g;
    rig.runner.RequestRouteActivation(2, 0, 0, "", 0);
    ASSERT_TRUE(rig.setToState(2, RouteIdle));
    for (const int g : guards) {
        EXPECT_EQ(rig.signalHolder(g), "") << "guard " << g;
        EXPECT_TRUE(rig.cyclesUntil([&] {
            rig.outputs.signals.ProcessDelayedSignalAspects();
            return proceedAtStation(rig, g);
        }, 200)) << "guard " << g << " with its blocks free";
    }
}

// The automatic signals never clear a signal held for a loco (a click and the batch do not
// either); they stop it over its occupied block, and clear it once the hold ends.
TEST(HoldRelease, TheAutomaticSignalsLeaveASignalHeldForALocoAtStop)
{
    RouteRig rig;
    automatic(rig, true);
    ASSERT_TRUE(rig.setBit(1, 10, 2, true)); // block 2 occupied: A2 to stop
    ASSERT_FALSE(proceedAtStation(rig, 2));
    kvtest::held(rig.layout.signals[2].requestLoco) = "V200";
    ASSERT_TRUE(rig.setBit(1, 10, 2, false));
    rig.outputs.signals.UpdateAutomaticSignals(0);
    rig.cyclesUntil([&] {
        rig.outputs.signals.ProcessDelayedSignalAspects();
        return rig.outputs.signals.delayedAspects().empty();
    });
    EXPECT_FALSE(proceedAtStation(rig, 2));
    // Its hold ends with the block's: the automatic signals take it back.
    kvtest::held(rig.layout.signals[2].requestLoco).clear();
    rig.outputs.signals.holdEnded(2, false);
    EXPECT_TRUE(proceedAtStation(rig, 2));
}

// A route taken back while an element waited for a release starts its next wait afresh: the
// wait's 5 s count from when that wait began, not from the earlier one.
TEST(HoldRelease, AReleaseWaitOfATakenBackActivationDoesNotCarryOver)
{
    RouteRig rig;
    // Route 2 for V200 is being released while route 1 for V200 wants W1: its element waits.
    ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(2, RouteSetTimetable));
    auto waitThenTakeBack = [&] {
        rig.runner.RequestRouteActivation(2, 0, 1, "V200", 0);
        ASSERT_EQ(rig.state(2), RouteDeactivatingTimetable);
        kvtest::held(rig.layout.routes[2].dueTick) = rig.clock.nowMs() + 60000; // its release stays under way
        ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "V200", 0), 1);
        ASSERT_TRUE(rig.cyclesUntil([&] { return rig.state(1) == RouteActivatingTimetable; }));
    };
    waitThenTakeBack();
    // It waits; taken back meanwhile, it is requested again after a while.
    for (int i = 0; i < 200; ++i) {
        rig.runner.RouteActivationStep(1, "V200");
        rig.tick(10);
    }
    ASSERT_EQ(rig.state(1), RouteActivatingTimetable) << "waiting for route 2's release";
    rig.runner.executeRouteCommand(RouteCommand::Release, 1, 0, 0, "", true);
    ASSERT_TRUE(rig.setToState(1, RouteIdle));
    rig.tick(10000);
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.state(1) == RouteActivatingTimetable; }));
    rig.host.operationLog.clear();
    for (int i = 0; i < 20; ++i) {
        rig.runner.RouteActivationStep(1, "V200");
        rig.tick(10);
    }
    EXPECT_EQ(rig.state(1), RouteActivatingTimetable) << "a new wait, not refused at once";
    EXPECT_FALSE(logged(rig.host.operationLog, "<604>001"));
}

// A raw byte written on a byte it shares with a turnout a set route holds (a loco's byte, a
// turntable's command) is the gate's: one that would throw the turnout is refused and nothing
// goes out, one that leaves it goes out. A loco's stop is written whatever the gate says of the
// turnout (its speed bits alone): a stop is never refused. A turntable's own byte takes its
// command unjudged.
TEST(HoldRelease, ARawByteOnAByteSharedWithAHeldTurnoutIsTheGatesButALocoStop)
{
    RouteRig rig;
    ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(2, RouteSetTimetable));
    rig.drain();
    const diagram::Turnout &w1 = rig.layout.turnouts[1];
    ASSERT_EQ(w1.busLine, 1);
    // A loco on line 1's byte of W1 stands for a loco byte sharing its address with a turnout:
    // its speed bits hold W1's bit.
    const int line = w1.busLine, address = w1.address, bit = 1 << (w1.bit - 1);
    ASSERT_NE(bit & 0x1F, 0);
    ASSERT_EQ(bit & 0x80, 0);
    ASSERT_NE(rig.bus.bytes[size_t(line)][size_t(address)] & bit, 0) << "route 2 set W1 diverging";
    enum class Path { Loco, Turntable };
    struct Case {
        const char *what;
        Path path;
        int line, address;
        int (*value)(int now, int bit);
        int judged;   // the bits that show whether it went out
        bool written;
    };
    const Case cases[] = {
        {"a turntable's command throwing W1", Path::Turntable, line, address, [](int now, int b) { return now & ~b; },
         0xFF, false},
        {"a turntable's command leaving W1", Path::Turntable, line, address, [](int now, int) { return now ^ 0x80; },
         0xFF, true},
        {"a turntable's own byte", Path::Turntable, 1, 40, [](int, int) { return 0xF0; }, 0xFF, true},
        {"a loco's speed up throwing W1 back", Path::Loco, line, address,
         [](int now, int) { return (now & ~0x1F) | 0x02; }, 0xFF, false},
        {"a loco's stop", Path::Loco, line, address, [](int now, int) { return now & ~0x1F; }, 0x1F, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int now = rig.bus.bytes[size_t(c.line)][size_t(c.address)];
        const int value = c.value(now, bit);
        const GateAnswer answer =
            c.path == Path::Loco
                ? rig.outputs.writeLineByte(BusWrite{c.line, c.address, value, OriginLocoByte}, operatorRequest(),
                                            LineByte::Evaluated)
                : rig.outputs.writeTurntableByte(BusWrite{c.line, c.address, value, kOriginTurntable, 0, 0, KindTurntable});
        EXPECT_EQ(answer.allowed(), c.written);
        rig.drain();
        EXPECT_EQ(rig.bus.bytes[size_t(c.line)][size_t(c.address)] & c.judged, (c.written ? value : now) & c.judged);
    }
}

// The layout is replaced while a route is set: what the route cleared goes to stop first, and a
// stop still waiting when the queue is emptied for the new layout goes out all the same.
TEST(HoldRelease, ReplacingTheLayoutStopsTheSignalsItsRoutesCleared)
{
    RouteRig rig;
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));
    ASSERT_TRUE(proceedAtStation(rig, 4));
    rig.fillDeskLane();
    rig.runner.stopSignalsOfHoldingRoutes();
    rig.link.dropWritesButStops();
    EXPECT_FALSE(proceedAtStation(rig, 4));
}

// V200's routes 1 and 2 share block 3, turnout 1 and signal 4 (E). With route 1 set, turnout 1
// is reported diverging (moved from outside): E leads into block 2 and goes to stop. V200's
// route 2 then finds the turnout where it wants it, takes block 2 and clears E into it. When
// route 2 goes (its loco lets it go, or the operator resets every route), block 2 is free and E,
// still route 1's, goes to stop: route 1 holds block 1, not block 2. When route 1 goes first, E
// stays at proceed into the block route 2 still holds.
TEST(HoldRelease, ASignalLeadingIntoABlockWhoseReservationEndsGoesToStop)
{
    enum class Release { SecondRoute, FirstRoute, Reset };
    const struct {
        const char *what;
        Release release;
        bool staysAtProceed;
    } cases[] = {
        {"the loco lets route 2 go", Release::SecondRoute, false},
        {"the loco lets route 1 go", Release::FirstRoute, true},
        {"every route reset", Release::Reset, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RouteRig rig;
        extendDemo(rig.layout, rig.index);
        // The deactivation sets leave E alone (a user's route need not stop its signal): the
        // releases alone decide what E shows.
        for (diagram::RouteElement &e : rig.layout.deactivationElements)
            if ((e.route == 1 || e.route == 2) && e.kind == diagram::KindSignal)
                e = diagram::RouteElement{e.route, diagram::KindPause, 1, ""};
        auto reportTurnoutOne = [&](int position) {
            // Turnout 1 reports its position by bit 1 of 1:13 (set: straight).
            const int value = position == 0 ? rig.bus.bytes[1][13] | 1 : rig.bus.bytes[1][13] & ~1;
            rig.bus.bytes[1][13] = uint8_t(value);
            rig.link.evaluateAndStore(1, 13, value);
        };
        reportTurnoutOne(0);
        ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "V200", 0), 1);
        ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
        ASSERT_TRUE(proceedAtStation(rig, 4));
        // Thrown from outside: its byte and its feedback show it diverging.
        const diagram::Turnout &t = rig.layout.turnouts[1];
        const int mask = 1 << (t.bit - 1);
        const int thrown = t.inverted ? rig.bus.bytes[size_t(t.busLine)][size_t(t.address)] & ~mask
                                      : rig.bus.bytes[size_t(t.busLine)][size_t(t.address)] | mask;
        rig.bus.bytes[size_t(t.busLine)][size_t(t.address)] = uint8_t(thrown);
        rig.link.evaluateAndStore(t.busLine, t.address, thrown);
        reportTurnoutOne(1);
        ASSERT_EQ(t.commandedPosition, 1);
        ASSERT_FALSE(proceedAtStation(rig, 4));
        ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 0), 1);
        ASSERT_TRUE(rig.setToState(2, RouteSetTimetable))
            << "route 2 state " << rig.state(2) << " log " << (rig.host.operationLog.empty() ? "" : rig.host.operationLog.back());
        ASSERT_EQ(rig.layout.blocks[2].requestLoco, "V200");
        ASSERT_TRUE(proceedAtStation(rig, 4));
        ASSERT_EQ(rig.state(1), RouteSetTimetable);

        switch (c.release) {
        case Release::SecondRoute:
            rig.runner.RequestRouteActivation(2, 0, 1, "V200", 0);
            ASSERT_TRUE(rig.setToState(2, RouteIdle));
            ASSERT_EQ(rig.state(1), RouteSetTimetable);
            break;
        case Release::FirstRoute:
            rig.runner.RequestRouteActivation(1, 0, 1, "V200", 0);
            ASSERT_TRUE(rig.setToState(1, RouteIdle));
            ASSERT_EQ(rig.state(2), RouteSetTimetable);
            break;
        case Release::Reset:
            rig.runner.ResetAllRoutes();
            ASSERT_TRUE(rig.cyclesUntil([&] { return rig.state(1) == RouteIdle && rig.state(2) == RouteIdle; }));
            break;
        }
        rig.routeCycle();
        EXPECT_EQ(proceedAtStation(rig, 4), c.staysAtProceed);
    }
}

} // namespace hold_release_test

namespace hold_release_test {

// A deactivation set's block element finds the block held for another loco: its trace line
// names the holder after the block's words (it once added a character offset to a literal).
TEST(HoldRelease, ADeactivationBlockHeldForAnotherNamesItsHolderInTheTrace)
{
    RouteRig rig;
    insertRouteElement(rig.layout, false, 3, 0, diagram::RouteElement{3, diagram::KindBlock, 9, ""});
    rig.runner.layoutLoaded();
    ASSERT_EQ(rig.runner.RequestRouteActivation(3, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.setToState(3, RouteSetManual));
    diagram::Block &b = rig.layout.blocks[9];
    kvtest::held(b.state) = 2;
    kvtest::held(b.requestLoco) = "BR01";
    rig.runner.RequestRouteActivation(3, 0, 0, "", 0);
    ASSERT_TRUE(rig.setToState(3, RouteIdle));
    EXPECT_TRUE(rig.sink.hasPart("<202>\n009\n<333> \n<350>BR01"));
    EXPECT_EQ(b.requestLoco, "BR01");
}

} // namespace hold_release_test
