#pragma once

// Worker threads and the end of the process. exit() destroys the static objects (the system
// clock, the runtime's and the libraries' own) while the program's objects and its threads stay
// as they are; a library may call it at any time (Qt does when its X connection breaks), and a
// worker thread still running would then use destroyed objects. A thread whose owner arms an
// ExitStop is stopped and joined by exit() before any static object that existed when it was
// armed is destroyed.
#include <cstdint>
#include <functional>

namespace platform {

class ExitStop {
public:
    ExitStop() = default;
    ~ExitStop() { disarm(); }
    ExitStop(const ExitStop &) = delete;
    ExitStop &operator=(const ExitStop &) = delete;

    // stop ends the thread and joins it; exit() calls it (in the thread that called exit())
    // unless disarm() came first. Arming again replaces the stop.
    void arm(std::function<void()> stop);
    // The thread has been joined by its owner: exit() has nothing to do for it. Safe to call
    // from within stop while exit() runs it.
    void disarm();

private:
    uint64_t m_id = 0;
};

} // namespace platform
