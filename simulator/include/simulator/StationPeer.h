#pragma once

#include "simulator/Peer.h"
#include "simulator/ProgrammingTrack.h"
#include "simulator/StationUpdate.h"

#include <array>

namespace simulator {

constexpr int kSlotColumns = 6;
constexpr int kSlotsPerTable = 16;
constexpr int kSlotTableBytes = kSlotColumns * kSlotsPerTable;   // 96
constexpr int kSxDataBytes = 226;
constexpr int kSmallFrame = kSlotTableBytes + kSxDataBytes;       // 322, 16 slots
constexpr int kLargeFrame = 2 * kSlotTableBytes + kSxDataBytes;   // 418, 32 slots
// Offsets inside the SX data part of a frame.
constexpr int kFramePowerOffset = 112;
constexpr int kFrameBus1Offset = 113;
constexpr int kFrameAddresses = 112;

// Station registers on bus 0.
constexpr int kSystemFormatAddress = 110;
constexpr int kRegisterControlAddress = 106;
constexpr int kRegisterAcknowledgeMs = 100;

// The answer to a refused log-on or a command for a slot that cannot take it.
constexpr uint8_t kRefused = 0xFF;
constexpr uint8_t kFirmwareMajor = 2;
constexpr uint8_t kFirmwareMinor = 10;

// Slot formats as the log-on carries them.
enum class SlotFormat : uint8_t {
    Free = 0,
    DccShort = 1,
    Motorola = 2,
    DccLong28 = 3,
    Sx2 = 4,
    DccShort126 = 5,
    DccLong126 = 7,
};

// Whether the station's system format (low nibble of register 110) drives a slot format.
bool systemFormatAllows(int systemFormat, uint8_t slotFormat);

// Kind 5: the command station. It answers frame requests and the presence probe with its
// cyclic image, log-ons and slot commands with one byte, bus writes and bus reads with one
// byte, and the identity request. It relays firmware pages to its devices, and in its
// programming mode only the boot loader answers.
class StationPeer final : public Peer {
public:
    // frameSize is kSmallFrame or kLargeFrame.
    StationPeer(Layout &layout, int frameSize);

    int frameSize() const { return m_frameSize; }
    int slotCount() const { return m_frameSize == kLargeFrame ? 32 : 16; }
    // A slot's byte of column 0..5.
    uint8_t slotColumn(int slot, int column) const;
    std::vector<uint8_t> frame() const;
    // Told of every frame request it answers (the timed write log notes them).
    std::function<void()> frameRequested;

    BootLoader &bootLoader() { return m_bootLoader; }
    DeviceRelay &relay() { return m_relay; }
    ProgrammingTrack &programmingTrack() { return m_programming; }

protected:
    void take(uint8_t byte, int64_t nowMs, std::vector<uint8_t> &out) override;
    size_t partialBytes() const override { return m_message.size() + m_bootLoader.partialBytes(); }
    void dropPartial() override
    {
        m_message.clear();
        m_bootLoader.dropPartial();
    }
    void onTick(int64_t nowMs, std::vector<uint8_t> &out) override;

private:
    struct Slot {
        std::array<uint8_t, kSlotColumns> columns{};
        uint8_t addressHigh = 0;
        uint8_t addressLow = 0;
    };

    void restart(uint8_t byte, int64_t nowMs, std::vector<uint8_t> &out);
    uint8_t logOn(uint8_t high, uint8_t low, uint8_t format);
    uint8_t slotCommand(uint8_t code, uint8_t slot, uint8_t value);
    void busWrite(int bus, int address, uint8_t value, int64_t nowMs);
    uint8_t busRead(int bus, int address) const;

    int m_frameSize;
    std::array<Slot, 32> m_slots{};
    std::vector<uint8_t> m_message;
    int64_t m_registerAckDueMs = 0;
    BootLoader m_bootLoader;
    DeviceRelay m_relay;
    ProgrammingTrack m_programming{m_layout};
};

} // namespace simulator
