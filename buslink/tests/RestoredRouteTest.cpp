// A route as the layout load finds it: restored from the operating state in any of its states,
// or left being released by "reset all routes" when the layout is loaded again. A route that
// is being released holds nothing from then on; a block requested by hand for a loco is never
// a route's because the route was restored.
#include "buslinktest/LinkAccess.h"
#include "kvtest/HeldFields.h"
#include "RouteTestRig.h"

#include "buslink/Interlocking.h"
#include "buslinktest/InterlockingCheck.h"
#include "buslink/OperatingState.h"
#include "common/Log.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace restored_route_test {

using namespace buslink;
using namespace buslink::test;
namespace fs = std::filesystem;

namespace {

struct NoTimetableHost final : OperatingStateHost {
    int sequenceLine(int) const override { return 0; }
    void setSequenceLine(int, int) override {}
    bool lineEnabled(int) const override { return false; }
    int imageValue(int, int) const override { return 0; }
    void replayBusByte(int, int, int) override {}
};

// The groups a route's hold is made of.
StateSwitches holdGroups()
{
    StateSwitches s;
    for (const StateGroup g : {StateGroup::Blocks, StateGroup::Turnouts, StateGroup::Signals, StateGroup::Routes})
        s[g] = true;
    return s;
}

bool names(const RouteRig &rig, int route, int block)
{
    const auto list = rig.checkList(route);
    return std::any_of(list.begin(), list.end(),
                       [&](const diagram::RouteCheckEntry &e) { return e.kind == diagram::KindBlock && e.element == block; });
}

bool proceedAtStation(RouteRig &rig, int n)
{
    rig.drain();
    const diagram::Signal &s = rig.layout.signals[size_t(n)];
    const int byte = rig.bus.bytes[size_t(s.busLine)][size_t(s.address)];
    return diagram::signalShowsProceed(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, byte));
}

enum class BlockAtSave { HeldByTheRoute, RequestedByHand, Free };

} // namespace

// Every route state at the save, with a block of the route held in the route's name, requested
// by hand for another loco, or free: after the restart the route holds what it names only while
// its check passed and it is not being released; a block requested by hand for another loco
// stays that loco's and is never the route's; a route being released gives back only what is
// held in its own name, never what it cannot tell is its own.
TEST(RestoredRoute, EveryStateAtTheSaveHoldsOnlyWhatIsItsOwnAfterTheRestart)
{
    constexpr int kRoute = 2, kBlock = 2;
    const fs::path folder = kvtest::makeTempFolder("kv_restoredroute");
    const std::string diagramPath = (folder / "Anlage.bws").string();
    NoTimetableHost stateHost;
    for (int state = RouteIdle; state <= RouteRefused; ++state)
        for (const BlockAtSave at : {BlockAtSave::HeldByTheRoute, BlockAtSave::RequestedByHand, BlockAtSave::Free}) {
            SCOPED_TRACE("route state " + std::to_string(state) + ", block "
                         + (at == BlockAtSave::HeldByTheRoute ? "held by the route"
                            : at == BlockAtSave::RequestedByHand ? "requested by hand" : "free"));
            const bool byHandState = state == 1 || state == 3 || state == 5 || state == 7 || state == 9 || state == 10;
            const std::string routeName = byHandState ? "FS002" : "V200";
            {
                RouteRig before;
                ASSERT_TRUE(names(before, kRoute, kBlock));
                kvtest::held(before.layout.routes[kRoute].state) = int8_t(state);
                // Past its check the route holds the rest of what it names in its name.
                if (state >= RouteActivatingManual && state <= RouteReleaseTimetable)
                    for (const auto &e : before.checkList(kRoute)) {
                        Interlocking &il = before.interlocking;
                        if (e.kind == diagram::KindBlock && e.element != kBlock)
                            InterlockingTestAccess::requestBlock(before.layout.blocks[size_t(e.element)], 2, routeName, false);
                        else if (e.kind == diagram::KindTurnout)
                            kvtest::held(before.layout.turnouts[size_t(e.element)].requestLoco) = std::string(routeName);
                        else if (e.kind == diagram::KindSignal)
                            kvtest::held(before.layout.signals[size_t(e.element)].requestLoco) = std::string(routeName);
                    }
                if (at != BlockAtSave::Free)
                    InterlockingTestAccess::requestBlock(before.layout.blocks[kBlock], 2,
                                                             at == BlockAtSave::HeldByTheRoute ? routeName : "BR01", false);
                for (const auto &r : WriteOperatingState(diagramPath, before.layout, stateHost, holdGroups()))
                    ASSERT_TRUE(r.result.ok);
            }
            RouteRig rig;
            common::CollectingLog log;
            applyOperatingState(ReadOperatingState(diagramPath, holdGroups()), rig.interlocking, stateHost, log);
            rig.runner.layoutLoaded();

            const bool holdingState = state >= RouteActivatingManual && state <= RouteDeactivatingTimetable;
            const bool holds = holdingState && at != BlockAtSave::RequestedByHand;
            const InterlockingGate gate(rig.layout);
            EXPECT_EQ(gate.routeHolds(kRoute), holds);
            // A block of a route past its check that nobody holds was given back behind its
            // train, also while the route was still being set.
            const bool letGo = at == BlockAtSave::Free;
            EXPECT_EQ(gate.routeHolding(diagram::KindBlock, kBlock), holds && !letGo ? kRoute : 0);
            EXPECT_EQ(gate.routeLetGo(kRoute, diagram::KindBlock, kBlock), holds && letGo);
            EXPECT_EQ(rig.layout.blocks[kBlock].route, holds && at == BlockAtSave::HeldByTheRoute ? kRoute : 0);

            ASSERT_TRUE(rig.cyclesUntil([&] {
                const int now = rig.state(kRoute);
                return now != RouteRequestedManual && now != RouteRequestedTimetable
                    && (now < RouteDeactivatingManual || now > RouteReleaseTimetable)
                    && now != RouteActivatingManual && now != RouteActivatingTimetable;
            }));
            // What is held in the route's name goes when it is taken back or released, and at
            // once when what it names is another's; a loco's route released at the save does
            // not know its loco and keeps its hands off.
            const bool given = (state >= RouteDeactivatingManual && state <= RouteReleaseManual)
                || (holdingState && at == BlockAtSave::RequestedByHand);
            const bool named = state >= RouteActivatingManual && state <= RouteReleaseTimetable;
            if (state != RouteRequestedManual && state != RouteRequestedTimetable) // (checked anew)
                EXPECT_EQ(rig.turnoutHolder(1), named && !given ? routeName : "");
            const diagram::Block &b = rig.layout.blocks[kBlock];
            if (at == BlockAtSave::RequestedByHand) {
                EXPECT_EQ(b.state, 2);
                EXPECT_EQ(b.requestLoco, "BR01");
                EXPECT_EQ(gate.routeHolding(diagram::KindBlock, kBlock), 0);
            } else if (at == BlockAtSave::HeldByTheRoute) {
                EXPECT_EQ(b.state, given ? 0 : 2);
                EXPECT_EQ(b.requestLoco, given ? "" : routeName);
            }
        }
    kvtest::removeTempFolder(folder);
}

// A loco's route restored as set or being taken back takes its loco from the turnouts and
// signals it holds, never from a block it names that was requested by hand for another loco
// since it let it go: it is given back, with what is held for its own loco (nothing where it
// holds nothing else), and the other loco keeps its block.
TEST(RestoredRoute, ALocosRouteIsNotTakenForTheLocoOfABlockRequestedByHand)
{
    struct Case {
        const char *name;
        int state;
        bool holdsTurnoutAndSignal; // the rest of what it names held for V200
    };
    for (const Case c : {Case{"set, holding its turnout and signal", RouteSetTimetable, true},
                         Case{"being taken back, holding nothing else", RouteDeactivatingTimetable, false}}) {
        SCOPED_TRACE(c.name);
        RouteRig rig;
        const auto list = rig.checkList(2);
        ASSERT_FALSE(list.empty());
        ASSERT_EQ(list.front().kind, diagram::KindBlock);
        const int first = list.front().element;
        Interlocking &il = rig.interlocking;
        kvtest::held(rig.layout.routes[2].state) = int8_t(c.state);
        for (const auto &e : list) {
            if (e.kind == diagram::KindBlock && (e.element == first || c.holdsTurnoutAndSignal))
                InterlockingTestAccess::requestBlock(rig.layout.blocks[size_t(e.element)], 2, e.element == first ? "BR01" : "V200", false);
            else if (e.kind == diagram::KindTurnout && c.holdsTurnoutAndSignal)
                kvtest::held(rig.layout.turnouts[size_t(e.element)].requestLoco) = std::string("V200");
            else if (e.kind == diagram::KindSignal && c.holdsTurnoutAndSignal)
                kvtest::held(rig.layout.signals[size_t(e.element)].requestLoco) = std::string("V200");
        }
        rig.runner.layoutLoaded();
        EXPECT_EQ(rig.layout.routes[2].requester, c.holdsTurnoutAndSignal ? "V200" : "");
        EXPECT_FALSE(InterlockingGate(rig.layout).routeHolds(2));
        EXPECT_EQ(rig.layout.blocks[size_t(first)].route, 0);
        ASSERT_TRUE(rig.setToState(2, RouteIdle));
        EXPECT_EQ(rig.layout.blocks[size_t(first)].requestLoco, "BR01");
        EXPECT_EQ(rig.blockState(first), 2);
        EXPECT_EQ(rig.turnoutHolder(1), "");
        EXPECT_EQ(rig.signalHolder(4), "");
    }
}

// A loco's route restored as set, whose loco requested a block of it again by hand after the
// route had let that block go behind the train (the turnout or signal in it let go with it, a
// turnout thrown since): the block is the loco's request, not the route's, and the route names
// nothing it does not hold. Where they are still held for the loco, the block is the route's.
TEST(RestoredRoute, ABlockItsLocoRequestedAgainAfterTheRouteLetItGoStaysTheRequest)
{
    struct Case {
        const char *name;
        int kind;    // what was let go with its block
        bool held;   // still held for the loco after all
    };
    for (const Case c : {Case{"turnout let go with its block", diagram::KindTurnout, false},
                         Case{"signal let go with its block", diagram::KindSignal, false},
                         Case{"turnout and signal still held", diagram::KindTurnout, true}}) {
        SCOPED_TRACE(c.name);
        RouteRig rig;
        const int block = c.kind == diagram::KindTurnout ? rig.layout.turnouts[1].block : rig.layout.signals[4].block;
        ASSERT_TRUE(names(rig, 2, block));
        Interlocking &il = rig.interlocking;
        kvtest::held(rig.layout.routes[2].state) = int8_t(RouteSetTimetable);
        const bool turnoutHeld = c.held || c.kind != diagram::KindTurnout;
        for (const auto &e : rig.checkList(2)) {
            if (e.kind == diagram::KindBlock)
                InterlockingTestAccess::requestBlock(rig.layout.blocks[size_t(e.element)], 2, "V200", false);
            else if (e.kind == diagram::KindTurnout && (e.element != 1 || turnoutHeld))
                kvtest::held(rig.layout.turnouts[size_t(e.element)].requestLoco) = std::string("V200");
            else if (e.kind == diagram::KindSignal && (e.element != 4 || c.held || c.kind != diagram::KindSignal))
                kvtest::held(rig.layout.signals[size_t(e.element)].requestLoco) = std::string("V200");
        }
        // Where the route set it while it held it; thrown the other way since it was let go.
        rig.layout.turnouts[1].shownPosition = rig.layout.turnouts[1].commandedPosition = turnoutHeld ? 1 : 0;
        rig.runner.layoutLoaded();
        if (!c.held)
            rig.trainPassedBefore(block);
        const InterlockingGate gate(rig.layout);
        EXPECT_TRUE(gate.routeHolds(2));
        EXPECT_EQ(gate.routeLetGo(2, diagram::KindBlock, block), !c.held);
        EXPECT_EQ(gate.routeHolding(diagram::KindBlock, block), c.held ? 2 : 0);
        EXPECT_EQ(rig.layout.blocks[size_t(block)].route, c.held ? 2 : 0);
        EXPECT_EQ(rig.layout.blocks[size_t(block)].requestLoco, "V200");
        EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
    }
}

// A loco's route restored as set whose turnout another loco took by hand after the route let it
// go, alone or with the block it lies in and thrown since: the route is not that loco's. Where
// V200 still holds one of the route's blocks and its signal, the route is V200's; where nothing
// else is held, it is nobody's. Either way BR01 keeps what it took, also once the route is
// released.
TEST(RestoredRoute, ATurnoutAnotherLocoTookDoesNotNameTheRoutesLoco)
{
    for (const bool withBlock : {false, true})
    for (const bool restHeld : {true, false}) {
        SCOPED_TRACE(std::string(restHeld ? "V200 holds a block and the signal" : "nothing else held")
                     + (withBlock ? ", BR01 took the turnout's block too and threw the turnout" : ""));
        RouteRig rig;
        const int turnoutBlock = rig.layout.turnouts[1].block;
        ASSERT_TRUE(names(rig, 2, turnoutBlock));
        Interlocking &il = rig.interlocking;
        kvtest::held(rig.layout.routes[2].state) = int8_t(RouteSetTimetable);
        kvtest::held(rig.layout.turnouts[1].requestLoco) = std::string("BR01");
        // The route sets turnout 1 diverging; BR01 threw it straight.
        rig.layout.turnouts[1].shownPosition = rig.layout.turnouts[1].commandedPosition = 0;
        if (withBlock)
            InterlockingTestAccess::requestBlock(rig.layout.blocks[size_t(turnoutBlock)], 2, "BR01", false);
        if (restHeld)
            for (const auto &e : rig.checkList(2)) {
                if (e.kind == diagram::KindBlock && e.element != turnoutBlock)
                    InterlockingTestAccess::requestBlock(rig.layout.blocks[size_t(e.element)], 2, "V200", false);
                else if (e.kind == diagram::KindSignal)
                    kvtest::held(rig.layout.signals[size_t(e.element)].requestLoco) = std::string("V200");
            }
        rig.runner.layoutLoaded();
        EXPECT_EQ(rig.layout.routes[2].requester, restHeld ? "V200" : "");
        EXPECT_EQ(rig.turnoutHolder(1), "BR01");
        ASSERT_TRUE(rig.setToState(2, RouteIdle));
        EXPECT_EQ(rig.turnoutHolder(1), "BR01");
        if (withBlock)
            EXPECT_EQ(rig.layout.blocks[size_t(turnoutBlock)].requestLoco, "BR01");
        EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
    }
}

// "Reset all routes" and the layout loaded again before the releases ran: the routes put to
// release hold nothing, a block requested by hand in one's check list stays the loco's and may
// be given back by hand, and the signal a route cleared is at stop at the station.
TEST(RestoredRoute, ALayoutLoadedRightAfterTheResetOfAllRoutesLeavesNothingHeld)
{
    RouteRig rig;
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));
    ASSERT_TRUE(proceedAtStation(rig, 4));
    int byHand = 0;
    for (int n = 1; n < int(rig.layout.blocks.size()) && byHand == 0; ++n)
        if (names(rig, 3, n) && !names(rig, 1, n))
            byHand = n;
    ASSERT_NE(byHand, 0);
    InterlockingTestAccess::requestBlock(rig.layout.blocks[size_t(byHand)], 2, "BR01", false);

    rig.runner.ResetAllRoutes();
    rig.runner.stopSignalsOfHoldingRoutes();
    rig.link.dropWritesButStops();
    rig.runner.layoutLoaded();
    const InterlockingGate gate(rig.layout);
    for (int route = 1; route <= 5; ++route)
        EXPECT_FALSE(gate.routeHolds(route)) << "route " << route;
    EXPECT_EQ(gate.routeHolding(diagram::KindBlock, byHand), 0);
    EXPECT_TRUE(gate.mayBlockChangeHands(byHand, "").allowed());
    EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");

    ASSERT_TRUE(rig.cyclesUntil([&] {
        for (int route = 1; route <= 5; ++route)
            if (rig.state(route) != RouteIdle)
                return false;
        return true;
    }));
    EXPECT_EQ(rig.layout.blocks[size_t(byHand)].requestLoco, "BR01");
    EXPECT_EQ(rig.turnoutHolder(1), "");
    EXPECT_EQ(rig.signalHolder(4), "");
    EXPECT_FALSE(proceedAtStation(rig, 4));
    EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
}

} // namespace restored_route_test
