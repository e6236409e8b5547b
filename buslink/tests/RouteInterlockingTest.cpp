// The interlocking on the demo layout: two routes never end up over one block, and random
// requests, releases, block requests and locos moving in and out never make a block, turnout
// or signal be held for two requesters, nor held by a route that did not reserve it.
#include "buslinktest/LinkAccess.h"
#include "kvtest/HeldFields.h"
#include "InterlockingRun.h"
#include "RouteTestRig.h"
#include "diagram/DiagramState.h"
#include "diagram/LayoutFiles.h"

#include "automation/LocoList.h"
#include "automation/TimetableObjects.h"
#include "buslink/BlockRelease.h"
#include "common/Log.h"

#include "buslinktest/InterlockingCheck.h"
#include "buslink/InterlockingGate.h"
#include "buslink/Interlocking.h"
#include "diagram/SignalBits.h"
#include "opsdesk/BlockInfo.h"

#include <gtest/gtest.h>

#include <optional>

#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <iostream>
#include <sstream>

using namespace buslink;
using namespace buslink::test;

namespace {

// A loco enters or leaves a block of the demo (blocks 1..8 on address 10, 9..14 on 11);
// detected is the loco the detection identified in it (empty: none).
void occupy(RouteRig &rig, int block, bool on, const std::string &detected = {})
{
    rig.layout.blocks[size_t(block)].detectedLoco = on ? detected : std::string();
    ASSERT_TRUE(rig.setBit(1, block <= 8 ? 10 : 11, block <= 8 ? block : block - 8, on));
}

// The same, straight through the evaluation as the link hands a changed byte to it (the
// random run makes many thousands of changes).
void occupyQuickly(RouteRig &rig, int block, bool on, const std::string &detected)
{
    rig.layout.blocks[size_t(block)].detectedLoco = on ? detected : std::string();
    const int address = block <= 8 ? 10 : 11;
    const int mask = 1 << (block <= 8 ? block - 1 : block - 9);
    const int before = rig.link.image().get(1, address);
    const int value = on ? before | mask : before & ~mask;
    rig.evaluator.EvaluateBusChange(1, address, value, 1);
    buslink::BusLinkTestAccess::image(rig.link).set(1, address, value);
    rig.bus.bytes[1][size_t(address)] = uint8_t(value);   // where a poll reads it
}

// Runs route 1's steps 100 ms apart, sending no write, until it is set (at most 200 steps):
// its writes wait behind what was queued before.
void setRouteOneWhileWritesWait(RouteRig &rig)
{
    for (int i = 0; i < 200 && rig.state(1) != RouteSetManual; ++i) {
        rig.runner.RunRouteStepQueue();
        rig.tick(100);
    }
}

// The timetable's object commands on the rig, wired as the desk wires them (its gated byte
// write, signal and turnout switching with the timetable's origin, route requests), so that
// the run drives the timetable's own block and signal commands. Its locos drive nowhere.
struct NoLocoBus final : automation::LocoBus {
    int busValue(int, int) const override { return 0; }
    void writeRampByte(int, int) override {}
    void writeTimetableByte(int, int, int, int) override {}
    void writeDecouplingByte(int, int) override {}
    void queueSlotCommand(int, int, int, int) override {}
    automation::SlotValues slotValues(int) const override { return {}; }
    int registeredSlot(int, int) const override { return 255; }
    bool registerLoco(int, int, const std::string &, int) override { return false; }
    void setSlotSequence(int, int) override {}
    void setSlotOwner(int, int) override {}
    void serveDelayedResets() override {}
};
struct NoThrottles final : automation::LocoThrottles {
    int throttleOnAddress(int) const override { return 0; }
    int throttleOnSlot(int, bool) const override { return 0; }
    int throttleWithLoco(const std::string &) const override { return 0; }
    void rampStepShown(int, int, bool) override {}
    void throttleRampFinished(int) override {}
    void throttleRampTakenOver(int) override {}
    void setThrottleTarget(int, int) override {}
    void holdThrottleKeys(int, int64_t) override {}
};
class RigTimetable final : public automation::ObjectCommandHost
{
public:
    RigTimetable(RouteRig &rig, const std::vector<std::string> &locoNames) : m_rig(rig)
    {
        for (const std::string &name : locoNames) {
            automation::LocoEntry loco;
            static_cast<LocoView &>(loco) = makeLoco(name, 40 + int(m_locos.entries().size()));
            m_locos.entries().push_back(loco);
        }
    }
    // The byte command (A4) on line 1: what the gated byte write answered.
    GateAnswer byteCommand(int address, int value)
    {
        m_written = {};
        command(4, std::to_string(address), "1", std::to_string(value));
        return m_written;
    }
    // A line of a sequence (1 unless told) run through the object commands, in the timetable's
    // lane; false when the line waits (it is run again in the sequence's next turn).
    bool command(int id, std::string p1, std::string p2 = {}, std::string p3 = {}, int sequence = 1)
    {
        automation::TimetableAction action;
        action.commandId = int16_t(id);
        action.p1Value = std::move(p1);
        action.p2Value = std::move(p2);
        action.p3Value = std::move(p3);
        bool advance = true;
        automation::TimetableLocoCommands::Step step{action, sequence, 3, advance};
        const WriteSourceScope source(kWriteSourceTimetable);
        m_objects.ExecuteObjectCommand(step);
        return advance;
    }
    // The loco a sequence runs for.
    void setSequenceLoco(int sequence, const std::string &loco) { m_model.sequences[size_t(sequence)].locoName = loco; }

    const automation::TimetableObjects &objects() const { return m_objects; }
    Interlocking &interlocking() override { return m_rig.interlocking; }
    int busValue(int line, int address) const override { return m_rig.link.image().get(line, address); }
    GateAnswer timetableBusWrite(int line, int address, int value, int sequence, int programCounter,
                                 const GateRequester &who) override
    {
        m_written = m_rig.outputs.writeGatedByte(BusWrite{line, address, value, OriginTimetable, sequence, programCounter}, who);
        return m_written;
    }
    void drawBlock(int, int) override {}
    void drawLed(int) override {}
    void sendNetTextMessage(int, int, const std::string &) override {}
    bool objectLogFollows(const std::string &, int) const override { return false; }
    void logObjectEvent(const TraceText &) override {}
    void writeOperationLog(const std::string &text) override { m_rig.host.operationLog.push_back(text); }
    std::string uiText(int number) const override { return "<" + std::to_string(number) + ">"; }
    bool traceOn() const override { return false; }
    void appendTrace(const std::string &) override {}
    std::string timeOfDay() const override { return "12:00:00"; }
    void requestRoute(int route, bool activate, const std::string &requester) override
    {
        m_rig.runner.RequestRouteActivation(route, activate ? 1 : 0, 1, requester, 0);
    }
    void switchButtonOutput(int button, bool on) override
    {
        m_rig.outputs.buttons.SwitchButtonOutput(button, on ? 1 : 2, OriginTimetable, 1);
    }
    bool setSignalAspect(int signal) override { return m_rig.outputs.signals.SetSignalAspect(signal, OriginTimetable); }
    void signalHoldEnded(int signal) override { m_rig.outputs.signals.holdEnded(signal, false); }
    void signalHoldBegan(int signal) override { m_rig.outputs.signals.holdBegan(signal); }
    GateAnswer switchTurnout(int turnout, int mode, const GateRequester &who) override
    {
        return m_rig.outputs.turnouts.throwTurnout(turnout, mode, OriginTimetable, who);
    }
    void switchLed(int led, bool on) override { m_rig.outputs.buttons.SwitchLed(led, on ? 99 : 98, OriginTimetable); }
    void drawFittedText(int, int, const std::string &, int, int) override {}
    void showDiagramPage(int) override {}
    void openDisplayEntryWindow() override {}

private:
    RouteRig &m_rig;
    GateAnswer m_written;
    automation::TimetableModel m_model;
    automation::LocoList m_locos{[](int n) { return "<" + std::to_string(n) + ">"; }, common::NullLog::instance()};
    NoLocoBus m_bus;
    NoThrottles m_throttles;
    automation::SpeedRamps m_ramps{m_bus, m_throttles, m_rig.clock};
    automation::TimetableObjects m_objects{m_model, m_locos, m_ramps, *this, m_rig.clock};
};

// The routes and blocks as a failure message shows them.
std::string dump(RouteRig &rig)
{
    std::ostringstream out;
    for (int r = 1; r <= kRoutes; ++r)
        out << "route " << r << ": state " << rig.state(r) << ", requester '" << rig.layout.routes[size_t(r)].requester
            << "'\n";
    for (int n = 1; n <= kBlocks; ++n) {
        const diagram::Block &b = rig.layout.blocks[size_t(n)];
        out << "block " << n << ": state " << int(b.state) << ", requested '" << b.requestLoco << "', route "
            << b.route << ", detected '" << b.detectedLoco << "', standing '" << b.standingLoco
            << "', release when free " << int(b.releaseWhenFree) << ", by request " << int(b.byRequest) << "\n";
    }
    const diagram::Layout &l = rig.layout;
    for (size_t n = 1; n < l.signals.size(); ++n) {
        const diagram::Signal &s = l.signals[n];
        const int onBus = s.busLine >= 0 && s.busLine < kBusLines && s.address >= 0 ? rig.bus.bytes[size_t(s.busLine)][size_t(s.address)] : 0;
        out << "signal " << n << ": type " << int(s.type) << ", aspect " << int(s.aspect) << " (station "
            << diagram::signalAspectFromByte(s, onBus) << ") at " << int(s.busLine) << ":" << int(s.address) << "."
            << int(s.bit) << ", blocks " << s.block << "/" << s.secondBlock
            << ", held for '" << s.requestLoco << "'\n";
    }
    for (size_t n = 1; n < l.turnouts.size(); ++n)
        out << "turnout " << n << ": commanded " << int(l.turnouts[n].commandedPosition) << ", shown "
            << int(l.turnouts[n].shownPosition) << ", block " << l.turnouts[n].block << ", held for '"
            << l.turnouts[n].requestLoco << "', coupling pending " << int(l.turnouts[n].couplingPending) << "\n";
    return out.str();
}

// The routes' check lists and activation elements, for a trace.
std::string routeLists(const RouteRig &rig)
{
    std::ostringstream out;
    for (int r = 1; r <= kRoutes; ++r) {
        out << "route " << r << " checks:";
        for (const auto &e : rig.checkList(r))
            out << " " << int(e.kind) << ":" << e.element;
        out << "; activates:";
        const diagram::Route &route = rig.layout.routes[size_t(r)];
        const auto &list = rig.layout.activationElements;
        if (route.firstActivationElement >= 1)
            for (size_t i = size_t(route.firstActivationElement) - 1; i < list.size() && list[i].route == r; ++i)
                out << " " << int(list[i].kind) << ":" << list[i].element << "=" << list[i].state;
        out << "\n";
    }
    return out.str();
}

} // namespace

TEST(RouteInterlocking, LocoLeavingACheckedBlockLeavesItReservedForItsRoute)
{
    // Route 1 (blocks 3 and 1) for V200 while V200 stands in block 1; route 3 (blocks 1 and 4)
    // is asked for by hand after V200 left block 1 and before route 1's activation got there.
    RouteRig rig;
    occupy(rig, 1, true, "V200");
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteActivatingTimetable));
    // The block is the route's now, though the loco stands in it.
    EXPECT_EQ(rig.blockState(1), 5);
    EXPECT_EQ(rig.layout.blocks[1].requestLoco, "V200");
    occupy(rig, 1, false);
    EXPECT_EQ(rig.blockState(1), 4);

    ASSERT_EQ(rig.runner.RequestRouteActivation(3, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.state(3) != RouteRequestedManual; }));
    EXPECT_EQ(rig.state(3), RouteIdle) << "route 3 must not pass over route 1's block";
    ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
    EXPECT_EQ(rig.blockState(1), 2);
    EXPECT_EQ(rig.layout.blocks[1].requestLoco, "V200");
    EXPECT_EQ(rig.layout.blocks[1].route, 1);
    EXPECT_EQ(rig.blockState(4), 0); // route 3's own reservation was taken back
}

TEST(RouteInterlocking, ActivationDoesNotTakeABlockAnotherRequesterHolds)
{
    // Block 1 was requested for V200 before route 1 was checked for V200; the check passes it
    // as V200's. The operator releases it and requests it by hand for BR01 before route 1's
    // activation reaches it: route 1 is taken back instead of being set over BR01's block.
    // (Route 3 cannot take the block meanwhile: route 1's signal into it is held for V200.)
    RouteRig rig;
    diagram::Block &b = rig.layout.blocks[1];
    kvtest::held(b.state) = 2;
    kvtest::held(b.requestLoco) = "V200";
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteActivatingTimetable));
    kvtest::held(b.state) = 0;
    kvtest::held(b.requestLoco).clear();
    ASSERT_EQ(rig.runner.RequestRouteActivation(3, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.setToState(3, RouteIdle));
    kvtest::held(b.state) = 2;
    kvtest::held(b.requestLoco) = "BR01";

    bool everSet = false;
    ASSERT_TRUE(rig.cyclesUntil([&] {
        everSet = everSet || isSet(rig.state(1));
        return rig.state(1) == RouteIdle;
    }));
    EXPECT_FALSE(everSet);
    EXPECT_EQ(b.state, 2);
    EXPECT_EQ(b.requestLoco, "BR01");
    EXPECT_EQ(rig.blockState(3), 0); // route 1's block 3 was given back
    EXPECT_EQ(rig.turnoutHolder(1), "");
    const auto &log = rig.host.operationLog;
    EXPECT_NE(std::find(log.begin(), log.end(),
                  "<604>001, <233> V200: <202> 001<360><605>"),
        log.end());
    EXPECT_TRUE(rig.sink.hasPart("<350>BR01<351>"));
}


// Block 3, requested by hand for V200, is taken over by route 1 (blocks 3 and 1) set for V200
// with release behind the train. Whatever ends the request then, other than V200's own
// release, the operation log tells it: the route's release by another route's element, the
// release behind the train at once (the evaluation) or after F-Timer (the timed release).
TEST(RouteInterlocking, ARequestByHandARouteTookOverIsLoggedWhenTheRouteEndsIt)
{
    enum class End { RouteElement, BehindTrainAtOnce, BehindTrainTimed };
    struct Case {
        End end;
        const char *line;
    } cases[] = {
        {End::RouteElement, "<202> 003: <844> V200 <846> 001"},
        {End::BehindTrainAtOnce, "Block 003: Anforderung von Lok V200 freigegeben hinter dem Zug"},
        {End::BehindTrainTimed, "<202> 003: <844> V200 <845>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        RouteRig rig;
        opsdesk::BlockRequestHost blocks;
        ASSERT_TRUE(opsdesk::RequestBlockManually(rig.interlocking, 3, "V200", false, false, blocks));
        ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "V200", 1), 1);
        ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
        ASSERT_EQ(rig.layout.blocks[3].route, 1);
        rig.host.operationLog.clear();
        rig.desk.log.clear();
        if (c.end == End::RouteElement) {
            rig.runner.ReleaseRoute(1, "", 1);
        } else {
            rig.settings.fTimer = c.end == End::BehindTrainTimed ? 1 : 0;
            occupy(rig, 3, true, "V200");
            occupy(rig, 3, false);
            rig.tick(1000);
            rig.routeCycle();
        }
        EXPECT_EQ(rig.blockState(3), 0);
        std::vector<std::string> lines = rig.host.operationLog;
        lines.insert(lines.end(), rig.desk.log.begin(), rig.desk.log.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
    }
}

// The watch of block requests: a request that leaves its block without a log line is caught;
// the line of its end, the requester's own release, or a route of the requester taking the
// block over is not.
TEST(BlockRequestWatch, ARequestLostWithoutALogLineIsCaught)
{
    auto texts = [](int n) { return "<" + std::to_string(n) + ">"; };
    struct Case {
        const char *what;
        std::function<void(diagram::Block &, BlockRequestWatch &)> step;
        bool caught;
    } cases[] = {
        {"released without a line", [](diagram::Block &b, BlockRequestWatch &) { buslink::InterlockingTestAccess::releaseBlock(b); }, true},
        {"handed to another loco without a line",
         [](diagram::Block &b, BlockRequestWatch &) { buslink::InterlockingTestAccess::requestBlock(b, 2, "BR01", false); }, true},
        {"released with its line",
         [&](diagram::Block &b, BlockRequestWatch &w) {
             buslink::InterlockingTestAccess::releaseBlock(b);
             w.logged("12:34:56 - " + requestEndedText(texts, 3, "V200", RequestEnd::BehindTrain));
         },
         false},
        {"released with another block's line",
         [&](diagram::Block &b, BlockRequestWatch &w) {
             buslink::InterlockingTestAccess::releaseBlock(b);
             w.logged(requestEndedText(texts, 4, "V200", RequestEnd::BehindTrain));
         },
         true},
        {"released by its requester",
         [](diagram::Block &b, BlockRequestWatch &w) {
             w.releaseAsked(3);
             buslink::InterlockingTestAccess::releaseBlock(b);
         },
         false},
        {"taken over by a route of its requester",
         [](diagram::Block &b, BlockRequestWatch &) {
             diagram::Layout routes;
             buslink::InterlockingTestAccess(routes).reserveBlock(b, 2, "V200", 1, true);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        diagram::Layout layout;
        layout.blocks.resize(6);
        BlockRequestWatch watch({texts});
        buslink::InterlockingTestAccess::requestBlock(layout.blocks[3], 2, "V200", false);
        watch.granted(3, "V200");
        ASSERT_EQ(watch.check(layout), "");
        c.step(layout.blocks[3], watch);
        EXPECT_EQ(watch.check(layout).find("block 3 requested for 'V200'") != std::string::npos, c.caught);
        // Told once.
        EXPECT_EQ(watch.check(layout), "");
    }
}

// A route of the requester forcibly released ends the request with a line, and the route's
// check reserves the block again in the same step: the reservation is the route's alone, so
// its later release without a line loses no request.
TEST(BlockRequestWatch, ARequestToldEndedIsNotWatchedWhenItsLocosRouteHoldsTheBlockAgain)
{
    const auto texts = [](int n) { return "t" + std::to_string(n); };
    diagram::Layout layout;
    layout.blocks.resize(6);
    diagram::Block &b = layout.blocks[3];
    BlockRequestWatch watch({texts});
    buslink::InterlockingTestAccess::requestBlock(b, 2, "BR01", false);
    watch.granted(3, "BR01");
    ASSERT_EQ(watch.check(layout), "");
    buslink::InterlockingTestAccess(layout).reserveBlock(b, 2, "BR01", 1, true);
    ASSERT_EQ(watch.check(layout), "");
    ASSERT_TRUE(buslink::InterlockingTestAccess::releaseBlock(b).byRequest);
    watch.logged(requestEndedText(texts, 3, "BR01", RequestEnd::WithRoute, "001"));
    buslink::InterlockingTestAccess(layout).reserveBlock(b, 4, "BR01", 1, false);
    EXPECT_EQ(watch.check(layout), "");
    ASSERT_FALSE(buslink::InterlockingTestAccess::releaseBlock(b).byRequest);
    EXPECT_EQ(watch.check(layout), "");
}

// A whole byte written by hand turns the command bit of a turnout whose position its feedback
// shows: the feedback has not moved yet, but the turnout is commanded elsewhere. A route that
// names it throws it back: at the station its bit shows the route's position once the route is
// set, whichever way the bit was turned.
// The station watch follows several writes waiting for one byte: the one going out is the
// oldest, also when the link changed its value at the sending (the later decisions that hold
// the bits it changed go out with the bits it was sent with) and when several went out before
// the first reached the station; a value that overtakes an older decision is a fault, and so is
// a later write that takes back a bit changed at the sending.
TEST(StationWriteWatch, SeveralWritesWaitingForAByteAreFollowedInTheirOrder)
{
    struct Case {
        const char *what;
        std::vector<int> decided;
        std::vector<std::pair<int, int>> sent; // (decided value, value at the station)
        bool allOutFirst;                      // every write goes out before the first arrives
        bool fault;
    };
    const Case cases[] = {
        {"in order", {28, 13, 28}, {{28, 28}, {13, 13}, {28, 28}}, false, false},
        {"the oldest changed at the sending", {28, 13, 28}, {{28, 12}, {13, 13}, {12, 12}}, false, false},
        {"each changed at the sending", {28, 28}, {{28, 12}, {28, 12}}, false, false},
        {"a later one takes back a bit changed at the sending", {28, 29}, {{28, 12}, {29, 29}}, false, true},
        {"merged into a later one", {28, 13, 29}, {{29, 29}}, false, false},
        {"a later one overtakes", {13, 28}, {{28, 28}, {13, 13}}, false, true},
        {"two out before either arrived, a value merged into the first repeated by the second",
         {139, 155, 139}, {{155, 153}, {139, 137}}, true, false},
        {"two out before either arrived, the first unchanged", {28, 28}, {{28, 28}, {28, 12}}, true, false},
    };
    const diagram::Layout layout;
    const AddressIndex index;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StationWriteWatch watch;
        for (const int v : c.decided)
            watch.decided(1, 21, v);
        int station = 0;
        auto arrive = [&](int value) {
            watch.sent(layout, index, 1, 21, station, value);
            station = value;
        };
        for (const auto &[decided, value] : c.sent) {
            watch.goingOut(1, 21, decided, value);
            if (!c.allOutFirst)
                arrive(value);
        }
        if (c.allOutFirst)
            for (const auto &[decided, value] : c.sent)
                arrive(value);
        EXPECT_EQ(!watch.takeFaults().empty(), c.fault);
    }
}

// Also when the byte write still waits to be evaluated at its sending (the bus monitor's) while
// the route is set: the turnout's record shows the route's position, the bit as the bus will
// hold it the other one.
TEST(RouteInterlocking, ARouteThrowsBackATurnoutWhoseCommandBitAByteWriteTurned)
{
    for (const int position : {0, 1})
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(position);
        SCOPED_TRACE(waiting);
        RouteRig rig;
        extendDemo(rig.layout, rig.index);
        // Route 1 sets turnout 1 (bit 1 of 1:12) to `position`.
        const diagram::Route &route = rig.layout.routes[1];
        bool named = false;
        for (size_t i = size_t(route.firstActivationElement) - 1;
             i < rig.layout.activationElements.size() && rig.layout.activationElements[i].route == 1; ++i) {
            diagram::RouteElement &e = rig.layout.activationElements[i];
            if (e.kind == diagram::KindTurnout && e.element == 1) {
                e.state = position ? "1" : "0";
                named = true;
            }
        }
        ASSERT_TRUE(named);
        const diagram::Turnout &t = rig.layout.turnouts[1];
        ASSERT_EQ(t.busLine, 1);
        ASSERT_EQ(t.address, 12);
        // The command bit as the route wants it, through the route; then the other way by a byte.
        ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
        ASSERT_TRUE(rig.setToState(1, RouteSetManual));
        rig.runner.RequestRouteActivation(1, 0, 0, "", 0);
        ASSERT_TRUE(rig.setToState(1, RouteIdle));
        rig.drain();
        const int mask = 1 << (t.bit - 1);
        const int turned = rig.link.image().get(1, 12) ^ mask;
        BusWrite byte{1, 12, turned, OriginNetwork, 0, 0, 0};
        if (waiting) {
            for (int a = 0; a < 60; ++a)
                ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, a, 1, 0}));
            byte.evaluateWhenSent = true;
        }
        ASSERT_TRUE(rig.outputs.writeGatedByte(byte, operatorRequest()).allowed());
        if (!waiting) {
            rig.drain();
            ASSERT_EQ(rig.bus.bytes[1][12], turned);
        }

        ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
        if (waiting)
            setRouteOneWhileWritesWait(rig);
        ASSERT_TRUE(rig.setToState(1, RouteSetManual));
        rig.drain(3000);
        StationImageCheck check = rig.stationCheck();
        check.signalsIntoHeldBlocks = false; // the turnouts here
        EXPECT_EQ(checkStationImage(rig.layout, check), "");
        EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
    }
}

// A signal's partner follows it to proceed only where the partner may lead itself: signal 7's
// partner 1 leads into block 1, which set route 1 holds without naming signal 1. Signal 7
// cleared by hand or by a whole byte: signal 1 stays at stop at the station.
TEST(RouteInterlocking, APartnerFollowsItsSignalToProceedOnlyWhereItMayLeadItself)
{
    for (const int path : {0, 1}) {
        SCOPED_TRACE(path);
        RouteRig rig;
        extendDemo(rig.layout, rig.index);
        ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
        ASSERT_TRUE(rig.setToState(1, RouteSetManual));
        rig.drain();
        diagram::Signal &leader = rig.layout.signals[7];
        const diagram::Signal &partner = rig.layout.signals[1];
        ASSERT_EQ(leader.partnerSignal, 1);
        ASSERT_EQ(diagram::signalGuardedBlock(rig.layout, partner), 1);
        ASSERT_EQ(rig.blockState(1), 2);
        ASSERT_FALSE(InterlockingGate(rig.layout).routeNames(1, diagram::KindSignal, 1));
        const int proceed = diagram::signalAspectFor(leader.type, leader.inverted != 0, diagram::ShownHp1);
        ASSERT_GE(proceed, 0);
        if (path == 0) {
            kvtest::held(leader.aspect) = int8_t(proceed);
            rig.outputs.signals.SetSignalAspectManually(7, OriginClick, false);
        } else {
            const int before = rig.link.image().get(leader.busLine, leader.address);
            const BusWrite w{leader.busLine, leader.address, diagram::withSignalBits(before, leader, proceed),
                             OriginNetwork, 0, 0, 0};
            ASSERT_TRUE(rig.outputs.writeGatedByte(w, operatorRequest()).allowed());
        }
        rig.drain();
        auto shown = [&](const diagram::Signal &s) { return rig.shownAtStation(s); };
        ASSERT_EQ(shown(leader), diagram::ShownHp1);
        EXPECT_EQ(shown(partner), diagram::ShownHp0);
        StationImageCheck check = rig.stationCheck();
        EXPECT_EQ(checkStationImage(rig.layout, check), "");
    }
}

// A byte written by hand that clears a signal waits in the queue (it is evaluated when sent,
// so the signal's record still shows stop) while a route reserves the block the signal leads
// into without naming it: at its sending it goes out with the signal at stop.
TEST(RouteInterlocking, AWaitingProceedIntoABlockARouteReservedSinceGoesOutAtStop)
{
    RouteRig rig;
    diagram::Signal &s = rig.layout.signals[3];
    ASSERT_EQ(diagram::signalGuardedBlock(rig.layout, s), 1);
    ASSERT_FALSE(InterlockingGate(rig.layout).routeNames(1, diagram::KindSignal, 3));
    const int proceed = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1);
    const int stop = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp0);
    ASSERT_GE(proceed, 0);
    ASSERT_GE(stop, 0);
    // The signal shows stop, in its record and at the station.
    kvtest::held(s.aspect) = int8_t(stop);
    rig.outputs.signals.SetSignalAspectManually(3, OriginClick, false);
    rig.drain();
    BusWrite w{s.busLine, s.address, diagram::withSignalBits(rig.link.image().get(s.busLine, s.address), s, proceed), 5, 0, 0, 0};
    w.evaluateWhenSent = true;
    ASSERT_TRUE(rig.outputs.writeGatedByte(w, operatorRequest()).allowed());
    // Route 1's check reserves block 1 before the byte goes out.
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    rig.runner.RunRouteStepQueue();
    ASSERT_EQ(rig.layout.blocks[1].route, 1);
    rig.drain();
    const int shown = rig.shownAtStation(s);
    EXPECT_EQ(shown, diagram::ShownHp0);
    StationImageCheck check = rig.stationCheck();
    EXPECT_EQ(checkStationImage(rig.layout, check), "");
}

// The writes the bus got since the last call, taken into `station` one by one, each judged by
// the route order rule at the station; the fault lines.
template <typename Station> std::string writtenToStation(RouteRig &rig, Station &station)
{
    std::string faults;
    const RouteOrderAtStation order(rig.layout);
    for (const BusWrite &w : rig.bus.written) {
        station[size_t(w.line)][size_t(w.address)] = uint8_t(w.value);
        faults += order.check([&](int line, int address) { return int(station[size_t(line)][size_t(address)]); }, w.line,
                              w.address);
    }
    rig.bus.written.clear();
    return faults;
}

// Sends every waiting write (at most 3000), judging the order at the station after each.
template <typename Station> std::string sendAllToStation(RouteRig &rig, Station &station)
{
    std::string faults;
    for (int i = 0; i < 3000 && !rig.link.writeQueue().empty(); ++i) {
        rig.link.SendQueuedBusWrite();
        faults += writtenToStation(rig, station);
    }
    return faults;
}

// A route's SX bit and its signal are on two bytes; while the timetable's lane is backed up the
// bit goes out before the signal clears, as the route's elements ask, and the route ends set
// with the bit at the station.
TEST(RouteInterlocking, ARoutesSxBitReachesTheStationBeforeItsSignalClears)
{
    RouteRig rig;
    extendDemo(rig.layout, rig.index);
    rig.drain();
    rig.bus.written.clear();
    auto station = rig.bus.bytes;
    rig.fillTimetableLane();
    rig.link.SendQueuedBusWrite(); // room for one more timetable write
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    std::string faults;
    for (int i = 0; i < 3000 && !rig.link.writeQueue().empty() || i < 20; ++i) {
        rig.routeCycle();
        rig.tick(100);
        faults += writtenToStation(rig, station);
    }
    EXPECT_EQ(faults, "");
    ASSERT_EQ(rig.state(1), RouteSetManual);
    EXPECT_EQ(station[1][kRouteSxAddress] >> (kRouteSxBit - 1) & 1, 1);
    const diagram::Signal &s = rig.layout.signals[4];
    EXPECT_TRUE(diagram::signalShowsProceed(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, station[1][20])));
}

// A network client's write that clears route 1's signal, decided before the route held it and
// evaluated at its sending, waits while the route's writes wait behind a backed-up desk lane: it goes out with the signal
// at stop, and the route's own writes clear it after its SX bit.
TEST(RouteInterlocking, AnEarlierWriteDoesNotClearARoutesSignalBeforeTheRoutesOwnWrites)
{
    RouteRig rig;
    extendDemo(rig.layout, rig.index);
    rig.drain();
    rig.bus.written.clear();
    auto station = rig.bus.bytes;
    for (int a = 0; a < 60; ++a)
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, a, 1, 0}));
    const diagram::Signal &s = rig.layout.signals[4];
    ASSERT_EQ(s.address, 20);
    const int proceed = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1);
    {
        const WriteSourceScope client(kWriteSourceNetwork + 1);
        for (int a = 0; a < 3; ++a)
            ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{3, a, 1, 0}));
        // Left to its sending for its evaluation, as a client's write: the signal's record
        // still shows stop when the route's check looks.
        BusWrite clear{1, 20, diagram::withSignalBits(rig.image(1, 20), s, proceed), 0};
        clear.evaluateWhenSent = true;
        ASSERT_TRUE(rig.outputs.writeGatedByte(clear, GateRequester{}).allowed());
    }
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    // The route runs its elements while its writes wait.
    setRouteOneWhileWritesWait(rig);
    ASSERT_EQ(rig.state(1), RouteSetManual);
    std::string faults = sendAllToStation(rig, station);
    EXPECT_EQ(faults, "");
    EXPECT_EQ(station[1][kRouteSxAddress] >> (kRouteSxBit - 1) & 1, 1);
    EXPECT_TRUE(diagram::signalShowsProceed(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, station[1][20])));
}

// The same write going out while none of the route's writes waits, before the route's
// activation reached its signal (its earlier elements not run yet): it goes out with the
// signal at stop too; the route's own element clears it after the route's SX bit.
TEST(RouteInterlocking, AnEarlierWriteLeavesARoutesSignalAtStopUntilTheActivationReachesIt)
{
    RouteRig rig;
    extendDemo(rig.layout, rig.index);
    rig.drain();
    rig.bus.written.clear();
    auto station = rig.bus.bytes;
    const diagram::Signal &s = rig.layout.signals[4];
    ASSERT_EQ(s.address, 20);
    const int proceed = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1);
    auto shownAtStation = [&] {
        return diagram::signalShown(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, station[1][20]));
    };
    {
        const WriteSourceScope client(kWriteSourceNetwork + 1);
        for (int a = 0; a < 20; ++a)
            ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{3, a, 1, 0}));
        BusWrite clear{1, 20, diagram::withSignalBits(rig.image(1, 20), s, proceed), 0};
        clear.evaluateWhenSent = true;
        ASSERT_TRUE(rig.outputs.writeGatedByte(clear, GateRequester{}).allowed());
    }
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    // The route's check passes; its activation starts.
    for (int i = 0; i < 10 && rig.state(1) != RouteActivatingManual; ++i)
        rig.runner.RunRouteStepQueue();
    ASSERT_EQ(rig.state(1), RouteActivatingManual);
    ASSERT_TRUE(InterlockingGate(rig.layout).routeYetToClear(1, 4));
    // Every write goes out before the route runs a step.
    std::string faults = sendAllToStation(rig, station);
    EXPECT_EQ(shownAtStation(), diagram::ShownHp0);
    for (int i = 0; i < 200 && rig.state(1) != RouteSetManual; ++i) {
        rig.runner.RunRouteStepQueue();
        rig.tick(100);
        for (int k = 0; k < 50 && !rig.link.writeQueue().empty(); ++k) {
            rig.link.SendQueuedBusWrite();
            faults += writtenToStation(rig, station);
        }
    }
    ASSERT_EQ(rig.state(1), RouteSetManual);
    EXPECT_EQ(faults, "");
    EXPECT_EQ(station[1][kRouteSxAddress] >> (kRouteSxBit - 1) & 1, 1);
    EXPECT_EQ(shownAtStation(), diagram::ShownHp1);
}

// The route's own signal at proceed from before (a click while nothing held it), and a write
// of its byte decided then that keeps it there, waiting behind a backed-up lane while the route
// is set (a stop of another signal, which keeps its place): the write goes out with the signal
// at stop while the route's own write of the signal waits, or while the signal stands at stop
// (the operator stopped it again); the station shows the route's proceed only after its SX bit.
TEST(RouteInterlocking, AWriteKeepingARoutesSignalAtProceedGoesOutAtStopWhileTheRoutesOwnWaits)
{
    for (const bool stoppedByHand : {false, true}) {
    SCOPED_TRACE(stoppedByHand);
    RouteRig rig;
    extendDemo(rig.layout, rig.index);
    const diagram::Signal &s = rig.layout.signals[4];
    ASSERT_TRUE(rig.outputs.signals.HandleSignalClick(4, 1, false, false).switched);
    rig.drain();
    rig.bus.written.clear();
    auto station = rig.bus.bytes;
    ASSERT_TRUE(diagram::signalShowsProceed(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, station[1][20])));
    for (int a = 0; a < 60; ++a)
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, a, 1, 0}));
    {
        const WriteSourceScope client(kWriteSourceNetwork + 1);
        for (int a = 0; a < 3; ++a)
            ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{3, a, 1, 0}));
        // One that stops another signal keeps its place: the route's stop of its own signal
        // waits behind it.
        int unused = 0;
        for (int bit = 0; bit < 8 && !unused; ++bit)
            if (rig.index.cell(1, 20, bit).empty())
                unused = 1 << bit;
        ASSERT_NE(unused, 0);
        BusWrite other{1, 20, rig.image(1, 20) ^ unused, 0};
        other.evaluateWhenSent = true;
        other.stopsSignal = true;
        ASSERT_TRUE(rig.outputs.writeGatedByte(other, GateRequester{}).allowed());
    }
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    setRouteOneWhileWritesWait(rig);
    ASSERT_EQ(rig.state(1), RouteSetManual);
    if (stoppedByHand) {
        // The operator takes the route's signal back to stop (Shift) before its writes went out: the
        // signal stands at stop, and so it reaches the station.
        ASSERT_TRUE(rig.outputs.signals.HandleSignalClick(4, 0, false, true).switched);
        ASSERT_FALSE(diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect));
    }
    std::string faults = sendAllToStation(rig, station);
    EXPECT_EQ(faults, "");
    EXPECT_EQ(station[1][kRouteSxAddress] >> (kRouteSxBit - 1) & 1, 1);
    EXPECT_EQ(diagram::signalShowsProceed(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, station[1][20])),
              !stoppedByHand);
    }
}

// Route 1 is being set while writes are backed up; before its activation reaches its signal,
// the signal's record shows proceed from a write of its byte that is not the route's and still
// waits (the record follows the byte's latest waiting write once an earlier one went out). The
// route writes its signal itself, behind its SX bit, and the other write goes out with the
// signal at stop: also where that write is one of the route's other elements', which took the
// proceed in (the signal on the byte of the route's turnout).
TEST(RouteInterlocking, ARoutesSignalAWaitingWriteShowsAtProceedIsClearedByTheRouteAfterItsSxBit)
{
    for (const bool turnoutsByte : {false, true}) {
    SCOPED_TRACE(turnoutsByte);
    RouteRig rig;
    diagram::Signal &s = rig.layout.signals[4];
    if (turnoutsByte) {
        // Signal 4 moves to free bits of turnout 1's byte.
        const diagram::Turnout &t = rig.layout.turnouts[1];
        int bit = 0;
        for (int b = 1; b <= 7 && bit == 0; ++b)
            if (rig.index.cell(t.busLine, t.address, b - 1).empty() && rig.index.cell(t.busLine, t.address, b).empty())
                bit = b;
        ASSERT_NE(bit, 0);
        for (int b = 0; b < 8; ++b)
            for (const AddressAssignment &e : std::vector<AddressAssignment>(rig.index.cell(s.busLine, s.address, b)))
                if (e.kind == KindSignal && e.number == 4) {
                    ASSERT_TRUE(rig.index.RemoveAddressAssignment(KindSignal, 4, s.busLine, s.address, b));
                    ASSERT_TRUE(rig.index.AddElementAssignment(KindSignal, 4, t.busLine, t.address, b - (s.bit - bit)));
                }
        s.busLine = t.busLine;
        s.address = t.address;
        s.bit = int8_t(bit);
    }
    extendDemo(rig.layout, rig.index);
    // The route has its turnout to throw: its write of the byte takes the other one in.
    int wanted = -1;
    for (const diagram::RouteElement &e : rig.layout.activationElements)
        if (e.route == 1 && e.kind == diagram::KindTurnout && e.element == 1)
            wanted = e.state == "1" ? 1 : 0;
    ASSERT_GE(wanted, 0);
    if (rig.layout.turnouts[1].commandedPosition == wanted)
        ASSERT_TRUE(rig.outputs.turnouts.SwitchTurnoutManually(1, 1 - wanted, 6, false, false));
    rig.drain();
    rig.bus.written.clear();
    auto station = rig.bus.bytes;
    for (int a = 0; a < 60; ++a)
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, a, 1, 0}));
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    for (int i = 0; i < 10 && rig.state(1) != RouteActivatingManual; ++i)
        rig.runner.RunRouteStepQueue();
    ASSERT_TRUE(InterlockingGate(rig.layout).routeYetToClear(1, 4));
    const int proceed = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1);
    BusWrite other{s.busLine, s.address, diagram::withSignalBits(rig.image(s.busLine, s.address), s, proceed), 0};
    ASSERT_EQ(BusLinkTestAccess::queue(rig.link).append(other), BusWriteQueue::Result::Queued);
    buslink::BusLinkTestAccess::image(rig.link).set(s.busLine, s.address, other.value);
    kvtest::held(s.aspect) = int8_t(proceed);
    setRouteOneWhileWritesWait(rig);
    ASSERT_EQ(rig.state(1), RouteSetManual);
    std::string faults = sendAllToStation(rig, station);
    EXPECT_EQ(faults, "");
    EXPECT_EQ(station[1][kRouteSxAddress] >> (kRouteSxBit - 1) & 1, 1);
    EXPECT_TRUE(diagram::signalShowsProceed(s.type, s.inverted != 0,
                                            diagram::signalAspectFromByte(s, station[size_t(s.busLine)][size_t(s.address)])));
    }
}

// The operator throws turnout 1 with Shift under the train in block 3 (the bus monitor's
// byte, evaluated at its sending) while writes are backed up; the train leaves and route 1,
// which holds turnout 1 where it lies, is set before the throw goes out (the turnout's record
// still shows the old position): the throw is refused at its sending, as the route's hold
// refuses Shift at a click, and the station keeps the route's position.
TEST(RouteInterlocking, AShiftThrowDecidedBeforeARouteHeldTheTurnoutIsRefusedAtItsSending)
{
    RouteRig rig;
    extendDemo(rig.layout, rig.index);
    rig.drain();
    const diagram::Turnout &t = rig.layout.turnouts[1];
    ASSERT_EQ(t.block, 3);
    ASSERT_TRUE(InterlockingGate(rig.layout).routeNames(1, diagram::KindTurnout, 1));
    const int mask = 1 << (t.bit - 1);
    occupy(rig, 3, true);
    rig.drain();
    const int lies = rig.bus.bytes[1][12] & mask;
    for (int a = 0; a < 60; ++a)
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, a, 1, 0}));
    BusWrite w{1, 12, rig.image(1, 12) ^ mask, int(OriginNetwork), 0, 0, 0};
    w.evaluateWhenSent = true;
    ASSERT_TRUE(rig.outputs.writeGatedByte(w, operatorRequest(true)).allowed());
    occupyQuickly(rig, 3, false, {});
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    setRouteOneWhileWritesWait(rig);
    ASSERT_EQ(rig.state(1), RouteSetManual);
    rig.drain(3000);
    EXPECT_EQ(rig.bus.bytes[1][12] & mask, lies);
    StationImageCheck check = rig.stationCheck();
    EXPECT_EQ(checkStationImage(rig.layout, check), "");
    EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
}

// A turnout's record shows route 1's position (a client's byte write, evaluated at once, put
// it there) while the monitor's write that turns it back waits to be evaluated at its sending:
// the route does not take the turnout for in place, it throws it; the station ends in the
// route's position.
TEST(RouteInterlocking, ARouteThrowsATurnoutWhoseWaitingCommandBitSaysOtherwiseThanItsRecord)
{
    RouteRig rig;
    extendDemo(rig.layout, rig.index);
    int position = -1;
    const diagram::Route &route = rig.layout.routes[1];
    for (size_t i = size_t(route.firstActivationElement) - 1;
         i < rig.layout.activationElements.size() && rig.layout.activationElements[i].route == 1; ++i)
        if (rig.layout.activationElements[i].kind == diagram::KindTurnout && rig.layout.activationElements[i].element == 1)
            position = rig.layout.activationElements[i].state == "1" ? 1 : 0;
    ASSERT_GE(position, 0);
    const diagram::Turnout &t = rig.layout.turnouts[1];
    const int mask = 1 << (t.bit - 1);
    auto positionAt = [&](int byte) { return rig.outputs.turnouts.positionInByte(1, byte); };
    rig.drain();
    if (positionAt(rig.link.image().get(1, 12)) == position) {
        ASSERT_TRUE(rig.outputs.writeGatedByte(BusWrite{1, 12, rig.image(1, 12) ^ mask, OriginNetwork, 0, 0, 0},
                                               operatorRequest()).allowed());
        rig.drain();
    }
    ASSERT_NE(positionAt(rig.bus.bytes[1][12]), position);
    for (int a = 0; a < 60; ++a)
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, a, 1, 0}));
    BusWrite client{1, 12, rig.image(1, 12) ^ mask, OriginNetwork, 0, 0, 0};
    client.fromClient = true;
    ASSERT_TRUE(rig.outputs.writeGatedByte(client, operatorRequest()).allowed());
    ASSERT_EQ(t.commandedPosition, position);
    BusWrite monitor{1, 12, rig.image(1, 12) ^ mask, OriginNetwork, 0, 0, 0};
    monitor.evaluateWhenSent = true;
    ASSERT_TRUE(rig.outputs.writeGatedByte(monitor, operatorRequest()).allowed());
    ASSERT_EQ(t.commandedPosition, position);
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    setRouteOneWhileWritesWait(rig);
    ASSERT_EQ(rig.state(1), RouteSetManual);
    rig.drain(3000);
    EXPECT_EQ(positionAt(rig.bus.bytes[1][12]), position);
    EXPECT_EQ(t.commandedPosition, position);
    StationImageCheck check = rig.stationCheck();
    EXPECT_EQ(checkStationImage(rig.layout, check), "");
    EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
}

// The route's SX-bit write is refused (its lane is full): the route is not set without it, as
// without a refused turnout; the station never shows the route set without the bit.
TEST(RouteInterlocking, ARefusedSxBitWriteFailsTheRoute)
{
    RouteRig rig;
    extendDemo(rig.layout, rig.index);
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    const auto &list = rig.layout.activationElements;
    const diagram::Route &route = rig.layout.routes[1];
    ASSERT_TRUE(rig.cyclesUntil([&] {
        return route.activationCursor >= 1 && list[size_t(route.activationCursor) - 1].kind == diagram::KindSxBit;
    }));
    rig.drain();
    rig.tick(1000);
    rig.fillDeskLane();
    // The route's next step, with the lane full (the queue of route steps takes one route a call).
    const int sxElement = route.activationCursor;
    for (size_t i = 0; i <= rig.layout.routeSteps.size() && route.activationCursor == sxElement; ++i)
        rig.runner.RunRouteStepQueue();
    for (int i = 0; i < 2000 && !rig.link.writeQueue().empty(); ++i)
        rig.cycle();
    rig.cyclesUntil([&] { return route.state != RouteActivatingManual; });
    EXPECT_NE(rig.state(1), RouteSetManual);
    StationImageCheck check = rig.stationCheck();
    EXPECT_EQ(checkStationImage(rig.layout, check), "");
}

// Route 2's element writes the byte, left to its sending; a write of another byte behind it
// keeps it where it waits; route 1's element writes the byte again, left to its sending too.
static bool queueTwoRouteElements(RouteRig &rig, int line, int address, int older, int newer)
{
    BusWrite first{line, address, older, OriginRoute, 0, 0, 0};
    first.route = 2;
    first.requester = "FS002";
    first.evaluateWhenSent = true;
    BusWrite other{line, 30, 0x01, OriginRoute, 0, 0, 0};
    other.route = 2;
    other.requester = "FS002";
    BusWrite second{line, address, newer, OriginRoute, 0, 0, 0};
    second.route = 1;
    second.requester = "FS001";
    second.evaluateWhenSent = true;
    return BusLinkTestAccess::queueWrite(rig.link, first) && BusLinkTestAccess::queueWrite(rig.link, other) && BusLinkTestAccess::queueWrite(rig.link, second);
}

// An older write of a byte is evaluated at its sending while a newer write of the byte still
// waits that decided one of its bits again (route 1's SX bit set anew after an older write had
// cleared it). A reaction of that evaluation (signal 6 following its partner 5 on the same
// byte) goes out after the newer write: it keeps the bit as the newer write decided it.
TEST(RouteInterlocking, AReactionToAnOlderWriteKeepsTheBitsANewerWaitingWriteDecided)
{
    RouteRig rig;
    extendDemo(rig.layout, rig.index);
    const diagram::Signal &s5 = rig.layout.signals[5], &s6 = rig.layout.signals[6];
    ASSERT_EQ(s5.partnerSignal, 6);
    ASSERT_EQ(s5.busLine, s6.busLine);
    ASSERT_EQ(s5.address, kRouteSxAddress);
    ASSERT_EQ(s6.address, kRouteSxAddress);
    const int line = s5.busLine, address = s5.address, sxBit = 1 << (kRouteSxBit - 1);
    ASSERT_EQ((diagram::signalBitMask(s5) | diagram::signalBitMask(s6)) & sxBit, 0);
    const int stop5 = diagram::signalAspectFor(s5.type, s5.inverted != 0, diagram::ShownHp0);
    const int proceed5 = diagram::signalAspectFor(s5.type, s5.inverted != 0, diagram::ShownHp1);
    const int stop6 = diagram::signalAspectFor(s6.type, s6.inverted != 0, diagram::ShownHp0);
    ASSERT_GE(stop5, 0);
    ASSERT_GE(proceed5, 0);
    const int atRest = diagram::withSignalBits(diagram::withSignalBits(sxBit, s5, stop5), s6, stop6);
    rig.bus.bytes[size_t(line)][size_t(address)] = uint8_t(atRest);
    rig.link.evaluateAndStore(line, address, atRest);
    rig.drain();
    ASSERT_EQ(rig.bus.bytes[size_t(line)][size_t(address)], atRest);

    // Route 2's element: signal 5 to proceed, the SX bit cleared; route 1's element sets its SX
    // bit again.
    const int older = diagram::withSignalBits(atRest, s5, proceed5) & ~sxBit;
    ASSERT_TRUE(queueTwoRouteElements(rig, line, address, older, older | sxBit));
    rig.drain();
    EXPECT_EQ(rig.bus.bytes[size_t(line)][size_t(address)] & sxBit, sxBit)
        << "the station holds " << int(rig.bus.bytes[size_t(line)][size_t(address)]);
    EXPECT_EQ(rig.shownAtStation(s5), diagram::ShownHp1);
}

// An older write of a byte, left to its sending, goes out while a newer write of the byte waits
// that is left to its sending too and still has signal 5 to take to proceed (route 1's element
// over the older one). The older one's evaluation reads signal 5's other bit, which it changes,
// with the bit the newer one has pending as the signal still shows it: the record takes no
// proceed before the newer write's sending judges it. Here a train enters block 7 meanwhile, so
// that sending refuses it, and the record stays at stop with the station.
TEST(RouteInterlocking, AnOlderWriteEvaluatedAtItsSendingReadsNoBitANewerWriteHasPending)
{
    RouteRig rig;
    extendDemo(rig.layout, rig.index);
    const diagram::Signal &s5 = rig.layout.signals[5], &s6 = rig.layout.signals[6];
    ASSERT_EQ(s5.partnerSignal, 6);
    ASSERT_EQ(s5.address, s6.address);
    ASSERT_EQ(s5.block, 7);
    ASSERT_EQ(s5.type, 6);
    ASSERT_EQ(s5.inverted, 0);
    const int line = s5.busLine, address = s5.address;
    const int stop5 = diagram::signalAspectFor(s5.type, false, diagram::ShownHp0);
    const int proceed5 = diagram::signalAspectFor(s5.type, false, diagram::ShownHp1);
    const int stop6 = diagram::signalAspectFor(s6.type, s6.inverted != 0, diagram::ShownHp0);
    // Signal 5's upper bit only (no proceed): the older write clears it, the newer one sets the
    // lower bit, each its own bit of the signal.
    const int upperOnly = 3;
    ASSERT_FALSE(diagram::signalShowsProceed(s5.type, false, upperOnly));
    const int atRest = diagram::withSignalBits(diagram::withSignalBits(0, s5, upperOnly), s6, stop6);
    rig.bus.bytes[size_t(line)][size_t(address)] = uint8_t(atRest);
    rig.link.evaluateAndStore(line, address, atRest);
    rig.drain();
    ASSERT_EQ(s5.aspect, upperOnly);

    const int older = diagram::withSignalBits(atRest, s5, stop5);
    ASSERT_TRUE(queueTwoRouteElements(rig, line, address, older, diagram::withSignalBits(older, s5, proceed5)));
    occupyQuickly(rig, 7, true, "V 100");
    rig.drain();
    EXPECT_EQ(rig.shownAtStation(s5), diagram::ShownHp0);
    EXPECT_FALSE(diagram::signalShowsProceed(s5.type, false, s5.aspect)) << "record " << int(s5.aspect);
    EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
}

// A signal's stop, decided and evaluated when it is queued (SetSignalAspectForRoute), is the
// newest decision for the signal's bits: the writes of the byte still waiting carry it, and none
// of them, evaluated at its sending, takes the record off stop. For every pattern the signal
// shows before and every pattern an older write left to its sending puts on it, the record stays
// at stop through every sending and ends where the station does.
TEST(RouteInterlocking, AStopBehindWritesLeftToTheirSendingKeepsTheRecordAtStopThroughEverySending)
{
    int cases = 0;
    for (int signal = 1; signal <= 7; ++signal)
        for (int before = 0; before < 4; ++before)
            for (int older = 0; older < 4; ++older) {
                RouteRig rig;
                extendDemo(rig.layout, rig.index);
                diagram::Signal &s = rig.layout.signals[size_t(signal)];
                const int mask = diagram::signalBitMask(s);
                if (__builtin_popcount(unsigned(mask)) != 2)
                    break;
                SCOPED_TRACE("signal " + std::to_string(signal) + ", bits before " + std::to_string(before)
                             + ", older write's " + std::to_string(older));
                ++cases;
                const int line = s.busLine, address = s.address;
                const int low = mask & -mask;
                auto withPattern = [&](int byte, int pattern) {
                    return (byte & ~mask) | ((pattern & 1) ? low : 0) | ((pattern & 2) ? (mask & ~low) : 0);
                };
                // A bit of the byte no signal uses, changed by the newer write.
                int signalBits = 0;
                for (const diagram::Signal &o : rig.layout.signals)
                    if (o.busLine == line && o.address == address)
                        signalBits |= diagram::signalBitMask(o);
                const int free = ~signalBits & 0xFF;
                ASSERT_NE(free, 0);
                const int spare = free & -free;
                const int atRest = withPattern(rig.link.image().get(line, address), before);
                rig.bus.bytes[size_t(line)][size_t(address)] = uint8_t(atRest);
                rig.link.evaluateAndStore(line, address, atRest);
                rig.drain();

                // A route's element keeps its place: the timetable's newer write waits behind it.
                BusWrite olderWrite{line, address, withPattern(atRest, older), OriginRoute, 0, 0, 0};
                olderWrite.route = 2;
                olderWrite.requester = "FS002";
                olderWrite.evaluateWhenSent = true;
                ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, olderWrite));
                BusWrite newerWrite{line, address, olderWrite.value ^ spare, OriginTimetable, 1, 10, 0};
                newerWrite.evaluateWhenSent = true;
                ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, newerWrite));
                const int stop = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp0);
                ASSERT_TRUE(rig.outputs.signals.SetSignalAspectForRoute(signal, stop).allowed());
                ASSERT_EQ(diagram::signalShown(s.type, s.inverted != 0, s.aspect), diagram::ShownHp0);
                for (int c = 0; c < 20 && !rig.link.writeQueue().empty(); ++c) {
                    rig.cycle();
                    EXPECT_EQ(diagram::signalShown(s.type, s.inverted != 0, s.aspect), diagram::ShownHp0)
                        << "record " << int(s.aspect) << " after cycle " << c;
                }
                EXPECT_TRUE(rig.link.writeQueue().empty());
                EXPECT_EQ(rig.shownAtStation(s), diagram::ShownHp0);
            }
    EXPECT_GE(cases, 32);
}

// A write left to its sending waits with a signal's proceed, its record still at stop. The
// automatic signals then give the signal the same proceed: its record shows it at once and the
// write they queue merges into the waiting one without changing a bit. A train enters the
// block the signal guards before the sending, which sends the signal at stop: the record follows
// the station to stop (it stayed at proceed where the merged write still counted the signal's
// bits as pending from the byte the older write replaced). Every signal of the demo on the bus.
TEST(RouteInterlocking, ARecordItsProducerSetOverAPendingWriteFollowsTheStopTheSendingPutsOut)
{
    int cases = 0;
    for (int signal = 1; signal <= 7; ++signal) {
        RouteRig rig;
        extendDemo(rig.layout, rig.index);
        diagram::Signal &s = rig.layout.signals[size_t(signal)];
        const int proceed = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1);
        const int stop = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp0);
        const int block = diagram::signalGuardedBlock(rig.layout, s);
        if (!diagram::signalHasBusAddress(s) || proceed < 0 || stop < 0 || block < 1)
            continue;
        SCOPED_TRACE("signal " + std::to_string(signal));
        ++cases;
        const int line = s.busLine, address = s.address;
        const int atStop = diagram::withSignalBits(rig.link.image().get(line, address), s, stop);
        rig.bus.bytes[size_t(line)][size_t(address)] = uint8_t(atStop);
        rig.link.evaluateAndStore(line, address, atStop);
        rig.drain();
        ASSERT_EQ(rig.shownAtStation(s), diagram::ShownHp0);

        BusWrite pending{line, address, diagram::withSignalBits(atStop, s, proceed), OriginTimetable, 1, 10, 0};
        pending.evaluateWhenSent = true;
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, pending));
        ASSERT_EQ(diagram::signalShown(s.type, s.inverted != 0, s.aspect), diagram::ShownHp0);
        kvtest::held(s.aspect) = int8_t(proceed);
        rig.outputs.signals.SetSignalAspect(signal, OriginDelayedSignal);
        occupyQuickly(rig, block, true, "V 100");
        rig.drain();
        EXPECT_TRUE(rig.link.writeQueue().empty());
        EXPECT_EQ(rig.shownAtStation(s), diagram::ShownHp0);
        EXPECT_EQ(diagram::signalShown(s.type, s.inverted != 0, s.aspect), diagram::ShownHp0) << "record " << int(s.aspect);
        EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
    }
    EXPECT_GE(cases, 5);
}

// The same for a turnout: the operator throws it where a waiting write left to its sending
// throws it already (its commanded position follows the click at once); a train enters its
// block before the sending, which leaves the turnout where it lies. The commanded position
// follows the station back.
TEST(RouteInterlocking, ATurnoutThrownOverAPendingWriteFollowsTheThrowTheSendingRefuses)
{
    int cases = 0;
    for (int turnout = 1; turnout <= 3; ++turnout) {
        RouteRig rig;
        extendDemo(rig.layout, rig.index);
        diagram::Turnout &t = rig.layout.turnouts[size_t(turnout)];
        if (!diagram::turnoutHasBusAddress(t) || t.block < 1)
            continue;
        SCOPED_TRACE("turnout " + std::to_string(turnout));
        ++cases;
        const int line = t.busLine, address = t.address, mask = 1 << (t.bit - 1);
        const bool inverted = t.inverted != 0;
        const int image = rig.link.image().get(line, address);
        const int straight = inverted ? image | mask : image & ~mask;
        rig.bus.bytes[size_t(line)][size_t(address)] = uint8_t(straight);
        rig.link.evaluateAndStore(line, address, straight);
        rig.drain();
        ASSERT_EQ(t.commandedPosition, 0);

        BusWrite pending{line, address, straight ^ mask, OriginTimetable, 1, 10, 0};
        pending.evaluateWhenSent = true;
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, pending));
        ASSERT_EQ(t.commandedPosition, 0);
        rig.outputs.turnouts.SwitchTurnout(turnout, 1, OriginClick);
        ASSERT_EQ(t.commandedPosition, 1);
        occupyQuickly(rig, t.block, true, "V 100");
        rig.drain();
        EXPECT_TRUE(rig.link.writeQueue().empty());
        const int lies = diagram::turnoutPositionFromBit(t, (rig.bus.bytes[size_t(line)][size_t(address)] & mask) != 0, 0);
        EXPECT_EQ(lies, 0) << "the throw under the train went out";
        EXPECT_EQ(int(t.commandedPosition), lies);
    }
    EXPECT_GE(cases, 3);
}

// Two writes of a byte left to their sending wait, each with one bit of a two-bit signal still
// to evaluate: the signal's record shows the bytes they replaced (proceed slowly, or what the
// pattern gives), and both writes take it to stop. The older one goes out first: the record
// reads the signal's other bit as the station now holds it, never one bit of each write (which
// gave a proceed nobody decided while the station showed stop), and follows the station to stop.
TEST(RouteInterlocking, AnOlderWritesSendingReadsASignalsOtherBitAsTheStationHoldsIt)
{
    int cases = 0;
    for (int signal = 1; signal <= 7; ++signal)
        for (const bool highFirst : {true, false}) {
            RouteRig rig;
            extendDemo(rig.layout, rig.index);
            diagram::Signal &s = rig.layout.signals[size_t(signal)];
            const int mask = diagram::signalBitMask(s);
            const int stop = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp0);
            if (!diagram::signalHasBusAddress(s) || __builtin_popcount(unsigned(mask)) != 2 || stop < 0)
                continue;
            SCOPED_TRACE("signal " + std::to_string(signal) + (highFirst ? ", upper bit first" : ", lower bit first"));
            ++cases;
            const int line = s.busLine, address = s.address;
            const int stopped = diagram::withSignalBits(rig.link.image().get(line, address), s, stop);
            const int atRest = stopped ^ mask;   // both bits away from stop
            rig.bus.bytes[size_t(line)][size_t(address)] = uint8_t(atRest);
            rig.link.evaluateAndStore(line, address, atRest);
            rig.drain();
            const int low = mask & -mask, high = mask & ~low;
            const int first = highFirst ? high : low;
            // A route's element keeps its place before the newer write (a route element of
            // another byte follows it in its lane).
            BusWrite older{line, address, stopped, OriginRoute, 0, 0, 0};
            older.route = 2;
            older.requester = "FS002";
            older.evaluateWhenSent = true;
            older.replacedValue = stopped ^ first;
            BusWrite other{line, 30, 0x01, OriginRoute, 0, 0, 0};
            other.route = 2;
            other.requester = "FS002";
            BusWrite newer{line, address, stopped, OriginTimetable, 1, 10, 0};
            newer.evaluateWhenSent = true;
            newer.replacedValue = stopped ^ (mask & ~first);
            ASSERT_EQ(BusLinkTestAccess::queue(rig.link).append(older), BusWriteQueue::Result::Queued);
            ASSERT_EQ(BusLinkTestAccess::queue(rig.link).append(other), BusWriteQueue::Result::Queued);
            ASSERT_EQ(BusLinkTestAccess::queue(rig.link).append(newer), BusWriteQueue::Result::Queued);
            ASSERT_EQ(diagram::signalShown(s.type, s.inverted != 0, s.aspect),
                      diagram::signalShown(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, atRest)));
            for (int c = 0; c < 20 && !rig.link.writeQueue().empty(); ++c) {
                rig.cycle();
                if (rig.shownAtStation(s) == diagram::ShownHp0)
                    EXPECT_FALSE(diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect))
                        << "record " << int(s.aspect) << " after cycle " << c;
            }
            EXPECT_EQ(rig.shownAtStation(s), diagram::ShownHp0);
            EXPECT_EQ(diagram::signalShown(s.type, s.inverted != 0, s.aspect), diagram::ShownHp0) << "record " << int(s.aspect);
        }
    EXPECT_GE(cases, 6);
}

// Signal 5 and its partner 6 share a byte. The partner is held at stop for a loco, and a write
// left to its sending waits with a proceed of the partner (its sending judges it). Signal 5 then
// goes to proceed: its write carries the partner's bits as the waiting write left them, and the
// partner's record keeps what it shows, not that proceed. A train enters the partner's block
// before the sending, which sends the partner at stop: record and station agree at stop.
TEST(RouteInterlocking, ASignalsProceedLeavesItsHeldPartnersRecordAtWhatItShows)
{
    RouteRig rig;
    extendDemo(rig.layout, rig.index);
    diagram::Signal &s5 = rig.layout.signals[5], &s6 = rig.layout.signals[6];
    ASSERT_EQ(s5.partnerSignal, 6);
    ASSERT_EQ(s5.address, s6.address);
    const int line = s5.busLine, address = s5.address;
    const int stop5 = diagram::signalAspectFor(s5.type, s5.inverted != 0, diagram::ShownHp0);
    const int proceed5 = diagram::signalAspectFor(s5.type, s5.inverted != 0, diagram::ShownHp1);
    const int stop6 = diagram::signalAspectFor(s6.type, s6.inverted != 0, diagram::ShownHp0);
    const int proceed6 = diagram::signalAspectFor(s6.type, s6.inverted != 0, diagram::ShownHp1);
    const int atStop = diagram::withSignalBits(diagram::withSignalBits(0, s5, stop5), s6, stop6);
    rig.bus.bytes[size_t(line)][size_t(address)] = uint8_t(atStop);
    rig.link.evaluateAndStore(line, address, atStop);
    rig.drain();
    kvtest::held(s6.requestLoco) = std::string("V200");

    BusWrite pending{line, address, diagram::withSignalBits(atStop, s6, proceed6), OriginTimetable, 1, 10, 0};
    pending.evaluateWhenSent = true;
    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, pending));
    ASSERT_EQ(diagram::signalShown(s6.type, s6.inverted != 0, s6.aspect), diagram::ShownHp0);
    kvtest::held(s5.aspect) = int8_t(proceed5);
    rig.outputs.signals.SetSignalAspect(5, OriginClick);
    EXPECT_EQ(diagram::signalShown(s6.type, s6.inverted != 0, s6.aspect), diagram::ShownHp0) << "record " << int(s6.aspect);
    occupyQuickly(rig, diagram::signalGuardedBlock(rig.layout, s6), true, "V 100");
    rig.drain();
    EXPECT_TRUE(rig.link.writeQueue().empty());
    EXPECT_EQ(rig.shownAtStation(s6), diagram::ShownHp0);
    EXPECT_EQ(diagram::signalShown(s6.type, s6.inverted != 0, s6.aspect), diagram::ShownHp0) << "record " << int(s6.aspect);
}

// Route 1, set for BR01, cleared a signal. While BR01 takes the route back, the timetable may
// give the signal's hold back (SF) and hold it for V200 (SA) while it stands at proceed (bus
// soak). When the route is released nothing holds the blocks behind the signal: the release
// puts it to stop although V200 holds it, as a hold never refuses a stop.
TEST(RouteInterlocking, ASignalARouteClearedGoesToStopAtItsReleaseThoughAnotherLocoHoldsItSince)
{
    RouteRig rig;
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "BR01", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
    rig.drain();
    const InterlockingGate gate(rig.layout);
    int cleared = 0;
    for (const int s : gate.signalsOfRoute(1))
        if (cleared == 0 && rig.shownAtStation(rig.layout.signals[size_t(s)]) == diagram::ShownHp1
            && rig.layout.signals[size_t(s)].requestLoco == "BR01")
            cleared = s;
    ASSERT_NE(cleared, 0) << "a signal route 1 cleared for BR01";
    const diagram::Signal &sg = rig.layout.signals[size_t(cleared)];
    // The hold as the timetable's SF and SA leave it while the route is taken back.
    kvtest::held(rig.layout.signals[size_t(cleared)].requestLoco) = std::string("V200");
    ASSERT_EQ(rig.shownAtStation(sg), diagram::ShownHp1);
    rig.runner.ReleaseRoute(1, "BR01", 0);
    rig.drain();
    ASSERT_EQ(rig.state(1), RouteIdle);
    EXPECT_EQ(rig.shownAtStation(sg), diagram::ShownHp0);
    EXPECT_EQ(sg.requestLoco, "V200");
    EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
}

// A signal repeats itself on its partner (signal 7 on signal 1, on another byte): without a
// bus address of its own through its switching, with one through the evaluation of its byte.
// A partner held for a loco is its holder's: the other signal's proceed leaves its bits as they
// are, also where its record went to proceed ahead of the station; a partner nobody holds
// follows it to proceed.
TEST(RouteInterlocking, AProceedOfItsSignalLeavesAHeldPartnersBitsAlone)
{
    for (const bool addressed : {false, true})
        for (const bool held : {true, false}) {
            SCOPED_TRACE(std::string(addressed ? "signal 7 on the bus" : "signal 7 without an address")
                         + (held ? ", partner held for a loco" : ", partner held by nobody"));
            RouteRig rig;
            extendDemo(rig.layout, rig.index);
            diagram::Signal &s7 = rig.layout.signals[7], &s1 = rig.layout.signals[1];
            ASSERT_EQ(s7.partnerSignal, 1);
            ASSERT_TRUE(s7.busLine != s1.busLine || s7.address != s1.address);
            if (!addressed) {
                rig.index.RemoveAddressAssignment(KindSignal, 7, s7.busLine, s7.address, s7.bit - 1);
                s7.address = 0;
            }
            const int line = s1.busLine, address = s1.address;
            const int stop1 = diagram::signalAspectFor(s1.type, s1.inverted != 0, diagram::ShownHp0);
            const int proceed1 = diagram::signalAspectFor(s1.type, s1.inverted != 0, diagram::ShownHp1);
            const int atStop = diagram::withSignalBits(rig.link.image().get(line, address), s1, stop1);
            rig.bus.bytes[size_t(line)][size_t(address)] = uint8_t(atStop);
            rig.link.evaluateAndStore(line, address, atStop);
            rig.drain();
            ASSERT_EQ(rig.shownAtStation(s1), diagram::ShownHp0);
            if (held) {
                kvtest::held(s1.requestLoco) = std::string("V200");
                kvtest::held(s1.aspect) = int8_t(proceed1);
            }
            kvtest::held(s7.aspect) = int8_t(diagram::signalAspectFor(s7.type, s7.inverted != 0, diagram::ShownHp1));
            rig.outputs.signals.SetSignalAspect(7, OriginClick);
            rig.drain();
            EXPECT_EQ(rig.shownAtStation(s1), held ? diagram::ShownHp0 : diagram::ShownHp1);
        }
}

// A route's own signal left at proceed (a click while nothing held it) goes to stop when the
// route's check passes and clears only at the route's signal element: no train passes it while
// the route's turnouts and bits are being set.
TEST(RouteInterlocking, ARoutesOwnSignalStaysAtStopUntilItsElementClearsIt)
{
    RouteRig rig;
    extendDemo(rig.layout, rig.index);
    diagram::Signal &s = rig.layout.signals[4];
    ASSERT_TRUE(InterlockingGate(rig.layout).routeNames(1, diagram::KindSignal, 4));
    ASSERT_TRUE(rig.outputs.signals.HandleSignalClick(4, 1, false, false).switched);
    rig.drain();
    auto shownAtStation = [&] { return rig.shownAtStation(s); };
    ASSERT_NE(shownAtStation(), diagram::ShownHp0);
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
    ASSERT_TRUE(rig.cyclesUntil([&] { return rig.state(1) == RouteActivatingManual; }));
    rig.drain();
    EXPECT_EQ(diagram::signalShown(s.type, s.inverted != 0, s.aspect), diagram::ShownHp0);
    EXPECT_EQ(shownAtStation(), diagram::ShownHp0);
    ASSERT_TRUE(rig.setToState(1, RouteSetManual));
    rig.drain();
    EXPECT_NE(shownAtStation(), diagram::ShownHp0);
}

// Routes 1 and 3 of one loco share block 1; route 3 clears signal 1 into it, route 1 does not
// name the signal. Route 3, set without its blocks released when free, keeps block 1 after its
// train passed through: its proceed into the block stays its own when route 1 takes the block
// too, and only once route 3 is taken back is a proceed of signal 1 into route 1's block a fault.
TEST(InterlockingCheck, ARouteKeepsTheBlockItsTrainPassedUntilItGivesItBack)
{
    RouteRig rig;
    const diagram::Signal &s = rig.layout.signals[1];
    auto names = [&](int route, int block) {
        const auto list = rig.checkList(route);
        return std::any_of(list.begin(), list.end(),
                           [&](const auto &e) { return e.kind == diagram::KindBlock && e.element == block; });
    };
    ASSERT_TRUE(names(3, 1) && names(1, 1));
    ASSERT_EQ(blocksSignalLeadsInto(rig.layout, s, nullptr)[0], 1);
    ASSERT_EQ(rig.runner.RequestRouteActivation(3, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(3, RouteSetTimetable));
    rig.drain();
    ASSERT_EQ(rig.shownAtStation(s), diagram::ShownHp1);
    // The train enters block 1 and leaves it; route 3 keeps the block and clears its signal again.
    ASSERT_TRUE(rig.setBit(1, 10, 1, true));
    rig.drain();
    ASSERT_TRUE(rig.setBit(1, 10, 1, false));
    ASSERT_TRUE(rig.cyclesUntil([&] { rig.drain(); return rig.shownAtStation(s) == diagram::ShownHp1; }));
    ASSERT_TRUE(rig.passage.behindTrain(rig.layout, 3, diagram::KindBlock, 1));
    ASSERT_EQ(rig.layout.blocks[1].requestLoco, "V200");

    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
    rig.drain();
    ASSERT_EQ(rig.layout.blocks[1].route, 1);
    ASSERT_EQ(rig.shownAtStation(s), diagram::ShownHp1);
    StationImageCheck check = rig.stationCheck();
    check.passage = &rig.passage;
    EXPECT_EQ(checkStationImage(rig.layout, check), "");

    // Route 3 taken back: signal 1 goes to stop; at proceed it would lead into route 1's block.
    rig.runner.RequestRouteActivation(3, 0, 1, "V200", 0);
    ASSERT_TRUE(rig.setToState(3, RouteIdle));
    rig.drain();
    EXPECT_EQ(rig.shownAtStation(s), diagram::ShownHp0);
    EXPECT_EQ(checkStationImage(rig.layout, check), "");
    uint8_t &byte = rig.bus.bytes[size_t(s.busLine)][size_t(s.address)];
    byte = uint8_t(diagram::withSignalBits(byte, s, diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1)));
    EXPECT_EQ(checkStationImage(rig.layout, check),
              "signal 1 shows proceed at the station into block 1 of route 1 (for 'V200'), which does not name it\n");
}

// A route being released gives its blocks back one by one: block 1, freed by route 3's release
// and requested by hand for another loco, is no longer route 3's, and signal 3 (named by route 1,
// not by route 3) may show proceed into it.
TEST(InterlockingCheck, ABlockARouteBeingReleasedGaveBackIsNoLongerItsOwn)
{
    RouteRig rig;
    const diagram::Signal &s = rig.layout.signals[3];
    ASSERT_EQ(rig.runner.RequestRouteActivation(3, 1, 1, "V200", 0), 1);
    ASSERT_TRUE(rig.setToState(3, RouteSetTimetable));
    rig.drain();
    // Halfway through its release: the block and the guard are given back, the route record
    // still holds what it names.
    Interlocking &il = rig.interlocking;
    kvtest::held(rig.layout.routes[3].state) = int8_t(RouteReleaseNow);
    InterlockingTestAccess::releaseBlock(rig.layout.blocks[1]);
    rig.passage.observe(rig.layout, rig.track());
    InterlockingTestAccess::requestBlock(rig.layout.blocks[1], 2, "BR01", false);
    rig.passage.observe(rig.layout, rig.track());
    // Route 3's signal 1 at stop, signal 3 at proceed, neither held.
    for (const auto &[n, shown] : {std::pair{1, diagram::ShownHp0}, std::pair{3, diagram::ShownHp1}}) {
        const diagram::Signal &sn = rig.layout.signals[size_t(n)];
        kvtest::held(rig.layout.signals[size_t(n)].requestLoco).clear();
        uint8_t &byte = rig.bus.bytes[size_t(sn.busLine)][size_t(sn.address)];
        byte = uint8_t(diagram::withSignalBits(byte, sn, diagram::signalAspectFor(sn.type, sn.inverted != 0, shown)));
    }
    const auto ahead = blocksSignalLeadsInto(rig.layout, s, nullptr);
    ASSERT_TRUE(ahead[0] == 1 || ahead[1] == 1);
    StationImageCheck check = rig.stationCheck();
    check.passage = &rig.passage;
    EXPECT_EQ(checkStationImage(rig.layout, check), "");
}

// Random requests, releases, block requests and locos moving in and out, with the time
// running so that timed releases fall due while routes are released and set again; signals
// clicked, switched by batches and by the timetable's commands, automatic signals on and
// off, partners with mixed inversion, a signal with two blocks and a turnout reporting its
// position by feedback. The invariants are checked after every step and every cycle.
// KV_INTERLOCKING_SEED and KV_INTERLOCKING_STEPS choose another run (scripts/interlocking-soak.sh);
// KV_INTERLOCKING_TRACE_FROM=<step> prints every step from there on with its routes and blocks.
namespace {

// Turnout 1 of the extended demo reports its position by bit 1 of 1:13 (set: straight), read
// as if the layout had reported it.
void reportTurnoutOne(RouteRig &rig, int position)
{
    const int value = position == 0 ? rig.bus.bytes[1][13] | 1 : rig.bus.bytes[1][13] & ~1;
    rig.bus.bytes[1][13] = uint8_t(value);
    rig.link.evaluateAndStore(1, 13, value);
}

bool signalFourAtProceedAtStation(const RouteRig &rig)
{
    const diagram::Signal &s = rig.layout.signals[4];
    const int byte = rig.bus.bytes[size_t(s.busLine)][size_t(s.address)];
    return diagram::signalShowsProceed(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, byte));
}

} // namespace

// Route 2 throws turnout 1 diverging and clears signal 4, which reads the turnout: the signal
// stays at stop while the turnout's feedback does not show the route's position, and clears
// when it does; a feedback that never comes holds the route no longer than the turnout's
// moving time.
TEST(RouteInterlocking, ARoutesSignalWaitsUntilItsTurnoutsFeedbackShowsTheRoutesPosition)
{
    for (const bool arrives : {true, false}) {
        SCOPED_TRACE(arrives);
        RouteRig rig;
        extendDemo(rig.layout, rig.index);
        // A motor turnout (it may take 3 s), and no wait of the route's own after its elements.
        rig.layout.turnouts[1].driveKind = 1;
        rig.layout.routes[2].time = 0;
        reportTurnoutOne(rig, 0);
        ASSERT_EQ(rig.layout.turnouts[1].shownPosition, 0);
        ASSERT_EQ(rig.runner.RequestRouteActivation(2, 1, 0, "", 0), 1);
        ASSERT_TRUE(rig.cyclesUntil([&] { return rig.layout.turnouts[1].commandedPosition == 1; }));
        const int64_t moving = rig.outputs.turnouts.movingTimeMs(1);
        for (int64_t t = 0; t < moving - 100; t += 10) {
            rig.routeCycle();
            rig.tick(10);
        }
        rig.drain();
        EXPECT_EQ(rig.state(2), RouteActivatingManual);
        EXPECT_FALSE(signalFourAtProceedAtStation(rig));
        if (arrives)
            reportTurnoutOne(rig, 1);
        ASSERT_TRUE(rig.setToState(2, RouteSetManual));
        rig.drain();
        EXPECT_TRUE(signalFourAtProceedAtStation(rig));
        EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
    }
}

// Turnout 1 is shown diverging when route 1 throws it straight: while the route waits for the
// feedback before clearing signal 4, the signal reads the turnout diverging, into block 2,
// which the route does not hold. No path clears signal 4 before the route's own element, after
// its turnout and SX bit: not the automatic signals when a train has passed through block 2,
// not a click (with Shift either: the refusal is logged), not a raw write of the byte (a
// network client's: refused to its caller). Otherwise each clears it (the automatic signals in
// its record at once, the sending holding it at stop while the route holds it; a route that
// lets it go before its element would send it).
TEST(RouteInterlocking, NoPathClearsASignalTheRouteBeingSetHasYetToClear)
{
    enum class Path { Automatic, Click, ClickWithShift, RawByte };
    for (const Path path : {Path::Automatic, Path::Click, Path::ClickWithShift, Path::RawByte}) {
        SCOPED_TRACE(int(path));
        RouteRig rig;
        extendDemo(rig.layout, rig.index);
        rig.layout.turnouts[1].driveKind = 1;
        rig.layout.routes[1].time = 0;
        rig.settings.autoSignals = path == Path::Automatic;
        rig.switchSettings.autoSignals = path == Path::Automatic;
        reportTurnoutOne(rig, 0);
        rig.outputs.turnouts.SwitchTurnout(1, 1, OriginClick);
        rig.drain();
        reportTurnoutOne(rig, 1);
        ASSERT_EQ(rig.layout.turnouts[1].shownPosition, 1);
        ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
        ASSERT_TRUE(rig.cyclesUntil([&] { return rig.layout.turnouts[1].commandedPosition == 0; }));
        ASSERT_EQ(diagram::signalGuardedBlock(rig.layout, rig.layout.signals[4]), 2);
        ASSERT_EQ(rig.layout.blocks[2].state, 0);
        const diagram::Signal &s = rig.layout.signals[4];
        const size_t logged = rig.desk.log.size();
        switch (path) {
        case Path::Automatic:
            occupyQuickly(rig, 2, true, "");
            rig.drain();
            occupyQuickly(rig, 2, false, "");
            break;
        case Path::Click:
        case Path::ClickWithShift:
            EXPECT_FALSE(rig.outputs.signals.HandleSignalClick(4, 1, false, path == Path::ClickWithShift).switched);
            break;
        case Path::RawByte: {
            const int proceed = diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1);
            const int byte = rig.link.writeQueue().waitingValue(1, s.address, rig.link.image().get(1, s.address));
            const BusWrite w{1, s.address, diagram::withSignalBits(byte, s, proceed), OriginNetwork};
            EXPECT_FALSE(rig.outputs.writeGatedByte(w, operatorRequest()).allowed());
            break;
        }
        }
        EXPECT_FALSE(diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect));
        if (path == Path::Click || path == Path::ClickWithShift)
            EXPECT_GT(rig.desk.log.size(), logged);
        const int64_t moving = rig.outputs.turnouts.movingTimeMs(1);
        for (int64_t t = 0; t < moving - 200; t += 10) {
            rig.outputs.signals.ProcessDelayedSignalAspects();
            rig.routeCycle();
            rig.tick(10);
            rig.drain();
            ASSERT_FALSE(signalFourAtProceedAtStation(rig)) << "after " << t << " ms";
            ASSERT_FALSE(diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect)) << "after " << t << " ms";
        }
        EXPECT_EQ(rig.state(1), RouteActivatingManual);
        reportTurnoutOne(rig, 0);
        ASSERT_TRUE(rig.setToState(1, RouteSetManual));
        rig.drain();
        EXPECT_TRUE(signalFourAtProceedAtStation(rig));
        EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
    }
}

// Route 1 has set turnout 1 straight and signal 4 at proceed into block 3. The turnout's
// feedback then reports it diverging (moved from outside): signal 4 now leads into block 2,
// which route 1 does not hold, and goes to stop whatever block 2 is: the route's proceed was
// given for block 3 only.
TEST(RouteInterlocking, ASignalAtProceedGoesToStopWhenItsTurnoutsFeedbackLeadsItWhereItMayNot)
{
    enum class Block2 { Free, HeldForAnother, Occupied };
    const struct {
        const char *name;
        Block2 block2;
        bool staysAtProceed;
    } cases[] = {
        {"free", Block2::Free, false},
        {"held for another loco", Block2::HeldForAnother, false},
        {"occupied", Block2::Occupied, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RouteRig rig;
        extendDemo(rig.layout, rig.index);
        reportTurnoutOne(rig, 0);
        ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 0, "", 0), 1);
        ASSERT_TRUE(rig.setToState(1, RouteSetManual));
        rig.drain();
        ASSERT_TRUE(signalFourAtProceedAtStation(rig));
        opsdesk::BlockRequestHost blocks;
        if (c.block2 == Block2::HeldForAnother)
            ASSERT_TRUE(opsdesk::RequestBlockManually(rig.interlocking, 2, "BR01", false, false, blocks));
        if (c.block2 == Block2::Occupied)
            occupyQuickly(rig, 2, true, "");
        rig.drain();
        ASSERT_TRUE(signalFourAtProceedAtStation(rig));
        reportTurnoutOne(rig, 1);
        rig.drain();
        EXPECT_EQ(signalFourAtProceedAtStation(rig), c.staysAtProceed);
        EXPECT_EQ(checkInterlocking(rig.layout, rig.passage), "");
    }
}

// Signal 4, held for V200 by its set route 1, leads into block 2 (turnout 1 reported
// diverging), requested by hand for BR01. Another controller sets it to proceed; the desk's
// next write of the byte (a network client's, changing a bit of no object) carries it at stop.
TEST(RouteInterlocking, ADesksWriteCarriesAnotherControllersProceedOnlyWhereTheSignalMayLead)
{
    RouteRig rig;
    extendDemo(rig.layout, rig.index);
    reportTurnoutOne(rig, 0);
    ASSERT_EQ(rig.runner.RequestRouteActivation(1, 1, 1, "V200", 1), 1);
    ASSERT_TRUE(rig.setToState(1, RouteSetTimetable));
    rig.drain();
    ASSERT_EQ(rig.layout.signals[4].requestLoco, "V200");
    opsdesk::BlockRequestHost blocks;
    ASSERT_TRUE(opsdesk::RequestBlockManually(rig.interlocking, 2, "BR01", false, false, blocks));
    reportTurnoutOne(rig, 1);
    rig.drain();
    ASSERT_FALSE(signalFourAtProceedAtStation(rig));
    rig.tick(300); // past the echo lock of the desk's stop
    const diagram::Signal &s = rig.layout.signals[4];
    const int proceed = diagram::withSignalBits(rig.bus.bytes[1][20], s,
                                                diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1));
    rig.bus.bytes[1][20] = uint8_t(proceed);
    rig.link.evaluateAndStore(1, 20, proceed);
    ASSERT_TRUE(signalFourAtProceedAtStation(rig));
    ASSERT_TRUE(rig.index.cell(1, 20, 7).empty());
    BusWrite w{1, 20, proceed ^ 0x80, int(OriginNetwork), 0, 0, 0};
    w.fromClient = true;
    ASSERT_TRUE(rig.outputs.writeGatedByte(w, operatorRequest()).allowed());
    rig.drain();
    EXPECT_EQ(rig.bus.bytes[1][20] & 0x80, (proceed & 0x80) ^ 0x80);
    EXPECT_FALSE(signalFourAtProceedAtStation(rig));
}

// Signal 4 shows proceed into block 3, requested by hand for BR01. The timetable's SA takes
// the signal for a loco: for another loco the proceed no longer stands (held for that loco it
// may not lead into BR01's block) and goes to stop; for BR01 it stays.
TEST(RouteInterlocking, ASignalTakenForALocoStopsWhereItsProceedLeadsIntoAnothersBlock)
{
    struct Case {
        const char *loco;
        int shown;
    };
    for (const Case &c : {Case{"V200", diagram::ShownHp0}, Case{"BR01", diagram::ShownHp1}}) {
        SCOPED_TRACE(c.loco);
        RouteRig rig;
        RigTimetable timetable(rig, {"V200", "BR01"});
        diagram::Signal &s = rig.layout.signals[4];
        ASSERT_EQ(diagram::signalGuardedBlock(rig.layout, s), 3);
        opsdesk::BlockRequestHost blocks;
        ASSERT_TRUE(opsdesk::RequestBlockManually(rig.interlocking, 3, "BR01", false, true, blocks));
        ASSERT_TRUE(rig.outputs.signals.HandleSignalClick(4, 1, false, false).switched);
        rig.drain();
        auto shownAtStation = [&] { return rig.shownAtStation(s); };
        ASSERT_EQ(shownAtStation(), diagram::ShownHp1);
        timetable.command(62, "4", c.loco);
        ASSERT_EQ(s.requestLoco, c.loco);
        rig.drain();
        EXPECT_EQ(shownAtStation(), c.shown);
        StationImageCheck check = rig.stationCheck();
        EXPECT_EQ(checkStationImage(rig.layout, check), "");
    }
}

// Route 6 calls routes 1 and 3, which share block 1: it is set whole for one requester, or
// taken back whole. Read from the route file's own lines, as a user would write them.
// Turnout 2's address in the bus run: the highest byte of the bus.
constexpr int kHighTurnoutAddress = 111;
// Objects the bus run adds: turnout 4 at 110 (a loco's byte too); turnout 5 and signal 8 in the bytes the interface
// and the station own (112..127), without a bus address.
constexpr int kLowTurnout = 4, kStationTurnout = 5, kStationSignal = 8;
constexpr int kStationTurnoutAddress = 120, kStationSignalAddress = 115, kLocoClashAddress = 110;
// The bytes the interface and the station own: the desk writes there only the track power.
constexpr int kFirstStationByte = 112, kTrackPowerAddress = 127;

static void callingRoutes(diagram::Layout &l)
{
    const common::ReadResult file = common::readFileBytes(diagram::routeFilePath(demoLayoutPath()));
    if (file.ok)
        diagram::parseRouteFile(file.bytes + "006%1238%001%ange\r\n006%1238%003%ange\r\n006%2238%001%frei\r\n"
                                                 "006%2238%003%frei\r\n", "Demo.FS", l,
                                common::NullLog::instance(), diagram::RouteTimeUnit::Milliseconds);
}

// The run of one seed: an even seed's interface loses writes now and then.
static void randomRouteRun(unsigned long defaultSeed)
{
    const unsigned long seed = fromEnvironment("KV_INTERLOCKING_SEED", defaultSeed);
    // The whole default run, with the floors of what it must meet, in the optimized build (CI
    // runs this executable there too); the sanitized build runs the same seed's first 40,000
    // steps for memory and undefined-behaviour faults.
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned long kDefaultSteps = 40000;
#else
    constexpr unsigned long kDefaultSteps = 100000;
#endif
    const long kSteps = long(fromEnvironment("KV_INTERLOCKING_STEPS", kDefaultSteps));
    const long traceFrom = long(fromEnvironment("KV_INTERLOCKING_TRACE_FROM", ~0UL >> 1));
    RouteRig rig;
    callingRoutes(rig.layout);
    rig.runner.layoutLoaded();
    extendDemo(rig.layout, rig.index);
    // P1 (signal 3) guards route 4's block 12 as well as block 1: a guard two routes of
    // different locos share at stop.
    rig.layout.signals[3].secondBlock = 12;
    rig.layout.linksChanged();
    turnoutsInDeactivationSets(rig.layout);
    patternButtons(rig.layout);
    // Objects at every kind of address: turnout 2 (route 3's) at 111, the highest byte of the
    // bus; signal 7 without a bus address, repeated by its partner A1 (signal 1), which routes
    // and guards hold.
    {
        diagram::Turnout &t2 = rig.layout.turnouts[2];
        rig.index.RemoveAddressAssignment(KindTurnout, 2, t2.busLine, t2.address, t2.bit - 1);
        t2.address = kHighTurnoutAddress;
        rig.index.AddElementAssignment(KindTurnout, 2, t2.busLine, t2.address, t2.bit - 1);
        diagram::Signal &s7 = rig.layout.signals[7];
        rig.index.RemoveAddressAssignment(KindSignal, 7, s7.busLine, s7.address, s7.bit - 1);
        s7.address = 0;
        // Turnout 4 at 110, turnout 5 at 120 and signal 8 at 115: bytes 112..127 are the
        // interface's and the station's own, so turnout 5 and signal 8 have no bus address and
        // the desk never writes them there (turnouts and signals like 3 and 2, in no route).
        // Turnout 4 sits on the direction bit (6) of a loco's byte: a loco whose address is 110.
        for (const auto &[n, address] : {std::pair{kLowTurnout, kLocoClashAddress}, std::pair{kStationTurnout, kStationTurnoutAddress}}) {
            diagram::Turnout &t = rig.layout.turnouts[size_t(n)];
            t = rig.layout.turnouts[3];
            t.address = int16_t(address);
            t.bit = n == kLowTurnout ? 6 : 1;
            t.feedbackAddress = 0;
            t.coupledTurnout = 0;
            t.block = 0;
            rig.index.AddElementAssignment(KindTurnout, n, t.busLine, t.address, t.bit - 1);
        }
        diagram::Signal &s8 = rig.layout.signals[kStationSignal];
        s8 = rig.layout.signals[2];
        s8.address = kStationSignalAddress;
        s8.bit = 1;
        s8.block = s8.secondBlock = 0;
        s8.partnerSignal = s8.partnerSignal2 = 0;
        rig.index.AddElementAssignment(KindSignal, kStationSignal, s8.busLine, s8.address, s8.bit - 1);
        rig.index.rebuildSignalLinks(rig.layout);
        rig.layout.linksChanged();
        ASSERT_FALSE(diagram::turnoutHasBusAddress(rig.layout.turnouts[kStationTurnout]));
        ASSERT_FALSE(diagram::signalHasBusAddress(s8));
    }
    // What the station was sent is judged as well as the fields: the link's decisions and the
    // bytes that reached the station, with who owns the train in a block.
    // The station as the checks read it, and where the routes' trains went by its detectors.
    const StationView track{[&](int line, int address) { return int(rig.bus.bytes[size_t(line)][size_t(address)]); },
                            [&](int line, int address) { return rig.link.image().get(line, address) & 0xFF; },
                            rig.switchSettings.drehen != 0, rig.switchSettings.rmAus != 0};
    TrainPassage &passage = rig.passage;
    StationWriteWatch stationWrites;
    stationWrites.passage = &passage;
    stationWrites.station = &track;
    DecisionRecorder decisions(rig.evaluator, stationWrites, rig.layout, rig.index, rig.link.writeQueue());
    rig.link.setEvaluator(&decisions);
    TrainOwners owners(RunView{rig.layout, rig.runner});
    std::set<int> overridden; // turnouts the operator threw with Shift, until their writes went out
    std::map<int, int> overriddenFollow; // coupled turnout -> the leader thrown with Shift, until it followed
    stationWrites.ownTrain = [&](const std::string &requester, int block) { return owners.own(requester, block); };
    stationWrites.turnoutBitsInverted = rig.switchSettings.drehen != 0;
    stationWrites.overridden = [&](int turnout) { return overridden.count(turnout) > 0 || overriddenFollow.count(turnout) > 0; };
    std::array<std::array<uint8_t, 128>, kBusLines> station = rig.bus.bytes;
    // Another controller, or the layout, changes a byte at the station: the link reads it.
    // The last write of a byte the interface lost, until the bus takes the byte again: what the
    // desk sent, which the watches of its decisions judge.
    std::map<std::pair<int, int>, int> lostWrites;
    // With losses the link polls, and a page it asked for before a change may still be on its
    // way: the link learns the change by reading it after that page, never before it (a byte
    // handed over directly would be taken back by the older page: a stop or a free block the
    // station no longer shows). Without losses the run hands the change over directly.
    bool losses = false;
    // Judged on the station and the layout's records alone: what a route cleared.
    RouteSignalWatch routeSignals;
    auto takenByReading = [&](int address, int value) {
        for (int pass = 0; losses && pass < 20 && rig.link.image().get(1, address) != (value & 0xFF); ++pass)
            rig.link.PollSerialPorts();
        return rig.link.image().get(1, address) == (value & 0xFF);
    };
    auto fromOutside = [&](int address, int value) {
        routeSignals.fromOutside(rig.layout, 1, address, station[1][size_t(address)], value & 0xFF);
        lostWrites.erase({1, address});
        rig.bus.bytes[1][size_t(address)] = uint8_t(value);
        station[1][size_t(address)] = uint8_t(value);
        if (!takenByReading(address, value))
            rig.link.evaluateAndStore(1, address, value);
    };
    // A train enters or leaves a block (its detector's byte changes at the station).
    auto occupyInRun = [&](int block, bool on, const std::string &detected) {
        const int address = block <= 8 ? 10 : 11;
        const int mask = 1 << (block <= 8 ? block - 1 : block - 9);
        const int value = on ? rig.link.image().get(1, address) | mask : rig.link.image().get(1, address) & ~mask;
        if (losses) {
            rig.layout.blocks[size_t(block)].detectedLoco = on ? detected : std::string();
            rig.bus.bytes[1][size_t(address)] = uint8_t(value);
            if (takenByReading(address, value))
                return;
        }
        occupyQuickly(rig, block, on, detected);
    };
    // The turntable (route 5 turns it) reports standing at the position it was sent to, as a
    // real one does once it has turned: a route waits for that before it goes on.
    // (The rig's host takes the turntable's button presses without a write.)
    size_t turntablePresses = 0;
    auto answerTurntable = [&] {
        const diagram::Turntable &t = rig.layout.turntables[1];
        if (rig.host.turntableInputs.size() == turntablePresses || t.busLine != 1)
            return;
        turntablePresses = rig.host.turntableInputs.size();
        fromOutside(t.address, 0x40 | (t.targetPosition & 0x3F));
    };
    // Turnouts 1 and 3 start where they are commanded and their feedback reports it, as a real
    // layout's does (the feedback is the run's own addition).
    for (const int n : {1, 3}) {
        const diagram::Turnout &t = rig.layout.turnouts[size_t(n)];
        const int before = rig.link.image().get(1, 13), mask = 1 << (t.bit - 1);
        fromOutside(13, t.commandedPosition == 0 ? before | mask : before & ~mask);
    }
    rig.trace.setWindowOpen(false);
    rig.runner.StoreAutoRouteSwitch(true);
    // The block requests by hand log to the desk's operation log.
    struct LoggingBlockHost final : opsdesk::BlockRequestHost {
        std::vector<std::string> &log;
        explicit LoggingBlockHost(std::vector<std::string> &lines) : log(lines) {}
        void writeOperationLog(const std::string &text) override { log.push_back(text); }
    } blockHost{rig.desk.log};
    InterlockingModel model(RunView{rig.layout, rig.runner}, passage);
    // Block requests by hand and by the timetable, with the lines both logs got since the last
    // look (the route runner's host writes its texts as "<number>").
    BlockRequestWatch requests({[&](int n) { return rig.desk.uiText(n); }, [&](int n) { return rig.host.uiText(n); }});
    size_t deskLogSeen = 0, routeLogSeen = 0;
    auto requestFaults = [&] {
        for (; deskLogSeen < rig.desk.log.size(); ++deskLogSeen)
            requests.logged(rig.desk.log[deskLogSeen]);
        for (; routeLogSeen < rig.host.operationLog.size(); ++routeLogSeen)
            requests.logged(rig.host.operationLog[routeLogSeen]);
        return requests.check(rig.layout);
    };
    SignalWatch signals(RunView{rig.layout, rig.runner});
    signals.station = &track;
    // Judged on the layout's records alone: who releases a loco's route.
    RouteReleaseWatch releases;
    SignalHoldEndWatch holdEnds;
    HeldSignalWatch heldSignals;
    // A route element's wait for its requester's own release is timed from when it began.
    ReleaseWaitWatch waitWatch([&](int n) { return rig.host.uiText(n); });
    size_t waitLogSeen = 0;
    rig.host.lineWritten = [&](size_t index, const std::string &line) { waitWatch.lineWritten(rig.layout, index, line); };
    auto waitFaults = [&] { return waitWatch.after(rig.layout, rig.clock.nowMs(), rig.host.operationLog, waitLogSeen); };
    auto sentToBus = [&](int line, int address) {
        const auto it = lostWrites.find({line, address});
        return it != lostWrites.end() ? it->second : int(rig.bus.bytes[size_t(line)][size_t(address)]);
    };
    // What the station will hold once the waiting writes went out and the writes sent are shown.
    auto toBeSent = [&](int line, int address) {
        const int sent = sentToBus(line, address);
        return rig.link.writeQueue().waitingValue(line, address, losses ? rig.link.shownValue(line, address, sent) : sent)
            & 0xFF;
    };
    // With losses (an even seed, or KV_INTERLOCKING_LOSSES=1), during the steps (not in the probes and rests, which
    // judge what should happen) the interface loses one in 60 of the writes of line 1 that stop
    // a signal or throw a turnout (drawn from the seed's own stream, so that the run's other
    // draws stay), route 1's SX bit aside: the route's signal goes out once the element's write
    // did, and the station must show the bit first. The run hands the bus's changes to the
    // evaluation itself and polls nothing; with losses it polls until the bus shows what was
    // sent. (The desk's run loses any write, by default.)
    std::mt19937 lossRandom(seed + 2);
    bool losing = false;
    int lost = 0;
    losses = fromEnvironment("KV_INTERLOCKING_LOSSES", seed % 2 == 0 ? 1 : 0) != 0;
    // Nothing waits: no write in the queue, and with losses none sent that the bus is still to show.
    auto nothingWaits = [&] { return rig.link.writeQueue().empty() && !(losses && rig.link.writesUnshown()); };
    rig.bus.drops = [&](int line, int address, int value) {
        const int routeBit = 1 << (kRouteSxBit - 1);
        const int changed = value ^ rig.bus.bytes[size_t(line)][size_t(address)];
        const bool lose = losing && losses && line == 1 && !(address == kRouteSxAddress && (changed & routeBit))
            && (changed & (rig.evaluator.signalBitsAtStop(1, address, value) | rig.evaluator.turnoutBits(1, address)))
            && std::uniform_int_distribution<int>(0, 59)(lossRandom) == 0;
        lost += lose;
        if (lose)
            lostWrites[{line, address}] = value;
        else
            lostWrites.erase({line, address});
        return lose;
    };
    auto pollWhileUnshown = [&] {
        for (int pass = 0; losses && pass < 16 && rig.link.writesUnshown(); ++pass) {
            rig.link.PollSerialPorts();
            rig.drain();
        }
    };
    // A batch switching signals to stop may stop one as soon as its hold ends; a proceed finds
    // no place in a full lane (only a stop is never refused there).
    bool deskLaneFull = false;
    auto laneFull = [&] {
        return rig.link.writeQueue().laneSize(BusWriteQueue::Lane::Desk) + 8 >= BusWriteQueue::kLaneCapacity;
    };
    auto holdEndFaults = [&] {
        const SwitchBatch &b = rig.outputs.signals.batch();
        return (b.active && b.mode != 1) || deskLaneFull || laneFull()
            ? std::string() : holdEnds.after(rig.layout, toBeSent, rig.settings.autoSignals);
    };
    // The writes that reached the station since the last look, judged in order; then the
    // station's bytes against the routes and signals once nothing waits.
    bool tracing = false;
    auto stationFaults = [&] {
        std::string order;
        // The routes stand still while the writes are judged: their elements are gathered once.
        std::optional<RouteOrderAtStation> routeOrder;
        if (!rig.bus.written.empty())
            routeOrder.emplace(rig.layout);
        for (const BusWrite &w : rig.bus.written) {
            if (tracing)
                std::cerr << "sent " << w.line << ":" << w.address << " = " << w.value << " (origin " << w.originTag << ")\n";
            // Only the track power (line 0, 127) is written in the interface's and the station's
            // bytes; the lane fillers' writes (lines 2..4) stand for other traffic.
            if (w.line <= 1 && w.address >= kFirstStationByte && !(w.line == 0 && w.address == kTrackPowerAddress))
                order += "the desk wrote " + std::to_string(w.value) + " to the station's byte " + std::to_string(w.line)
                    + ":" + std::to_string(w.address) + " (origin " + std::to_string(w.originTag) + ")\n";
            uint8_t &byte = station[size_t(w.line)][size_t(w.address)];
            stationWrites.sent(rig.layout, rig.index, w.line, w.address, byte, w.value);
            routeSignals.sent(rig.layout, w.line, w.address, w.value);
            byte = uint8_t(w.value);
            order += routeOrder->check([&](int line, int address) { return int(station[size_t(line)][size_t(address)]); },
                                      w.line, w.address);
        }
        rig.bus.written.clear();
        station = rig.bus.bytes;
        std::string faults = stationWrites.takeFaults() + order;
        if (nothingWaits()) {
            overridden.clear();
            for (auto it = overriddenFollow.begin(); it != overriddenFollow.end();)
                it = rig.layout.turnouts[size_t(it->second)].couplingPending != 0 ? std::next(it) : overriddenFollow.erase(it);
            StationImageCheck check{[&](int line, int address) { return int(rig.bus.bytes[size_t(line)][size_t(address)]); },
                                    rig.switchSettings.drehen != 0, [&](int n) { return signals.external(n); }};
            check.passedByTrain = [&](int n) { return signals.allowed(n); };
            check.passage = &passage;
            check.busByte = track.busByte;
            check.feedbackIgnored = track.feedbackIgnored;
            faults += checkStationImage(rig.layout, check);
            faults += routeSignals.observe(rig.layout, track, rig.settings.autoSignals, passage);
        }
        return faults;
    };
    // A stop is never refused: the station is sent the signal's stop (or, for a signal without a
    // bus address, its partner's), judged by what the byte will hold once its waiting writes
    // went out.
    // partner: the signal went from proceed to stop, so its partner follows it.
    auto stopSent = [&](int n, const char *what, bool partner) -> std::string {
        auto proceedSent = [&](const diagram::Signal &sg) {
            return sg.type >= 1 && diagram::signalHasBusAddress(sg)
                && diagram::signalShowsProceed(sg.type, sg.inverted != 0,
                                               diagram::signalAspectFromByte(sg, toBeSent(sg.busLine, sg.address)));
        };
        std::string out;
        if (proceedSent(rig.layout.signals[size_t(n)]))
            out += std::string(what) + ": the stop of signal " + std::to_string(n) + " was not sent to the station\n";
        // Its partner follows it to stop, held or not.
        if (const int p = rig.layout.signals[size_t(n)].partnerSignal;
            partner && p >= 1 && p <= kSignals && p != n && proceedSent(rig.layout.signals[size_t(p)]))
            out += std::string(what) + ": the stop of signal " + std::to_string(n) + " did not reach its partner "
                + std::to_string(p) + "\n";
        return out;
    };
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // Few locos, so that routes share requesters and locos stand in blocks they request.
    const std::array<std::string, 3> locos { "V200", "BR01", "E10" };
    auto anyLoco = [&] { return locos[size_t(pick(0, 2))]; };
    RigTimetable timetable(rig, {locos.begin(), locos.end()});
    stationWrites.marked = [&](const std::string &requester, int kind, int number) {
        return sequenceMarked(timetable.objects(), requester, kind, number);
    };
    auto setAutoSignals = [&](bool on) {
        rig.settings.autoSignals = on;
        rig.switchSettings.autoSignals = on;
        // As the toolbar button does.
        rig.outputs.signals.UpdateAutomaticSignals(0);
        if (on)
            signals.automaticSignalsOn();
    };
    auto allowed = [&](int n) { return signals.allowed(n); };
    // With automatic signals on, every signal of an occupied block shows stop, in its record
    // and, once every waiting write went out (a full lane takes many cycles), by its bits in
    // the image (what the desk put on the bus; another controller's writes here reach the
    // image only).
    auto guardedSignals = [&](bool sent, bool afterCycle = true) {
        GuardedSignalsCheck check{rig.settings.autoSignals, [&](int n) { return signals.stays(n); }, {}, &track};
        if (sent)
            check.busByte = [&](int line, int address) { return rig.link.image().get(line, address) & 0xFF; };
        check.behindTrains = afterCycle;
        check.setByOther = [&](int n) { return signals.external(n); };
        // Whatever order the step's checks run in, the passage knows what the routes gave up.
        passage.observe(rig.layout, track);
        check.passage = &passage;
        return checkGuardedSignalsStop(rig.layout, check);
    };
    // A train enters a block of a route being set (blocksToEnter), identified as the route's
    // requester's loco, as another loco, or not at all; of a route `among` names.
    auto enterDuringActivation = [&](auto among) {
        std::vector<int> activating;
        for (int n = 1; n <= kRoutes; ++n)
            if (among(n) && (rig.state(n) == RouteActivatingManual || rig.state(n) == RouteActivatingTimetable))
                activating.push_back(n);
        if (activating.empty())
            return false;
        const int chosen = activating[size_t(pick(0, int(activating.size()) - 1))];
        const std::vector<int> free = blocksToEnter(RunView{rig.layout, rig.runner}, chosen);
        if (free.empty())
            return false;
        const int n = free[size_t(pick(0, int(free.size()) - 1))];
        const std::string &requester = rig.layout.routes[size_t(chosen)].requester;
        std::string other = anyLoco();
        while (other == requester)
            other = anyLoco();
        const int who = pick(0, 2);
        occupyInRun(n, true, who == 0 ? requester : who == 1 ? other : std::string());
        return true;
    };
    int sets = 0, refusals = 0, detectedPasses = 0, timedReleases = 0, held = 0, gateRefusals = 0, fullLanes = 0;
    int clientWrites = 0, clientRefusals = 0, followRefusals = 0, enteredDuringActivation = 0;
    int locoWrites = 0, locoStops = 0, signalHolds = 0;
    // The timetable's block requests (BA) and give-backs (MZ) of its sequences' marks.
    TimetableMarks marks;
    TimetableHoldCounts holds;
    auto runLine = [&](int id, const std::string &p1, const std::string &p2, int sequence) {
        timetable.command(id, p1, p2, {}, sequence);
    };

    // What should happen does: every so often, with nothing else moving and time passing, a
    // route whose blocks, turnouts and signals are free and held by nobody is requested for a loco
    // of its own. It is set, each signal its activation clears shows proceed at the station within
    // a bounded time, and no refusal is logged (the model sees no cause); two such routes of one
    // loco end alike in either order. The safety checks run after every cycle of it.
    long probeStep = 0;
    // The routes' records and fields against the model and the track (which it reads first).
    auto holdFaults = [&] {
        passage.observe(rig.layout, track);
        return model.observe() + checkInterlocking(rig.layout, passage, allowed, &track);
    };
    auto safetyFaults = [&](bool sent) {
        signals.observe(false, 0);
        return holdFaults() + guardedSignals(sent)
            + stationFaults() + requestFaults() + waitFaults();
    };
    auto free = [&](int block) {
        return block < 1 || (block <= kBlocks && rig.layout.blocks[size_t(block)].state == 0);
    };
    // (A route refused last time may be requested as well where refusedToo says so.)
    std::function<bool(int, bool)> freeToSet = [&](int r, bool refusedToo) {
        if ((rig.state(r) != RouteIdle && !(refusedToo && rig.state(r) == RouteRefused))
            || rig.layout.routes[size_t(r)].firstActivationElement < 1)
            return false;
        // The routes it calls must be free as well.
        for (const auto &e : rig.layout.activationElements)
            if (e.route == r && e.kind == diagram::KindOtherRoute && e.state == "1" && e.element != r
                && !freeToSet(int(e.element), refusedToo))
                return false;
        for (const auto &e : rig.checkList(r)) {
            if (e.kind == diagram::KindBlock && !free(e.element))
                return false;
            // The signals into its blocks are held at stop for it: none may be held for a loco.
            if (e.kind == diagram::KindBlock)
                for (const int n : diagram::signalsNamingBlock(rig.layout, e.element))
                    if (!rig.layout.signals[size_t(n)].requestLoco.empty())
                        return false;
            if (e.kind == diagram::KindTurnout
                && (!rig.turnoutHolder(e.element).empty() || !free(rig.layout.turnouts[size_t(e.element)].block)))
                return false;
            if (e.kind == diagram::KindSignal) {
                const diagram::Signal &sg = rig.layout.signals[size_t(e.element)];
                if (!sg.requestLoco.empty() || !free(sg.block) || !free(sg.secondBlock))
                    return false;
            }
        }
        return true;
    };
    auto probeable = [&](int r) { return freeToSet(r, false); };
    // The signals the route's activation clears, as the station shows them: "n:shown ...".
    auto stationSignals = [&](int r) {
        std::string out;
        for (const auto &e : rig.layout.activationElements)
            if (e.route == r && e.kind == diagram::KindSignal) {
                const diagram::Signal &sg = rig.layout.signals[size_t(e.element)];
                const int aspect = diagram::signalAspectFromByte(sg, rig.bus.bytes[size_t(sg.busLine)][size_t(sg.address)]);
                out += std::to_string(e.element) + ":" + std::to_string(diagram::signalShown(sg.type, sg.inverted != 0, aspect)) + " ";
            }
        return out;
    };
    auto cleared = [&](int r) {
        for (const auto &e : rig.layout.activationElements)
            if (e.route == r && e.kind == diagram::KindSignal && (e.state == "1" || e.state == "2")) {
                const diagram::Signal &sg = rig.layout.signals[size_t(e.element)];
                const int aspect = diagram::signalAspectFromByte(sg, rig.bus.bytes[size_t(sg.busLine)][size_t(sg.address)]);
                if (!diagram::signalShowsProceed(sg.type, sg.inverted != 0, aspect))
                    return false;
            }
        return true;
    };
    // Cycles with time passing until done (at most 600 cycles of 100 ms); the layout answers a
    // turnout's feedback as a real one does. False when done never held.
    auto probeCycles = [&](auto done) {
        losing = false;
        for (int c = 0; c < 600; ++c) {
            const std::array<int, kRoutes + 1> before = owners.states();
            waitWatch.before(rig.layout, rig.clock.nowMs());
            rig.routeCycle();
            rig.outputs.signals.SwitchAllSignalsStep();
            rig.outputs.turnouts.SwitchAllTurnoutsStep();
            rig.drain();
            rig.tick(100);
            answerTurntable();
            const diagram::Turnout &t = rig.layout.turnouts[1];
            if (t.commandedPosition != t.shownPosition && !rig.link.lineLocks().queued(1, 13)) {
                const int bits = rig.link.image().get(1, 13), mask = 1 << (t.bit - 1);
                fromOutside(13, t.commandedPosition == 0 ? bits | mask : bits & ~mask);
            }
            owners.observe(before);
            pollWhileUnshown();
            const std::string faults = safetyFaults(nothingWaits());
            EXPECT_EQ(faults, "") << "seed " << seed << ", in a liveness probe after step " << probeStep << "\n" << dump(rig);
            if (!faults.empty())
                return false;
            if (done())
                return true;
        }
        return false;
    };
    auto refusalsLogged = [&](size_t deskFrom, size_t routeFrom) {
        std::string out;
        // The gate's reasons as the desk words them, and a route check's refusal.
        for (size_t i = deskFrom; i < rig.desk.log.size(); ++i)
            for (int n = 780; n <= 785; ++n)
                if (rig.desk.log[i].find(rig.desk.uiText(n)) != std::string::npos) {
                    out += rig.desk.log[i] + "\n";
                    break;
                }
        for (size_t i = routeFrom; i < rig.host.operationLog.size(); ++i)
            if (rig.host.operationLog[i].find("<78") != std::string::npos)
                out += rig.host.operationLog[i] + "\n";
        return out;
    };
    int probes = 0, pairProbes = 0, releaseWaits = 0;
    // Sets the routes in order for one loco and returns how the station ends ("" when a route
    // was not set, with the fault told); releases them after.
    auto probeRoutes = [&](const std::vector<int> &order, const std::string &loco) -> std::string {
        const size_t deskFrom = rig.desk.log.size(), routeFrom = rig.host.operationLog.size();
        for (const int r : order) {
            rig.runner.RequestRouteActivation(r, 1, 1, loco, 0);
            const bool set = probeCycles([&] { return isSet(rig.state(r)) || rig.state(r) == RouteIdle || rig.state(r) == RouteRefused; });
            EXPECT_TRUE(set && isSet(rig.state(r)))
                << "seed " << seed << ", probe after step " << probeStep << ": route " << r << " for " << loco << " with its blocks free and held by nobody "
                << "was not set (state " << rig.state(r) << ")\n" << refusalsLogged(deskFrom, routeFrom) << dump(rig);
            if (!isSet(rig.state(r)))
                return {};
        }
        std::string end;
        const bool clear = probeCycles([&] {
            return std::all_of(order.begin(), order.end(), [&](int r) { return cleared(r); });
        });
        for (const int r : order) {
            EXPECT_TRUE(clear) << "seed " << seed << ", probe after step " << probeStep << ": set route " << r << " for " << loco
                               << " does not show its signals at proceed at the station: " << stationSignals(r) << "\n"
                               << dump(rig);
            end += "route " + std::to_string(r) + " state " + std::to_string(rig.state(r)) + " signals " + stationSignals(r) + "\n";
        }
        EXPECT_EQ(refusalsLogged(deskFrom, routeFrom), "") << "seed " << seed << ": a refusal without a cause";
        for (const int r : order)
            rig.runner.RequestRouteActivation(r, 0, 1, loco, 0);
        // The loco's own timetable line for turnout 2 of route 3 (it has no coupled partner)
        // while the route is being released: it waits on its line for the release, and then
        // throws the turnout; it is not refused.
        const bool releaseWait = std::find(order.begin(), order.end(), 3) != order.end();
        const int other = 1 - rig.layout.turnouts[2].commandedPosition;
        const int line = other == 0 ? 90 : 91; // WG, WR
        const size_t waitFrom = rig.host.operationLog.size(), deskWaitFrom = rig.desk.log.size();
        bool thrown = !releaseWait;
        if (releaseWait) {
            timetable.setSequenceLoco(2, loco);
            thrown = timetable.command(line, "2", {}, {}, 2);
            releaseWaits += thrown ? 0 : 1;
        }
        EXPECT_TRUE(probeCycles([&] {
            if (!thrown)
                thrown = timetable.command(line, "2", {}, {}, 2);
            return thrown && std::all_of(order.begin(), order.end(), [&](int r) { return rig.state(r) == RouteIdle; });
        })) << "seed " << seed << ", probe after step " << probeStep << ": the probe's routes were not released, or "
            << "the loco's line for turnout 2 did not get through";
        if (releaseWait) {
            EXPECT_EQ(rig.layout.turnouts[2].commandedPosition, other)
                << "seed " << seed << ", probe after step " << probeStep << ": the loco's line for turnout 2";
            EXPECT_EQ(refusalsLogged(deskWaitFrom, waitFrom), "")
                << "seed " << seed << ", probe after step " << probeStep << ": a refusal while the loco's route was released";
            timetable.setSequenceLoco(2, "");
        }
        return end;
    };
    // A route element that waits for its requester's own release, taken back during the wait,
    // waits afresh when its route is requested again. Route 2 for a loco is set (W1 diverging);
    // route 1 for the same loco is requested and, once it stands at its W1 element, route 2 is
    // released: W1 stays route 2's while its release is under way, and route 1's element waits
    // for it. Route 1 is taken back during the wait; time passes; the same again, and now route 1
    // waits its time (the wait watch judges every cycle). Both routes are released after.
    int waitsTakenBack = 0;
    auto releaseWaitProbe = [&] {
        // One of the timetable's locos: its route command takes a refused route back first.
        const std::string &loco = locos[size_t(probeStep / 1000 % 3)];
        auto request = [&](int r) {
            if (rig.state(r) == RouteRefused)
                timetable.command(16, std::to_string(r), loco);
            rig.runner.RequestRouteActivation(r, 1, 1, loco, 0);
        };
        auto onItsWay = [&](int r) { return rig.state(r) == RouteRequestedTimetable || rig.state(r) == RouteActivatingTimetable; };
        // Route 1 stands at its W1 element.
        auto atTurnout = [&] {
            const diagram::Route &r1 = rig.layout.routes[1];
            const auto &list = rig.layout.activationElements;
            const int c = r1.activationCursor;
            return r1.state == RouteActivatingTimetable && c >= 1 && size_t(c) <= list.size() && list[size_t(c) - 1].route == 1
                && list[size_t(c) - 1].kind == diagram::KindTurnout && list[size_t(c) - 1].element == 1;
        };
        auto releasing = [&] { return rig.state(2) >= RouteDeactivatingManual && rig.state(2) <= RouteReleaseTimetable; };
        auto rests = [&](int r) { return rig.state(r) == RouteIdle || rig.state(r) == RouteRefused; };
        auto idle = [&] { return rests(1) && rests(2); };
        for (int round = 0; round < 2; ++round) {
            request(2);
            if (!probeCycles([&] { return !onItsWay(2); }) || !isSet(rig.state(2)))
                break;
            request(1);
            if (!probeCycles([&] { return atTurnout() || !onItsWay(1); }) || !atTurnout())
                break;
            // Route 2 is released before the element runs: the element waits for the release
            // (the route is due again a moment later, at the same element).
            const int64_t released = rig.clock.nowMs();
            rig.runner.RequestRouteActivation(2, 0, 1, loco, 0);
            auto waiting = [&] { return atTurnout() && releasing() && rig.layout.routes[1].dueTick > released; };
            const bool waits = probeCycles([&] { return !atTurnout() || !releasing() || waiting(); }) && waiting();
            if (!waits)
                break;
            if (round == 1) {
                probeCycles([&] { return !onItsWay(1); });
                break;
            }
            // Taken back during the wait; time passes.
            rig.runner.RequestRouteActivation(1, 0, 1, loco, 0);
            ++waitsTakenBack;
            const int64_t until = rig.clock.nowMs() + ReleaseWaitWatch::kWaitMs + 1000;
            if (!probeCycles([&] { return idle() && rig.clock.nowMs() >= until; }))
                break;
        }
        for (const int r : {1, 2})
            if (!rests(r))
                rig.runner.RequestRouteActivation(r, 0, 1, loco, 0);
        EXPECT_TRUE(probeCycles(idle)) << "seed " << seed << ", release-wait probe after step " << probeStep
                                       << ": routes 1 and 2 were not released\n" << dump(rig);
    };
    auto liveness = [&] {
        rig.drain();
        // Trains standing in blocks nobody holds leave them, as on a layout between two runs.
        for (int n = 1; n <= kBlocks; ++n)
            if (rig.layout.blocks[size_t(n)].state == 1)
                occupyInRun(n, false, std::string());
        owners.observe(owners.states());
        ASSERT_EQ(safetyFaults(false), "") << "seed " << seed << ", trains leaving before a liveness probe";
        // The routes' conditions stay out of it meanwhile (the operator's switch), and the routes
        // on their way (being checked, set, taken back or released) end their way first: their
        // elements may call or release other routes.
        rig.runner.StoreAutoRouteSwitch(false);
        struct AutoRoutesBack {
            RouteRig &rig;
            ~AutoRoutesBack() { rig.runner.StoreAutoRouteSwitch(true); }
        } back{rig};
        auto settled = [&] {
            for (int r = 1; r <= kRoutes; ++r)
                if (const int st = rig.state(r); (st >= 1 && st <= 4) || (st >= 7 && st <= 11))
                    return false;
            return true;
        };
        if (!probeCycles(settled))
            return;
        if (probeStep % 1000 == 999 && freeToSet(1, true) && freeToSet(2, true)) {
            releaseWaitProbe();
            if (::testing::Test::HasFailure() || !probeCycles(settled))
                return;
        }
        std::vector<int> candidates;
        for (int r = 1; r <= kRoutes; ++r)
            if (probeable(r))
                candidates.push_back(r);
        if (candidates.empty())
            return;
        const int first = candidates[size_t(pick(0, int(candidates.size()) - 1))];
        if (candidates.size() < 2 || pick(0, 1) == 0) {
            probeRoutes({first}, "PROBE");
            ++probes;
            return;
        }
        // A pair that can stand together: neither calls the other or a route the other calls,
        // and they name no turnout in common (each would need it where it sets it).
        std::function<void(int, std::set<int> &, std::set<int> &)> involved = [&](int r, std::set<int> &routes,
                                                                                  std::set<int> &turnouts) {
            if (!routes.insert(r).second)
                return;
            // Turnouts with their coupled partners, signals with the partners that follow them
            // (or that they follow): either route would move what the other set.
            for (const auto &e : rig.layout.activationElements) {
                const int n = int(e.element);
                if (e.route != r)
                    continue;
                if (e.kind == diagram::KindOtherRoute && e.state == "1") {
                    involved(n, routes, turnouts);
                } else if (e.kind == diagram::KindTurnout && n >= 1 && n < int(rig.layout.turnouts.size())) {
                    turnouts.insert(n);
                    turnouts.insert(rig.layout.turnouts[size_t(n)].coupledTurnout);
                } else if (e.kind == diagram::KindSignal && n >= 1 && n < int(rig.layout.signals.size())) {
                    turnouts.insert(-n);
                    for (size_t m = 1; m < rig.layout.signals.size(); ++m) {
                        const diagram::Signal &sg = rig.layout.signals[m];
                        if (int(m) == rig.layout.signals[size_t(n)].partnerSignal || sg.partnerSignal == n
                            || int(m) == rig.layout.signals[size_t(n)].partnerSignal2 || sg.partnerSignal2 == n)
                            turnouts.insert(-int(m));
                    }
                }
            }
        };
        // (Signals go in as their negative numbers.)
        std::set<int> firstRoutes, firstTurnouts;
        involved(first, firstRoutes, firstTurnouts);
        std::vector<int> partners;
        for (const int r : candidates) {
            std::set<int> routes, turnouts;
            involved(r, routes, turnouts);
            auto meets = [](const std::set<int> &a, const std::set<int> &b) {
                return std::any_of(a.begin(), a.end(), [&](int n) { return b.count(n) > 0; });
            };
            if (!meets(routes, firstRoutes) && !meets(turnouts, firstTurnouts))
                partners.push_back(r);
        }
        if (partners.empty()) {
            probeRoutes({first}, "PROBE");
            ++probes;
            return;
        }
        const int second = partners[size_t(pick(0, int(partners.size()) - 1))];
        const std::string forward = probeRoutes({first, second}, "PROBE");
        if (forward.empty() || !probeable(first) || !probeable(second))
            return;
        const std::string backward = probeRoutes({second, first}, "PROBE");
        if (backward.empty())
            return;
        // The same end in either order (the lines name the routes in request order).
        auto sorted = [](const std::string &text) {
            std::vector<std::string> lines;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            std::sort(lines.begin(), lines.end());
            return lines;
        };
        EXPECT_EQ(sorted(forward), sorted(backward))
            << "seed " << seed << ", probe after step " << probeStep << ": routes " << first << " and " << second << " of one loco end differently by order";
        ++pairProbes;
    };

    // Every few thousand steps everything comes to rest (comeToRest): every route and block
    // request reset (WorkerCommand 19), the sequences' marks and the signals' holds given back,
    // the automatic signals switched off and on again with "SigSchalten" set, and time passing
    // until nothing waits; then every signal shows what the automatic rule gives.
    int rests = 0;
    const RestCallers restCallers{
        [&] {
            rig.runner.ResetAllRoutes();
            opsdesk::ResetBlockRequests(rig.interlocking, blockHost, [&](int n) { return rig.desk.uiText(n); });
        },
        runLine,
        [&](bool on) { rig.switchSettings.sigSchalten = on ? 1 : 0; },
        setAutoSignals,
        [&] { return rig.settings.autoSignals; },
        [&](const std::function<bool()> &done) { return probeCycles(done); }};
    auto comeToRest = [&] {
        RestCheck check{[&](int line, int address) { return int(rig.bus.bytes[size_t(line)][size_t(address)]); },
                        [&](int line, int address) { return rig.link.image().get(line, address) & 0xFF; },
                        rig.switchSettings.drehen != 0, rig.switchSettings.rmAus != 0};
        EXPECT_EQ(buslink::test::comeToRest(rig.layout, rig.runner, rig.outputs, rig.link.writeQueue(), marks, restCallers, check), "")
            << "seed " << seed << ", at rest after step " << probeStep << "\n" << dump(rig);
        ++rests;
    };

    for (long step = 0; step < kSteps; ++step) {
        const std::array<int, kRoutes + 1> statesBefore = owners.states();
        releases.before(rig.layout);
        holdEnds.before(rig.layout);
        heldSignals.before(rig.layout, toBeSent);
        waitWatch.before(rig.layout, rig.clock.nowMs());
        deskLaneFull = laneFull();
        if (step == traceFrom)
            std::cerr << routeLists(rig);
        tracing = step >= traceFrom;
        losing = true;
        const int action = pick(0, 163);
        const int route = pick(1, kRoutes);
        const int block = pick(1, kBlocks);
        const int signal = pick(1, kSignals);
        bool external = false;
        int targeted = 0;
        if (action < 16) {
            rig.runner.RequestRouteActivation(route, 1, 0, "", 0);
        } else if (action < 30) {
            // With wait the blocks are released behind the loco, at once or after F-Timer.
            rig.runner.RequestRouteActivation(route, 1, 1, anyLoco(), pick(0, 1));
        } else if (action < 34) {
            rig.runner.RequestRouteForAutoRun(route, anyLoco());
        } else if (action < 46) {
            const diagram::Route &r = rig.layout.routes[size_t(route)];
            const bool loco = r.state % 2 == 0 && r.state >= 2 && r.state <= 6;
            releases.asked(route);
            rig.runner.RequestRouteActivation(route, 0, loco && pick(0, 1) ? 1 : 0, r.requester, 0, pick(0, 3) == 0);
        } else if (action < 47) {
            // WorkerCommand 19: every route, then every block request.
            rig.runner.ResetAllRoutes();
            opsdesk::ResetBlockRequests(rig.interlocking, blockHost, [&](int n) { return rig.desk.uiText(n); });
        } else if (action < 49) {
            // A route that calls others and releases them in its deactivation set (5 calls
            // route 1, 6 routes 1 and 3), by hand or for a loco, while those may be held for
            // other locos: only the callees held for its own requester go with it.
            const int calling = pick(5, 6);
            if (rig.state(calling) == RouteIdle)
                rig.runner.RequestRouteActivation(calling, 1, pick(0, 1), pick(0, 1) ? anyLoco() : std::string(), 0);
            else if (rig.state(calling) == RouteSetManual || rig.state(calling) == RouteSetTimetable)
                rig.runner.RequestRouteActivation(calling, 0, rig.state(calling) == RouteSetTimetable ? 1 : 0,
                                                  rig.layout.routes[size_t(calling)].requester, 0);
        } else if (action < 59) {
            const std::string loco = anyLoco();
            if (opsdesk::RequestBlockManually(rig.interlocking, block, loco, true, pick(0, 1) == 1, blockHost)) {
                model.requestedByHand(block, loco);
                requests.granted(block, loco);
            }
        } else if (action < 67) {
            requests.releaseAsked(block);
            opsdesk::ReleaseBlockManually(rig.interlocking, block, true, blockHost);
        } else if (action < 68) {
            rig.settings.fTimer = pick(0, 2);
        } else if (action < 69) {
            setAutoSignals(!rig.settings.autoSignals);
        } else if (action < 75) {
            // The operator clicks a lamp or the foot, Ctrl and Shift as they come.
            const int clicked = signalToSwitch(rig.layout, signal, pick);
            const int part = pick(0, 5);
            const bool ctrl = pick(0, 1) == 1;
            const int type = rig.layout.signals[size_t(clicked)].type;
            const diagram::Signal &was = rig.layout.signals[size_t(clicked)];
            const bool wasProceed = diagram::signalShowsProceed(was.type, was.inverted != 0, was.aspect);
            // The stop lamp: HP0 of a main signal, "expect stop" of a distant one.
            const bool asksStop = (part == 0 && type >= 1 && type <= 5) || (part == 2 && (type == 7 || (type == 6 && !ctrl)));
            if (rig.outputs.signals.HandleSignalClick(clicked, part, ctrl, pick(0, 3) == 0).switched)
                targeted = clicked;
            if (asksStop)
                ASSERT_EQ(stopSent(clicked, "a click", wasProceed), "") << "seed " << seed << " at step " << step << "\n" << dump(rig);
        } else if (action < 80) {
            // The timetable's HS0..HS3, now and then for a loco.
            const int asked = signalToSwitch(rig.layout, signal, pick);
            const int aspect = rig.layout.signals[size_t(asked)].aspect;
            timetable.command(58 + pick(0, 3), std::to_string(asked), pick(0, 2) ? std::string() : anyLoco());
            if (rig.layout.signals[size_t(asked)].aspect != aspect)
                targeted = asked;
        } else if (action < 81) {
            rig.outputs.signals.startBatch(pick(0, 2));
        } else if (action < 85) {
            // Turnout 1 or 3 reports a position: mostly the one it was switched to.
            // A turnout a route holds reports where it was put.
            const int n = pick(0, 1) ? 1 : 3;
            const diagram::Turnout &t = rig.layout.turnouts[size_t(n)];
            const int position = pick(0, 3) || !t.requestLoco.empty() ? t.commandedPosition : pick(0, 1);
            const int before = rig.link.image().get(1, 13);
            const int mask = 1 << (t.bit - 1);
            const int value = position == 0 ? before | mask : before & ~mask; // bit set: straight
            if (!rig.link.lineLocks().queued(1, 13))
                fromOutside(13, value);
        } else if (action < 86) {
            // Another controller writes a signal byte. While a write of the desk to the byte
            // waits, the link does not read the byte (its lock) and the waiting write overwrites
            // it on the bus: the other controller's write is lost (the same for a report above).
            const int address = pick(20, 21);
            const int value = keepRouteSxBit(address, pick(0, 255), station[1][size_t(address)]);
            if (!rig.link.lineLocks().queued(1, address)) {
                external = true;
                fromOutside(address, value);
            }
        } else if (action < 116) {
            const bool occupied = rig.layout.blocks[size_t(block)].state % 2 == 1;
            occupyInRun(block, !occupied, pick(0, 2) ? anyLoco() : std::string());
        } else if (action < 120) {
            // A train enters a block of a route while the route is being set, where the route
            // has still to throw a turnout if there is one (identified as its requester's loco,
            // as another loco, or not at all).
            if (enterDuringActivation([&](int n) { return n == route; }))
                ++enteredDuringActivation;
        } else if (action < 122) {
            // The toolbar's three turnout batches.
            rig.outputs.turnouts.startBatch(pick(0, 2));
        } else if (action < 126) {
            // A click on a turnout, Shift and Ctrl as they come.
            const int turnout = pick(1, 3);
            const bool shift = pick(0, 3) == 0;
            if (shift) {
                overridden.insert(turnout);
                // Its coupled turnout follows as the click asked, also when the feedback comes.
                overriddenFollow[rig.layout.turnouts[size_t(turnout)].coupledTurnout] = turnout;
            }
            rig.outputs.turnouts.SwitchTurnoutManually(turnout, pick(0, 2), OriginClick, shift, pick(0, 1) == 1);
        } else if (action < 127) {
            // The desk's or the timetable's lane fills up: the next writes there are refused,
            // the other lanes' writes overtake what waits in it.
            if (pick(0, 1))
                rig.fillDeskLane();
            else
                rig.fillTimetableLane();
            // Routes take steps before a write goes out (the network's thread filled the lane
            // between two cycles).
            for (int n = pick(0, int(rig.layout.routeSteps.size())); n > 0; --n)
                rig.runner.RunRouteStepQueue();
            ++fullLanes;
        } else if (action < 130) {
            // The timetable's BN and BF.
            const std::string loco = anyLoco();
            const bool name = pick(0, 1) == 0;
            const diagram::Block &b = rig.layout.blocks[size_t(block)];
            if (!name && b.requestLoco == loco)
                requests.releaseAsked(block);
            timetable.command(name ? 10 : 6, std::to_string(block), loco);
            // Granted: the block is named for the loco as a request (one a route holds stays
            // the route's, and its release frees it).
            if (name && (b.state == 2 || b.state == 3) && b.requestLoco == loco && b.byRequest != 0) {
                model.requestedByHand(block, loco);
                requests.granted(block, loco);
            }
        } else if (action < 131) {
            // The station's time-out: the ports are opened again.
            rig.link.OpenAllSerialPorts();
        } else if (action < 138) {
            // The timetable's WG, WR and WU.
            timetable.command(90 + pick(0, 2), std::to_string(turnoutForTimetable(rig.layout, pick)));
        } else if (action < 140) {
            // A pattern button switched on or off (a click, or the timetable's TE/TA).
            const int button = pick(1, 2);
            if (pick(0, 1))
                rig.outputs.buttons.SwitchButtonOutput(button, pick(1, 3), OriginClick, 0);
            else
                timetable.command(56 + pick(0, 1), std::to_string(button));
        } else if (action < 150) {
            // A whole byte of turnouts (12), their feedback (13) or signals (20, 21), one or two bits
            // changed, through the desk's one gated byte write as its paths call it: a network
            // client (evaluated at once), the bus monitor (Shift as it comes, evaluated when sent)
            // and the timetable's byte command (run as the timetable runs it).
            static constexpr std::array<int, 5> kAddresses{12, 13, 20, 21, kHighTurnoutAddress};
            const int path = pick(0, 2);
            const int address = kAddresses[size_t(pick(0, 4))];
            const int before = rig.link.writeQueue().waitingValue(1, address, rig.link.image().get(1, address)) & 0xFF;
            const int value = keepRouteSxBit(address, before ^ (1 << pick(0, 7)) ^ (pick(0, 1) ? 1 << pick(0, 7) : 0), before);
            BusWrite w{1, address, value, int(OriginNetwork), 0, 0, 0};
            w.fromClient = path == 0;
            w.evaluateWhenSent = path == 1;
            const bool shift = path == 1 && pick(0, 3) == 0;
            const GateRequester who = operatorRequest(shift);
            const GateAnswer answer = path == 2 ? timetable.byteCommand(address, value) : rig.outputs.writeGatedByte(w, who);
            if (step >= traceFrom)
                std::cerr << "byte path " << path << " shift " << shift << " address " << address << " " << before
                          << " -> " << value << " refused " << int(answer.reason) << "\n";
            if (answer.allowed()) {
                ++clientWrites;
                if (shift)
                    for (int bit = 0; bit < 8; ++bit)
                        if (((before ^ value) >> bit) & 1)
                            for (const AddressAssignment &e : rig.index.cell(1, address, bit))
                                if (e.kind == KindTurnout || e.kind == KindTurnoutFeedback)
                                    overridden.insert(e.number);
            } else if (answer.reason != GateReason::WriteRefused) {
                ++clientRefusals;
            }
        } else if (action < 151) {
            // The timetable's BA for a loco.
            timetableBlockRequest(rig.layout, runLine, pick(1, 2), block, anyLoco(), model, requests, marks, holds);
        } else if (action < 154) {
            // A sequence's marks: BA, WA, MS, MF and MZ.
            timetableHoldStep(rig.layout, runLine, pick, anyLoco(), model, requests, marks, holds);
        } else if (action < 155) {
            // Turnout 4 (110) or 5 (120, no bus address), by a click or the timetable's WG/WR/WU.
            const int turnout = pick(0, 1) ? kLowTurnout : kStationTurnout;
            if (pick(0, 1))
                rig.outputs.turnouts.SwitchTurnoutManually(turnout, pick(0, 2), OriginClick, pick(0, 3) == 0, pick(0, 1) == 1);
            else
                timetable.command(90 + pick(0, 2), std::to_string(turnout));
        } else if (action < 156) {
            // Signal 8 (115, no bus address), by a click or the timetable's HS0..HS3.
            if (pick(0, 1))
                rig.outputs.signals.HandleSignalClick(kStationSignal, pick(0, 5), pick(0, 1) == 1, pick(0, 3) == 0);
            else
                timetable.command(58 + pick(0, 3), std::to_string(kStationSignal));
        } else if (action >= 158) {
            // The timetable's SA (158), SF (159..162) and S0..SS (163) on every signal.
            targeted = timetableSignalStep(
                rig.layout, [&](int id, const std::string &p1, const std::string &p2, int sequence) { timetable.command(id, p1, p2, {}, sequence); },
                pick, anyLoco, action == 158 ? 0 : action < 163 ? 1 : 2, kSignals + 1, model, signalHolds);
        } else {
            // The loco on turnout 4's byte (110): its direction bit is the turnout's. A change of
            // its speed or direction is the gate's to judge; a stop always reaches the station.
            const diagram::Turnout &t4 = rig.layout.turnouts[kLowTurnout];
            const int before = toBeSent(t4.busLine, t4.address);
            const int speed = pick(0, 2) ? 0 : pick(1, 31);
            const int value = (before & ~0x3F) | (pick(0, 3) == 0 ? ~before & 0x20 : before & 0x20) | speed;
            ASSERT_TRUE(byteHoldsInterlockedObject(rig.index, t4.busLine, t4.address)) << "the loco's byte holds turnout 4";
            rig.outputs.writeLineByte(BusWrite{t4.busLine, t4.address, value, OriginLocoByte}, operatorRequest(),
                                      LineByte::Evaluated);
            ++locoWrites;
            if (speed == 0 && (before & 0x1F) != 0) {
                ++locoStops;
                ASSERT_EQ(toBeSent(t4.busLine, t4.address) & 0x1F, 0)
                    << "seed " << seed << " at step " << step << ": the stop of the loco on byte " << t4.address
                    << " was not sent to the station (" << before << " before)\n" << dump(rig);
            }
        }
        signals.observe(external, targeted);
        owners.observe(statesBefore);
        if (step >= traceFrom)
            std::cerr << "step " << step << ": action " << action << ", route " << route << ", block " << block
                      << ", signal " << signal << "\n" << dump(rig);
        ASSERT_EQ(holdFaults() + guardedSignals(false, false)
                      + stationFaults() + requestFaults() + releases.after(rig.layout) + holdEndFaults() + waitFaults()
                      // A step in which only the layout changed: a train, a turnout's report.
                      + ((action >= 81 && action < 85) || (action >= 86 && action < 120)
                             ? heldSignals.after(rig.layout, toBeSent) : std::string()),
                  "")
            << "seed " << seed << ", after action " << action << " on route " << route << ", block " << block
            << ", signal " << signal << " at step " << step << "\n" << dump(rig);
        for (int c = pick(1, 3); c > 0; --c) {
            std::array<int, kRoutes + 1> before {};
            for (int r = 1; r <= kRoutes; ++r)
                before[size_t(r)] = rig.state(r);
            const size_t timed = rig.runner.timedReleases().size();
            releases.before(rig.layout);
            holdEnds.before(rig.layout);
            heldSignals.before(rig.layout, toBeSent);
            waitWatch.before(rig.layout, rig.clock.nowMs());
            deskLaneFull = laneFull();
            rig.routeCycle();
            // The signal batch clears no signal held at stop for a loco or a route, as a click
            // without Shift does not (a partner may still follow its signal to stop).
            auto proceed = [&](int n) {
                const diagram::Signal &sg = rig.layout.signals[size_t(n)];
                return diagram::signalShowsProceed(sg.type, sg.inverted != 0, sg.aspect);
            };
            std::vector<int> heldAtStop;
            for (int n = 1; n <= kSignals; ++n)
                if (!rig.layout.signals[size_t(n)].requestLoco.empty() && !proceed(n))
                    heldAtStop.push_back(n);
            const SwitchBatch batchBefore = rig.outputs.signals.batch();
            std::vector<bool> proceedBefore(kSignals + 1);
            for (int n = 1; n <= kSignals; ++n)
                proceedBefore[size_t(n)] = proceed(n);
            rig.outputs.signals.SwitchAllSignalsStep();
            // The batch's stop reaches every signal it visits, held or not (the toggle stops what
            // showed proceed).
            if (const int visited = rig.outputs.signals.batch().next - 1;
                batchBefore.active && visited >= 1 && visited <= kSignals && visited >= batchBefore.next
                && rig.layout.signals[size_t(visited)].firstPart > 0
                && (batchBefore.mode == 0 || (batchBefore.mode == 2 && proceedBefore[size_t(visited)])))
                ASSERT_EQ(stopSent(visited, "the signal batch", proceedBefore[size_t(visited)]), "") << "seed " << seed << " after step " << step << "\n"
                                                                     << dump(rig);
            for (const int n : heldAtStop)
                EXPECT_FALSE(proceed(n)) << "seed " << seed << ", after step " << step << ": the signal batch cleared signal "
                                         << n << " held for '" << rig.layout.signals[size_t(n)].requestLoco << "'\n"
                                         << dump(rig);
            if (::testing::Test::HasFailure())
                return;
            rig.outputs.turnouts.SwitchAllTurnoutsStep();
            // Writes still queued go out before the check: an older write of a byte sent after a
            // newer one was queued shows its value for a frame until the newer one follows.
            rig.drain();
            rig.tick(pick(0, 700));
            answerTurntable();
            pollWhileUnshown();
            if (rig.runner.timedReleases().size() < timed)
                ++timedReleases;
            for (int r = 1; r <= kRoutes; ++r) {
                if (!isSet(before[size_t(r)]) && isSet(rig.state(r)))
                    ++sets;
                if (before[size_t(r)] == RouteRequestedManual && rig.state(r) == RouteIdle)
                    ++refusals;
                if ((before[size_t(r)] == 1 || before[size_t(r)] == 2) && (rig.state(r) == 3 || rig.state(r) == 4))
                    for (const auto &e : rig.checkList(r))
                        if (e.kind == diagram::KindBlock && rig.blockState(e.element) == 5)
                            ++detectedPasses;
            }
            signals.observe(false, 0);
            owners.observe(before);
            if (step >= traceFrom)
                std::cerr << "cycle after step " << step << "\n" << dump(rig);
            ASSERT_EQ(holdFaults()
                          + guardedSignals(nothingWaits()) + stationFaults() + requestFaults()
                          + releases.after(rig.layout) + holdEndFaults() + heldSignals.after(rig.layout, toBeSent)
                          + waitFaults(),
                      "")
                << "seed " << seed << ", in a cycle after step " << step << "\n" << dump(rig);
            // Now and then a train enters a block of a route whose check passed in this cycle,
            // before the route throws its turnouts.
            if (pick(0, 7) == 0 && enterDuringActivation([&](int n) { return !holding(before[size_t(n)]); }))
                ++enteredDuringActivation;
        }
        for (const std::string &line : rig.desk.log)
            if (line.find("<1475>") != std::string::npos)
                ++held;
        // Refusals the gate told (route elements, batches, clicks).
        for (const auto *log : {&rig.desk.log, &rig.host.operationLog})
            for (const std::string &line : *log)
                if (line.find("<78") != std::string::npos)
                    ++gateRefusals;
        // Coupled turnouts held back from following their partner.
        for (const std::string &line : rig.desk.log)
            if (line.find("<770>") != std::string::npos)
                ++followRefusals;
        if (step % 250 == 249) {
            probeStep = step;
            liveness();
            if (::testing::Test::HasFailure())
                return;
        }
        if (step % 2000 == 1999) {
            probeStep = step;
            comeToRest();
            if (::testing::Test::HasFailure())
                return;
        }
        // The recorders would otherwise grow with every step.
        rig.drawer.calls.clear();
        rig.host.netMessages.clear();
        rig.host.operationLog.clear();
        rig.desk.log.clear();
        rig.desk.net.clear();
        rig.reporter.busLog.clear();
        rig.reporter.logLines.clear();
        rig.reporter.netMessages.clear();
        rig.reporter.messages.clear();
        // The bytes the link sent, which the run reads from the bus instead (emptied in place:
        // the next step fills them again).
        for (auto &[path, peer] : rig.peers) {
            std::lock_guard lock(peer->mutex);
            peer->received.clear();
        }
        deskLogSeen = routeLogSeen = waitLogSeen = 0;
    }
    std::fprintf(stderr,
                 "sets %d refusals %d detected %d timed %d held %d gate %d full %d bytes %d/%d follow %d entered %d %s "
                 "probes %d/%d/%d release waits %d/%d loco %d/%d rests %d signal holds %d lost %d\n",
                 sets, refusals, detectedPasses, timedReleases, held, gateRefusals, fullLanes, clientWrites, clientRefusals,
                 followRefusals, enteredDuringActivation, holds.text().c_str(), probes, pairProbes, releaseWaits,
                 waitsTakenBack, waitWatch.refusals(), locoWrites, locoStops, rests, signalHolds, lost);
    if (kSteps < 100000)
        return;
    // The run exercised what it is meant to: both outcomes of the check, checks passing over
    // a block the requester's loco stands in, timed releases, and signals held at stop.
    // Route 5 calls route 1 and is set only together with it: fewer sets than checks passed.
    // (Routes take steps also while a lane is full; trains entering a route's blocks while it
    // is being set make it give up where it would throw a turnout under them, and blocks the
    // timetable's sequences hold keep routes back, and a route's signal waits for the feedback
    // of turnout 1, which comes as the run reports it; a guard held at stop is shared, so more
    // checks pass and their routes keep others back; route 6 takes the blocks of routes 1 and
    // 3 at once and P1 guards the blocks of routes 1, 3 and 4: the default seed sets 214.)
    // (Lost writes hold routes back until their resends are shown: a run with losses sets fewer
    // and releases fewer: 131 sets at the least over seeds 1..140.)
    EXPECT_GT(sets, losses ? 120 : 180);
    EXPECT_GT(refusals, 1000);
    EXPECT_GT(detectedPasses, 20);
    // (The default seed's run meets 40 timed releases since signals into a block another route
    // holds go back to stop at a release and trains leave their blocks before a liveness probe;
    // other seeds meet 70 and more.)
    EXPECT_GT(timedReleases, losses ? 20 : 30);
    EXPECT_GT(held, 50);
    EXPECT_GT(gateRefusals, 50);
    EXPECT_GT(clientWrites, 1000);
    EXPECT_GT(clientRefusals, 50);
    EXPECT_GT(followRefusals, 20);
    // The timetable's BA granted and refused, WA held turnouts, and MZ gave back blocks of a
    // sequence that held some as well as ran for one that held none (the default seed: BA
    // 447/753, WA 115, MZ 34/498, 34 blocks freed).
    EXPECT_GT(holds.requestsGranted, 300);
    EXPECT_GT(holds.requestsRefused, 300);
    EXPECT_GT(holds.turnoutsHeld, 50);
    EXPECT_GT(holds.giveBacksHolding, losses ? 10 : 20);
    EXPECT_GT(holds.giveBacksEmpty, 100);
    EXPECT_GT(holds.blocksGivenBack, losses ? 10 : 20);
    // Routes were probed alone and in pairs (the default seed: 144 and 8).
    EXPECT_GT(probes, 50);
    EXPECT_GT(pairProbes, 3);
    EXPECT_GT(releaseWaits, 10); // the loco's line met its route's release
    // A route element's wait for a release was taken back and met again (the default seed: 25).
    EXPECT_GT(waitsTakenBack, 10);
}

TEST(RouteInterlocking, RandomRequestsReleasesAndOccupancyNeverShareAReservation)
{
    randomRouteRun(20240611);
}

// The same with an interface that loses a stop or a throw now and then: each is sent again
// until the station shows it, judged again at its sending.
TEST(RouteInterlocking, RandomRunWithLostWritesNeverSharesAReservation)
{
    randomRouteRun(20240612);
}

