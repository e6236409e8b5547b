#pragma once

#include "locobase/LocoRecord.h"
#include "locobase/LocoTexts.h"

#include <array>
#include <string>
#include <vector>

// The overview list of all locos: one row of eleven texts per loco, the maintenance mark,
// the filler rows and the sort of each column.
namespace locobase {

constexpr int kOverviewColumns = 12;    // the last one stays empty
constexpr int kOverviewMinimumRows = 18;

struct OverviewRow {
    std::array<std::string, kOverviewColumns> cells;
    bool maintenanceDue = false;   // columns 8 and 9 in red
    bool filler = false;           // an empty row that pads a short list
};

// A loco's speeds count as measured when internal steps 1, 2, 3, 30 and 31 are above 0.
bool speedsMeasured(const LocoRecord &loco);
// The run time since the last maintenance has reached the interval (both above 0).
bool overviewMaintenanceDue(const LocoRecord &loco);
// The run time since the last maintenance in whole minutes.
int64_t runMinutes(const LocoRecord &loco);
// The era text: the number when above 0, else empty.
std::string eraText(const LocoRecord &loco);

OverviewRow overviewRow(const LocoRecord &loco, const LocoTexts &texts);
// One row per loco in list order, then empty rows up to 18 when there are fewer than 17 locos.
std::vector<OverviewRow> overviewRows(const std::vector<LocoRecord> &locos, const LocoTexts &texts);

// Whether a column has a sort key (0..9).
bool overviewColumnSorts(int column);
// Ascending order of a column's key: texts without regard to case, numbers as numbers.
bool overviewLess(int column, const LocoRecord &a, const LocoRecord &b);

} // namespace locobase
