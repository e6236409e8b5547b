#include "simulator/WirePacer.h"

#include <algorithm>

namespace simulator {

namespace {
constexpr int64_t kBitUsTimesTen = 10'000'000;   // 10 bits a byte, in microseconds times the baud rate
}

void WirePacer::setBaud(int baud)
{
    if (baud > 0)
        m_baud = baud;
}

int64_t WirePacer::byteUs() const
{
    return (kBitUsTimesTen + m_baud - 1) / m_baud;
}

int64_t WirePacer::windowUs() const
{
    return std::max(kBurstUs, byteUs());
}

size_t WirePacer::allowance(int64_t nowUs, size_t waiting) const
{
    if (m_fullSpeed)
        return waiting;
    const int64_t room = nowUs + windowUs() - std::max(m_lineFreeUs, nowUs);
    if (room <= 0)
        return 0;
    return std::min(waiting, size_t(room * m_baud / kBitUsTimesTen));
}

void WirePacer::sent(int64_t nowUs, size_t count)
{
    if (m_fullSpeed)
        return;
    if (nowUs > m_lineFreeUs) {
        m_lineFreeUs = nowUs;
        m_restUs = 0;
    }
    // The fraction of a microsecond is carried, so many small writes add up exactly.
    const int64_t scaled = int64_t(count) * kBitUsTimesTen + m_restUs;
    m_lineFreeUs += scaled / m_baud;
    m_restUs = scaled % m_baud;
}

int64_t WirePacer::waitUs(int64_t nowUs) const
{
    if (m_fullSpeed)
        return 0;
    // The first moment at which the window holds a whole byte again.
    return std::max<int64_t>(0, m_lineFreeUs + byteUs() - windowUs() - nowUs);
}

} // namespace simulator
