// The bus worker's cycle on a fake clock, and its thread against concurrent producers.

#include "buslinktest/LinkAccess.h"
#include "BusconfRig.h"

#include <gtest/gtest.h>

#include <thread>

using namespace busconf;
using namespace busconf::test;
using Event = RecordingSink::Event;

namespace {

// The worker is built from the base's link and clock and from writes and sink, so those two are
// declared before it. Most tests step it with runCycle on their own thread, which makes the events
// of one cycle exact.
struct WorkerRig : LinkRig {
    ModuleWriteQueue writes;
    RecordingSink sink;
    BusWorker worker{link, writes, clock, sink};
};

} // namespace

TEST(BusWorker, PortAnsweringAgainRedrawsTheModeInTheSameCycle)
{
    WorkerRig rig;
    rig.mapLine(0, 1, kRowStandard);
    rig.link.openPorts();
    // After the reset the first cycle reports mode and power even though both are 0, so the
    // expected list starts from a known state.
    rig.worker.resetShownValues();
    rig.worker.runCycle();
    EXPECT_EQ(rig.sink.take(),
              (std::vector<Event>{{"port", 1, buslink::PortOpen}, {"mode", 0}, {"power", 0}}));

    rig.clock.advance(300);   // no answer within 250 ms
    rig.worker.runCycle();
    EXPECT_EQ(rig.sink.take(), (std::vector<Event>{{"port", 1, buslink::PortNoAnswer}}));

    // What the port sent so far is thrown away. The eight zeros that follow fill one page, as
    // pageRequest asks for eight addresses per page except at 127.
    rig.peer(1).take();
    rig.peer(1).say({0, 0, 0, 0, 0, 0, 0, 0});   // address 106 stays 0
    rig.clock.advance(200);
    rig.worker.runCycle();
    // The mode is reported again with its old value 0 because the port came back; the power is not
    // repeated.
    EXPECT_EQ(rig.sink.take(), (std::vector<Event>{{"port", 1, buslink::PortAnswering}, {"mode", 0}}));
}

TEST(BusWorker, ProgrammingModeAndPowerFollowTheImage)
{
    WorkerRig rig;
    ASSERT_TRUE(rig.link.setCurrentLine(2));
    rig.worker.resetShownValues();
    rig.worker.runCycle();
    rig.sink.take();
    buslink::BusLinkTestAccess::image(rig.link.link()).set(2, 106, 0x20);
    buslink::BusLinkTestAccess::image(rig.link.link()).set(0, 127, 0x80);
    rig.worker.runCycle();
    EXPECT_EQ(rig.sink.take(), (std::vector<Event>{{"mode", 1}, {"power", 1}}));
    EXPECT_TRUE(rig.worker.programmingMode());
    EXPECT_TRUE(rig.worker.trackPowerOn());
    // Address 106 of another line is not the modules' mode.
    buslink::BusLinkTestAccess::image(rig.link.link()).set(0, 106, 0);
    rig.worker.runCycle();
    EXPECT_TRUE(rig.sink.take().empty());
}

TEST(BusWorker, TurntablePositionReadout)
{
    WorkerRig rig;
    rig.worker.resetShownValues();
    rig.worker.runCycle();
    rig.sink.take();
    auto &image = buslink::BusLinkTestAccess::image(rig.link.link());
    image.set(0, 20, 0x80);   // the module is busy and never clears bit 7 here
    rig.worker.setTurntableReadout(true, 20);

    int queries = 0;
    // Each pass drops what the link had queued after counting it, so a query is counted once. The
    // total stays 1 over two seconds because a pending query holds back the next one.
    for (int i = 0; i < 20; ++i) {
        rig.worker.runCycle();
        rig.clock.advance(100);
        queries += int(rig.link.link().writeQueue().size());
        rig.link.link().dropAllWrites();
    }
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(rig.worker.positionQueryPending());

    // 0x4F without bit 6 leaves 0x0F, which is the position 15 expected below.
    image.set(0, 20, 0x4F);   // bit 6: a position, bit 7 clear: done
    rig.worker.runCycle();
    EXPECT_EQ(rig.sink.take(), (std::vector<Event>{{"position", 15}}));

    // The next query went out with it; an answer without bit 6 ends it and shows nothing.
    EXPECT_TRUE(rig.worker.positionQueryPending());
    image.set(0, 20, 0x80);
    rig.clock.advance(100);
    rig.worker.runCycle();
    EXPECT_TRUE(rig.worker.positionQueryPending());
    // Bits 6 and 7 are both clear, so the query ends without a position. Only 100 ms have passed
    // since it went out, and no new query follows in the same cycle.
    image.set(0, 20, 0x0F);
    rig.worker.runCycle();
    EXPECT_FALSE(rig.worker.positionQueryPending());
    EXPECT_TRUE(rig.sink.take().empty());

    // No queries in programming mode or without an address.
    rig.link.link().dropAllWrites();
    rig.worker.setTurntableReadout(true, 0);
    // Five cycles 600 ms apart give a query ample time to appear. Both queues were emptied or
    // unused before, so anything found in them would come from address 0.
    for (int i = 0; i < 5; ++i) {
        rig.clock.advance(600);
        rig.worker.runCycle();
    }
    EXPECT_TRUE(rig.writes.empty());
    EXPECT_TRUE(rig.link.link().writeQueue().empty());
}

TEST(BusWorker, ManualRowsAreMirroredWhileFollowing)
{
    WorkerRig rig;
    ASSERT_TRUE(rig.link.setCurrentLine(1));
    rig.worker.resetShownValues();
    buslink::BusLinkTestAccess::image(rig.link.link()).set(1, 40, 0x05);
    // Row 2 follows address 40 and row 3 does not follow. The first cycle also reports mode and
    // power, which is why the events are searched and not compared as a whole.
    rig.worker.manualRows().set(2, true, 40);
    rig.worker.manualRows().set(3, false, 41);
    rig.worker.runCycle();
    auto events = rig.sink.take();
    EXPECT_NE(std::find(events.begin(), events.end(), Event{"row", 2, 5}), events.end());
    for (const auto &e : events)
        EXPECT_NE(e.what == "row" && e.a == 3, true);
    rig.worker.runCycle();
    EXPECT_TRUE(rig.sink.take().empty());   // shown once, until the byte changes
    buslink::BusLinkTestAccess::image(rig.link.link()).set(1, 40, 0x06);
    rig.worker.runCycle();
    EXPECT_EQ(rig.sink.take(), (std::vector<Event>{{"row", 2, 6}}));
}

TEST(BusWorker, OneWriteRequestMovesPerCycleAndOtherKindsAreDropped)
{
    WorkerRig rig;
    rig.mapLine(4, 2, kRowStandard);
    ASSERT_TRUE(rig.link.setCurrentLine(4));
    rig.link.openPorts();
    rig.worker.resetShownValues();
    rig.writes.queue(ModuleWriteRegister, 0, 27);
    // Kind 7 is neither a register nor an address write. It must vanish without reaching the port
    // and without holding up the request behind it.
    rig.writes.queue(7, 1, 1);
    rig.writes.queue(ModuleWriteAddress, 3, 9);
    rig.worker.runCycle();
    // One of three requests has left the module queue and now waits in the link's own queue.
    EXPECT_EQ(rig.writes.size(), 2u);
    EXPECT_EQ(rig.link.link().writeQueue().size(), 1u);
    for (int i = 0; i < 4; ++i)
        rig.worker.runCycle();
    std::vector<uint8_t> written;
    const std::vector<uint8_t> bytes = rig.peer(2).take();
    // The bytes are read in pairs. A first byte of 0x80 or more marks a write, so page requests
    // are left out; register 27 shows as 0x80, 27 because it is written to address 0.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (bytes[i] >= 0x80)
            written.insert(written.end(), {bytes[i], bytes[i + 1]});
    EXPECT_EQ(written, (std::vector<uint8_t>{0x80, 27, 0x83, 9}));
    EXPECT_EQ(rig.link.image().get(4, 3), 9);
}

TEST(BusWorker, TwoProducersThousandWritesEachAllSentOnceInOrder)
{
    WorkerRig rig;
    rig.mapLine(0, 1, kRowStandard);
    rig.link.openPorts();
    rig.peer(1).take();
    rig.worker.start();
    // Producer p writes its i-th request to address 10 p + i / 256 with value i % 256.
    auto produce = [&rig](int p) {
        // The last request, i = 999, has 999 / 256 = 3 and 999 % 256 = 231, so producer 1 uses
        // addresses 10 to 13 and producer 2 uses 20 to 23. The ranges stay apart and the address
        // tells the producer.
        for (int i = 0; i < 1000; ++i)
            rig.writes.queue(ModuleWriteAddress, 10 * p + i / 256, i % 256);
    };
    std::thread first(produce, 1);
    std::thread second(produce, 2);
    first.join();
    second.join();
    // A request passes from one queue to the other, so both must be empty. The guard ends the wait
    // after 20000 sleeps, and a stuck worker then fails the test and does not hang it.
    for (int guard = 0; guard < 20000 && !(rig.writes.empty() && rig.link.link().writeQueue().empty()); ++guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    rig.worker.stop();
    ASSERT_TRUE(rig.writes.empty());
    ASSERT_TRUE(rig.link.link().writeQueue().empty());

    // Every message is two bytes; writes carry address + 128, page requests an address below 128.
    const std::vector<uint8_t> bytes = rig.peer(1).take();
    ASSERT_EQ(bytes.size() % 2, 0u);
    std::array<int, 3> next{0, 0, 0};
    for (size_t i = 0; i < bytes.size(); i += 2) {
        if (bytes[i] < 0x80)
            continue;
        const int address = bytes[i] - 0x80;
        const int p = address / 10;
        ASSERT_TRUE(p == 1 || p == 2) << address;
        // This reverses the producer's split: the bytes 0x8D, 231 give address 13, producer 1 and
        // 3 * 256 + 231 = 999.
        const int seq = (address % 10) * 256 + bytes[i + 1];
        // The two producers may interleave freely, but within one of them a lost, doubled or
        // swapped request breaks the count at once.
        ASSERT_EQ(seq, next[size_t(p)]) << "producer " << p;
        ++next[size_t(p)];
    }
    // The loop alone would accept a sequence that stops early, so the totals are checked too.
    EXPECT_EQ(next[1], 1000);
    EXPECT_EQ(next[2], 1000);
}
