#pragma once

#include "automation/LocoDrive.h"
#include "automation/EvaluationLocos.h"
#include "opsdesk/WorkerCommand.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace opsdesk {

class DeskCore;
class DeskLocos;

// One on-screen throttle as the worker keeps it.
struct Throttle {
    bool open = false;           // the window is open
    bool used = false;           // a loco is assigned and bound (slot loco: the station gave a slot)
    int address = 0;             // SX1 address or decoder address
    bool direction = false;      // true: backwards
    bool light = false;
    bool horn = false;
    int delay = 10;
    bool delayActive = false;
    int rampId = 0;              // the throttle's own speed ramp, 0 none
    bool redraw = false;
    int reversalPhase = 0;       // 0 none, 1 braking for a direction change, 2 starting again
    int savedStep = 0;
    int requestedStep = 0;
    int shownStep = 0;
    int targetStep = 0;          // set by the timetable's LF
    int maxStep = 0;
    bool pictureShown = false, functionKeysShown = false, speedometerShown = false;
    std::string locoName;
    std::string field;           // the loco field's text the operator chose last
    std::string pictureFile;
    bool coupling = false;
    bool susiFree = false;
    bool whistle = false;        // the loco has a whistle sound that exists
    int slotLoco = 0;            // decoder format of a slot loco; 0 an SX1 loco
    int slot = automation::kNoSlot;
    int decoderFormat = 0;
    int lightGroup = 0;          // 14-step loco: 1 its first light-group command is due, 2 sent
    int64_t slotStopTime = 0;
    int64_t displayHoldOff = 0;
    int64_t keyHoldOff = 0;
    bool halt = false;           // the station reports the emergency halt
    int functions1 = 0, functions2 = 0;
    bool comboEnabled = true;
    std::string title;
};

// What a throttle window shows; the worker sends it whenever it changed something.
struct ThrottleView {
    int throttle = 0;
    std::string title;
    std::string locoName;
    bool used = false;
    bool slotLoco = false;
    int address = 0;
    int decoderFormat = 0;
    int topStep = 31;
    int shownStep = 0;
    bool halt = false;
    std::string kmh = "0.0";
    // The step box and slider follow the shown step (delay active off, or forced).
    bool stepControls = false;
    bool direction = false, light = false, horn = false, coupling = false;
    int functions1 = 0, functions2 = 0;
    bool whistle = false;
    bool pictureEnabled = false;
    bool comboEnabled = true;
    bool susiFree = false;
    bool ramping = false;
    int targetStep = 0;
    int maxStep = 0;
    double factor = 5.79;
    // The throttle's ramp delay: its own, or the loco's when the throttle's is below 2.
    int delay = 0;
    std::string pictureFile;
    std::array<double, 32> speeds{};
    // The window is laid out anew (picture, keys or speedometer changed).
    bool relayout = false;
};

// Where the worker reports the throttles to (the desk's GUI bridge).
class ThrottleSink {
public:
    virtual ~ThrottleSink() = default;
    virtual void throttleChanged(const ThrottleView &view) = 0;
    // The run-time items of the throttle's pop-up menu.
    virtual void throttleRunTimes(int throttle, const std::string &runTime, const std::string &thisRun) = 0;
};

// The two throttles on the worker side: loco assignment and release, the keys, the speed
// ramps of the throttles and what the bus link and the evaluation report of their locos.
// Worker thread only, reached from the GUI by WorkerCommands.
class DeskThrottles final : public automation::LocoThrottles, public automation::ThrottleBusSide {
public:
    DeskThrottles(DeskCore &core, DeskLocos &locos);

    void setSink(ThrottleSink *sink) { m_sink = sink; }
    // The throttle's record (n 1..2; others give a spare record).
    Throttle &record(int n);
    const Throttle &record(int n) const;

    // The throttle commands; false for other codes.
    bool execute(const WorkerCommand &command);
    // Every cycle: the slot stop times that have passed send speed 0.
    void serveSlotStops();
    bool slotStopsPending() const;

    // AssignThrottleLoco: the loco of this name to throttle n (empty: none).
    void AssignThrottleLoco(int n, const std::string &name);
    // After a layout switch rebuilt the address index: the open throttles are bound to their
    // locos' addresses again.
    void rebindAfterLayoutSwitch();
    void ReleaseLocoAddress(int n, bool clearMask);
    // The command station answers again: every open throttle with a slot loco registers anew.
    void RefreshThrottle();
    void HandleLocoFunctionKey(int value, int n, int key);
    void SetThrottleSpeedTarget(int n, int target);
    void StopThrottleRamp(int n);
    void ShowThrottleSpeed(int n, int address, int force, int forceFlags) override;
    // The desk wrote an SX1 loco byte (or its function byte): the throttles on it show it.
    void locoByteWritten(int address);
    void ShowLocoFunctionIndicators(int n) override;
    // WorkerCommand 49: the run times of the throttle's loco.
    void sendRunTimes(int n);

    // ---- LocoThrottles
    int throttleOnAddress(int address) const override;
    int throttleOnSlot(int slot, bool usedOnly) const override;
    int throttleWithLoco(const std::string &name) const override;
    void rampStepShown(int t, int step, bool sx1) override;
    void throttleRampFinished(int t) override;
    void throttleRampTakenOver(int t) override;
    void setThrottleTarget(int t, int step) override;
    void holdThrottleKeys(int t, int64_t untilMs) override;

    // ---- ThrottleBusSide (the evaluation of the loco line)
    bool throttleInUse(int n) const override;
    int throttleLoco(int n) const override;
    void setThrottleChangedByBus(int n) override;

    // ---- the command station's slots
    bool throttleWindowExists(int n) const;
    int throttleSlot(int n) const;
    void assignThrottleSlot(int n, int slot, const std::string &name);
    void setThrottleSlot(int n, int slot);
    void clearThrottleSlot(int n);
    void showSlotValue(int n, int slot, int code, int value, bool halt);
    void showLocoPicture(int n);
    int throttleOfCurrentRamp() const;

    // The conflict of an SX1 loco address with the layout's objects or the other throttle:
    // empty when free, else the text and the object's number.
    struct Conflict {
        std::string text;
        int number = 0;
        bool found() const { return !text.empty(); }
    };
    Conflict addressConflict(int n, int address) const;

private:
    void publish(int n, bool stepControls = false, bool relayout = false);
    void setTitle(int n, const std::string &title);
    void queueSlot(int n, int code, int value);
    void dropQueued(int slot, int code);
    void writeLocoByte(int n, int address, int value, bool susi, bool speedKey);
    void slotKey(Throttle &t, int n, int value, int key);
    void sx1Key(Throttle &t, int n, int value, int key);
    const automation::LocoEntry *loco(const Throttle &t) const;
    bool whistleExists(const std::string &sound) const;
    void setOpen(int n, bool open);
    std::string prefix(int n) const;

    DeskCore &m_core;
    DeskLocos &m_locos;
    ThrottleSink *m_sink = nullptr;
    std::array<Throttle, 3> m_records{};
    Throttle m_spare;
};

} // namespace opsdesk
