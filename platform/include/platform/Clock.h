#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// One 64-bit monotonic millisecond clock for every tick comparison. The value is
// never 0 after start, so 0 can mean "no time set" in tables that hold ticks.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() const = 0;
    virtual void sleepMs(int64_t ms) = 0;
};

// The real clock: CLOCK_MONOTONIC, offset so the first reading is at least 1.
class SystemClock final : public Clock {
public:
    SystemClock();
    int64_t nowMs() const override;
    void sleepMs(int64_t ms) override;

    // The process-wide instance the programs use.
    static SystemClock &instance();

private:
    int64_t m_originMs;
};

// A clock that moves only when the test says so. sleepMs advances it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(int64_t startMs = 1000) : m_now(startMs) {}
    int64_t nowMs() const override { return m_now.load(); }
    void sleepMs(int64_t ms) override { advance(ms); }
    void advance(int64_t ms) { m_now.fetch_add(ms > 0 ? ms : 0); }
    void set(int64_t ms) { m_now.store(ms); }

private:
    std::atomic<int64_t> m_now;
};

} // namespace platform
