/*
 * Moves locos step by step towards a target speed and plays the timed byte sequence for
 * decoupling. RunSpeedRamps has to be called again and again: it advances the ramps that are due,
 * then the decoupling runs, then lets the bus serve its delayed resets. A ramp with decoder format
 * 0 rewrites the loco's SX1 byte, the others queue speed commands for a slot. There is one ramp
 * per address, either owned by a throttle or unowned, and an owner is told when its ramp is taken
 * over.
 */
#include "automation/SpeedRamps.h"

#include <algorithm>

namespace automation {

namespace {

constexpr int kSx2SlotFormat = 4;
constexpr int kSx1StepMs = 42;
constexpr int kSlotStepMs = 17;
constexpr int kUnknownSlotRetryMs = 500;

// The decoupling states 1..16: the byte each writes and the wait before the next state.
enum class Rule { InvertDirection, StepOne, Step, HornStop, Stop };
struct DecouplingState {
    Rule rule;
    int step;
    int waitMs;
};
// The empty first element lets a state be its own index. The waits add up to 8.2 seconds, 4.5 of
// them up to the end of the horn state.
constexpr DecouplingState kDecoupling[17] = {
    {},
    {Rule::InvertDirection, 0, 500}, {Rule::StepOne, 0, 1000}, {Rule::Step, 2, 1000}, {Rule::Step, 1, 1000},
    {Rule::HornStop, 0, 1000},       {Rule::InvertDirection, 0, 500}, {Rule::StepOne, 0, 300},
    {Rule::Step, 2, 300},            {Rule::Step, 3, 300},            {Rule::Step, 4, 300},
    {Rule::Step, 5, 500},            {Rule::Step, 4, 300},            {Rule::Step, 3, 300},
    {Rule::Step, 2, 300},            {Rule::Step, 1, 300},            {Rule::Stop, 0, 300},
};

// The low five bits hold the step, 0x20 the direction and 0x80 the horn. From 0x60 the first
// states give 0x40, 0x41, 0x42, 0x41 and 0xC0; the second inversion gives 0xE0, and the final stop
// returns to 0x60. StepOne only sets a bit, so it counts on a loco standing at step 0.
int decouplingByte(const DecouplingState &s, int value)
{
    switch (s.rule) {
    case Rule::InvertDirection: return value ^ 0x20;
    case Rule::StepOne: return value | 1;
    case Rule::Step: return (value & 0xE0) | s.step;
    case Rule::HornStop: return (value & 0xE0) | 0x80;
    case Rule::Stop: return value & 0x60;
    }
    return value;
}

} // namespace

SpeedRamps::SpeedRamps(LocoBus &bus, LocoThrottles &throttles, platform::Clock &clock)
    : m_bus(bus), m_throttles(throttles), m_clock(clock)
{
}

// An existing ramp is redirected in place: it keeps its slot, its format and the time of its next
// step, and carries on from the speed reached.
void SpeedRamps::SetLocoSpeedTarget(int address, int target, int delay, int slot, int decoderFormat)
{
    for (SpeedRamp &r : m_ramps) {
        if (r.address != address)
            continue;
        r.target = target;
        r.delay = delay;
        if (r.throttle != 0) {
            const int throttle = r.throttle;
            // The owner is cleared before the throttle is told, and the ramp is not touched after
            // that call.
            r.throttle = 0;
            m_throttles.throttleRampTakenOver(throttle);
        }
        return;
    }
    appendRamp(address, target, delay, 0, slot, decoderFormat);
}

int SpeedRamps::appendRamp(int address, int target, int delay, int throttle, int slot, int decoderFormat)
{
    SpeedRamp r;
    // Ids are handed out in rising order and identify a ramp for ramp(), since its index shifts
    // when others are erased.
    r.id = m_nextId++;
    r.address = address;
    r.target = target;
    r.delay = delay;
    r.throttle = throttle;
    r.slot = slot;
    r.decoderFormat = decoderFormat;
    m_ramps.push_back(r);
    return r.id;
}

// The throttles are told while the erasing is under way, so throttleRampTakenOver must not add or
// remove ramps.
void SpeedRamps::removeRampsOf(int address)
{
    std::erase_if(m_ramps, [&](const SpeedRamp &r) {
        if (r.address != address)
            return false;
        if (r.throttle != 0)
            m_throttles.throttleRampTakenOver(r.throttle);
        return true;
    });
}

// The locos keep the step they have reached; no stop is sent.
void SpeedRamps::removeUnownedRamps()
{
    std::erase_if(m_ramps, [](const SpeedRamp &r) { return r.throttle == 0; });
}

int SpeedRamps::startThrottleRamp(int address, int target, int delay, int throttle, int slot, int decoderFormat)
{
    // The throttle's earlier ramp, or another of the loco, goes: one ramp per address.
    removeRampsOf(address);
    return appendRamp(address, target, delay, throttle, slot, decoderFormat);
}

SpeedRamp *SpeedRamps::ramp(int id)
{
    for (SpeedRamp &r : m_ramps)
        if (r.id == id)
            return &r;
    return nullptr;
}

void SpeedRamps::RunSpeedRamps()
{
    const int64_t now = m_clock.nowMs();
    for (size_t i = 0; i < m_ramps.size();) {
        if (m_ramps[i].dueTick > now) {
            ++i;
            continue;
        }
        bool erased = false;
        // A ramp without a slot ends the whole round. It has put itself off by 500 ms, so the next
        // call gets past it to the ramps behind, the decoupling runs and the resets.
        if (!stepRamp(i, now, erased))
            return;
        if (!erased)
            ++i;
    }
    stepDecouplingRuns(now);
    m_bus.serveDelayedResets();
}

// Moves one ramp on by one round, starting from the speed read from the bus rather than a
// remembered one. It returns false only when no slot is known, and sets erased when the ramp is
// finished and gone.
bool SpeedRamps::stepRamp(size_t index, int64_t now, bool &erased)
{
    SpeedRamp &r = m_ramps[index];
    const bool sx1 = r.decoderFormat == 0;
    int raw = 0, current = 0, target = r.target, slot = r.slot, slotFormat = 0;
    if (sx1) {
        raw = m_bus.busValue(0, r.address);
        current = raw & 0x1F;
    } else {
        // The slot found is not stored in the ramp, so it is looked up again on each step.
        if (slot > 31)
            slot = m_bus.registeredSlot(r.address, r.decoderFormat);
        if (slot < 0 || slot > 31) {
            r.dueTick = now + kUnknownSlotRetryMs;
            return false;
        }
        const SlotValues v = m_bus.slotValues(slot);
        current = v.speed & 0x7F;
        slotFormat = v.format;
        // A loco that is not SX2 reads step 1 as its emergency halt: it runs from step 2.
        if (slotFormat != kSx2SlotFormat && target > 0)
            target = r.target + 1;
    }

    bool changed = false;
    int direction = 0;
    auto stepOnce = [&] {
        if (current < target) {
            ++current;
            direction = 1;
            changed = true;
        } else if (current > target) {
            --current;
            direction = -1;
            changed = true;
        }
    };
    stepOnce();
    if (!sx1) {
        // A delay below 2 moves up to three steps per round; stepOnce halts at the target, so it
        // cannot overshoot.
        if (r.delay < 2) {
            stepOnce();
            stepOnce();
        }
        // Jumps over step 1 in the direction of travel. For a target of 3, raised to 4 above, the
        // steps from standstill are 2, 3, 4; on the way down 2 is followed by 0.
        if (slotFormat != kSx2SlotFormat && current == 1)
            current += direction;
    }

    if (!changed) {
        // Copied first because r refers to the element being erased. The throttle is told last,
        // when the finished ramp is already gone.
        const int throttle = r.throttle;
        m_ramps.erase(m_ramps.begin() + long(index));
        erased = true;
        if (throttle == 1 || throttle == 2)
            m_throttles.throttleRampFinished(throttle);
        return true;
    }

    if (sx1) {
        // Keeps SX1 steps at least 2 * 42 = 84 ms apart, even for a delay of 0.
        r.delay = std::max(r.delay, 2);
        r.dueTick = now + int64_t(r.delay) * kSx1StepMs;
        // Only the five step bits change: 0x65 going up becomes 0x66, with the upper three bits
        // kept.
        m_bus.writeRampByte(r.address, (raw & 0xE0) | current);
        if (const int t = m_throttles.throttleOnAddress(r.address))
            m_throttles.rampStepShown(t, current, true);
        return true;
    }
    // Without a delay the target is sent in a single command. Delays of 1 to 3 all wait 34 ms;
    // from 4 on the wait grows with the delay, starting at 68 ms.
    if (r.delay <= 0) {
        current = target;
        r.dueTick = now + kSlotStepMs;
    } else if (r.delay <= 3) {
        r.dueTick = now + 2 * kSlotStepMs;
    } else {
        r.dueTick = now + int64_t(r.delay) * kSlotStepMs;
    }
    const int t = m_throttles.throttleOnSlot(slot, true);
    if (t)
        m_bus.setSlotOwner(slot, t);
    m_bus.queueSlotCommand(SlotSpeed, slot, current, t);
    if (t)
        m_throttles.rampStepShown(t, current, false);
    return true;
}

void SpeedRamps::stepDecouplingRuns(int64_t now)
{
    for (size_t i = 0; i < m_runs.size();) {
        DecouplingRun &run = m_runs[i];
        if (run.dueTick > now || run.state >= kFinalDecouplingState) {
            // A finished run of the timetable waits for its command to see the end.
            if (run.state >= kFinalDecouplingState && run.dueTick <= now && !run.byTimetable) {
                m_runs.erase(m_runs.begin() + long(i));
                continue;
            }
            ++i;
            continue;
        }
        const DecouplingState &s = kDecoupling[run.state];
        // Each byte is derived from the run's own last value, not from the bus, so a change made
        // to the byte by others meanwhile is overwritten.
        run.value = decouplingByte(s, run.value) & 0xFF;
        m_bus.writeDecouplingByte(run.address, run.value);
        ++run.state;
        // Counted from now, not from the planned time: a late call shifts the rest of the run
        // instead of shortening a wait.
        run.dueTick = now + s.waitMs;
        ++i;
    }
}

const DecouplingRun *SpeedRamps::decouplingRun(const std::string &locoName) const
{
    for (const DecouplingRun &run : m_runs)
        if (run.locoName == locoName)
            return &run;
    return nullptr;
}

// Due at once, so the first byte goes out on the next RunSpeedRamps, not here.
void SpeedRamps::startDecouplingRun(const std::string &locoName, int address, int value, bool byTimetable)
{
    DecouplingRun run;
    run.locoName = locoName;
    run.address = address;
    run.value = value & 0xFF;
    run.dueTick = m_clock.nowMs();
    run.byTimetable = byTimetable;
    m_runs.push_back(run);
}

// Breaks off without writing anything, so the loco keeps the last byte it was sent.
void SpeedRamps::removeDecouplingRun(const std::string &locoName)
{
    std::erase_if(m_runs, [&](const DecouplingRun &r) { return r.locoName == locoName; });
}

} // namespace automation
