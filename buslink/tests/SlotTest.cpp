#include "FakeStation.h"

#include <gtest/gtest.h>

using namespace buslink;
using namespace buslink::test;

namespace {

// The throttles and sequences as the slots see them, recording every call.
struct RecordingSlotHost final : LocoSlotHost {
    struct Shown {
        int throttle, slot, code, value;
        bool halt;
        bool operator==(const Shown &) const = default;
    };
    bool windows[3] = {false, true, true};
    bool active[3] = {false, false, false};
    int slots[3] = {255, 255, 255};
    std::string names[3];
    std::vector<Shown> shown;
    std::vector<int> speedsAccounted;
    std::vector<std::pair<int, int>> sequencesLoggedOn;
    std::vector<int> cleared;
    int pictures = 0;
    int rampThrottle = 0;
    bool sequencePending = false;

    bool throttleWindowExists(int t) const override { return t >= 1 && t <= 2 && windows[t]; }
    bool throttleActive(int t) const override { return t >= 1 && t <= 2 && active[t]; }
    int throttleSlot(int t) const override { return t >= 1 && t <= 2 ? slots[t] : 255; }
    void assignThrottleSlot(int t, int slot, const std::string &name) override
    {
        slots[t] = slot;
        active[t] = true;
        names[t] = name;
    }
    void setThrottleSlot(int t, int slot) override { slots[t] = slot; }
    void clearThrottleSlot(int t) override
    {
        slots[t] = 255;
        active[t] = false;
        names[t].clear();
        cleared.push_back(t);
    }
    void showSlotValue(int t, int slot, int code, int value, bool halt) override
    {
        shown.push_back({t, slot, code, value, halt});
    }
    void showLocoPicture(int) override { ++pictures; }
    void accountRunningTime(int speed) override { speedsAccounted.push_back(speed); }
    bool sequenceLogOnPending(int) const override { return sequencePending; }
    void sequenceLoggedOn(int sequence, int slot) override { sequencesLoggedOn.push_back({sequence, slot}); }
    std::vector<int> sequencesRefused;
    void sequenceLogOnRefused(int sequence) override { sequencesRefused.push_back(sequence); }
    int throttleOfCurrentRamp() const override { return rampThrottle; }
};

// A station answering on COM 1 with a system format that allows every decoder format.
struct SlotRig : StationRig {
    RecordingSlotHost host;
    explicit SlotRig(int frameSize = 418, int systemFormat = 11) : StationRig(frameSize, false)
    {
        link.setSlotHost(&host);
        station.sx[110] = uint8_t(systemFormat);
        openAndAnswer();
        cycle();   // the frame with the system format
        reporter.messages.clear();
    }
    // Frame -> command; answer -> frame request.
    void sendCommand()
    {
        link.PollSerialPorts();
        link.PollSerialPorts();
    }
    void setSlot(int slot, int column, uint8_t value) { station.slots[size_t(slot / 16)][size_t(slotByte(column, slot % 16))] = value; }
};

} // namespace

TEST(LogOn, AddressesAreCodedPerDecoderFormat)
{
    struct Case {
        int decoderFormat, address;
        uint8_t high, low, slotFormat;
        int kept;
    };
    const Case cases[] = {
        {1, 1234, 24, 136, 4, 1234},    // SX2: 12*2 + 0, 34*4
        {1, 1270, 25, 24, 4, 1270},     // SX2: 70 has bit 6 set; 280 and 0xFF
        {1, 7, 0, 28, 4, 7},
        {2, 3, 0, 12, 1, 12},           // DCC short: W = A*4
        {4, 127, 1, 0xFC, 5, 508},
        {6, 9999, 156, 60, 7, 39996},   // DCC long 9999: W = 39996
        {5, 200, 3, 0x20, 3, 800},
        {7, 80, 1, 0x40, 2, 320},       // Motorola
        {8, 255, 3, 0xFC, 2, 1020},
    };
    for (const auto &c : cases) {
        SlotRig rig;
        SCOPED_TRACE(c.decoderFormat * 100000 + c.address);
        EXPECT_EQ(rig.link.RegisterOrbaLoco(c.address, c.decoderFormat, 1, "Lok", 0), 32);
        auto q = rig.link.orbaCommands();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].code, 1);
        EXPECT_EQ(q[0].addressHigh, c.high);
        EXPECT_EQ(q[0].addressLow, c.low);
        EXPECT_EQ(q[0].slotFormat, c.slotFormat);
        EXPECT_EQ(q[0].decoderFormat, c.decoderFormat);
        EXPECT_EQ(q[0].locoAddress, c.kept);
        EXPECT_EQ(q[0].logOnState, 2);
        EXPECT_EQ(q[0].owner, 1);
        EXPECT_EQ(q[0].locoName, "Lok");
        rig.sendCommand();
        EXPECT_EQ(rig.station.commands.back(),
                  (std::vector<uint8_t>{0x79, 0x01, c.high, c.low, c.slotFormat}));
        EXPECT_TRUE(rig.reporter.messages.empty());
    }
}

TEST(LogOn, FormatsTheSystemDoesNotDriveOrAddressesOutOfRangeAreReported)
{
    struct Case {
        int systemFormat, decoderFormat, address;
    };
    const Case cases[] = {
        {5, 2, 3},        // DCC under SX1+SX2+MM
        {0, 1, 1234},     // SX2 under SX1 alone
        {6, 7, 10},       // Motorola under DCC
        {11, 2, 128},     // DCC short above 127
        {11, 5, 10000},   // DCC long above 9999
        {11, 7, 256},     // Motorola above 255
        {11, 1, 10000},   // SX2 with more than four digits
        {11, 1, -1},
        {11, 1, 0},       // no loco has address 0
        {11, 5, 0},       // DCC's broadcast address
        {11, 2, 0},
        {11, 7, 0},
        {11, 9, 3},       // no slot format
        {11, 0, 3},
    };
    for (const auto &c : cases) {
        SlotRig rig(418, c.systemFormat);
        SCOPED_TRACE(c.systemFormat * 1000000 + c.decoderFormat * 100000 + c.address);
        ASSERT_EQ(rig.link.systemFormat(), c.systemFormat);
        EXPECT_EQ(rig.link.RegisterOrbaLoco(c.address, c.decoderFormat, 2, "Lok", 0), -1);
        auto failures = rig.link.takeLogOnFailures();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].owner, 2);
        EXPECT_EQ(failures[0].systemFormat, c.systemFormat);
        EXPECT_EQ(failures[0].decoderFormat, c.decoderFormat);
        EXPECT_EQ(rig.reporter.messages, (std::vector<std::pair<int, int>>{{0, 3}}));
        EXPECT_TRUE(rig.link.orbaCommands().empty());
        EXPECT_TRUE(rig.host.sequencesRefused.empty());
        // A sequence's refused log-on is also told to the sequence.
        EXPECT_EQ(rig.link.RegisterOrbaLoco(c.address, c.decoderFormat, 255, "Lok", 2), -1);
        EXPECT_EQ(rig.host.sequencesRefused, std::vector<int>{2});
    }
}

TEST(LogOn, RefusedSilentlyWithoutAnAnsweringStationOrFrameSizeOrWhilePending)
{
    {
        SlotRig rig(322);
        EXPECT_EQ(rig.link.RegisterOrbaLoco(3, 2, 1, "A", 0), 16);   // 16 slots in the small frame
    }
    {
        SlotRig rig;
        rig.host.sequencePending = true;
        EXPECT_EQ(rig.link.RegisterOrbaLoco(3, 2, 255, "A", 1), -1);
        EXPECT_EQ(rig.link.RegisterOrbaLoco(3, 2, 1, "A", 0), 32);   // throttles never wait
    }
    {
        StationRig rig(418, false);
        rig.link.OpenAllSerialPorts();   // opened, no frame taken yet: not answering
        EXPECT_EQ(rig.link.RegisterOrbaLoco(3, 2, 1, "A", 0), -1);
        EXPECT_TRUE(rig.link.takeLogOnFailures().empty());
        EXPECT_TRUE(rig.reporter.messages.empty());
    }
    {
        LinkRig rig;   // no station at all
        EXPECT_EQ(rig.link.RegisterOrbaLoco(3, 2, 1, "A", 0), -1);
    }
}

TEST(LogOn, AnswerForAThrottleFillsTheSlotAndShowsItsValues)
{
    SlotRig rig;
    rig.setSlot(5, 0, 4);       // SX2
    rig.setSlot(5, 2, 0x03);    // reduced-step flag and light
    rig.setSlot(5, 3, 0x85);    // forward, step 5
    rig.setSlot(5, 4, 0x11);
    rig.setSlot(5, 5, 0x22);
    rig.cycle();
    rig.host.shown.clear();
    rig.station.nextSlotAnswer = 5;
    ASSERT_EQ(rig.link.RegisterOrbaLoco(1234, 1, 1, "BR 218", 0), 32);
    rig.sendCommand();
    const OrbaSlot &s = rig.link.orbaSlot(5);
    EXPECT_EQ(s.locoAddress, 1234);
    EXPECT_EQ(s.addressHigh, 24);
    EXPECT_EQ(s.addressLow, 136);
    EXPECT_EQ(s.inUse, 1);
    EXPECT_EQ(s.slotFormat, 4);
    EXPECT_EQ(s.decoderFormat, 1);
    EXPECT_EQ(s.owner, 1);
    EXPECT_EQ(rig.host.slots[1], 5);
    EXPECT_TRUE(rig.host.active[1]);
    EXPECT_EQ(rig.host.names[1], "BR 218");
    using S = RecordingSlotHost::Shown;
    EXPECT_EQ(rig.host.shown, (std::vector<S>{{1, 5, 1, 5, false},
                                              {1, 5, 2, 3, false},
                                              {1, 5, 3, 1, false},
                                              {1, 5, 4, 0x11, false},
                                              {1, 5, 5, 0x22, false},
                                              {1, 5, 6, 0, false}}));
    EXPECT_EQ(rig.host.pictures, 1);
    EXPECT_TRUE(rig.link.pendingAnswers().empty());
    EXPECT_EQ(rig.link.expectedAnswerLength(), 418);   // the answer is followed by a frame request
}

TEST(LogOn, AnswerForAClosedThrottleWindowSetsNothing)
{
    SlotRig rig;
    rig.host.windows[2] = false;
    rig.station.nextSlotAnswer = 7;
    ASSERT_EQ(rig.link.RegisterOrbaLoco(3, 2, 2, "A", 0), 32);
    rig.sendCommand();
    EXPECT_EQ(rig.link.orbaSlot(7).slotFormat, 0);
    EXPECT_EQ(rig.link.orbaSlot(7).owner, 0);
    EXPECT_EQ(rig.host.slots[2], 255);
    EXPECT_TRUE(rig.host.shown.empty());
    EXPECT_TRUE(rig.link.pendingAnswers().empty());
}

TEST(LogOn, SequenceLogOnSetsTheReducedStepFlagAndTakesTheRampThrottle)
{
    SlotRig rig;
    rig.setSlot(9, 2, 0x02);   // light on: kept
    rig.cycle();
    rig.host.rampThrottle = 2;
    rig.station.nextSlotAnswer = 9;
    ASSERT_EQ(rig.link.RegisterOrbaLoco(3, 2, 255, "Seq", 1), 32);
    rig.sendCommand();
    EXPECT_EQ(rig.host.sequencesLoggedOn, (std::vector<std::pair<int, int>>{{1, 9}}));
    EXPECT_EQ(rig.host.slots[2], 9);
    // The slot record names the sequence's loco, owned by no throttle.
    const OrbaSlot &record = rig.link.orbaSlot(9);
    EXPECT_EQ(record.sequence, 1);
    EXPECT_EQ(record.owner, 255);
    EXPECT_EQ(record.inUse, 1);
    EXPECT_EQ(record.locoAddress, 12);
    EXPECT_EQ(record.decoderFormat, 2);
    EXPECT_EQ(record.slotFormat, 1);
    auto q = rig.link.orbaCommands();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].code, 5);
    EXPECT_EQ(q[0].slot, 9);
    EXPECT_EQ(q[0].value, 0x03);
    rig.sendCommand();
    EXPECT_EQ(rig.station.commands.back(), (std::vector<uint8_t>{0x79, 5, 9, 3, 3}));
    // A throttle's DCC log-on needs no such flag; nor does a format other than 2, 7 or 9.
    rig.station.nextSlotAnswer = 10;
    ASSERT_EQ(rig.link.RegisterOrbaLoco(4, 2, 1, "T", 0), 32);
    ASSERT_EQ(rig.link.RegisterOrbaLoco(40, 6, 255, "S", 2), 32);
    rig.sendCommand();
    rig.sendCommand();
    EXPECT_TRUE(rig.link.orbaCommands().empty());
}

TEST(LogOn, StationRefusalClearsTheThrottleAndTellsTheDesk)
{
    SlotRig rig;
    rig.host.slots[2] = 4;
    rig.host.active[2] = true;
    rig.station.nextSlotAnswer = 32;
    ASSERT_EQ(rig.link.RegisterOrbaLoco(3, 2, 2, "A", 0), 32);
    rig.sendCommand();
    EXPECT_EQ(rig.reporter.messages, (std::vector<std::pair<int, int>>{{2, 9}}));
    EXPECT_EQ(rig.host.cleared, std::vector<int>{2});
    EXPECT_FALSE(rig.host.active[2]);
    // A refused sequence log-on is told to the sequence, which would otherwise wait for good.
    rig.reporter.messages.clear();
    rig.station.nextSlotAnswer = 0xFF;
    ASSERT_EQ(rig.link.RegisterOrbaLoco(3, 2, 255, "S", 1), 32);
    rig.sendCommand();
    EXPECT_TRUE(rig.reporter.messages.empty());
    EXPECT_TRUE(rig.host.sequencesLoggedOn.empty());
    EXPECT_EQ(rig.host.sequencesRefused, std::vector<int>{1});
}

// A 16-slot station has no slot 16: an answer at or above the slot count is a refusal.
TEST(LogOn, AnswerAtOrAboveTheSlotCountIsARefusal)
{
    for (int answer : {16, 31}) {
        SCOPED_TRACE(answer);
        SlotRig rig(322);
        rig.host.slots[2] = 4;
        rig.host.active[2] = true;
        rig.station.nextSlotAnswer = uint8_t(answer);
        ASSERT_EQ(rig.link.RegisterOrbaLoco(3, 2, 2, "A", 0), 16);
        rig.sendCommand();
        EXPECT_EQ(rig.reporter.messages, (std::vector<std::pair<int, int>>{{2, 9}}));
        EXPECT_EQ(rig.host.cleared, std::vector<int>{2});
        EXPECT_EQ(rig.link.orbaSlot(answer).inUse, 0);
    }
}

TEST(SlotReport, ChangedColumnsReachTheOwningThrottle)
{
    SlotRig rig;
    rig.setSlot(3, 0, 1);   // DCC: step 1 is the emergency halt, higher steps count one less
    rig.cycle();
    rig.link.orbaSlot(3).owner = 1;
    rig.host.shown.clear();
    rig.setSlot(3, 3, 0x80 | 6);
    rig.setSlot(3, 2, 0x06);   // only bits 0..1 count: light
    rig.setSlot(3, 4, 0x40);
    rig.setSlot(3, 1, 0x77);   // not interpreted
    rig.cycle();
    using S = RecordingSlotHost::Shown;
    EXPECT_EQ(rig.host.shown,
              (std::vector<S>{{1, 3, 2, 2, false}, {1, 3, 1, 5, false}, {1, 3, 3, 1, false}, {1, 3, 4, 0x40, false}}));
    EXPECT_EQ(rig.host.speedsAccounted, std::vector<int>{6});
    rig.host.shown.clear();
    rig.setSlot(3, 3, 0x80 | 1);
    rig.cycle();
    EXPECT_EQ(rig.host.shown, (std::vector<S>{{1, 3, 1, 1, true}}));
}

// A loco's speed from its bus byte: SX1 bits 0-4 and 5; a slot's bits 0-6 and 7, where a loco
// that is not SX2 halts at step 1 and runs from step 2. Light and horn bits move nothing.
TEST(LocoSpeedOfByte, StepDirectionAndHaltPerFormat)
{
    struct Case {
        int byte, slotFormat, step;
        bool backwards, halt, moving;
    };
    constexpr Case cases[] = {
        {0x00, 0, 0, false, false, false}, {0xC0, 0, 0, false, false, false},   // SX1: light, horn
        {0x2A, 0, 10, true, false, true},  {0x1F, 0, 31, false, false, true},
        {0x01, 4, 1, false, false, true},  {0x80 | 0x7F, 4, 127, true, false, true},   // SX2
        {0x00, 1, 0, false, false, false}, {0x01, 1, 0, false, true, false},   // DCC: halt at step 1
        {0x82, 1, 1, true, false, true},   {0x0B, 2, 10, false, false, true},   // DCC, Motorola
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.byte) + " format " + std::to_string(c.slotFormat));
        const LocoSpeed s = locoSpeedOfByte(c.byte, c.slotFormat);
        EXPECT_EQ(s.step, c.step);
        EXPECT_EQ(s.backwards, c.backwards);
        EXPECT_EQ(s.halt, c.halt);
        EXPECT_EQ(s.moving(), c.moving);
    }
}

TEST(SlotReport, HoldOffAndOwnershipDecideWhetherAThrottleSeesIt)
{
    SlotRig rig;
    rig.setSlot(20, 0, 4);
    rig.cycle();
    // Slot 20 released by a throttle (owner 255): the active throttle on that slot takes it.
    rig.link.orbaSlot(20).owner = 255;
    rig.host.active[2] = true;
    rig.host.slots[2] = 20;
    rig.link.setSlotHoldOff(20, rig.clock.nowMs() + 50);
    rig.setSlot(20, 5, 0x09);
    rig.cycle();
    EXPECT_EQ(rig.link.orbaSlot(20).owner, 2);
    EXPECT_TRUE(rig.host.shown.empty());   // held off
    rig.clock.advance(60);
    rig.setSlot(20, 5, 0x0A);
    rig.cycle();
    using S = RecordingSlotHost::Shown;
    EXPECT_EQ(rig.host.shown, (std::vector<S>{{2, 20, 5, 0x0A, false}}));
    // A slot no throttle of this desk owns is not shown.
    rig.host.shown.clear();
    rig.setSlot(21, 3, 9);
    rig.cycle();
    EXPECT_TRUE(rig.host.shown.empty());
}

TEST(SlotReport, BothTablesAreReportedWhenBothChangeInOneFrame)
{
    SlotRig rig;
    rig.link.orbaSlot(1).owner = 1;
    rig.link.orbaSlot(17).owner = 2;
    rig.setSlot(1, 5, 1);
    rig.setSlot(17, 5, 2);
    rig.cycle();
    using S = RecordingSlotHost::Shown;
    EXPECT_EQ(rig.host.shown, (std::vector<S>{{1, 1, 5, 1, false}, {2, 17, 5, 2, false}}));
    EXPECT_EQ(rig.link.currentSlotTable(1)[size_t(slotByte(5, 1))], 2);
}

TEST(SlotRelease, EveryLoggedOnSlotIsReleasedAtExit)
{
    SlotRig rig;
    rig.link.orbaSlot(3).slotFormat = 4;
    rig.link.orbaSlot(17).slotFormat = 0xFF;   // released by a throttle: released again
    rig.peer(1).take();
    rig.station.silent = true;
    int64_t start = rig.clock.nowMs();
    rig.link.ReleaseOrbaSlots();
    EXPECT_EQ(rig.peer(1).take(), (std::vector<uint8_t>{0x79, 2, 3, 0, 0, 0x79, 2, 17, 0, 0}));
    // A station that does not answer is waited for up to its time-out per message.
    EXPECT_LE(rig.clock.nowMs() - start, 3 * 350 + 3);
    // Without a station nothing is sent.
    LinkRig pc;
    pc.mapLine(0, 2, kRowStandard);
    pc.link.OpenAllSerialPorts();
    pc.link.orbaSlot(3).slotFormat = 4;
    pc.peer(2).take();
    pc.link.ReleaseOrbaSlots();
    EXPECT_TRUE(pc.peer(2).received.empty());
}

// At exit the power write goes first, and every release follows the answer to what went
// before: one message per answer, never two in one go.
TEST(SlotRelease, ExitSendsOneMessagePerAnswerAfterThePowerWrite)
{
    SlotRig rig;
    rig.link.orbaSlot(1).slotFormat = 4;
    rig.link.orbaSlot(5).slotFormat = 4;
    // Each message the desk writes, and whether an answer was still unread then.
    std::vector<std::pair<std::vector<uint8_t>, bool>> writes;
    FakePeer &peer = rig.peer(1);
    peer.onWrite = [&](FakePeer &p, const std::vector<uint8_t> &bytes) {
        writes.emplace_back(bytes, !p.toDesk.empty());
        rig.station.receive(p, bytes);
    };
    rig.link.SwitchStationPower(false, BusLink::PowerRequest::Off);
    // The exit runs the link until the write has left, as the desk does with its worker stopped.
    while (!rig.link.writeQueue().empty())
        rig.link.PollSerialPorts();
    rig.link.ReleaseOrbaSlots();
    std::vector<std::vector<uint8_t>> sent;
    for (const auto &[bytes, answerUnread] : writes) {
        EXPECT_FALSE(answerUnread) << "a message sent before the answer to the one before was read";
        if (bytes[0] != 0x78)
            sent.push_back(bytes);
    }
    EXPECT_EQ(sent, (std::vector<std::vector<uint8_t>>{
                        {0, 0x80 + 127, 0}, {0x79, 2, 1, 0, 0}, {0x79, 2, 5, 0, 0}}));
}
