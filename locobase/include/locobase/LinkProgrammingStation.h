#pragma once

#include "locobase/LocoLink.h"
#include "locobase/ProgrammingStation.h"

namespace locobase {

// The programming registers over the program's bus link: writes to bus line 0 in the order
// given, values from the bus image, main-track writes on the station's own queue.
class LinkProgrammingStation final : public ProgrammingStation {
public:
    explicit LinkProgrammingStation(LocoLink &link) : m_link(link) {}

    int registerValue(int address) const override { return m_link.lineZeroValue(address); }
    void writeRegisters(const std::vector<std::pair<int, int>> &writes) override
    {
        for (const auto &[address, value] : writes)
            m_link.writeLineZero(address, value & 0xFF, false);
    }
    void setFrameTimeout(int ms) override { m_link.bus().setStationTimeout(ms); }
    bool answering() const override { return m_link.linkAnswering(); }
    void queueMainTrackWrite(const MainTrackWrite &bytes) override { m_link.queueAddressChange(bytes); }

private:
    LocoLink &m_link;
};

} // namespace locobase
