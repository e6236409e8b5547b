/*
 * Writes a fixed series of values to bus 0 addresses 104 to 106 and waits after each write until
 * the bus shows the expected result. Waiting pumps the host, so its other work goes on. A
 * condition not met within a second, or the program ending, stops the chain where it is, and
 * values already written stay.
 */
#include "buswatch/FormatChain.h"

namespace buswatch {

namespace {
constexpr int64_t kStepTimeoutMs = 1000;
constexpr int kPumpMs = 10;

enum class Until : uint8_t { BitSet, BitClear, Zero };

struct Step {
    int writeAddress;
    int writeValue;
    int pauseMs;        // a plain wait before the condition
    Until until;
    int address;
    int bit;
};

// The 300 ms pause matters for 160 (bits 7 and 5): a value read too early could still have bit 7
// clear and pass at once.
constexpr Step kSteps[] = {
    {106, 32, 0, Until::BitSet, 106, 5},
    {105, 1, 0, Until::BitSet, 105, 0},
    {104, 1, 0, Until::BitSet, 104, 0},
    {106, 160, 300, Until::BitClear, 106, 7},
    {104, 0, 0, Until::Zero, 104, 0},
    {105, 0, 0, Until::Zero, 105, 0},
    {106, 0, 0, Until::Zero, 106, 0},
};

bool reached(FormatChainHost &host, const Step &step)
{
    const uint8_t v = host.bus0Value(step.address);
    switch (step.until) {
    case Until::BitSet: return (v >> step.bit) & 1;
    case Until::BitClear: return !((v >> step.bit) & 1);
    case Until::Zero: return v == 0;
    }
    return false;
}

// False when the program ends during the pause.
bool pause(FormatChainHost &host, int64_t ms)
{
    const int64_t until = host.nowMs() + ms;
    while (host.nowMs() < until && !host.ending())
        host.pump(kPumpMs);
    return !host.ending();
}
} // namespace

bool RunFormatChain(FormatChainHost &host)
{
    for (const Step &step : kSteps) {
        if (host.ending())
            return false;
        host.writeBus0(step.writeAddress, step.writeValue);
        if (!pause(host, step.pauseMs))
            return false;
        // The timeout starts after the pause, not at the write.
        const int64_t until = host.nowMs() + kStepTimeoutMs;
        while (!reached(host, step)) {
            if (host.nowMs() >= until || host.ending())
                return false;
            host.pump(kPumpMs);
        }
    }
    return pause(host, 10);
}

} // namespace buswatch
