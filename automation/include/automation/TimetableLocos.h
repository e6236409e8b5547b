#pragma once

#include "automation/AutoDrives.h"
#include "automation/LocoDrive.h"
#include "automation/SpeedRamps.h"
#include "automation/TimetableLogLines.h"
#include "automation/TimetableRunner.h"
#include "buslink/ObjectWords.h"
#include "platform/Clock.h"

#include <string>

namespace diagram {
class Layout;
}

// The timetable's loco commands (group L), its loco-name commands (group O), the log-on of
// the sequences' locos at the command station and the sequences' stop times. Worker thread.
namespace automation {

class LocoList;
struct LocoEntry;

// What the loco commands need of the desk besides the bus and the throttles.
class LocoCommandServices {
public:
    virtual ~LocoCommandServices() = default;
    virtual std::string uiText(int number) const = 0;
    virtual void writeOperationLog(const std::string &text) = 0;
    virtual const diagram::Layout *layout() const = 0;
    // The object log follows the loco of this name ("Lok").
    virtual bool objectLogFollowsLoco(const std::string &name) const = 0;
    // A line of the object protocol: shown in the desk's language, filed in German.
    virtual void logObjectEvent(const buslink::TraceText &text) = 0;
    virtual bool soundAvailable() const = 0;
    // The loco's whistle sound file, played once as sound 1.
    virtual void playWhistle(const std::string &file) = 0;
    // [TimerJustage] L-Delay, added to every delay taken from a loco's defaults.
    virtual int locoDelaySetting() const = 0;
    // OT: the loco-name entry window for the sequence (a queued call to the GUI).
    virtual void openLocoNameWindow(int sequence) = 0;
};

class TimetableLocos final : public SequenceLocoRegistry, public TimetableLocoCommands {
public:
    struct Parts {
        TimetableModel &model;
        LocoList &locos;
        LocoBus &bus;
        LocoThrottles &throttles;
        SpeedRamps &ramps;
        AutoDrives &autoDrives;
        LocoCommandServices &services;
        platform::Clock &clock;
    };
    explicit TimetableLocos(Parts parts);

    // ---- SequenceLocoRegistry
    int RegisterSequenceLoco(int sequence, int decoderAddress, const std::string &name) override;
    SlotValues slotValues(int slot) const override { return m_bus.slotValues(slot); }

    // ---- TimetableLocoCommands
    void ExecuteLocoCommand(Step &step) override;
    void ExecuteLocoNameCommand(Step &step) override;
    void timetableSwitchedOff() override { m_ramps.removeUnownedRamps(); }

    // Releases the sequence's slot (command 2) and forgets it.
    void ReleaseSequenceSlot(int sequence);
    // The first throttle on the sequence's slot, used or not; 0 when none.
    int FindThrottleOnSequenceSlot(int sequence) const;

    // The command station's answers to a sequence's log-on.
    void sequenceLoggedOn(int sequence, int slot);
    void sequenceLogOnRefused(int sequence);
    bool logOnPending(int sequence) const;

    // The worker's slot time-out step: speed 0 to the slot of every sequence whose stop
    // time has passed.
    void RunSlotTimeouts();

    // Whether a sequence drives its loco on that slot.
    bool sequenceOnSlot(int slot) const;
    // A timetable was loaded: the waiting for the operator's loco name ends.
    void timetableLoaded();
    // The operator's entry in the loco-name window (WorkerCommand 59).
    void locoNameEntered(int sequence, const std::string &name);
    // The sequence waiting for the operator's entry, 0 when none.
    int keyboardSequence() const { return m_keyboardSequence; }

private:
    bool validSequence(int s) const { return s >= 1 && s <= kSequenceCount; }
    void releaseCommand(Step &step, const std::string &name);
    int speedDelay(const LocoEntry &loco, int given, int least) const;
    void objectLog(const std::string &name, int s, int pc, const buslink::TraceText &text);
    // A fixed word of an object-log line: the desk's language shown, German filed.
    buslink::TraceText word(const buslink::TraceWord &fixed) const;
    std::string lineTag(int s, int pc) const;
    TextByNumber texts() const
    {
        return [this](int n) { return m_services.uiText(n); };
    }
    void renameStep(Step &step);

    TimetableModel &m_model;
    LocoList &m_locos;
    LocoBus &m_bus;
    LocoThrottles &m_throttles;
    SpeedRamps &m_ramps;
    AutoDrives &m_autoDrives;
    LocoCommandServices &m_services;
    platform::Clock &m_clock;
    int m_keyboardSequence = 0;
};

} // namespace automation
