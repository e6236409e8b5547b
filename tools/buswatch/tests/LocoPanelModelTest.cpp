/*
 * Checks the pure functions that turn a loco slot of the station image into what the panel shows,
 * and panel input back into request values. The tests build an all-zero ImageBytes, write single
 * slot bytes through slotOffset, and compare the results of panelViewOf and findSlotForLoco.
 */
#include "buswatch/LocoPanelModel.h"

#include <gtest/gtest.h>

using namespace buswatch;

TEST(LocoPanelModel, SpeedRequestValueBySystem)
{
    EXPECT_EQ(speedRequestValue(FormatDccShort, 3), 4);   // step 3 of a DCC 28-step loco
    EXPECT_EQ(speedRequestValue(FormatDccShort, 0), 0);
    // For DCC and Motorola a step above 0 goes out one higher, because the value 1 is the
    // emergency stop there; SX2 steps pass unchanged.
    EXPECT_EQ(speedRequestValue(FormatMotorola, 14), 15);
    EXPECT_EQ(speedRequestValue(FormatSx2, 3), 3);
    EXPECT_EQ(speedRequestValue(FormatSx2, 127), 127);
}

TEST(LocoPanelModel, ViewOfASlotFollowsItsFormatAndFlags)
{
    ImageBytes image{};
    auto set = [&](int slot, int col, uint8_t v) { image[size_t(slotOffset(slot, col))] = v; };
    set(2, ColFormat, FormatDccShort);
    set(2, ColAddressLow, 0x0C | 1);   // mode flag: 14 steps
    set(2, ColSpeed, 0x80 | 1);        // emergency stop, direction set
    auto v = panelViewOf(image, 2, false);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->systemItem, 1);
    EXPECT_EQ(v->sliderMax, 14);
    EXPECT_EQ(v->speedText, "NHLT");
    EXPECT_EQ(v->slider, 0);
    EXPECT_TRUE(v->direction);
    EXPECT_FALSE(v->light);

    set(20, ColFormat, FormatMotorola);
    set(20, ColSpeed, 6);
    set(20, ColAddressLow, 2);
    v = panelViewOf(image, 20, false);
    EXPECT_EQ(v->systemItem, 7);
    EXPECT_EQ(v->functions, FunctionBoxes::F1to4);
    // The stored speed 6 is shown as step 5, the reverse of the shift in speedRequestValue.
    EXPECT_EQ(v->slider, 5);
    EXPECT_TRUE(v->light);
    EXPECT_EQ(panelViewOf(image, 20, true)->systemItem, 6);   // a pending correction counts as the flag
    EXPECT_EQ(panelViewOf(image, 20, true)->functions, FunctionBoxes::None);

    set(5, ColFormat, FormatSx2);
    set(5, ColSpeed, 1);
    set(5, ColF9to16, 0x80);
    v = panelViewOf(image, 5, false);
    EXPECT_EQ(v->speedText, "1");
    // The F9 to F16 byte forms the upper half: 0x80 shifted left by eight is 0x8000.
    EXPECT_EQ(v->functionBits, 0x8000);
    EXPECT_FALSE(panelViewOf(image, 6, false));   // a free slot
}

TEST(LocoPanelModel, SlotSearchFindsTheHoldingAndTheFirstFreeSlot)
{
    ImageBytes image{};
    const auto address = *encodeLocoAddress(1207, FormatSx2);
    auto hold = [&](int slot, uint8_t format, LocoAddressBytes a) {
        image[size_t(slotOffset(slot, ColFormat))] = format;
        image[size_t(slotOffset(slot, ColAddressHigh))] = a.high;
        // The light flag is set on purpose: the search has to ignore the two flag bits when it
        // compares addresses.
        image[size_t(slotOffset(slot, ColAddressLow))] = uint8_t(a.low | 2);
    };
    hold(0, FormatSx2, {1, 4});
    hold(1, FormatDccLong28, address);   // same bytes, other format
    hold(2, FormatSx2, address);
    auto r = findSlotForLoco(image, 32, address, FormatSx2);
    EXPECT_EQ(r.holding, 2);
    EXPECT_EQ(r.free, 3);
    for (int s = 0; s < 16; ++s)
        if (s != 2)
            hold(s, FormatSx2, {9, 9});
    r = findSlotForLoco(image, 16, *encodeLocoAddress(5, FormatSx2), FormatSx2);
    EXPECT_EQ(r.holding, -1);
    EXPECT_EQ(r.free, -1);
    // Slots 0 to 15 are all taken, so the first free one appears only when 32 slots are searched.
    EXPECT_EQ(findSlotForLoco(image, 32, address, FormatSx2).free, 16);
}
