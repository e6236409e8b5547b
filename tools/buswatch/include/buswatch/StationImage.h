#pragma once

#include "buslink/LinkTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// buswatch's copy of the command station's cyclic frame and the codes it holds.
namespace buswatch {

using buslink::kBus1Offset;
using buslink::kLargeFrame;
using buslink::kSmallFrame;
using buslink::kSxDataSize;
constexpr int kShownAddresses = 112;   // addresses 0..111 of each bus

// Offsets in the image (buswatch's own order: the SX data first, then the loco tables).
constexpr int kSystemFormatOffset = 110;
constexpr int kPowerOffset = buslink::kPowerStatusByte;
constexpr int kTable0Offset = 226;
constexpr int kTable1Offset = 322;
constexpr int kImageSize = 418;

// The columns of a loco table.
enum SlotColumn : int { ColFormat = 0, ColAddressHigh = 1, ColAddressLow = 2, ColSpeed = 3, ColF1to8 = 4, ColF9to16 = 5 };

// LocoSlotFormat codes.
enum LocoFormat : uint8_t {
    FormatFree = 0,
    FormatDccShort = 1,
    FormatMotorola = 2,
    FormatDccLong28 = 3,
    FormatSx2 = 4,
    FormatDccShort126 = 5,
    FormatDccLong126 = 7,
};

// The offset of a slot's byte in the image: table 0 for slots 0..15, table 1 for 16..31.
inline int slotOffset(int slot, int column)
{
    return (slot < 16 ? kTable0Offset : kTable1Offset) + buslink::slotByte(column, slot % 16);
}
// The offset of an SX value: bus 0 at the address, bus 1 at 113 + address.
inline int sxOffset(int bus, int address) { return bus == 0 ? address : kBus1Offset + address; }
// Slots the station offers with frames of this length (0 while the length is unknown).
inline int slotCount(int frameLength) { return frameLength == kLargeFrame ? 32 : frameLength == kSmallFrame ? 16 : 0; }

using ImageBytes = std::array<uint8_t, kImageSize>;

// The address bytes a registration sends and the slot table holds.
struct LocoAddressBytes {
    uint8_t high = 0;
    uint8_t low = 0;
    bool operator==(const LocoAddressBytes &) const = default;
};

// The address bytes of a loco for its format; nullopt when the address is not valid for it
// (DCC short below 128, Motorola below 256, DCC long and SX2 up to 9999, from 0).
std::optional<LocoAddressBytes> encodeLocoAddress(int address, int format);
// The address a slot's bytes stand for; the flag bits 0 and 1 of the low byte are ignored.
// Formats other than 1..5 and 7 give 0.
int DecodeLocoAddress(uint8_t high, uint8_t low, int format);
// Whether two address byte pairs name the same loco (flag bits ignored).
inline bool sameLocoAddress(LocoAddressBytes a, LocoAddressBytes b)
{
    return a.high == b.high && (a.low & 0xFC) == (b.low & 0xFC);
}

// The station's system format (low nibble of SX bus 0 address 110).
struct SystemFormatInfo {
    const char *shortText;
    const char *statusText;
    bool extended;   // the slot tables are shown
};
SystemFormatInfo systemFormatInfo(int code);

// The firmware version of a 7-byte identity answer: byte 5, ".", byte 4 in two digits.
std::string identityText(const uint8_t *identity);

} // namespace buswatch
