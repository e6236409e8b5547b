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

// What the quit box says about the locos: while the timetable runs and the track power stays
// on at exit (it is on and the exit does not switch it off), they go on moving with nobody
// driving them; the note says so and names the setting that switches the power off at exit.
// Empty otherwise.
std::string exitPowerNote(bool timetableRunning, bool powerOn, bool powerOffAtExit,
                          const std::function<std::string(int)> &uiText);

} // namespace opsdesk
