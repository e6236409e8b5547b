/*
 * Counts the bus changes taken and those reported as dropped without showing them, and writes a
 * single notice to stderr at the first report of either kind.
 */
#include "opsdesk/BusMonitorFeed.h"

#include <cstdio>

namespace opsdesk {

void BusMonitorNotBuilt::noteOnce()
{
    if (m_noted)
        return;
    m_noted = true;
    std::fputs("opsdesk: the SX monitor window is not built yet; changed bus bytes are taken and not shown\n",
               stderr);
}

void BusMonitorNotBuilt::showBusChange(const buslink::BusChange &)
{
    noteOnce();
    ++m_taken;
}

void BusMonitorNotBuilt::busChangesDropped(uint64_t count)
{
    noteOnce();
    m_dropped += count;
}

} // namespace opsdesk
