/*
 * Runs the loco link one cycle at a time against fake ports, with scripted peers or the simulator
 * answering, and checks what was sent, what the image and the slot tables hold and what the sink
 * was told. Time comes from a fake clock, so timeouts are reached by advancing it and not by
 * waiting. A question and the handling of its answer often fall in different cycles, which is why
 * many tests run two or more before they look. Reading a peer's sent bytes with take() also clears
 * them, so its place between the cycles matters.
 */
#include "LocoLinkRig.h"

#include "locobase/ThrottleController.h"

#include <gtest/gtest.h>

#include <thread>

using namespace locobase;
using namespace locobase::test;

namespace {

// The bytes that ask for eight addresses, each sent twice: page 8 gives 8, 8, 9, 9 and so on up to
// 15, 15.
std::vector<uint8_t> eightPairs(int page)
{
    std::vector<uint8_t> r;
    for (int a = page; a < page + 8; ++a)
        r.insert(r.end(), {uint8_t(a), uint8_t(a)});
    return r;
}

TEST(LocoLinkTest, PcInterfaceTakesOnlyWholeAnswersAndAsksAgainAfterSilence)
{
    LocoLinkRig r;
    r.mapLine(0, 1, kRowStandard);
    r.open();
    EXPECT_EQ(r.peer(1).take(), eightPairs(0));
    // Nine bytes where eight are expected. None of them may reach the image, and the next question
    // has to wait for the silence to pass.
    r.peer(1).say({9, 9, 9, 9, 9, 9, 9, 9, 9});
    r.cycles(1);
    EXPECT_EQ(r.image(0, 0), 0);
    EXPECT_TRUE(r.peer(1).take().empty());
    r.clock.advance(251);
    r.cycles(1);
    EXPECT_EQ(r.peer(1).take(), eightPairs(0));
    // The surplus bytes must be gone from the input by now, or they would be counted into the
    // answer that follows.
    EXPECT_TRUE(r.peer(1).toDesk.empty());
    r.peer(1).say({1, 2, 3, 4, 5, 6, 7, 8});
    r.cycles(1);
    for (int a = 0; a < 8; ++a)
        EXPECT_EQ(r.image(0, a), a + 1);
    EXPECT_EQ(r.peer(1).take(), eightPairs(8));
    EXPECT_EQ(r.link.portState(1), buslink::PortAnswering);
}

TEST(LocoLinkTest, Mc2004IgnoresOtherFirstBytesAndShowsPowerFromAddress109)
{
    LocoLinkRig r;
    r.mapLine(0, 1, kRowMc2004);
    r.open();
    r.peer(1).say({0x82, 5, 9});
    r.cycles(1);
    EXPECT_EQ(r.image(0, 5), 0);
    r.peer(1).say({0x80, 109, 0x80});
    r.cycles(1);
    // Power arrives at address 109 on this interface but is kept in the image at 127, the same
    // place the station's power is mirrored to.
    EXPECT_EQ(r.image(0, 127), 128);
    r.peer(1).say({0x80, 109, 0x00});
    r.cycles(1);
    EXPECT_EQ(r.image(0, 127), 0);
}

TEST(LocoLinkTest, Slx852StartsASecondAfterCtsComesOn)
{
    LocoLinkRig r;
    r.mapLine(0, 1, kRowSlx852);
    r.peer(1).cts = false;
    r.open();
    r.cycles(1);
    EXPECT_EQ(r.link.bus().portState(1).state, buslink::PortNoAnswer);
    int64_t startedAt = 0;
    // Notes the fake time of the first start command, so the delay is measured from what the port
    // sees and not from the link's own state.
    r.peer(1).onWrite = [&](FakePeer &, const std::vector<uint8_t> &bytes) {
        if (bytes == std::vector<uint8_t>{0xFE, 0xA0})
            startedAt = r.clock.nowMs();
    };
    r.peer(1).cts = true;
    const int64_t on = r.clock.nowMs();
    // At most 30 steps of 100 ms, so a link that never starts fails the test after 3 s of fake
    // time instead of looping on.
    for (int i = 0; i < 30 && startedAt == 0; ++i) {
        r.cycles(1);
        r.clock.advance(100);
    }
    ASSERT_NE(startedAt, 0);
    EXPECT_GE(startedAt - on, 1000);
    EXPECT_EQ(r.link.bus().portState(1).state, buslink::PortAnswering);
}

// A station behind COM 1 as a scripted fake.
struct StationLinkRig : LocoLinkRig {
    buslink::test::FakeStation station;
    // The frame size is set before the port opens, because opening is when the link finds out how
    // long the frames are. The final take() drops the start-up traffic, so tests see only their
    // own.
    explicit StationLinkRig(int frameSize = 418)
    {
        station.frameSize = frameSize;
        mapLine(0, 1, kRowStation);
        station.attach(peer(1));
        open();
        cycles(1);
        peer(1).take();
    }
};

TEST(LocoLinkTest, ASmallFrameLeavesTheSecondSlotTableAlone)
{
    StationLinkRig r(418);
    r.station.slots[1][3] = 7;
    r.station.slots[0][0] = 1;
    r.cycles(4);
    // The second table begins at index 96, so its row 3 is 96 + 3. The small frame is also 96
    // bytes shorter (418 - 322) and no longer brings that table.
    ASSERT_EQ(r.link.slotTables().current[96 + 3], 7);
    EXPECT_EQ(r.link.slotTables().slotCount, 32);
    // The station now sends 322-byte frames: the link falls silent, opens anew and finds them.
    r.station.frameSize = 322;
    r.station.slots[0][0] = 4;
    // Each round advances 400 ms, more than the 350 ms silence limit, until the new length is
    // found; ten rounds bound the loop.
    for (int i = 0; i < 10 && r.link.slotTables().current[0] != 4; ++i) {
        r.clock.advance(400);
        r.cycles(2);
    }
    const SlotTables t = r.link.slotTables();
    EXPECT_EQ(t.current[0], 4);
    // The 7 is left from the last large frame. A slotCount of 16 tells readers that these rows are
    // no longer refreshed.
    EXPECT_EQ(t.current[96 + 3], 7);
    EXPECT_EQ(t.slotCount, 16);
    EXPECT_GE(r.sink.slotChanges, 2);
}

// The locked byte waits for its lock; the bytes above it are taken meanwhile.
TEST(LocoLinkTest, AnEchoLockedDifferenceIsSkipped)
{
    StationLinkRig r;
    r.station.sx[50] = 3;
    r.station.sx[60] = 9;
    r.link.bus().lineLocks().set(0, 50, r.clock.nowMs() + 200);
    r.cycles(2);
    EXPECT_EQ(r.image(0, 50), 0);
    EXPECT_EQ(r.image(0, 60), 9);
    r.clock.advance(201);
    r.cycles(2);
    EXPECT_EQ(r.image(0, 50), 3);
    EXPECT_EQ(r.image(0, 60), 9);
}

TEST(LocoLinkTest, SilenceOpensThePortsAgain)
{
    StationLinkRig r;
    const int opened = r.peer(1).opens;
    r.station.silent = true;
    // 340 ms stays under the limit of 350. The first cycle takes a waiting frame and starts the
    // count anew, so another 340 ms is still in time, and only the last 20 ms bring it to 360.
    r.clock.advance(340);
    r.cycles(1);   // takes the frame that had come, asks for the next
    r.clock.advance(340);
    r.cycles(1);
    EXPECT_EQ(r.peer(1).opens, opened);
    r.clock.advance(20);
    r.cycles(1);
    EXPECT_EQ(r.peer(1).opens, opened + 1);
    EXPECT_EQ(r.link.bus().portState(1).state, buslink::PortNoAnswer);
}

TEST(LocoLinkTest, TheStationsPowerIsMirroredIntoAddress127)
{
    StationLinkRig r;
    r.station.sx[112] = 0x80;
    r.station.sx[7] = 1;
    r.cycles(2);
    EXPECT_EQ(r.image(0, 127), 128);
    r.station.sx[112] = 0;
    r.station.sx[7] = 2;
    r.cycles(2);
    EXPECT_EQ(r.image(0, 127), 0);
}

TEST(LocoLinkTest, AnAddressChangeLeavesAloneAndItsSlotIsReleasedHalfASecondLater)
{
    StationLinkRig r;
    const buslink::BusLink::AddressChange change{0x7B, 0x10, 0x20, 0x30, 0x40, 0x50};
    int64_t releasedAt = 0;
    int limitMeanwhile = 0;
    std::vector<std::vector<uint8_t>> sent;
    r.peer(1).onWrite = [&](FakePeer &p, const std::vector<uint8_t> &bytes) {
        sent.push_back(bytes);
        if (bytes.size() == 5 && bytes[0] == 0x79 && bytes[1] == 0x02) {
            releasedAt = r.clock.nowMs();
            limitMeanwhile = r.link.bus().stationTimeout();
        }
        // The address change is kept from the fake station so that the test can answer it by hand;
        // everything else is still passed on.
        if (bytes[0] != 0x7B)
            r.station.receive(p, bytes);
    };
    r.link.queueAddressChange(change);
    r.link.writeLineZero(30, 5, false);   // waits for a later frame
    r.cycles(1);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), std::vector<uint8_t>(change.begin(), change.end()));
    // The reply to an address change is a single byte, the slot, and not a frame. The link must
    // expect that length or it would wait for a whole frame.
    EXPECT_EQ(r.link.bus().expectedAnswerLength(), 1);
    r.peer(1).say({7});   // the slot the station used
    const int64_t answeredAt = r.clock.nowMs();
    sent.clear();
    r.cycles(1);
    ASSERT_NE(releasedAt, 0);
    EXPECT_GE(releasedAt - answeredAt, 500);
    // The pause of half a second is longer than the normal limit of 350 ms, so the limit is raised
    // to 1000 for its duration. Otherwise the link's own waiting could pass for a silent station.
    // It must be back at 350 afterwards.
    EXPECT_EQ(limitMeanwhile, 1000);
    EXPECT_EQ(r.link.bus().stationTimeout(), 350);
    EXPECT_EQ(sent.front(), (std::vector<uint8_t>{0x79, 0x02, 7, 0, 0}));
    r.cycles(4);
    bool writeSent = false;
    // A write is the bus, the address plus 0x80 and the value: 0, 158, 5 for address 30.
    for (const auto &b : sent)
        writeSent = writeSent || b == std::vector<uint8_t>{0, 30 + 0x80, 5};
    EXPECT_TRUE(writeSent);
}

TEST(LocoLinkTest, RegistrationAnswerMakesTheCurrentSlotAndAddsTheStepMode)
{
    struct Case {
        int decoderFormat;
        bool lightOn;
        int followUp;   // -1: none
    } cases[] = {{7, true, 3}, {7, false, 1}, {3, true, -1}};
    // In format 7 a follow-up command has to keep the light as it was: its value is 1, plus 2 if
    // the light bit is set. Format 3 needs none.
    for (const auto &c : cases) {
        StationLinkRig r;
        r.station.nextSlotAnswer = 5;
        r.station.slots[0][32 + 5] = c.lightOn ? 2 : 0;
        // Brings the light bit into the link's slot tables before the registration, as the
        // follow-up is built from it.
        r.cycles(2);
        ThrottleController throttle(r.link, r.clock);
        ASSERT_TRUE(throttle.open(c.decoderFormat, 3).ok);
        r.cycles(2);   // the frame, then the answer
        EXPECT_EQ(r.link.currentSlot(), 5);
        EXPECT_EQ(r.sink.registered, std::vector<int>{5});
        const auto commands = r.link.bus().orbaCommands();
        if (c.followUp < 0) {
            EXPECT_TRUE(commands.empty()) << c.decoderFormat;
        } else {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(commands[0].code, 5);
            EXPECT_EQ(commands[0].slot, 5);
            EXPECT_EQ(commands[0].value, c.followUp);
        }
    }
}

TEST(LocoLinkTest, Dcc28Address3IsRegisteredAsSuch)
{
    StationLinkRig r;
    ThrottleController throttle(r.link, r.clock);
    throttle.open(3, 3);
    r.cycles(1);
    ASSERT_FALSE(r.station.commands.empty());
    // The address 3 does not go out as a plain 3; the fourth byte is 0x0C.
    EXPECT_EQ(r.station.commands.back(), (std::vector<uint8_t>{0x79, 0x01, 0x00, 0x0C, 0x01}));
}

TEST(LocoLinkTest, TheThrottleLocoIsRegisteredAgainWhenTheLinkComesBack)
{
    StationLinkRig r;
    r.cycles(2);
    ThrottleController throttle(r.link, r.clock);
    throttle.open(3, 3);
    // Hands the registration to the link, which can then repeat it after a break without the
    // throttle taking part.
    r.link.setThrottleRegistration(throttle.registration());
    r.cycles(4);
    const auto registrations = [&] {
        int n = 0;
        // Counts registrations only; a release starts with 0x79 as well but goes on with 0x02.
        for (const auto &c : r.station.commands)
            n += c[0] == 0x79 && c[1] == 0x01;
        return n;
    };
    EXPECT_EQ(registrations(), 1);
    r.station.silent = true;
    r.clock.advance(400);
    r.cycles(2);
    r.station.silent = false;
    for (int i = 0; i < 6; ++i) {
        r.clock.advance(250);
        r.cycles(2);
    }
    // Exactly one more: the loco is registered once after the return, not again with each attempt
    // to open the port or each cycle.
    EXPECT_EQ(registrations(), 2);
    EXPECT_EQ(r.link.portState(1), buslink::PortAnswering);
}

TEST(LocoLinkTest, AQueuedFunctionWriteSurvivesASpeedChange)
{
    LocoLinkRig r;
    ThrottleController throttle(r.link, r.clock);
    throttle.open(0, 12);
    // No cycle runs in this test, so the writes stay in the queue. The functions go to the address
    // after the speed's, 13 for loco 12. The second speed replaces the first, leaving two entries,
    // and must not push out the function write.
    throttle.keys1 = 1;
    throttle.sendFunctions();
    throttle.speed = 5;
    throttle.send(ThrottleController::SourceSpeed);
    throttle.speed = 6;
    throttle.send(ThrottleController::SourceSpeed);
    const auto writes = r.link.bus().writeQueue().snapshot();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].address, 13);
    EXPECT_EQ(writes[1].address, 12);
    EXPECT_EQ(writes[1].value, 6);
}

// The throttle acts while the link thread holds the bus (here: while the port takes a write):
// its writes wait in the backlog, and what it reads back is what the bus will have. A speed
// set and taken back at once ends at the second value, and the byte counts as locked (the
// window does not show the old image over the throttle's own setting).
TEST(LocoLinkTest, AThrottleWriteWaitingInTheBacklogIsWhatTheThrottleReads)
{
    LocoLinkRig r;
    r.mapLine(0, 1, kRowStandard);
    r.open();
    ThrottleController throttle(r.link, r.clock);
    throttle.open(0, 12);   // an SX loco: its byte on line 0
    r.cycles(2);
    ASSERT_EQ(r.image(0, 12), 0);
    r.link.writeLineZero(20, 1, false);   // something for the port to take in the next cycle
    bool lockedWhileWaiting = false;
    int readWhileWaiting = -1;
    bool acted = false;
    r.peer(1).onWrite = [&](FakePeer &, const std::vector<uint8_t> &) {
        if (acted)
            return;
        acted = true;
        // Another thread, as the GUI: this one holds the bus lock now.
        std::thread gui([&] {
            throttle.speed = 5;
            throttle.send(ThrottleController::SourceSpeed);
            readWhileWaiting = r.link.lineZeroValue(12);
            lockedWhileWaiting = r.link.lineZeroLocked(12);
            // Zero is also what the image still holds for address 12. A comparison with the image
            // alone would find nothing to change and let the waiting 5 go out.
            throttle.speed = 0;
            throttle.send(ThrottleController::SourceSpeed);
        });
        // Joined inside the port's write, while the bus is held. If a throttle or read call waited
        // for that lock, the test would hang here, so it also shows that those calls do not block
        // the GUI.
        gui.join();
    };
    r.cycles(1);
    ASSERT_TRUE(acted);
    EXPECT_EQ(readWhileWaiting, 5);
    EXPECT_TRUE(lockedWhileWaiting);
    r.peer(1).take();
    r.cycles(4);
    EXPECT_EQ(r.image(0, 12), 0);
    const std::vector<uint8_t> sent = r.peer(1).take();
    // Looks for 0x8C followed by 5, the bytes that would set address 12 to the speed taken back.
    for (size_t i = 0; i + 1 < sent.size(); ++i)
        EXPECT_FALSE(sent[i] == 0x80 + 12 && sent[i + 1] == 5) << "the taken-back speed went out";
}

// sxsim's command station, answering at once.
TEST(LocoLinkTest, WritesLeaveInTheOrderTheyWereMade)
{
    SimulatedStationRig r;
    std::vector<int> order;
    // The simulator's handler is kept and called after the note is taken, so it goes on answering.
    auto answer = r.peer(1).onWrite;
    r.peer(1).onWrite = [&](FakePeer &p, const std::vector<uint8_t> &bytes) {
        // Picks out writes by their form, three bytes with bus 0 or 1 first, and takes off the
        // 0x80 to get the address.
        if (bytes.size() == 3 && bytes[0] <= 1)
            order.push_back(bytes[1] - 0x80);
        answer(p, bytes);
    };
    r.link.writeLineZero(10, 1, false);
    r.link.writeLineZero(11, 2, false);
    r.link.writeLineZero(12, 3, false);
    r.cycles(8);
    EXPECT_EQ(order, (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(r.station.value(0, 12), 3);
}

TEST(LocoLinkTest, ADccLocoIsDrivenOnItsSlot)
{
    SimulatedStationRig r(322);
    ThrottleController throttle(r.link, r.clock);
    ASSERT_TRUE(throttle.open(3, 3).ok);
    r.cycles(3);
    const int slot = r.link.currentSlot();
    ASSERT_EQ(slot, 0);
    throttle.speed = 10;
    throttle.send(ThrottleController::SourceSpeed);
    // The direction needs no field set beforehand: sending this source turns it round, unlike
    // speed and light, whose fields are set first.
    throttle.send(ThrottleController::SourceReverse);
    throttle.light = true;
    throttle.send(ThrottleController::SourceLight);
    r.cycles(12);
    // The station holds the speed one higher, 10 as 11, and adds 0x80 for reverse, 139 together.
    // slotView below undoes both and must show 10 and reverse again.
    EXPECT_EQ(r.station.slotColumn(slot, 3), 11 | 0x80);
    EXPECT_EQ(r.station.slotColumn(slot, 2) & 2, 2);
    const auto shown = throttle.slotView(r.link.slotTables(), slot);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->speed, 10);
    EXPECT_TRUE(shown->reverse);
    EXPECT_TRUE(shown->light);
    throttle.close();
    r.cycles(4);
    // Closing the throttle gives the slot back, seen as 0 in its first column; the cycles before
    // it let the release go out.
    EXPECT_EQ(r.station.slotColumn(slot, 0), 0);
}

} // namespace
