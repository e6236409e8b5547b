#include "simulator/WirePacer.h"

#include <gtest/gtest.h>

using simulator::WirePacer;

// When the last of n bytes may be written: n * 10 bit times less the burst the free line
// takes at once.
int64_t microsecondsForBytes(WirePacer &pacer, size_t bytes)
{
    int64_t now = 0;
    size_t left = bytes;
    while (left > 0) {
        now += pacer.waitUs(now);
        const size_t n = pacer.allowance(now, left);
        if (n == 0) {
            ADD_FAILURE() << "no byte may go after the wait";
            return -1;
        }
        pacer.sent(now, n);
        left -= n;
    }
    return now;
}

TEST(WirePacer, FramesTakeTheirWireTime)
{
    struct Case {
        int baud;
        size_t bytes;
        int64_t expectUs;
    };
    // 418 bytes at 230400 baud: about 18 ms, so a station delivers some 55 frames a second.
    // At 9600 baud the burst is one byte; two bytes at 57600 go at once.
    for (const Case &c : {Case{230400, 418, 18142 - 1000}, Case{9600, 10, 10416 - 1042}, Case{57600, 2, 0}}) {
        WirePacer pacer;
        pacer.setBaud(c.baud);
        const int64_t lastWrite = microsecondsForBytes(pacer, c.bytes);
        EXPECT_NEAR(double(lastWrite), double(c.expectUs), 10'000'000.0 / c.baud) << c.baud << " baud";
    }
}

TEST(WirePacer, AFreeLineTakesABurstAtOnceAndFullSpeedNeverWaits)
{
    WirePacer paced;
    paced.setBaud(230400);
    // One millisecond's worth (23 bytes) goes at once; the rest waits for the line.
    EXPECT_EQ(paced.allowance(5000, 418), 23u);
    paced.sent(5000, 23);
    EXPECT_EQ(paced.allowance(5000, 395), 0u);
    EXPECT_GT(paced.waitUs(5000), 0);
    // A line idle for long keeps no credit: the burst stays one millisecond's worth.
    EXPECT_EQ(paced.allowance(10'000'000, 418), 23u);
    // An unknown rate keeps the last one.
    paced.setBaud(0);
    EXPECT_EQ(paced.baud(), 230400);

    WirePacer full(true);
    full.sent(0, 100000);
    EXPECT_EQ(full.allowance(0, 418), 418u);
    EXPECT_EQ(full.waitUs(0), 0);
}
