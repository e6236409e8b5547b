// The station's programming track over the wire: register writes, the status register and
// main-track writes.

#include "SimFixture.h"

using namespace simulator;
using namespace simulator::testing;

namespace {

constexpr int kWrite = 0x80;   // bus write: address + 0x80

// The leading 0x00 selects bus 0, as in the other three-byte messages here.
Bytes writeRegister(int address, int value)
{
    return bytes({0x00, address + kWrite, value});
}

// Reads address 109. at(0) throws on an empty answer, so a missing reply fails the test instead of
// reading past the end.
int status(SimFixture &f)
{
    return f.send({0x00, 109, 0x00}).at(0);
}

TEST(ProgrammingTrackTest, ARequestRunsBusyUntilItsSecondByteThenAnswers)
{
    SimFixture f(5);
    ProgrammingTrack &track = f.sim->station()->programmingTrack();
    track.setValue(ProgrammingTrack::Dcc, 29, 38);
    f.sim->control("power on");
    EXPECT_EQ(status(f), 0x80);
    f.send(writeRegister(106, 0x46));   // enter: the power goes off
    f.wait(1);
    EXPECT_EQ(status(f), 0x60);
    f.send(writeRegister(104, 29));
    f.send(writeRegister(105, 0));
    // 0xC6 is 0x46 with bit 7 added, which starts the request. The number and mode must be written
    // before it.
    f.send(writeRegister(106, 0xC6));
    f.wait(1);
    EXPECT_EQ(status(f), 0x40) << "busy";
    f.wait(500);
    EXPECT_EQ(status(f), 0x40) << "still waiting for the second byte";
    // Taking bit 7 away again is the second byte. The work time counts from here, so the 500 ms
    // already waited do not shorten it.
    f.send(writeRegister(106, 0x46));
    f.wait(ProgrammingTrack::kWorkMs);
    EXPECT_EQ(status(f), 0x60);
    EXPECT_EQ(f.send({0x00, 107, 0x00}), bytes({38}));
    f.send(writeRegister(106, 0));
    f.wait(1);
    EXPECT_EQ(status(f), 0x00);
    EXPECT_FALSE(track.programming());
}

TEST(ProgrammingTrackTest, WritesReachTheDecoderAndAMissingDecoderAnswers255)
{
    SimFixture f(5);
    ProgrammingTrack &track = f.sim->station()->programmingTrack();
    // Enter, then an SX2 write of parameter 1024 := 200.
    f.send(writeRegister(106, 0x42));
    f.send(writeRegister(107, 200));
    // The number is split in hundreds: 10 * 100 + 24 = 1024. In the test above, 0 and 29 give 29.
    f.send(writeRegister(104, 24));
    f.send(writeRegister(105, 10));
    f.send(writeRegister(106, 0xCA));
    f.wait(ProgrammingTrack::kSelfFinishMs);   // finishes by itself without the second byte
    EXPECT_EQ(track.value(ProgrammingTrack::Sx2, 1024), 200);

    track.setDecoderPresent(ProgrammingTrack::Motorola, false);
    f.send(writeRegister(106, 0xC3));
    f.send(writeRegister(106, 0x43));
    f.wait(ProgrammingTrack::kWorkMs);
    EXPECT_EQ(f.send({0x00, 105, 0x00}), bytes({255}));
}

TEST(ProgrammingTrackTest, MainTrackWritesAreAnsweredWithASlot)
{
    SimFixture f(5);
    ProgrammingTrack &track = f.sim->station()->programmingTrack();
    // These three values give the decoder its long address: (196 - 192) * 256 + 210 = 1234, and
    // the 32 in 29 selects it. The message below names the same address as 0x04, 0xD2 (4 * 256 +
    // 210), then number 29 (0x1D) and value 38 (0x26).
    track.setValue(ProgrammingTrack::Dcc, 17, 196);
    track.setValue(ProgrammingTrack::Dcc, 18, 210);
    track.setValue(ProgrammingTrack::Dcc, 29, 32);
    const Bytes answer = f.send({0x7C, 0x04, 0xD2, 0x00, 0x1D, 0x26});
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_LT(answer[0], 32);
    EXPECT_EQ(track.value(ProgrammingTrack::Dcc, 29), 38);
    // Another address: answered, but no decoder of ours takes it.
    EXPECT_EQ(f.send({0x7A, 0x0C, 0x07, 0x00, 0x05, 0x0A}).size(), 1u);
    // The message carried 10 for number 5, so the 127 shows that nothing was written.
    EXPECT_EQ(track.value(ProgrammingTrack::Sx2, 5), 127);
    EXPECT_EQ(f.sim->peer().droppedBytes(), 0u);
}

} // namespace
