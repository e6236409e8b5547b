#pragma once

#include "buslink/RouteRunner.h"

#include "diagram/Layout.h"

#include <functional>
#include <string>

// The safety rules of the interlocking as one check that tests call after any step:
// - a route whose check passed and that is being set or is set (states 3..6) holds everything
//   it names for its requester, unless it let it go behind the train (a block the train was
//   seen in, with the turnouts and signal in it);
// - every turnout a set route names stays in the position the route set until the route
//   releases it;
// - a block a route holds is held for that route's requester;
// - no signal shows HP1 or HP2 while a block it guards is occupied, unless the caller says
//   the signal may (another controller put it there on the bus, or the train entered the
//   block after the signal was set).
namespace buslink {

// Whether the signal may show proceed over its occupied block.
using ProceedOverOccupied = std::function<bool(int signal)>;

// One line per broken rule; empty when every rule holds.
std::string checkInterlocking(const diagram::Layout &layout, const RouteRunner &routes,
                              const ProceedOverOccupied &allowed = {});

// While automatic signals are on, every signal that guards an occupied block shows stop (a
// block may have several such signals): neither HP1 nor HP2 (SH1, the shunting aspect, may let
// a move into the occupied track), in its record and, when busByte is given, by its bits on
// the bus (busByte(line, address)). A signal another controller wrote is exempt
// (writtenByOther); unlike checkInterlocking, a signal the train passed is not. One line per
// signal that shows proceed; empty when none does.
struct GuardedSignalsCheck {
    bool autoSignals = false;
    std::function<bool(int signal)> writtenByOther;
    std::function<int(int line, int address)> busByte;
};
std::string checkGuardedSignalsStop(const diagram::Layout &layout, const GuardedSignalsCheck &check);

} // namespace buslink
