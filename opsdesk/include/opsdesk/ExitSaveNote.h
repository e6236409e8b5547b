#pragma once

#include "buslink/OperatingState.h"

#include <functional>
#include <string>

namespace opsdesk {

// What the quit box says about the operating state: the groups the exit writes ([Ende]) and,
// of those, the ones the next start does not read back ([Autoload]); or, with no group
// chosen, that nothing is saved and where to choose it. In the desk's language.
std::string exitSaveNote(const buslink::StateSwitches &atExit, const buslink::StateSwitches &atStart,
                         const std::function<std::string(int)> &uiText);

// What the exit leaves running on the layout.
struct ExitPowerState {
    bool powerOn = false;          // track power is on
    bool powerOffAtExit = false;   // the exit switches the command station off
    bool locoMoving = false;       // a loco of the loco list moves (throttle, client, automatic run)
    bool timetableRunning = false; // the timetable runs and may start a loco at any time
};

// Whether locos may go on moving after the exit, with nobody driving them: the track power
// stays on (it is on and the exit does not switch it off) while a loco moves or the timetable
// runs.
bool locosMayMoveAfterExit(const ExitPowerState &state);

// What the quit box says about it: when locos may go on moving, that they do and where to
// switch the power off at exit. Empty otherwise.
std::string exitPowerNote(const ExitPowerState &state, const std::function<std::string(int)> &uiText);

} // namespace opsdesk
