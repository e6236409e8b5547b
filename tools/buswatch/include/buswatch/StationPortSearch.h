#pragma once

#include "common/GeneralPreferences.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <functional>
#include <memory>
#include <string>

namespace buswatch {

// The device path of COM n (1..9); an empty path means the port does not exist.
using ComDeviceMap = std::function<std::string(int comNumber)>;
// The device map of the general preferences for COM 1..8; COM 9, which they do not
// describe, opens its default device. A relative path is taken from the data folder.
ComDeviceMap comDeviceMapOf(const common::GeneralPreferences &prefs, const std::string &dataFolder);
using PortFactory = std::function<std::unique_ptr<platform::SerialPort>()>;

// Finds the command station: each of COM 1..9 that opens gets the presence probe 0x78 0x83;
// the station is on the first port whose answer is exactly one frame (322 or 418 bytes)
// with nothing after it within the probe's 200 ms. Returns the port number, or 0.
int SearchStationPort(const PortFactory &makePort, const ComDeviceMap &deviceOf, platform::Clock &clock);

} // namespace buswatch
