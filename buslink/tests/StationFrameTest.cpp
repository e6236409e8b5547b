// The station's frame as it comes in over a real line: piece by piece, so a 418-byte frame
// passes every smaller count on its way, 322 among them.
#include "buslink/LinkTypes.h"
#include "buslink/StationFrame.h"

#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace buslink;

namespace {

// A line whose answer of `length` bytes starts to come in at once and grows by `piece` bytes
// every `everyMs` milliseconds of the clock.
class TricklingLine final : public platform::SerialPort {
public:
    TricklingLine(platform::Clock &clock, int length, int piece, int everyMs)
        : m_clock(clock), m_start(clock.nowMs()), m_length(length), m_piece(piece), m_everyMs(everyMs)
    {
    }
    bool open(const std::string &, const platform::SerialSettings &) override { return true; }
    void close() override {}
    bool isOpen() const override { return true; }
    std::string errorText() const override { return {}; }
    int bytesWaiting() override
    {
        const int64_t pieces = (m_clock.nowMs() - m_start) / m_everyMs;
        return int(std::min<int64_t>(m_length, pieces * m_piece));
    }
    int readAvailable(uint8_t *, int) override { return 0; }
    bool waitReadable(int) override { return false; }
    bool write(const uint8_t *, int) override { return true; }
    using platform::SerialPort::write;
    bool cts(bool fallback) override { return fallback; }
    void setRts(bool) override {}
    int fileDescriptor() const override { return -1; }

private:
    platform::Clock &m_clock;
    int64_t m_start;
    int m_length, m_piece, m_everyMs;
};

struct FrameCase {
    const char *what;
    int length, piece, everyMs;
    int expected;
};

} // namespace

TEST(StationFrame, AWholeFrameIsTakenAndAPartOfOneIsNot)
{
    constexpr int kWindowMs = 100;
    const FrameCase cases[] = {
        // A 418-byte frame in pieces of 23 bytes (1 ms at 230400 baud) is 322 bytes long after
        // 14 pieces; 46-byte pieces (an adapter's 2 ms latency) reach 322 after 7.
        {"large frame, 1 ms pieces", kLargeFrame, 23, 1, kLargeFrame},
        {"large frame, 2 ms pieces", kLargeFrame, 46, 2, kLargeFrame},
        {"large frame at once", kLargeFrame, kLargeFrame, 1, kLargeFrame},
        {"small frame, 1 ms pieces", kSmallFrame, 23, 1, kSmallFrame},
        {"small frame at once", kSmallFrame, kSmallFrame, 1, kSmallFrame},
        {"a frame and a byte more", kLargeFrame + 1, kLargeFrame + 1, 1, 0},
        {"large frame slower than the window", kLargeFrame, 23, 6, 0},
        {"no answer", 0, 1, 1, 0},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.what);
        platform::FakeClock clock;
        TricklingLine line(clock, c.length, c.piece, c.everyMs);
        const int64_t start = clock.nowMs();
        EXPECT_EQ(awaitStationFrame(line, clock, kWindowMs), c.expected);
        EXPECT_LE(clock.nowMs() - start, kWindowMs + 1) << "the window is kept";
        if (c.expected == kLargeFrame)
            EXPECT_LT(clock.nowMs() - start, 2 * ((kLargeFrame + c.piece - 1) / c.piece) * c.everyMs)
                << "a large frame is taken when it is there, not at the end of the window";
    }
}
