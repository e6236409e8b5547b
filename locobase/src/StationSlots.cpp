/*
 * Works out a loco's address bytes and looks for its place in the station's slot table, which it
 * reads but does not change. RegisterOrbaLoco() maps the decoder format to a slot format, checks
 * the address range, encodes the address and then searches for a matching or an empty slot.
 */
#include "locobase/StationSlots.h"

#include "buslink/LinkTypes.h"
#include "locobase/LocoForm.h"

namespace locobase {

uint8_t SlotTables::row(const std::array<uint8_t, kSlotTableBytes> &table, int slot, int row)
{
    if (slot < 0 || slot >= 32 || row < 0 || row > 5)
        return 0;
    // Two blocks of 96 bytes cover 16 slots each, with six rows per block: slot 17, row 2 lies at
    // 96 + 32 + 1 = 129.
    return table[size_t(96 * (slot / 16) + 16 * row + slot % 16)];
}

uint8_t MapDecoderFormatToSlotFormat(int decoderFormat)
{
    // The desk's table knows no "DCC lang, 14 FS"; here it is a long DCC address.
    if (decoderFormat == 9)
        return 3;
    if (decoderFormat < 0 || decoderFormat > 8)
        return 0;
    return buslink::MapDecoderFormatToSlotFormat(uint8_t(decoderFormat));
}

std::string systemFormatName(int code)
{
    switch (code) {
    case 0: return "SX 1";
    case 2: return "SX1 + SX2";
    case 4: return "SX1 + SX2 + DCC";
    case 5: return "SX1 + SX2 + MM";
    case 6: return "DCC";
    case 7: return "MM";
    case 11: return "SX1 + SX2 + DCC + MM";
    default: return {};
    }
}

bool hasFourteenSteps(int decoderFormat)
{
    return decoderFormat == 2 || decoderFormat == 7 || decoderFormat == 9;
}

// With ok set, existingSlot tells a loco already present from one that merely has room. noFreeSlot
// marks a full table, as opposed to a refused format or address.
Registration RegisterOrbaLoco(int address, int decoderFormat, const SlotTables &tables)
{
    Registration r;
    const uint8_t slotFormat = MapDecoderFormatToSlotFormat(decoderFormat);
    if (slotFormat == 0)
        return r;
    const AddressRange range = addressRange(decoderFormat);
    if (address < range.lowest || address > range.highest)
        return r;
    if (slotFormat == 4) {
        const int aa = address / 100, bb = address % 100;
        // Address 1270 splits into 12 and 70, giving high 2 * 12 + 1 = 25 and low 280 & 0xFF = 24.
        r.addressHigh = uint8_t(2 * aa + (bb >= 64 ? 1 : 0));
        r.addressLow = uint8_t((4 * bb) & 0xFF);
    } else {
        const int w = 4 * address;
        r.addressLow = uint8_t(w & 0xFF);
        r.addressHigh = uint8_t((w >> 8) & 0xFF);
    }
    const int count = tables.slotCount == 32 ? 32 : 16;
    int freeSlot = kNoSlot;
    for (int s = 0; s < count; ++s) {
        const auto &t = tables.current;
        // Both encodings multiply by four, so the two low bits of row 2 are no part of the address
        // and are masked out.
        if (SlotTables::row(t, s, 0) == slotFormat && SlotTables::row(t, s, 1) == r.addressHigh &&
            (SlotTables::row(t, s, 2) & 0xFC) == r.addressLow) {
            r.existingSlot = s;
            r.ok = true;
            return r;
        }
        // The search goes on after the first empty slot, because a later one may already hold this
        // loco.
        if (freeSlot == kNoSlot && SlotTables::row(t, s, 0) == 0)
            freeSlot = s;
    }
    r.ok = freeSlot != kNoSlot;
    r.noFreeSlot = !r.ok;
    return r;
}

} // namespace locobase
