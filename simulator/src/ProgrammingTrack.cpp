/*
 * Simulates reading and writing decoder parameters on a programming track, driven by registers on
 * bus 0. write accepts a command and sets a due time, tick calls finish once that time is reached,
 * and finish moves data between the registers and the stored decoder values. Command writes and
 * ticks end by publishing the state through showStatus. mainTrackWrite bypasses this sequence and
 * changes a present decoder directly when the address matches.
 */
#include "simulator/ProgrammingTrack.h"

namespace simulator {

namespace {
constexpr int kLow = 104;
constexpr int kHigh = 105;
constexpr int kCommand = 106;
constexpr int kValue = 107;
constexpr int kNoAnswer = 255;
constexpr int kSx2Reset = 101;
} // namespace

ProgrammingTrack::ProgrammingTrack(Layout &layout) : m_layout(layout)
{
    for (System s : {Sx2, Motorola, Dcc}) {
        m_present[s] = true;
        resetDefaults(s);
    }
    m_present[Sx1] = true;
    showStatus();
}

void ProgrammingTrack::resetDefaults(System system)
{
    auto &v = m_values[system];
    // Parameters outside the defaults vanish as well, and value then reads them as 0.
    v.clear();
    switch (system) {
    case Sx2:
        // Address 3, then a few motor and function settings.
        v = {{1, 3}, {2, 0}, {3, 4}, {4, 4}, {5, 127}, {6, 1}, {7, 0}, {8, 0}};
        for (int n = 61; n <= 74; ++n)
            v[n] = 0;
        break;
    case Dcc:
        // Short address 3, start voltage, ramps, top speed, version, maker; CV29 with
        // 28 steps and analogue operation.
        v = {{1, 3}, {2, 5}, {3, 8}, {4, 6}, {5, 200}, {6, 100}, {7, 12}, {8, 99}, {17, 192}, {18, 0}, {29, 6}};
        break;
    case Motorola:
        v = {{1, 24}, {2, 3}, {3, 3}, {5, 63}};
        break;
    default:
        break;
    }
}

int ProgrammingTrack::value(System system, int number) const
{
    // Sx1 keeps its values in m_sx1: number 0 is the parameters, 1 the address, and any other
    // number the extended value.
    if (system == Sx1)
        return number == 0 ? m_sx1.parameters : number == 1 ? m_sx1.address : m_sx1.extended;
    auto s = m_values.find(system);
    if (s == m_values.end())
        return 0;
    auto v = s->second.find(number);
    return v == s->second.end() ? 0 : v->second;
}

void ProgrammingTrack::setValue(System system, int number, int value)
{
    // Only the low byte is kept, so 300 is stored as 44.
    m_values[system][number] = value & 0xFF;
}

void ProgrammingTrack::setDecoderPresent(System system, bool present)
{
    m_present[system] = present;
}

int ProgrammingTrack::address(System system) const
{
    // Sx2 joins two parameters in decimal: 12 in number 2 and 34 in number 1 give 1234. For Dcc,
    // bit 5 of number 29 selects the long address, made of the low six bits of 17 and all of 18:
    // 195 and 232 give 3 * 256 + 232 = 1000.
    switch (system) {
    case Sx2: return value(Sx2, 2) * 100 + value(Sx2, 1);
    case Dcc: return (value(Dcc, 29) & 32) ? ((value(Dcc, 17) & 63) << 8) | value(Dcc, 18) : value(Dcc, 1);
    case Motorola: return value(Motorola, 1);
    default: return m_sx1.address & 0x7F;
    }
}

void ProgrammingTrack::showStatus()
{
    // Outside programming mode only the power shows, as the station's status read always did.
    const int status = (m_layout.power() ? 0x80 : 0) | (m_programming ? (m_busy ? 0x40 : 0x60) : 0);
    // tick comes here every time, so the register is set only when it differs. With power on, an
    // idle programming mode shows 0xE0 and a running request 0xC0.
    if (m_layout.value(0, kStatusAddress) != status)
        m_layout.set(0, kStatusAddress, uint8_t(status));
}

void ProgrammingTrack::write(int address, uint8_t value, int64_t nowMs)
{
    if (address != kCommand)
        return;
    if (!(value & 0x40)) {
        // Leaving programming mode ends a request that is still running.
        if (m_programming) {
            m_programming = false;
            m_busy = false;
        }
        showStatus();
        return;
    }
    // Power goes off only on entry, so later commands in the same session do not switch it off
    // again.
    if (!m_programming) {
        m_programming = true;
        m_layout.setPower(false, false);
    }
    if (value & 0x80) {
        // While a request runs, a new one is ignored and m_request keeps the first.
        if (!m_busy) {
            m_busy = true;
            m_request = value;
            m_dueMs = nowMs + kSelfFinishMs;
        }
    } else if (m_busy && (value | 0x80) == m_request) {
        // Repeating the command with bit 7 clear shortens the wait: after 0xC9, a 0x49 brings the
        // end to at most kWorkMs from now. The minimum keeps an earlier due time from moving back.
        m_dueMs = std::min(m_dueMs, nowMs + kWorkMs);
    }
    showStatus();
}

void ProgrammingTrack::tick(int64_t nowMs)
{
    if (m_busy && nowMs >= m_dueMs) {
        finish();
        m_busy = false;
    }
    showStatus();
}

void ProgrammingTrack::finish()
{
    // The low three bits of the request name the system and bit 3 asks for a write. The registers
    // are read at this point, so what they hold at the due time counts, not what they held when
    // the request came.
    const System system = System(m_request & 7);
    const bool isWrite = m_request & 8;
    const int low = m_layout.value(0, kLow);
    const int high = m_layout.value(0, kHigh);
    if (system == Sx1) {
        if (isWrite) {
            // Writing 0 and 0 does not touch the address or parameters; it makes the next Sx1 read
            // return the extended value, once. A high byte of 128 writes that extended value.
            if (low == 0 && high == 0) {
                m_sx1.extendedSelected = true;
            } else if (high == 128) {
                m_sx1.extended = uint8_t(low);
            } else {
                m_sx1.address = uint8_t(high);
                m_sx1.parameters = uint8_t(low);
                m_sx1.extendedSelected = false;
            }
        } else if (m_sx1.extendedSelected) {
            m_sx1.extendedSelected = false;
            m_layout.set(0, kHigh, 0);
            m_layout.set(0, kLow, m_sx1.extended);
        } else {
            m_layout.set(0, kHigh, m_sx1.address);
            m_layout.set(0, kLow, m_sx1.parameters);
        }
        return;
    }
    if (system != Sx2 && system != Motorola && system != Dcc)
        return;
    const int number = high * 100 + low;
    // Without a decoder a read reports kNoAnswer in the high register, and a write changes
    // nothing.
    if (!m_present[system]) {
        if (!isWrite)
            m_layout.set(0, kHigh, kNoAnswer);
        return;
    }
    if (isWrite) {
        const int v = m_layout.value(0, kValue);
        if (system == Sx2 && number == kSx2Reset && v == kSx2Reset)
            resetDefaults(Sx2);
        else
            setValue(system, number, v);
    } else {
        m_layout.set(0, kValue, uint8_t(value(system, number)));
    }
}

void ProgrammingTrack::mainTrackWrite(const uint8_t *bytes)
{
    System system = Sx2;
    int address = 0;
    int number = 0;
    // Needs six bytes. 0x7A combines byte pairs in decimal, the other commands in binary: 3 and 4
    // mean 304 or 772.
    if (bytes[0] == 0x7A) {
        address = bytes[1] * 100 + bytes[2];
        number = bytes[3] * 100 + bytes[4];
    } else {
        system = Dcc;
        address = (bytes[1] << 8) | bytes[2];
        number = (bytes[3] << 8) | bytes[4];
    }
    if (m_present[system] && address == this->address(system))
        setValue(system, number, bytes[5]);
}

} // namespace simulator
