#pragma once

#include "automation/AutoDrives.h"
#include "automation/EvaluationLocos.h"
#include "automation/SpeedRamps.h"
#include "automation/TimetableLocos.h"
#include "buslink/LinkHosts.h"
#include "opsdesk/WorkerCommand.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace opsdesk {

class DeskCore;

// Stands in until the desk has its throttle windows: no throttle is in use, and a throttle
// operation says once in the operation log that there are none yet.
class ThrottlesNotBuilt final : public automation::LocoThrottles {
public:
    explicit ThrottlesNotBuilt(std::function<void(const std::string &)> log) : m_log(std::move(log)) {}
    int throttleOnAddress(int) const override { return 0; }
    int throttleOnSlot(int, bool) const override { return 0; }
    int throttleWithLoco(const std::string &) const override { return 0; }
    void rampStepShown(int, int, bool) override { tell(); }
    void throttleRampFinished(int) override { tell(); }
    void throttleRampTakenOver(int) override { tell(); }
    void setThrottleTarget(int, int) override { tell(); }
    void holdThrottleKeys(int, int64_t) override { tell(); }

private:
    void tell()
    {
        if (!m_told.exchange(true))
            m_log("Regler sind noch nicht eingebaut: die Regler-Seite der Lok-Steuerung bleibt ohne Wirkung");
    }
    std::function<void(const std::string &)> m_log;
    std::atomic<bool> m_told{false};
};

// The desk's loco control: speed ramps, automatic runs, the timetable's loco commands and the
// log-on of the sequences' locos, on the desk's bus link, layout and routes (worker thread).
class DeskLocos final : public automation::LocoBus,
                        public automation::AutoDriveHost,
                        public automation::LocoCommandServices,
                        public buslink::LocoSlotHost {
public:
    explicit DeskLocos(DeskCore &core);
    ~DeskLocos() override;

    automation::SpeedRamps &ramps() { return *m_ramps; }
    automation::AutoDrives &autoDrives() { return *m_autoDrives; }
    automation::TimetableLocos &timetableLocos() { return *m_timetableLocos; }
    automation::EvaluationLocos &evaluationLocos() { return *m_evaluationLocos; }
    // The throttle windows take the stand-in's place (nullptr restores it).
    void setThrottles(automation::LocoThrottles *throttles);

    // WorkerCommands 43 (automatic run from the desk) and 59 (loco-name entry); false for others.
    bool execute(const WorkerCommand &command);

    // ---- LocoBus
    int busValue(int line, int address) const override;
    void writeRampByte(int address, int value) override;
    void writeTimetableByte(int address, int value, int sequence, int line) override;
    void writeDecouplingByte(int address, int value) override;
    void queueSlotCommand(int code, int slot, int value, int owner) override;
    automation::SlotValues slotValues(int slot) const override;
    int registeredSlot(int decoderAddress, int decoderFormat) const override;
    bool registerLoco(int decoderAddress, int decoderFormat, const std::string &name, int sequence) override;
    void setSlotSequence(int slot, int sequence) override;
    void setSlotOwner(int slot, int throttle) override;
    void serveDelayedResets() override;

    // ---- AutoDriveHost
    int routeState(int route) const override;
    void setRouteState(int route, int state) override;
    int routeTargetBlock(int route) const override;
    void requestRoute(int route, bool activate, const std::string &loco) override;
    bool blockOccupied(int block) const override;
    void writeOperationLog(const std::string &text) override;
    automation::AutoDriveSettings autoDriveSettings() const override;

    // ---- LocoCommandServices
    std::string uiText(int number) const override;
    const diagram::Layout *layout() const override;
    bool objectLogFollowsLoco(const std::string &name) const override;
    void logObjectEvent(const std::string &text) override;
    bool soundAvailable() const override;
    void playWhistle(const std::string &file) override;
    int locoDelaySetting() const override;
    void openLocoNameWindow(int sequence) override;

    // ---- LocoSlotHost: the sequences' log-ons
    bool sequenceLogOnPending(int sequence) const override;
    void sequenceLoggedOn(int sequence, int slot) override;
    void sequenceLogOnRefused(int sequence) override;

private:
    class Throttles;
    DeskCore &m_core;
    ThrottlesNotBuilt m_throttlesNotBuilt;
    std::unique_ptr<Throttles> m_throttles;
    std::unique_ptr<automation::SpeedRamps> m_ramps;
    std::unique_ptr<automation::AutoDrives> m_autoDrives;
    std::unique_ptr<automation::TimetableLocos> m_timetableLocos;
    std::unique_ptr<automation::EvaluationLocos> m_evaluationLocos;
};

} // namespace opsdesk
