/*
 * Translates between the fixed-size byte block of a loco and LocoRecord. Decoding and encoding
 * mirror each other field by field, so an offset or width has to change in both. Numbers are
 * stored with the lowest byte first, texts in code page 1252 at fixed widths. One 32-bit word
 * holds the maintenance interval, the timer adjustment and the marker together.
 */
#include "locobase/LocoRecord.h"

#include "common/Cp1252.h"

#include <algorithm>
#include <cstring>

namespace locobase {

namespace {

uint32_t readU32(const unsigned char *p)
{
    // Put together byte by byte, so the result does not depend on the machine's byte order or on
    // alignment.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int16_t readI16(const unsigned char *p)
{
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

void writeU32(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void writeI16(unsigned char *p, int16_t v)
{
    p[0] = uint8_t(uint16_t(v));
    p[1] = uint8_t(uint16_t(v) >> 8);
}

// Text longer than the field is cut, and no end mark is written. Shorter text ends in zeros only
// because encodeLocoRecord starts from a zeroed block.
void writeText(unsigned char *p, int width, const std::string &utf8)
{
    const std::string bytes = common::utf8ToCp1252(utf8);
    std::memcpy(p, bytes.data(), std::min(bytes.size(), size_t(width)));
}

constexpr int kText380Offsets[6] = {380, 394, 408, 422, 436, 450};
constexpr int kText380Width = width::Text380;

} // namespace

// The text ends at the first zero byte or at the full width, then loses the blanks on both sides.
// A field of blanks gives an empty text.
std::string readTextField(const unsigned char *bytes, int width)
{
    int end = 0;
    while (end < width && bytes[end] != 0)
        ++end;
    int begin = 0;
    while (begin < end && bytes[begin] == ' ')
        ++begin;
    while (end > begin && bytes[end - 1] == ' ')
        --end;
    return common::cp1252ToUtf8(std::string_view(reinterpret_cast<const char *>(bytes + begin), size_t(end - begin)));
}

// Takes bits 16 to 30 and leaves out the marker in bit 31. Values above 1000 are negative: 0x4005
// gives -5.
int32_t timerAdjustmentOf(uint32_t packed)
{
    const int32_t v = int32_t((packed >> 16) & 0x7FFF);
    return v > 1000 ? -(v & 0x3FFF) : v;
}

// The reverse of timerAdjustmentOf: -5 becomes 0x4005 in the upper half. Magnitudes beyond 16383
// are capped so that they can't run into the sign bit.
uint32_t packMaintenanceField(int16_t interval, int32_t timerAdjustment, bool marker)
{
    // Sign and magnitude: a negative adjustment is its magnitude with bit 14 set.
    uint32_t adjust = timerAdjustment < 0 ? (uint32_t(std::min(-timerAdjustment, 0x3FFF)) | 0x4000)
                                          : uint32_t(timerAdjustment) & 0x7FFF;
    // The interval goes through an unsigned 16-bit type; a negative one would otherwise spread its
    // sign over the upper half.
    return uint32_t(uint16_t(interval)) | adjust << 16 | (marker ? 0x80000000u : 0u);
}

LocoRecord decodeLocoRecord(const unsigned char *b)
{
    LocoRecord r;
    r.name = readTextField(b + offset::Name, width::Name);
    r.sxAddressText = readTextField(b + offset::SxAddress, 3);
    r.defaultDelay = b[offset::DefaultDelay];
    r.text14 = readTextField(b + 14, width::Text14);
    const uint32_t packed = readU32(b + offset::Packed);
    r.maintenanceInterval = int16_t(uint16_t(packed & 0xFFFF));
    r.timerAdjustment = timerAdjustmentOf(packed);
    r.markerFlag = (packed & 0x80000000u) != 0;
    // Only the lower 24 bits count as seconds; the top byte is dropped.
    r.runTimeSinceMaintenance = readU32(b + offset::RunTimeSinceMaintenance) & 0xFFFFFF;
    r.text32 = readTextField(b + 32, width::Text32);
    r.text49 = readTextField(b + 49, width::Text49);
    r.decoderAddress = readI16(b + offset::DecoderAddress);
    r.text99 = readTextField(b + 99, width::Text99);
    r.text119 = readTextField(b + 119, width::Text119);
    r.value169 = int8_t(b[169]);
    r.topSpeed = readI16(b + offset::TopSpeed);
    r.text172 = readTextField(b + 172, width::Text172);
    r.text192 = readTextField(b + 192, width::Text192);
    // Two 32-bit halves, the lower one first. The upper half is widened before the shift, which
    // would otherwise exceed its type.
    r.value204 = int64_t(uint64_t(readU32(b + 204)) | uint64_t(readU32(b + 208)) << 32);
    r.soundFile = readTextField(b + offset::SoundFile, width::SoundFile);
    r.pictureFile = readTextField(b + offset::PictureFile, width::PictureFile);
    for (size_t i = 0; i < r.texts380.size(); ++i)
        r.texts380[i] = readTextField(b + kText380Offsets[i], kText380Width);
    r.options = b[offset::Options];
    r.inUse = b[offset::InUse];
    r.extendedSx1Bits = readU32(b + 466);
    std::memcpy(r.sx1Settings.data(), b + 470, 4);
    for (int s = 0; s < kSpeedSteps; ++s) {
        const uint32_t bits = readU32(b + offset::Speeds + 4 * s);
        // Copies the bit pattern instead of converting the number, so infinite speeds come through
        // unchanged.
        std::memcpy(&r.speeds[size_t(s)], &bits, 4);
    }
    r.flags598 = b[598];
    r.category = b[offset::Category];
    // The total is never below the time since the last maintenance.
    r.totalRunTime = std::max(readU32(b + offset::TotalRunTime), r.runTimeSinceMaintenance);
    r.decoderFormat = b[offset::DecoderFormat];
    std::memcpy(r.decoderValues.data(), b + offset::DecoderValues, kDecoderValueCount);
    return r;
}

// The block starts out as zeros, so bytes that no field covers are written as 0. Fields with a
// full width of text have no zero after them, which readTextField allows for.
RecordBytes encodeLocoRecord(const LocoRecord &r)
{
    RecordBytes bytes{};
    unsigned char *b = bytes.data();
    writeText(b + offset::Name, width::Name, r.name);
    writeText(b + offset::SxAddress, 3, r.sxAddressText);
    b[offset::DefaultDelay] = r.defaultDelay;
    writeText(b + 14, width::Text14, r.text14);
    writeU32(b + offset::Packed, packMaintenanceField(r.maintenanceInterval, r.timerAdjustment, r.markerFlag));
    writeU32(b + offset::RunTimeSinceMaintenance, r.runTimeSinceMaintenance);
    writeText(b + 32, width::Text32, r.text32);
    writeText(b + 49, width::Text49, r.text49);
    writeI16(b + offset::DecoderAddress, r.decoderAddress);
    writeText(b + 99, width::Text99, r.text99);
    writeText(b + 119, width::Text119, r.text119);
    b[169] = uint8_t(r.value169);
    writeI16(b + offset::TopSpeed, r.topSpeed);
    writeText(b + 172, width::Text172, r.text172);
    writeText(b + 192, width::Text192, r.text192);
    writeU32(b + 204, uint32_t(uint64_t(r.value204)));
    // Shifted as an unsigned number, so the sign of a negative value is just another bit.
    writeU32(b + 208, uint32_t(uint64_t(r.value204) >> 32));
    writeText(b + offset::SoundFile, width::SoundFile, r.soundFile);
    writeText(b + offset::PictureFile, width::PictureFile, r.pictureFile);
    for (size_t i = 0; i < r.texts380.size(); ++i)
        writeText(b + kText380Offsets[i], kText380Width, r.texts380[i]);
    b[offset::Options] = r.options;
    b[offset::InUse] = r.inUse;
    writeU32(b + 466, r.extendedSx1Bits);
    std::memcpy(b + 470, r.sx1Settings.data(), 4);
    for (int s = 0; s < kSpeedSteps; ++s) {
        uint32_t bits = 0;
        std::memcpy(&bits, &r.speeds[size_t(s)], 4);
        writeU32(b + offset::Speeds + 4 * s, bits);
    }
    b[598] = r.flags598;
    b[offset::Category] = r.category;
    writeU32(b + offset::TotalRunTime, r.totalRunTime);
    b[offset::DecoderFormat] = r.decoderFormat;
    std::memcpy(b + offset::DecoderValues, r.decoderValues.data(), kDecoderValueCount);
    return bytes;
}

} // namespace locobase
