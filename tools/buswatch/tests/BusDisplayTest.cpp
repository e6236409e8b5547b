/*
 * Tests the mouse geometry of the bus display and the model that decides which values count as
 * new. The model tests pass the time in as a plain number, so expiry is tested without waiting.
 */
#include "buswatch/BusDisplay.h"

#include <gtest/gtest.h>

using namespace buswatch;

TEST(GridGeometry, ClickHitsTheBitUnderIt)
{
    const GridGeometry normal{false}, large{true};
    struct Case {
        GridGeometry g;
        int x, y;
        int address, bit;
    };
    for (Case c : {
             // In the normal layout columns start at x 63 every 90 pixels, bits lie 7 apart and
             // rows 18 apart. Offset 36 falls in the sixth bit cell, which is bit 3 because bit 8
             // is leftmost; addresses count upwards from the bottom row.
             Case{normal, 63 + 5 * 7 + 1, 18 + 15 * 18 + 2, 96, 3},   // leftmost column, bottom row, bit 3
             Case{normal, 63, 18, 111, 8},                            // leftmost column, top row, bit 8
             Case{normal, 63 + 6 * 90 + 7 * 7, 18 + 15 * 18, 0, 1},   // rightmost column, bottom row, bit 1
             Case{large, 64 + 6 * 100 + 8, 20 + 14 * 18 + 12, 1, 7},
         }) {
        auto hit = gridHitTest(c.g, c.x, c.y);
        ASSERT_TRUE(hit) << c.x << "," << c.y;
        EXPECT_EQ(hit->address, c.address);
        EXPECT_EQ(hit->bit, c.bit);
    }
}

TEST(GridGeometry, ClicksBetweenBitsRowsAndColumnsMiss)
{
    const GridGeometry g{false};
    EXPECT_FALSE(gridHitTest(g, 63 + 5, 18));            // gap after bit 8
    // 12 pixels down a row is already a gap here, while the large layout above still hits at that
    // offset.
    EXPECT_FALSE(gridHitTest(g, 63, 18 + 12));           // between rows
    EXPECT_FALSE(gridHitTest(g, 63 + 60, 18));           // between columns
    EXPECT_FALSE(gridHitTest(g, 30, 18));                // the address labels
    EXPECT_FALSE(gridHitTest(g, 63, 5));                 // the headers
    EXPECT_FALSE(gridHitTest(g, 63, 18 + 16 * 18 + 2));  // below row 0
    EXPECT_FALSE(gridHitTest(g, 700, 18));               // the slot table
    // Slots count from the bottom too: the lowest of the 16 rows is slot 0.
    EXPECT_EQ(slotRowHitTest(g, 700, 18 + 15 * 18), 0);
    EXPECT_EQ(slotRowHitTest(g, 700, 18), 15);
    EXPECT_FALSE(slotRowHitTest(g, 600, 18));
}

TEST(BusDisplayModel, ChangedValuesStayRedFor3Seconds)
{
    BusDisplayModel model;
    ImageBytes image{};
    image[size_t(sxOffset(1, 5))] = 0x81;
    // A new model reports just the byte that differs from zero.
    auto first = model.takeGridChanges(image, 1000);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].bus, 1);
    EXPECT_EQ(first[0].address, 5);
    EXPECT_TRUE(first[0].highlighted);
    EXPECT_TRUE(model.takeGridChanges(image, 3999).empty());
    // The highlight set at 1000 ends at 1000 + 3000, and its end is reported once.
    auto expired = model.takeGridChanges(image, 4000);
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_FALSE(expired[0].highlighted);
    EXPECT_TRUE(model.takeGridChanges(image, 9000).empty());
}

TEST(BusDisplayModel, SlotRowsShowBitsAndFreshColumns)
{
    BusDisplayModel model;
    ImageBytes image{};
    auto set = [&](int slot, int col, uint8_t v) { image[size_t(slotOffset(slot, col))] = v; };
    set(17, ColFormat, 4);
    set(17, ColAddressHigh, 24);
    set(17, ColAddressLow, 28 | 2);
    set(17, ColSpeed, 0x85);
    set(17, ColF1to8, 0x01);
    set(17, ColF9to16, 0x80);
    auto rows = model.slotRows(image, 32, 5000);
    ASSERT_EQ(rows.size(), 32u);
    const SlotRowView &r = rows[17];
    EXPECT_EQ(r.format, "0100");
    // The low byte 30 is 00011110: its upper six bits end the address and its lower two are the
    // flags.
    EXPECT_EQ(r.address, "00011000 000111");
    EXPECT_EQ(r.flags, "10");
    EXPECT_EQ(r.speed, "0000101");
    EXPECT_EQ(r.direction, "1");
    // F1 comes first and F16 last, so 0x01 and 0x80 set the two ends.
    EXPECT_EQ(r.functions, "1000000000000001");
    EXPECT_TRUE(r.speedFresh);
    EXPECT_FALSE(rows[3].speedFresh);
    rows = model.slotRows(image, 32, 7000);
    EXPECT_FALSE(rows[17].speedFresh);
    set(17, ColSpeed, 0x86);
    rows = model.slotRows(image, 32, 7100);
    EXPECT_TRUE(rows[17].speedFresh);
    // Going from 0x85 to 0x86 leaves bit 7 alone, so the direction does not become fresh again.
    EXPECT_FALSE(rows[17].directionFresh);
    EXPECT_EQ(model.slotRows(image, 16, 7100).size(), 16u);
}
