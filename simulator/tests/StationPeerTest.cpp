/*
 * Sends byte messages to the simulated command station of kind 5 through SimFixture and checks its
 * answers. send() hands in one message and returns what comes back; wait() lets time pass for the
 * register acknowledge and for dropping cut messages. Results are read back from the image frame,
 * from the layout or from the slot columns of the StationPeer. Each test builds its own fixture,
 * so slots, registers and power start fresh. Order counts within a test: the system format, for
 * one, must be written before the log-on it is to govern.
 */
#include "SimFixture.h"

using namespace simulator;
using namespace simulator::testing;

namespace {

const Bytes kImageRequest = bytes({0x78, 0xC3});

Bytes logOn(int high, int low, int format)
{
    return bytes({0x79, 0x01, high, low, format});
}

// The top bit of the second byte marks a write: address 20 goes out as 0x94 and the power address
// 127 as 0xFF.
Bytes busWrite(int bus, int address, int value)
{
    return bytes({bus, address + 0x80, value});
}

// Offset of the SX data in a frame of the given size.
int sxData(int frameSize)
{
    // The slot tables stand in front, so counting from the end holds for both sizes, whether one
    // table or two precede the SX data.
    return frameSize - kSxDataBytes;
}

class FrameTest : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(FrameTest, FrameCarriesSlotTablesBothBusesAndThePowerByte)
{
    const int size = GetParam();
    SimFixture f(5, size);
    f.layout().set(0, 5, 0x11);
    f.layout().set(0, 111, 0x12);
    f.layout().set(1, 7, 0x22);
    f.layout().set(1, 112, 0x99);   // beyond the frame's addresses

    Bytes frame = f.send(kImageRequest);
    ASSERT_EQ(int(frame.size()), size);
    const int sx = sxData(size);
    EXPECT_EQ(frame[sx + 5], 0x11);
    EXPECT_EQ(frame[sx + 111], 0x12);
    // Nothing has written this register: 11 is the value a new fixture starts with.
    EXPECT_EQ(frame[sx + 110], 11) << "system format register";
    EXPECT_EQ(frame[sx + kFramePowerOffset], 0x00);
    EXPECT_EQ(frame[sx + kFrameBus1Offset + 7], 0x22);
    // Still 0 although bus 1 address 112 holds 0x99.
    EXPECT_EQ(frame[size - 1], 0x00);
    // No loco is logged on yet, so the whole slot area must be zero.
    for (int i = 0; i < sx; ++i)
        ASSERT_EQ(frame[i], 0) << "slot byte " << i;

    // Power is switched by an ordinary bus write to address 127 but is read from its own byte in
    // the frame.
    f.send(busWrite(0, 127, 0x80));
    frame = f.send(kImageRequest);
    EXPECT_NE(frame[sx + kFramePowerOffset], 0x00);
    f.send(busWrite(0, 127, 0x00));
    frame = f.send(kImageRequest);
    EXPECT_EQ(frame[sx + kFramePowerOffset], 0x00);
}

TEST_P(FrameTest, SlotTableHasColumnsOfSixteenSlots)
{
    const int size = GetParam();
    SimFixture f(5, size);
    const int count = size == kLargeFrame ? 32 : 16;
    // Steps of 4 keep the two low bits of the address byte clear for the flags. Each address is
    // new, so the slots come in ascending order; a repeated address would get its old slot back.
    for (int s = 0; s < count; ++s)
        ASSERT_EQ(f.send(logOn(0, s * 4, 1)), bytes({s}));
    // The last slot gets speed 5, direction backwards, light, F1 and F9.
    const int last = count - 1;
    for (auto cmd : {bytes({0x79, 3, last, 5, 5}), bytes({0x79, 4, last, 0x80, 0x80}), bytes({0x79, 5, last, 2, 2}),
                     bytes({0x79, 6, last, 1, 1}), bytes({0x79, 7, last, 1, 1})})
        EXPECT_EQ(f.send(cmd).size(), 1u);

    Bytes frame = f.send(kImageRequest);
    // A table holds 16 slots, stored column by column, so column c of slot s is at table + c * 16
    // + s. Slot 31 is entry 15 of the second table, slot 15 is entry 15 of the first.
    const int table = (last / 16) * kSlotTableBytes;
    const int s = last % 16;
    EXPECT_EQ(frame[table + 0 * 16 + s], 1);
    // For slot 31 the address byte is 124 (0x7C) and the light makes it 0x7E; for slot 15 it is 60
    // (0x3C), giving 0x3E.
    EXPECT_EQ(frame[table + 2 * 16 + s], ((last * 4) & 0xFC) | 2);   // the address bits and the light
    // Direction and speed share this column: 0x80 for backwards plus speed 5.
    EXPECT_EQ(frame[table + 3 * 16 + s], 0x85);
    EXPECT_EQ(frame[table + 4 * 16 + s], 1);
    EXPECT_EQ(frame[table + 5 * 16 + s], 1);
    // Every slot is taken: one more loco is refused.
    EXPECT_GE(f.send(logOn(1, 0, 1))[0], count);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameTest, ::testing::Values(kSmallFrame, kLargeFrame));

TEST(StationPeer, IdentityCarriesTheFirmwareVersionInBytes5And4)
{
    SimFixture f(5);
    Bytes id = f.send({0x81});
    ASSERT_EQ(id.size(), 7u);
    EXPECT_EQ(id[5], kFirmwareMajor);
    EXPECT_EQ(id[4], kFirmwareMinor);
}

namespace {
struct LogOnCase {
    const char *name;
    int slotFormat;
    // Written to the station before the log-on; it decides which slot formats are taken.
    int systemFormat;
    bool accepted;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of LogOnCase;
// failures then show the case name.
void PrintTo(const LogOnCase &c, std::ostream *os)
{
    *os << c.name;
}
class LogOnTest : public ::testing::TestWithParam<LogOnCase> {};
} // namespace

TEST_P(LogOnTest, AnswerFollowsTheSystemFormat)
{
    const LogOnCase &c = GetParam();
    SimFixture f(5);
    f.send(busWrite(0, kSystemFormatAddress, c.systemFormat));
    Bytes answer = f.send(logOn(0x18, 0x88, c.slotFormat));
    ASSERT_EQ(answer.size(), 1u);
    // The fixture hands out the general peer; the slot columns need the station's own type.
    auto *station = dynamic_cast<StationPeer *>(&f.sim->peer());
    ASSERT_NE(station, nullptr);
    if (c.accepted) {
        EXPECT_EQ(answer[0], 0);
        EXPECT_EQ(station->slotColumn(0, 0), c.slotFormat);
        EXPECT_EQ(f.send(kImageRequest)[0], c.slotFormat);
    } else {
        // The table has slots 0 to 31, so 32 or more cannot be mistaken for a slot number.
        EXPECT_GE(answer[0], 32);
        EXPECT_EQ(station->slotColumn(0, 0), 0);
    }
}

// The same slot format is tried under several system formats: 4 is taken under 2 but refused under
// 0 and 6. Formats 0 and 6 are refused even under 11, which takes 5 and 7.
INSTANTIATE_TEST_SUITE_P(
    Formats, LogOnTest,
    ::testing::Values(LogOnCase{"Sx2InSx1Sx2", 4, 2, true}, LogOnCase{"Sx2InSx1Only", 4, 0, false},
                      LogOnCase{"Sx2InDccOnly", 4, 6, false}, LogOnCase{"DccShortInDcc", 1, 6, true},
                      LogOnCase{"DccShortInSxMm", 1, 5, false}, LogOnCase{"DccLong28InSxDcc", 3, 4, true},
                      LogOnCase{"DccShort126InAll", 5, 11, true}, LogOnCase{"DccLong126InMm", 7, 7, false},
                      LogOnCase{"DccLong126InAll", 7, 11, true}, LogOnCase{"MotorolaInMm", 2, 7, true},
                      LogOnCase{"MotorolaInSxMm", 2, 5, true}, LogOnCase{"MotorolaInSxDcc", 2, 4, false},
                      LogOnCase{"UndefinedFormat6", 6, 11, false}, LogOnCase{"FreeFormat0", 0, 11, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StationPeer, SameLocoGetsItsSlotAgainAndReleaseFreesIt)
{
    SimFixture f(5);
    EXPECT_EQ(f.send(logOn(24, 136, 4)), bytes({0}));
    EXPECT_EQ(f.send(logOn(156, 60, 3)), bytes({1}));
    EXPECT_EQ(f.send(logOn(24, 136, 4)), bytes({0}));

    // Releasing answers with the slot number. Slot 1 stays taken, so the last log-on getting 0 and
    // not 2 proves that the gap is filled first.
    EXPECT_EQ(f.send({0x79, 0x02, 0x00, 0x00, 0x00}), bytes({0}));
    EXPECT_EQ(f.send(kImageRequest)[0], 0) << "slot 0 free again";
    EXPECT_EQ(f.send({0x79, 0x03, 0x00, 0x05, 0x05}), bytes({kRefused})) << "command for a free slot";
    EXPECT_EQ(f.send(logOn(7, 7, 2)), bytes({0})) << "the freed slot is used first";
}

// The low address byte shares column 2 with two flag bits. 28 (0x1C) has those bits clear, so
// flags 3 give 0x1F and the address can still be read.
TEST(StationPeer, SlotShowsTheAddressBesideItsFlags)
{
    SimFixture f(5);
    f.send(busWrite(0, kSystemFormatAddress, 2));
    ASSERT_EQ(f.send(logOn(24, 28, 4)), bytes({0}));
    EXPECT_EQ(f.send({0x79, 0x05, 0x00, 0x03, 0x03}).size(), 1u);
    auto *station = dynamic_cast<StationPeer *>(&f.sim->peer());
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->slotColumn(0, 1), 24);
    EXPECT_EQ(station->slotColumn(0, 2), 28 | 3);
}

TEST(StationPeer, AllFunctionsOnIsNotTakenForARefusal)
{
    SimFixture f(5);
    f.send(busWrite(0, kSystemFormatAddress, 2));
    ASSERT_EQ(f.send(logOn(24, 28, 4)), bytes({0}));
    // The answer is the slot number, not the value set, so a value of 0xFF stays distinct from
    // kRefused.
    EXPECT_EQ(f.send({0x79, 0x06, 0x00, 0xFF, 0xFF}), bytes({0}));
    auto *station = dynamic_cast<StationPeer *>(&f.sim->peer());
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->slotColumn(0, 4), 0xFF);
}

TEST(StationPeer, PresenceProbeIsAnsweredWithAFrame)
{
    SimFixture f(5, kSmallFrame);
    EXPECT_EQ(int(f.send({0x78, 0x83}).size()), kSmallFrame);
}

TEST(StationPeer, SlotCommandsOutsideTheTableAreRefused)
{
    SimFixture f(5, kSmallFrame);
    // The small frame has slots 0 to 15, which makes 16 the first one outside.
    EXPECT_EQ(f.send({0x79, 0x02, 16, 0, 0}), bytes({kRefused}));
    EXPECT_EQ(f.send({0x79, 0x03, 200, 1, 1}), bytes({kRefused}));
    // A full frame here shows that the refused commands were consumed whole and left no bytes to
    // spoil the next request.
    EXPECT_EQ(int(f.send(kImageRequest).size()), kSmallFrame);
}

TEST(StationPeer, BusWriteIsAnsweredWithOneByteAndShownInTheNextFrame)
{
    SimFixture f(5);
    EXPECT_EQ(f.send(busWrite(0, 20, 0x05)).size(), 1u);
    EXPECT_EQ(f.send(busWrite(1, 103, 0xA5)).size(), 1u);
    EXPECT_EQ(f.layout().value(0, 20), 0x05);
    Bytes frame = f.send(kImageRequest);
    const int sx = sxData(kLargeFrame);
    EXPECT_EQ(frame[sx + 20], 0x05);
    EXPECT_EQ(frame[sx + kFrameBus1Offset + 103], 0xA5);
}

TEST(StationPeer, RegisterHandshakeIsAcknowledgedByClearingBit7)
{
    SimFixture f(5);
    const int sx = sxData(kLargeFrame);
    // The desk's sequence: 106 := 32, 104 := 1, 105 := 1; then 106 := 160 and wait for bit 7
    // to clear; then 104 and 105 := 0; then 106 := 0.
    for (auto [a, v] : {std::pair{106, 32}, {104, 1}, {105, 1}})
        f.send(busWrite(0, a, v));
    Bytes frame = f.send(kImageRequest);
    EXPECT_EQ(frame[sx + 106], 32);
    EXPECT_EQ(frame[sx + 104], 1);
    EXPECT_EQ(frame[sx + 105], 1);

    // 160 is 32 with bit 7 set. The station clears that bit after kRegisterAcknowledgeMs, leaving
    // 32; the checks one millisecond before and exactly at that time pin the delay.
    f.send(busWrite(0, 106, 160));
    EXPECT_EQ(f.send(kImageRequest)[sx + 106], 160);
    f.wait(kRegisterAcknowledgeMs - 1);
    EXPECT_EQ(f.send(kImageRequest)[sx + 106], 160);
    f.wait(1);
    EXPECT_EQ(f.send(kImageRequest)[sx + 106], 32);

    f.send(busWrite(0, 104, 0));
    f.send(busWrite(0, 105, 0));
    f.send(busWrite(0, 106, 0));
    // Far longer than the acknowledge time, so a late change to the cleared registers would show.
    f.wait(1000);
    frame = f.send(kImageRequest);
    EXPECT_EQ(frame[sx + 104], 0);
    EXPECT_EQ(frame[sx + 105], 0);
    EXPECT_EQ(frame[sx + 106], 0);
}

namespace {
struct GarbageCase {
    const char *name;
    Bytes garbage;
    bool needsPause;   // a cut message is only dropped after a pause
};
void PrintTo(const GarbageCase &c, std::ostream *os)
{
    *os << c.name;
}
class StationGarbageTest : public ::testing::TestWithParam<GarbageCase> {};
} // namespace

TEST_P(StationGarbageTest, CorrectRequestAfterGarbageGetsOneFrame)
{
    const GarbageCase &c = GetParam();
    SimFixture f(5, kSmallFrame);
    // A marker at the address the cut bus write aims at (0x94 is address 20), so a write completed
    // by mistake would overwrite it.
    f.layout().set(0, 20, 0x44);
    Bytes early = f.send(c.garbage);
    // A cut message is a valid beginning, so without the pause the request's bytes would complete
    // it: 0x00 0x94 followed by 0x78 is a write of 0x78 to address 20.
    if (c.needsPause)
        f.wait(kResyncGapMs + 1);
    Bytes frame = f.send(kImageRequest);
    ASSERT_EQ(int(frame.size()), kSmallFrame) << "early answer of " << early.size() << " bytes";
    EXPECT_EQ(frame[sxData(kSmallFrame) + 20], 0x44) << "garbage wrote nothing";
    EXPECT_TRUE(early.empty());
}

// The cases without a pause must be dropped as soon as the wrong byte arrives. After a lone 0x78,
// the 0x78 of the real request has to count as a new beginning.
INSTANTIATE_TEST_SUITE_P(
    Requests, StationGarbageTest,
    ::testing::Values(GarbageCase{"StrayBytes", bytes({0x55, 0xC3, 0xAA, 0x02}), false},
                      GarbageCase{"RequestWithWrongSecondByte", bytes({0x78, 0x00}), false},
                      GarbageCase{"LoneImageRequestByte", bytes({0x78}), false},
                      GarbageCase{"LocoCommandWithBadCode", bytes({0x79, 0x00}), false},
                      GarbageCase{"BusWriteWithoutAddressBit", bytes({0x00, 0x14}), false},
                      GarbageCase{"CutLocoCommand", bytes({0x79, 0x03, 0x00}), true},
                      GarbageCase{"CutBusWrite", bytes({0x00, 0x94}), true},
                      GarbageCase{"CutLogOn", bytes({0x79, 0x01, 0x18, 0x88}), true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StationPeer, MutedStationAnswersNothingAndTakesNoWrite)
{
    SimFixture f(5);
    EXPECT_EQ(f.sim->control("mute on"), "ok");
    EXPECT_TRUE(f.send(kImageRequest).empty());
    EXPECT_TRUE(f.send(busWrite(0, 20, 0x05)).empty());
    // Rules out an answer that is only delayed while muted.
    EXPECT_TRUE(f.wait(500).empty());
    EXPECT_EQ(f.layout().value(0, 20), 0);
    EXPECT_EQ(f.sim->control("mute off"), "ok");
    // Exactly one frame: the request sent while muted is not answered afterwards.
    EXPECT_EQ(int(f.send(kImageRequest).size()), kLargeFrame);
}
