#pragma once

#include "locobase/LocoRecord.h"

#include <vector>

namespace locobase {

// The four locos of the demo's loco database, sorted by name as the loco database
// program keeps them: an SX1 loco with an electric coupling, an SX1 loco whose
// maintenance is due, an SX2 loco and a DCC loco with 28 steps.
std::vector<LocoRecord> demoLocos();

} // namespace locobase
