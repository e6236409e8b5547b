// busconf's link on fake ports: one bus line at a time, the station's frames and writes.

#include "buslinktest/LinkAccess.h"
#include "BusconfRig.h"

#include <gtest/gtest.h>

using namespace busconf;
using namespace busconf::test;

namespace {

// A station on COM 1 for lines 0 and 1, opened; the first frame taken.
struct StationLink : LinkRig {
    FakeStation station;
    explicit StationLink(int frameSize = 418)
    {
        // The size must be set before the ports open, because the link settles its frame size
        // then.
        station.frameSize = frameSize;
        mapLine(0, 1, kRowStation);
        mapLine(1, 1, kRowStation);
        station.attach(peer(1));
    }
    void open()
    {
        link.openPorts();
        link.pollStep();
        // Discards what the link has sent so far, so a test starts with an empty peer.
        peer(1).take();
    }
    void cycle()
    {
        // Sending comes before polling, so a queued write can go out ahead of the pass that
        // handles the station's answer.
        link.sendStep();
        link.pollStep();
    }
};

} // namespace

TEST(LinkVariant, PollingInterfaceUpdatesOnlyTheCurrentLine)
{
    LinkRig rig;
    rig.mapLine(1, 2, kRowStandard);
    rig.mapLine(2, 2, kRowStandard);
    ASSERT_TRUE(rig.link.setCurrentLine(2));
    rig.link.openPorts();
    FakePeer &com2 = rig.peer(2);

    std::vector<int> pages;
    // Fourteen pages of eight addresses cover 0 to 111; address 127 is asked separately at the end
    // of the round.
    for (int page = 0; page <= 104; page += 8)
        pages.push_back(page);
    pages.push_back(127);
    for (int page : pages) {
        SCOPED_TRACE(page);
        // Comparing all bytes taken also shows that the next page is not asked before this one has
        // been answered.
        ASSERT_EQ(com2.take(), pageRequest(page));
        if (page == 127) {
            com2.say({0x80});
        } else {
            // Address a gets a + 1, so no value is 0 and a page stored at the wrong place shows;
            // page 127 is answered with a single byte instead.
            for (int i = 0; i < 8; ++i)
                com2.say({uint8_t(page + i + 1)});
        }
        rig.link.pollStep();
    }
    EXPECT_EQ(com2.take(), pageRequest(0));
    for (int a = 0; a < 112; ++a) {
        EXPECT_EQ(rig.link.image().get(2, a), a + 1) << a;
        EXPECT_EQ(rig.link.image().get(1, a), 0) << a;
    }
    EXPECT_EQ(rig.link.link().portState(2).state, buslink::PortAnswering);

    // A write of the current line goes out as address + 128 and value.
    rig.link.appendWrite(0, 27);
    rig.link.sendStep();
    EXPECT_EQ(com2.take(), (std::vector<uint8_t>{0x80, 0x1B}));
    // The image holds the new value at once, without an answer from the interface.
    EXPECT_EQ(rig.link.image().get(2, 0), 27);
}

TEST(LinkVariant, StationFrameSizes)
{
    struct Case {
        int size;
        bool accepted;
    };
    for (const Case c : {Case{418, true}, Case{322, true}, Case{500, false}}) {
        SCOPED_TRACE(c.size);
        StationLink rig(c.size);
        rig.station.sx[5] = 0x42;
        // The ports are opened here rather than through open(), so the frame size can be checked
        // before the first poll; a refused size leaves it at 0.
        rig.link.openPorts();
        EXPECT_EQ(rig.link.link().frameSize(), c.accepted ? c.size : 0);
        rig.link.pollStep();
        EXPECT_EQ(rig.link.link().portState(1).state == buslink::PortAnswering, c.accepted);
        EXPECT_EQ(rig.link.image().get(0, 5), c.accepted ? 0x42 : 0);
    }
}

TEST(LinkVariant, StationSendsQueuedWritesInOrderOnePerFrame)
{
    StationLink rig;
    rig.open();
    rig.link.appendWrite(10, 1);
    rig.link.appendWrite(11, 2);
    rig.link.appendWrite(12, 3);
    for (int i = 0; i < 8; ++i)
        rig.cycle();
    // A command is 0, address + 128, value; eight cycles leave room for frames between the three
    // writes.
    const std::vector<std::vector<uint8_t>> expected{{0, 0x80 + 10, 1}, {0, 0x80 + 11, 2}, {0, 0x80 + 12, 3}};
    EXPECT_EQ(rig.station.commands, expected);
    EXPECT_EQ(rig.link.image().get(0, 12), 3);
}

TEST(LinkVariant, WriteForAnotherPortNeitherStallsTheFramesNorReopens)
{
    StationLink rig;
    rig.mapLine(2, 3, kRowStandard);   // a PC interface that never answers
    rig.open();
    ASSERT_TRUE(rig.link.setCurrentLine(2));
    rig.link.appendWrite(20, 5);
    const int opens = rig.peer(1).opens;
    // Only the station's passes, for longer than its frame time-out: frames keep coming.
    for (int i = 0; i < 10; ++i) {
        rig.clock.advance(50);
        rig.link.pollStep();
    }
    EXPECT_EQ(rig.peer(1).opens, opens);
    EXPECT_EQ(rig.link.link().portState(1).state, buslink::PortAnswering);
    EXPECT_TRUE(rig.station.commands.empty());
    // The interface's own send step takes the write.
    rig.peer(3).take();
    rig.link.sendStep();
    EXPECT_EQ(rig.peer(3).take(), (std::vector<uint8_t>{0x80 + 20, 5}));
}

TEST(LinkVariant, StationFillsOnlyLinesZeroAndOne)
{
    StationLink rig;
    rig.mapLine(3, 1, kRowStation);
    ASSERT_TRUE(rig.link.setCurrentLine(3));
    for (int a = 0; a < 112; ++a) {
        rig.station.sx[size_t(a)] = uint8_t(a + 1);
        rig.station.sx[size_t(113 + a)] = uint8_t(a + 2);
    }
    rig.open();
    rig.cycle();
    for (int a = 0; a < 112; ++a) {
        EXPECT_EQ(rig.link.image().get(0, a), a + 1);
        EXPECT_EQ(rig.link.image().get(1, a), a + 2);
        EXPECT_EQ(rig.link.image().get(3, a), 0);
    }
}

TEST(LinkVariant, StationPowerChangeAloneIsSeen)
{
    StationLink rig;
    rig.open();
    EXPECT_EQ(rig.link.trackPowerValue(), 0);
    rig.station.sx[112] = 1;   // no data byte changes with it
    // Two cycles let the change arrive in a frame asked for after it was made.
    rig.cycle();
    rig.cycle();
    // The station's power byte 1 is reported as 255, whereas the interface's byte in the next test
    // comes back unchanged as 128.
    EXPECT_EQ(rig.link.trackPowerValue(), 255);
    rig.station.sx[112] = 0;
    rig.cycle();
    rig.cycle();
    EXPECT_EQ(rig.link.trackPowerValue(), 0);
}

TEST(LinkVariant, InterfacePowerComesFromAddress127OfLineZero)
{
    LinkRig rig;
    rig.mapLine(0, 1, kRowStandard);
    rig.link.openPorts();
    EXPECT_EQ(rig.link.trackPowerValue(), 0);
    // Set straight in the image, so no polling round is needed to bring address 127 in.
    buslink::BusLinkTestAccess::image(rig.link.link()).set(0, 127, 128);
    EXPECT_EQ(rig.link.trackPowerValue(), 128);
}
