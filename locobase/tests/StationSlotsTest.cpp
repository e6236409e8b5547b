/*
 * Checks how an address and a decoder format become the two registration bytes, and which slot a
 * registration finds in the station's tables. occupy() fills the tables by hand, and
 * RegisterOrbaLoco() then reports the loco's own slot, success without a slot number, or that no
 * slot is free.
 */
#include "locobase/StationSlots.h"

#include <gtest/gtest.h>

using namespace locobase;

namespace {

// Each block of 96 bytes serves 16 slots, with format, high and low byte 16 apart. Slot 20 gives
// base 96 + 4 = 100, so its bytes are 100, 116 and 132. slotCount is left alone, so a caller using
// slots above 15 must raise it.
void occupy(SlotTables &t, int slot, int format, int high, int low)
{
    const size_t base = size_t(96 * (slot / 16) + slot % 16);
    t.current[base] = uint8_t(format);
    t.current[base + 16] = uint8_t(high);
    t.current[base + 32] = uint8_t(low);
}

struct CodingCase {
    int address, decoderFormat;
    bool ok;
    int high, low;
};

// DCC and Motorola send address * 4: 9999 * 4 = 39996 = 156 * 256 + 60. SX2 sends hundreds * 512 +
// rest * 4: 1299 gives 6144 + 396 = 6540 = 25 * 256 + 140.
TEST(StationSlotsTest, RegistrationBytesFollowTheSlotFormat)
{
    // Decoder formats: 1 SX2, 2 DCC short 14, 4 DCC short 126, 5 DCC long 28, 6 DCC long 126,
    // 7 Motorola, 0 SX1 and 10 MFX have no slots.
    const CodingCase cases[] = {
        {1234, 1, true, 24, 136}, {1299, 1, true, 25, 140}, {9999, 1, true, 199, 140}, {10000, 1, false, 0, 0},
        {127, 2, true, 1, 252},   {128, 2, false, 0, 0},    {127, 4, true, 1, 252},    {3, 2, true, 0, 12},
        {255, 7, true, 3, 252},   {256, 7, false, 0, 0},    {9999, 5, true, 156, 60},  {9999, 6, true, 156, 60},
        {3, 0, false, 0, 0},      {3, 10, false, 0, 0},     {-1, 2, false, 0, 0},      {1, 2, true, 0, 4},
        // Address 0 is DCC's broadcast address: no format logs a loco on there.
        {0, 1, false, 0, 0},      {0, 2, false, 0, 0},      {0, 5, false, 0, 0},       {0, 7, false, 0, 0},
    };
    for (const auto &c : cases) {
        const Registration r = RegisterOrbaLoco(c.address, c.decoderFormat, SlotTables{});
        EXPECT_EQ(r.ok, c.ok) << c.address << " in " << c.decoderFormat;
        EXPECT_FALSE(r.noFreeSlot);
        if (c.ok) {
            EXPECT_EQ(r.addressHigh, c.high) << c.address;
            EXPECT_EQ(r.addressLow, c.low) << c.address;
        }
    }
}

// Slots 2 to 4 are free and come before slot 5, so a search that stopped at the first free slot
// would fail here.
TEST(StationSlotsTest, TheLocosOwnSlotBeatsAFreeOne)
{
    SlotTables t;
    occupy(t, 0, 1, 0, 40);
    occupy(t, 1, 4, 9, 9);
    occupy(t, 5, 1, 0, 12 | 3);   // address 3 with light and step-mode bits
    const Registration r = RegisterOrbaLoco(3, 2, t);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.existingSlot, 5);
}

TEST(StationSlotsTest, AFreeSlotLeavesTheCurrentSlotToTheAnswer)
{
    SlotTables t;
    occupy(t, 0, 1, 0, 40);
    const Registration r = RegisterOrbaLoco(3, 2, t);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.existingSlot, kNoSlot);
}

TEST(StationSlotsTest, EveryCarriedSlotIsSearched)
{
    SlotTables t;
    // Slot 3 gets low byte 12, like address 3, but another high byte and format, so the low byte
    // alone must not count as a match.
    for (int s = 0; s < 16; ++s)
        occupy(t, s, 4, 1, 4 * s);
    EXPECT_TRUE(RegisterOrbaLoco(3, 2, t).noFreeSlot);   // 16 slots, all held by others
    t.slotCount = 32;
    occupy(t, 20, 1, 0, 12);
    const Registration r = RegisterOrbaLoco(3, 2, t);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.existingSlot, 20);
    // This overwrites slot 20 too, so the loco no longer has a slot of its own.
    for (int s = 16; s < 32; ++s)
        occupy(t, s, 4, 2, 4 * s);
    const Registration full = RegisterOrbaLoco(3, 2, t);
    EXPECT_FALSE(full.ok);
    EXPECT_TRUE(full.noFreeSlot);
}

TEST(StationSlotsTest, SlotFormatsOfTheDecoderFormats)
{
    const int expected[] = {0, 4, 1, 1, 5, 3, 7, 2, 2, 3, 0};
    for (int f = 0; f <= 10; ++f)
        EXPECT_EQ(MapDecoderFormatToSlotFormat(f), expected[f]) << f;
    EXPECT_EQ(MapDecoderFormatToSlotFormat(11), 0);
    EXPECT_EQ(MapDecoderFormatToSlotFormat(-1), 0);
}

} // namespace
