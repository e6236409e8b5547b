/*
 * Fixes the byte layout of a loco record and the rules for reading it back. fullRecord() supplies
 * a filled record, and le32() and text() build the bytes expected at an offset, so encoding is
 * checked against literal bytes and not just against the decoder. The other tests cover what a
 * plain round trip would hide: texts that fill their field, the sign of the timer adjustment,
 * limits on the running times, and single option bits.
 */
#include "locobase/LocoRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace locobase;

namespace {

// A record with a distinct value in every field.
LocoRecord fullRecord()
{
    LocoRecord r;
    r.name = "BR 01 118";
    r.sxAddressText = "37";
    r.defaultDelay = 12;
    r.text14 = "Dampf";
    r.maintenanceInterval = 600;
    r.timerAdjustment = -5;
    r.markerFlag = true;
    // Fits in 24 bits and lies below totalRunTime, so decoding neither cuts it nor raises the
    // total, and the round trip can be compared for equality.
    r.runTimeSinceMaintenance = 0x123456;
    r.text32 = "Schnellzug";
    r.text49 = "DB Epoche III";
    r.decoderAddress = 1234;
    r.text99 = "Hersteller";
    r.text119 = "Bemerkung";
    r.value169 = -3;
    r.topSpeed = 130;
    r.text172 = "Decoder";
    r.text192 = "123-456";
    r.value204 = 125000;
    r.soundFile = "sounds/pfiff.wav";
    r.pictureFile = "bilder/br01.png";
    r.texts380 = {"a1", "b2", "c3", "d4", "e5", "f6"};
    r.options = 0x37;
    r.inUse = 1;
    r.extendedSx1Bits = 0x1A5;
    r.sx1Settings = {1, 2, 3, 4};
    // Multiples of 4.5 this small are exact in a float, so the decoded speeds can be compared with
    // ==.
    for (int s = 0; s < kSpeedSteps; ++s)
        r.speeds[size_t(s)] = 4.5f * float(s + 1);
    r.flags598 = 0x0B;
    r.category = 17;
    r.totalRunTime = 0x01020304;
    r.decoderFormat = 5;
    for (int i = 0; i < kDecoderValueCount; ++i)
        r.decoderValues[size_t(i)] = uint8_t(i + 1);
    return r;
}

std::vector<unsigned char> le32(uint32_t v)
{
    // Lowest byte first: 0x123456 becomes 56 34 12 00.
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

std::vector<unsigned char> text(const std::string &bytes, size_t width)
{
    // Pads with zeros up to the field width, so a comparison also covers the unused bytes behind
    // the text.
    std::vector<unsigned char> out(bytes.begin(), bytes.end());
    out.resize(width, 0);
    return out;
}

} // namespace

TEST(LocoRecordCodec, EveryFieldSitsAtItsOffset)
{
    const RecordBytes b = encodeLocoRecord(fullRecord());
    float speed1 = 4.5f;
    uint32_t speedBits = 0;
    // Copies the bit pattern of the float, since a cast to an integer would convert the value 4.5
    // to 4.
    std::memcpy(&speedBits, &speed1, 4);
    struct Field {
        int offset;
        std::vector<unsigned char> bytes;
    };
    // Offset 24 packs three fields into one word: the interval 600 in the low 16 bits, the
    // adjustment -5 as 0x4005 in bits 16 to 30, and the marker flag in bit 31. The 31 speeds of
    // four bytes run from 474 to 597, just before the flags at 598. The decoder values start at
    // 608, so value 104, the last one, sits at 608 + 103 = 711, followed by zero.
    const Field fields[] = {
        {0, text("BR 01 118", 10)},
        {10, text("37", 3)},
        {13, {12}},
        {14, text("Dampf", 10)},
        {24, le32(600u | (0x4005u << 16) | 0x80000000u)},
        {28, le32(0x123456)},
        {32, text("Schnellzug", 17)},
        {49, text("DB Epoche III", 48)},
        {97, {0xD2, 0x04}},
        {99, text("Hersteller", 20)},
        {119, text("Bemerkung", 50)},
        {169, {0xFD}},
        {170, {130, 0}},
        {172, text("Decoder", 20)},
        {192, text("123-456", 12)},
        {204, {0x48, 0xE8, 0x01, 0, 0, 0, 0, 0}},
        {212, text("sounds/pfiff.wav", 84)},
        {296, text("bilder/br01.png", 84)},
        {380, text("a1", 14)},
        {394, text("b2", 14)},
        {408, text("c3", 14)},
        {422, text("d4", 14)},
        {436, text("e5", 14)},
        {450, text("f6", 14)},
        {464, {0x37, 1}},
        {466, le32(0x1A5)},
        {470, {1, 2, 3, 4}},
        {474, le32(speedBits)},
        {598, {0x0B, 17}},
        {600, le32(0x01020304)},
        {604, {5, 0, 0, 0, 1, 2, 3}},
        {711, {104, 0}},
        {803, {0, 0}},
    };
    for (const Field &f : fields) {
        // Names the offset in a failure message, as the comparison alone would show only bytes.
        SCOPED_TRACE(f.offset);
        EXPECT_EQ(std::vector<unsigned char>(b.begin() + f.offset, b.begin() + f.offset + long(f.bytes.size())), f.bytes);
    }
    EXPECT_EQ(decodeLocoRecord(b.data()), fullRecord());
}

TEST(LocoRecordCodec, FullWidthTextsLeaveTheirNeighboursIntact)
{
    LocoRecord r = fullRecord();
    // Ten characters fill bytes 0 to 9 and leave no room for a terminating zero. The address text
    // follows directly at 10, and text14 likewise ends at 23, just before the packed word at 24.
    r.name = "ABCDEFGHIJ";
    r.text14 = "0123456789";
    const RecordBytes b = encodeLocoRecord(r);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.data() + 10), 2), "37");
    EXPECT_EQ(b[24], 600 & 0xFF);
    EXPECT_EQ(b[25], 600 >> 8);
    const LocoRecord back = decodeLocoRecord(b.data());
    EXPECT_EQ(back.name, "ABCDEFGHIJ");
    EXPECT_EQ(back.sxAddressText, "37");
    EXPECT_EQ(back.text14, "0123456789");
    EXPECT_EQ(back.maintenanceInterval, 600);
    // A longer text keeps its first characters.
    r.name = "ABCDEFGHIJKLMN";
    EXPECT_EQ(decodeLocoRecord(encodeLocoRecord(r).data()).name, "ABCDEFGHIJ");
}

TEST(LocoRecordCodec, TimerAdjustmentIsSignAndMagnitude)
{
    struct Case {
        int32_t written;
        uint32_t stored;   // bits 16-30
        int32_t read;
    };
    // The sign is bit 0x4000 of the 15-bit field: -5 is stored as 0x4000 + 5, and -16383 sets all
    // 15 bits. Reading is not a plain inverse: 1500 is stored without the sign bit and still comes
    // back as -1500, while 1000 keeps its sign.
    const Case cases[] = {{-5, 0x4005, -5}, {1000, 1000, 1000}, {1500, 1500, -1500}, {0, 0, 0}, {-16383, 0x7FFF, -16383}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        LocoRecord r;
        r.timerAdjustment = c.written;
        const RecordBytes b = encodeLocoRecord(r);
        // The top byte is widened to unsigned before the shift, because shifting it by 24 as an
        // int could reach the sign bit.
        const uint32_t packed = uint32_t(b[24] | b[25] << 8 | b[26] << 16 | uint32_t(b[27]) << 24);
        EXPECT_EQ((packed >> 16) & 0x7FFF, c.stored);
        EXPECT_EQ(decodeLocoRecord(b.data()).timerAdjustment, c.read);
    }
}

TEST(LocoRecordCodec, TextsStopAtZeroAreTrimmedAndKeepCp1252)
{
    RecordBytes b{};
    // The bytes after the zero must not show up in the name, and the blanks on both sides are
    // dropped. 0xE4 is the single cp1252 byte for ä, which becomes the two bytes C3 A4 in UTF-8.
    const unsigned char name[10] = {' ', 'L', 0xE4, 'n', 'd', ' ', 0, 'X', 'Y', 'Z'};
    std::memcpy(b.data(), name, 10);
    const LocoRecord r = decodeLocoRecord(b.data());
    EXPECT_EQ(r.name, "L\xC3\xA4nd");
    const RecordBytes again = encodeLocoRecord(r);
    // Without the leading blank the ä moves from byte 2 to byte 1, and the zero follows the four
    // letters at byte 4.
    EXPECT_EQ(again[1], 0xE4);
    EXPECT_EQ(again[4], 0);
}

TEST(LocoRecordCodec, ReadersTake24BitsAndRaiseTheTotal)
{
    RecordBytes b{};
    b[28] = 0x10;
    b[31] = 0x7F;   // bits above 24 are not the time since maintenance
    b[600] = 0x05;  // total 5 s, below the time since maintenance
    // The total cannot be smaller than the time since maintenance, so decoding raises it from 5 to
    // 16 s.
    const LocoRecord r = decodeLocoRecord(b.data());
    EXPECT_EQ(r.runTimeSinceMaintenance, 0x10u);
    EXPECT_EQ(r.totalRunTime, 0x10u);
}

TEST(LocoRecordCodec, OptionBitsOfCouplingAndWhistle)
{
    LocoRecord r;
    r.options = 0x11;
    r.setElectricCoupling(true);
    r.setWhistle(true);
    // Coupling is bit 0x02 and whistle bit 0x04: 0x11 becomes 0x17, and clearing the coupling
    // leaves 0x15. The bits 0x11 belong to other options and must stay as they are.
    EXPECT_EQ(r.options, 0x17);
    EXPECT_TRUE(decodeLocoRecord(encodeLocoRecord(r).data()).electricCoupling());
    r.setElectricCoupling(false);
    EXPECT_FALSE(r.electricCoupling());
    EXPECT_TRUE(r.whistle());
    EXPECT_EQ(r.options, 0x15);
}
