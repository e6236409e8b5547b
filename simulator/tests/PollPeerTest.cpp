/*
 * Checks the polled protocol of kinds 1 and 4, where the desk asks and the interface never reports
 * by itself. A read sends the address twice and gets one byte; a write sends the address plus 0x80
 * and then the value, and gets none. Because messages are two bytes long, a lost byte would shift
 * what follows, so a pause has to restore the pairing.
 */
#include "SimFixture.h"

using namespace simulator;
using namespace simulator::testing;

namespace {

// Kinds 1 and 4 speak the same protocol.
class PollPeerTest : public ::testing::TestWithParam<int> {
protected:
    SimFixture f{GetParam()};
};

// Sends 16 bytes for 8 addresses: page 104 gives 104, 104, 105, 105 and so on to 111, 111.
Bytes pageRequest(int page)
{
    Bytes b;
    for (int a = page; a < page + 8; ++a) {
        b.push_back(uint8_t(a));
        b.push_back(uint8_t(a));
    }
    return b;
}

} // namespace

TEST_P(PollPeerTest, PageRequestIsAnsweredWithTheEightValues)
{
    for (int a = 0; a < 8; ++a)
        f.layout().set(0, 104 + a, uint8_t(0x10 + a));
    EXPECT_EQ(f.send(pageRequest(104)), bytes({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}));
    EXPECT_EQ(f.send(pageRequest(0)), Bytes(8, 0));
}

TEST_P(PollPeerTest, Page127AnswersTheTrackPowerInBit7)
{
    EXPECT_EQ(f.send({0x7F, 0x7F}), bytes({0x00}));
    EXPECT_EQ(f.sim->control("power on"), "ok");
    EXPECT_EQ(f.send({0x7F, 0x7F}), bytes({0x80}));
}

TEST_P(PollPeerTest, WriteIsStoredAndNotAnswered)
{
    EXPECT_TRUE(f.send({0x80 + 20, 0x5A}).empty());
    EXPECT_EQ(f.layout().value(0, 20), 0x5A);
    EXPECT_EQ(f.send({20, 20}), bytes({0x5A}));

    EXPECT_TRUE(f.send({0xFF, 0x80}).empty());
    EXPECT_TRUE(f.layout().power());
    f.send({0xFF, 0x00});
    EXPECT_FALSE(f.layout().power());
}

TEST_P(PollPeerTest, CutRequestIsDroppedAfterAPause)
{
    f.layout().set(0, 3, 0x33);
    EXPECT_TRUE(f.send({0x80 + 3}).empty());   // the desk stopped after one byte
    // Without this pause the first byte of the page request would be stored as the value for
    // address 3, and the remaining bytes would pair up wrongly.
    f.wait(kResyncGapMs + 1);
    Bytes expected(8, 0);
    expected[3] = 0x33;
    EXPECT_EQ(f.send(pageRequest(0)), expected);
    EXPECT_EQ(f.layout().value(0, 3), 0x33);
    EXPECT_EQ(f.sim->peer().droppedBytes(), 1u);
}

TEST_P(PollPeerTest, LayoutChangesAreNotSentUnasked)
{
    f.sim->control("set 0 10 1 1");
    EXPECT_TRUE(f.wait(10).empty());
    // The change was made but not announced; asking for it shows it.
    EXPECT_EQ(f.send({10, 10}), bytes({0x01}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PollPeerTest, ::testing::Values(1, 4));
