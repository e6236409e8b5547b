#include "buslink/StationFrame.h"

#include "buslink/LinkTypes.h"

namespace buslink {

namespace {
constexpr int64_t kWatchStepMs = 1;
} // namespace

int stationFrameLength(int waiting, bool answerTimeOver)
{
    if (waiting == kLargeFrame)
        return kLargeFrame;
    return answerTimeOver && waiting == kSmallFrame ? kSmallFrame : 0;
}

int awaitStationFrame(platform::SerialPort &port, platform::Clock &clock, int64_t ms)
{
    const int64_t end = clock.nowMs() + ms;
    for (;;) {
        // The time is taken before the count, so a count taken after the end is judged as final.
        const bool over = clock.nowMs() >= end;
        if (const int length = stationFrameLength(port.bytesWaiting(), over); length != 0 || over)
            return length;
        clock.sleepMs(kWatchStepMs);
    }
}

} // namespace buslink
