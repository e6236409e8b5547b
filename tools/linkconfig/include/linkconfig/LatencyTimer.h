#pragma once

#include <string>
#include <vector>

namespace linkconfig
{

// What setting the USB-serial adapters' latency timer came to.
enum class LatencyOutcome {
    NoDriver, // the FTDI serial driver is not there
    NoAdapter, // no adapter of the station (USB 0403:6001) is attached
    NoPermission, // an adapter's latency timer could not be written
    Set, // every adapter of the station runs at 2 ms
};

struct LatencyResult {
    LatencyOutcome outcome = LatencyOutcome::NoDriver;
    std::vector<std::string> adapters; // the station's adapters found (ttyUSB names)
    std::vector<std::string> failed; // those whose timer could not be written
};

constexpr int kStationLatencyMs = 2;

// Sets "latency_timer" to 2 ms for every ttyUSB device whose USB device is 0403:6001,
// under sysRoot ("/" on a real system, a fake tree in tests). The driver is there when
// sys/bus/usb-serial/drivers/ftdi_sio or sys/module/ftdi_sio exists or the running kernel's
// module lies in lib/modules; sys/bus/usb-serial/devices/ttyUSB* lead to the interface
// folders whose USB device folder holds idVendor and idProduct.
LatencyResult setFtdiLatencyTimer(const std::string &sysRoot);

} // namespace linkconfig
