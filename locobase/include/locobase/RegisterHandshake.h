#pragma once

#include "locobase/ThrottleBus.h"
#include "platform/Clock.h"

namespace locobase {

// The station's register handshake over SX addresses 104..106 of bus line 0, as a clocked
// state machine: step() runs on a timer and never waits. A wait that runs out ends it where
// it is; the registers written stay as written. States and their transitions:
//   Idle -> Armed (106 := 32, 104 := 1, 105 := 1)
//   Armed -> Pause (106 bit 5, 104 and 105 bit 0 set; 106 := 160) | TimedOut (1000 ms)
//   Pause -> Taken (after 1000 ms)
//   Taken -> Cleared (106 bit 7 clear; 104 := 0, 105 := 0) | TimedOut (1000 ms)
//   Cleared -> Closing (104 and 105 are 0; 106 := 0) | TimedOut (3000 ms)
//   Closing -> Done (106 is 0) | TimedOut (3000 ms)
class RegisterHandshake {
public:
    enum class State { Idle, Armed, Pause, Taken, Cleared, Closing, Done, TimedOut };

    RegisterHandshake(ThrottleBus &bus, const platform::Clock &clock) : m_bus(bus), m_clock(clock) {}

    // Starts unless it runs already; false when it does.
    bool start();
    // One step; returns the state afterwards.
    State step();
    State state() const { return m_state; }
    bool running() const { return m_state != State::Idle && m_state != State::Done && m_state != State::TimedOut; }

private:
    void enter(State state, int64_t limitMs);
    int value(int address) const { return m_bus.lineZeroValue(address); }

    ThrottleBus &m_bus;
    const platform::Clock &m_clock;
    State m_state = State::Idle;
    int64_t m_deadline = 0;
};

} // namespace locobase
