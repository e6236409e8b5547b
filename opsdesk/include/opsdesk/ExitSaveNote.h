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

} // namespace opsdesk
