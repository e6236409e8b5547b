/*
 * Turns the bytes a desk sends into reads and writes on the shared layout, and layout changes back
 * into bytes for the desk. The base class does what the protocols share: it discards messages cut
 * off by a pause and routes desk writes. Subclasses parse byte by byte in take and use onTick
 * either to report changes or to discard them.
 */
#include "simulator/Peer.h"

namespace simulator {

void Peer::feed(const uint8_t *data, size_t count, int64_t nowMs, std::vector<uint8_t> &out)
{
    for (size_t i = 0; i < count; ++i) {
        resyncAfterPause(nowMs);
        take(data[i], nowMs, out);
        m_lastByteMs = nowMs;
    }
}

void Peer::tick(int64_t nowMs, std::vector<uint8_t> &out)
{
    resyncAfterPause(nowMs);
    onTick(nowMs, out);
}

// A gap of exactly kResyncGapMs still counts as the same message; only a longer one drops the
// partial bytes, so that the next byte starts afresh.
void Peer::resyncAfterPause(int64_t nowMs)
{
    size_t partial = partialBytes();
    if (partial > 0 && nowMs - m_lastByteMs > kResyncGapMs) {
        countDropped(partial);
        dropPartial();
    }
}

void Peer::writeFromDesk(int bus, int address, uint8_t value, int64_t nowMs)
{
    if (bus == 0 && address == kPowerAddress)
        m_layout.setPower(value != 0, true);
    else
        m_layout.deskWrite(bus, address, value, nowMs);
}

uint8_t reportedValue(const Layout &layout, int bus, int address)
{
    uint8_t v = layout.value(bus, address);
    // Bit 7 here is the track power, not the stored bit: a stored 0x05 reads as 0x85 with power
    // on.
    if (bus == 0 && address == kPowerReportAddress)
        v = uint8_t((v & 0x7F) | (layout.power() ? 0x80 : 0x00));
    return v;
}

// ---- kinds 2 and 3 ----

void ReportingPeer::startReporting(int bus, std::vector<uint8_t> &out)
{
    m_reporting[size_t(bus)] = true;
    for (int a = 0; a < kReportedAddresses; ++a)
        report(bus, a, out);
}

void ReportingPeer::writeSelected(uint8_t value, int64_t nowMs)
{
    writeFromDesk(m_bus, m_address, value, nowMs);
    m_message.clear();
}

void ReportingPeer::restart(uint8_t byte, int64_t nowMs, std::vector<uint8_t> &out)
{
    // The byte that broke the message is already in m_message but starts the next one, so it is
    // not counted: three bytes held means two dropped.
    countDropped(m_message.size() - 1);
    dropPartial();
    take(byte, nowMs, out);
}

void ReportingPeer::onTick(int64_t, std::vector<uint8_t> &out)
{
    for (const BusChange &c : m_layout.takeChanges()) {
        int address = (c.bus == 0 && c.address == kPowerAddress) ? kPowerReportAddress : c.address;
        if (address < kReportedAddresses && m_reporting[size_t(c.bus)])
            report(c.bus, address, out);
    }
}

// ---- kinds 1 and 4 ----

void PollPeer::take(uint8_t byte, int64_t nowMs, std::vector<uint8_t> &out)
{
    if (!m_haveFirst) {
        m_first = byte;
        m_haveFirst = true;
        return;
    }
    m_haveFirst = false;
    // Bit 7 selects a write: 0x85 then 0x10 writes 0x10 to address 5, while 0x05 then any byte
    // reads address 5.
    int address = m_first & 0x7F;
    if (m_first & 0x80) {
        writeFromDesk(0, address, byte, nowMs);
        return;
    }
    out.push_back(m_layout.value(0, address));
}

void PollPeer::onTick(int64_t, std::vector<uint8_t> &)
{
    // The desk polls; layout changes are read by its next request.
    m_layout.takeChanges();
}

} // namespace simulator
