#pragma once

// A clock that runs faster than real time by a whole factor: the fixed pauses of a program
// pass quickly where what it waits for (a simulated module or loco) keeps up with it.

#include "platform/Clock.h"

#include <cstdint>

namespace kvtest {

class FastClock final : public platform::Clock {
public:
    explicit FastClock(int64_t factor = 1) : factor(factor) {}
    int64_t nowMs() const override { return platform::SystemClock::instance().nowMs() * factor; }
    void sleepMs(int64_t ms) override { platform::SystemClock::instance().sleepMs(ms / factor); }
    int64_t factor = 1;
};

} // namespace kvtest
