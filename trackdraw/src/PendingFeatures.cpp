/*
 * Logs each unbuilt feature once; the set insert succeeds only for a new name.
 */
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

} // namespace trackdraw
