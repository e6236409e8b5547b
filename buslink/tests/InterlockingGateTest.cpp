// The interlocking gate on the demo layout: every path that throws a turnout, clears a
// signal or hands a block on asks it, and a refusal is told in the operation log.
//
// The demo's route 1 holds blocks 3 and 1, turnout 1 straight and signal 4; route 2 holds
// blocks 3 and 2, turnout 1 diverging and signal 4.
#include "RouteTestRig.h"

#include "buslink/InterlockingCheck.h"
#include "diagram/SignalBits.h"
#include "opsdesk/BlockInfo.h"

#include <gtest/gtest.h>

using namespace buslink;
using namespace buslink::test;

namespace {

bool logged(const std::vector<std::string> &log, const std::string &part)
{
    return std::any_of(log.begin(), log.end(), [&](const std::string &l) { return l.find(part) != std::string::npos; });
}

// Route 2 set for V200: turnout 1 diverging, held for V200.
void setRoute2ForV200(RouteRig &rig)
{
    ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(2, RouteSetTimetable));
    rig.drain();
    ASSERT_EQ(rig.layout.turnouts[1].commandedPosition, 1);
    ASSERT_EQ(rig.turnoutHolder(1), "V200");
}

} // namespace

// A route taken back before its check holds nothing: its deactivation set must not throw a
// turnout another route holds under that route's train.
TEST(InterlockingGate, DeactivationOfARouteReleasedBeforeItsCheckLeavesAnotherRoutesTurnout)
{
    RouteRig rig;
    // Route 1's deactivation set puts turnout 1 straight.
    diagram::RouteElement &first = rig.layout.deactivationElements[size_t(rig.layout.routes[1].firstDeactivationElement) - 1];
    ASSERT_EQ(first.route, 1);
    first = diagram::RouteElement{1, diagram::KindTurnout, 1, "0"};
    setRoute2ForV200(rig);

    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    rig.runner.RequestRouteActivation(1, 0, 0, "", 0);
    ASSERT_EQ(rig.state(1), RouteDeactivatingManual);
    ASSERT_TRUE(rig.setToState(1, RouteIdle));
    rig.drain();

    EXPECT_EQ(rig.layout.turnouts[1].commandedPosition, 1);
    EXPECT_EQ(rig.turnoutHolder(1), "V200");
    EXPECT_TRUE(logged(rig.host.operationLog, "<203> 001 <780>002 (V200)"));
    EXPECT_EQ(checkInterlocking(rig.layout, rig.runner), "");
}

// The toolbar's batches leave the turnouts of set routes (and those under a train) alone.
TEST(InterlockingGate, TurnoutBatchesSkipTurnoutsOfSetRoutes)
{
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        RouteRig rig;
        ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
        ASSERT_TRUE(rig.setToState(1, RouteSetManual));
        rig.drain();
        const int position = rig.layout.turnouts[1].commandedPosition;
        rig.outputs.turnouts.startBatch(mode);
        for (int i = 0; i < 200 && rig.outputs.turnouts.batch().active; ++i) {
            rig.outputs.turnouts.SwitchAllTurnoutsStep();
            rig.cycle();
            rig.tick(500);
        }
        rig.drain();
        EXPECT_EQ(rig.layout.turnouts[1].commandedPosition, position);
        EXPECT_EQ(checkInterlocking(rig.layout, rig.runner), "");
        if (mode != 0)
            EXPECT_TRUE(logged(rig.desk.log, "<203> 001 <780>001 (FS001)"));
    }
}

// A turnout write the bus refuses (its lane is full) is a failed step: the route is taken
// back, never set with its signal at proceed over a turnout that did not move.
TEST(InterlockingGate, RefusedTurnoutWriteAbandonsTheActivation)
{
    RouteRig rig;
    ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 0), 1);
    const int32_t turnoutElement = rig.layout.routes[2].firstActivationElement + 1;
    ASSERT_EQ(rig.layout.activationElements[size_t(turnoutElement) - 1].kind, diagram::KindTurnout);
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.layout.routes[2].activationCursor == turnoutElement; }));
    rig.drain();
    rig.tick(10000);
    rig.fillDeskLane();
    rig.runner.RouteActivationStep(2, "V200");

    EXPECT_EQ(rig.state(2), RouteDeactivatingTimetable);
    EXPECT_TRUE(logged(rig.host.operationLog, "<203> 001 <784>"));
    EXPECT_TRUE(logged(rig.host.operationLog, "Fahrstrasse 002, Lok V200: <203> 001 <784>  -> Fahrstrasse wird aufgelöst"));
    bool everSet = false;
    ASSERT_TRUE(rig.cyclesUntil([&] {
        everSet = everSet || rig.state(2) == RouteSetTimetable;
        return rig.state(2) == RouteIdle;
    }, 50000));
    EXPECT_FALSE(everSet);
    EXPECT_EQ(rig.layout.turnouts[1].commandedPosition, 0);
    const diagram::Signal &s = rig.layout.signals[4];
    EXPECT_FALSE(diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect));
    EXPECT_EQ(rig.turnoutHolder(1), "");
}

// A forced release (a break while the route is in its check, another route's element on an
// idle route) frees only what the route reserved: never a block requested for another loco.
TEST(InterlockingGate, ForcedReleaseKeepsAnotherLocosBlockRequest)
{
    opsdesk::BlockRequestHost blockHost;
    {
        SCOPED_TRACE("break during the check");
        RouteRig rig;
        ASSERT_TRUE(opsdesk::RequestBlockManually(rig.layout, 2, "BR01", false, false, blockHost));
        ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 0), 1);
        rig.runner.RequestRouteActivation(2, 0, 0, "V200", 0, true);
        ASSERT_EQ(rig.state(2), RouteReleaseNow);
        ASSERT_TRUE(rig.setToState(2, RouteIdle));
        EXPECT_EQ(rig.blockState(2), 2);
        EXPECT_EQ(rig.layout.blocks[2].requestLoco, "BR01");
    }
    {
        SCOPED_TRACE("another route's element");
        RouteRig rig;
        ASSERT_TRUE(opsdesk::RequestBlockManually(rig.layout, 2, "BR01", false, false, blockHost));
        rig.layout.turnouts[1].requestLoco = "BR01";
        rig.runner.ReleaseRoute(2, "", 1);
        EXPECT_EQ(rig.blockState(2), 2);
        EXPECT_EQ(rig.layout.blocks[2].requestLoco, "BR01");
        EXPECT_EQ(rig.turnoutHolder(1), "BR01");
    }
    {
        SCOPED_TRACE("a break of a route being set gives back its own");
        RouteRig rig;
        setRoute2ForV200(rig);
        rig.runner.RequestRouteActivation(2, 0, 0, "V200", 0, true);
        ASSERT_TRUE(rig.setToState(2, RouteIdle));
        EXPECT_EQ(rig.blockState(2), 0);
        EXPECT_EQ(rig.blockState(3), 0);
        EXPECT_EQ(rig.turnoutHolder(1), "");
    }
}

// A route restored as set for a loco (the operating state keeps no requester) is released
// with everything it holds.
TEST(InterlockingGate, RouteRestoredAsSetForALocoReleasesWhatItHolds)
{
    RouteRig rig;
    setRoute2ForV200(rig);
    // What the operating state gives back at the next start.
    rig.layout.routes[2].requester.clear();
    for (int b : {2, 3})
        rig.layout.blocks[size_t(b)].route = 0;
    rig.runner.layoutLoaded();
    EXPECT_EQ(rig.layout.routes[2].requester, "V200");
    EXPECT_EQ(checkInterlocking(rig.layout, rig.runner), "");

    rig.runner.RequestRouteActivation(2, 0, 1, "V200", 0);
    ASSERT_TRUE(rig.setToState(2, RouteIdle));
    EXPECT_EQ(rig.blockState(2), 0);
    EXPECT_EQ(rig.blockState(3), 0);
    EXPECT_EQ(rig.turnoutHolder(1), "");
    EXPECT_EQ(rig.signalHolder(4), "");
}

// A restored route whose objects another requester holds is given back at once.
TEST(InterlockingGate, RestoredRouteOverAnothersBlockIsGivenBack)
{
    RouteRig rig;
    setRoute2ForV200(rig);
    rig.layout.routes[2].requester.clear();
    rig.layout.blocks[2].requestLoco = "BR01";
    rig.runner.layoutLoaded();
    EXPECT_EQ(rig.state(2), RouteReleaseNow);
    EXPECT_TRUE(logged(rig.host.operationLog, "<202> 002 <781>BR01"));
    ASSERT_TRUE(rig.setToState(2, RouteIdle));
    EXPECT_EQ(rig.layout.blocks[2].requestLoco, "BR01");
    EXPECT_EQ(rig.turnoutHolder(1), "");
}

// A block is released behind its train only once the train was seen in it: a "free" reading
// of a block the train never entered (a bus image copied from another line) releases nothing.
TEST(InterlockingGate, ReleaseWhenFreeWaitsUntilTheTrainWasSeenInTheBlock)
{
    RouteRig rig;
    ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 1), 1);
    ASSERT_TRUE(rig.setToState(2, RouteSetTimetable));
    ASSERT_EQ(rig.layout.blocks[2].releaseWhenFree, 1);
    // The image says occupied without the block having been evaluated, then a frame reads free.
    rig.link.image().set(1, 10, rig.link.image().get(1, 10) | 0x02);
    rig.evaluator.EvaluateBusChange(1, 10, rig.link.image().get(1, 10) & ~0x02, 1);
    rig.link.image().set(1, 10, rig.link.image().get(1, 10) & ~0x02);
    rig.runner.ProcessTimedBlockReleases();
    EXPECT_EQ(rig.blockState(2), 2);
    EXPECT_EQ(rig.layout.blocks[2].requestLoco, "V200");

    // The train enters and leaves: now the block goes.
    ASSERT_TRUE(rig.setBit(1, 10, 2, true));
    EXPECT_EQ(rig.blockState(2), 3);
    ASSERT_TRUE(rig.setBit(1, 10, 2, false));
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.blockState(2) == 0; }));
    EXPECT_TRUE(rig.runner.letGoBehindTrain(2, 2));
    EXPECT_EQ(checkInterlocking(rig.layout, rig.runner), "");
}

// A block a route gave back behind its train is that route's no more: when another route of
// the same loco takes it and is released, the block is freed, not handed back to the first.
TEST(InterlockingGate, ABlockGivenBackBehindTheTrainIsNotHandedBackToItsRoute)
{
    RouteRig rig;
    auto names = [&](int route, int block) {
        for (const auto &e : rig.checkList(route))
            if (e.kind == diagram::KindBlock && e.element == block)
                return true;
        return false;
    };
    ASSERT_TRUE(names(3, 1) && names(1, 1));   // routes 1 and 3 both name block 1
    ASSERT_EQ(rig.runner.RequestRouteActivation(3, 1, 1, "V200", 1), 1);
    ASSERT_TRUE(rig.setToState(3, RouteSetTimetable));
    ASSERT_EQ(rig.layout.blocks[1].route, 3);
    ASSERT_TRUE(rig.setBit(1, 10, 1, true));
    ASSERT_TRUE(rig.setBit(1, 10, 1, false));
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.blockState(1) == 0; }));
    ASSERT_TRUE(rig.runner.letGoBehindTrain(3, 1));

    // The same loco sets route 1 over the block and releases it, route 3 still set.
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
    ASSERT_EQ(rig.layout.blocks[1].route, 1);
    rig.runner.RequestRouteActivation(1, 0, 1, "V200", 0);
    ASSERT_TRUE(rig.setToState(1, RouteReleaseTimetable));
    rig.runner.ReleaseRoute(1, "V200", 0);
    ASSERT_EQ(rig.state(1), RouteIdle);
    EXPECT_EQ(rig.state(3), RouteSetTimetable);
    EXPECT_EQ(rig.blockState(1), 0);
    EXPECT_EQ(rig.layout.blocks[1].requestLoco, "");
    EXPECT_EQ(rig.layout.blocks[1].route, 0);
    EXPECT_EQ(checkInterlocking(rig.layout, rig.runner), "");
}

// The global reset frees every block request, also those of a route it leaves to finish its
// deactivation: such a block is that route's no more, so no release of another route of the
// same loco hands it back to it.
TEST(InterlockingGate, ABlockTheGlobalResetFreedIsNoLongerHeldByARouteBeingTakenBack)
{
    RouteRig rig;
    opsdesk::BlockRequestHost blocks;
    ASSERT_EQ(rig.runner.RequestRouteActivation(3, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(3, RouteSetTimetable));
    rig.runner.RequestRouteActivation(3, 0, 1, "V200", 0);
    ASSERT_TRUE(rig.setToState(3, RouteReleaseTimetable));
    ASSERT_EQ(rig.runner.gate().routeHolding(diagram::KindBlock, 1, 0, "V200"), 3);
    rig.runner.ResetAllRoutes();
    opsdesk::ResetBlockRequests(rig.layout, blocks);
    ASSERT_EQ(rig.state(3), RouteReleaseTimetable);   // it waits for its timetable's release
    ASSERT_EQ(rig.blockState(1), 0);
    EXPECT_EQ(rig.runner.gate().routeHolding(diagram::KindBlock, 1, 0, "V200"), 0);
    EXPECT_EQ(rig.runner.gate().routeHolding(diagram::KindBlock, 4, 0, "V200"), 0);
    EXPECT_EQ(checkInterlocking(rig.layout, rig.runner), "");
}

// A route refused at its check is told in the operation log, with the reason, when the
// operator or the timetable asked for it; a refused request likewise. An occupied block
// without a known loco is said without a name ("belegt", never "belegt von " and nothing).
TEST(InterlockingGate, RefusedRouteRequestIsToldWithItsReason)
{
    struct Case {
        std::string detected;
        std::string reason;
    };
    for (const Case &c : {Case{"BR01", "<353>BR01"}, Case{"", "<771>"}}) {
        SCOPED_TRACE(c.detected);
        RouteRig rig;
        rig.layout.blocks[3].detectedLoco = c.detected;
        ASSERT_TRUE(rig.setBit(1, 10, 3, true));
        ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
        ASSERT_TRUE(rig.setToState(1, RouteIdle));
        EXPECT_TRUE(logged(rig.host.operationLog, "<303> 001<785><202> 003 " + c.reason));

        ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 0), 1);
        ASSERT_TRUE(rig.setToState(2, RouteRefused));
        EXPECT_TRUE(logged(rig.host.operationLog, "<303> 002<785><202> 003 " + c.reason));
    }
}

// The gate's own answers: a route's turnout, a signal over another's route, a block a route
// holds.
TEST(InterlockingGate, AnswersForEachAsker)
{
    RouteRig rig;
    setRoute2ForV200(rig);
    const InterlockingGate gate(rig.layout);
    struct Case {
        const char *what;
        GateAnswer answer;
        GateReason reason;
    };
    const Case cases[] = {
        {"operator, Shift", gate.mayThrowTurnout(1, operatorRequest(true)), GateReason::HeldByRoute},
        {"timetable", gate.mayThrowTurnout(1, timetableRequest("SQ001")), GateReason::HeldByRoute},
        {"another route", gate.mayThrowTurnout(1, routeRequest(1, "FS001")), GateReason::HeldByRoute},
        {"the route itself", gate.mayThrowTurnout(1, routeRequest(2, "V200")), GateReason::None},
        {"BN for another loco", gate.mayBlockChangeHands(2, "BR01"), GateReason::HeldByRoute},
        {"BN for the holder", gate.mayBlockChangeHands(2, "V200"), GateReason::None},
        {"release by hand", gate.mayBlockChangeHands(2, {}), GateReason::HeldByRoute},
        {"signal by hand", gate.maySignalLeaveStop(4, operatorRequest(), {2}), GateReason::HeldByRoute},
        {"signal of the route", gate.maySignalLeaveStop(4, routeRequest(2, "V200"), {2}), GateReason::None},
        {"signal of another route", gate.maySignalLeaveStop(4, routeRequest(1, "FS001"), {2}),
         GateReason::BlockNotReserved},
        {"signal over a free block", gate.maySignalLeaveStop(4, operatorRequest(), {5}), GateReason::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.answer.reason, c.reason) << c.what;
}

// A route being taken back throws no turnout under a train, not even under its own.
TEST(InterlockingGate, DeactivationThrowsNoTurnoutUnderItsOwnTrain)
{
    RouteRig rig;
    diagram::RouteElement &first = rig.layout.deactivationElements[size_t(rig.layout.routes[2].firstDeactivationElement) - 1];
    ASSERT_EQ(first.route, 2);
    first = diagram::RouteElement{2, diagram::KindTurnout, 1, "0"};
    rig.layout.turnouts[1].block = 2;
    setRoute2ForV200(rig);
    rig.layout.blocks[2].detectedLoco = "V200";
    ASSERT_TRUE(rig.setBit(1, 10, 2, true));
    ASSERT_EQ(rig.blockState(2), 3);

    rig.runner.RequestRouteActivation(2, 0, 1, "V200", 0);
    ASSERT_EQ(rig.state(2), RouteDeactivatingTimetable);
    ASSERT_TRUE(rig.setToState(2, RouteIdle));
    rig.drain();
    EXPECT_EQ(rig.layout.turnouts[1].commandedPosition, 1);
    EXPECT_TRUE(logged(rig.host.operationLog, "<203> 001 <782>002"));
}

// A train entering a block while the desk's write lane is full: the automatic signals of the
// block still go to stop, in their records and in the image (a stop is never refused).
TEST(InterlockingGate, AutomaticStopGetsThroughAFullLane)
{
    RouteRig rig;
    rig.settings.autoSignals = true;
    rig.switchSettings.autoSignals = true;
    diagram::Signal &s = rig.layout.signals[3];
    s.aspect = int8_t(diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1));
    ASSERT_TRUE(rig.outputs.signals.SetSignalAspect(3, 2));
    rig.drain();
    ASSERT_TRUE(diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect));
    rig.fillDeskLane();
    const int before = rig.link.image().get(1, 10);
    rig.evaluator.EvaluateBusChange(1, 10, before | 0x01, 1); // block 1 occupied
    rig.link.image().set(1, 10, before | 0x01);
    ASSERT_TRUE(diagram::blockStateOccupied(rig.blockState(1)));
    const GuardedSignalsCheck check{true, {}, [&](int line, int address) { return rig.link.image().get(line, address) & 0xFF; }};
    EXPECT_EQ(checkGuardedSignalsStop(rig.layout, check), "");
}

namespace {

// The operation log with the texts' numbers, "<n>", as the desk would fill them in.
struct TextReporter final : BusLinkReporter {
    std::vector<std::string> log;
    void writeOperationLog(const std::string &text) override { log.push_back(text); }
    std::string uiText(int number) const override { return "<" + std::to_string(number) + ">"; }
};

} // namespace

// A signal's proceed waits behind a full lane of the desk's writes, and a train enters the block
// the signal guards before it goes out: it goes out at stop, however it was queued, the signal
// shows stop and the refusal is logged. With the block still free it goes out as it was.
TEST(InterlockingGate, ProceedQueuedBeforeATrainEnteredGoesOutAtStop)
{
    enum class Queued { Desk, EvaluatedWhenSent, Client };
    struct Case {
        const char *name;
        Queued queued;
        bool occupied;
    };
    const Case cases[] = {
        {"desk's write, block occupied meanwhile", Queued::Desk, true},
        {"desk's write, block still free", Queued::Desk, false},
        {"write evaluated at its sending, block occupied meanwhile", Queued::EvaluatedWhenSent, true},
        {"network client's write, block occupied meanwhile", Queued::Client, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RouteRig rig;
        TextReporter reporter;
        rig.link.setReporter(&reporter);
        diagram::Signal &s = rig.layout.signals[3];
        const bool inverted = s.inverted != 0;
        const diagram::GuardedBlocks guarded = diagram::signalGuardedBlocks(rig.layout, s);
        ASSERT_TRUE(guarded.first == 1 || guarded.second == 1);
        s.aspect = int8_t(diagram::signalAspectFor(s.type, inverted, diagram::ShownHp0));
        ASSERT_TRUE(rig.outputs.signals.SetSignalAspect(3, 2));
        rig.drain();

        rig.fillDeskLane();
        rig.cycle();   // one place free: the signal's write waits behind the others
        ASSERT_EQ(rig.link.writeQueue().laneSize(BusWriteQueue::Lane::Desk), BusWriteQueue::kLaneCapacity - 1);
        const int proceed = diagram::signalAspectFor(s.type, inverted, diagram::ShownHp1);
        BusWrite w{s.busLine, s.address, diagram::withSignalBits(rig.image(s.busLine, s.address), s, proceed)};
        w.objectKind = KindSignal;
        if (c.queued == Queued::EvaluatedWhenSent) {
            w.evaluateWhenSent = true;
            ASSERT_TRUE(rig.link.queueWrite(w));
        } else {
            if (c.queued == Queued::Client) {
                w.fromClient = true;
                w.source = kWriteSourceNetwork + 1;
            }
            ASSERT_TRUE(rig.evaluator.writeAndEvaluate(w));
            ASSERT_EQ(diagram::signalShown(s.type, inverted, s.aspect), diagram::ShownHp1);
        }

        if (c.occupied) {
            const int before = rig.image(1, 10);
            rig.evaluator.EvaluateBusChange(1, 10, before | 0x01, 1); // block 1 occupied
            rig.link.image().set(1, 10, before | 0x01);
            ASSERT_TRUE(diagram::blockStateOccupied(rig.blockState(1)));
        }
        rig.bus.written.clear();
        rig.drain(int(BusWriteQueue::kLaneCapacity) + 10);
        ASSERT_TRUE(rig.link.writeQueue().empty());

        int sent = -1;
        for (const BusWrite &x : rig.bus.written)
            if (x.line == s.busLine && x.address == s.address)
                sent = x.value;
        ASSERT_GE(sent, 0);
        const int expected = c.occupied ? diagram::ShownHp0 : diagram::ShownHp1;
        EXPECT_EQ(diagram::signalShown(s.type, inverted, diagram::signalAspectFromByte(s, sent)), expected);
        EXPECT_EQ(rig.image(s.busLine, s.address), sent);
        EXPECT_EQ(diagram::signalShown(s.type, inverted, s.aspect), expected);
        EXPECT_EQ(logged(reporter.log, "<205> 003 <782>001"), c.occupied);
    }
}
