#pragma once

#include "automation/LocoDrive.h"
#include "platform/Clock.h"

#include <cstdint>
#include <string>
#include <vector>

// Speed ramps: every speed change of a loco becomes a ramp that the worker moves one step at
// a time towards its target; the same step runs the decoupling runs and the delayed resets
// of decoupler bits. Worker thread only.
namespace automation {

struct SpeedRamp {
    int id = 0;            // a throttle keeps its ramp by this id
    int64_t dueTick = 0;   // 0: acts at once
    int delay = 0;         // 0..127; an SX1 ramp stores at least 2
    int address = 0;       // SX1 address, or decoder address of a slot loco
    int target = 0;        // SX1 0..31, slot loco 0..127
    int throttle = 0;      // 1..2 when a throttle owns the ramp
    int slot = kNoSlot;    // 0..31; above: looked up by address whenever the ramp is due
    int decoderFormat = 0; // 0 SX1, else a slot loco
};

// The fixed push-and-pull manoeuvre of an SX1 loco with an electric coupler.
struct DecouplingRun {
    std::string locoName;
    int address = 0;
    int value = 0;          // the byte as the run last wrote it
    int state = 1;          // 1..17
    int64_t dueTick = 0;
    bool byTimetable = false;   // kept in state 17 until the timetable has seen its end
};

class SpeedRamps {
public:
    SpeedRamps(LocoBus &bus, LocoThrottles &throttles, platform::Clock &clock);

    // One ramp per address: an existing one takes the new target and delay and belongs to no
    // throttle any more (its timing, slot and format stay); else a new ramp, due at once.
    void SetLocoSpeedTarget(int address, int target, int delay, int slot, int decoderFormat);
    // One pass over the ramps, the decoupling runs and the delayed resets.
    void RunSpeedRamps();
    // Every ramp of the address ends (a halted loco starts anew).
    void removeRampsOf(int address);
    // The timetable went off: the ramps no throttle owns end.
    void removeUnownedRamps();
    // A throttle's own ramp, replacing the ramps of its address; its id.
    int startThrottleRamp(int address, int target, int delay, int throttle, int slot, int decoderFormat);
    // The ramp of this id, nullptr when it ended.
    SpeedRamp *ramp(int id);

    const std::vector<SpeedRamp> &ramps() const { return m_ramps; }
    const std::vector<DecouplingRun> &decouplingRuns() const { return m_runs; }

    // The timetable's decouple command: the run of a loco, a new run, the end of a run.
    const DecouplingRun *decouplingRun(const std::string &locoName) const;
    void startDecouplingRun(const std::string &locoName, int address, int value, bool byTimetable);
    void removeDecouplingRun(const std::string &locoName);

    static constexpr int kFinalDecouplingState = 17;

private:
    int appendRamp(int address, int target, int delay, int throttle, int slot, int decoderFormat);
    // False when the pass ends here (a slot loco whose slot is not known yet).
    bool stepRamp(size_t index, int64_t now, bool &erased);
    void stepDecouplingRuns(int64_t now);

    LocoBus &m_bus;
    LocoThrottles &m_throttles;
    platform::Clock &m_clock;
    std::vector<SpeedRamp> m_ramps;
    std::vector<DecouplingRun> m_runs;
    int m_nextId = 1;
};

} // namespace automation
