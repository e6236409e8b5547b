#include "FakeStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace buslink;
using namespace buslink::test;

TEST(StationStart, ProbesFrameSizeAndFirmwareThenRequestsAFrame)
{
    for (int size : {322, 418}) {
        StationRig rig(size, false);
        rig.link.OpenAllSerialPorts();
        SCOPED_TRACE(size);
        EXPECT_EQ(rig.peer(1).received, (std::vector<uint8_t>{0x78, 0xC3, 0x81, 0x78, 0xC3}));
        EXPECT_EQ(rig.peer(1).openedBaud, 230400);
        EXPECT_EQ(rig.link.frameSize(), size);
        EXPECT_EQ(rig.link.expectedAnswerLength(), size);
        EXPECT_EQ(rig.link.firmwareVersion(), "2.05");
        EXPECT_TRUE(rig.link.stationPresent());
        EXPECT_EQ(rig.link.stationPort(), 1);
        EXPECT_EQ(rig.link.portState(1).state, PortOpen);
    }
}

TEST(StationStart, WrongSizeLeavesFrameSizeUnsetAndTimeOutReopens)
{
    StationRig rig(300, false);
    int64_t start = rig.clock.nowMs();
    rig.link.OpenAllSerialPorts();
    EXPECT_EQ(rig.clock.nowMs() - start, 800);   // four waits of 200 ms with the extra wait
    EXPECT_EQ(rig.link.frameSize(), 0);
    EXPECT_EQ(rig.link.expectedAnswerLength(), 0);
    // The time-out counts from the start's last frame request: 350 ms later the ports are
    // reopened.
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.peer(1).opens, 1);
    rig.clock.advance(150);   // the request went out 200 ms before the start ended
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.peer(1).opens, 1);
    rig.clock.advance(1);
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.peer(1).opens, 2);
    EXPECT_EQ(rig.link.portState(1).state, PortNoAnswer);
    EXPECT_EQ(rig.link.frameSize(), 0);
    // From then on every 350 ms after the reopening.
    rig.clock.advance(350);
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.peer(1).opens, 2);
    rig.clock.advance(1);
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.peer(1).opens, 3);
    EXPECT_EQ(rig.link.portState(1).state, PortNoAnswer);
}

TEST(StationPass, FrameUpdatesBothBusLinesAndReportsPowerAndFormat)
{
    StationRig rig(418);
    rig.evaluator.changes.clear();
    rig.reporter.messages.clear();
    rig.station.sx[5] = 0x21;          // bus 0, address 5
    rig.station.sx[113 + 7] = 0x42;    // bus 1, address 7
    rig.station.sx[110] = 0x04;        // system format
    rig.station.sx[112] = 1;           // power on
    rig.link.PollSerialPorts();        // the frame asked for after the first one
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.image().get(0, 5), 0x21);
    EXPECT_EQ(rig.link.image().get(1, 7), 0x42);
    EXPECT_EQ(rig.link.systemFormat(), 4);
    EXPECT_TRUE(rig.link.stationPowerFlag());
    EXPECT_EQ(rig.evaluator.changes, (std::vector<Change>{{0, 5, 0, 0x21}, {1, 7, 0, 0x42}, {0, 110, 0, 4}}));
    // The power report is posted once, when it changes.
    EXPECT_EQ(rig.reporter.messages, (std::vector<std::pair<int, int>>{{0, 15}, {0, 8}}));
    EXPECT_EQ(rig.link.portState(1).state, PortAnswering);
}

TEST(StationPass, FramesOfBothSizesAreSplitIntoSlotTablesAndSxData)
{
    for (int size : {322, 418}) {
        StationRig rig(size);
        rig.station.sx[0] = 0x99;
        rig.station.sx[113 + 111] = 0x77;   // bus 1, address 111, the last SX byte used
        rig.station.slots[0][size_t(slotByte(3, 2))] = 0x15;
        rig.station.slots[1][size_t(slotByte(4, 5))] = 0x33;
        rig.link.PollSerialPorts();   // the frame asked for before the change
        rig.link.PollSerialPorts();
        SCOPED_TRACE(size);
        EXPECT_EQ(rig.link.image().get(0, 0), 0x99);
        EXPECT_EQ(rig.link.image().get(1, 111), 0x77);
        EXPECT_EQ(rig.link.currentSlotTable(0)[size_t(slotByte(3, 2))], 0x15);
        EXPECT_EQ(rig.link.currentSlotTable(1)[size_t(slotByte(4, 5))], size == 418 ? 0x33 : 0);
    }
}

TEST(StationPass, CommandGoesOutBeforeTheQueuedBusWrite)
{
    StationRig rig;
    OrbaCommandEntry e;
    e.code = 3;
    e.slot = 4;
    e.value = 12;
    rig.link.queueOrbaCommand(e);
    BusLinkTestAccess::queueWrite(rig.link, BusWrite{0, 30, 0x81, 6});
    rig.link.SendQueuedBusWrite();   // the station's write stays queued
    EXPECT_EQ(rig.link.writeQueue().size(), 1u);
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.peer(1).take(), (std::vector<uint8_t>{0x79, 3, 4, 12, 12}));
    rig.link.PollSerialPorts();      // answer -> frame request
    EXPECT_EQ(rig.peer(1).take(), (std::vector<uint8_t>{0x78, 0xC3}));
    rig.link.PollSerialPorts();      // frame -> the bus write
    EXPECT_EQ(rig.peer(1).take(), (std::vector<uint8_t>{0x00, 0x80 + 30, 0x81}));
    EXPECT_TRUE(rig.link.writeQueue().empty());
    auto &t = rig.reporter.traceLines;
    auto dashes = std::find(t.begin(), t.end(), std::string(74, '-'));
    ASSERT_NE(dashes, t.end());
    ASSERT_NE(dashes + 1, t.end());
    EXPECT_NE(dashes[1].find(" -  Zum Bus.   Com: 1, Bus: 0, Adr: 030, Daten: 10000001"), std::string::npos);
    // The frame still shows the old byte: held back by the echo lock, traced with the image's value.
    EXPECT_NE(t.back().find(" -  Vom Bus.   Com: 1, Bus: 0, Adr: 030, Daten: 10000001"), std::string::npos);
    EXPECT_EQ(rig.link.image().get(0, 30), 0x81);
}

// The locked byte is skipped, the rest of the frame is taken: a flood of writes to low
// addresses never hides the bytes above them.
TEST(StationPass, EchoLockedDifferenceIsSkippedAndKeepsTheWrite)
{
    StationRig rig;
    BusLinkTestAccess::queueWrite(rig.link, BusWrite{0, 20, 0x0F, 6});
    rig.clock.advance(100);
    rig.station.silent = true;   // the station has not taken the write yet
    rig.station.sx[20] = 0;
    rig.station.sx[21] = 5;
    rig.peer(1).toDesk.clear();   // the frame asked for earlier is replaced by this one
    rig.peer(1).say(rig.station.frame());
    rig.evaluator.changes.clear();
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.image().get(0, 20), 0x0F);
    EXPECT_EQ(rig.link.image().get(0, 21), 5);    // the pass went on past address 20
    // The locked byte is not evaluated from the frame; the write sent is, against the image
    // that holds it already (nothing changes).
    EXPECT_EQ(rig.evaluator.changes, (std::vector<Change>{{0, 20, 0x0F, 0x0F}, {0, 21, 0, 5}}));
    EXPECT_EQ(rig.peer(1).take(), (std::vector<uint8_t>{0x00, 0x80 + 20, 0x0F}));   // sent first
}

TEST(StationPass, RegistersAreNeverEchoLocked)
{
    StationRig rig;
    BusLinkTestAccess::queueWrite(rig.link, BusWrite{0, 104, 1, 0});
    rig.link.PollSerialPorts();   // frame: register differs but is taken, and the write goes out
    EXPECT_EQ(rig.link.image().get(0, 104), 0);
    EXPECT_EQ(rig.peer(1).take(), (std::vector<uint8_t>{0x00, 0x80 + 104, 1}));
}

TEST(StationPass, PcInterfaceWriteAtTheHeadDoesNotStallTheStation)
{
    StationRig rig;
    rig.mapLine(2, 3, kRowStandard);
    rig.link.OpenAllSerialPorts();
    rig.link.PollSerialPorts();
    rig.peer(1).take();
    BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, 9, 1, 6});
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.peer(1).take(), (std::vector<uint8_t>{0x78, 0xC3}));
    rig.link.SendQueuedBusWrite();
    EXPECT_TRUE(rig.link.writeQueue().empty());
}

TEST(StationPass, SilentStationIsReopenedAfter350ms)
{
    StationRig rig;
    rig.station.silent = true;
    rig.link.PollSerialPorts();   // nothing waiting after the request
    rig.clock.advance(350);
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.peer(1).opens, 1);
    rig.clock.advance(1);
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.peer(1).opens, 2);
    EXPECT_EQ(rig.link.portState(1).state, PortNoAnswer);
    rig.station.silent = false;
    rig.station.sx[3] = 3;
    rig.peer(1).say(rig.station.frame());
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.portState(1).state, PortAnswering);
    EXPECT_EQ(rig.link.image().get(0, 3), 3);
}

TEST(StationPass, UnpluggedStationIsRetriedUntilItIsBack)
{
    StationRig rig;
    rig.peer(1).writeFails = true;
    rig.peer(1).toDesk.clear();
    rig.peer(1).say(rig.station.frame());
    rig.link.PollSerialPorts();   // frame read, the next request fails: device gone
    EXPECT_EQ(rig.link.portState(1).state, PortOpenFailed);
    EXPECT_FALSE(rig.peer(1).open);
    rig.peer(1).writeFails = false;
    rig.peer(1).openFails = true;
    rig.clock.advance(999);
    rig.link.PollSerialPorts();   // not due yet
    rig.clock.advance(1);
    rig.link.PollSerialPorts();   // tried: still gone
    EXPECT_EQ(rig.link.portState(1).state, PortOpenFailed);
    EXPECT_EQ(rig.peer(1).opens, 1);
    rig.peer(1).openFails = false;
    rig.peer(1).toDesk.clear();
    rig.clock.advance(1000);
    rig.station.sx[7] = 7;
    rig.link.PollSerialPorts();   // reopened with the station start; its first frame is taken
    EXPECT_EQ(rig.peer(1).opens, 2);
    EXPECT_EQ(rig.link.portState(1).state, PortAnswering);
    EXPECT_EQ(rig.link.image().get(0, 7), 7);
}

TEST(StationPass, GarbageAndCutFramesNeverBreakTheLink)
{
    StationRig rig;
    std::mt19937 rng(7);
    rig.station.silent = true;
    for (int round = 0; round < 200; ++round) {
        auto f = rig.station.frame();
        int kind = int(rng() % 3);
        if (kind == 0)
            f.resize(rng() % f.size());                 // cut frame
        else if (kind == 1)
            for (auto &b : f)
                b = uint8_t(rng());                     // random frame of the right size
        else
            f.resize(rng() % 600, uint8_t(rng()));      // random length
        rig.peer(1).say(f);
        rig.link.PollSerialPorts();
        rig.clock.advance(int(rng() % 400));
        if (rig.link.expectedAnswerLength() == 1 && !rig.peer(1).toDesk.empty())
            rig.peer(1).toDesk.clear();
    }
    rig.station.silent = false;
    rig.peer(1).toDesk.clear();
    rig.clock.advance(400);
    rig.link.PollSerialPorts();   // time-out: reopened and answering again
    rig.station.sx[50] = 0x50;
    for (int i = 0; i < 6; ++i)
        rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.portState(1).state, PortAnswering);
    EXPECT_EQ(rig.link.image().get(0, 50), 0x50);
}

TEST(StationPower, SwitchAsksForTheOppositeOfTheReportedPower)
{
    using Request = BusLink::PowerRequest;
    struct Case {
        bool station;
        bool reportedOn;
        bool button;
        int value;
        Request request = Request::Toggle;
    };
    // Off (the emergency stop and the exit) switches off whatever was reported.
    const Case cases[] = {{true, true, false, 0},  {true, false, false, 128},
                          {false, false, false, 0}, {false, false, true, 128},
                          {true, false, true, 0, Request::Off}, {true, true, true, 0, Request::Off},
                          {false, false, true, 0, Request::Off}};
    for (const auto &c : cases) {
        StationRig rig(418, c.station);
        rig.link.setStationPowerFlag(c.reportedOn);
        rig.reporter.powerButton = c.button;
        rig.link.SwitchStationPower(true, c.request);
        SCOPED_TRACE(c.value + c.station * 1000);
        auto q = rig.link.writeQueue().snapshot();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].line, 0);
        EXPECT_EQ(q[0].address, 127);
        EXPECT_EQ(q[0].value, c.value);
        EXPECT_EQ(q[0].originTag, 6);
        EXPECT_EQ(rig.link.image().get(0, 127), c.value);
        EXPECT_EQ(rig.link.lineLocks().get(0, 127), rig.clock.nowMs() + 200);
        EXPECT_EQ(rig.reporter.powerButton, c.value == 128);
        EXPECT_EQ(rig.reporter.logLines.back(), c.value ? "T130T220" : "T130T221");
        EXPECT_EQ(rig.reporter.netMessages.back(), (std::vector<int>{'Z', c.value, c.value, 0, 0}));
        EXPECT_NE(rig.reporter.traceLines.back().find(c.value ? " -  Klick --> ZE ein" : " -  Klick --> ZE aus"),
                  std::string::npos);
        EXPECT_TRUE(rig.evaluator.changes.empty() || !c.station);
    }
}

TEST(StationPower, ReportedPowerFollowsTheStation)
{
    StationRig rig;
    rig.link.setStationPowerFlag(false);
    rig.link.SwitchStationPower(false);
    rig.cycle();   // the write goes out and the station takes it
    rig.station.sx[9] = 1;   // a change lets the frame report the power byte
    rig.cycle();
    EXPECT_TRUE(rig.link.stationPowerFlag());
    EXPECT_EQ(rig.reporter.messages.back(), (std::pair<int, int>{0, 15}));
    EXPECT_TRUE(rig.reporter.netMessages.empty());
}

namespace {
using RegisterWrite = std::pair<int, int>;

std::vector<RegisterWrite> registerWrites(const FakeStation &station)
{
    return station.writesTo(0, 104, 106);
}
} // namespace

TEST(RegisterHandshake, WritesAndWaitsInOrder)
{
    StationRig rig;
    rig.station.clock = &rig.clock;
    rig.reporter.messages.clear();
    // The station confirms what is written to its registers.
    EXPECT_EQ(rig.link.RunStationRegisterHandshake(), BusLink::HandshakeResult::Done);
    EXPECT_EQ(registerWrites(rig.station),
              (std::vector<RegisterWrite>{{106, 32}, {104, 1}, {105, 1}, {106, 160}, {104, 0}, {105, 0}, {106, 0}}));
    EXPECT_TRUE(rig.link.writeQueue().empty());
    EXPECT_TRUE(rig.reporter.messages.empty()) << "the format comes with the station's next frame";
}

TEST(RegisterHandshake, AStationThatDoesNotConfirmGetsItsRegistersResetAfterOneSecond)
{
    StationRig rig;
    rig.station.clock = &rig.clock;
    rig.station.ignoresRegisters = true;
    rig.reporter.messages.clear();
    const int64_t start = rig.clock.nowMs();
    EXPECT_EQ(rig.link.RunStationRegisterHandshake(), BusLink::HandshakeResult::GaveUp);
    EXPECT_GE(rig.clock.nowMs() - start, 1000);
    EXPECT_LT(rig.clock.nowMs() - start, 1100);
    EXPECT_EQ(rig.reporter.messages, (std::vector<std::pair<int, int>>{{0, DeskMsgSystemFormat}}));
    // The resets go out with the next frames, after what was queued before them.
    for (int i = 0; i < 20 && !rig.link.writeQueue().empty(); ++i)
        rig.cycle();
    EXPECT_EQ(registerWrites(rig.station),
              (std::vector<RegisterWrite>{{106, 32}, {104, 1}, {105, 1}, {104, 0}, {105, 0}, {106, 0}}));
}

TEST(RegisterHandshake, AStationThatFallsSilentGetsTheResetsQueuedForWhenItAnswersAgain)
{
    StationRig rig;
    rig.station.silent = true;
    rig.reporter.messages.clear();
    const int64_t start = rig.clock.nowMs();
    EXPECT_EQ(rig.link.RunStationRegisterHandshake(), BusLink::HandshakeResult::GaveUp);
    EXPECT_GE(rig.clock.nowMs() - start, 1000);
    EXPECT_EQ(std::count(rig.reporter.messages.begin(), rig.reporter.messages.end(),
                         std::pair<int, int>{0, DeskMsgSystemFormat}),
              1);
    // What the station did not take yet waits in the queue, the three resets last.
    std::vector<RegisterWrite> queued;
    for (const BusWrite &w : rig.link.writeQueue().snapshot())
        queued.emplace_back(w.address, w.value);
    ASSERT_GE(queued.size(), 3u);
    EXPECT_EQ(std::vector<RegisterWrite>(queued.end() - 3, queued.end()),
              (std::vector<RegisterWrite>{{104, 0}, {105, 0}, {106, 0}}));
}

TEST(RegisterHandshake, AStopRequestResetsTheRegistersAtTheNextWait)
{
    StationRig rig;
    rig.reporter.messages.clear();
    const int64_t start = rig.clock.nowMs();
    EXPECT_EQ(rig.link.RunStationRegisterHandshake([] { return true; }), BusLink::HandshakeResult::GaveUp);
    EXPECT_LT(rig.clock.nowMs() - start, 10);
    std::vector<RegisterWrite> queued;
    for (const BusWrite &w : rig.link.writeQueue().snapshot())
        queued.emplace_back(w.address, w.value);
    // The resets replace the register writes still waiting and go out in the order they were
    // queued: nothing half set goes out.
    EXPECT_EQ(queued, (std::vector<RegisterWrite>{{104, 0}, {105, 0}, {106, 0}}));
    EXPECT_EQ(rig.reporter.messages, (std::vector<std::pair<int, int>>{{0, DeskMsgSystemFormat}}));
}

TEST(RegisterHandshake, NothingIsWrittenWhenLineZeroIsNotOnTheStation)
{
    auto expectNothing = [](LinkRig &rig) {
        rig.reporter.messages.clear();
        const int64_t start = rig.clock.nowMs();
        EXPECT_EQ(rig.link.RunStationRegisterHandshake(), BusLink::HandshakeResult::NotOnStation);
        EXPECT_EQ(rig.clock.nowMs(), start);
        EXPECT_TRUE(rig.link.writeQueue().empty());
        EXPECT_TRUE(rig.reporter.messages.empty());
    };
    LinkRig alone;   // line 0 on a PC interface, no station anywhere
    alone.mapLine(0, 2, kRowStandard);
    alone.link.OpenAllSerialPorts();
    expectNothing(alone);

    StationRig beside(418, false);   // the station serves line 1 only
    beside.mapLine(0, 2, kRowStandard);
    beside.openAndAnswer();
    ASSERT_TRUE(beside.link.stationPresent());
    expectNothing(beside);
}

TEST(StationPass, PowerChangeAloneIsReportedOnce)
{
    StationRig rig;
    rig.reporter.messages.clear();
    rig.station.sx[112] = 0x80;   // switched on at the station, nothing else changed
    rig.cycle();
    EXPECT_TRUE(rig.link.stationPowerFlag());
    EXPECT_EQ(rig.reporter.messages, (std::vector<std::pair<int, int>>{{0, 15}}));
    rig.cycle();
    EXPECT_EQ(rig.reporter.messages.size(), 1u);   // no repeat while it stays on
    rig.station.sx[112] = 0;
    rig.cycle();
    EXPECT_FALSE(rig.link.stationPowerFlag());
    EXPECT_EQ(rig.reporter.messages.back(), (std::pair<int, int>{0, 14}));
    // The next switch asks for power on again.
    rig.link.SwitchStationPower(false);
    EXPECT_EQ(rig.link.writeQueue().snapshot().back().value, 128);
}

// The start-up's switch asks for power on, also when the station already reports it on.
TEST(StationPower, PowerOnRequestNeverSwitchesOff)
{
    StationRig rig;
    rig.station.sx[112] = 0x80;
    rig.cycle();
    ASSERT_TRUE(rig.link.stationPowerFlag());
    rig.link.SwitchStationPower(true, BusLink::PowerRequest::On);
    ASSERT_EQ(rig.link.writeQueue().size(), 1u);
    EXPECT_EQ(rig.link.writeQueue().snapshot()[0].value, 128);
    EXPECT_TRUE(rig.reporter.powerButton);
    EXPECT_EQ(rig.reporter.logLines.back(), "T130T220");
}

// A station that ignores a power write keeps reporting off; once the write's lock has run
// out, the next frame sets the button back, though the station's report never changed.
TEST(StationPower, ButtonFollowsEveryFrameWhenTheStationIgnoresTheWrite)
{
    StationRig rig;
    rig.station.sx[112] = 0;
    rig.cycle();
    ASSERT_FALSE(rig.link.stationPowerFlag());
    rig.reporter.messages.clear();
    rig.link.SwitchStationPower(true);   // the operator presses the button: power on
    ASSERT_TRUE(rig.reporter.powerButton);
    rig.cycle();   // the write goes out; the frame before it still says off: held back
    rig.station.sx[112] = 0;   // the station ignored it
    rig.cycle();
    EXPECT_TRUE(rig.reporter.powerButton);   // within 200 ms of the write: held back
    rig.clock.advance(250);
    rig.cycle();
    EXPECT_FALSE(rig.reporter.powerButton);
    EXPECT_EQ(rig.reporter.messages.back(), (std::pair<int, int>{0, 14}));
    const size_t posted = rig.reporter.messages.size();
    rig.cycle();
    EXPECT_EQ(rig.reporter.messages.size(), posted);   // no repeat while button and report agree
}

// A write queued before the first frame goes out after it; its answer may take a moment. The
// station is not taken as silent meanwhile: its time-out counts from the last frame request
// of the start, not from the first request 600 ms before.
TEST(StationStart, WriteAfterTheFirstFrameDoesNotTimeTheStationOut)
{
    StationRig rig(418, false);
    rig.link.OpenAllSerialPorts();   // the start's last frame is waiting
    BusLinkTestAccess::queueWrite(rig.link, BusWrite{0, 30, 1, 6});
    rig.station.silent = true;       // the answer is late
    rig.link.PollSerialPorts();      // frame taken, the write sent
    EXPECT_EQ(rig.link.expectedAnswerLength(), 1);
    rig.link.PollSerialPorts();      // no answer yet
    EXPECT_EQ(rig.peer(1).opens, 1);
    EXPECT_EQ(rig.link.expectedAnswerLength(), 1);
}

TEST(StationStart, StationStaysKnownWhenAPcInterfaceOpensAfterIt)
{
    StationRig rig(418, false);
    rig.station.sx[110] = 11;
    rig.mapLine(2, 3, kRowStandard);
    rig.link.OpenAllSerialPorts();
    EXPECT_TRUE(rig.link.stationPresent());
    EXPECT_EQ(rig.link.stationPort(), 1);
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.RegisterOrbaLoco(3, 2, 1, "A", 0), 32);   // asks the station's port, not the PC's
}

TEST(StationPass, AnswerLostBeforeAReopeningIsNotTakenForALaterOne)
{
    StationRig rig;
    rig.link.setStationTimeout(350);
    OrbaCommandEntry logOn;
    logOn.code = 1;
    logOn.owner = 1;
    rig.link.queueOrbaCommand(logOn);
    rig.station.silent = true;
    rig.link.PollSerialPorts();   // frame -> log-on sent, no answer comes
    EXPECT_EQ(rig.link.pendingAnswers().size(), 1u);
    rig.clock.advance(351);
    rig.station.silent = false;
    rig.link.PollSerialPorts();   // time-out: reopened
    EXPECT_EQ(rig.peer(1).opens, 2);
    EXPECT_TRUE(rig.link.pendingAnswers().empty());
}

TEST(StationPass, WritesForAVanishedStationDoNotHoldUpTheOtherPorts)
{
    StationRig rig;
    rig.mapLine(2, 3, kRowStandard);
    rig.link.OpenAllSerialPorts();
    rig.link.PollSerialPorts();
    rig.peer(1).writeFails = true;
    rig.peer(1).toDesk.clear();
    rig.peer(1).say(rig.station.frame());
    rig.link.PollSerialPorts();   // the next frame request fails: the station is gone
    ASSERT_EQ(rig.link.portState(1).state, PortOpenFailed);
    rig.peer(3).take();
    BusLinkTestAccess::queueWrite(rig.link, BusWrite{0, 30, 1, 6});
    BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, 9, 1, 6});
    rig.link.SendQueuedBusWrite();
    rig.link.SendQueuedBusWrite();
    EXPECT_TRUE(rig.link.writeQueue().empty());
    EXPECT_EQ(rig.peer(3).take(), (std::vector<uint8_t>{0x80 + 9, 1}));
    EXPECT_EQ(rig.link.image().get(0, 30), 1);   // the producer's image stays
}
