#pragma once

#include "automation/AutoDrives.h"
#include "automation/EvaluationLocos.h"
#include "automation/SpeedRamps.h"
#include "automation/TimetableLocos.h"
#include "buslink/InterlockingGate.h"
#include "buslink/LinkHosts.h"
#include "opsdesk/DeskThrottles.h"
#include "opsdesk/WorkerCommand.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace opsdesk {

class DeskCore;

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
    // The two throttles' worker side.
    DeskThrottles &throttles() { return *m_throttles; }

    // WorkerCommands 43 (automatic run from the desk), 59 (loco-name entry) and the throttles';
    // false for others.
    bool execute(const WorkerCommand &command);

    // A loco byte of line 0 from the desk, or the worker's raw byte (buslink::writeLineByte as
    // who): a refusal of the gate is logged and the byte keeps its value.
    void writeLocoLineByte(const buslink::BusWrite &write, const buslink::GateRequester &who, buslink::LineByte how);

    // Whether a loco of the loco list moves, by its speed as the desk last saw it on the bus:
    // an SX1 loco's byte, or the slot this desk logged a slot loco on.
    bool anyLocoMoving() const;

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
    void acknowledgeRefusal(int route) override;
    int routeTargetBlock(int route) const override;
    std::string routeRequester(int route) const override;
    bool requestRoute(int route, bool activate, const std::string &loco) override;
    bool blockOccupied(int block) const override;
    void writeOperationLog(const std::string &text) override;
    automation::AutoDriveSettings autoDriveSettings() const override;

    // ---- LocoCommandServices
    std::string uiText(int number) const override;
    const diagram::Layout *layout() const override;
    bool objectLogFollowsLoco(const std::string &name) const override;
    void logObjectEvent(const buslink::TraceText &text) override;
    bool soundAvailable() const override;
    void playWhistle(const std::string &file) override;
    int locoDelaySetting() const override;
    void openLocoNameWindow(int sequence) override;

    // ---- LocoSlotHost: the sequences' log-ons and the throttles' slots
    bool sequenceLogOnPending(int sequence) const override;
    void sequenceLoggedOn(int sequence, int slot) override;
    void sequenceLogOnRefused(int sequence) override;
    bool throttleWindowExists(int throttle) const override;
    bool throttleActive(int throttle) const override;
    int throttleSlot(int throttle) const override;
    void assignThrottleSlot(int throttle, int slot, const std::string &locoName) override;
    void setThrottleSlot(int throttle, int slot) override;
    void clearThrottleSlot(int throttle) override;
    void showSlotValue(int throttle, int slot, int code, int value, bool emergencyHalt) override;
    void showLocoPicture(int throttle) override;
    void refreshThrottles() override;
    int throttleOfCurrentRamp() const override;

private:
    DeskCore &m_core;
    std::unique_ptr<DeskThrottles> m_throttles;
    std::unique_ptr<automation::SpeedRamps> m_ramps;
    std::unique_ptr<automation::AutoDrives> m_autoDrives;
    std::unique_ptr<automation::TimetableLocos> m_timetableLocos;
    std::unique_ptr<automation::EvaluationLocos> m_evaluationLocos;
};

} // namespace opsdesk
