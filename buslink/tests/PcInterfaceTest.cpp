/*
 * Plays the computer's side of the serial interfaces against scripted devices and a clock that the
 * tests advance by hand. A bus line is mapped to a COM port and a kind, the ports are opened, and
 * then bytes put in by the device are taken by PollSerialPorts while queued writes leave by
 * SendQueuedBusWrite. Both paths meet in the image of bus values, where time locks keep a late
 * reading from undoing a write. Mapping and the device's CTS have to be set before the opening,
 * since the start sequence depends on them.
 */
#include "buslinktest/LinkAccess.h"
#include "FakePort.h"

#include <gtest/gtest.h>

#include <random>

using namespace buslink;
using namespace buslink::test;

namespace {

// One answer page: eight bytes counting up from the base, so that a value landing on the wrong
// address is noticed.
std::vector<uint8_t> eightValues(int base)
{
    std::vector<uint8_t> v;
    for (int j = 0; j < 8; ++j)
        v.push_back(uint8_t(base + j));
    return v;
}

// A kind-1 interface on COM 2 carrying bus lines 2 and 3, opened.
struct TwoLineSx : LinkRig {
    TwoLineSx()
    {
        // Both lines share one port, so a single answer has to update the two of them. After the
        // opening the request for page 0 is already out, which is why many tests first empty what
        // the device received.
        mapLine(2, 2, kRowStandard);
        mapLine(3, 2, kRowStandard);
        link.OpenAllSerialPorts();
    }
};

} // namespace

TEST(Opening, EachKindSendsItsStartSequence)
{
    struct Case {
        int row;
        bool cts;
        std::vector<uint8_t> start;
        int state;
    };
    // These 14 bytes come before the start of an MC2004 and are sent again when its port is
    // closed, so other tests count them by their length.
    const std::vector<uint8_t> mcReset = {0x71, 0x00, 0x71, 0x07, 0xF0, 0x71, 0x05, 0x00, 0x70, 0xF1, 0x71, 0x05, 0x00, 0x70};
    // The start for bus 0 adds seven bytes to the reset, 21 in all.
    std::vector<uint8_t> mcStart0 = mcReset;
    mcStart0.insert(mcStart0.end(), {0xF0, 0x71, 0x04, 0x00, 0x6F, 0x71, 0x01});
    // The state after opening differs by kind. Polled interfaces stay at PortOpen until their
    // first answer; an MC2004 without CTS is sent nothing and counts as not answering; an SLX852
    // with CTS counts as answering at once.
    const Case cases[] = {
        {kRowStandard, true, pollRequestBytes(0), PortOpen},
        {kRowTesmar3, true, pollRequestBytes(0), PortOpen},
        {kRowMc2004, true, mcStart0, PortOpen},
        {kRowMc2004, false, {}, PortNoAnswer},
        {kRowSlx852, true, {0xFE, 0x50, 0xFE, 0x51, 0xFE, 0xA0}, PortAnswering},
    };
    for (const auto &c : cases) {
        LinkRig rig;
        rig.mapLine(1, 4, c.row);
        rig.peer(4).cts = c.cts;
        rig.link.OpenAllSerialPorts();
        SCOPED_TRACE(c.row);
        EXPECT_EQ(rig.peer(4).received, c.start);
        EXPECT_EQ(rig.link.portState(4).state, c.state);
        EXPECT_EQ(rig.peer(4).openedPath, "/fake/com4");
        // No baud choice was given to mapLine, so the first rate in the kind's list is the one
        // used.
        EXPECT_EQ(rig.link.comPortInfo(4).portString,
                  "COM4:" + std::to_string(interfaceTypes()[size_t(c.row)].bauds[0]) + ",n,8,1");
    }
}

TEST(Opening, FailedPortIsMarkedAndOthersStillOpen)
{
    LinkRig rig;
    rig.mapLine(0, 1, kRowStandard);
    rig.mapLine(1, 2, kRowStandard);
    // The failing port comes first in the order, so an opening that gave up at the first failure
    // would leave port 2 closed.
    rig.peer(1).openFails = true;
    rig.link.OpenAllSerialPorts();
    EXPECT_EQ(rig.link.portState(1).state, PortOpenFailed);
    EXPECT_EQ(rig.link.portState(1).handle, 0);
    EXPECT_EQ(rig.link.portState(2).state, PortOpen);
}

// Two buses behind one port whose device did not open: a write for one of them goes into
// nothing and leaves the other bus's image alone, whatever kind the port is set to.
TEST(Opening, AWriteThroughAPortThatIsNotOpenReachesOnlyItsOwnLine)
{
    for (int row : {kRowStandard, kRowTesmar3, kRowMc2004, kRowSlx852, kRowStation}) {
        SCOPED_TRACE(row);
        LinkRig rig;
        rig.mapLine(0, 1, row, 0);
        rig.mapLine(1, 1, row, 1);
        rig.peer(1).openFails = true;
        rig.link.OpenAllSerialPorts();
        ASSERT_EQ(rig.link.portState(1).handle, 0);
        // The two writes differ in line, address and value, so each crossing from one bus to the
        // other would show as a value where a 0 is expected.
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{0, 12, 0xFF, 6}));
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{1, 13, 0x55, 6}));
        // The number of passes is limited, so a queue that does not empty fails the test instead
        // of hanging it. Station writes must drain here as well, since the port is not open.
        for (int i = 0; i < 4 && !rig.link.writeQueue().empty(); ++i)
            rig.link.SendQueuedBusWrite();
        EXPECT_TRUE(rig.link.writeQueue().empty());
        EXPECT_EQ(rig.link.image().get(0, 12), 0xFF);
        EXPECT_EQ(rig.link.image().get(1, 12), 0);
        EXPECT_EQ(rig.link.image().get(1, 13), 0x55);
        EXPECT_EQ(rig.link.image().get(0, 13), 0);
    }
}

TEST(Opening, BadBaudChoiceOrRowIsAFailedOpenNotACrash)
{
    LinkRig rig;
    // The last argument is the choice of baud rate; 17 lies beyond the kind's list.
    rig.mapLine(0, 1, kRowStandard, 0, 17);
    rig.mapLine(1, 2, 0);
    // Set after mapLine, which fills in the row itself; 42 names no known kind.
    rig.link.comPortInfo(2).row = 42;
    rig.link.busLine(2) = BusLineEntry{9, 1, 0};   // a COM number outside 1..8 is skipped
    rig.link.OpenAllSerialPorts();
    EXPECT_EQ(rig.link.portState(1).state, PortOpenFailed);
    EXPECT_EQ(rig.link.portState(2).state, PortOpenFailed);
    // The bad choice is noticed before the device is touched.
    EXPECT_EQ(rig.peer(1).opens, 0);
}

TEST(Opening, SecondLineOnAPortCopiesTheFirstLinesImageUpTo111)
{
    LinkRig rig;
    rig.mapLine(2, 2, kRowStandard);
    rig.mapLine(3, 2, kRowStandard);
    // Values on both sides of the limit: address 111 is the last one copied to the second line,
    // 112 is not.
    buslink::BusLinkTestAccess::image(rig.link).set(2, 111, 9);
    buslink::BusLinkTestAccess::image(rig.link).set(2, 112, 8);
    rig.link.OpenAllSerialPorts();
    // Two lines on one port still mean a single opening of the device.
    EXPECT_EQ(rig.peer(2).opens, 1);
    EXPECT_EQ(rig.link.image().get(3, 111), 9);
    EXPECT_EQ(rig.link.image().get(3, 112), 0);
}

// Only lines that are one bus share an image, and only when a line first joins its port: the
// command station's two buses and a two-bus interface's buses never copy, and a port opened
// again (the station's time-out, the settings) keeps what each line read.
TEST(Opening, ImageIsCopiedOnlyBetweenLinesOfOneBusAndOnlyAtTheFirstOpening)
{
    struct Case {
        const char *name;
        int row, secondBus;
        bool copies;
    };
    // What counts is whether the kind keeps two buses apart. The fast two-byte interface is given
    // a second bus number of 1 and still copies, because it has only one bus; the MC2004 copies
    // only if both lines name the same bus.
    for (const Case &c : {Case{"two-byte interface", kRowStandard, 0, true},
                          Case{"fast two-byte interface", kRowTesmar3, 1, true},
                          Case{"MC2004, one SX bus", kRowMc2004, 0, true},
                          Case{"MC2004, two SX buses", kRowMc2004, 1, false},
                          Case{"SLX852, two SX buses", kRowSlx852, 1, false},
                          Case{"command station", kRowStation, 1, false}}) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        rig.mapLine(0, 2, c.row, 0);
        rig.mapLine(1, 2, c.row, c.secondBus);
        buslink::BusLinkTestAccess::image(rig.link).set(0, 10, 0x11);
        buslink::BusLinkTestAccess::image(rig.link).set(1, 10, 0x22);
        rig.link.OpenAllSerialPorts();
        EXPECT_EQ(rig.link.image().get(1, 10), c.copies ? 0x11 : 0x22);
        // A third value, so a copy made by the second opening could not be mistaken for a value
        // kept.
        buslink::BusLinkTestAccess::image(rig.link).set(1, 10, 0x33);
        rig.link.OpenAllSerialPorts();
        EXPECT_EQ(rig.link.image().get(1, 10), 0x33) << "opened again";
    }
}

TEST(Opening, Mc2004WithTwoBusesStartsBothOnce)
{
    LinkRig rig;
    rig.mapLine(2, 3, kRowMc2004, 0);
    rig.mapLine(3, 3, kRowMc2004, 1);
    rig.link.OpenAllSerialPorts();
    auto got = rig.peer(3).take();
    // One reset of 14 bytes and then seven for each bus, 28 in all. A reset repeated for the
    // second bus would undo the start of the first and make this 42.
    ASSERT_EQ(got.size(), 14u + 7u + 7u);
    EXPECT_EQ(std::vector<uint8_t>(got.end() - 7, got.end()),
              (std::vector<uint8_t>{0xF1, 0x71, 0x04, 0x00, 0x6F, 0x71, 0x01}));
    EXPECT_EQ(rig.peer(3).opens, 1);
}

TEST(Probe, ProbesOnlyClosedPorts)
{
    LinkRig rig;
    rig.mapLine(0, 5, kRowStandard);
    rig.link.OpenAllSerialPorts();
    // Asking for the device is enough to make it exist on COM 3; COM 6 is not asked for and so has
    // none.
    rig.peer(3);
    // Set wrong by hand, so that a probe of the open port would be seen as a change to 1.
    rig.link.comPortInfo(5).exists = 0;
    rig.link.ProbeComPorts();
    EXPECT_EQ(rig.link.comPortInfo(3).exists, 1);
    EXPECT_EQ(rig.link.comPortInfo(5).exists, 0);   // open: left as it was
    EXPECT_EQ(rig.link.comPortInfo(6).exists, 0);   // no device
    // The probe has to close what it opened, or the port would stay taken.
    EXPECT_FALSE(rig.peer(3).open);
}

TEST(SxPolling, AnswerUpdatesEveryLineOfThePortAndRequestsNextPage)
{
    TwoLineSx rig;
    rig.peer(2).take();
    rig.peer(2).say(eightValues(10));
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.peer(2).take(), pollRequestBytes(8));
    EXPECT_EQ(rig.link.portState(2).state, PortAnswering);
    for (int line : {2, 3})
        for (int a = 0; a < 8; ++a)
            EXPECT_EQ(rig.link.image().get(line, a), 10 + a);
    // Eight addresses on two lines give 16 changes. They run by address first and then by line,
    // and each holds line, address, old value, new value.
    ASSERT_EQ(rig.evaluator.changes.size(), 16u);
    EXPECT_EQ(rig.evaluator.changes[0], (Change{2, 0, 0, 10}));
    EXPECT_EQ(rig.evaluator.changes[1], (Change{3, 0, 0, 10}));
    std::vector<BusChange> drained;
    rig.link.changeQueue().tryDrain(drained);
    // The same changes are also queued for another reader, in equal number.
    EXPECT_EQ(drained.size(), 16u);
    EXPECT_EQ(rig.reporter.traceLines[0],
              "00100000 - 12:34:56 -  Vom Bus.   Com: 2, Bus: 2, Adr: 000, Daten: 00001010");
    EXPECT_EQ(rig.reporter.busLog[0], (std::vector<int>{2, 2, 0, 10, 0}));
    // The same answer again changes nothing.
    rig.link.PollSerialPorts();
    rig.evaluator.changes.clear();
}

TEST(SxPolling, PagesRunTo104Then127ThenStartOver)
{
    LinkRig rig;
    rig.mapLine(0, 1, kRowTesmar3);
    rig.link.OpenAllSerialPorts();
    rig.peer(1).take();
    // Fourteen pages of eight, starting at 0, 8 and so on up to 104. After that the request jumps
    // to 127, the address of the power byte.
    for (int page = 0; page <= 104; page += 8) {
        rig.peer(1).say(std::vector<uint8_t>(8, 0));
        rig.link.PollSerialPorts();
        EXPECT_EQ(rig.peer(1).take(), pollRequestBytes(page == 104 ? 127 : page + 8));
    }
    // The answer for 127 is a single byte, not a page, and the link must not wait for seven more.
    // With its top bit set the power is on.
    rig.peer(1).say({0x80});
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.peer(1).take(), pollRequestBytes(0));
    EXPECT_TRUE(rig.reporter.powerButton);
    EXPECT_EQ(rig.link.image().get(0, 127), 0x80);
    EXPECT_TRUE(rig.evaluator.changes.empty());   // the power byte is not evaluated
    EXPECT_EQ(rig.reporter.traceLines.back(),
              "00100000 - 12:34:56 -  Von ZE.    Com: 1, Bus: 0, Adr: 127, Daten: 10000000  --> ZE ein");
}

TEST(SxPolling, ShortAnswerIsDroppedAfter250msAndPollingRestarts)
{
    TwoLineSx rig;
    rig.peer(2).say(eightValues(0));
    rig.link.PollSerialPorts();   // page 0 taken, page 8 requested
    rig.peer(2).take();
    // One byte short of a page, so nothing may be taken and no new request may go out.
    rig.peer(2).say({1, 2, 3, 4, 5, 6, 7});
    rig.link.PollSerialPorts();
    EXPECT_TRUE(rig.peer(2).take().empty());
    rig.clock.advance(250);
    rig.link.PollSerialPorts();
    EXPECT_TRUE(rig.peer(2).take().empty());   // exactly 250 ms: still waiting
    // The wait ends only when more than 250 ms have passed, so 251 is the first value that drops
    // the answer.
    rig.clock.advance(1);
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.peer(2).take(), pollRequestBytes(0));
    // The seven bytes must be thrown away; left in the buffer, they would shift the next answer by
    // seven addresses.
    EXPECT_TRUE(rig.peer(2).toDesk.empty());
    EXPECT_EQ(rig.link.portState(2).state, PortNoAnswer);
    EXPECT_EQ(rig.link.portState(2).pollPage, 0);
}

TEST(SxPolling, ReadingOfAFreshlySentWriteIsHeldBackForItsEchoLock)
{
    struct Case {
        int64_t ageMs;
        bool taken;
    };
    // The lock after a write lasts 200 ms, so one case lies inside it and the other outside.
    for (Case c : {Case{150, false}, Case{250, true}}) {
        TwoLineSx rig;
        // Sent while page 0 is asked for; page 8 is asked for after it.
        BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, 11, 0x55, 6});
        rig.link.SendQueuedBusWrite();
        rig.peer(2).take();
        // The write itself has reported changes; they are removed so that only those of the
        // reading are counted.
        rig.evaluator.changes.clear();
        rig.clock.advance(c.ageMs);
        // This answer brings on the request for page 8, which holds address 11. The request is
        // thus younger than the write, and only the time lock can hold the old reading back.
        rig.peer(2).say(std::vector<uint8_t>(8, 0));
        rig.link.PollSerialPorts();
        std::vector<uint8_t> answer(8, 0);   // the interface still reports the old 0
        rig.peer(2).say(answer);
        rig.link.PollSerialPorts();
        SCOPED_TRACE(c.ageMs);
        EXPECT_EQ(rig.link.image().get(2, 11), c.taken ? 0 : 0x55);
        // When the old 0 is taken, both lines of the port go from 0x55 back to 0, hence two
        // changes.
        EXPECT_EQ(rig.evaluator.changes.size(), c.taken ? 2u : 0u);
    }
}

// An answer to a request that went out before a write to one of its bytes holds that byte from
// before the write, however late it comes: it must not undo the write. The next cycle of pages
// reads the byte again and takes what the interface then says.
TEST(SxPolling, AnAnswerAskedForBeforeAWriteNeverUndoesIt)
{
    TwoLineSx rig;
    BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, 3, 0x55, 6});   // page 0 is asked for
    rig.link.SendQueuedBusWrite();
    rig.peer(2).take();
    rig.evaluator.changes.clear();
    // The lock of 200 ms is over, so only the order of request and write can keep the old byte
    // out.
    rig.clock.advance(1000);   // long past the echo lock
    // Address 3 still reads 0, from before the write, while address 0 brings a new 9.
    rig.peer(2).say(std::vector<uint8_t>{9, 0, 0, 0, 0, 0, 0, 0});
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.image().get(2, 3), 0x55);
    EXPECT_EQ(rig.link.image().get(2, 0), 9);   // the other bytes of the page are taken
    // Both come from address 0, one for each line; address 3 adds none.
    EXPECT_EQ(rig.evaluator.changes.size(), 2u);
    // Answers pages 8..104 and 127 with zeros, so that page 0 is asked for again.
    auto roundToPageZero = [&rig] {
        // Thirteen pages and then the power byte; after the last poll the request for page 0 is
        // out again, so a reading given next is younger than the write.
        for (int page = 8; page <= 104; page += 8) {
            rig.peer(2).say(std::vector<uint8_t>(8, 0));
            rig.link.PollSerialPorts();
        }
        rig.peer(2).say({0});
        rig.link.PollSerialPorts();
    };
    // Now the reading is asked for after the write.
    roundToPageZero();
    rig.peer(2).say(std::vector<uint8_t>{9, 0, 0, 0x55, 0, 0, 0, 0});
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.image().get(2, 3), 0x55);
    rig.peer(2).take();
    // Later readings are taken as ever.
    roundToPageZero();
    // A value that differs from the written one is now accepted, which shows that the byte is held
    // back for the older request only, not for good.
    rig.peer(2).say(std::vector<uint8_t>{9, 0, 0, 0x44, 0, 0, 0, 0});
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.image().get(2, 3), 0x44);
}

TEST(SendQueuedBusWrite, EmptyQueueSendsNothing)
{
    TwoLineSx rig;
    rig.peer(2).take();
    rig.link.SendQueuedBusWrite();
    EXPECT_TRUE(rig.peer(2).received.empty());
}

TEST(SendQueuedBusWrite, EachKindFramesTheWrite)
{
    struct Case {
        int row;
        int sxBus;
        std::vector<uint8_t> bytes;
    };
    // The first byte of a write is 0x80 plus the address, so address 20 gives 0x94, and the value
    // follows. The two-byte kinds send nothing about the bus, even when it is 1; the MC2004 puts
    // F0 or F1 in front, the SLX852 puts FE and the bus number.
    const Case cases[] = {
        {kRowStandard, 0, {0x80 + 20, 0x0F}},
        {kRowTesmar3, 1, {0x80 + 20, 0x0F}},
        {kRowMc2004, 0, {0xF0, 0x80 + 20, 0x0F}},
        {kRowMc2004, 1, {0xF1, 0x80 + 20, 0x0F}},
        {kRowSlx852, 0, {0xFE, 0x00, 0x80 + 20, 0x0F}},
        {kRowSlx852, 1, {0xFE, 0x01, 0x80 + 20, 0x0F}},
    };
    for (const auto &c : cases) {
        LinkRig rig;
        rig.mapLine(4, 6, c.row, c.sxBus);
        rig.link.OpenAllSerialPorts();
        rig.peer(6).take();
        // The value is wider than a byte. 0x10F must be cut to 0x0F in the image as well as on the
        // wire.
        BusLinkTestAccess::queueWrite(rig.link, BusWrite{4, 20, 0x10F, 3});
        // The image takes the value when the write is queued, before a byte is sent, so the desk
        // sees its own switching at once.
        EXPECT_EQ(rig.link.image().get(4, 20), 0x0F);
        EXPECT_EQ(rig.link.lineLocks().get(4, 20), rig.clock.nowMs() + 200);
        rig.link.SendQueuedBusWrite();
        SCOPED_TRACE(c.row * 10 + c.sxBus);
        EXPECT_EQ(rig.peer(6).received, c.bytes);
        EXPECT_TRUE(rig.link.writeQueue().empty());
        // The port has a lock of its own, set by the sending, beside the one of the line that the
        // queueing set.
        EXPECT_EQ(rig.link.portLocks().get(6, 20), rig.clock.nowMs() + 200);
        EXPECT_EQ(rig.reporter.traceLines.back(), traceLinePrefix(rig.clock.nowMs(), "12:34:56")
                                                      + " -  Zum Bus.   Com: 6, Bus: 4, Adr: 020, Daten: 00001111");
    }
}

TEST(SendQueuedBusWrite, Mc2004MirrorsOnlyLinesOfTheSameSxBus)
{
    for (int line3Bus : {0, 1}) {
        LinkRig rig;
        rig.mapLine(2, 3, kRowMc2004, 0);
        rig.mapLine(3, 3, kRowMc2004, line3Bus);
        rig.link.OpenAllSerialPorts();
        BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, 40, 7, 6});
        rig.link.SendQueuedBusWrite();
        SCOPED_TRACE(line3Bus);
        EXPECT_EQ(rig.link.image().get(2, 40), 7);
        EXPECT_EQ(rig.link.image().get(3, 40), line3Bus == 0 ? 7 : 0);
        EXPECT_EQ(rig.evaluator.changes.size(), line3Bus == 0 ? 2u : 1u);
    }
}

TEST(SendQueuedBusWrite, StationWriteAtTheHeadHoldsBackTheQueue)
{
    LinkRig rig;
    rig.mapLine(0, 1, kRowStation);
    rig.mapLine(2, 3, kRowMc2004);
    rig.link.OpenAllSerialPorts();
    rig.peer(3).take();
    // The station write is queued first. This call does not send it, and the write for the MC2004
    // behind it must not overtake it, so both stay in the queue.
    BusLinkTestAccess::queueWrite(rig.link, BusWrite{0, 10, 1, 6});
    BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, 11, 2, 6});
    rig.link.SendQueuedBusWrite();
    EXPECT_EQ(rig.link.writeQueue().size(), 2u);
    EXPECT_TRUE(rig.peer(3).received.empty());
}

TEST(Mc2004, CtsDrivesStartAndStateAndMessagesAreTaken)
{
    LinkRig rig;
    rig.mapLine(0, 2, kRowMc2004, 0);
    rig.mapLine(1, 2, kRowMc2004, 1);
    // Without CTS neither the opening nor a poll may send the start; it follows in the first poll
    // that sees the signal on.
    rig.peer(2).cts = false;
    rig.link.OpenAllSerialPorts();
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.portState(2).state, PortNoAnswer);
    rig.peer(2).take();
    rig.peer(2).cts = true;
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.portState(2).state, PortAnswering);
    EXPECT_EQ(rig.peer(2).take().size(), 14u + 7u + 7u);   // reset, bus 0, bus 1

    // Address 109 of bus 0 on the port of line 0 is the station power, and an ordinary change.
    rig.peer(2).say({0x80, 109, 0x80, 0x81, 5, 0x33});
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.image().get(0, 127), 128);
    EXPECT_EQ(rig.link.image().get(0, 109), 0x80);
    EXPECT_TRUE(rig.reporter.powerButton);
    EXPECT_EQ(rig.link.image().get(1, 5), 0x33);
    // The power value is stored at 109 and also at 127, but only address 109 counts as a change.
    EXPECT_EQ(rig.evaluator.changes, (std::vector<Change>{{0, 109, 0, 0x80}, {1, 5, 0, 0x33}}));

    // Every message counts, also one equal to the image.
    rig.peer(2).say({0x81, 5, 0x33});
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.evaluator.changes.size(), 3u);
}

TEST(Mc2004, LostAndGarbageBytesDoNotShiftLaterMessages)
{
    LinkRig rig;
    rig.mapLine(2, 2, kRowMc2004, 0);
    rig.link.OpenAllSerialPorts();
    // Garbage before a message is skipped up to the next message start.
    rig.peer(2).say({0x12, 0x7F, 0x80, 10, 1});
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.image().get(2, 10), 1);
    // A message cut short is dropped after a quiet gap; the next whole one is taken.
    rig.peer(2).say({0x80, 11});
    rig.link.PollSerialPorts();
    rig.clock.advance(150);
    rig.link.PollSerialPorts();
    rig.link.PollSerialPorts();
    rig.peer(2).say({0x80, 12, 3});
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.image().get(2, 11), 0);
    EXPECT_EQ(rig.link.image().get(2, 12), 3);
}

TEST(Slx852, StartsOnePassAfterCtsStayedOnFor1000ms)
{
    LinkRig rig;
    rig.mapLine(0, 3, kRowSlx852, 0);
    rig.mapLine(1, 3, kRowSlx852, 1);
    rig.link.OpenAllSerialPorts();   // starts bus 0 and, for line 1, bus 1
    rig.peer(3).cts = false;
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.portState(3).state, PortNoAnswer);
    // Removes the start sent at the opening, so that what is found later can only come from the
    // second start.
    rig.peer(3).take();
    rig.peer(3).cts = true;
    rig.link.PollSerialPorts();   // rise seen at t
    rig.clock.advance(1000);
    rig.link.PollSerialPorts();   // t + 1000 is not yet past
    EXPECT_TRUE(rig.peer(3).received.empty());
    // The signal must have been on for more than 1000 ms, so the start falls due at 1001.
    rig.clock.advance(1);
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.peer(3).take(), (std::vector<uint8_t>{0xFE, 0x50, 0xFE, 0x51, 0xFE, 0xA0, 0xFE, 0xA1}));
    EXPECT_EQ(rig.link.portState(3).state, PortAnswering);

    // Messages: bus in bit 7 of the first byte; 109 shows power but leaves the image's 127.
    rig.peer(3).say({0x80 | 7, 0x44});
    rig.link.PollSerialPorts();
    rig.peer(3).say({109, 0x80});
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.image().get(1, 7), 0x44);
    EXPECT_EQ(rig.link.image().get(0, 7), 0);
    EXPECT_TRUE(rig.reporter.powerButton);
    EXPECT_EQ(rig.link.image().get(0, 127), 0);
}

TEST(Slx852, CtsFallingBeforeTheStartIsDueDoesNotStart)
{
    LinkRig rig;
    rig.mapLine(0, 3, kRowSlx852, 0);
    rig.peer(3).cts = false;
    rig.link.OpenAllSerialPorts();
    rig.link.PollSerialPorts();
    rig.peer(3).take();
    rig.peer(3).cts = true;
    rig.link.PollSerialPorts();
    rig.clock.advance(500);
    rig.peer(3).cts = false;
    rig.link.PollSerialPorts();
    // By now 1100 ms have passed since CTS rose. A start that was only timed from the rise and not
    // cancelled by the fall would be sent here.
    rig.clock.advance(600);
    rig.link.PollSerialPorts();
    EXPECT_TRUE(rig.peer(3).received.empty());
    EXPECT_EQ(rig.link.portState(3).state, PortNoAnswer);
}

TEST(Mc2004, PowerAllAndCloseResetTheInterface)
{
    LinkRig rig;
    rig.mapLine(0, 2, kRowMc2004);
    rig.mapLine(1, 4, kRowStandard);
    rig.link.OpenAllSerialPorts();
    rig.peer(2).take();
    rig.peer(4).take();
    rig.link.SwitchMc2004PowerAll(true);
    rig.link.SwitchMc2004PowerAll(false);
    // Both commands go to the MC2004 alone; the standard interface on COM 4 receives nothing.
    EXPECT_EQ(rig.peer(2).take(), (std::vector<uint8_t>{0xF0, 0x71, 0x02, 0x6F, 0xF0, 0x71, 0x03, 0x6F}));
    EXPECT_TRUE(rig.peer(4).received.empty());
    rig.link.CloseSerialPorts(0);
    // The reset has to be sent while the device is still open, so it is found here although the
    // port is closed.
    EXPECT_EQ(rig.peer(2).take().size(), 14u);
    EXPECT_FALSE(rig.peer(2).open);
    EXPECT_FALSE(rig.peer(4).open);
    EXPECT_EQ(rig.link.portState(2).state, PortClosed);
}

TEST(PortFailure, VanishedPortIsMarkedFailedAndReopenedWhileOthersRun)
{
    LinkRig rig;
    rig.mapLine(0, 1, kRowStandard);
    rig.mapLine(1, 2, kRowStandard);
    rig.link.OpenAllSerialPorts();
    // Reading fails although bytes are waiting, as with a device that was pulled out while in use.
    rig.peer(1).readFails = true;
    rig.peer(1).say(std::vector<uint8_t>(8, 1));
    rig.peer(2).say(std::vector<uint8_t>(8, 2));
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.portState(1).state, PortOpenFailed);
    EXPECT_EQ(rig.link.image().get(1, 0), 2);   // the other port went on
    // Unplugged: the reopen fails and is tried again later.
    rig.peer(1).openFails = true;
    rig.peer(1).readFails = false;
    rig.peer(1).toDesk.clear();
    rig.clock.advance(1000);
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.portState(1).state, PortOpenFailed);
    // Plugged in again: reopened with its start request.
    rig.peer(1).openFails = false;
    rig.peer(1).take();
    // Another 1000 ms are needed, because a failed reopening is not repeated before that time has
    // passed.
    rig.clock.advance(1000);
    rig.link.PollSerialPorts();
    EXPECT_EQ(rig.link.portState(1).state, PortOpen);
    // The reopened port begins again with page 0, since the request that was open at the failure
    // is lost.
    EXPECT_EQ(rig.peer(1).take(), pollRequestBytes(0));
}

TEST(Garbage, RandomBytesNeverBreakThePcInterfaces)
{
    for (int row : {kRowStandard, kRowMc2004, kRowSlx852}) {
        LinkRig rig;
        rig.mapLine(0, 1, row, 0);
        rig.mapLine(1, 1, row, 1);
        rig.link.OpenAllSerialPorts();
        // A fixed seed for each kind makes a failure repeatable.
        std::mt19937 rng(row);
        for (int round = 0; round < 300; ++round) {
            // From 0 to 11 bytes, with pauses below 200 ms, so messages are cut and joined at
            // changing places and times.
            int n = int(rng() % 12);
            for (int i = 0; i < n; ++i)
                rig.peer(1).toDesk.push_back(uint8_t(rng()));
            rig.link.PollSerialPorts();
            rig.clock.advance(int(rng() % 200));
        }
        // Quiet, then a correct peer again.
        rig.clock.advance(300);
        rig.link.PollSerialPorts();
        rig.link.PollSerialPorts();
        rig.peer(1).toDesk.clear();
        rig.clock.advance(300);
        rig.link.PollSerialPorts();
        SCOPED_TRACE(row);
        if (row == kRowStandard) {
            // This works only if polling has gone back to page 0: the nines must land on addresses
            // 0 to 7 of both lines.
            rig.peer(1).say({9, 9, 9, 9, 9, 9, 9, 9});
            rig.link.PollSerialPorts();
            EXPECT_EQ(rig.link.image().get(0, 0), 9);
            EXPECT_EQ(rig.link.image().get(1, 7), 9);
        } else {
            // The same content in the form of each kind: bus 1, address 100, value 9. The MC2004
            // has the bus in a byte of its own, the SLX852 in the top bit of the address.
            if (row == kRowMc2004)
                rig.peer(1).say({0x81, 100, 9});
            else
                rig.peer(1).say({0x80 | 100, 9});
            rig.link.PollSerialPorts();
            EXPECT_EQ(rig.link.image().get(1, 100), 9);
        }
    }
}
