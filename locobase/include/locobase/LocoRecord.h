#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// One loco of "RorOD_V3.dat": a fixed 805-byte record, little-endian numbers, texts in
// code page 1252 (UTF-8 here). The file has no header; record k starts at k * 805.
namespace locobase {

constexpr const char *kLocoDatabaseFileName = "RorOD_V3.dat";
constexpr int kRecordSize = 805;
// The older layout: 605-byte records whose first 604 bytes are those of the current one.
constexpr int kOldRecordSize = 605;
constexpr int kOldRecordCopied = 604;
constexpr int kSpeedSteps = 31;
constexpr int kDecoderValueCount = 104;

// Offsets of the fields the desk reads or patches.
namespace offset {
constexpr int Name = 0;
constexpr int SxAddress = 10;
constexpr int DefaultDelay = 13;
constexpr int Packed = 24;
constexpr int RunTimeSinceMaintenance = 28;
constexpr int DecoderAddress = 97;
constexpr int TopSpeed = 170;
constexpr int SoundFile = 212;
constexpr int PictureFile = 296;
constexpr int Options = 464;
constexpr int InUse = 465;
constexpr int Speeds = 474;
constexpr int Category = 599;
constexpr int TotalRunTime = 600;
constexpr int DecoderFormat = 604;
constexpr int DecoderValues = 608;
} // namespace offset

// Lengths of the record's text fields in characters (one byte each in code page 1252): what
// the record keeps, and what the editor's fields take.
namespace width {
constexpr int Name = 10;
constexpr int Text14 = 10;
constexpr int Text32 = 17;
constexpr int Text49 = 48;
constexpr int Text99 = 20;
constexpr int Text119 = 50;
constexpr int Text172 = 20;
constexpr int Text192 = 12;
constexpr int SoundFile = 84;
constexpr int PictureFile = 84;
constexpr int Text380 = 14;
} // namespace width

// Every field of the record. Texts are trimmed when read; numbers are read by the
// readers' rules (the run time since maintenance has 24 bits, the total run time is
// never below it, the timer adjustment is stored as sign and magnitude).
struct LocoRecord {
    std::string name;                 // 0, 10 characters: the key of every lookup
    std::string sxAddressText;        // 10, 3 characters: the SX1 address as decimal text
    uint8_t defaultDelay = 0;         // 13: ramp delay used when a command gives none
    std::string text14;               // 14, 10 characters
    int16_t maintenanceInterval = 0;  // 24, bits 0-15: minutes
    int32_t timerAdjustment = 0;      // 24, bits 16-30: seconds, -16383..1000
    bool markerFlag = false;          // 24, bit 31
    uint32_t runTimeSinceMaintenance = 0;  // 28: seconds, 24 bits
    std::string text32;               // 32, 17 characters
    std::string text49;               // 49, 48 characters
    int16_t decoderAddress = 0;       // 97: address of a loco that is not SX1
    std::string text99;               // 99, 20 characters
    std::string text119;              // 119, 50 characters
    int8_t value169 = 0;              // 169
    int16_t topSpeed = 0;             // 170: km/h
    std::string text172;              // 172, 20 characters
    std::string text192;              // 192, 12 characters
    int64_t value204 = 0;             // 204: a decimal number x 10000
    std::string soundFile;            // 212, 84 characters: the whistle sound
    std::string pictureFile;          // 296, 84 characters
    std::array<std::string, 6> texts380;  // 380, 394, 408, 422, 436, 450: 14 characters each
    uint8_t options = 0;              // 464: the option bits (see the accessors)
    uint8_t inUse = 0;                // 465: 1 = the record is a loco
    uint32_t extendedSx1Bits = 0;     // 466
    std::array<uint8_t, 4> sx1Settings{};  // 470
    std::array<float, kSpeedSteps> speeds{};  // 474: km/h of the internal steps 1..31
    uint8_t flags598 = 0;             // 598
    uint8_t category = 0;             // 599: 0..20
    uint32_t totalRunTime = 0;        // 600: seconds
    uint8_t decoderFormat = 0;        // 604: decoder format index, 0 = SX1
    std::array<uint8_t, kDecoderValueCount> decoderValues{};  // 608..711

    // The option byte at 464: bit 1 electric coupling, bit 2 whistle.
    bool electricCoupling() const { return (options & 0x02) != 0; }
    bool whistle() const { return (options & 0x04) != 0; }
    void setElectricCoupling(bool on) { options = uint8_t(on ? options | 0x02 : options & ~0x02); }
    void setWhistle(bool on) { options = uint8_t(on ? options | 0x04 : options & ~0x04); }

    bool operator==(const LocoRecord &) const = default;
};

using RecordBytes = std::array<unsigned char, kRecordSize>;

// Reads one record from its 805 bytes.
LocoRecord decodeLocoRecord(const unsigned char *bytes);
// Writes one record; bytes no field covers are zero. A text longer than its field keeps
// its first characters; a character outside code page 1252 becomes "?".
RecordBytes encodeLocoRecord(const LocoRecord &record);

// The packed field at 24 from its parts, and the timer adjustment back from bits 16-30.
uint32_t packMaintenanceField(int16_t interval, int32_t timerAdjustment, bool marker);
int32_t timerAdjustmentOf(uint32_t packed);

// A text field: at most width bytes, up to the first zero byte, blanks trimmed, as UTF-8.
std::string readTextField(const unsigned char *bytes, int width);

} // namespace locobase
