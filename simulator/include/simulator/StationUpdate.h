#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace simulator
{

// Firmware memory of the station and of the two devices it relays to.
constexpr int kFirmwarePage = 128;
constexpr int kStationFlashBytes = 32768;
// The boot loader keeps its own pages from here on and refuses to write them.
constexpr int kBootLoaderStart = 0x7000;
constexpr int kDevicePages = 241;
constexpr int kDeviceFlashBytes = kDevicePages * kFirmwarePage; // 30848

// The devices the relay serves: 1 the hand-held controller, 2 the add-on box.
enum class RelayTarget { None = 0, Tobrin = 1, Kirab = 2 };

// The station's programming mode: 'U' hi lo selects a page ('u'), 128 bytes write it ('f'),
// 'V' answers ten version bytes, 'R' starts the firmware ('r') and leaves the mode.
class BootLoader
{
public:
    BootLoader();

    bool active() const { return m_active; }
    void enter();
    // One byte from the line; answers go to out.
    void take(uint8_t byte, std::vector<uint8_t> &out);
    size_t partialBytes() const;
    void dropPartial();

    const std::vector<uint8_t> &memory() const { return m_memory; }
    int pagesWritten() const { return m_pagesWritten; }

private:
    enum class State { Command, Address, PageData };
    bool m_active = false;
    State m_state = State::Command;
    std::vector<uint8_t> m_message;
    int m_pageAddress = -1; // the page selected by the last 'U', or -1
    std::vector<uint8_t> m_memory;
    int m_pagesWritten = 0;
};

// The relay in normal operation: 0x7D starts (or with 00 00 00 ends) it for one device,
// register 110 reports its state, 0x7E + 128 bytes pass one page on. The page's
// acknowledgement comes as two answers, 0x00 at once and 0x80 when the device wrote it.
class DeviceRelay
{
public:
    DeviceRelay();

    RelayTarget target() const { return m_target; }
    // The 0x7D command's three bytes; returns the one-byte answer.
    uint8_t command(uint8_t code, uint8_t a, uint8_t b);
    // Register 110 while the relay runs: bits 7 and 6 relay ready, bit 5 device in its
    // update mode; the low nibble keeps the system format.
    uint8_t statusRegister(uint8_t systemFormatRegister) const;
    // A page of 128 bytes; the first answer goes to out, the second is due later.
    void page(const uint8_t *data, int64_t nowMs, std::vector<uint8_t> &out);
    void tick(int64_t nowMs, std::vector<uint8_t> &out);

    // Whether a device in its update mode is attached (the operator's part).
    void setDeviceReady(bool ready) { m_deviceReady = ready; }
    bool deviceReady() const { return m_deviceReady; }
    const std::vector<uint8_t> &memory(RelayTarget t) const;
    int pagesReceived() const { return m_page; }

private:
    // The device's time to write a page; the two answers never arrive together.
    static constexpr int kWriteMs = 40;
    RelayTarget m_target = RelayTarget::None;
    bool m_deviceReady = true;
    int m_page = 0;
    int64_t m_secondAnswerDueMs = 0;
    std::array<std::vector<uint8_t>, 2> m_memory;
};

} // namespace simulator
