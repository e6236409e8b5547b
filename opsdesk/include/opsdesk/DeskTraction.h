#pragma once

#include "automation/LocoList.h"
#include "buslink/TractionSets.h"
#include "opsdesk/DeskPreferences.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace opsdesk {

using TractionRecords = std::array<DeskPreferences::TractionSet, 9>;   // sets 1..8

// The desk's multiple-traction records as the bus evaluation applies them.
buslink::TractionSets::Sets evaluatedTractionSets(const TractionRecords &records);

// A loco named in a set that the set cannot drive.
struct TractionLeftOut {
    int set = 0;    // 1..8
    int loco = 0;   // 0 the lead loco, 1..3 locos 2..4
    std::string name;
};

// A set drives its locos through their SX1 bytes on the loco line: a loco of the list without
// an SX1 address (an SX2, DCC or Motorola loco) cannot lead or follow. Takes every such loco
// out of the records and tells which ones; names not in the list stay (they are skipped when
// the set is applied).
std::vector<TractionLeftOut> leaveOutLocosWithoutSxByte(TractionRecords &records, const automation::LocoList &locos);

// "Set n: <loco> has no SX1 address and is left out ..." in the desk's language.
std::string tractionLeftOutText(const TractionLeftOut &leftOut, const std::function<std::string(int)> &uiText);

} // namespace opsdesk
