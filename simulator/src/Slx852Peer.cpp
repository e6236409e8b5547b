/*
 * Parses the kind 3 desk protocol as a state machine and sends reports as byte pairs. take gathers
 * bytes in m_message while m_state tells what the next one means. A message that ends or is
 * rejected leaves the buffer empty and the state idle before another begins.
 */
#include "simulator/Peer.h"

namespace simulator {

namespace {
constexpr uint8_t kEscape = 0xFE;
}

void Slx852Peer::dropPartial()
{
    m_message.clear();
    m_state = State::Idle;
}

void Slx852Peer::take(uint8_t byte, int64_t nowMs, std::vector<uint8_t> &out)
{
    m_message.push_back(byte);
    switch (m_state) {
    case State::Idle:
        if (byte == kEscape) {
            m_state = State::Escape;
        } else if (byte & 0x80) {
            // A write pair without a bus selection goes to the bus selected last.
            m_address = byte & 0x7F;
            m_state = State::WriteValue;
        } else {
            countDropped(1);
            m_message.clear();
        }
        return;
    case State::Escape:
        switch (byte) {
        case 0x50:   // reset
            stopReporting();
            break;
        case 0x51:   // reset, second step
            break;
        case 0xA0:
        case 0xA1:
            startReporting(byte & 1, out);
            break;
        case 0x00:
        case 0x01:
            // The selection takes effect at once and stays, even if no write pair follows.
            m_bus = byte;
            m_state = State::AfterBusSelect;
            return;
        default:
            // The unexpected byte may itself start a message: 0xFE 0x85 0x10 drops the 0xFE and
            // writes 0x10 to address 5.
            restart(byte, nowMs, out);
            return;
        }
        m_message.clear();
        m_state = State::Idle;
        return;
    case State::AfterBusSelect:
        if (byte & 0x80) {
            m_address = byte & 0x7F;
            m_state = State::WriteValue;
        } else {
            restart(byte, nowMs, out);
        }
        return;
    case State::WriteValue:
        // This also empties m_message, so only the state is left to reset.
        writeSelected(byte, nowMs);
        m_state = State::Idle;
        return;
    }
}

void Slx852Peer::report(int bus, int address, std::vector<uint8_t> &out) const
{
    // Bit 7 carries the bus: address 5 on bus 1 goes out as 0x85.
    out.push_back(uint8_t(address | (bus << 7)));
    out.push_back(reportedValue(m_layout, bus, address));
}

} // namespace simulator
