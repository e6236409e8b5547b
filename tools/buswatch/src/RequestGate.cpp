/*
 * Hands panel commands to the link through the requests guarded by linkMutex. With the mutex busy,
 * make parks the command in m_pending instead of waiting, and applyFirstPending later moves one
 * parked command over, oldest first. m_pending is touched outside the mutex, so these calls belong
 * on one thread.
 */
#include "buswatch/RequestGate.h"

namespace buswatch {

bool RequestGate::make(const PanelCommand &command)
{
    std::unique_lock<std::mutex> lock(m_state.linkMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        m_pending.push_back(command);
        return false;
    }
    applyPanelCommand(m_state.requests, command);
    return true;
}

void RequestGate::makeBlocking(const PanelCommand &command)
{
    std::lock_guard<std::mutex> lock(m_state.linkMutex);
    applyPanelCommand(m_state.requests, command);
}

bool RequestGate::applyFirstPending()
{
    if (m_pending.empty())
        return false;
    std::lock_guard<std::mutex> lock(m_state.linkMutex);
    applyPanelCommand(m_state.requests, m_pending.front());
    m_pending.pop_front();
    return true;
}

bool RequestGate::taken(const PanelCommand &command)
{
    std::unique_lock<std::mutex> lock(m_state.linkMutex, std::try_to_lock);
    // False can also mean that the mutex was busy.
    return lock.owns_lock() && panelCommandTaken(m_state.requests, command);
}

bool RequestGate::tryBusRequest(const BusRequest &request)
{
    std::unique_lock<std::mutex> lock(m_state.linkMutex, std::try_to_lock);
    // Unlike in make, nothing is parked; the caller must repeat the request.
    if (!lock.owns_lock())
        return false;
    m_state.requests.bus = request;
    m_state.requests.bus.set = true;
    return true;
}

} // namespace buswatch
