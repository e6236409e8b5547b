/*
 * Simulates two firmware update paths: BootLoader stores an image for the station itself,
 * DeviceRelay stores pages meant for another device. BootLoader is a state machine that needs a
 * page address before each page of data. DeviceRelay needs a target chosen through command before
 * page accepts anything, and it answers an accepted page twice, the second time from tick.
 */
#include "simulator/StationUpdate.h"

#include "simulator/StationPeer.h"

#include <algorithm>

namespace simulator
{

namespace
{
constexpr uint8_t kPageAddress = 'U';
constexpr uint8_t kVersion = 'V';
constexpr uint8_t kReset = 'R';
constexpr uint8_t kRefusedPage = 'e';
constexpr uint8_t kBootLoaderMinor = 3;
constexpr uint8_t kBootLoaderMajor = 1;
constexpr uint8_t kMakerCode = 97;
constexpr uint8_t kModuleType = 5;
} // namespace

// Flash reads as 0xFF when erased, so pages not yet written look blank.
BootLoader::BootLoader()
    : m_memory(size_t(kStationFlashBytes), 0xFF)
{
}

void BootLoader::enter()
{
    // Only the parser and the selected page are reset; pages written earlier stay in m_memory.
    m_active = true;
    m_state = State::Command;
    m_message.clear();
    m_pageAddress = -1;
}

size_t BootLoader::partialBytes() const
{
    return m_message.size();
}

void BootLoader::dropPartial()
{
    m_message.clear();
    // An address cut short is forgotten. Page data keeps its state and address, so the next byte
    // becomes the first of that page again.
    if (m_state == State::Address)
        m_state = State::Command;
}

void BootLoader::take(uint8_t byte, std::vector<uint8_t> &out)
{
    switch (m_state) {
    case State::Command:
        if (byte == kPageAddress) {
            m_message.assign(1, byte);
            m_state = State::Address;
        } else if (byte == kVersion) {
            out.insert(out.end(),
                { 'v', kBootLoaderMinor, kBootLoaderMajor, kMakerCode, 0, kModuleType, 0, kFirmwareMinor,
                    kFirmwareMajor, uint8_t(kBootLoaderStart / kFirmwarePage) });
        } else if (byte == kReset) {
            out.push_back('r');
            m_active = false;
        } else if (m_pageAddress >= 0) {
            // The first byte of the selected page's data.
            m_message.assign(1, byte);
            m_state = State::PageData;
        }
        return;
    case State::Address:
        m_message.push_back(byte);
        if (m_message.size() < 3)
            return;
        {
            // High byte first: 0x01 and 0x00 give 256.
            int address = (m_message[1] << 8) | m_message[2];
            m_message.clear();
            m_state = State::Command;
            // Pages must start on a page boundary and lie below the boot loader, which therefore
            // cannot be overwritten. A refusal also cancels a page selected earlier.
            if (address % kFirmwarePage != 0 || address >= kBootLoaderStart) {
                m_pageAddress = -1;
                out.push_back(kRefusedPage);
                return;
            }
            m_pageAddress = address;
            out.push_back('u');
        }
        return;
    case State::PageData:
        m_message.push_back(byte);
        if (m_message.size() < size_t(kFirmwarePage))
            return;
        std::copy(m_message.begin(), m_message.end(), m_memory.begin() + m_pageAddress);
        ++m_pagesWritten;
        m_message.clear();
        // The selection is used up, so the next page needs its own address command.
        m_pageAddress = -1;
        m_state = State::Command;
        out.push_back('f');
        return;
    }
}

DeviceRelay::DeviceRelay()
{
    for (auto &m : m_memory)
        m.assign(size_t(kDeviceFlashBytes), 0x00);
}

uint8_t DeviceRelay::command(uint8_t code, uint8_t a, uint8_t b)
{
    // Three zeros end the relay, after which statusRegister returns the plain register again.
    if (code == 0x00 && a == 0x00 && b == 0x00) {
        m_target = RelayTarget::None;
        return 0x00;
    }
    RelayTarget t = RelayTarget::None;
    if (code == 0x83 && a == 0x0A && b == 0x00)
        t = RelayTarget::Tobrin;
    else if (code == 0x61 && a == 0x14 && b == 0x00)
        t = RelayTarget::Kirab;
    // An unknown code leaves the current target and its page count as they were.
    if (t == RelayTarget::None)
        return kRefused;
    m_target = t;
    // Choosing a target, even the same one, starts again at page 0 and cancels a pending second
    // answer.
    m_page = 0;
    m_secondAnswerDueMs = 0;
    return 0x00;
}

uint8_t DeviceRelay::statusRegister(uint8_t systemFormatRegister) const
{
    if (m_target == RelayTarget::None)
        return systemFormatRegister;
    // With a register of 11 this gives 0xEB when the device is ready and 0xCB when it is not.
    return uint8_t(0xC0 | (m_deviceReady ? 0x20 : 0x00) | (systemFormatRegister & 0x0F));
}

void DeviceRelay::page(const uint8_t *data, int64_t nowMs, std::vector<uint8_t> &out)
{
    // Pages carry no number; their position follows from m_page alone, so a refused page must not
    // advance it.
    if (m_target == RelayTarget::None || !m_deviceReady || m_page >= kDevicePages) {
        out.push_back(kRefused);
        return;
    }
    // This index has to agree with the one memory uses: 1 for Kirab, 0 for Tobrin.
    std::vector<uint8_t> &mem = m_memory[size_t(int(m_target) - 1)];
    std::copy(data, data + kFirmwarePage, mem.begin() + m_page * kFirmwarePage);
    ++m_page;
    out.push_back(0x00);
    m_secondAnswerDueMs = nowMs + kWriteMs;
}

void DeviceRelay::tick(int64_t nowMs, std::vector<uint8_t> &out)
{
    // Zero means that no answer is pending; the reset keeps 0x80 from being sent again on the next
    // tick.
    if (m_secondAnswerDueMs != 0 && nowMs >= m_secondAnswerDueMs) {
        m_secondAnswerDueMs = 0;
        out.push_back(0x80);
    }
}

const std::vector<uint8_t> &DeviceRelay::memory(RelayTarget t) const
{
    return m_memory[t == RelayTarget::Kirab ? 1 : 0];
}

} // namespace simulator
