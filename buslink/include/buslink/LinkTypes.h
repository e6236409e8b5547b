#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The interface-type table and the per-line and per-port tables of the serial link.
namespace buslink {

enum class InterfaceKind : int8_t {
    None = 0,
    SxTwoByte = 1,    // poll pairs, 8-byte answers
    Mc2004 = 2,       // 3-byte messages, CTS as link signal
    Slx852 = 3,       // 2-byte messages, CTS as link signal
    SxTwoByteFast = 4, // as 1, from 230400 baud
    Station = 5,      // the command station's cyclic frames
};

struct InterfaceType {
    std::string name;
    std::vector<int32_t> bauds;   // in the order offered
    InterfaceKind kind = InterfaceKind::None;
};

// Rows 1..7 of the interface table (index 0..6, as the preferences store the row).
const std::array<InterfaceType, 7> &interfaceTypes();

// Link state of a COM port. Transitions:
//   Closed -> Open (opened) | OpenFailed (could not open)
//   Open | NoAnswer | Answering -> NoAnswer (time-out, CTS off) | Answering (answer, CTS on)
//   any -> Closed (closed);   Open | NoAnswer | Answering -> OpenFailed (the device vanished)
enum PortLinkState : int8_t {
    PortClosed = 0,
    PortOpenFailed = 1,
    PortNoAnswer = 2,
    PortOpen = 3,
    PortAnswering = 4,
};

inline bool isPolledState(int state) { return state == PortNoAnswer || state == PortOpen || state == PortAnswering; }

struct BusLineEntry {
    int8_t comPort = 0;  // 1..8, 0 = none
    int8_t enabled = 0;
    int8_t sxBus = 0;    // 0 or 1: the bus of a two-bus interface
};

struct ComPortInfo {
    int32_t baudChoice = 0;   // index into the row's baud list
    int8_t row = 0;           // 0..6 = interface rows 1..7
    int8_t used = 0;
    int8_t exists = 0;
    std::string portString;   // the string the port was last opened with
};

struct SerialPortState {
    int32_t handle = 0;       // 0 = not open
    int8_t state = PortClosed;
    int8_t previousState = PortClosed;   // kept by the worker's status icons
    int8_t pollPage = 0;
    InterfaceKind kind = InterfaceKind::None;
    int64_t lastRequestTick = 0;
    int32_t baud = 0;
};

// The command station's frame: loco table 0, loco table 1 (418-byte frames only), then the
// SX data: bus 0 addresses 0..111, the power byte, bus 1 addresses 0..111 and a spare byte.
constexpr int kSmallFrame = 322;        // 16 slots
constexpr int kLargeFrame = 418;        // 32 slots
constexpr int kSxDataSize = 226;
constexpr int kPowerStatusByte = 112;   // offset in the SX data
constexpr int kBus1Offset = 113;        // offset of bus 1 address 0 in the SX data

// The command station's slot tables: six columns of 16 bytes.
constexpr int kSlotTableSize = 96;
using SlotTable = std::array<uint8_t, kSlotTableSize>;
inline int slotByte(int column, int slotInTable) { return 16 * column + slotInTable; }

// A loco's speed step and direction as a bus byte holds them.
struct LocoSpeed {
    int step = 0;            // 0 stands
    bool backwards = false;
    bool halt = false;       // the station's emergency halt (step 0)
    bool moving() const { return step > 0; }
};
constexpr int kSx2SlotFormat = 4;
// slotFormat 0: an SX1 loco byte (bits 0-4 the step, bit 5 backwards). Otherwise the speed
// byte of a station slot of that LocoSlotFormat (bits 0-6 the step, bit 7 backwards); a loco
// that is not SX2 takes step 1 as its emergency halt and runs from step 2, shown one lower.
constexpr LocoSpeed locoSpeedOfByte(int byte, int slotFormat)
{
    if (slotFormat == 0)
        return {byte & 0x1F, (byte & 0x20) != 0, false};
    int step = byte & 0x7F;
    const bool backwards = (byte & 0x80) != 0;
    if (slotFormat != kSx2SlotFormat && step > 0)
        return {step - 1, backwards, step == 1};
    return {step, backwards, false};
}

struct OrbaSlot {
    int16_t locoAddress = 0;   // 10000 = none
    uint8_t addressHigh = 0;   // 0xFF = none
    uint8_t addressLow = 0;
    uint8_t inUse = 0;
    uint8_t slotFormat = 0;    // LocoSlotFormat; 0 never logged on, 0xFF released
    uint8_t decoderFormat = 0;
    uint8_t owner = 0;         // throttle 1 or 2, 255 none, 0 never logged on here
    int32_t sequence = 0;
};

struct OrbaCommandEntry {
    int32_t locoAddress = 0;
    uint8_t addressHigh = 0;
    uint8_t addressLow = 0;
    uint8_t slotFormat = 0;
    uint8_t decoderFormat = 0;
    uint8_t code = 0;          // 1 log-on, 2 release, 3..7 slot values
    uint8_t value = 0;
    uint8_t logOnState = 2;
    uint8_t slot = 0;
    uint8_t owner = 0;
    int32_t sequence = 0;
    std::string locoName;
    uint64_t queuedOrder = 0;   // set by the link: its place among the queued bus writes
};

struct OrbaPendingAnswer {
    int32_t locoAddress = 0;
    uint8_t addressHigh = 0;
    uint8_t addressLow = 0;
    uint8_t logOn = 0;         // 1 = the answer is a slot number
    uint8_t owner = 0;
    uint8_t decoderFormat = 0;
    uint8_t slotFormat = 0;
    uint8_t needsReducedStep = 0;
    uint8_t code = 0;
    int32_t sequence = 0;
    std::string locoName;
};

struct LogOnFailure {
    uint8_t owner = 0;
    uint8_t systemFormat = 0;
    uint8_t decoderFormat = 0;
};

// Decoder format of the loco database -> LocoSlotFormat of a log-on (0 = not a slot format).
uint8_t MapDecoderFormatToSlotFormat(uint8_t decoderFormat);
// The highest decoder address of a decoder format 1..10 (0 for format 0 and unknown ones).
// The lowest is 1 for every format: address 0 is the broadcast address of DCC.
int highestDecoderAddress(int decoderFormat);
// Whether a loco of that format may be logged on at that address.
bool decoderAddressInRange(int decoderFormat, int address);
// Whether an SX1 loco address names a loco byte on bus line 0 (1..111): 0 is no address,
// and the bytes above 111 are the station's.
bool sxLocoAddressInRange(int address);

// Codes of window message 1166 posted to the desk's main window.
enum DeskMessageCode : int {
    DeskMsgLogOnFailed = 3,
    DeskMsgSystemFormat = 8,
    DeskMsgLogOnRefused = 9,
    DeskMsgPowerOff = 14,
    DeskMsgPowerOn = 15,
};

} // namespace buslink
