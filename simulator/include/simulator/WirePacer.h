#pragma once

#include <cstddef>
#include <cstdint>

namespace simulator {

// Holds the answers back to the pace of a serial line: each byte takes 10 bit times (start,
// eight data bits, stop) at the line's baud rate. A burst of up to one millisecond's worth
// (at least one byte) goes at once, so the terminal gets a few bytes per write rather than one.
class WirePacer {
public:
    // fullSpeed: every byte goes at once (tests that want speed).
    explicit WirePacer(bool fullSpeed = false) : m_fullSpeed(fullSpeed) {}

    // The line's rate; 0 or less keeps the one set before (9600 at first).
    void setBaud(int baud);
    int baud() const { return m_baud; }

    // How many of the waiting bytes may be written at nowUs.
    size_t allowance(int64_t nowUs, size_t waiting) const;
    // count bytes went on the line at nowUs.
    void sent(int64_t nowUs, size_t count);
    // Microseconds until the next byte may go (0: now).
    int64_t waitUs(int64_t nowUs) const;

private:
    int64_t byteUs() const;
    int64_t windowUs() const;

    static constexpr int64_t kBurstUs = 1000;
    bool m_fullSpeed;
    int m_baud = 9600;
    int64_t m_lineFreeUs = 0;   // when the bytes sent so far have left the line
    int64_t m_restUs = 0;       // and the fraction of a microsecond beyond, times the baud rate
};

} // namespace simulator
