// Routes of the demo layout over the real bus link: setting, refusing, releasing, triggering.
#include "kvtest/HeldFields.h"
#include "RouteTestRig.h"

#include "common/AtomicFile.h"
#include "diagram/LayoutFiles.h"

#include <gtest/gtest.h>

using namespace buslink;
using namespace buslink::test;

TEST(RouteScenario, RouteSetsItsTurnoutThenWaitsItsTimeAndEndsSet)
{
    RouteRig rig;
    // W1 diverging, so route 1 (block 3, W1 straight, block 1, signal 4 HP1, LED 1 on, 2.5 s)
    // must switch it.
    ASSERT_TRUE(rig.fromBus(1, 12, 0x01));
    ASSERT_EQ(rig.layout.turnouts[1].shownPosition, 1);
    rig.tick(kEchoLockMs + 1);
    ASSERT_EQ(rig.layout.routes[1].time, 2500);

    rig.runner.executeRouteCommand(buslink::RouteCommand::Set, 1, 0, 0, "", false);
    EXPECT_EQ(rig.state(1), RouteRequestedManual);
    ASSERT_TRUE(rig.setToState(1, RouteActivatingManual));
    // The check reserved the blocks tentatively and the turnout and the signal for FS001.
    EXPECT_EQ(rig.blockState(3), 4);
    EXPECT_EQ(rig.blockState(1), 4);
    EXPECT_EQ(rig.layout.blocks[3].route, 1);
    EXPECT_EQ(rig.turnoutHolder(1), "FS001");
    EXPECT_EQ(rig.signalHolder(4), "FS001");

    // The turnout is switched straight; the signal follows only after the route's time.
    int64_t turnoutAt = -1, signalAt = -1;
    const int signalAddress = rig.layout.signals[4].address;
    ASSERT_TRUE(rig.cyclesUntil([&] {
        for (const BusWrite &w : rig.bus.written) {
            if (turnoutAt < 0 && w.line == 1 && w.address == 12 && (w.value & 0x01) == 0)
                turnoutAt = rig.clock.nowMs();
            if (signalAt < 0 && turnoutAt >= 0 && w.line == 1 && w.address == signalAddress)
                signalAt = rig.clock.nowMs();
        }
        rig.bus.written.clear();
        return rig.state(1) == RouteSetManual;
    }));
    ASSERT_GE(turnoutAt, 0);
    ASSERT_GE(signalAt, 0);
    EXPECT_GE(signalAt - turnoutAt, 2500);
    EXPECT_LT(signalAt - turnoutAt, 2600);
    EXPECT_EQ(rig.layout.turnouts[1].shownPosition, 0);
    EXPECT_EQ(rig.layout.signals[4].aspect, 1);
    EXPECT_EQ(rig.layout.leds[1].state, 1);
    EXPECT_EQ(rig.blockState(3), 2);
    EXPECT_EQ(rig.blockState(1), 2);
    EXPECT_TRUE(rig.drawer.drew("block 3 colour 2"));
    // The trace shows the turnout's wait and the completion, newest last here.
    EXPECT_TRUE(rig.sink.has("12:34:56\n001/02\n<357>\n<203>  \n001  \n-> <217> : <336> 2.50<337>"));
    EXPECT_EQ(rig.sink.lines.back(), "12:34:56\n001\n<358>\n<303>\n001\n<346>");
}

TEST(RouteScenario, ConflictingRouteIsRefusedWithItsReasonAndTraceLine)
{
    RouteRig rig;
    rig.host.logOn = true;
    rig.host.selected.insert({ "Fahrstrasse", 2 });
    rig.runner.RequestRouteActivation(1, 1, 0, "", 0);
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));

    // Route 2 (block 3, W1 diverging, block 2, ...) shares block 3 and W1 with route 1.
    EXPECT_EQ(rig.runner.RequestRouteActivation(2, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.state(2) != RouteRequestedManual; }));
    EXPECT_EQ(rig.state(2), RouteIdle);
    const std::string failing = "12:34:56\n002\n<234>\n<202>  \n003  \n<350>FS001<351>";
    ASSERT_TRUE(rig.sink.has(failing));
    EXPECT_EQ(rig.sink.topColours, std::vector<uint32_t> { kTraceRed });
    EXPECT_EQ(rig.sink.lines.back(), "12:34:56\n002\n<234>\n<303>\n002\n<356>");
    EXPECT_NE(std::find(rig.host.objectLog.begin(), rig.host.objectLog.end(),
                  "Fahrstrasse 002 anfordern, Lok FS002, Block 003  ist schon von FS001 angefordert  -> Anforderung NICHT ok"),
        rig.host.objectLog.end());
    // Route 1 keeps everything.
    EXPECT_EQ(rig.blockState(3), 2);
    EXPECT_EQ(rig.layout.blocks[3].requestLoco, "FS001");
    EXPECT_EQ(rig.turnoutHolder(1), "FS001");
    EXPECT_EQ(rig.layout.blocks[2].state, 0);

    // A loco's request that fails leaves the route refused until the timetable takes it back.
    EXPECT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.state(2) != RouteRequestedTimetable; }));
    EXPECT_EQ(rig.state(2), RouteRefused);
    EXPECT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 0), 0);
    EXPECT_TRUE(rig.sink.hasPart("<322><607>    <1487> V200"));
}

TEST(RouteScenario, TentativeReservationOfAnotherRouteRefusesTheSecondRoute)
{
    RouteRig rig;
    // Route 1 passes its check but its activation has not reached block 3 yet.
    rig.runner.RequestRouteActivation(1, 1, 0, "", 0);
    rig.runner.CheckRouteRequest(1, "");
    ASSERT_EQ(rig.state(1), RouteActivatingManual);
    ASSERT_EQ(rig.blockState(3), 4);
    kvtest::held(rig.layout.routes[2].state) = RouteRequestedManual;
    EXPECT_EQ(rig.runner.CheckRouteRequest(2, ""), 0);
    EXPECT_EQ(rig.state(2), RouteIdle);
    EXPECT_EQ(rig.blockState(3), 4);
    EXPECT_EQ(rig.layout.blocks[3].route, 1);
    EXPECT_EQ(rig.layout.blocks[3].requestLoco, "FS001");
    // The same block occupied meanwhile (state 5) refuses as well.
    ASSERT_TRUE(rig.setBit(1, 10, 3, true));
    ASSERT_EQ(rig.blockState(3), 5);
    kvtest::held(rig.layout.routes[2].state) = RouteRequestedManual;
    EXPECT_EQ(rig.runner.CheckRouteRequest(2, ""), 0);
    EXPECT_EQ(rig.blockState(3), 5);
}

TEST(RouteScenario, DeactivationRunsTheSetAndTheReleaseFreesEverything)
{
    RouteRig rig;
    rig.runner.RequestRouteActivation(1, 1, 0, "", 0);
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));
    ASSERT_EQ(rig.layout.signals[4].aspect, 1);

    rig.runner.executeRouteCommand(buslink::RouteCommand::Release, 1, 0, 0, "", false);
    EXPECT_EQ(rig.state(1), RouteDeactivatingManual);
    ASSERT_TRUE(rig.setToState(1, RouteIdle));
    // The deactivation set: signal 4 HP0, LED 1 off; then the release.
    EXPECT_EQ(rig.layout.signals[4].aspect, 0);
    EXPECT_EQ(rig.layout.leds[1].state, 0);
    for (int block : { 1, 3 }) {
        EXPECT_EQ(rig.blockState(block), 0) << block;
        EXPECT_EQ(rig.layout.blocks[size_t(block)].requestLoco, "") << block;
        EXPECT_EQ(rig.layout.blocks[size_t(block)].route, 0) << block;
    }
    EXPECT_EQ(rig.turnoutHolder(1), "");
    EXPECT_EQ(rig.signalHolder(4), "");
    EXPECT_EQ(rig.layout.routes[1].requester, "");
    EXPECT_TRUE(rig.drawer.drew("block 3 colour 1"));
    EXPECT_TRUE(rig.sink.has("12:34:56\n001\n<235>\n<303>\n001\n<331>"));
    // Route 2 can be set now.
    EXPECT_EQ(rig.runner.RequestRouteActivation(2, 1, 0, "", 0), 1);
    EXPECT_TRUE(rig.setToState(2, RouteSetManual));
}

TEST(RouteScenario, ReleaseOfAnOccupiedBlockLeavesItOccupied)
{
    RouteRig rig;
    rig.runner.RequestRouteActivation(1, 1, 0, "", 0);
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));
    ASSERT_TRUE(rig.setBit(1, 10, 1, true)); // a train in block 1
    ASSERT_EQ(rig.blockState(1), 3);
    rig.runner.RequestRouteActivation(1, 0, 0, "", 0);
    ASSERT_TRUE(rig.setToState(1, RouteIdle));
    EXPECT_EQ(rig.blockState(1), 1);
    EXPECT_EQ(rig.layout.blocks[1].occupantLoco, "FS001");
    EXPECT_EQ(rig.blockState(3), 0);
}

TEST(RouteScenario, LocoRouteIsBrokenOnlyWithCtrlAndThenReleasedWithoutItsDeactivationSet)
{
    RouteRig rig;
    rig.runner.executeRouteCommand(buslink::RouteCommand::RequestForAutoRun, 1, 0, 0, "V200", false);
    EXPECT_EQ(rig.layout.routes[1].releaseWhenFree, 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
    EXPECT_EQ(rig.layout.routes[1].autoRunSpeedFlag, 0);
    EXPECT_EQ(rig.layout.blocks[3].autoRunSpeedFlag, 1);
    EXPECT_EQ(rig.layout.blocks[3].releaseWhenFree, 1);
    EXPECT_EQ(rig.layout.blocks[3].requestLoco, "V200");
    EXPECT_EQ(rig.turnoutHolder(1), "V200");

    rig.runner.executeRouteCommand(buslink::RouteCommand::Release, 1, 0, 0, "", false);
    EXPECT_EQ(rig.state(1), RouteSetTimetable);
    EXPECT_TRUE(rig.sink.hasPart("<323>\n<303>\n001\n<327>"));
    rig.runner.executeRouteCommand(buslink::RouteCommand::Release, 1, 0, 0, "", true);
    EXPECT_EQ(rig.state(1), RouteReleaseNow);
    ASSERT_TRUE(rig.setToState(1, RouteIdle));
    // The deactivation set did not run; the release leaves no signal the route cleared at proceed
    // with nothing held behind it.
    EXPECT_EQ(rig.layout.signals[4].aspect, 0);
    rig.drain();
    const diagram::Signal &e = rig.layout.signals[4];
    EXPECT_FALSE(diagram::signalShowsProceed(
        e.type, e.inverted != 0, diagram::signalAspectFromByte(e, rig.bus.bytes[size_t(e.busLine)][size_t(e.address)])));
    EXPECT_EQ(rig.blockState(3), 0);
    EXPECT_EQ(rig.turnoutHolder(1), "");
}

TEST(RouteScenario, TriggerRequestsTheRouteWhenItsConditionsHold)
{
    RouteRig rig;
    // Route 1 is requested when push button 1 is on (group 1, key 1).
    rig.runner.StoreAutoRouteSwitch(true);
    rig.trace.setConditionWindow(true, 1);
    for (int i = 0; i < 1000; ++i)
        rig.routeCycle();
    EXPECT_EQ(rig.state(1), RouteIdle);
    ASSERT_TRUE(rig.fromBus(1, 30, 0x01)); // button 1 on
    ASSERT_EQ(rig.layout.buttons[1].state, 1);
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.state(1) != RouteIdle; }, 2000));
    EXPECT_EQ(rig.state(1), RouteRequestedManual);
    EXPECT_TRUE(rig.sink.has("12:34:56\n001\n<378>\n<303>\n001\n<307>"));
    ASSERT_EQ(rig.sink.rows.count(0), 1u);
    EXPECT_EQ(rig.sink.rows[0].first, "<206> 1<220>");
    EXPECT_EQ(rig.sink.rows[0].second, kConditionGreen);
    EXPECT_EQ(rig.sink.statuses.back(), "<376>1");
    // The check runs with the manual requester.
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));
    EXPECT_EQ(rig.turnoutHolder(1), "FS001");

    // Switched off: nothing is evaluated and the status line says so.
    rig.runner.StoreAutoRouteSwitch(false);
    const int cursor = rig.runner.triggerCursor();
    rig.routeCycle();
    EXPECT_EQ(rig.runner.triggerCursor(), cursor);
    EXPECT_EQ(rig.sink.statuses.back(), "<388>");
}

// Route 1 is requested when push button 1 is on (key 1). A condition line the route file's
// reader could not take never holds: in key 2 it keeps group 1 from firing on the button
// alone; without a row it can be read in, it keeps every group from firing. The condition
// window names it.
TEST(RouteScenario, AConditionTheReaderCouldNotTakeKeepsItsGroupFromFiring)
{
    struct Case {
        const char *line;
        int row; // the condition window's row that names it, -1 for none
    } cases[] = {
        {"001%2004%012%1%2%1%  2", 1},  // an SX bit with the value 2
        {"001%2004%012%0%1%1%  2", 1},  // an SX bit 0
        {"001%2001%001%ab%  17", -1},   // no condition row 17
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        RouteRig rig;
        common::ReadResult file = common::readFileBytes(diagram::routeFilePath(demoLayoutPath()));
        ASSERT_TRUE(file.ok);
        // Beside route 1's own condition, as the route editor writes a route's conditions.
        const std::string own = "001%2003%001%ein%  1\r\n";
        std::string bytes = file.bytes;
        const size_t at = bytes.find(own);
        ASSERT_NE(at, std::string::npos);
        bytes.insert(at + own.size(), std::string(c.line) + "\r\n");
        diagram::parseRouteFile(bytes, "Demo.FS", rig.layout, common::NullLog::instance(),
                                diagram::RouteTimeUnit::Milliseconds);
        rig.runner.layoutLoaded();
        rig.runner.StoreAutoRouteSwitch(true);
        rig.trace.setConditionWindow(true, 1);
        ASSERT_TRUE(rig.fromBus(1, 30, 0x01)); // button 1 on
        ASSERT_EQ(rig.layout.buttons[1].state, 1);
        for (int i = 0; i < 3000; ++i)
            rig.routeCycle();
        EXPECT_EQ(rig.state(1), RouteIdle);
        EXPECT_EQ(rig.sink.rows[0].first, "<206> 1<220>");
        if (c.row >= 0) {
            EXPECT_EQ(rig.sink.rows[size_t(c.row)].first, std::string("<573>") + c.line);
            EXPECT_EQ(rig.sink.rows[size_t(c.row)].second, kConditionRed);
        }
    }
}

// Route 7 calls route 3 (blocks 1 and 4) and route 2 (blocks 3 and 2, W1 diverging). It is
// set only when both are set. When one is not (its check refused, or its request refused
// because it was not idle), route 7 is taken back whole with a log line: the called route
// it did set is released as well, and it never reports being set. A called route it did not
// set is left alone.
TEST(RouteScenario, ARouteThatCallsOthersIsSetOnlyWhenAllOfThemAre)
{
    struct Case {
        const char *what;
        bool holdW1;       // W1 held for a loco by hand: route 2's check fails
        bool route2SetBefore; // route 2 set by hand before: its request is refused at once
        bool set;
    } cases[] = {
        {"both set", false, false, true},
        {"route 2 refused by its check", true, false, false},
        {"route 2 not idle", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RouteRig rig;
        common::ReadResult file = common::readFileBytes(diagram::routeFilePath(demoLayoutPath()));
        ASSERT_TRUE(file.ok);
        diagram::parseRouteFile(file.bytes + "007%1238%003%ange\r\n007%1238%002%ange\r\n", "Demo.FS", rig.layout,
                                common::NullLog::instance(), diagram::RouteTimeUnit::Milliseconds);
        rig.runner.layoutLoaded();
        if (c.route2SetBefore) {
            rig.runner.RequestRouteActivation(2, 1, 0, "", 0);
            ASSERT_TRUE(rig.setToState(2, RouteSetManual));
        }
        if (c.holdW1)
            kvtest::held(rig.layout.turnouts[1].requestLoco) = "V200";
        const std::string setLine = "12:34:56\n007\n<358>\n<303>\n007\n<346>";

        ASSERT_EQ(rig.runner.RequestRouteActivation(7, 1, 0, "", 0), 1);
        if (c.set) {
            ASSERT_TRUE(rig.setToState(7, RouteSetManual));
            EXPECT_EQ(rig.state(3), RouteSetManual);
            EXPECT_EQ(rig.state(2), RouteSetManual);
            EXPECT_TRUE(rig.sink.has(setLine));
            // It can be released as any set route.
            rig.runner.RequestRouteActivation(7, 0, 0, "", 0);
            EXPECT_TRUE(rig.setToState(7, RouteIdle));
            continue;
        }
        ASSERT_TRUE(rig.cyclesUntil([&] { return rig.state(7) != RouteRequestedManual && rig.state(7) != RouteActivatingManual; }));
        EXPECT_NE(rig.state(7), RouteSetManual);
        ASSERT_TRUE(rig.setToState(7, RouteIdle));
        EXPECT_TRUE(rig.setToState(3, RouteIdle)) << "the called route it set goes with it";
        EXPECT_EQ(rig.state(2), c.route2SetBefore ? RouteSetManual : RouteIdle);
        EXPECT_FALSE(rig.sink.has(setLine));
        EXPECT_EQ(rig.blockState(1), 0);
        EXPECT_EQ(rig.blockState(4), 0);
        EXPECT_TRUE(std::any_of(rig.host.operationLog.begin(), rig.host.operationLog.end(), [](const std::string &l) {
            return l.starts_with("<604>007") && l.find("<574>002") != std::string::npos;
        }));
    }
}

TEST(RouteScenario, ResetAllRoutesReleasesEveryRouteInOnePass)
{
    RouteRig rig;
    rig.runner.RequestRouteActivation(1, 1, 0, "", 0);
    rig.runner.RequestRouteActivation(3, 1, 0, "", 0);
    rig.runner.RequestRouteActivation(4, 1, 1, "BR01", 0);
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.state(1) == RouteSetManual && rig.state(4) == RouteSetTimetable; }));
    rig.runner.executeRouteCommand(buslink::RouteCommand::ResetAll, 0, 0, 0, "", false);
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(rig.state(r), RouteReleaseNow) << r;
    EXPECT_EQ(rig.state(6), RouteUndefined);
    for (int i = 0; i < 7; ++i)
        rig.routeCycle();
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(rig.state(r), RouteIdle) << r;
    for (int b = 1; b <= 14; ++b)
        EXPECT_EQ(rig.blockState(b), 0) << b;
    for (int t = 1; t <= 5; ++t)
        EXPECT_EQ(rig.turnoutHolder(t), "") << t;
    for (int s = 1; s <= 7; ++s)
        EXPECT_EQ(rig.signalHolder(s), "") << s;
}

// Two routes of one loco end alike in either order: route 3 (A1 into blocks 1 and 4) and route 1
// (E over blocks 3 and 1, where A1 stands). A signal that a holding route of the same loco names
// and cleared is not held at stop by the other route's check.
TEST(RouteScenario, TwoRoutesOfOneLocoEndAlikeInEitherOrder)
{
    struct Case {
        const char *what;
        int first, second;
    } cases[] = {{"exit route first", 3, 1}, {"entry route first", 1, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RouteRig rig;
        for (const int route : {c.first, c.second}) {
            ASSERT_EQ(rig.runner.RequestRouteActivation(route, 1, 1, "V200", 0), 1);
            ASSERT_TRUE(rig.setToState(route, RouteSetTimetable));
        }
        for (const int route : {1, 3})
            EXPECT_EQ(rig.state(route), RouteSetTimetable) << "route " << route;
        // A1 (signal 1) and E (signal 4) both at proceed, each as its route set it.
        for (const int signal : {1, 4}) {
            const diagram::Signal &s = rig.layout.signals[size_t(signal)];
            EXPECT_TRUE(diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect)) << "signal " << signal;
        }
        EXPECT_EQ(rig.signalHolder(1), "V200");
    }
}

// A partner follows its signal to proceed only while nobody holds it, and to stop always (a stop
// is never refused): A1 (signal 1) repeats signal 7; with route 3 set for V200 it follows
// signal 7 to stop, from outside or by the desk's own write, but not back to proceed; once
// route 3 is released it follows both ways again.
TEST(RouteScenario, APartnerFollowsItsSignalToStopAndToProceedOnlyWhenNobodyHoldsIt)
{
    RouteRig rig;
    rig.layout.signals[7].partnerSignal = 1;
    rig.layout.linksChanged();
    const diagram::Signal &a1 = rig.layout.signals[1], &s7 = rig.layout.signals[7];
    auto shows = [](const diagram::Signal &s) { return diagram::signalShown(s.type, s.inverted != 0, s.aspect); };
    auto setSeven = [&](int shown) {
        const int value = diagram::withSignalBits(rig.link.image().get(s7.busLine, s7.address), s7,
                                                  diagram::signalAspectFor(s7.type, s7.inverted != 0, shown));
        rig.bus.bytes[size_t(s7.busLine)][size_t(s7.address)] = uint8_t(value);
        rig.link.evaluateAndStore(s7.busLine, s7.address, value);
        rig.drain();
    };
    auto stationShows = [&](const diagram::Signal &s) { return rig.shownAtStation(s); };
    ASSERT_EQ(rig.runner.RequestRouteActivation(3, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(3, RouteSetTimetable));
    rig.drain();
    ASSERT_EQ(stationShows(a1), diagram::ShownHp1);
    // Signal 7 to proceed and back to stop from outside, then by the desk's command.
    setSeven(diagram::ShownHp1);
    setSeven(diagram::ShownHp0);
    EXPECT_EQ(shows(a1), diagram::ShownHp0);
    EXPECT_EQ(stationShows(a1), diagram::ShownHp0) << "the stop of its signal did not reach the held partner";
    setSeven(diagram::ShownHp1);
    EXPECT_EQ(stationShows(a1), diagram::ShownHp0) << "a held partner followed its signal to proceed";
    kvtest::held(rig.layout.signals[7].aspect) = int8_t(diagram::signalAspectFor(s7.type, s7.inverted != 0, diagram::ShownHp0));
    rig.outputs.signals.SetSignalAspectManually(7, 0, false);
    rig.drain();
    ASSERT_EQ(shows(s7), diagram::ShownHp0);
    EXPECT_EQ(stationShows(a1), diagram::ShownHp0);
    // The route let go: A1 follows signal 7 again.
    rig.runner.RequestRouteActivation(3, 0, 1, "V200", 0);
    ASSERT_TRUE(rig.setToState(3, RouteIdle));
    rig.drain();
    setSeven(diagram::ShownHp1);
    EXPECT_EQ(stationShows(a1), diagram::ShownHp1);
    setSeven(diagram::ShownHp0);
    EXPECT_EQ(stationShows(a1), diagram::ShownHp0) << "a partner no route names follows its signal";

    // A partner held for a loco outside any route (as the batch and a click leave it) stays at
    // stop when its signal clears.
    RouteRig held;
    held.layout.signals[7].partnerSignal = 1;
    held.layout.linksChanged();
    kvtest::held(held.layout.signals[1].requestLoco) = "BR01";
    {
        const diagram::Signal &s = held.layout.signals[7];
        const int value = diagram::withSignalBits(held.link.image().get(s.busLine, s.address), s,
                                                  diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1));
        held.bus.bytes[size_t(s.busLine)][size_t(s.address)] = uint8_t(value);
        held.link.evaluateAndStore(s.busLine, s.address, value);
        held.drain();
        const diagram::Signal &p = held.layout.signals[1];
        EXPECT_EQ(shows(p), diagram::ShownHp0) << "a partner held for a loco followed its signal to proceed";
    }

    // A signal without a bus address hands its aspect to its partner directly: the same rule.
    RouteRig bare;
    bare.layout.signals[7].partnerSignal = 1;
    bare.layout.signals[7].address = 0;
    bare.layout.linksChanged();
    ASSERT_EQ(bare.runner.RequestRouteActivation(3, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(bare.setToState(3, RouteSetTimetable));
    for (const int shown : {diagram::ShownHp1, diagram::ShownHp0}) {
        diagram::Signal &s = bare.layout.signals[7];
        kvtest::held(s.aspect) = int8_t(diagram::signalAspectFor(s.type, s.inverted != 0, shown));
        bare.outputs.signals.SetSignalAspectManually(7, 0, false);
        bare.drain();
        // Held by route 3 at proceed: it stays there while signal 7 clears, and follows it to stop.
        const diagram::Signal &p = bare.layout.signals[1];
        EXPECT_EQ(shows(p), shown) << "signal 7 to " << shown;
        EXPECT_EQ(diagram::signalShown(p.type, p.inverted != 0,
                                       diagram::signalAspectFromByte(p, bare.bus.bytes[size_t(p.busLine)][size_t(p.address)])),
                  shown);
    }
}

// A guard hold is a hold at stop that every route needing the signal at stop shares: P1 guards
// block 1 (route 1's) and block 12 (route 4's); route 1's check holds it at stop for V200, and
// route 4 for BR01 passes its check all the same. When route 1 is released, P1 stays held for
// route 4.
TEST(RouteScenario, AGuardHeldAtStopIsSharedByRoutesOfOtherLocos)
{
    RouteRig rig;
    rig.layout.signals[3].secondBlock = 12;
    rig.layout.linksChanged();
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
    ASSERT_EQ(rig.signalHolder(3), "V200");
    ASSERT_EQ(rig.runner.RequestRouteActivation(4, 1, 1, "BR01", 0), 1);
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.state(4) != RouteRequestedTimetable; }));
    EXPECT_NE(rig.state(4), RouteRefused);
    ASSERT_TRUE(rig.setToState(4, RouteSetTimetable));
    const diagram::Signal &p1 = rig.layout.signals[3];
    EXPECT_FALSE(diagram::signalShowsProceed(p1.type, p1.inverted != 0, p1.aspect));
    rig.runner.RequestRouteActivation(1, 0, 1, "V200", 0);
    ASSERT_TRUE(rig.setToState(1, RouteIdle));
    EXPECT_EQ(rig.signalHolder(3), "BR01");
    EXPECT_FALSE(diagram::signalShowsProceed(p1.type, p1.inverted != 0, p1.aspect));
}

// "All signals to proceed" leaves a signal held for a loco as a click does; a free one clears.
TEST(RouteScenario, TheSignalBatchLeavesASignalHeldForALoco)
{
    RouteRig rig;
    rig.switchHost.texts = &rig.desk.texts;
    kvtest::held(rig.layout.signals[2].requestLoco) = "V200";
    ASSERT_FALSE(rig.outputs.signals.HandleSignalClick(2, 1, false, false).switched);
    rig.outputs.signals.startBatch(1);
    ASSERT_TRUE(rig.cyclesUntil([&] {
        rig.outputs.signals.SwitchAllSignalsStep();
        return std::any_of(rig.desk.log.begin(), rig.desk.log.end(),
                           [](const std::string &l) { return l.find("HP1 wurde beendet") != std::string::npos; });
    }));
    const diagram::Signal &held = rig.layout.signals[2], &free = rig.layout.signals[3];
    EXPECT_FALSE(diagram::signalShowsProceed(held.type, held.inverted != 0, held.aspect));
    EXPECT_TRUE(diagram::signalShowsProceed(free.type, free.inverted != 0, free.aspect));
}

// A route that calls two routes sharing a block (routes 1 and 3 share block 1) is set whole for
// its requester, by hand and for a loco; the called routes hold their blocks for it.
TEST(RouteScenario, ARouteCallingTwoRoutesThatShareABlockIsSetWhole)
{
    for (const bool byLoco : {false, true}) {
        SCOPED_TRACE(byLoco ? "for a loco" : "by hand");
        RouteRig rig;
        common::ReadResult file = common::readFileBytes(diagram::routeFilePath(demoLayoutPath()));
        ASSERT_TRUE(file.ok);
        diagram::parseRouteFile(file.bytes + "007%1238%001%ange\r\n007%1238%003%ange\r\n", "Demo.FS", rig.layout,
                                common::NullLog::instance(), diagram::RouteTimeUnit::Milliseconds);
        rig.runner.layoutLoaded();
        ASSERT_EQ(rig.runner.RequestRouteActivation(7, 1, byLoco ? 1 : 0, byLoco ? "V200" : "", 0), 1);
        const int set = byLoco ? RouteSetTimetable : RouteSetManual;
        ASSERT_TRUE(rig.setToState(7, set));
        EXPECT_EQ(rig.state(1), set);
        EXPECT_EQ(rig.state(3), set);
        const std::string holder = byLoco ? "V200" : "FS007";
        for (const int block : {3, 1, 4})
            EXPECT_EQ(rig.layout.blocks[size_t(block)].requestLoco, holder) << "block " << block;
    }
}
