/*
 * Checks the interface of kind 2, which reports by itself once a bus is started. A test sends a
 * reset and then the start of a bus, which answers with the whole image; from then on changes on
 * that bus arrive as three bytes: 0x80 plus the bus, the address and the value. Desk writes are
 * stored without an echo, and a reset ends the reports.
 */
#include "SimFixture.h"

namespace mc2004_peer_test {

using namespace simulator;
using namespace simulator::testing;

namespace {

// The last bus selected here is bus 1 (0xF1), so kStartBus0Tail has to begin with 0xF0 to get back
// to bus 0.
const Bytes kReset = bytes({0x71, 0x00, 0x71, 0x07, 0xF0, 0x71, 0x05, 0x00, 0x70, 0xF1, 0x71, 0x05, 0x00, 0x70});
const Bytes kStartBus0Tail = bytes({0xF0, 0x71, 0x04, 0x00, 0x6F, 0x71, 0x01});
const Bytes kStartBus1 = bytes({0xF1, 0x71, 0x04, 0x00, 0x6F, 0x71, 0x01});
const Bytes kPowerOn = bytes({0xF0, 0x71, 0x02, 0x6F});
const Bytes kPowerOff = bytes({0xF0, 0x71, 0x03, 0x6F});

// The whole image of a bus as a started MC2004 reports it.
Bytes fullReport(Layout &layout, int bus)
{
    Bytes b;
    for (int a = 0; a < kReportedAddresses; ++a) {
        b.push_back(uint8_t(0x80 | bus));
        b.push_back(uint8_t(a));
        // reportedValue is used instead of the raw layout byte because the report of address 109
        // also carries the track power in bit 7.
        b.push_back(reportedValue(layout, bus, a));
    }
    return b;
}

} // namespace

TEST(Mc2004Peer, StartOfEachBusReportsItsWholeImage)
{
    SimFixture f(2);
    f.layout().set(0, 10, 0x08);
    f.layout().set(1, 3, 0x81);
    f.sim->tick();   // nothing is reported before a start
    EXPECT_TRUE(f.send(kReset).empty());

    Bytes bus0 = f.send(kStartBus0Tail);
    ASSERT_EQ(bus0.size(), 3u * kReportedAddresses);
    EXPECT_EQ(bus0, fullReport(f.layout(), 0));
    // Three bytes an address put address 10 at offset 30. Likewise address 3 is at offset 9 in the
    // bus 1 report below.
    EXPECT_EQ(bytes({bus0[30], bus0[31], bus0[32]}), bytes({0x80, 10, 0x08}));

    Bytes bus1 = f.send(kStartBus1);
    EXPECT_EQ(bytes({bus1[9], bus1[10], bus1[11]}), bytes({0x81, 3, 0x81}));
}

TEST(Mc2004Peer, LayoutChangesAreReportedOnlyForStartedBuses)
{
    SimFixture f(2);
    f.send(concat({kReset, kStartBus0Tail}));
    EXPECT_EQ(f.sim->control("set 0 10 3 1"), "ok");
    EXPECT_EQ(f.sim->control("set 1 10 3 1"), "ok");
    // Both buses changed, but only bus 0 was started, so one report comes.
    EXPECT_EQ(f.wait(5), bytes({0x80, 10, 0x04}));

    f.send(kReset);
    f.sim->control("set 0 11 1 1");
    EXPECT_TRUE(f.wait(5).empty()) << "a reset stops the reports";
}

TEST(Mc2004Peer, WritesGoToTheSelectedBusAndAreNotEchoed)
{
    SimFixture f(2);
    f.send(concat({kReset, kStartBus0Tail, kStartBus1}));
    EXPECT_TRUE(f.send({0xF0, 0x80 + 20, 0x07}).empty());
    EXPECT_TRUE(f.send({0xF1, 0x80 + 20, 0x09}).empty());
    EXPECT_EQ(f.layout().value(0, 20), 0x07);
    EXPECT_EQ(f.layout().value(1, 20), 0x09);
    EXPECT_TRUE(f.wait(5).empty());

    // 0xFF is the write bit 0x80 plus address 127.
    f.send({0xF0, 0xFF, 0x80});   // address 127: track power
    EXPECT_TRUE(f.layout().power());
}

TEST(Mc2004Peer, PowerMessagesSwitchAndReportAddress109)
{
    SimFixture f(2);
    // The 0x05 shows that power touches bit 7 alone: on gives 0x85, off gives 0x05 again.
    f.layout().set(0, 109, 0x05);
    f.sim->tick();
    f.send(concat({kReset, kStartBus0Tail}));
    EXPECT_EQ(f.send(kPowerOn), bytes({0x80, 109, 0x85}));
    EXPECT_TRUE(f.layout().power());
    EXPECT_EQ(f.send(kPowerOff), bytes({0x80, 109, 0x05}));
    EXPECT_FALSE(f.layout().power());

    EXPECT_EQ(f.sim->control("power on"), "ok");
    EXPECT_EQ(f.wait(5), bytes({0x80, 109, 0x85})) << "power from the layout side";
}

TEST(Mc2004Peer, GarbageAndCutMessagesAreSkipped)
{
    SimFixture f(2);
    f.layout().set(0, 1, 0x11);
    // Stray bytes, an unknown command code, a bus selection followed by a data byte.
    EXPECT_TRUE(f.send({0x12, 0x71, 0x09, 0xF0, 0x33, 0x71, 0x04, 0x01}).empty());
    // A start cut after three bytes; the rest never comes.
    EXPECT_TRUE(f.send({0xF0, 0x71, 0x04}).empty());
    // The pause makes the peer drop the cut start. Otherwise the first bytes of the reset could be
    // taken as its missing rest.
    f.wait(kResyncGapMs + 1);
    Bytes report = f.send(concat({kReset, kStartBus0Tail}));
    EXPECT_EQ(report, fullReport(f.layout(), 0));
    EXPECT_EQ(f.layout().value(0, 0x33 & 0x7F), 0) << "garbage wrote nothing";
}

} // namespace mc2004_peer_test
