#pragma once

#include "buslink/TractionSets.h"
#include "opsdesk/DeskPreferences.h"

#include <array>

namespace opsdesk {

using TractionRecords = std::array<DeskPreferences::TractionSet, 9>;   // sets 1..8

// The desk's multiple-traction records as the bus evaluation applies them.
buslink::TractionSets::Sets evaluatedTractionSets(const TractionRecords &records);

} // namespace opsdesk
