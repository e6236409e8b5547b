/*
 * Polls a serial port against a clock so that callers can wait for a number of bytes, then read or
 * send, and builds the station probe on these steps. The waits look at the count of waiting bytes
 * and leave the bytes in the port until a read takes them. A wait ends by its count, by the stop
 * flag or by its deadline.
 */
#include "flasher/StationLink.h"

#include "buslink/StationFrame.h"

namespace flasher
{

namespace
{
constexpr uint8_t kProbe[] = { 0x78, 0x83 };
constexpr int64_t kProbeWatchMs = 100;
constexpr int kPollMs = 1;
} // namespace

StationLink::StationLink(platform::SerialPort &port, platform::Clock &clock, const std::atomic<bool> *stop)
    : m_port(port)
    , m_clock(clock)
    , m_stop(stop)
{
}

bool StationLink::waitForInput(int n, int64_t ms)
{
    const int64_t end = m_clock.nowMs() + ms;
    // The count is tested before the stop flag and the deadline, so input already there is
    // reported even with ms = 0.
    for (;;) {
        if (m_port.bytesWaiting() >= n)
            return true;
        if (stopped() || m_clock.nowMs() >= end)
            return false;
        m_clock.sleepMs(kPollMs);
    }
}

bool StationLink::waitForExactly(int n, int64_t ms)
{
    const int64_t end = m_clock.nowMs() + ms;
    for (;;) {
        // A surplus is no match: with n = 3 and 5 bytes waiting, this polls on to the deadline and
        // gives false.
        if (m_port.bytesWaiting() == n)
            return true;
        if (stopped() || m_clock.nowMs() >= end)
            return false;
        m_clock.sleepMs(kPollMs);
    }
}

void StationLink::discardInput()
{
    uint8_t buffer[512];
    while (m_port.bytesWaiting() > 0)
        if (m_port.readAvailable(buffer, int(sizeof buffer)) <= 0)
            return;
}

int StationLink::readByte()
{
    uint8_t b = 0;
    return m_port.readAvailable(&b, 1) == 1 ? b : -1;
}

std::vector<uint8_t> StationLink::readBytes(int n)
{
    std::vector<uint8_t> out(size_t(n > 0 ? n : 0));
    int got = n > 0 ? m_port.readAvailable(out.data(), n) : 0;
    out.resize(size_t(got > 0 ? got : 0));
    return out;
}

bool StationLink::send(const std::vector<uint8_t> &bytes)
{
    return m_port.write(bytes);
}

bool probeStation(platform::SerialPort &port, platform::Clock &clock, int settleMs)
{
    StationLink link(port, clock);
    // Old input has to go before the probe is sent, or it could be taken for the answer.
    link.discardInput();
    if (!link.send({ std::begin(kProbe), std::end(kProbe) }))
        return false;
    const int frame = buslink::awaitStationFrame(port, clock, kProbeWatchMs);
    if (frame == 0)
        return false;
    // Taking the answer out leaves just the surplus, and a surplus after the pause makes the probe
    // fail.
    link.readBytes(frame);
    if (settleMs > 0)
        clock.sleepMs(settleMs);
    return port.bytesWaiting() == 0;
}

bool comPortExists(platform::SerialPort &port, const std::string &device)
{
    platform::SerialSettings s;
    s.baud = 57600;
    s.rtsOn = false;
    const bool ok = port.open(device, s);
    port.close();
    return ok;
}

std::string stationPortText(int comNumber)
{
    return "COM" + std::to_string(comNumber) + ":230400,n,8,1";
}

} // namespace flasher
