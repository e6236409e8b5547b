#pragma once

#include "automation/AutoDrives.h"
#include "automation/LocoList.h"
#include "automation/SpeedRamps.h"
#include "buslink/EvaluationHosts.h"

// The loco list, the speed ramps and the automatic runs as the bus evaluation and the routes
// see them. The throttle side is the throttle windows' own.
namespace automation {

// The throttles as the evaluation of the loco line sees them (the desk's throttles).
class ThrottleBusSide {
public:
    virtual ~ThrottleBusSide() = default;
    virtual bool throttleInUse(int throttle) const = 0;
    virtual int throttleLoco(int throttle) const = 0;
    virtual void setThrottleChangedByBus(int throttle) = 0;
    virtual void ShowThrottleSpeed(int throttle, int address, int force, int forceFlags) = 0;
    virtual void ShowLocoFunctionIndicators(int throttle) = 0;
};

class EvaluationLocos : public buslink::LocoControl {
public:
    EvaluationLocos(LocoList &locos, SpeedRamps &ramps, AutoDrives &autoDrives, LocoBus &bus)
        : m_locos(locos), m_ramps(ramps), m_autoDrives(autoDrives), m_bus(bus)
    {
    }

    int locoCount() const override { return m_locos.locoCount(); }
    buslink::LocoView *loco(int position) override { return m_locos.loco(position); }
    std::string LocoNameByAddress(int address) const override { return m_locos.LocoNameByAddress(address); }
    int SpeedToStep(double kmh, const std::array<double, 32> &table) const override
    {
        return m_locos.SpeedToStep(kmh, table);
    }
    std::vector<buslink::AutoDriveView> autoDrives() const override { return m_autoDrives.views(); }

    // The throttles the loco line's bytes are shown in.
    void setThrottles(ThrottleBusSide *throttles) { m_throttles = throttles; }
    bool throttleInUse(int throttle) const override { return m_throttles && m_throttles->throttleInUse(throttle); }
    int throttleLoco(int throttle) const override { return m_throttles ? m_throttles->throttleLoco(throttle) : -1; }
    void setThrottleChangedByBus(int throttle) override
    {
        if (m_throttles)
            m_throttles->setThrottleChangedByBus(throttle);
    }
    void ShowThrottleSpeed(int throttle, int address, int force, int forceFlags) override
    {
        if (m_throttles)
            m_throttles->ShowThrottleSpeed(throttle, address, force, forceFlags);
    }
    void ShowLocoFunctionIndicators(int throttle) override
    {
        if (m_throttles)
            m_throttles->ShowLocoFunctionIndicators(throttle);
    }

    int locoAddress(int position) const override
    {
        if (position < 0 || position >= m_locos.locoCount())
            return -1;
        return locoBusAddress(m_locos.entries()[size_t(position)]);
    }

    // The loco's ramp: its SX1 address, or its decoder address and the slot it is logged on.
    void SetLocoSpeedTarget(int position, int address, int step, int delay) override
    {
        const LocoEntry *entry = position >= 0 && position < m_locos.locoCount() ? &m_locos.entries()[size_t(position)]
                                                                                 : nullptr;
        if (!entry || entry->decoderFormat == 0) {
            m_ramps.SetLocoSpeedTarget(address, step, delay, kNoSlot, 0);
            return;
        }
        m_ramps.SetLocoSpeedTarget(entry->decoderAddress, step, delay,
                                   m_bus.registeredSlot(entry->decoderAddress, entry->decoderFormat),
                                   entry->decoderFormat);
    }

private:
    LocoList &m_locos;
    SpeedRamps &m_ramps;
    AutoDrives &m_autoDrives;
    LocoBus &m_bus;
    ThrottleBusSide *m_throttles = nullptr;
};

} // namespace automation
