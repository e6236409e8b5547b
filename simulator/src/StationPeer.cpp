/*
 * Simulates the command station: it parses desk requests, keeps a table of loco slots and answers
 * with single bytes or a whole frame. take collects bytes until the command named by the first one
 * is complete, then hands over to the slot, bus, main-track or relay code. While the boot loader
 * is active it receives the bytes instead. onTick delivers what comes later: second relay answers,
 * the register acknowledgement and programming results.
 */
#include "simulator/StationPeer.h"

namespace simulator {

namespace {
constexpr uint8_t kImageRequest1 = 0x78;
constexpr uint8_t kImageRequest2 = 0xC3;
constexpr uint8_t kPresenceProbe2 = 0x83;   // the tools' presence probe, answered with a frame
constexpr uint8_t kRelayCommand = 0x7D;
constexpr size_t kRelayCommandLength = 4;
constexpr uint8_t kRelayPage = 0x7E;
constexpr uint8_t kIdentityRequest = 0x81;
constexpr uint8_t kLocoCommand = 0x79;
constexpr size_t kLocoCommandLength = 5;
constexpr size_t kBusWriteLength = 3;
constexpr uint8_t kMainTrackSx2 = 0x7A;      // to 0x7C: a main-track write of a decoder parameter
constexpr uint8_t kMainTrackDccLong = 0x7C;
constexpr size_t kMainTrackLength = 6;
} // namespace

bool systemFormatAllows(int systemFormat, uint8_t slotFormat)
{
    auto in = [systemFormat](std::initializer_list<int> formats) {
        for (int f : formats)
            if (f == systemFormat)
                return true;
        return false;
    };
    // A system format can admit several kinds of slot: 4 allows Sx2 and the Dcc formats, 5 allows
    // Sx2 and Motorola, 11 all of them. An unknown slot format is refused.
    switch (SlotFormat(slotFormat)) {
    case SlotFormat::Sx2:
        return in({2, 4, 5, 11});
    case SlotFormat::DccShort:
    case SlotFormat::DccLong28:
    case SlotFormat::DccShort126:
    case SlotFormat::DccLong126:
        return in({4, 6, 11});
    case SlotFormat::Motorola:
        return in({5, 7, 11});
    default:
        return false;
    }
}

// Any size other than kSmallFrame becomes kLargeFrame, so m_frameSize has one of two values.
StationPeer::StationPeer(Layout &layout, int frameSize)
    : Peer(layout), m_frameSize(frameSize == kSmallFrame ? kSmallFrame : kLargeFrame)
{
}

uint8_t StationPeer::slotColumn(int slot, int column) const
{
    // Out of range reads as 0, the same value that marks a free slot in column 0.
    if (slot < 0 || slot >= 32 || column < 0 || column >= kSlotColumns)
        return 0;
    return m_slots[size_t(slot)].columns[size_t(column)];
}

// The order is fixed: slot tables, bus 0, a power byte, bus 1, a closing zero. Within a table the
// bytes run column by column, so column 0 of all its slots comes before column 1 of the first.
std::vector<uint8_t> StationPeer::frame() const
{
    std::vector<uint8_t> f;
    f.reserve(size_t(m_frameSize));
    int tables = slotCount() / kSlotsPerTable;
    for (int t = 0; t < tables; ++t)
        for (int c = 0; c < kSlotColumns; ++c)
            for (int s = 0; s < kSlotsPerTable; ++s)
                f.push_back(m_slots[size_t(t * kSlotsPerTable + s)].columns[size_t(c)]);
    for (int a = 0; a < kFrameAddresses; ++a)
        f.push_back(m_layout.value(0, a));
    f.push_back(m_layout.power() ? 0x80 : 0x00);
    for (int a = 0; a < kFrameAddresses; ++a)
        f.push_back(m_layout.value(1, a));
    f.push_back(0x00);
    return f;
}

// The last byte goes back to take with an empty buffer. This cannot recurse further, because a
// message of one byte never restarts.
void StationPeer::restart(uint8_t byte, int64_t nowMs, std::vector<uint8_t> &out)
{
    countDropped(m_message.size() - 1);
    m_message.clear();
    take(byte, nowMs, out);
}

void StationPeer::take(uint8_t byte, int64_t nowMs, std::vector<uint8_t> &out)
{
    // Tested first, because page data may contain values that are station commands, such as 0x78.
    if (m_bootLoader.active()) {
        m_bootLoader.take(byte, out);
        return;
    }
    m_message.push_back(byte);
    const uint8_t first = m_message.front();
    const size_t n = m_message.size();

    // The first byte fixes the command and so the length to wait for; 0x00 and 0x01 are bus
    // numbers. An unknown byte is dropped alone, so the next one is tried as a command straight
    // away.
    if (n == 1) {
        if (first == kIdentityRequest) {
            // Bytes 4 and 5 carry the firmware's minor and major number.
            out.insert(out.end(), {'O', 'R', 'B', 'A', kFirmwareMinor, kFirmwareMajor, 0x00});
            m_message.clear();
        } else if (first != kImageRequest1 && first != kLocoCommand && first != kRelayCommand &&
                   first != kRelayPage && first != 0x00 && first != 0x01 &&
                   !(first >= kMainTrackSx2 && first <= kMainTrackDccLong)) {
            countDropped(1);
            m_message.clear();
        }
        return;
    }

    if (first == kImageRequest1) {
        if (byte != kImageRequest2 && byte != kPresenceProbe2) {
            restart(byte, nowMs, out);
            return;
        }
        std::vector<uint8_t> f = frame();
        out.insert(out.end(), f.begin(), f.end());
        // Optional callback, run once the frame is already in out.
        if (frameRequested)
            frameRequested();
        m_message.clear();
        return;
    }

    if (first == kLocoCommand) {
        // The code is checked as soon as it arrives, so a wrong one does not swallow three more
        // bytes.
        if (n == 2 && (byte < 1 || byte > 7)) {
            restart(byte, nowMs, out);
            return;
        }
        if (n < kLocoCommandLength)
            return;
        uint8_t code = m_message[1];
        // Every code takes five bytes, but only log-on uses the last; the slot commands ignore it.
        out.push_back(code == 1 ? logOn(m_message[2], m_message[3], m_message[4])
                                : slotCommand(code, m_message[2], m_message[3]));
        m_message.clear();
        return;
    }

    if (first >= kMainTrackSx2 && first <= kMainTrackDccLong) {
        if (n < kMainTrackLength)
            return;
        // Answered with the slot the station sends it on; the desk releases that slot.
        m_programming.mainTrackWrite(m_message.data());
        // Searches from the top down, while logOn fills from the bottom, so the two meet only when
        // few slots are free. The slot is named but not marked as taken, and kRefused goes out
        // when none is free.
        uint8_t slot = kRefused;
        for (int s = slotCount() - 1; s >= 0 && slot == kRefused; --s)
            if (m_slots[size_t(s)].columns[0] == 0)
                slot = uint8_t(s);
        out.push_back(slot);
        m_message.clear();
        return;
    }

    if (first == kRelayCommand) {
        if (n < kRelayCommandLength)
            return;
        out.push_back(m_relay.command(m_message[1], m_message[2], m_message[3]));
        m_message.clear();
        return;
    }

    if (first == kRelayPage) {
        if (n < size_t(1 + kFirmwarePage))
            return;
        // The page starts after the command byte.
        m_relay.page(m_message.data() + 1, nowMs, out);
        m_message.clear();
        return;
    }

    // A bus write (bus 0 or 1, address + 0x80, value) or a bus read (bus, address, 0x00) of
    // an address the frame carries. Request bytes (0x78 and up) restart instead.
    if (n == 2 && !(byte & 0x80) && byte >= kFrameAddresses) {
        restart(byte, nowMs, out);
        return;
    }
    if (n < kBusWriteLength)
        return;
    // The third byte of a read must be 0x00; anything else is treated as the start of a new
    // message.
    if (!(m_message[1] & 0x80) && byte != 0x00) {
        restart(byte, nowMs, out);
        return;
    }
    if (m_message[1] & 0x80) {
        busWrite(first, m_message[1] & 0x7F, m_message[2], nowMs);
        out.push_back(0x00);
    } else {
        out.push_back(busRead(first, m_message[1]));
    }
    m_message.clear();
}

uint8_t StationPeer::busRead(int bus, int address) const
{
    // This register also serves as the relay's status while an update target is selected, so the
    // relay decides what is read.
    if (bus == 0 && address == kSystemFormatAddress)
        return m_relay.statusRegister(m_layout.value(0, kSystemFormatAddress));
    return reportedValue(m_layout, bus, address);
}

uint8_t StationPeer::logOn(uint8_t high, uint8_t low, uint8_t format)
{
    // Only the low four bits are the system format.
    int systemFormat = m_layout.value(0, kSystemFormatAddress) & 0x0F;
    if (!systemFormatAllows(systemFormat, format))
        return kRefused;
    // A loco that holds a slot already gets the same slot again.
    for (int s = 0; s < slotCount(); ++s) {
        const Slot &slot = m_slots[size_t(s)];
        // Compares the full address bytes kept beside the columns, since column 2 lacks the lowest
        // two bits. The format must match too, so one address can hold a slot per format.
        if (slot.columns[0] == format && slot.addressHigh == high && slot.addressLow == low)
            return uint8_t(s);
    }
    for (int s = 0; s < slotCount(); ++s) {
        Slot &slot = m_slots[size_t(s)];
        if (slot.columns[0] != 0)
            continue;
        slot = Slot{};
        slot.columns[0] = format;
        slot.addressHigh = high;
        slot.addressLow = low;
        // The frame shows the address: the high byte, and the low byte's address bits 7..2.
        slot.columns[1] = high;
        // A low byte of 0x5F shows as 0x5C. Code 5 of slotCommand uses the two cleared bits.
        slot.columns[2] = uint8_t(low & 0xFC);
        return uint8_t(s);
    }
    return kRefused;
}

uint8_t StationPeer::slotCommand(uint8_t code, uint8_t slotNumber, uint8_t value)
{
    if (slotNumber >= slotCount())
        return kRefused;
    Slot &slot = m_slots[size_t(slotNumber)];
    // Release comes before the test for a free slot, so releasing an empty slot also answers 0x00.
    // The other codes need an occupied one.
    if (code == 2) {
        slot = Slot{};
        return 0x00;
    }
    if (slot.columns[0] == 0)
        return kRefused;
    auto &col = slot.columns;
    switch (code) {
    // Codes 3 and 4 share column 3, so each keeps the other's bits: from 0x85, code 3 with 0x20
    // gives 0xA0, and code 4 with 0x00 then gives 0x20.
    case 3: col[3] = uint8_t((col[3] & 0x80) | (value & 0x7F)); break;
    case 4: col[3] = uint8_t((col[3] & 0x7F) | (value & 0x80)); break;
    case 5: col[2] = uint8_t((col[2] & 0xFC) | (value & 0x03)); break;   // light and mode flag
    case 6: col[4] = value; break;
    case 7: col[5] = value; break;
    default: return kRefused;
    }
    // 0 for a command taken: an echo of the value would read as a refusal for 0xFF
    // (all of F1..F8 on).
    return 0x00;
}

void StationPeer::busWrite(int bus, int address, uint8_t value, int64_t nowMs)
{
    // Power writes end here and reach neither the register logic nor the programming track.
    if (bus == 0 && address == kPowerAddress) {
        m_layout.setPower(value != 0, true);
        return;
    }
    m_layout.deskWrite(bus, address, value, nowMs);
    // A register transfer is asked for by bit 7 of register 106; the station clears the bit
    // when it has taken the registers.
    if (bus == 0 && address == kRegisterControlAddress && (value & 0x80))
        m_registerAckDueMs = nowMs + kRegisterAcknowledgeMs;
    // The layout already holds the value at this point, and the programming track takes its
    // operands from there when a request finishes.
    if (bus == 0)
        m_programming.write(address, value, nowMs);
}

void StationPeer::onTick(int64_t nowMs, std::vector<uint8_t> &out)
{
    m_relay.tick(nowMs, out);
    m_layout.takeChanges();   // the frames carry every change
    // Zero means that nothing is pending, and resetting it makes the acknowledgement happen once.
    // Only bit 7 of the register's current value is cleared: 0x85 becomes 0x05.
    if (m_registerAckDueMs != 0 && nowMs >= m_registerAckDueMs) {
        m_registerAckDueMs = 0;
        m_layout.set(0, kRegisterControlAddress, m_layout.value(0, kRegisterControlAddress) & 0x7F);
    }
    m_programming.tick(nowMs);
}

} // namespace simulator
