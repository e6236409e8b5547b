// A route's signal drops to stop behind the train it let pass: once the train is in the
// route's last block (or a block the signal guards), with or without the automatic signals,
// and the route stays set. A proceed found so after a restart (the station's image) goes to
// stop as well.
#include "RouteTestRig.h"

#include "buslink/Interlocking.h"
#include "buslinktest/InterlockingCheck.h"
#include "diagram/SignalBits.h"

#include <gtest/gtest.h>

using namespace buslink;
using namespace buslink::test;

namespace {

int shownOnBus(RouteRig &rig, int n)
{
    rig.drain();
    const diagram::Signal &s = rig.layout.signals[size_t(n)];
    const int byte = rig.bus.bytes[size_t(s.busLine)][size_t(s.address)];
    return diagram::signalShown(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, byte));
}

int shown(const RouteRig &rig, int n)
{
    const diagram::Signal &s = rig.layout.signals[size_t(n)];
    return diagram::signalShown(s.type, s.inverted != 0, s.aspect);
}

// The demo's route 1: blocks 3 and 1, turnout 1, signal 4 to HP1.
constexpr int kRoute = 1;
constexpr int kSignal = 4;

} // namespace

TEST(SignalBehindTrain, ARouteSignalDropsWhenItsTrainReachesTheLastBlock)
{
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic signals on" : "automatic signals off");
        RouteRig rig;
        rig.settings.autoSignals = automatic;
        rig.switchSettings.autoSignals = automatic;
        const diagram::Route &r = rig.layout.routes[size_t(kRoute)];
        ASSERT_GT(r.lastBlock, 0);
        ASSERT_EQ(r.shuntingFlag, 0);
        ASSERT_EQ(rig.runner.RequestRouteActivation(kRoute, 1, 0, "", 0), 1);
        ASSERT_TRUE(rig.setToState(kRoute, RouteSetManual));
        ASSERT_EQ(shown(rig, kSignal), diagram::ShownHp1);
        ASSERT_EQ(shownOnBus(rig, kSignal), diagram::ShownHp1);

        // The train enters the route's last block.
        const diagram::Block &last = rig.layout.blocks[size_t(r.lastBlock)];
        ASSERT_TRUE(rig.setBit(last.busLine, last.address, last.bit, true));
        for (int i = 0; i < 20; ++i) {
            rig.routeCycle();
            rig.tick(1);
        }
        EXPECT_EQ(shown(rig, kSignal), diagram::ShownHp0);
        EXPECT_EQ(shownOnBus(rig, kSignal), diagram::ShownHp0);
        EXPECT_EQ(rig.state(kRoute), RouteSetManual);
        EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");

        // The signal's proceed found again (a restart reading the station's image): it goes to
        // stop, as nothing explains it with the train behind it.
        rig.interlocking.showBusAspect(rig.layout.signals[size_t(kSignal)],
                                            (diagram::signalAspectFor(rig.layout.signals[size_t(kSignal)].type,
                                                                            rig.layout.signals[size_t(kSignal)].inverted != 0,
                                                                            diagram::ShownHp1)));
        rig.outputs.signals.stopUnexplainedProceeds();
        EXPECT_EQ(shown(rig, kSignal), diagram::ShownHp0);
        EXPECT_EQ(shownOnBus(rig, kSignal), diagram::ShownHp0);

        // Taken back, the route leaves it at stop; set again once the block is free, it clears.
        ASSERT_TRUE(rig.setBit(last.busLine, last.address, last.bit, false));
        rig.runner.RequestRouteActivation(kRoute, 0, 0, "", 0);
        ASSERT_TRUE(rig.setToState(kRoute, RouteIdle));
        ASSERT_EQ(rig.runner.RequestRouteActivation(kRoute, 1, 0, "", 0), 1);
        ASSERT_TRUE(rig.setToState(kRoute, RouteSetManual));
        EXPECT_EQ(shownOnBus(rig, kSignal), diagram::ShownHp1);
    }
}

// A route requested for a loco that already stands in the route's last block (its check lets
// the requester's own train be there), and one a train enters while it is being set: the
// signal never leaves stop, at the station, as its proceed could only drop behind a train it
// did not let pass. Once the block is free the route sets and clears.
TEST(SignalBehindTrain, ATrainInTheLastBlockBeforeTheSignalClearsKeepsItAtStop)
{
    for (const bool standing : {true, false}) {
        SCOPED_TRACE(standing ? "the loco stands in the last block" : "a train enters while the route is set");
        RouteRig rig;
        const diagram::Route &r = rig.layout.routes[size_t(kRoute)];
        diagram::Block &last = rig.layout.blocks[size_t(r.lastBlock)];
        if (standing) {
            last.detectedLoco = "BR01";
            ASSERT_TRUE(rig.setBit(last.busLine, last.address, last.bit, true));
            rig.routeCycle();
        }
        if (rig.runner.RequestRouteActivation(kRoute, 1, 1, "BR01", 0) != 1) {
            ASSERT_TRUE(standing) << "refused with the block free";
            continue;
        }
        for (int i = 0; i < 20000 && rig.state(kRoute) != RouteIdle && rig.state(kRoute) != RouteSetTimetable; ++i) {
            if (!standing && i == 1)
                ASSERT_TRUE(rig.setBit(last.busLine, last.address, last.bit, true));
            rig.routeCycle();
            rig.tick(1);
            ASSERT_EQ(shown(rig, kSignal), diagram::ShownHp0) << "cycle " << i;
            ASSERT_EQ(shownOnBus(rig, kSignal), diagram::ShownHp0) << "cycle " << i;
        }
        for (int i = 0; i < 20; ++i) {
            rig.routeCycle();
            rig.tick(1);
        }
        EXPECT_EQ(shownOnBus(rig, kSignal), diagram::ShownHp0);

        ASSERT_TRUE(rig.setBit(last.busLine, last.address, last.bit, false));
        if (rig.state(kRoute) != RouteIdle) {
            rig.runner.RequestRouteActivation(kRoute, 0, 1, "BR01", 0, true);
            ASSERT_TRUE(rig.setToState(kRoute, RouteIdle));
        }
        ASSERT_EQ(rig.runner.RequestRouteActivation(kRoute, 1, 1, "BR01", 0), 1);
        ASSERT_TRUE(rig.setToState(kRoute, RouteSetTimetable));
        EXPECT_EQ(shownOnBus(rig, kSignal), diagram::ShownHp1);
    }
}
