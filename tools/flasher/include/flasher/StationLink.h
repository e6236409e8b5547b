#pragma once

#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace flasher
{

// The tools' ports: COM 1..16, each opened as a device path.
constexpr int kMaxComPort = 16;
constexpr int kStationBaud = 230400;
using PortFactory = std::function<std::unique_ptr<platform::SerialPort>()>;
using DeviceMap = std::function<std::string(int comNumber)>;

// Waits on a port by polling its input count on the tick count, as the station's
// protocols need: an answer counts only when the expected number of bytes waits.
// Every wait ends early when the stop flag is set.
class StationLink
{
public:
    StationLink(platform::SerialPort &port, platform::Clock &clock, const std::atomic<bool> *stop = nullptr);

    // True when at least n bytes wait within ms.
    bool waitForInput(int n, int64_t ms);
    // True when exactly n bytes wait at some moment within ms; more count as no answer.
    bool waitForExactly(int n, int64_t ms);
    void discardInput();
    // The next waiting byte, or -1.
    int readByte();
    std::vector<uint8_t> readBytes(int n);
    bool send(const std::vector<uint8_t> &bytes);
    bool stopped() const { return m_stop && m_stop->load(); }

private:
    platform::SerialPort &m_port;
    platform::Clock &m_clock;
    const std::atomic<bool> *m_stop;
};

// The station's presence probe (0x78 0x83): the station is there when, within 100 ms,
// exactly one whole frame (322 or 418 bytes, as buslink::awaitStationFrame judges it) waits
// and, settleMs after it was read, nothing more.
bool probeStation(platform::SerialPort &port, platform::Clock &clock, int settleMs);

// Whether COM n can be opened at all (57600 baud, closed at once).
bool comPortExists(platform::SerialPort &port, const std::string &device);

// The port's settings in the messages: "COM3:230400,n,8,1".
std::string stationPortText(int comNumber);

} // namespace flasher
