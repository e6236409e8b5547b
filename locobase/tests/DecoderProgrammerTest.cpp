// Reading and writing numbered decoder parameters through the station's programming registers.

#include "ProgrammingRig.h"

#include <gtest/gtest.h>

using namespace locobase;
using namespace locobase::test;

namespace {

constexpr int kDccLong = 5;
constexpr int kMfx = 10;

// Numbers are split into their last two decimal digits and the rest, not into bytes: 1024 travels
// as 24 and 10, 255 as 55 and 2.
TEST(DecoderProgrammerTest, ParameterNumbersTravelAsDecimalDigitPairs)
{
    struct Case {
        bool write;
        int number;
        int low;
        int high;
    };
    for (const Case c : {Case{false, 5, 5, 0}, Case{false, 255, 55, 2}, Case{true, 1024, 24, 10}}) {
        ProgrammingRig rig;
        rig.programmer.setFormat(1);
        const bool done = c.write ? rig.programmer.writeParameter(c.number, 200, true)
                                  : rig.programmer.requestParameter(c.number, true);
        EXPECT_TRUE(done) << c.number;
        EXPECT_EQ(rig.station.writesTo(kRegisterLow), std::vector<int>{c.low}) << c.number;
        EXPECT_EQ(rig.station.writesTo(kRegisterHigh), std::vector<int>{c.high}) << c.number;
        if (c.write) {
            EXPECT_EQ(rig.station.writesTo(kRegisterValue), std::vector<int>{200});
            // The simulated track puts the pair together again, so this shows that 24 and 10 were
            // taken as 1024.
            EXPECT_EQ(rig.station.track().value(simulator::ProgrammingTrack::Sx2, 1024), 200);
        }
    }
}

TEST(DecoderProgrammerTest, OneReadWritesInOrderWithItsPauses)
{
    ProgrammingRig rig;
    rig.programmer.setFormat(kDccLong);
    rig.station.track().setValue(simulator::ProgrammingTrack::Dcc, 3, 17);
    ASSERT_TRUE(rig.programmer.requestParameter(3, true));
    const int64_t end = rig.clock.nowMs();
    EXPECT_EQ(rig.station.layout().value(0, kRegisterValue), 17);

    const auto &log = rig.station.log;
    ASSERT_EQ(log.size(), 7u);
    // Entering programming mode, the number in two parts, the request twice, the request bit taken
    // back, and leaving with 0. The request is the mode value with bit 7 added: 0x46 + 0x80 =
    // 0xC6.
    const std::vector<std::pair<int, int>> expected = {{106, 0x46}, {104, 3},    {105, 0},   {106, 0xC6},
                                                       {106, 0xC6}, {106, 0x46}, {106, 0}};
    for (size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(std::make_pair(log[i].address, log[i].value), expected[i]) << i;
    EXPECT_EQ(log[2].atMs - log[1].atMs, 160);
    EXPECT_EQ(log[3].atMs - log[2].atMs, 160);
    EXPECT_EQ(log[4].atMs, log[3].atMs);   // the request goes out twice at once
    // 40 ms, then the poll that sees the request taken and its 60 ms, then 160 ms.
    EXPECT_EQ(log[5].atMs - log[4].atMs, 40 + 60 + 160);
    // From here on only lower bounds are checked: at least 100 ms before leaving, and at least 200
    // ms after it before the call returns.
    EXPECT_GE(log[6].atMs - log[5].atMs, 100);
    EXPECT_GE(end - log[6].atMs, 100 + 100);
    EXPECT_FALSE(rig.inProgrammingMode());
    EXPECT_FALSE(rig.prompts.open);
}

TEST(DecoderProgrammerTest, ProgrammingModeCountsOnlyWithStatus0110)
{
    struct Case {
        int status;
        bool entered;
    };
    // The upper four bits decide: 0x60 reads 0110, while 0x70 (0111) and 0xE0 (1110) each carry
    // one bit too many, 0xE0 the power bit.
    for (const Case c : {Case{0x60, true}, Case{0x70, false}, Case{0xE0, false}}) {
        ProgrammingRig rig;
        rig.programmer.setFormat(1);
        rig.station.forcedStatus = c.status;
        // Without an open progress window enterProgrammingMode returns true at once, and the cases
        // below would test nothing.
        rig.prompts.openProgress("t", false);
        const int64_t start = rig.clock.nowMs();
        EXPECT_EQ(rig.programmer.enterProgrammingMode(), c.entered) << c.status;
        if (!c.entered) {
            EXPECT_GE(rig.clock.nowMs() - start, 3000) << c.status;
            // With the power on, the power question and its 500 ms come first.
            EXPECT_LT(rig.clock.nowMs() - start, 3000 + 100 + (c.status & kStatusPower ? 500 : 0)) << c.status;
            EXPECT_EQ(rig.prompts.messages.back(), "U49: u163u166");
        }
    }
}

TEST(DecoderProgrammerTest, AFailedEntryLeavesProgrammingModeAndClosesTheWindow)
{
    for (int status : {0x70, 0xE0}) {
        ProgrammingRig rig;
        rig.programmer.setFormat(1);
        rig.station.forcedStatus = status;
        EXPECT_FALSE(rig.programmer.requestParameter(5, false));
        // The last write has to be 0 to the command register, or the station would stay in
        // programming mode.
        EXPECT_EQ(rig.station.log.back().address, kRegisterCommand);
        EXPECT_EQ(rig.station.log.back().value, 0);
        EXPECT_FALSE(rig.prompts.open);
        // With the power on, the power question came first and switched it off.
        EXPECT_EQ(rig.station.writesTo(kRegisterPower).empty(), status != 0xE0);
    }
}

TEST(DecoderProgrammerTest, ARequestNotTakenOrNotFinishedTimesOutAndLeaves)
{
    struct Case {
        const char *stage;
        bool ready;   // what the status shows once the request went out
    };
    for (const Case c : {Case{"   2", true}, Case{"   3", false}}) {
        ProgrammingRig rig;
        rig.programmer.setFormat(1);
        rig.station.statusFilter = [&rig, c](int status) {
            // The first command write enters programming mode and the second is the request, so
            // the status stays genuine until the request is out. After that a constant ready bit
            // looks like a request never taken (stage 2), and a constantly missing one like a
            // request never finished (stage 3).
            if (rig.station.writesTo(kRegisterCommand).size() < 2)
                return status;
            return c.ready ? status | kStatusReady : status & ~kStatusReady;
        };
        EXPECT_FALSE(rig.programmer.requestParameter(5, false));
        EXPECT_EQ(rig.prompts.messages.back(), std::string("U49: u167") + c.stage);
        const std::vector<int> commands = rig.station.writesTo(kRegisterCommand);
        ASSERT_GE(commands.size(), 3u);
        // The request without its mode bit, twice, then programming mode is left.
        EXPECT_EQ(std::vector<int>(commands.end() - 3, commands.end()), (std::vector<int>{0x82, 0x82, 0}));
        EXPECT_FALSE(rig.prompts.open);
    }
}

TEST(DecoderProgrammerTest, AStationThatTurnsBusyBeforeTheRequestIsReported)
{
    ProgrammingRig rig;
    rig.programmer.setFormat(1);
    // Ready while programming mode is entered (the third look at the status), busy afterwards.
    rig.station.statusFilter = [reads = 0](int status) mutable {
        return ++reads <= 3 ? status : status & ~kStatusReady;
    };
    EXPECT_FALSE(rig.programmer.requestParameter(5, false));
    EXPECT_EQ(rig.prompts.messages.back(), "u334: u338");
    // The parameter number must not go out to a busy station, yet programming mode still has to be
    // left.
    EXPECT_TRUE(rig.station.writesTo(kRegisterLow).empty());
    EXPECT_EQ(rig.station.log.back().value, 0);
    EXPECT_FALSE(rig.prompts.open);
}

TEST(DecoderProgrammerTest, RefusalsWriteNothing)
{
    {
        ProgrammingRig rig;
        // This format is refused before anything starts: one message per call and no progress
        // window.
        rig.programmer.setFormat(kMfx);
        EXPECT_FALSE(rig.programmer.requestParameter(5, true));
        EXPECT_FALSE(rig.programmer.writeParameter(5, 1, true));
        EXPECT_TRUE(rig.station.log.empty());
        EXPECT_EQ(rig.prompts.messages.size(), 2u);
        EXPECT_EQ(rig.prompts.opened, 0);
    }
    {
        ProgrammingRig rig;
        rig.programmer.setFormat(1);
        // An open throttle blocks programming, even with a format that otherwise works.
        rig.programmer.setThrottleOpen(true);
        EXPECT_FALSE(rig.programmer.requestParameter(5, true));
        EXPECT_TRUE(rig.station.log.empty());
    }
    {
        ProgrammingRig rig;
        rig.programmer.setFormat(1);
        rig.station.layout().setPower(true, true);
        rig.prompts.okCancel = false;   // the power question declined
        EXPECT_FALSE(rig.programmer.writeParameter(5, 1, true));
        EXPECT_TRUE(rig.station.log.empty());
    }
    {
        ProgrammingRig rig;
        // True here means only that nothing stood in the way, not that the mode is on, so callers
        // open the window first.
        EXPECT_TRUE(rig.programmer.enterProgrammingMode());   // no progress window: nothing to do
        EXPECT_TRUE(rig.station.log.empty());
    }
}

} // namespace
