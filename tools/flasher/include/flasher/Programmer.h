#pragma once

#include "flasher/DeviceImage.h"
#include "flasher/FlasherHost.h"
#include "flasher/StationLink.h"

#include <array>
#include <atomic>

namespace flasher
{

// The firmware runs over the station's serial line: the boot loader's page programming,
// reset and version query, the relay of pages to the hand-held and the add-on box, and the
// search for the station's port. Every outcome goes to the host as a message.
class Programmer
{
public:
    Programmer(
        platform::Clock &clock, PortFactory ports, DeviceMap devices, FlasherHost &host, const std::atomic<bool> &stop);

    // Programs a device from its image over COM port.
    void programDevice(Device device, const DeviceImage &image, int port, bool skipEmptyPages);
    // The boot loader's 'R': leaves the programming mode and starts the firmware.
    void startStationFirmware(int port);
    // The boot loader's 'V': shows its and the firmware's version.
    void queryBootloaderVersion(int port);
    // Which of COM 1..16 can be opened (index 0 unused).
    std::array<bool, kMaxComPort + 1> existingPorts();
    // Probes every existing port for the station; returns its port, or 0. exists is refreshed.
    int findStationPort(std::array<bool, kMaxComPort + 1> &exists);

private:
    // Opens COM 1..16 for the station and lets it rest; every failure is shown.
    std::unique_ptr<platform::SerialPort> openStationPort(int port);
    // True when every page went out and was confirmed.
    bool programStation(platform::SerialPort &port, const DeviceImage &image, bool skipEmptyPages);
    bool relayDevice(platform::SerialPort &port, Device device, const DeviceImage &image);
    bool readUpdateState(StationLink &link, int &answer, int64_t waitMs);

    platform::Clock &m_clock;
    PortFactory m_ports;
    DeviceMap m_devices;
    FlasherHost &m_host;
    const std::atomic<bool> &m_stop;
};

} // namespace flasher
