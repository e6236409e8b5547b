// The worker's ramp step over 100 ramps of which none is due (goal: under 2 µs per cycle).
#include "automation/SpeedRamps.h"

#include <benchmark/benchmark.h>

namespace {

// Reads give 0 and writes are dropped, so the measured time holds the ramp code and no bus work.
struct QuietBus final : automation::LocoBus {
    int busValue(int, int) const override { return 0; }
    void writeRampByte(int, int) override {}
    void writeTimetableByte(int, int, int, int) override {}
    void writeDecouplingByte(int, int) override {}
    void queueSlotCommand(int, int, int, int) override {}
    automation::SlotValues slotValues(int) const override { return {}; }
    int registeredSlot(int, int) const override { return automation::kNoSlot; }
    bool registerLoco(int, int, const std::string &, int) override { return false; }
    void setSlotSequence(int, int) override {}
    void setSlotOwner(int, int) override {}
    void serveDelayedResets() override {}
};

// Each lookup answers 0, which means no throttle, so no display is redrawn and no throttle owns a
// ramp here.
struct NoThrottles final : automation::LocoThrottles {
    int throttleOnAddress(int) const override { return 0; }
    int throttleOnSlot(int, bool) const override { return 0; }
    int throttleWithLoco(const std::string &) const override { return 0; }
    void rampStepShown(int, int, bool) override {}
    void throttleRampFinished(int) override {}
    void throttleRampTakenOver(int) override {}
    void setThrottleTarget(int, int) override {}
    void holdThrottleKeys(int, int64_t) override {}
};

void BM_RunSpeedRampsNoneDue(benchmark::State &state)
{
    // This function never advances the clock, so a ramp whose due tick lies ahead after the first
    // pass stays waiting through the whole loop.
    platform::FakeClock clock;
    QuietBus bus;
    NoThrottles throttles;
    automation::SpeedRamps ramps(bus, throttles, clock);
    // One ramp is kept per address, so addresses 1 to 100 must differ to give 100 ramps; a
    // repeated one would only take a new target.
    for (int a = 1; a <= 100; ++a)
        ramps.SetLocoSpeedTarget(a, 31, 10, automation::kNoSlot, 0);
    // New ramps are due at once; without this untimed pass the first iteration would measure 100
    // steps.
    ramps.RunSpeedRamps();   // every ramp steps once and is due 420 ms later
    for (auto _ : state)
        ramps.RunSpeedRamps();
    benchmark::DoNotOptimize(ramps.ramps().data());
}
BENCHMARK(BM_RunSpeedRampsNoneDue);

} // namespace
