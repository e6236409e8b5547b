/*
 * Checks the byte-level rules of the station image: how loco addresses are packed for each format,
 * which system formats are known, and where values lie in the image. Encoding and decoding are
 * tested as a pair, so a change to one has to be matched in the other.
 */
#include "buswatch/StationImage.h"

#include <gtest/gtest.h>

using namespace buswatch;

TEST(LocoAddress, BytesAndDecodingByFormat)
{
    struct Case {
        int address, format;
        int high, low;
    };
    // The address sits above two flag bits: 100 * 4 = 400 gives 1 and 144. SX2 first packs the
    // last two digits into seven bits: 1207 becomes 12 * 128 + 7 = 1543, times 4 is 6172, or 24
    // and 28.
    for (Case c : {Case{1207, FormatSx2, 24, 28}, Case{9999, FormatSx2, 199, 140}, Case{64, FormatSx2, 1, 0},
                   Case{3, FormatDccShort, 0, 12}, Case{127, FormatDccShort126, 1, 252}, Case{255, FormatMotorola, 3, 252},
                   Case{9999, FormatDccLong28, 156, 60}, Case{100, FormatDccLong126, 1, 144}}) {
        auto bytes = encodeLocoAddress(c.address, c.format);
        ASSERT_TRUE(bytes) << c.address << "/" << c.format;
        EXPECT_EQ(bytes->high, c.high) << c.address << "/" << c.format;
        EXPECT_EQ(bytes->low, c.low) << c.address << "/" << c.format;
        EXPECT_EQ(DecodeLocoAddress(bytes->high, bytes->low, c.format), c.address);
        // The flag bits of the low byte do not count.
        EXPECT_EQ(DecodeLocoAddress(bytes->high, uint8_t(bytes->low | 3), c.format), c.address);
    }
}

TEST(LocoAddress, AddressesOutsideTheFormatsRangeAreRefused)
{
    EXPECT_FALSE(encodeLocoAddress(128, FormatDccShort));
    EXPECT_FALSE(encodeLocoAddress(128, FormatDccShort126));
    EXPECT_FALSE(encodeLocoAddress(256, FormatMotorola));
    EXPECT_FALSE(encodeLocoAddress(10000, FormatDccLong28));
    EXPECT_FALSE(encodeLocoAddress(10000, FormatSx2));
    EXPECT_FALSE(encodeLocoAddress(-1, FormatSx2));
    // 6 is not a loco format: encoding yields no value and decoding yields 0.
    EXPECT_FALSE(encodeLocoAddress(5, 6));
    EXPECT_EQ(DecodeLocoAddress(1, 4, 6), 0);
    EXPECT_EQ(DecodeLocoAddress(1, 4, FormatFree), 0);
}

TEST(StationImage, SystemFormatTexts)
{
    EXPECT_STREQ(systemFormatInfo(0).shortText, "SX1");
    EXPECT_FALSE(systemFormatInfo(0).extended);
    EXPECT_STREQ(systemFormatInfo(11).statusText, "System arbeitet im Erweiterten-Format: SX1+SX2+DCC+MM");
    EXPECT_TRUE(systemFormatInfo(6).extended);
    // Unknown numbers must still give usable texts and must not count as extended.
    for (int unknown : {1, 3, 8, 15}) {
        EXPECT_STREQ(systemFormatInfo(unknown).shortText, "???");
        EXPECT_STREQ(systemFormatInfo(unknown).statusText, "Bus: unbekannt");
        EXPECT_FALSE(systemFormatInfo(unknown).extended);
    }
}

TEST(StationImage, OffsetsAndIdentity)
{
    EXPECT_EQ(sxOffset(1, 5), 118);
    EXPECT_EQ(slotOffset(0, ColAddressLow), 258);
    // A block of 16 slots takes 96 bytes, so slot 16 lies at 258 + 96 = 354.
    EXPECT_EQ(slotOffset(16, ColAddressLow), 354);
    EXPECT_EQ(slotOffset(31, ColF9to16), 417);
    const uint8_t identity[7] = {0, 0, 0, 0, 3, 5, 0};
    // Byte 5 stands before the dot and byte 4 behind it, padded to two places.
    EXPECT_EQ(identityText(identity), "5.03");
}
