/*
 * Pins the behaviour of the low-level bus tables: the byte image, the echo locks, the trace line
 * format, the change queue between worker and window, and two fixed lookup tables. Image and locks
 * ignore bad positions silently, so the tests read values back rather than expect errors.
 */
#include "buslink/BusTables.h"
#include "buslink/LinkTypes.h"

#include <gtest/gtest.h>

#include <thread>

using namespace buslink;

TEST(BusImage, KeepsBytesAndIgnoresAddressesOutsideTheTable)
{
    BusImage img;
    img.set(8, 128, 0x1FF);   // only the low byte is kept
    EXPECT_EQ(img.get(8, 128), 0xFF);
    const int bad[][2] = {{-1, 0}, {9, 0}, {0, -1}, {0, 129}, {100, 5000}};
    for (auto &b : bad) {
        img.set(b[0], b[1], 7);   // must not write anywhere
        EXPECT_EQ(img.get(b[0], b[1]), 0);
    }
    for (int l = 0; l < kBusLines; ++l)
        for (int a = 0; a < kAddressSlots; ++a) {
            if (!(l == 8 && a == 128)) {
                EXPECT_EQ(img.get(l, a), 0) << l << "/" << a;
            }
        }
}

TEST(EchoLockTable, HeldOnlyWhileTheTickLiesAhead)
{
    EchoLockTable locks;
    locks.set(3, 20, 1200);
    EXPECT_TRUE(locks.held(3, 20, 1199));
    EXPECT_FALSE(locks.held(3, 20, 1200));   // equal to now: run out
    // An entry never set is 0, so it is not held even at tick 0.
    EXPECT_FALSE(locks.held(3, 21, 0));
    locks.set(9, 20, 5000);
    EXPECT_EQ(locks.get(9, 20), 0);
}

TEST(BusTrace, LinesHaveTheFixedLayout)
{
    // The tick is padded to eight digits, the address to three, and the data byte is written
    // highest bit first: 0x85 gives 10000101.
    EXPECT_EQ(formatBusTraceLine(1234567, "09:05:03", kTraceToBus, 3, 1, 7, 0x85),
              "01234567 - 09:05:03 -  Zum Bus.   Com: 3, Bus: 1, Adr: 007, Daten: 10000101");
    EXPECT_EQ(formatBusTraceLine(42, "23:59:59", kTraceFromBus, 1, 0, 110, 0),
              "00000042 - 23:59:59 -  Vom Bus.   Com: 1, Bus: 0, Adr: 110, Daten: 00000000");
    EXPECT_EQ(formatBusTraceLine(5, "00:00:00", kTraceFromStation, 2, 0, 127, 128, kTracePowerOnSuffix),
              "00000005 - 00:00:00 -  Von ZE.    Com: 2, Bus: 0, Adr: 127, Daten: 10000000  --> ZE ein");
    // A tick past eight digits keeps all of them (64-bit ticks never wrap).
    EXPECT_EQ(traceLinePrefix(12345678901LL, "01:02:03"), "12345678901 - 01:02:03");
}

TEST(BusChangeQueue, GuiDrainNeverWaitsForTheWorker)
{
    BusChangeQueue q;
    q.push(0, 5, 0x1AB);
    q.push(2, 111, 3);
    std::vector<BusChange> out;
    {
        std::lock_guard<std::mutex> worker(q.mutex());
        bool drained = true;
        // Needs a second thread, because trying a std::mutex that the same thread already holds is
        // undefined. The join comes before drained is read.
        std::thread gui([&] { drained = q.tryDrain(out); });
        gui.join();
        EXPECT_FALSE(drained);
        EXPECT_TRUE(out.empty());
    }
    ASSERT_TRUE(q.tryDrain(out));
    EXPECT_EQ(out, (std::vector<BusChange>{{0, 5, 0xAB}, {2, 111, 3}}));
    out.clear();
    // True means that the lock was obtained, not that there were changes.
    ASSERT_TRUE(q.tryDrain(out));
    EXPECT_TRUE(out.empty());
}

// A consumer that stalls cannot make the queue grow without end: the oldest changes go and
// the consumer learns how many.
TEST(BusChangeQueue, FullQueueDropsTheOldestAndTellsTheConsumer)
{
    struct Recorder final : BusChangeConsumer {
        std::vector<BusChange> shown;
        uint64_t dropped = 0;
        void showBusChange(const BusChange &c) override { shown.push_back(c); }
        void busChangesDropped(uint64_t n) override { dropped += n; }
    } consumer;
    BusChangeQueue q;
    const size_t extra = 5;
    for (size_t i = 0; i < BusChangeQueue::kCapacity + extra; ++i)
        q.push(int(i % 9), int(i % 128), int(i));
    EXPECT_EQ(q.size(), BusChangeQueue::kCapacity);
    ASSERT_TRUE(q.tryDrainTo(consumer));
    EXPECT_EQ(consumer.dropped, extra);
    ASSERT_EQ(consumer.shown.size(), BusChangeQueue::kCapacity);
    EXPECT_EQ(consumer.shown.front(), (BusChange{uint8_t(extra % 9), uint8_t(extra % 128), uint8_t(extra)}));
    EXPECT_EQ(q.size(), 0u);
    // A drain of an empty queue reports nothing more.
    ASSERT_TRUE(q.tryDrainTo(consumer));
    // The count is handed over once; a second report would make it 10.
    EXPECT_EQ(consumer.dropped, extra);
    EXPECT_EQ(consumer.shown.size(), BusChangeQueue::kCapacity);
}

TEST(InterfaceTypes, SevenRowsWithTheirKindsAndBauds)
{
    const auto &rows = interfaceTypes();
    // Rows are checked by position, so reordering the table fails here.
    EXPECT_EQ(rows[0].name, "NORVAK Tesmar III");
    EXPECT_EQ(rows[0].kind, InterfaceKind::SxTwoByteFast);
    EXPECT_EQ(rows[0].bauds, (std::vector<int32_t>{230400, 115200, 57600, 38400}));
    EXPECT_EQ(rows[3].name, "M\xC3\x9CT MC2004");
    EXPECT_EQ(rows[3].kind, InterfaceKind::Mc2004);
    EXPECT_EQ(rows[4].kind, InterfaceKind::Slx852);
    EXPECT_EQ(rows[5].name, "Standard (66842, 66824, SLX825)");
    EXPECT_EQ(rows[5].bauds.size(), 4u);
    EXPECT_EQ(rows[6].name, "ORBA");
    EXPECT_EQ(rows[6].kind, InterfaceKind::Station);
    EXPECT_EQ(rows[6].bauds, (std::vector<int32_t>{230400}));
}

TEST(SlotFormats, DecoderFormatsMapToSlotFormats)
{
    // Indexed by decoder format, for instance 1 gives 4 and 6 gives 7. Formats 0, 9, 10 and 255
    // end at 0.
    const int expected[] = {0, 4, 1, 1, 5, 3, 7, 2, 2, 0, 0};
    for (int d = 0; d <= 10; ++d)
        EXPECT_EQ(MapDecoderFormatToSlotFormat(uint8_t(d)), expected[d]) << d;
    EXPECT_EQ(MapDecoderFormatToSlotFormat(255), 0);
}
