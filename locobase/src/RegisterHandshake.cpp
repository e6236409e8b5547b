#include "locobase/RegisterHandshake.h"

namespace locobase {

void RegisterHandshake::enter(State state, int64_t limitMs)
{
    m_state = state;
    m_deadline = m_clock.nowMs() + limitMs;
}

bool RegisterHandshake::start()
{
    if (running())
        return false;
    m_bus.writeLineZero(106, 32, false);
    m_bus.writeLineZero(104, 1, false);
    m_bus.writeLineZero(105, 1, false);
    enter(State::Armed, 1000);
    return true;
}

RegisterHandshake::State RegisterHandshake::step()
{
    if (!running())
        return m_state;
    const bool late = m_clock.nowMs() >= m_deadline;
    switch (m_state) {
    case State::Armed:
        if ((value(106) & 32) && (value(104) & 1) && (value(105) & 1)) {
            // 160 keeps bit 32 and adds 128; the Taken state waits for that 128 to be cleared.
            m_bus.writeLineZero(106, 160, false);
            enter(State::Pause, 1000);
        } else if (late) {
            m_state = State::TimedOut;
        }
        break;
    case State::Pause:
        // Nothing is checked on the lines here: the deadline is the pause itself, so reaching it
        // means progress and not a timeout.
        if (late)
            enter(State::Taken, 1000);
        break;
    case State::Taken:
        if (!(value(106) & 128)) {
            m_bus.writeLineZero(104, 0, false);
            m_bus.writeLineZero(105, 0, false);
            enter(State::Cleared, 3000);
        } else if (late) {
            m_state = State::TimedOut;
        }
        break;
    case State::Cleared:
        if (value(104) == 0 && value(105) == 0) {
            m_bus.writeLineZero(106, 0, false);
            enter(State::Closing, 3000);
        } else if (late) {
            m_state = State::TimedOut;
        }
        break;
    case State::Closing:
        if (value(106) == 0)
            m_state = State::Done;
        else if (late)
            m_state = State::TimedOut;
        break;
    default:
        break;
    }
    return m_state;
}

} // namespace locobase
