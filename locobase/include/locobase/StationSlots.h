#pragma once

#include <array>
#include <cstdint>
#include <string>

// The command station's loco slots as the loco database sees them: the slot tables of the
// last frame, the slot format of a decoder format and the registration of a loco on a slot.
namespace locobase {

constexpr int kNoSlot = 255;
constexpr int kSlotTableBytes = 192;   // two tables of six 16-byte rows: slots 0..15, 16..31

// The slot tables of the last frame and the ones before them, as the link publishes them.
struct SlotTables {
    std::array<uint8_t, kSlotTableBytes> current{};
    std::array<uint8_t, kSlotTableBytes> previous{};
    int slotCount = 16;   // 16 for a 322-byte frame, 32 for a 418-byte frame

    // Row 0..5 of a slot 0..31 (0 for anything else).
    static uint8_t row(const std::array<uint8_t, kSlotTableBytes> &table, int slot, int row);
};

// The LocoSlotFormat of a decoder format index; 0 (no slot) for SX1, MFX and unknown indexes.
uint8_t MapDecoderFormatToSlotFormat(int decoderFormat);

// The name of a station system format 0..15 (low four bits of address 110 of line 0); empty
// for codes without a name.
std::string systemFormatName(int code);

// The formats with 14 speed steps, whose decoders need the step-mode bit.
bool hasFourteenSteps(int decoderFormat);

struct Registration {
    bool ok = false;            // go ahead: queue command 1 with the bytes
    bool noFreeSlot = false;    // every slot is held by another loco
    uint8_t addressHigh = 0;
    uint8_t addressLow = 0;
    int existingSlot = kNoSlot; // the slot that holds the loco already
};

// The registration bytes of a loco of a decoder format at an address and the slot search
// over every slot the frame carries: the loco's own slot first, else a free one. Refused
// without a message for an address outside its format's range (address 0 included, DCC's
// broadcast address) or a format without slots.
Registration RegisterOrbaLoco(int address, int decoderFormat, const SlotTables &tables);

} // namespace locobase
