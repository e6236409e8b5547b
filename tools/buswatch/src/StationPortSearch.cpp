/*
 * Finds the COM number behind which a station answers, by opening the configured devices in turn
 * and sending a short request. comDeviceMapOf supplies the device names, SearchStationPort walks
 * them from 1 upwards, and probe judges the answer. The first port that passes wins, and 0 means
 * none did.
 */
#include "buswatch/StationPortSearch.h"

#include "buswatch/BusMonitorLink.h"
#include "buswatch/BusMonitorPreferences.h"

#include "buslink/StationFrame.h"

#include <vector>

namespace buswatch {

namespace {
constexpr int64_t kProbeMs = 200;

bool probe(platform::SerialPort &port, platform::Clock &clock)
{
    uint8_t scratch[512];
    // Old input could be taken for the answer, so it is thrown away before the request goes out.
    while (port.bytesWaiting() > 0 && port.readAvailable(scratch, int(sizeof scratch)) > 0) {
    }
    const uint8_t request[] = {0x78, 0x83};
    if (!port.write(request, 2))
        return false;
    const int n = buslink::awaitStationFrame(port, clock, kProbeMs);
    if (n == 0)
        return false;
    std::vector<uint8_t> frame(static_cast<size_t>(n));
    int done = 0;
    while (done < n) {
        const int got = port.readAvailable(frame.data() + done, n - done);
        if (got <= 0)
            return false;
        done += got;
    }
    // A byte left over means the answer was not exactly one frame, so the port is rejected.
    return port.bytesWaiting() == 0;
}
} // namespace

ComDeviceMap comDeviceMapOf(const common::GeneralPreferences &prefs, const std::string &dataFolder)
{
    // Both arguments are captured by value, so the map can outlive them.
    return [prefs, dataFolder](int n) -> std::string {
        if (n < 1 || n > kHighestPort)
            return {};
        const auto *info = prefs.comPort(n);
        std::string device = info && !info->device.empty() ? info->device : common::defaultComDeviceOf(n);
        if (!device.empty() && device[0] != '/')
            device = dataFolder + "/" + device;
        return device;
    };
}

int SearchStationPort(const PortFactory &makePort, const ComDeviceMap &deviceOf, platform::Clock &clock)
{
    platform::SerialSettings settings;
    settings.baud = BusMonitorLink::kBaud;
    for (int n = 1; n <= kHighestPort; ++n) {
        const std::string device = deviceOf(n);
        if (device.empty())
            continue;
        auto port = makePort();
        if (!port->open(device, settings))
            continue;
        const bool found = probe(*port, clock);
        // Closed after a hit too, so the caller can open the device itself.
        port->close();
        if (found)
            return n;
    }
    return 0;
}

} // namespace buswatch
