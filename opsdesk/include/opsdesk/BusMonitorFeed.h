#pragma once

#include "buslink/BusTables.h"

#include <cstdint>

namespace opsdesk {

// Where the desk's event loop hands the changed bus bytes until the SX monitor window
// exists: it counts them and says once, on the standard error, that nothing shows them yet.
class BusMonitorNotBuilt final : public buslink::BusChangeConsumer {
public:
    void showBusChange(const buslink::BusChange &change) override;
    void busChangesDropped(uint64_t count) override;

    uint64_t changesTaken() const { return m_taken; }
    uint64_t changesDropped() const { return m_dropped; }

private:
    void noteOnce();

    uint64_t m_taken = 0;
    uint64_t m_dropped = 0;
    bool m_noted = false;
};

} // namespace opsdesk
