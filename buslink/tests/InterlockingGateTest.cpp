// The interlocking gate on the demo layout: every path that throws a turnout, clears a
// signal or hands a block on asks it, and a refusal is told in the operation log.
//
// The demo's route 1 holds blocks 3 and 1, turnout 1 straight and signal 4; route 2 holds
// blocks 3 and 2, turnout 1 diverging and signal 4.
#include "buslinktest/LinkAccess.h"
#include "kvtest/HeldFields.h"
#include "RouteTestRig.h"

#include "buslinktest/InterlockingCheck.h"
#include "common/Val.h"
#include "diagram/SignalBits.h"
#include "opsdesk/BlockInfo.h"

#include <gtest/gtest.h>

#include <type_traits>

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
// One interlocking per layout: nobody but the desk's core (and the tests' rigs, through their
// access) makes one, and nobody copies the one handed to them into a second owner.
static_assert(!std::is_constructible_v<Interlocking, diagram::Layout &>);
static_assert(!std::is_copy_constructible_v<Interlocking> && !std::is_move_constructible_v<Interlocking>);
static_assert(!std::is_copy_assignable_v<Interlocking>);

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
    EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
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
        EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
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
    EXPECT_TRUE(logged(rig.host.operationLog, "<604>002, <233> V200: <203> 001 <784><605>"));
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
        ASSERT_TRUE(opsdesk::RequestBlockManually(rig.interlocking, 2, "BR01", false, false, blockHost));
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
        ASSERT_TRUE(opsdesk::RequestBlockManually(rig.interlocking, 2, "BR01", false, false, blockHost));
        kvtest::held(rig.layout.turnouts[1].requestLoco) = "BR01";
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
    kvtest::held(rig.layout.routes[2].requester).clear();
    for (int b : {2, 3})
        kvtest::held(rig.layout.blocks[size_t(b)].route) = 0;
    rig.runner.layoutLoaded();
    EXPECT_EQ(rig.layout.routes[2].requester, "V200");
    EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");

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
    kvtest::held(rig.layout.routes[2].requester).clear();
    kvtest::held(rig.layout.blocks[2].requestLoco) = "BR01";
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
    buslink::BusLinkTestAccess::image(rig.link).set(1, 10, rig.link.image().get(1, 10) | 0x02);
    rig.evaluator.EvaluateBusChange(1, 10, rig.link.image().get(1, 10) & ~0x02, 1);
    buslink::BusLinkTestAccess::image(rig.link).set(1, 10, rig.link.image().get(1, 10) & ~0x02);
    rig.runner.ProcessTimedBlockReleases();
    EXPECT_EQ(rig.blockState(2), 2);
    EXPECT_EQ(rig.layout.blocks[2].requestLoco, "V200");

    // The train enters and leaves: now the block goes.
    ASSERT_TRUE(rig.setBit(1, 10, 2, true));
    EXPECT_EQ(rig.blockState(2), 3);
    ASSERT_TRUE(rig.setBit(1, 10, 2, false));
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.blockState(2) == 0; }));
    EXPECT_TRUE(rig.runner.letGoBehindTrain(2, 2));
    EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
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
    EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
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
    opsdesk::ResetBlockRequests(rig.interlocking, blocks, [&](int n) { return rig.desk.uiText(n); });
    ASSERT_EQ(rig.state(3), RouteReleaseTimetable);   // it waits for its timetable's release
    ASSERT_EQ(rig.blockState(1), 0);
    EXPECT_EQ(rig.runner.gate().routeHolding(diagram::KindBlock, 1, 0, "V200"), 0);
    EXPECT_EQ(rig.runner.gate().routeHolding(diagram::KindBlock, 4, 0, "V200"), 0);
    EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
}

// The global reset leaves a route that is being taken back to finish, and frees the blocks it
// held; the reset routes' releases free whoever holds what they name. A signal of that route
// still at proceed, its hold taken by another route's release, goes to stop at once: nothing
// holds the blocks behind it any more (the later release of its own route may find it held
// by someone else by then).
TEST(InterlockingGate, ASignalTheGlobalResetTookFromARouteBeingTakenBackGoesToStop)
{
    RouteRig rig;
    opsdesk::BlockRequestHost blocks;
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));
    rig.drain();
    const InterlockingGate gate(rig.layout);
    int cleared = 0, other = 0;
    for (const int s : gate.signalsOfRoute(1)) {
        const diagram::Signal &sg = rig.layout.signals[size_t(s)];
        if (!diagram::signalShowsProceed(sg.type, sg.inverted != 0, sg.aspect))
            continue;
        for (int r = 2; r <= 6 && other == 0; ++r)
            if (gate.routeNames(r, diagram::KindSignal, s))
                cleared = s, other = r;
    }
    ASSERT_NE(cleared, 0) << "a signal route 1 cleared that another route names";
    const diagram::Signal &sg = rig.layout.signals[size_t(cleared)];
    auto proceedAtStation = [&] {
        rig.drain();
        return diagram::signalShowsProceed(sg.type, sg.inverted != 0,
                                           diagram::signalAspectFromByte(sg, rig.bus.bytes[size_t(sg.busLine)][size_t(sg.address)]));
    };
    ASSERT_TRUE(proceedAtStation());
    // Taken back by hand: its deactivation set has still to run.
    rig.runner.RequestRouteActivation(1, 0, 0, "", 0);
    ASSERT_EQ(rig.state(1), RouteDeactivatingManual);
    rig.runner.ResetAllRoutes();
    opsdesk::ResetBlockRequests(rig.interlocking, blocks, [&](int n) { return rig.desk.uiText(n); });
    ASSERT_EQ(rig.state(other), RouteReleaseNow);
    // The reset routes are released in the next cycle; route 1 is still being taken back.
    rig.runner.RunRouteStepQueue();
    ASSERT_EQ(rig.state(other), RouteIdle);
    ASSERT_EQ(rig.state(1), RouteDeactivatingManual);
    EXPECT_EQ(sg.requestLoco, "");
    EXPECT_FALSE(proceedAtStation());
    EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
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
        // (Signal 3 is held by nobody: only its blocks decide.)
        {"signal of another route", gate.maySignalLeaveStop(3, routeRequest(1, "FS001"), {2}),
         GateReason::BlockNotReserved},
        {"signal over a free block", gate.maySignalLeaveStop(3, operatorRequest(), {5}), GateReason::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.answer.reason, c.reason) << c.what;
}

// A signal the timetable's SA held for a loco leaves stop for that loco only (its routes, the
// sequence that marked it) or by the operator's Shift: a raw write of its byte (a button's
// pattern a route's element switches, the bus monitor, a client), the timetable's S1 for
// another loco or another loco's route leave it at stop.
TEST(InterlockingGate, ASignalHeldForALocoLeavesStopForThatLocoOnly)
{
    RouteRig rig;
    diagram::Signal &s = rig.layout.signals[3];
    kvtest::held(s.requestLoco) = std::string("V200");
    const InterlockingGate gate(rig.layout);
    const int before = rig.link.image().get(s.busLine, s.address) & 0xFF;
    const int proceed = diagram::withSignalBits(before, s, diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1));
    ASSERT_NE(before, proceed);
    struct Case {
        const char *what;
        GateAnswer answer;
        GateReason reason;
    };
    const Case cases[] = {
        {"a raw write of its byte", gate.mayWriteByte(rig.index, s.busLine, s.address, before, proceed, operatorRequest()),
         GateReason::HeldByOther},
        {"the operator", gate.maySignalLeaveStop(3, operatorRequest()), GateReason::HeldByOther},
        {"the operator with Shift", gate.maySignalLeaveStop(3, operatorRequest(true)), GateReason::None},
        {"the timetable for another loco", gate.maySignalLeaveStop(3, timetableRequest("BR01")), GateReason::HeldByOther},
        {"the timetable for the holder", gate.maySignalLeaveStop(3, timetableRequest("V200")), GateReason::None},
        {"the sequence that marked it",
         gate.maySignalLeaveStop(3, timetableRequest("SQ001", {GateMark{diagram::KindSignal, 3}})), GateReason::None},
        {"another loco's route", gate.maySignalLeaveStop(3, routeRequest(1, "BR01")), GateReason::HeldByOther},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.answer.reason, c.reason) << c.what;
}

// A block requested by hand for a loco holds the turnouts in it for that loco against a route
// as against a click: a route of another requester, also one released before its check whose
// deactivation set throws the turnout, leaves it; a route of that loco throws it.
TEST(InterlockingGate, RouteThrowsNoTurnoutInABlockRequestedForAnotherLoco)
{
    RouteRig rig;
    // Route 1's deactivation set puts turnout 1 (block 3) diverging.
    diagram::RouteElement &first = rig.layout.deactivationElements[size_t(rig.layout.routes[1].firstDeactivationElement) - 1];
    ASSERT_EQ(first.route, 1);
    first = diagram::RouteElement{1, diagram::KindTurnout, 1, "1"};
    ASSERT_EQ(rig.layout.turnouts[1].block, 3);
    kvtest::held(rig.layout.blocks[3].state) = 2;
    kvtest::held(rig.layout.blocks[3].requestLoco) = "V200";
    const InterlockingGate gate(rig.layout);
    EXPECT_EQ(gate.mayThrowTurnout(1, routeRequest(1, "BR01")).reason, GateReason::HeldByOther);
    EXPECT_EQ(gate.mayThrowTurnout(1, routeRequest(1, "V200")).reason, GateReason::None);

    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "BR01", 0), 1);
    rig.runner.RequestRouteActivation(1, 0, 1, "BR01", 0);
    ASSERT_TRUE(rig.setToState(1, RouteIdle));
    rig.drain();
    EXPECT_EQ(rig.layout.turnouts[1].commandedPosition, 0);
    EXPECT_EQ(rig.bus.bytes[1][12] & 1, rig.switchSettings.drehen != 0 ? 1 : 0);
    EXPECT_TRUE(logged(rig.host.operationLog, "<203> 001 ")) << rig.host.operationLog.size();
}

// A coupled turnout's follow-up is written for whoever it was allowed to, on both of its
// paths (the leader's command bit without feedback, the leader's feedback): the sending judges
// its bit again for that asker, and the station watch learns it.
TEST(InterlockingGate, CoupledTurnoutsFollowUpWriteCarriesWhoItWasAllowedTo)
{
    for (const bool feedback : {false, true}) {
        SCOPED_TRACE(feedback ? "after the leader's feedback" : "with the leader's command bit");
        RouteRig rig;
        rig.layout.turnouts[1].coupledTurnout = 2;
        rig.layout.turnouts[2].coupledTurnout = 1;
        const diagram::Turnout &leader = rig.layout.turnouts[1];
        const diagram::Turnout &partner = rig.layout.turnouts[2];
        if (feedback) {
            rig.layout.turnouts[1].feedbackAddress = 13;
            ASSERT_TRUE(rig.index.AddElementAssignment(diagram::AddrTurnoutFeedback, 1, 1, 13, leader.bit - 1));
        }
        ASSERT_TRUE(rig.outputs.turnouts.throwTurnout(1, 1, 2, timetableRequest("V200")).allowed());
        if (feedback) {
            rig.drain();
            const int bit = leader.bit;
            ASSERT_TRUE(rig.setBit(1, 13, bit, (rig.bus.bytes[1][13] & (1 << (bit - 1))) == 0));
        }
        const int mask = 1 << (partner.bit - 1);
        int follows = 0;
        for (const BusWrite &w : rig.queued()) {
            if (w.line != partner.busLine || w.address != partner.address || !((w.value ^ w.valueBefore) & mask))
                continue;
            ++follows;
            const BusWrite::EarlierDecision *d = w.decisionOf(mask);
            EXPECT_EQ(d ? d->requester : w.requester, "V200");
        }
        EXPECT_EQ(follows, 1);
    }
}

// The timetable throws turnout 1 while its sequence marks the block of the coupled turnout 2,
// which is requested by hand for another loco. The mark counts for the throw; the coupled
// turnout follows when the leader's feedback comes, by then the sequence may have given the
// mark back: the follow-up is asked without it and refused, with a log line.
TEST(InterlockingGate, ACoupledTurnoutFollowingItsLeadersFeedbackIsNotThrownOnTheTimetablesEarlierMarks)
{
    RouteRig rig;
    rig.layout.turnouts[1].coupledTurnout = 2;
    rig.layout.turnouts[2].coupledTurnout = 1;
    const diagram::Turnout &leader = rig.layout.turnouts[1];
    const diagram::Turnout &partner = rig.layout.turnouts[2];
    rig.layout.turnouts[1].feedbackAddress = 13;
    ASSERT_TRUE(rig.index.AddElementAssignment(diagram::AddrTurnoutFeedback, 1, 1, 13, leader.bit - 1));
    ASSERT_NE(partner.block, leader.block);
    opsdesk::BlockRequestHost blocks;
    ASSERT_TRUE(opsdesk::RequestBlockManually(rig.interlocking, partner.block, "BR01", false, false, blocks));
    const GateRequester sequence = timetableRequest("SQ001", {{diagram::KindBlock, partner.block}});
    ASSERT_TRUE(InterlockingGate(rig.layout).mayThrowTurnout(2, sequence).allowed());
    ASSERT_TRUE(rig.outputs.turnouts.throwTurnout(1, 1, 2, sequence).allowed());
    rig.drain();
    const int partnerByte = rig.bus.bytes[size_t(partner.busLine)][size_t(partner.address)];
    rig.desk.log.clear();
    const int bit = leader.bit;
    ASSERT_TRUE(rig.setBit(1, 13, bit, (rig.bus.bytes[1][13] & (1 << (bit - 1))) == 0));
    rig.drain();
    EXPECT_EQ(rig.bus.bytes[size_t(partner.busLine)][size_t(partner.address)], partnerByte);
    EXPECT_EQ(rig.layout.turnouts[1].couplingPending, 0);
    bool logged = false;
    for (const std::string &line : rig.desk.log)
        logged = logged || line.find("<770>") != std::string::npos;
    EXPECT_TRUE(logged);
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
    kvtest::held(s.aspect) = int8_t(diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1));
    ASSERT_TRUE(rig.outputs.signals.SetSignalAspect(3, 2));
    rig.drain();
    ASSERT_TRUE(diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect));
    rig.fillDeskLane();
    const int before = rig.link.image().get(1, 10);
    rig.evaluator.EvaluateBusChange(1, 10, before | 0x01, 1); // block 1 occupied
    buslink::BusLinkTestAccess::image(rig.link).set(1, 10, before | 0x01);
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
        kvtest::held(s.aspect) = int8_t(diagram::signalAspectFor(s.type, inverted, diagram::ShownHp0));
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
            ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, w));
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
            buslink::BusLinkTestAccess::image(rig.link).set(1, 10, before | 0x01);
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

namespace {

// Route 2 for V200 checked and stepped up to its turnout element (turnout 1 in block 3).
int32_t route2AtItsTurnout(RouteRig &rig)
{
    EXPECT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 0), 1);
    const int32_t turnoutElement = rig.layout.routes[2].firstActivationElement + 1;
    EXPECT_EQ(rig.layout.activationElements[size_t(turnoutElement) - 1].kind, diagram::KindTurnout);
    EXPECT_TRUE(rig.cyclesUntil([&] { return rig.layout.routes[2].activationCursor == turnoutElement; }));
    rig.drain();
    rig.tick(10000);
    return turnoutElement;
}

} // namespace

// A route throws a turnout in an occupied block only under its requester's own train: the loco
// the detection identified, or the one that stood in the block when the check reserved it. A
// train that entered after the check is no one's: the turnout stays and the route is taken back.
TEST(InterlockingGate, RouteThrowsATurnoutOnlyUnderItsRequestersOwnTrain)
{
    enum class Train {
        EnteredAfterCheck,
        StoodAtCheck,
        IdentifiedAfterCheck,
        StoodThenLeftAndAnotherEntered,
        AnotherIdentifiedAtCheck,
        AnotherIdentifiedAfterCheck,
    };
    struct Case {
        const char *name;
        Train train;
        bool thrown;
    };
    const Case cases[] = {
        {"a train entered after the check", Train::EnteredAfterCheck, false},
        {"its train stood in the start block at the check", Train::StoodAtCheck, true},
        {"a train entered after the check, identified as its loco", Train::IdentifiedAfterCheck, true},
        {"its train left, another entered", Train::StoodThenLeftAndAnotherEntered, false},
        {"the train in its requested block identified as another loco at the check", Train::AnotherIdentifiedAtCheck,
         false},
        {"the train that stood at the check identified as another loco since", Train::AnotherIdentifiedAfterCheck, false},
    };
    opsdesk::BlockRequestHost blockHost;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RouteRig rig;
        ASSERT_EQ(rig.layout.turnouts[1].block, 3);
        const bool standing = c.train == Train::StoodAtCheck || c.train == Train::StoodThenLeftAndAnotherEntered
            || c.train == Train::AnotherIdentifiedAtCheck || c.train == Train::AnotherIdentifiedAfterCheck;
        if (standing) {
            ASSERT_TRUE(opsdesk::RequestBlockManually(rig.interlocking, 3, "V200", false, false, blockHost));
            ASSERT_TRUE(rig.setBit(1, 10, 3, true));
            ASSERT_EQ(rig.blockState(3), 3);
        }
        if (c.train == Train::AnotherIdentifiedAtCheck)
            rig.layout.blocks[3].detectedLoco = "BR01";
        route2AtItsTurnout(rig);
        ASSERT_EQ(rig.layout.blocks[3].route, 2);
        if (c.train == Train::AnotherIdentifiedAfterCheck)
            rig.layout.blocks[3].detectedLoco = "BR01";
        if (c.train == Train::StoodThenLeftAndAnotherEntered)
            ASSERT_TRUE(rig.setBit(1, 10, 3, false));
        if (c.train == Train::IdentifiedAfterCheck)
            rig.layout.blocks[3].detectedLoco = "V200";
        if (!standing || c.train == Train::StoodThenLeftAndAnotherEntered)
            ASSERT_TRUE(rig.setBit(1, 10, 3, true));
        ASSERT_TRUE(diagram::blockStateOccupied(rig.blockState(3)));
        rig.host.operationLog.clear();

        rig.runner.RouteActivationStep(2, "V200");
        rig.drain();
        EXPECT_EQ(rig.layout.turnouts[1].commandedPosition, c.thrown ? 1 : 0);
        EXPECT_EQ(rig.state(2), c.thrown ? RouteActivatingTimetable : RouteDeactivatingTimetable);
        EXPECT_EQ(logged(rig.host.operationLog, "<203> 001 <782>003"), !c.thrown);
        EXPECT_EQ(rig.bus.bytes[1][12] & 0x01, c.thrown ? 0x01 : 0x00);
    }
}

// A turnout throw waiting in the queue while a train enters its block is not sent: the station
// keeps the turnout where it was, the refusal is logged and a route that asked for it is taken
// back. A throw under the requester's own train, or into a block still free, goes out. A write
// of another requester merged into the waiting one (turnout 2, on the same byte, in a free
// block) changes nothing of that: each throw is judged for whoever asked for it, also after
// several merges that move the write from lane to lane.
TEST(InterlockingGate, TurnoutThrowQueuedBeforeATrainEnteredIsNotSent)
{
    enum class Merged { None, Click, TimetableForV200, ClickThenV200sTimetableBack, V200sTimetableThenClickBack };
    struct Case {
        const char *name;
        bool route;        // route 2's element, else the operator's click
        bool occupied;     // a train enters block 3 while the throw waits
        const char *detected;
        Merged merged;     // then turnout 2 is thrown by
        bool sent;
    };
    const Case cases[] = {
        {"click, block still free", false, false, "", Merged::None, true},
        {"click, a train entered", false, true, "", Merged::None, false},
        {"route, a train entered", true, true, "", Merged::None, false},
        {"route, its own loco entered", true, true, "V200", Merged::None, true},
        {"route, its own loco entered, a click merged", true, true, "V200", Merged::Click, true},
        {"route, a train entered, a click merged", true, true, "", Merged::Click, false},
        {"click, V200 entered, V200's timetable throw merged", false, true, "V200", Merged::TimetableForV200, false},
        {"route, its own loco entered, a click and V200's timetable throw back merged", true, true, "V200",
         Merged::ClickThenV200sTimetableBack, true},
        {"route, a train entered, a click and V200's timetable throw back merged", true, true, "",
         Merged::ClickThenV200sTimetableBack, false},
        {"route, its own loco entered, V200's timetable throw and a click back merged", true, true, "V200",
         Merged::V200sTimetableThenClickBack, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RouteRig rig;
        TextReporter reporter;
        rig.link.setReporter(&reporter);
        if (c.route)
            route2AtItsTurnout(rig);
        rig.fillDeskLane();
        rig.cycle();   // one place free: the throw waits behind the others
        if (c.route) {
            rig.runner.RouteActivationStep(2, "V200");
            ASSERT_EQ(rig.state(2), RouteActivatingTimetable);
        } else {
            ASSERT_TRUE(rig.outputs.turnouts.SwitchTurnoutManually(1, 1, 6, false, false));
        }
        ASSERT_EQ(rig.layout.turnouts[1].commandedPosition, 1);
        rig.layout.blocks[3].detectedLoco = c.detected;
        if (c.occupied)
            ASSERT_TRUE(rig.setBit(1, 10, 3, true));
        const diagram::Turnout &other = rig.layout.turnouts[2];
        ASSERT_EQ(other.address, 12);
        ASSERT_EQ(other.block, 4);
        if (c.merged == Merged::Click || c.merged == Merged::ClickThenV200sTimetableBack)
            ASSERT_TRUE(rig.outputs.turnouts.SwitchTurnoutManually(2, 1, 6, false, false));
        if (c.merged == Merged::TimetableForV200 || c.merged == Merged::V200sTimetableThenClickBack)
            ASSERT_TRUE(rig.outputs.turnouts.throwTurnout(2, 1, 2, timetableRequest("V200")).allowed());
        if (c.merged == Merged::ClickThenV200sTimetableBack)
            ASSERT_TRUE(rig.outputs.turnouts.throwTurnout(2, 0, 2, timetableRequest("V200")).allowed());
        if (c.merged == Merged::V200sTimetableThenClickBack)
            ASSERT_TRUE(rig.outputs.turnouts.SwitchTurnoutManually(2, 0, 6, false, false));
        const int otherMask = 1 << (other.bit - 1);
        const bool thrownBack =
            c.merged == Merged::ClickThenV200sTimetableBack || c.merged == Merged::V200sTimetableThenClickBack;
        const int otherPosition = thrownBack ? 0 : 1;
        rig.bus.written.clear();
        rig.drain(int(BusWriteQueue::kLaneCapacity) + 10);
        ASSERT_TRUE(rig.link.writeQueue().empty());

        bool thrown = false;
        for (const BusWrite &x : rig.bus.written)
            thrown = thrown || (x.line == 1 && x.address == 12 && (x.value & 0x01));
        EXPECT_EQ(thrown, c.sent);
        EXPECT_EQ(rig.image(1, 12) & 0x01, c.sent ? 0x01 : 0x00);
        EXPECT_EQ(rig.layout.turnouts[1].commandedPosition, c.sent ? 1 : 0);
        EXPECT_EQ(logged(reporter.log, "<203> 001 <782>003"), !c.sent);
        if (c.route)
            EXPECT_EQ(rig.state(2), c.sent ? RouteActivatingTimetable : RouteDeactivatingTimetable);
        if (c.merged != Merged::None) {
            EXPECT_EQ(rig.bus.bytes[1][12] & otherMask, otherPosition ? otherMask : 0);
            EXPECT_EQ(other.commandedPosition, otherPosition);
        }
    }
}

// A route's throw waiting in the queue carries the route's rights only while the route holds
// for its requester: route 2, asked for BR01 since it threw turnout 1 for V200, no longer
// throws it under V200's train, whether the train entered after the throw was queued or stood
// there already (the throw then went under the requester's own train). The throw stays, and
// route 2, relying on it for BR01, is taken back.
TEST(InterlockingGate, QueuedRouteThrowLosesItsRightsWithTheRoutesHold)
{
    for (const bool trainAtQueueing : {false, true}) {
        SCOPED_TRACE(trainAtQueueing ? "V200's train stood there when the throw was queued" : "V200's train entered");
        RouteRig rig;
        TextReporter reporter;
        rig.link.setReporter(&reporter);
        route2AtItsTurnout(rig);
        rig.layout.blocks[3].detectedLoco = "V200";
        if (trainAtQueueing)
            ASSERT_TRUE(rig.setBit(1, 10, 3, true));
        rig.fillDeskLane();
        rig.cycle();   // one place free: the throw waits behind the others
        rig.runner.RouteActivationStep(2, "V200");
        ASSERT_EQ(rig.state(2), RouteActivatingTimetable);
        ASSERT_EQ(rig.layout.turnouts[1].commandedPosition, 1);
        kvtest::held(rig.layout.routes[2].requester) = "BR01";
        kvtest::held(rig.layout.turnouts[1].requestLoco) = "BR01";
        if (!trainAtQueueing)
            ASSERT_TRUE(rig.setBit(1, 10, 3, true));

        rig.drain(int(BusWriteQueue::kLaneCapacity) + 10);
        ASSERT_TRUE(rig.link.writeQueue().empty());
        EXPECT_EQ(rig.bus.bytes[1][12] & 0x01, 0x00);
        EXPECT_EQ(rig.layout.turnouts[1].commandedPosition, 0);
        EXPECT_TRUE(logged(reporter.log, "<203> 001 <782>003"));
        EXPECT_EQ(rig.state(2), RouteDeactivatingTimetable);
    }
}

// A route that finds its turnout already commanded where it names it writes nothing: it relies
// on the throw still waiting in the queue (here the operator's, queued before the route held
// the turnout). At the sending that throw is judged as the route's: it goes out into a free
// block or under the route's own train; under a train that entered since it stays, the refusal
// is logged and the route is taken back, never set with its turnout lying wrong.
TEST(InterlockingGate, RouteRelyingOnAWaitingThrowOfItsTurnoutHasItJudgedAsItsOwn)
{
    struct Case {
        const char *name;
        bool occupied;   // a train enters block 3 before the throw is sent
        const char *detected;
        bool sent;
    };
    const Case cases[] = {
        {"block still free", false, "", true},
        {"route's own loco entered", true, "V200", true},
        {"a train entered", true, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RouteRig rig;
        TextReporter reporter;
        rig.link.setReporter(&reporter);
        rig.fillDeskLane();
        rig.cycle();   // one place free: the click waits behind the others
        ASSERT_TRUE(rig.outputs.turnouts.SwitchTurnoutManually(1, 1, 6, false, false));
        ASSERT_EQ(rig.layout.turnouts[1].commandedPosition, 1);
        ASSERT_EQ(rig.bus.bytes[1][12] & 0x01, 0x00);

        ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 0), 1);
        const int32_t turnoutElement = rig.layout.routes[2].firstActivationElement + 1;
        ASSERT_EQ(rig.layout.activationElements[size_t(turnoutElement) - 1].kind, diagram::KindTurnout);
        ASSERT_EQ(rig.layout.activationElements[size_t(turnoutElement) - 1].element, 1);
        ASSERT_TRUE(rig.cyclesUntil([&] { return rig.layout.routes[2].activationCursor > turnoutElement; }, 200));
        ASSERT_FALSE(rig.link.writeQueue().empty());   // the click still waits
        ASSERT_EQ(rig.layout.turnouts[1].requestLoco, "V200");
        rig.layout.blocks[3].detectedLoco = c.detected;
        if (c.occupied)
            ASSERT_TRUE(rig.setBit(1, 10, 3, true));

        rig.drain(int(BusWriteQueue::kLaneCapacity) + 10);
        ASSERT_TRUE(rig.link.writeQueue().empty());
        EXPECT_EQ(rig.bus.bytes[1][12] & 0x01, c.sent ? 0x01 : 0x00);
        EXPECT_EQ(rig.layout.turnouts[1].commandedPosition, c.sent ? 1 : 0);
        EXPECT_EQ(logged(reporter.log, "<203> 001 <782>003"), !c.sent);
        EXPECT_EQ(rig.state(2) == RouteDeactivatingTimetable, !c.sent) << rig.state(2);
    }
}

// A route moves a turnout under its requester's own train only in a block it holds: its loco
// identified in a block the route does not hold is not on the route's way and may be moving.
// Here turnout 1's coupled turnout lies in such a block: turnout 1 is thrown, its partner stays.
TEST(InterlockingGate, RouteMovesNoTurnoutUnderItsLocoInABlockItDoesNotHold)
{
    struct Case {
        const char *name;
        int block;  // where V200 is identified
        bool follows;
    };
    RouteRig probe;
    const int partnerBlock = probe.layout.turnouts[2].block;
    ASSERT_NE(partnerBlock, 3);
    ASSERT_NE(partnerBlock, 2);
    const Case cases[] = {
        {"its loco in a block the route does not hold", partnerBlock, false},
        {"its loco in the route's block, the partner's block free", 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RouteRig rig;
        rig.layout.turnouts[1].coupledTurnout = 2;
        rig.layout.turnouts[2].coupledTurnout = 1;
        route2AtItsTurnout(rig);
        rig.layout.blocks[size_t(c.block)].detectedLoco = "V200";
        const diagram::Turnout &partner = rig.layout.turnouts[2];
        ASSERT_TRUE(rig.setBit(1, 10, c.block, true));
        ASSERT_TRUE(diagram::blockStateOccupied(rig.blockState(c.block)));
        const int partnerPosition = partner.shownPosition;
        const int partnerMask = 1 << (partner.bit - 1);
        const int partnerBit = rig.image(partner.busLine, partner.address) & partnerMask;
        rig.desk.log.clear();

        rig.runner.RouteActivationStep(2, "V200");
        rig.drain();
        EXPECT_EQ(rig.layout.turnouts[1].commandedPosition, 1);
        EXPECT_EQ(rig.state(2), RouteActivatingTimetable);
        EXPECT_EQ(partner.shownPosition != partnerPosition, c.follows);
        EXPECT_EQ((rig.bus.bytes[size_t(partner.busLine)][size_t(partner.address)] & partnerMask) != partnerBit,
                  c.follows);
        EXPECT_EQ(logged(rig.desk.log, "<203> 002 <782>" + common::zeroPadded(partnerBlock, 3)), !c.follows);
    }
}

// A route's deactivation throw that waits in the queue while the route is released and its
// loco enters the turnout's block is not sent: the route no longer holds the block, so no train
// there is its own. The turnout stays where it was, and the refusal is logged.
TEST(InterlockingGate, DeactivationThrowSentAfterItsRouteReleasedMovesNothingUnderItsLoco)
{
    RouteRig rig;
    TextReporter reporter;
    rig.link.setReporter(&reporter);
    diagram::RouteElement &first = rig.layout.deactivationElements[size_t(rig.layout.routes[2].firstDeactivationElement) - 1];
    ASSERT_EQ(first.route, 2);
    first = diagram::RouteElement{2, diagram::KindTurnout, 1, "0"};
    setRoute2ForV200(rig);
    rig.fillDeskLane();
    rig.cycle();   // one place free: the throw waits behind the others

    rig.runner.RequestRouteActivation(2, 0, 1, "V200", 0);
    ASSERT_TRUE(rig.setToState(2, RouteIdle, 200));
    ASSERT_EQ(rig.layout.turnouts[1].commandedPosition, 0);
    const std::vector<BusWrite> waiting = rig.queued();
    ASSERT_TRUE(std::any_of(waiting.begin(), waiting.end(), [](const BusWrite &w) {
        return w.line == 1 && w.address == 12 && (w.value & 0x01) == 0 && w.route == 2;
    }));
    rig.layout.blocks[3].detectedLoco = "V200";
    ASSERT_TRUE(rig.setBit(1, 10, 3, true));
    ASSERT_TRUE(diagram::blockStateOccupied(rig.blockState(3)));
    rig.bus.written.clear();
    rig.drain(int(BusWriteQueue::kLaneCapacity) + 10);
    ASSERT_TRUE(rig.link.writeQueue().empty());

    for (const BusWrite &x : rig.bus.written)
        if (x.line == 1 && x.address == 12)
            EXPECT_EQ(x.value & 0x01, 0x01);
    EXPECT_EQ(rig.bus.bytes[1][12] & 0x01, 0x01);
    EXPECT_EQ(rig.image(1, 12) & 0x01, 0x01);
    EXPECT_EQ(rig.layout.turnouts[1].commandedPosition, 1);
    EXPECT_TRUE(logged(reporter.log, "<203> 001 <782>003"));
    EXPECT_EQ(rig.state(2), RouteIdle);
}

// A route's throw under its requester's train in its start block, waiting in the queue while
// the route is released: at the sending the route holds nothing, so the train is not its own
// any more and the throw is not sent (whatever stood in the block when it was queued).
TEST(InterlockingGate, ThrowUnderItsOwnTrainSentAfterItsRouteReleasedIsNotSent)
{
    RouteRig rig;
    TextReporter reporter;
    rig.link.setReporter(&reporter);
    opsdesk::BlockRequestHost blockHost;
    ASSERT_TRUE(opsdesk::RequestBlockManually(rig.interlocking, 3, "V200", false, false, blockHost));
    ASSERT_TRUE(rig.setBit(1, 10, 3, true));
    route2AtItsTurnout(rig);
    ASSERT_TRUE(diagram::blockStateOccupied(rig.blockState(3)));
    rig.fillDeskLane();
    rig.cycle();   // one place free: the throw waits behind the others
    rig.runner.RouteActivationStep(2, "V200");
    ASSERT_EQ(rig.state(2), RouteActivatingTimetable);
    ASSERT_EQ(rig.layout.turnouts[1].commandedPosition, 1);

    rig.runner.ReleaseRoute(2, "", 1);
    ASSERT_FALSE(InterlockingGate(rig.layout).routeHolds(2));
    ASSERT_TRUE(diagram::blockStateOccupied(rig.blockState(3)));
    const std::vector<BusWrite> waiting = rig.queued();
    ASSERT_TRUE(std::any_of(waiting.begin(), waiting.end(), [](const BusWrite &w) {
        return w.line == 1 && w.address == 12 && (w.value & 0x01) && w.route == 2;
    }));
    rig.bus.written.clear();
    rig.drain(int(BusWriteQueue::kLaneCapacity) + 10);
    ASSERT_TRUE(rig.link.writeQueue().empty());

    for (const BusWrite &x : rig.bus.written)
        if (x.line == 1 && x.address == 12)
            EXPECT_EQ(x.value & 0x01, 0x00);
    EXPECT_EQ(rig.bus.bytes[1][12] & 0x01, 0x00);
    EXPECT_EQ(rig.image(1, 12) & 0x01, 0x00);
    EXPECT_EQ(rig.layout.turnouts[1].commandedPosition, 0);
    EXPECT_TRUE(logged(reporter.log, "<203> 001 <782>003"));
}

// A refused SX-bit write (its lane full) fails the route's element as a refused turnout write
// does: the route is taken back, never set without it.
TEST(InterlockingGate, RefusedSxBitWriteAbandonsTheActivation)
{
    RouteRig rig;
    int32_t sxElement = 0;
    for (int32_t e = rig.layout.routes[5].firstActivationElement;
         e >= 1 && size_t(e) <= rig.layout.activationElements.size() && rig.layout.activationElements[size_t(e) - 1].route == 5; ++e)
        if (rig.layout.activationElements[size_t(e) - 1].kind == diagram::KindSxBit)
            sxElement = e;
    ASSERT_GT(sxElement, 0);
    ASSERT_EQ(rig.runner.RequestRouteActivation(5, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.layout.routes[5].activationCursor == sxElement; }));
    rig.drain();
    rig.tick(10000);
    rig.fillDeskLane();
    {
        const WriteSourceScope timetable(kWriteSourceTimetable);
        for (int line = 5; line <= 7; ++line)
            for (int a = 0; a < 127; ++a)
                BusLinkTestAccess::queueWrite(rig.link, BusWrite{line, a, 1, 0, 0, 0, 0});
    }
    rig.runner.RouteActivationStep(5, "FS005");

    EXPECT_EQ(rig.state(5), RouteDeactivatingManual);
    EXPECT_TRUE(logged(rig.host.operationLog, "<229> 033 <784>"));
}

// One signal leads into a route's block: when the route reserves the block, every other signal
// into it goes to stop and is held for the route (with a trace line) before the route's own
// signal clears. No click, even with Shift, and no automatic signal clears it while the route
// holds the block; one held by another requester fails the check.
TEST(InterlockingGate, OtherSignalsIntoARoutesBlockAreHeldAtStop)
{
    RouteRig rig;
    rig.settings.autoSignals = true;
    rig.switchSettings.autoSignals = true;
    int other = 0;
    for (const int s : diagram::signalsGuardingBlock(rig.layout, 1))
        if (s != 4)
            other = s;
    ASSERT_GT(other, 0);
    diagram::Signal &s = rig.layout.signals[size_t(other)];
    const bool inverted = s.inverted != 0;
    auto shown = [&] { return diagram::signalShown(s.type, inverted, diagram::signalAspectFromByte(s, rig.image(s.busLine, s.address))); };
    kvtest::held(s.aspect) = int8_t(diagram::signalAspectFor(s.type, inverted, diagram::ShownHp1));
    rig.outputs.signals.SetSignalAspectManually(other, 6, false);
    rig.drain();
    ASSERT_EQ(shown(), diagram::ShownHp1);

    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));
    rig.drain();
    EXPECT_EQ(shown(), diagram::ShownHp0);
    EXPECT_EQ(rig.signalHolder(other), "FS001");
    EXPECT_TRUE(rig.sink.hasPart(std::string("<205>  \n") + common::zeroPadded(other, 3) + "  \n-> <338>"));
    const diagram::Signal &e = rig.layout.signals[4];
    EXPECT_TRUE(diagram::signalShowsProceed(e.type, e.inverted != 0, e.aspect));

    // A click with Shift, and a train passing through the block with automatic signals on.
    kvtest::held(s.aspect) = int8_t(diagram::signalAspectFor(s.type, inverted, diagram::ShownHp1));
    rig.outputs.signals.SetSignalAspectManually(other, 6, true);
    ASSERT_TRUE(rig.setBit(1, 10, 1, true));
    rig.outputs.signals.UpdateAutomaticSignals(0);
    ASSERT_TRUE(rig.setBit(1, 10, 1, false));
    rig.outputs.signals.UpdateAutomaticSignals(0);
    for (int i = 0; i < 50; ++i) {
        rig.outputs.signals.ProcessDelayedSignalAspects();
        rig.routeCycle();
        rig.tick(100);
    }
    rig.drain();
    EXPECT_EQ(rig.state(1), RouteSetManual);
    EXPECT_EQ(shown(), diagram::ShownHp0);
    EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");

    // Released, the signal is free again; held by another requester, it fails the check.
    rig.runner.RequestRouteActivation(1, 0, 0, "", 0);
    ASSERT_TRUE(rig.setToState(1, RouteIdle));
    EXPECT_EQ(rig.signalHolder(other), "");
    kvtest::held(rig.layout.signals[size_t(other)].requestLoco) = "BR01";
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteIdle));
    EXPECT_EQ(rig.blockState(1), 0);
    EXPECT_TRUE(rig.sink.hasPart(std::string("<205>  \n") + common::zeroPadded(other, 3) + "  \n<350>BR01<351>"));
}

// A signal that reads a turnout is held at stop for route 1 while it leads into the route's
// block 3; the turnout is thrown meanwhile, so that it leads elsewhere when the route is
// released: the route's release frees it all the same.
TEST(InterlockingGate, ARoutesReleaseFreesTheSignalsItHeldWhereverTheirTurnoutsLieNow)
{
    RouteRig rig;
    diagram::Signal &s = rig.layout.signals[2];
    const int turnout = 2;
    ASSERT_NE(rig.layout.turnouts[turnout].block, 3);
    ASSERT_FALSE(InterlockingGate(rig.layout).routeNames(1, diagram::KindSignal, 2));
    ASSERT_FALSE(InterlockingGate(rig.layout).routeNames(1, diagram::KindTurnout, turnout));
    s.type = 3;
    s.turnout = int16_t(turnout);
    const int position = rig.layout.turnouts[turnout].shownPosition;
    (position == 1 ? s.secondBlock : s.block) = 3;
    (position == 1 ? s.block : s.secondBlock) = 5;
    rig.index.rebuildSignalLinks(rig.layout);
    ASSERT_TRUE(diagram::signalGuardedBlocks(rig.layout, s).contains(3));

    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));
    rig.drain();
    ASSERT_EQ(rig.signalHolder(2), "FS001");
    ASSERT_TRUE(rig.outputs.turnouts.SwitchTurnoutManually(turnout, 1 - position, 6, false, false));
    rig.drain();
    ASSERT_EQ(rig.layout.turnouts[turnout].shownPosition, 1 - position);
    ASSERT_FALSE(diagram::signalGuardedBlocks(rig.layout, s).contains(3));

    rig.runner.RequestRouteActivation(1, 0, 0, "", 0);
    ASSERT_TRUE(rig.setToState(1, RouteIdle));
    EXPECT_EQ(rig.signalHolder(2), "");
}

// A signal held for BR01 shows proceed into free block 3: neither a request by hand nor the
// timetable's BN gives the block to V200 meanwhile; to BR01 itself it may go.
TEST(InterlockingGate, NoBlockGoesToAnotherWhileASignalHeldForOneShowsProceedIntoIt)
{
    RouteRig rig;
    diagram::Signal &s = rig.layout.signals[4];
    ASSERT_EQ(diagram::signalGuardedBlock(rig.layout, s), 3);
    ASSERT_EQ(rig.blockState(3), 0);
    kvtest::held(s.requestLoco) = "BR01";
    const int proceed = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1);
    ASSERT_GE(proceed, 0);
    kvtest::held(s.aspect) = int8_t(proceed);
    const InterlockingGate gate(rig.layout);
    const GateAnswer refused = gate.mayBlockChangeHands(3, "V200");
    EXPECT_EQ(refused.reason, GateReason::HeldByOther);
    EXPECT_EQ(refused.kind, diagram::KindSignal);
    EXPECT_EQ(refused.holder, "BR01");
    opsdesk::BlockRequestHost blocks;
    EXPECT_FALSE(opsdesk::RequestBlockManually(rig.interlocking, 3, "V200", false, true, blocks));
    EXPECT_EQ(rig.blockState(3), 0);
    EXPECT_TRUE(gate.mayBlockChangeHands(3, "BR01").allowed());
    EXPECT_TRUE(opsdesk::RequestBlockManually(rig.interlocking, 3, "BR01", false, true, blocks));
    EXPECT_EQ(rig.layout.blocks[3].requestLoco, "BR01");
}

// Routes 1 (blocks 3 and 1, signal 4) and 3 (blocks 1 and 4, signal 1) set for one loco share
// block 1: route 3 clears signal 1 into it, which route 1 holds at stop as its own. Route 3
// released, by its deactivation or by force, route 1 still holds block 1: signal 1 is route 1's
// again, at stop and held for the loco, at the station too.
TEST(InterlockingGate, SignalOfAReleasedRouteIntoABlockAnotherRouteHoldsReturnsToStop)
{
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "forced release" : "deactivation");
        RouteRig rig;
        const diagram::Signal &s = rig.layout.signals[1];
        ASSERT_EQ(diagram::signalGuardedBlock(rig.layout, s), 1);
        ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "BR01", 0), 1);
        ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
        ASSERT_EQ(rig.runner.RequestRouteActivation(3, 1, 1, "BR01", 0), 1);
        ASSERT_TRUE(rig.setToState(3, RouteSetTimetable));
        rig.drain();
        ASSERT_EQ(rig.shownAtStation(s), diagram::ShownHp1);
        // Route 3 put it to stop when it is taken back; here it leaves it as it is.
        auto &list = rig.layout.deactivationElements;
        for (int32_t i = rig.layout.routes[3].firstDeactivationElement; i >= 1 && size_t(i) <= list.size()
             && list[size_t(i) - 1].route == 3; ++i)
            if (list[size_t(i) - 1].kind == diagram::KindSignal)
                list[size_t(i) - 1] = diagram::RouteElement{3, diagram::KindTurnout, 2, "1"};
        rig.sink.lines.clear();

        if (forced)
            rig.runner.ReleaseRoute(3, "", 1);
        else
            rig.runner.RequestRouteActivation(3, 0, 1, "BR01", 0);
        ASSERT_TRUE(rig.setToState(3, RouteIdle));
        rig.drain();
        EXPECT_EQ(rig.state(1), RouteSetTimetable);
        EXPECT_EQ(rig.shownAtStation(s), diagram::ShownHp0);
        EXPECT_EQ(diagram::signalShown(s.type, s.inverted != 0, s.aspect), diagram::ShownHp0);
        EXPECT_EQ(rig.signalHolder(1), "BR01");
        EXPECT_TRUE(rig.sink.hasPart("<205>  \n001  \n-> <338>"));
        EXPECT_EQ(checkStationImage(rig.layout, rig.stationCheck()), "");

        // Route 1 released as well, the signal is free.
        rig.runner.RequestRouteActivation(1, 0, 1, "BR01", 0);
        ASSERT_TRUE(rig.setToState(1, RouteIdle));
        EXPECT_EQ(rig.signalHolder(1), "");
    }
}

// A proceed decided while block 1 was free waits in the queue (the bus monitor's write, judged
// when it was queued) while route 1's check reserves the block and holds signal 1 at stop: it
// goes out at stop, alone or merged into the write that stops signal 3 (the same byte).
TEST(InterlockingGate, ProceedQueuedBeforeARouteReservedTheBlockGoesOutAtStop)
{
    for (const bool mergedIntoStop : {false, true}) {
        SCOPED_TRACE(mergedIntoStop ? "merged into another signal's stop" : "alone");
        RouteRig rig;
        TextReporter reporter;
        rig.link.setReporter(&reporter);
        diagram::Signal &s1 = rig.layout.signals[1];
        diagram::Signal &s3 = rig.layout.signals[3];
        ASSERT_EQ(s1.address, s3.address);
        ASSERT_EQ(diagram::signalGuardedBlock(rig.layout, s1), 1);
        ASSERT_EQ(diagram::signalGuardedBlock(rig.layout, s3), 1);
        if (mergedIntoStop) {
            kvtest::held(s3.aspect) = int8_t(diagram::signalAspectFor(s3.type, s3.inverted != 0, diagram::ShownHp1));
            ASSERT_TRUE(rig.outputs.signals.SetSignalAspect(3, 2));
            rig.drain();
            ASSERT_EQ(rig.shownAtStation(s3), diagram::ShownHp1);
        }
        ASSERT_EQ(rig.shownAtStation(s1), diagram::ShownHp0);

        rig.fillDeskLane();
        rig.cycle(); // one place free: the monitor's write waits behind the others
        const int proceed = diagram::signalAspectFor(s1.type, s1.inverted != 0, diagram::ShownHp1);
        BusWrite w{s1.busLine, s1.address, diagram::withSignalBits(rig.image(s1.busLine, s1.address), s1, proceed)};
        w.evaluateWhenSent = true;
        ASSERT_TRUE(rig.outputs.writeGatedByte(w, operatorRequest()).allowed());
        ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
        rig.routeCycle();
        ASSERT_EQ(rig.state(1), RouteActivatingManual);
        ASSERT_EQ(rig.signalHolder(1), "FS001");
        ASSERT_EQ(rig.signalHolder(3), "FS001");

        rig.drain(int(BusWriteQueue::kLaneCapacity) + 10);
        ASSERT_TRUE(rig.link.writeQueue().empty());
        EXPECT_EQ(rig.shownAtStation(s1), diagram::ShownHp0);
        EXPECT_EQ(rig.shownAtStation(s3), diagram::ShownHp0);
        EXPECT_EQ(diagram::signalShown(s1.type, s1.inverted != 0, s1.aspect), diagram::ShownHp0);
        EXPECT_TRUE(logged(reporter.log, "<205> 001"));
        EXPECT_EQ(checkStationImage(rig.layout, rig.stationCheck()), "");
        ASSERT_TRUE(rig.setToState(1, RouteSetManual));
        rig.drain();
        EXPECT_EQ(rig.shownAtStation(s1), diagram::ShownHp0);
        EXPECT_EQ(checkStationImage(rig.layout, rig.stationCheck()), "");
    }
}

// With automatic signals on, a signal held for a route's requester (its route being released)
// or for a loco does not go to proceed when its block, requested by hand for a loco, becomes
// free again: a click without Shift could not clear it either, and its holder decides it. Held
// for nobody, it follows the block.
TEST(InterlockingGate, AutomaticProceedOnlyIntoABlockHeldForTheSignalsHolder)
{
    struct Case {
        const char *signalHolder;
        int shown;
    };
    for (const Case &c : {Case{"FS001", diagram::ShownHp0}, Case{"BR01", diagram::ShownHp0}, Case{"", diagram::ShownHp1}}) {
        SCOPED_TRACE(std::string("signal held for '") + c.signalHolder + "'");
        RouteRig rig;
        rig.settings.autoSignals = true;
        rig.switchSettings.autoSignals = true;
        diagram::Signal &s = rig.layout.signals[1];
        ASSERT_EQ(diagram::signalGuardedBlock(rig.layout, s), 1);
        opsdesk::BlockRequestHost blocks;
        ASSERT_TRUE(opsdesk::RequestBlockManually(rig.interlocking, 1, "BR01", false, true, blocks));
        kvtest::held(s.requestLoco) = c.signalHolder;
        ASSERT_TRUE(rig.setBit(1, 10, 1, true));
        rig.drain();
        ASSERT_EQ(rig.shownAtStation(s), diagram::ShownHp0);
        ASSERT_TRUE(rig.setBit(1, 10, 1, false));
        for (int i = 0; i < 20; ++i) {
            rig.outputs.signals.ProcessDelayedSignalAspects();
            rig.cycle();
            rig.tick(100);
        }
        rig.drain();
        EXPECT_EQ(rig.shownAtStation(s), c.shown);
        EXPECT_EQ(diagram::signalShown(s.type, s.inverted != 0, s.aspect), c.shown);
        EXPECT_EQ(checkStationImage(rig.layout, rig.stationCheck()), "");
    }
}

// Signal 5 is repeated by its inverted partner 6 on the same byte; 6, held for E10, shows
// proceed. Another controller writes the byte with 5 at its two-bit aspect and 6 at stop: the
// partner, held, keeps what its own bits in that byte give it, the stop, and is not put back to
// the proceed it showed before.
TEST(InterlockingGate, AHeldPartnerKeepsTheStopItsOwnBitsGotInTheSameByte)
{
    RouteRig rig;
    diagram::Signal &main = rig.layout.signals[5];
    diagram::Signal &partner = rig.layout.signals[6];
    main.partnerSignal = 6;
    partner.inverted = 0x80;
    rig.index.rebuildSignalLinks(rig.layout);
    rig.layout.linksChanged();
    ASSERT_EQ(main.address, partner.address);
    auto fromOutside = [&](int value) {
        rig.bus.bytes[1][size_t(main.address)] = uint8_t(value);
        rig.link.evaluateAndStore(1, main.address, value);
        rig.drain();
    };
    const int byte = rig.link.image().get(1, main.address);
    fromOutside(diagram::withSignalBits(byte, partner, diagram::signalAspectFor(partner.type, true, diagram::ShownHp1)));
    ASSERT_EQ(diagram::signalShown(partner.type, true, partner.aspect), diagram::ShownHp1);
    kvtest::held(partner.requestLoco) = "E10";
    const int both = diagram::withSignalBits(
        diagram::withSignalBits(rig.link.image().get(1, main.address), main, diagram::signalAspectFromPattern(main.type, 3)),
        partner, diagram::signalAspectFor(partner.type, true, diagram::ShownHp0));
    fromOutside(both);
    EXPECT_EQ(diagram::signalShown(partner.type, true, partner.aspect), diagram::ShownHp0);
    EXPECT_EQ(rig.shownAtStation(partner), diagram::ShownHp0);
}

// Routes 1 and 3, set for one loco, share block 1. The global reset (every route, then every
// block request) frees the block: neither route, both being taken back, holds it any more, also
// once the loco requests it again by hand, whichever of them the block named.
TEST(InterlockingGate, ABlockTheGlobalResetFreedIsHeldByNoneOfTheRoutesSharingIt)
{
    RouteRig rig;
    opsdesk::BlockRequestHost blocks;
    for (const int route : {1, 3}) {
        ASSERT_EQ(rig.runner.RequestRouteActivation(route, 1, 1, "BR01", 0), 1);
        ASSERT_TRUE(rig.setToState(route, RouteSetTimetable));
    }
    rig.runner.ResetAllRoutes();
    opsdesk::ResetBlockRequests(rig.interlocking, blocks, [&](int n) { return rig.desk.uiText(n); });
    ASSERT_EQ(rig.blockState(1), 0);
    EXPECT_EQ(rig.runner.gate().routeHolding(diagram::KindBlock, 1), 0);
    ASSERT_TRUE(opsdesk::RequestBlockManually(rig.interlocking, 1, "BR01", false, true, blocks));
    EXPECT_EQ(rig.runner.gate().routeHolding(diagram::KindBlock, 1), 0);
}

// A route gives a block back behind its train while it is still being set; its block step then
// reserves the block again. From then on the route holds the block (and what stands in it),
// so that its release frees it; another route's block given back stays given back.
TEST(InterlockingLetGo, ABlockReservedAgainIsTheRoutesOnceMore)
{
    diagram::Layout layout;
    layout.blocks.resize(6);
    layout.routes.resize(4);
    Interlocking il = InterlockingTestAccess::make(layout);
    kvtest::held(layout.routes[1].letGo) = {1, 2};
    kvtest::held(layout.routes[2].letGo) = {1};
    const InterlockingGate gate(layout);
    ASSERT_TRUE(gate.routeLetGo(1, diagram::KindBlock, 1));

    InterlockingTestAccess(layout).reserveBlock(layout.blocks[1], 2, "BR 218", 1, false);
    EXPECT_FALSE(gate.routeLetGo(1, diagram::KindBlock, 1));
    EXPECT_TRUE(gate.routeLetGo(1, diagram::KindBlock, 2));
    EXPECT_TRUE(gate.routeLetGo(2, diagram::KindBlock, 1));
    // A reservation without a route leaves every route's record alone.
    InterlockingTestAccess(layout).reserveBlock(layout.blocks[2], 2, "BR 218", 0, false);
    EXPECT_TRUE(gate.routeLetGo(1, diagram::KindBlock, 2));
}
