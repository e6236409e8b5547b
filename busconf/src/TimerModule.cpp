/*
 * Converts a timer module's settings between register bytes and form fields. Answers are routed by
 * tag in showAnswer, while programPlan checks all channel times through timeSteps before it builds
 * any writes. Both directions share kStepSeconds and the same flag bits, so a change to one needs
 * the matching change in the other.
 */
#include "busconf/TimerModule.h"

#include "common/Val.h"

#include <cmath>

namespace busconf::timer_module {

namespace {
constexpr int64_t kReadPauseMs = 800;
constexpr int64_t kWritePauseMs = 700;
} // namespace

Fields defaultFields()
{
    Fields f;
    f.address = "10";
    for (Channel &c : f.channels)
        c = {false, 0, "5.12"};
    return f;
}

ModuleSequence readSequence()
{
    ModuleSequence s;
    return s.askRegisters(1, 10, kReadPauseMs);
}

void showAnswer(const SequenceAnswer &answer, Fields &f)
{
    const int d1 = answer.d[1];
    if (answer.tag == 1) {
        f.address = common::zeroPadded(d1, 3);
    } else if (answer.tag == 2) {
        // These three bits are inverted: a set bit means unchecked. programPlan inverts them
        // again, so all three checked give 0 and all cleared give 7.
        f.firstCheck = !(d1 & 2);
        f.secondCheck = !(d1 & 4);
        f.firstOption = !(d1 & 1);
    } else if (answer.tag >= 3 && answer.tag <= 10) {
        Channel &c = f.channels[size_t(answer.tag - 3)];
        // Bit 7 decides how the rest is read. With it set, seven bits hold the time and the pair
        // does not apply; otherwise bit 6 selects the pair and six bits remain for the time.
        c.pulse = d1 & 128;
        if (c.pulse) {
            c.pairB = -1;
            c.time = twoDecimals((d1 % 128) * kStepSeconds);
        } else {
            c.pairB = (d1 & 64) ? 0 : 1;
            c.time = twoDecimals((d1 % 64) * kStepSeconds);
        }
    }
}

int timeSteps(const Channel &c)
{
    const long steps = std::lround(decimalOfField(c.time) / kStepSeconds);
    // The limit depends on pulse because the two forms have different room for steps. The -1
    // returned here is what programPlan treats as a refusal.
    if (steps < 0 || steps > (c.pulse ? kLongestSteps : kShortestLimit))
        return -1;
    return int(steps);
}

ProgramPlan programPlan(const Fields &f)
{
    ProgramPlan plan;
    std::array<int, kChannels> values{};
    for (int k = 0; k < kChannels; ++k) {
        const Channel &c = f.channels[size_t(k)];
        const int steps = timeSteps(c);
        if (steps < 0) {
            // Stops at the first bad channel with its zero-based index, while the sequence is
            // still unfilled, so no partial programming results.
            plan.refusedChannel = k;
            return plan;
        }
        // For 20 steps without pulse and with pairB 0, the byte is 20 + 64 = 84, which showAnswer
        // splits back into the same parts.
        values[size_t(k)] = steps + (c.pulse ? 128 : (c.pairB == 0 ? 64 : 0));
    }
    const int options = (f.firstCheck ? 0 : 2) + (f.secondCheck ? 0 : 4) + (f.firstOption ? 0 : 1);
    plan.sequence.writeRegister(1, numberOfField(f.address), kWritePauseMs, kWritePauseMs)
        .writeRegister(2, options, kWritePauseMs, kWritePauseMs);
    for (int k = 0; k < kChannels; ++k)
        plan.sequence.writeRegister(3 + k, values[size_t(k)], kWritePauseMs, kWritePauseMs);
    return plan;
}

} // namespace busconf::timer_module
