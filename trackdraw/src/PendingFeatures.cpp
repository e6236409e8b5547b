#include "trackdraw/PendingFeatures.h"

namespace trackdraw {

void PendingFeatures::notBuilt(const std::string &feature)
{
    if (m_noted.insert(feature).second)
        m_log.log(feature + " is not built yet.");
}

void PendingFeatures::commandNotBuilt(int id)
{
    notBuilt("Command " + std::to_string(id));
}

void EditorBusLink::start()
{
    m_pending.notBuilt("The editor's bus link");
}

void EditorBusLink::stop()
{
    m_pending.notBuilt("The editor's bus link");
}

std::array<bool, 8> EditorBusLink::probePorts()
{
    m_pending.notBuilt("The editor's port probe");
    return {};
}

} // namespace trackdraw
