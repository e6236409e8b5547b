#pragma once

#include <cstdint>
#include <string>

// What the loco control needs of its neighbours: the bus link (loco line and command-station
// slots) and the throttles. The desk implements both on the worker thread.
namespace automation {

// One slot of the command station's loco table.
struct SlotValues {
    int format = 0;     // LocoSlotFormat, 4 = SX2
    int speed = 0;      // bits 0-6 step, bit 7 set = backwards
    int lightGroup = 0; // bit 1 light
    int functions = 0;  // bit 0 horn (F1..F8)
};

// Slot commands of the command station.
enum SlotCommand : int { SlotRelease = 2, SlotSpeed = 3, SlotDirection = 4, SlotLight = 5, SlotFunctions = 6 };

constexpr int kNoSlot = 255;

class LocoBus {
public:
    virtual ~LocoBus() = default;
    virtual int busValue(int line, int address) const = 0;
    // A ramp step of an SX1 loco: queued with origin 11, stored, echo-locked and shown in the
    // bus monitor.
    virtual void writeRampByte(int address, int value) = 0;
    // A timetable command's loco byte: queued with origin 2, evaluated, stored and echo-locked.
    virtual void writeTimetableByte(int address, int value, int sequence, int line) = 0;
    // A decoupling run's byte: queued with origin 20, stored and echo-locked.
    virtual void writeDecouplingByte(int address, int value) = 0;
    // Appends a command for a slot under the command-station write lock.
    virtual void queueSlotCommand(int code, int slot, int value, int owner) = 0;
    // The slot's values from the current loco table of its half.
    virtual SlotValues slotValues(int slot) const = 0;
    // The slot this desk has logged the loco on (decoder address and format), else kNoSlot.
    virtual int registeredSlot(int decoderAddress, int decoderFormat) const = 0;
    // Queues the log-on of a sequence's loco (no throttle); false when nothing was queued.
    // A refusal is reported back through the sequence registration.
    virtual bool registerLoco(int decoderAddress, int decoderFormat, const std::string &name, int sequence) = 0;
    virtual void setSlotSequence(int slot, int sequence) = 0;
    virtual void setSlotOwner(int slot, int throttle) = 0;
    // The delayed resets of decoupler bits that are due.
    virtual void serveDelayedResets() = 0;
};

// The throttles as the loco control sees them. The throttle windows fill it; every method
// names a throttle 1..2, and 0 means none.
class LocoThrottles {
public:
    virtual ~LocoThrottles() = default;
    // The first used throttle whose loco has this SX1 address.
    virtual int throttleOnAddress(int address) const = 0;
    // The first throttle on this slot; usedOnly: only a used one.
    virtual int throttleOnSlot(int slot, bool usedOnly) const = 0;
    // The first throttle that shows the loco of this name.
    virtual int throttleWithLoco(const std::string &name) const = 0;
    // A ramp moved the throttle's loco to step (shown step, redraw; sx1: the display refreshed).
    virtual void rampStepShown(int throttle, int step, bool sx1) = 0;
    // The throttle's own ramp reached its target: the reference goes, then the reversal phases.
    virtual void throttleRampFinished(int throttle) = 0;
    // A timetable or automatic run took the throttle's ramp over: the reference goes.
    virtual void throttleRampTakenOver(int throttle) = 0;
    // LF: the throttle's target step.
    virtual void setThrottleTarget(int throttle, int step) = 0;
    // LH: the throttle's keys are held off until the tick.
    virtual void holdThrottleKeys(int throttle, int64_t untilMs) = 0;
};

} // namespace automation
