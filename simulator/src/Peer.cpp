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

void Peer::resyncAfterPause(int64_t nowMs)
{
    size_t partial = partialBytes();
    if (partial > 0 && nowMs - m_lastByteMs > kResyncGapMs) {
        countDropped(partial);
        dropPartial();
    }
}

uint8_t reportedValue(const Layout &layout, int bus, int address)
{
    uint8_t v = layout.value(bus, address);
    if (bus == 0 && address == kPowerReportAddress)
        v = uint8_t((v & 0x7F) | (layout.power() ? 0x80 : 0x00));
    return v;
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
    int address = m_first & 0x7F;
    if (m_first & 0x80) {
        if (address == kPowerAddress)
            m_layout.setPower(byte != 0, true);
        else
            m_layout.deskWrite(0, address, byte, nowMs);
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
