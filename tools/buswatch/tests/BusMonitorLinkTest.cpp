/*
 * Runs the link against a fake station on a fake clock and checks the bytes it sends, the messages
 * it reports and the state it leaves. A command test typically starts the rig, posts a request,
 * runs cycles until the station has the command and then compares. Slot commands begin with 0x79,
 * followed by the kind, the slot and a value that appears twice; a registration carries the
 * address and format instead. The last test covers RequestGate alone, without a link.
 */
#include "LinkRig.h"

#include "buswatch/RequestGate.h"

#include <gtest/gtest.h>

using namespace buswatch;
using namespace buswatch::test;
using buslink::slotByte;

namespace {
std::vector<uint8_t> bytes(std::initializer_list<int> list)
{
    std::vector<uint8_t> v;
    for (int b : list)
        v.push_back(uint8_t(b));
    return v;
}
} // namespace

TEST(BusMonitorLink, StartSequenceReadsIdentityAndFrameSize)
{
    for (int size : {kSmallFrame, kLargeFrame}) {
        LinkRig rig(size);
        // One cycle covers the start sequence, up to the 0xC3 that asks for an image.
        rig.cycles(1);
        EXPECT_EQ(rig.state.frameLength, size);
        EXPECT_EQ(rig.observer.identity, "2.05");   // bytes 5 and 4 of the identity answer
        EXPECT_EQ(rig.peer().received, bytes({0x81, 0x78, 0xC3}));
    }
}

TEST(BusMonitorLink, FrameOfAWrongSizeRepeatsTheStartSequence)
{
    LinkRig rig;
    // 300 is neither of the two known sizes, so each cycle reports no answer and leaves
    // frameLength at 0, and the next one starts over.
    rig.station.frameSize = 300;
    rig.cycles(3);
    EXPECT_EQ(rig.state.frameLength, 0);
    EXPECT_EQ(rig.observer.count(CodeNoAnswer), 3);
    rig.station.frameSize = kLargeFrame;
    rig.cycles(1);
    EXPECT_EQ(rig.state.frameLength, kLargeFrame);
}

TEST(BusMonitorLink, FrameIsStoredInTheMonitorsOrder)
{
    for (int size : {kSmallFrame, kLargeFrame}) {
        LinkRig rig(size);
        rig.station.sx[7] = 0x55;
        // The station puts bus 1 right behind the 113 bytes of bus 0, the last of which, 112, is
        // the power byte; the image has its own offsets for both.
        rig.station.sx[113 + 9] = 0xAA;
        rig.station.sx[112] = 1;
        rig.station.slots[0][0] = 4;
        rig.station.slots[0][95] = 0x33;
        rig.station.slots[1][0] = 7;
        rig.started();
        EXPECT_EQ(rig.state.imageByte(7), 0x55);
        EXPECT_EQ(rig.state.imageByte(sxOffset(1, 9)), 0xAA);
        EXPECT_EQ(rig.state.imageByte(kPowerOffset), 1);
        EXPECT_EQ(rig.state.imageByte(kTable0Offset), 4);
        EXPECT_EQ(rig.state.imageByte(kTable0Offset + 95), 0x33);
        // The small frame brings no second loco table, so that area stays 0.
        EXPECT_EQ(rig.state.imageByte(kTable1Offset), size == kLargeFrame ? 7 : 0);
    }
}

TEST(BusMonitorLink, FirstChangeOfEachLocoTableIsReported)
{
    LinkRig rig;
    rig.started();
    // Reports from the start would otherwise mix with the two expected ones.
    rig.observer.messages.clear();
    rig.station.slots[0][slotByte(ColSpeed, 2)] = 9;
    rig.station.slots[0][slotByte(ColSpeed, 5)] = 9;
    rig.station.slots[1][5] = 1;
    rig.cycles(2);
    // Slots 2 and 5 change in the same column, but just the lower offset is reported: 16 * 3 + 2 =
    // 50 into the table. The second table gets a message of its own.
    EXPECT_EQ(rig.observer.messages,
              (std::vector<std::pair<int, int>>{{CodeTable0Changed, kTable0Offset + 16 * 3 + 2}, {CodeTable1Changed, kTable1Offset + 5}}));
}

TEST(BusMonitorLink, RegistrationAnswerIsCheckedAgainstTheSlotCount)
{
    struct Case {
        int frame;
        uint8_t answer;
        int code;
    };
    // A small frame has 16 slots and a large one 32, so 15 and 31 are the last valid answers and
    // the next number counts as a refusal.
    for (Case c : {Case{kSmallFrame, 15, CodeRegistered}, Case{kSmallFrame, 16, CodeRegisterRefused},
                   Case{kLargeFrame, 31, CodeRegistered}, Case{kLargeFrame, 32, CodeRegisterRefused}}) {
        LinkRig rig(c.frame);
        rig.started();
        rig.station.nextSlotAnswer = c.answer;
        PanelCommand reg{RequestKind::Register};
        reg.address = *encodeLocoAddress(1207, FormatSx2);
        reg.format = FormatSx2;
        rig.request(reg);
        rig.runUntilCommands(1);
        // The command is out by now; this cycle lets the link take the station's answer.
        rig.cycles(1);
        // 1207 splits into 12 and 7, sent as 12 * 2 = 24 and 7 * 4 = 28, followed by the format.
        EXPECT_EQ(rig.station.commands.at(0), bytes({0x79, 1, 24, 28, 4}));
        ASSERT_FALSE(rig.observer.messages.empty());
        EXPECT_EQ(rig.observer.messages.back().first, c.code) << c.frame << " " << int(c.answer);
        EXPECT_EQ(rig.state.registeredSlots().size(), c.code == CodeRegistered ? 1u : 0u);
        if (c.code == CodeRegistered) {
            EXPECT_EQ(rig.observer.messages.back().second, c.answer);
            EXPECT_EQ(rig.state.currentSlot(), c.answer);
            EXPECT_EQ(rig.state.panelEntry(c.answer).marker, 0xFF);
        }
    }
}

TEST(BusMonitorLink, WantedModeFlagGoesOutBeforeTheNextSpeedRequest)
{
    LinkRig rig;
    rig.station.slots[0][slotByte(ColAddressLow, 3)] = 0x02;   // light on, mode flag clear
    rig.started();
    const auto address = *encodeLocoAddress(3, FormatDccShort);
    rig.state.setPanelLoco({true, address, FormatDccShort});
    rig.station.nextSlotAnswer = 3;
    PanelCommand reg{RequestKind::Register};
    reg.address = address;
    reg.format = FormatDccShort;
    // The short DCC format code does not tell 14 from 28 steps, so the wish travels as a flag
    // beside it.
    reg.modeFlagWanted = true;
    rig.request(reg);
    rig.runUntilCommands(1);
    rig.cycles(1);
    rig.request({RequestKind::Speed, 3, 5});
    rig.runUntilCommands(2);
    // Registration, flags, speed: the flags must go ahead of the speed, and the light bit already
    // in the slot must survive, 2 | 1 = 3.
    ASSERT_EQ(rig.station.commands.size(), 3u);
    EXPECT_EQ(rig.station.commands[1], bytes({0x79, 5, 3, 3, 3}));   // (flags & 3) | 1
    EXPECT_EQ(rig.station.commands[2], bytes({0x79, 3, 3, 5, 5}));
}

TEST(BusMonitorLink, PendingModeCorrectionJoinsTheSlotFlagsRequest)
{
    LinkRig rig;
    rig.started();
    {
        std::lock_guard<std::mutex> lock(rig.state.linkMutex);
        // The correction wants flag value 1 for slot 2 while the request below brings 2; one
        // command with 2 | 1 = 3 serves both, and the correction is then cleared.
        rig.state.requests.modeCorrection = ValueRequest{true, 2, 1};
    }
    rig.request({RequestKind::SlotFlags, 2, 2});
    rig.runUntilCommands(1);
    EXPECT_EQ(rig.station.commands.at(0), bytes({0x79, 5, 2, 3, 3}));
    std::lock_guard<std::mutex> lock(rig.state.linkMutex);
    EXPECT_FALSE(rig.state.requests.modeCorrection.set);
}

TEST(BusMonitorLink, EmergencyStopArmsTheFollowUpWithoutFreezingThePanel)
{
    LinkRig rig;
    // The format in the slot decides what speed 1 means, so slot 1 gets a DCC loco and slot 2 an
    // SX2 loco.
    rig.station.slots[0][slotByte(ColFormat, 1)] = FormatDccShort;
    rig.station.slots[0][slotByte(ColFormat, 2)] = FormatSx2;
    rig.started();
    rig.request({RequestKind::Speed, 1, 1});
    rig.runUntilCommands(1);
    EXPECT_EQ(rig.state.followUpMark, rig.clock.nowMs() + 2000 - 2);   // armed when sent, 2 ms before
    EXPECT_EQ(rig.state.panelFreezeUntil, 0);
    // The follow-up: the panel disarms the mark and asks for speed 0.
    rig.state.followUpMark = 0;
    rig.request({RequestKind::Speed, 1, 0});
    rig.runUntilCommands(1);
    EXPECT_EQ(rig.state.panelFreezeUntil, 0);
    rig.request({RequestKind::Speed, 1, 4});
    rig.runUntilCommands(1);
    // An ordinary speed freezes the panel for a while, which the stop and the 0 after it did not.
    EXPECT_GT(rig.state.panelFreezeUntil, rig.clock.nowMs());
    // Speed 1 of an SX2 loco is a speed like any other.
    rig.request({RequestKind::Speed, 2, 1});
    rig.runUntilCommands(1);
    EXPECT_EQ(rig.state.followUpMark, 0);
}

TEST(BusMonitorLink, BusRequestsAreSentAsStationWrites)
{
    LinkRig rig;
    rig.station.sx[113 + 5] = 0x0F;
    rig.started();
    auto busRequest = [&](BusRequestKind kind, int bus, int address, int value) {
        std::lock_guard<std::mutex> lock(rig.state.linkMutex);
        rig.state.requests.bus = BusRequest{true, kind, uint8_t(bus), uint8_t(address), uint8_t(value)};
    };
    // There is room for one bus request, so each has to go out before the next is stored.
    busRequest(BusRequestKind::ToggleBit, 1, 5, 3);
    rig.runUntilCommands(1);
    busRequest(BusRequestKind::WriteValue, 0, 106, 32);
    rig.runUntilCommands(1);
    busRequest(BusRequestKind::TrackPower, 0, 127, 1);
    rig.runUntilCommands(1);
    // Bits count from 1, so bit 3 has the weight 4 and 0x0F becomes 0x0B. Writes carry the address
    // with 0x80 added: 5 is 0x85, 106 is 0xEA and 127 is 0xFF.
    EXPECT_EQ(rig.station.commands,
              (std::vector<std::vector<uint8_t>>{bytes({0x01, 0x85, 0x0B}), bytes({0x00, 0xEA, 32}), bytes({0x00, 0xFF, 1})}));
}

TEST(BusMonitorLink, ReleaseCarriesItsSlotAndLeavesTheList)
{
    LinkRig rig;
    rig.started();
    rig.state.registrationConfirmed(5, {0, 12}, FormatDccShort);
    rig.state.registrationConfirmed(3, {0, 12}, FormatDccShort);
    // A different slot is current, which shows that a release goes by the slot in its request.
    rig.state.setCurrentSlot(9);
    rig.request({RequestKind::Release, 5});
    rig.request({RequestKind::Release, 3});
    rig.request({RequestKind::Release, 3});   // the same slot is queued once
    rig.runUntilCommands(2);
    rig.cycles(2);
    EXPECT_EQ(rig.station.commands, (std::vector<std::vector<uint8_t>>{bytes({0x79, 2, 5, 0, 0}), bytes({0x79, 2, 3, 0, 0})}));
    EXPECT_TRUE(rig.state.registeredSlots().empty());
    EXPECT_EQ(rig.observer.count(CodeReleased), 2);
}

TEST(BusMonitorLink, RefusalsOfTheStationAreReported)
{
    LinkRig rig;
    rig.started();
    rig.state.registrationConfirmed(4, {0, 12}, FormatDccShort);
    // Stands in for the station's own handler: kind 2 is answered with 1 and kind 6 with 0xFF,
    // both refusals, and the rest still reaches the station so that frames keep coming.
    rig.peer().onWrite = [&](FakePeer &p, const std::vector<uint8_t> &b) {
        if (b[0] == 0x79 && b[1] == 2)
            p.say({1});
        else if (b[0] == 0x79 && b[1] == 6)
            p.say({0xFF});
        else
            rig.station.receive(p, b);
    };
    rig.request({RequestKind::Release, 4});
    rig.request({RequestKind::F1to8, 4, 0x0F});
    // The station never records the refused commands, so runUntilCommands could not count them; a
    // fixed number of cycles is run instead.
    rig.cycles(6);
    EXPECT_EQ(rig.observer.count(CodeReleaseFailed), 1);
    EXPECT_EQ(rig.observer.count(CodeCommandRefused), 1);
    // A failed release leaves the slot registered.
    EXPECT_EQ(rig.state.registeredSlots(), std::vector<int>{4});
}

// A silent station is asked again each time its answer time has passed: 200 ms, or the
// longer time a link was given.
TEST(BusMonitorLink, SilentStationIsAskedAgainEachAnswerTime)
{
    for (const int64_t answerMs : {int64_t(0), int64_t(2000)}) {
        SCOPED_TRACE(answerMs);
        // Both branches build the rig in place; the mutex inside LinkState rules out copying or
        // moving it.
        LinkRig rig = answerMs == 0 ? LinkRig() : LinkRig(kLargeFrame, true, answerMs);
        const double expected = answerMs == 0 ? 200.0 : double(answerMs);
        rig.started();
        rig.station.silent = true;
        // A frame already waiting would still count as an answer, so it is dropped.
        rig.peer().toDesk.clear();
        rig.observer.messages.clear();
        rig.observer.times.clear();
        const int64_t start = rig.clock.nowMs();
        while (rig.clock.nowMs() < start + int64_t(5 * expected))
            rig.link->runCycle();
        const auto times = rig.observer.timesOf(CodeNoAnswer);
        // Five answer times leave room for at least four reports, even if the fifth falls just
        // past the loop.
        ASSERT_GE(times.size(), 4u);
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR(double(times[i] - times[i - 1]), expected, 2.0);
        // Each report goes with a new image request.
        auto sent = rig.peer().take();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 0xC3), long(times.size()));
        // The station answers again: frames flow.
        rig.station.silent = false;
        const int updates = rig.observer.imageUpdates;
        // Another 1.5 answer times, because the request still open was never answered and the link
        // asks again only when its time is over.
        while (rig.clock.nowMs() < start + int64_t(6.5 * expected))
            rig.link->runCycle();
        EXPECT_GT(rig.observer.imageUpdates, updates);
    }
}

TEST(BusMonitorLink, MissingPortIsReportedAndRetriedUntilItAppears)
{
    LinkRig rig(kLargeFrame, false);
    rig.cycles(4);
    EXPECT_EQ(rig.observer.count(CodePortNotOpen), 4);
    EXPECT_TRUE(rig.link->portNotOpen());
    const auto times = rig.observer.timesOf(CodePortNotOpen);
    // Each failed attempt costs 300 ms of fake time.
    EXPECT_EQ(times[1] - times[0], 300);
    // The link's port object was made before this peer existed and has to find it on a later
    // attempt.
    rig.plugIn();
    rig.cycles(3);
    EXPECT_FALSE(rig.link->portNotOpen());
    EXPECT_EQ(rig.state.frameLength, kLargeFrame);
}

TEST(BusMonitorLink, SurplusBytesAreDrainedAndTheFrameAskedAgain)
{
    LinkRig rig;
    rig.started();
    rig.peer().say({1, 2, 3});   // behind the frame already waiting
    rig.cycles(1);
    EXPECT_EQ(rig.peer().take(), bytes({0x78, 0xC3}));
    // Exactly one frame waits now: the old one and the three extra bytes are gone, and the station
    // has answered the new request. No 0x81 was sent, so the start sequence was not repeated.
    EXPECT_EQ(rig.peer().toDesk.size(), size_t(kLargeFrame));
    const int updates = rig.observer.imageUpdates;
    rig.cycles(1);
    EXPECT_EQ(rig.observer.imageUpdates, updates + 1);
}

TEST(BusMonitorLink, StopSendsTheQueuedReleasesFirst)
{
    LinkRig rig;
    rig.started();
    rig.state.registrationConfirmed(2, {0, 12}, FormatDccShort);
    rig.state.registrationConfirmed(6, {0, 12}, FormatDccShort);
    rig.request({RequestKind::Release, 2});
    rig.request({RequestKind::Release, 6});
    // Both releases are still queued here, and the link must go on until they are sent. The limit
    // of 100 cycles keeps a link that doesn't finish from hanging the test.
    rig.link->requestStop();
    int cycles = 0;
    while (!rig.link->finished() && cycles++ < 100)
        rig.link->runCycle();
    EXPECT_TRUE(rig.link->finished());
    EXPECT_EQ(rig.station.commands.size(), 2u);
    EXPECT_TRUE(rig.state.registeredSlots().empty());
}

TEST(BusMonitorLink, StopWithoutReleasesEndsAtOnce)
{
    LinkRig rig;
    rig.started();
    rig.link->requestStop();
    // With nothing queued, no further cycle is needed.
    EXPECT_TRUE(rig.link->finished());
}

TEST(RequestGate, BusyMutexSendsRequestsToTheSideList)
{
    LinkState state;
    RequestGate gate(state);
    {
        std::lock_guard<std::mutex> busy(state.linkMutex);
        EXPECT_FALSE(gate.make({RequestKind::Release, 4}));
        EXPECT_FALSE(gate.make({RequestKind::Speed, 4, 9}));
        // Refused but not parked, which is why pendingCount below is 2 and not 3.
        EXPECT_FALSE(gate.tryBusRequest({true, BusRequestKind::TrackPower, 0, 127, 1}));
        EXPECT_FALSE(gate.taken({RequestKind::Release, 4}));
    }
    EXPECT_EQ(gate.pendingCount(), 2u);
    EXPECT_TRUE(state.requests.releases.empty());
    EXPECT_TRUE(gate.applyFirstPending());
    EXPECT_EQ(state.requests.releases, std::deque<uint8_t>{4});
    // Applied is not yet taken: the release stays in the queue until the link removes it, which
    // the clear below imitates.
    EXPECT_FALSE(gate.taken({RequestKind::Release, 4}));
    EXPECT_TRUE(gate.applyFirstPending());
    EXPECT_TRUE(state.requests.speed.set);
    EXPECT_FALSE(gate.applyFirstPending());
    state.requests.releases.clear();
    EXPECT_TRUE(gate.taken({RequestKind::Release, 4}));
}
