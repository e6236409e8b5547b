/*
 * Checks the interface of kind 3, whose commands begin with the escape byte 0xFE. After a reset,
 * starting a bus returns its whole image, and later changes come as pairs of address and value.
 * Bit 7 of the address tells the bus, so bus 1, address 5 arrives as 0x85. Desk writes are not
 * echoed, and a reset stops the reports.
 */
#include "SimFixture.h"

namespace slx852_peer_test {

using namespace simulator;
using namespace simulator::testing;

namespace {

const Bytes kReset = bytes({0xFE, 0x50, 0xFE, 0x51});
const Bytes kStartBus0 = bytes({0xFE, 0xA0});
const Bytes kStartBus1 = bytes({0xFE, 0xA1});

// Bit 7 marks the address byte: bus 0, address 20, value 7 becomes 0xFE, 0x00, 0x94, 0x07.
Bytes write(int bus, int address, int value)
{
    return bytes({0xFE, bus, address + 0x80, value});
}

} // namespace

TEST(Slx852Peer, StartReportsTheWholeBusWithTheBusInBit7)
{
    SimFixture f(3);
    f.layout().set(0, 10, 0x08);
    f.layout().set(1, 3, 0x42);
    f.sim->tick();
    Bytes bus0 = f.send(concat({kReset, kStartBus0}));
    ASSERT_EQ(bus0.size(), 2u * kReportedAddresses);
    for (int a = 0; a < kReportedAddresses; ++a)
        ASSERT_EQ(bus0[size_t(2 * a)], a);
    // Two bytes an address put the value of address 10 at 2 * 10 + 1 = 21.
    EXPECT_EQ(bus0[21], 0x08);

    Bytes bus1 = f.send(kStartBus1);
    ASSERT_EQ(bus1.size(), 2u * kReportedAddresses);
    EXPECT_EQ(bytes({bus1[6], bus1[7]}), bytes({0x80 | 3, 0x42}));
}

TEST(Slx852Peer, WritesAndLayoutChanges)
{
    SimFixture f(3);
    f.send(concat({kReset, kStartBus0, kStartBus1}));
    EXPECT_TRUE(f.send(write(0, 20, 0x07)).empty());
    EXPECT_TRUE(f.send(write(1, 126, 0xFE)).empty());
    EXPECT_EQ(f.layout().value(0, 20), 0x07);
    EXPECT_EQ(f.layout().value(1, 126), 0xFE);

    f.sim->control("set 1 5 8 1");
    f.sim->control("write 0 6 200");
    // Setting bit 8 gives 0x80. The reports keep the order of the changes, with bus 1 first here.
    EXPECT_EQ(f.wait(5), bytes({0x85, 0x80, 0x06, 200}));

    f.send(write(0, 127, 0x80));
    EXPECT_TRUE(f.layout().power());
    f.send(kReset);
    f.sim->control("set 0 5 1 1");
    EXPECT_TRUE(f.wait(5).empty());
}

TEST(Slx852Peer, PowerIsReportedInBit7OfAddress109)
{
    SimFixture f(3);
    f.send(concat({kReset, kStartBus0}));
    f.sim->control("power on");
    EXPECT_EQ(f.wait(5), bytes({109, 0x80}));
    f.sim->control("power off");
    EXPECT_EQ(f.wait(5), bytes({109, 0x00}));
}

TEST(Slx852Peer, GarbageAndCutMessagesAreSkipped)
{
    SimFixture f(3);
    EXPECT_TRUE(f.send({0x10, 0xFE, 0x77, 0xFE, 0x00, 0x14}).empty());   // unknown escape, write without address bit
    // 0x94 is a proper address byte for address 20, but the value is missing, so the peer is left
    // waiting.
    EXPECT_TRUE(f.send({0xFE, 0x00, 0x94}).empty());                     // cut write
    // Without the pause the 0xFE of the reset could be stored at address 20 as the missing value.
    f.wait(kResyncGapMs + 1);
    EXPECT_EQ(f.send(concat({kReset, kStartBus0})).size(), 2u * kReportedAddresses);
    EXPECT_EQ(f.layout().value(0, 20), 0) << "the cut write was dropped";
    EXPECT_GT(f.sim->peer().droppedBytes(), 0u);
}

} // namespace slx852_peer_test
