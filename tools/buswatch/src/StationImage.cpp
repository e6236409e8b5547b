/*
 * Packs loco addresses into the two bytes a slot holds and unpacks them, and turns format codes
 * and identity bytes into text. Encoding leaves the two lowest bits of the low byte at zero,
 * because the slot keeps its mode and light flags there; decoding shifts them out.
 */
#include "buswatch/StationImage.h"

#include "common/Val.h"

namespace buswatch {

std::optional<LocoAddressBytes> encodeLocoAddress(int address, int format)
{
    if (address < 0)
        return std::nullopt;
    int limit = 0;
    switch (format) {
    case FormatDccShort:
    case FormatDccShort126: limit = 127; break;
    case FormatMotorola: limit = 255; break;
    case FormatDccLong28:
    case FormatDccLong126:
    case FormatSx2: limit = 9999; break;
    default: return std::nullopt;
    }
    if (address > limit)
        return std::nullopt;
    if (format == FormatSx2) {
        // Written as four decimal digits: the first two (hh) and the last two (ll).
        const int hh = address / 100, ll = address % 100;
        // 1299 gives hh 12 and ll 99: bit 6 of 99 goes into the high byte, 25, and the remaining
        // 35 times 4 makes the low byte 140.
        return LocoAddressBytes{uint8_t(hh * 2 + ((ll >> 6) & 1)), uint8_t((ll * 4) & 0xFF)};
    }
    // 9999 becomes 156 and 60, since 156 * 64 + 15 = 9999 and 15 * 4 = 60.
    return LocoAddressBytes{uint8_t(address >> 6), uint8_t((address << 2) & 0xFF)};
}

int DecodeLocoAddress(uint8_t high, uint8_t low, int format)
{
    switch (format) {
    case FormatDccShort:
    case FormatMotorola:
    case FormatDccLong28:
    case FormatDccShort126:
    case FormatDccLong126: return (low >> 2) + (high << 6);
    case FormatSx2: return (high >> 1) * 100 + (((high & 1) << 6) | (low >> 2));
    // An unknown format gives 0, which a caller can't tell from address 0.
    default: return 0;
    }
}

SystemFormatInfo systemFormatInfo(int code)
{
    switch (code) {
    case 0: return {"SX1", "System arbeitet im Standard-Format: SX1", false};
    case 2: return {"SX1+SX2", "System arbeitet im Erweiterten-Format: SX1+SX2", true};
    case 4: return {"SX1+SX2+DCC", "System arbeitet im Erweiterten-Format: SX1+SX2+DCC", true};
    case 5: return {"SX1+SX2+MM", "System arbeitet im Erweiterten-Format: SX1+SX2+MM", true};
    case 6: return {"Nur DCC", "System arbeitet im Erweiterten-Format: DCC", true};
    case 7: return {"Nur MM", "System arbeitet im Erweiterten-Format: MM", true};
    case 11: return {"SX1+SX2+DCC+MM", "System arbeitet im Erweiterten-Format: SX1+SX2+DCC+MM", true};
    default: return {"???", "Bus: unbekannt", false};
    }
}

std::string identityText(const uint8_t *identity)
{
    // Needs at least six bytes; 5 in byte 4 and 2 in byte 5 give 2.05.
    return std::to_string(identity[5]) + "." + common::zeroPadded(identity[4], 2);
}

} // namespace buswatch
