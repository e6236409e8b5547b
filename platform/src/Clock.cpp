#include "platform/Clock.h"

#include <ctime>
#include <thread>

namespace platform {

namespace {
int64_t monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
} // namespace

SystemClock::SystemClock() : m_originMs(monotonicMs()) {}

int64_t SystemClock::nowMs() const
{
    // Start at 1000 so the reading is never 0 and small "now - x" never goes negative.
    return monotonicMs() - m_originMs + 1000;
}

void SystemClock::sleepMs(int64_t ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

SystemClock &SystemClock::instance()
{
    // Never destroyed: a worker thread may still read it while exit() destroys static objects.
    static SystemClock *clock = new SystemClock;
    return *clock;
}

} // namespace platform
