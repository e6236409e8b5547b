// Route requests, the step queue, the request check and the release on the demo layout.
#include "kvtest/HeldFields.h"
#include "RouteTestRig.h"

#include <gtest/gtest.h>

using namespace buslink;
using namespace buslink::test;

TEST(RouteRequest, ActivationOfARouteNotIdleIsRefusedWithItsStateAsReason)
{
    struct Case {
        int state;
        std::string reason; // as the trace shows it (the desk's texts)
        std::string filed; // as the object protocol's file keeps it
    };
    // The object protocol's file names the state in German whatever the desk's language.
    const std::vector<Case> cases = {
        { 1, "<311>", "manuell angefordert" }, { 5, "<315>", "ist gestellt (manuell)" },
        { 6, "<316>", "ist gestellt (Lok)" }, { 9, "<319>", "wird sofort freigegeben" },
        { 11, "<321>", "Freigabe steht an (Lok)" }, { 12, "<604><608>", "Fahrstrasse gibt es nicht!" },
        { 13, "<604><608>", "Fahrstrasse gibt es nicht!" }, { 14, "<607>", "Nicht aktivierbar" },
    };
    for (const Case &c : cases) {
        RouteRig rig;
        rig.host.logOn = true;
        rig.host.selected.insert({ "Fahrstrasse", 3 });
        kvtest::held(rig.layout.routes[3].state) = int8_t(c.state);
        kvtest::held(rig.layout.routes[3].requester) = "keep";
        EXPECT_EQ(rig.runner.RequestRouteActivation(3, 1, 1, "V200", 1), 0) << c.state;
        EXPECT_EQ(rig.state(3), c.state);
        EXPECT_EQ(rig.layout.routes[3].requester, "keep");
        EXPECT_EQ(rig.layout.routes[3].releaseWhenFree, 0);
        ASSERT_EQ(rig.sink.lines.size(), 2u);
        EXPECT_EQ(rig.sink.lines[0], "");
        EXPECT_EQ(rig.sink.lines[1], "12:34:56\n003\n<305>\n<303>\n003\n<322>" + c.reason + "    <1487> V200");
        ASSERT_EQ(rig.host.objectLog.size(), 1u);
        EXPECT_EQ(rig.host.objectLog[0],
            "Fahrstrasse 003 aktiveren" + std::string(55, ' ') + "ist nicht aktivierbar da auf: " + c.filed);
    }
}

TEST(RouteRequest, AcceptedActivationSetsTheRequestFields)
{
    RouteRig rig;
    kvtest::held(rig.layout.routes[3].dueTick) = 5;
    EXPECT_EQ(rig.runner.RequestRouteActivation(3, 1, 1, "V200", 1), 1);
    const diagram::Route &r = rig.layout.routes[3];
    EXPECT_EQ(r.state, RouteRequestedTimetable);
    EXPECT_EQ(r.requester, "V200");
    EXPECT_EQ(r.releaseWhenFree, 1);
    EXPECT_EQ(r.requestedFlag, 1);
    EXPECT_EQ(r.dueTick, 0);
    EXPECT_EQ(rig.sink.lines.back(), "12:34:56\n003\n<305>\n<303>\n003\n<307>");
    // Outside 1..999 nothing happens.
    EXPECT_EQ(rig.runner.RequestRouteActivation(0, 1, 0, "", 0), 0);
    EXPECT_EQ(rig.runner.RequestRouteActivation(1000, 1, 0, "", 0), 0);
    EXPECT_EQ(rig.sink.lines.size(), 2u);
}

TEST(RouteRequest, DeactivationOutcomeFollowsStateRequesterAndCtrl)
{
    struct Case {
        int state, timetable;
        bool ctrl;
        int after;
        std::string tail; // the end of the trace line
        std::string log = {}; // the operation log's line: a release by hand that changes nothing says why
    };
    const std::vector<Case> cases = {
        { 5, 0, false, 7, "<323>\n<303>\n004\n<328>" },
        { 3, 0, false, 7, "<323>\n<303>\n004\n<328>" },
        { 5, 1, false, 5, "<324>\n<303>\n004\n<325>" },
        { 6, 1, false, 8, "<324>\n<303>\n004\n<328>" },
        { 6, 0, false, 6, "<323>\n<303>\n004\n<327>", "<303> 004: <327>" },
        { 6, 0, true, 9, "<323>\n<303>\n004\n<326>" },
        { 0, 0, false, 0, "<323> \n<303>\n004\n<329>", "<303> 004: <758>" },
        { 14, 0, false, 14, "<323> \n<303>\n004\n<329>", "<303> 004: <758>" },
        { 7, 1, false, 7, "<324> \n<303>\n004\n<329>" },
        { 12, 0, true, 12, "<323> \n<303>\n004\n<329>", "<303> 004: <329>" },
    };
    for (const Case &c : cases) {
        RouteRig rig;
        diagram::Route &r = rig.layout.routes[4];
        kvtest::held(r.state) = int8_t(c.state);
        kvtest::held(r.releaseWhenFree) = 1;
        kvtest::held(r.deactivationCursor) = 0;
        kvtest::held(r.dueTick) = 77;
        EXPECT_EQ(rig.runner.RequestRouteActivation(4, 0, c.timetable, "V200", 0, c.ctrl), 0);
        EXPECT_EQ(r.state, c.after) << c.state << " " << c.timetable;
        const bool changed = c.after != c.state;
        EXPECT_EQ(r.releaseWhenFree, changed ? 0 : 1);
        EXPECT_EQ(r.dueTick, changed ? 0 : 77);
        EXPECT_EQ(r.deactivationCursor, changed ? r.firstDeactivationElement : 0);
        const std::string &line = rig.sink.lines.back();
        EXPECT_EQ(line.substr(line.size() - c.tail.size()), c.tail) << c.state << " " << c.timetable;
        EXPECT_EQ(rig.host.operationLog, c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log})
            << c.state << " " << c.timetable;
    }
}

TEST(RouteRequest, QueueGivesEachRouteOneStepEveryNPlusOneCycles)
{
    RouteRig rig;
    const size_t n = rig.layout.routeSteps.size();
    ASSERT_EQ(n, 5u);
    // Route 5 in state 10 is released by its step; count the cycles until it is.
    kvtest::held(rig.layout.routes[5].state) = RouteReleaseManual;
    kvtest::held(rig.layout.routes[1].state) = RouteReleaseManual;
    int cycles = 0;
    while (rig.state(1) != RouteIdle) {
        rig.runner.RunRouteStepQueue();
        ++cycles;
    }
    EXPECT_EQ(cycles, 1);
    while (rig.state(5) != RouteIdle) {
        rig.runner.RunRouteStepQueue();
        ++cycles;
    }
    EXPECT_EQ(cycles, 5);
    // The next cycle only rewinds: route 1 set to 10 again is released by the one after.
    kvtest::held(rig.layout.routes[1].state) = RouteReleaseManual;
    rig.runner.RunRouteStepQueue();
    EXPECT_EQ(rig.state(1), RouteReleaseManual);
    rig.runner.RunRouteStepQueue();
    EXPECT_EQ(rig.state(1), RouteIdle);
}

TEST(RouteRequest, StepRequesterFollowsTheState)
{
    RouteRig rig;
    diagram::Route &r = rig.layout.routes[2];
    kvtest::held(r.requester) = "V200";
    const std::vector<std::pair<int, std::string>> cases = { { 1, "FS002" }, { 3, "FS002" }, { 7, "FS002" },
        { 10, "FS002" }, { 2, "V200" }, { 4, "V200" }, { 8, "V200" }, { 11, "V200" }, { 9, "0" }, { 5, "" },
        { 0, "" }, { 14, "" } };
    for (const auto &[state, requester] : cases) {
        kvtest::held(r.state) = int8_t(state);
        EXPECT_EQ(rig.runner.stepRequester(2), requester) << state;
    }
}

TEST(RouteRequest, RouteWithoutActivationElementsCannotHang)
{
    // A layout whose route file is missing leaves every route idle and out of the queue.
    RouteRig rig(false);
    Fixture f;
    f.block(1, 1, 10, 1);
    rig.load(f.layout);
    ASSERT_EQ(rig.state(7), RouteIdle);
    EXPECT_EQ(rig.runner.RequestRouteActivation(7, 1, 0, "", 0), 0);
    EXPECT_EQ(rig.state(7), RouteIdle);
    EXPECT_TRUE(rig.sink.hasPart("<322><604><608>"));
    rig.runner.layoutLoaded();
    EXPECT_EQ(rig.state(7), RouteUndefined);

    // A restored state for a route that has no elements any more is dropped; a route restored
    // while activating starts again from its first element.
    RouteRig demo;
    kvtest::held(demo.layout.routes[6].state) = RouteRequestedManual;
    kvtest::held(demo.layout.routes[1].state) = RouteActivatingManual;
    kvtest::held(demo.layout.routes[3].state) = RouteDeactivatingManual;
    demo.runner.layoutLoaded();
    EXPECT_EQ(demo.state(6), RouteUndefined);
    EXPECT_EQ(demo.layout.routes[1].activationCursor, demo.layout.routes[1].firstActivationElement);
    EXPECT_EQ(demo.layout.routes[3].deactivationCursor, demo.layout.routes[3].firstDeactivationElement);
    EXPECT_TRUE(demo.setToState(1, RouteSetManual));
    EXPECT_TRUE(demo.setToState(3, RouteIdle));
}

// ---------------------------------------------------------------- the check

TEST(RouteCheck, BlockStatesDecideTheCheck)
{
    struct Case {
        const char *what;
        int state;
        std::string requestLoco, detectedLoco;
        bool shunting;
        int passes;
        int stateAfter;
    };
    // Block 12 is the last block of route 4 (block 8, W3, block 12, ...), checked for BR01.
    const std::vector<Case> cases = {
        { "free", 0, "", "", false, 1, 4 },
        { "requested by the same loco", 2, "BR01", "", false, 1, 2 },
        { "requested by another", 2, "V200", "", false, 0, 2 },
        { "occupied", 1, "", "V200", false, 0, 1 },
        // The requester's own loco in the block: reserved like a free block, so that nobody
        // can take it when the loco leaves before the activation reaches it.
        { "occupied by the requesting loco", 1, "", "BR01", false, 1, 5 },
        { "occupied shunting block", 1, "", "V200", true, 1, 3 },
        { "occupied and requested by the loco", 3, "BR01", "", false, 1, 3 },
        { "occupied and requested by another", 3, "V200", "", false, 0, 3 },
        { "requested by another, the requesting loco in it", 3, "V200", "BR01", false, 0, 3 },
        { "occupied, requested by nobody, the requesting loco in it", 3, "", "BR01", false, 1, 3 },
        { "tentatively reserved by another", 4, "V200", "", false, 0, 4 },
        { "tentatively reserved and occupied by another", 5, "V200", "", false, 0, 5 },
        { "tentatively reserved by the same loco", 4, "BR01", "", false, 1, 4 },
    };
    for (const Case &c : cases) {
        RouteRig rig;
        diagram::Route &r = rig.layout.routes[4];
        ASSERT_EQ(r.lastBlock, 12);
        r.shuntingFlag = c.shunting ? 1 : 0;
        diagram::Block &b = rig.layout.blocks[12];
        kvtest::held(b.state) = int8_t(c.state);
        kvtest::held(b.requestLoco) = c.requestLoco;
        b.detectedLoco = c.detectedLoco;
        kvtest::held(r.state) = RouteRequestedTimetable;
        EXPECT_EQ(rig.runner.CheckRouteRequest(4, "BR01"), c.passes) << c.what;
        EXPECT_EQ(b.state, c.stateAfter) << c.what;
        // A passed block is held for the requester; a failed check leaves it as it was.
        EXPECT_EQ(b.requestLoco, c.passes ? "BR01" : c.requestLoco) << c.what;
        EXPECT_EQ(r.state, c.passes ? RouteActivatingTimetable : RouteRefused) << c.what;
        // Block 8 was reserved before block 12; a failure gives it back.
        EXPECT_EQ(rig.blockState(8), c.passes ? 4 : 0) << c.what;
        EXPECT_EQ(rig.turnoutHolder(3), c.passes ? "BR01" : "") << c.what;
        if (c.passes)
            EXPECT_EQ(r.requester, "BR01");
    }
}

// An automatic run's line asks again each turn while its route is refused: the same refusal
// is told once. Another reason, another kind of request, or the route passing its check in
// between tells it again.
TEST(RouteCheck, AnAutomaticRunRefusedAgainForTheSameReasonIsToldOnce)
{
    RouteRig rig;
    diagram::Route &r = rig.layout.routes[4];
    diagram::Block &b = rig.layout.blocks[12];
    ASSERT_EQ(r.lastBlock, 12);
    // Requests route 4 for BR01 (for an automatic run, or as a timetable line does), checks it,
    // and sets it idle again as the LD line does after a refusal: the lines logged.
    const auto asked = [&](bool autoRun) {
        const size_t before = rig.host.operationLog.size();
        EXPECT_EQ(autoRun ? rig.runner.RequestRouteForAutoRun(4, "BR01") : rig.runner.RequestRouteActivation(4, 1, 1, "BR01", 1), 1);
        rig.runner.CheckRouteRequest(4, "BR01");
        if (r.state == RouteRefused)
            kvtest::held(r.state) = RouteIdle;
        return std::vector<std::string>(rig.host.operationLog.begin() + long(before), rig.host.operationLog.end());
    };
    using Lines = std::vector<std::string>;
    const auto heldBy = [&](int state, const std::string &loco) {
        kvtest::held(b.state) = int8_t(state);
        kvtest::held(b.requestLoco) = loco;
    };
    heldBy(2, "V200");
    const Lines requested = asked(true);
    ASSERT_EQ(requested.size(), 1u);
    EXPECT_EQ(asked(true), Lines{});
    EXPECT_EQ(asked(true), Lines{});
    // Another reason.
    heldBy(3, "BR 52");
    const Lines occupied = asked(true);
    ASSERT_EQ(occupied.size(), 1u);
    EXPECT_NE(occupied, requested);
    EXPECT_EQ(asked(true), Lines{});
    // A timetable line's request is told, and the automatic run's next refusal again.
    EXPECT_EQ(asked(false), occupied);
    EXPECT_EQ(asked(true), occupied);
    // The route passes its check in between: the same refusal afterwards is told again.
    heldBy(0, "");
    EXPECT_EQ(asked(true), Lines{});
    EXPECT_EQ(r.state, RouteActivatingTimetable);
    rig.runner.ReleaseRoute(4, "BR01", 1);
    kvtest::held(r.state) = RouteIdle;
    heldBy(3, "BR 52");
    EXPECT_EQ(asked(true), occupied);
}

TEST(RouteCheck, RollBackTakesBackOnlyItsOwnReservations)
{
    RouteRig rig;
    // Route 4 for BR01: block 8 already requested by BR01, W3 already held by BR01, then signal 7
    // held by V200 fails the check after block 12 was reserved (shunting block, occupied).
    diagram::Route &r = rig.layout.routes[4];
    r.shuntingFlag = 1;
    kvtest::held(rig.layout.blocks[8].state) = 2;
    kvtest::held(rig.layout.blocks[8].requestLoco) = "BR01";
    kvtest::held(rig.layout.blocks[12].state) = 1;
    kvtest::held(rig.layout.blocks[12].requestLoco) = "old";
    kvtest::held(rig.layout.turnouts[3].requestLoco) = "BR01";
    kvtest::held(rig.layout.signals[7].requestLoco) = "V200";
    // A block of another route in state 5 is nobody's business here.
    kvtest::held(rig.layout.blocks[5].state) = 5;
    kvtest::held(rig.layout.blocks[5].route) = 3;
    kvtest::held(r.state) = RouteRequestedTimetable;
    EXPECT_EQ(rig.runner.CheckRouteRequest(4, "BR01"), 0);
    EXPECT_EQ(rig.blockState(8), 2);
    EXPECT_EQ(rig.layout.blocks[8].requestLoco, "BR01");
    EXPECT_EQ(rig.turnoutHolder(3), "BR01");
    EXPECT_EQ(rig.blockState(12), 1);
    EXPECT_EQ(rig.layout.blocks[12].requestLoco, "old");
    EXPECT_EQ(rig.signalHolder(7), "V200");
    EXPECT_EQ(rig.blockState(5), 5);
    EXPECT_EQ(r.state, RouteRefused);
}

TEST(RouteCheck, TraceAndObjectLogOfAPassingCheck)
{
    RouteRig rig;
    rig.host.logOn = true;
    rig.host.traceOn = true;
    rig.host.selected.insert({ "Block", 3 });
    kvtest::held(rig.layout.routes[1].state) = RouteRequestedManual;
    EXPECT_EQ(rig.runner.CheckRouteRequest(1, ""), 1);
    EXPECT_EQ(rig.runner.activationStepCounter(), 1);
    ASSERT_GE(rig.sink.lines.size(), 3u);
    EXPECT_EQ(rig.sink.lines[0], "12:34:56\n001\n<347>\n<303>\n001\n<348>");
    EXPECT_EQ(rig.sink.lines[1], "12:34:56\n001\n<234>\n<202>  \n003  \n<349>");
    EXPECT_EQ(rig.sink.lines.back(), "12:34:56\n001\n<234>\n<303>\n001\n<355>");
    EXPECT_EQ(rig.host.objectLog,
        std::vector<std::string> { "Fahrstrasse 001 anfordern, Lok FS001, Block 003  ist frei   -> Anforderung ok" });
    ASSERT_FALSE(rig.host.deskTrace.empty());
    EXPECT_EQ(rig.host.deskTrace[0].substr(8),
        " - 12:34:56  <704>: 001 <1346>  FS001, <702> 003  <1416>   <1415>");
}

// ---------------------------------------------------------------- the release

TEST(RouteRelease, GlobalResetFreesWhateverTheRouteNamesUnlessAnotherRouteHoldsIt)
{
    RouteRig rig;
    diagram::Layout &l = rig.layout;
    // Route 1 names blocks 3 and 1, W1 and signal 4.
    kvtest::held(l.blocks[3].state) = 2;
    kvtest::held(l.blocks[3].requestLoco) = "V200";
    kvtest::held(l.blocks[1].state) = 3;
    kvtest::held(l.blocks[1].requestLoco) = "V200";
    kvtest::held(l.turnouts[1].requestLoco) = "V200";
    kvtest::held(l.signals[4].requestLoco) = "BR01";
    // A forced release of a route that holds nothing (its check never passed) frees nothing.
    kvtest::held(l.routes[1].state) = RouteReleaseNow;
    rig.runner.ReleaseRoute(1, "0", 1);
    EXPECT_EQ(rig.blockState(3), 2);
    EXPECT_EQ(rig.turnoutHolder(1), "V200");
    EXPECT_EQ(rig.signalHolder(4), "BR01");
    // The global reset frees whoever holds it.
    rig.runner.ResetAllRoutes();
    ASSERT_EQ(rig.state(1), RouteReleaseNow);
    rig.runner.ReleaseRoute(1, "0", 1);
    EXPECT_EQ(rig.blockState(3), 0);
    EXPECT_EQ(l.blocks[3].requestLoco, "");
    EXPECT_EQ(rig.blockState(1), 1);
    EXPECT_EQ(l.blocks[1].occupantLoco, "V200");
    EXPECT_EQ(rig.turnoutHolder(1), "");
    EXPECT_EQ(rig.signalHolder(4), "");
    EXPECT_EQ(rig.state(1), RouteIdle);

    // Route 2 (block 3, W1, block 2, signal 4) set for V200: releasing idle route 1 by force
    // leaves route 2's block, turnout and signal alone.
    kvtest::held(l.routes[2].state) = RouteSetTimetable;
    kvtest::held(l.routes[2].requester) = "V200";
    rig.runner.layoutLoaded(); // as restored from the operating state: route 2 holds its objects
    kvtest::held(l.blocks[3].state) = 2;
    kvtest::held(l.blocks[3].requestLoco) = "V200";
    kvtest::held(l.blocks[3].route) = 2;
    kvtest::held(l.turnouts[1].requestLoco) = "V200";
    kvtest::held(l.signals[4].requestLoco) = "V200";
    rig.runner.ReleaseRoute(1, "", 1);
    EXPECT_EQ(rig.blockState(3), 2);
    EXPECT_EQ(rig.turnoutHolder(1), "V200");
    EXPECT_EQ(rig.signalHolder(4), "V200");
}

TEST(RouteRelease, ReleaseLeavesOtherRequestersAndClearsTentativeReservations)
{
    RouteRig rig;
    rig.host.logOn = true;
    rig.host.selected.insert({ "Fahrstrasse", 1 });
    diagram::Layout &l = rig.layout;
    kvtest::held(l.blocks[3].state) = 2;
    kvtest::held(l.blocks[3].requestLoco) = "V200";
    kvtest::held(l.blocks[1].state) = 5; // reserved, occupied, never reached by the activation
    kvtest::held(l.blocks[1].requestLoco) = "FS001";
    kvtest::held(l.blocks[1].route) = 1;
    kvtest::held(l.turnouts[1].requestLoco) = "V200";
    kvtest::held(l.signals[4].requestLoco) = "FS001";
    kvtest::held(l.routes[1].state) = RouteReleaseManual;
    rig.runner.ReleaseRoute(1, "FS001", 0);
    EXPECT_EQ(rig.blockState(3), 2);
    EXPECT_EQ(l.blocks[3].requestLoco, "V200");
    EXPECT_EQ(rig.blockState(1), 1);
    EXPECT_EQ(l.blocks[1].requestLoco, "");
    EXPECT_EQ(l.blocks[1].route, 0);
    EXPECT_EQ(rig.turnoutHolder(1), "V200");
    EXPECT_EQ(rig.signalHolder(4), "");
    const auto &log = rig.host.objectLog;
    EXPECT_NE(std::find(log.begin(), log.end(),
                  "Fahrstrasse 001 freigeben, Lok FS001, Block phy. FREI   -> ist von Lok >V200< angefordert"),
        log.end());
    // The file keeps the turnout's German word whatever the desk's language.
    EXPECT_NE(std::find(log.begin(), log.end(),
                  "Fahrstrasse 001 freigeben, Lok FS001, Weiche 001   -> NICHT freigegeben    (V200)"),
        log.end());
    EXPECT_EQ(log.back(),
        "Fahrstrasse 001 freigeben, Lok FS001," + std::string(50, ' ') + " ----> Strasse wurde freigegeben <----");
    EXPECT_EQ(rig.sink.lines.back(), "12:34:56\n001\n<235>\n<303>\n001\n<331>");
}

TEST(RouteRelease, RequestersLocoStandingInABlockOthersRequestedDoesNotFreeIt)
{
    // Route 1 is released for V200; V200 stands in block 1, which BR01 requested (3). The
    // block stays BR01's. Requested by nobody, V200's loco in it lets the release free it.
    for (const std::string requested : { "BR01", "" }) {
        SCOPED_TRACE("requested by '" + requested + "'");
        RouteRig rig;
        diagram::Layout &l = rig.layout;
        kvtest::held(l.blocks[1].state) = 3;
        kvtest::held(l.blocks[1].requestLoco) = requested;
        l.blocks[1].detectedLoco = "V200";
        kvtest::held(l.routes[1].state) = RouteReleaseTimetable;
        rig.runner.ReleaseRoute(1, "V200", 0);
        EXPECT_EQ(rig.blockState(1), requested.empty() ? 1 : 3);
        EXPECT_EQ(rig.state(1), RouteIdle);
    }
}

TEST(RouteRelease, TimedBlockReleaseSparesABlockAnotherRouteOfTheLocoTookOverButNotItsTurnout)
{
    // V200's route 1 releases its blocks behind the train after 2 s. Route 2 for V200, checked
    // while block 3 is still V200's, takes that block over: the timed release leaves it.
    RouteRig rig;
    rig.settings.fTimer = 2;
    rig.runner.executeRouteCommand(buslink::RouteCommand::RequestForAutoRun, 1, 0, 0, "V200", false);
    ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
    ASSERT_TRUE(rig.setBit(1, 10, 3, true));
    ASSERT_TRUE(rig.setBit(1, 10, 3, false));
    ASSERT_EQ(rig.runner.timedReleases().size(), 1u);
    ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(2, RouteActivatingTimetable));
    EXPECT_EQ(rig.layout.blocks[3].route, 2);
    rig.tick(2500);
    rig.routeCycle();
    EXPECT_TRUE(rig.runner.timedReleases().empty());
    EXPECT_EQ(rig.blockState(3), 2);
    EXPECT_EQ(rig.layout.blocks[3].requestLoco, "V200");
    // Route 1 still holds turnout 1 straight (its train may be on it): route 2 is not set over
    // it but taken back, and block 3 stays V200's, route 1's again.
    ASSERT_TRUE(rig.setToState(2, RouteIdle));
    const auto &log = rig.host.operationLog;
    EXPECT_NE(std::find(log.begin(), log.end(), "<203> 001 <780>001 (V200)"), log.end());
    EXPECT_EQ(rig.layout.turnouts[1].commandedPosition, 0);
    EXPECT_EQ(rig.blockState(3), 2);
    EXPECT_EQ(rig.layout.blocks[3].route, 1);
}

TEST(RouteRelease, TimedBlockReleaseFreesARequestedBlockWhenDue)
{
    RouteRig rig;
    rig.settings.fTimer = 2;
    rig.runner.executeRouteCommand(buslink::RouteCommand::RequestForAutoRun, 1, 0, 0, "V200", false);
    ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
    // The train runs through block 3: occupied, then free; its release is due 2 s later.
    ASSERT_TRUE(rig.setBit(1, 10, 3, true));
    ASSERT_TRUE(rig.setBit(1, 10, 3, false));
    ASSERT_EQ(rig.blockState(3), 2);
    ASSERT_EQ(rig.runner.timedReleases().size(), 1u);
    rig.tick(1990);
    rig.runner.ProcessTimedBlockReleases();
    EXPECT_EQ(rig.blockState(3), 2);
    rig.tick(10);
    rig.runner.ProcessTimedBlockReleases();
    EXPECT_EQ(rig.blockState(3), 0);
    EXPECT_EQ(rig.layout.blocks[3].requestLoco, "");
    EXPECT_TRUE(rig.runner.timedReleases().empty());
    // A due release of a block no longer requested is dropped.
    rig.runner.appendTimedBlockRelease({ rig.clock.nowMs(), 1, rig.layout.blocks[1].reservation });
    kvtest::held(rig.layout.blocks[1].state) = 3;
    rig.runner.ProcessTimedBlockReleases();
    EXPECT_EQ(rig.blockState(1), 3);
    EXPECT_TRUE(rig.runner.timedReleases().empty());
}

TEST(RouteRelease, TimedReleaseDiesWithTheReservationItWasMadeFor)
{
    // Route 2 for V200 with wait; V200 passes block 3 (a release is queued); V200 releases
    // route 2; the operator sets route 1 over block 3. The old release falls due while route 1
    // is set: it must leave route 1's block, turnout and signal alone, so that route 2 cannot
    // be set over them.
    RouteRig rig;
    rig.settings.fTimer = 2;
    ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 1), 1);
    ASSERT_TRUE(rig.setToState(2, RouteSetTimetable));
    ASSERT_TRUE(rig.setBit(1, 10, 3, true));
    ASSERT_TRUE(rig.setBit(1, 10, 3, false));
    ASSERT_EQ(rig.runner.timedReleases().size(), 1u);
    ASSERT_EQ(rig.runner.RequestRouteActivation(2, 0, 1, "V200", 0), 0);
    ASSERT_TRUE(rig.setToState(2, RouteIdle));
    EXPECT_EQ(rig.layout.blocks[3].releaseWhenFree, 0) << "the release-when-free went with the reservation";

    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));
    EXPECT_EQ(rig.layout.blocks[3].releaseWhenFree, 0);
    rig.tick(2500);
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.runner.timedReleases().empty(); }));
    EXPECT_EQ(rig.blockState(3), 2);
    EXPECT_EQ(rig.layout.blocks[3].requestLoco, "FS001");
    EXPECT_EQ(rig.turnoutHolder(1), "FS001");
    EXPECT_EQ(rig.signalHolder(4), "FS001");

    ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.state(2) != RouteRequestedManual; }));
    EXPECT_EQ(rig.state(2), RouteIdle) << "route 2 must not be set over route 1's block";
    EXPECT_EQ(rig.layout.turnouts[1].shownPosition, 0);
}

TEST(RouteRelease, AManualRouteIsNotReleasedByATrainPassingWithoutTimer)
{
    // A reservation with release-when-free is released behind the train; the route set by hand
    // over the same block afterwards keeps its block when the next train passes.
    RouteRig rig;
    rig.settings.fTimer = 0;
    ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 1, "V200", 1), 1);
    ASSERT_TRUE(rig.setToState(2, RouteSetTimetable));
    ASSERT_TRUE(rig.setBit(1, 10, 3, true));
    ASSERT_TRUE(rig.setBit(1, 10, 3, false));
    EXPECT_EQ(rig.blockState(3), 0);
    ASSERT_EQ(rig.runner.RequestRouteActivation(2, 0, 1, "V200", 0), 0);
    ASSERT_TRUE(rig.setToState(2, RouteIdle));
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));
    ASSERT_TRUE(rig.setBit(1, 10, 3, true));
    ASSERT_TRUE(rig.setBit(1, 10, 3, false));
    EXPECT_EQ(rig.blockState(3), 2);
    EXPECT_EQ(rig.layout.blocks[3].requestLoco, "FS001");
}
