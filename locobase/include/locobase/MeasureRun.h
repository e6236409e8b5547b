#pragma once

#include "locobase/LocoForm.h"
#include "locobase/LocoTexts.h"
#include "locobase/MeasureBus.h"
#include "locobase/MeasureSettings.h"
#include "platform/Clock.h"

#include <optional>
#include <string>
#include <vector>

namespace locobase {

// One speed measurement of a loco on the measuring track, as a clocked state machine: step()
// runs on a timer and never waits. The loco laps a closed track with two sensors; each lap is
// timed from the first sensor's bit becoming set to the second one's, one lap per internal
// step from the end index down to the start index. States and their transitions:
//   Idle -> Registering (slot locos) | RampToWarmUp (SX1 locos)
//   Registering -> RampToWarmUp (the station answers with a slot below 16)
//               | AskSlotRetry (four attempts without a slot)
//   AskSlotRetry -> Registering (again) | Finished (given up)
//   RampToWarmUp -> WarmUp -> Approach -> Settle -> ApproachLap -> ApproachPause -> Lap
//   Lap -> LapPause -> Lap (next lower index) | SlowDown (after the start index)
//   SlowDown -> Finished (the loco at 0, its slot released)
// cancel() and windowClosed() lead from every state before SlowDown to SlowDown (or straight
// to Finished while the loco has not been moved), so an abort never leaves the loco running.
class MeasureRun {
public:
    enum class Phase {
        Idle, Registering, AskSlotRetry, RampToWarmUp, WarmUp, Approach, Settle, ApproachLap, ApproachPause,
        Lap, LapPause, SlowDown, Finished
    };
    enum class StartResult { Started, SensorOccupied, RegistrationRefused, Refused };

    struct Plan {
        MeasureSettings settings;
        StepRange range;
        int format = 0;
        int address = 0;
    };
    struct Row {
        int step = 0;    // decoder step
        int index = 0;   // internal step 1..31
        std::string time;
        std::string speed;
    };

    MeasureRun(MeasureBus &bus, const platform::Clock &clock, const LocoTexts &texts)
        : m_bus(bus), m_clock(clock), m_texts(texts)
    {
    }

    // Why a loco at the address (the field's text) cannot be measured on this link: the
    // throttle's refusal; nullopt when it can.
    std::optional<FormProblem> refusal(const std::string &address, int format) const;
    // Switches the track power on when it is off, checks that both sensors are free and
    // starts; nothing moves when a sensor is occupied or the registration is refused. A loco
    // refused by refusal() gets nothing, the track power neither.
    StartResult start(const Plan &plan);
    Phase step();
    // The cancel button: the run ends, the loco is slowed to 0 and its slot released.
    void cancel();
    // The measuring window was closed: as cancel, and the window is not shown again.
    void windowClosed();
    // Ends the run at once (the program ends): the loco gets step 0 and its slot is released.
    void stopNow();
    // The answer to the question after four attempts without a free slot.
    void answerSlotRetry(bool again);

    Phase phase() const { return m_phase; }
    bool active() const { return m_phase != Phase::Idle && m_phase != Phase::Finished; }
    bool aborted() const { return m_aborted; }
    bool closedByWindow() const { return m_windowClosed; }
    const std::vector<Row> &rows() const { return m_rows; }
    const std::string &status() const { return m_status; }
    // The slot the loco was registered on, kNoSlot for none.
    int slot() const { return m_slot; }

private:
    void queueRegistration();
    void beginWarmUpRamp();
    void beginRamp(int from, int to, int64_t upMs, int64_t downMs, Phase phase);
    void beginSlowDown();
    void beginWait(int64_t ms, Phase phase);
    void beginSensorWaits(Phase phase);
    bool stepRamp();
    bool sensorReached(int kind) const;
    void sensorStatus();
    void sendStep(int step);
    int presentStep() const;
    void release();
    void finish();
    int mapStep(int index) const;
    std::string t(int n) const { return m_texts.text(n); }

    MeasureBus &m_bus;
    const platform::Clock &m_clock;
    const LocoTexts &m_texts;
    Plan m_plan;
    float m_factor = 0.0f;
    bool m_bySlot = false;
    Phase m_phase = Phase::Idle;
    std::string m_status;
    std::vector<Row> m_rows;
    bool m_aborted = false;
    bool m_windowClosed = false;

    int m_slot = kNoSlot;
    int m_attempt = 0;
    bool m_retryPause = false;

    std::vector<int> m_ramp;       // steps still to send
    int64_t m_rampInterval = 0;
    int64_t m_due = 0;
    int m_lastSent = -1;           // the step the loco was given last, -1 for none
    int m_warmUp = 0;
    int64_t m_warmUpEnd = 0;
    int64_t m_shownSeconds = -1;

    std::vector<int> m_waits;      // sensor waits still to pass (kinds 1..4)
    int m_index = 0;               // internal step of the lap
    int64_t m_lapStart = 0;
    bool m_downwardApproach = false;
};

} // namespace locobase
