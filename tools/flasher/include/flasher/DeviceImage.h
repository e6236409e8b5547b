#pragma once

#include "flasher/Message.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace flasher
{

// The devices whose firmware the program updates.
enum class Device { Station = 0, Tobrin = 1, Kirab = 2 };
constexpr int kDeviceCount = 3;
constexpr std::array<Device, kDeviceCount> kAllDevices = { Device::Station, Device::Tobrin, Device::Kirab };

constexpr int kPageSize = 128;
constexpr int kStationImageBytes = 32768;
// Station records may not start here or above; no station byte may lie at kStationEnd or above.
constexpr int kStationRecordLimit = 0x6FFE;
constexpr int kStationEnd = 0x7000;
constexpr int kRelayPages = 241;
constexpr int kRelayImageBytes = kRelayPages * kPageSize; // 30848
// A relayed device's record whose address + 128 lies above this is skipped.
constexpr int kRelayLastPageOffset = 30720;
// A firmware file larger than this is no firmware file.
constexpr size_t kMaxHexFileBytes = 1024 * 1024;

// One device's firmware as it is sent: the station's bytes at their addresses (0xFF where
// the file has none), a relayed device's bytes 128 further on (0x00 where none).
struct DeviceImage {
    std::vector<uint8_t> bytes;
    // Station: one past the highest byte of the file; the station is programmed up to it.
    int highestAddress = 0;
    bool loaded = false;
    // Records of a relayed device that lay beyond its last page and were left out.
    int skippedRecords = 0;
};

// The name of a device as the messages use it: "ORBA", "TOBRIN", "KIRAB-Box".
const char *deviceName(Device device);

struct HexReadResult {
    bool ok = false;
    DeviceImage image;
    Message error; // empty when ok, or when the failure is not reported (see readHexFile)
};

// Reads the Intel HEX text of a device's firmware. Every line is checked before anything is
// used: the ":" start, hexadecimal pairs, the byte count against the line's length, the
// record checksum, and the end record; data records fill the image, zero extended-address
// records are accepted, any other address offset is refused. Station bytes must lie below
// 0x7000 and records start below 0x6FFE; a relayed device's record beyond its last page is
// skipped. A failure names the line.
HexReadResult parseIntelHex(std::string_view text, Device device);
// Reads the file and parses it. A station file that cannot be opened is not reported;
// for the relayed devices the message says so.
HexReadResult readHexFile(const std::string &path, Device device);

// The maximum of a device's progress bar for an image.
int progressMaximum(Device device, const DeviceImage &image);

// Whether the 128 station bytes from the address are all 0xFF.
bool isEmptyPage(const DeviceImage &image, int address);

} // namespace flasher
