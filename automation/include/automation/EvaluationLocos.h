#pragma once

#include "automation/AutoDrives.h"
#include "automation/LocoList.h"
#include "automation/SpeedRamps.h"
#include "buslink/EvaluationHosts.h"

// The loco list, the speed ramps and the automatic runs as the bus evaluation and the routes
// see them. The throttle side is the throttle windows' own.
namespace automation {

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
};

} // namespace automation
