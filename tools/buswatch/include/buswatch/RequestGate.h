#pragma once

#include "buswatch/LinkState.h"

#include <deque>

namespace buswatch {

// The window's way to the link thread's requests. A panel request is set at once when the
// link mutex is free and otherwise waits in a side list that the window applies later.
class RequestGate {
public:
    explicit RequestGate(LinkState &state) : m_state(state) {}

    // The request rule; true when the request was set at once.
    bool make(const PanelCommand &command);
    // Sets the request, waiting for the mutex.
    void makeBlocking(const PanelCommand &command);
    // Applies the oldest waiting request under the mutex; false when none waits.
    bool applyFirstPending();
    size_t pendingCount() const { return m_pending.size(); }
    // Whether the link thread has taken the request; false also while the mutex is busy.
    bool taken(const PanelCommand &command);
    // A bus request of the main window; false when the mutex is busy (the caller tries again).
    bool tryBusRequest(const BusRequest &request);

private:
    LinkState &m_state;
    std::deque<PanelCommand> m_pending;
};

} // namespace buswatch
