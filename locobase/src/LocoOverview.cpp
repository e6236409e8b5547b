/*
 * Turns loco records into the text rows of an overview table and supplies the comparison for
 * sorting it. The column numbers in overviewLess follow the order of the cells in overviewRow, so
 * the two must change together. Sorting works on the records and not on the finished cells.
 */
#include "locobase/LocoOverview.h"

#include "common/Cp1252.h"
#include "common/Val.h"
#include "locobase/DecoderFormats.h"

namespace locobase {

namespace {

constexpr int kTextYes = 157, kTextNo = 158;

int64_t sxAddress(const LocoRecord &loco)
{
    return common::Val(loco.sxAddressText);
}

bool textLess(const std::string &a, const std::string &b)
{
    return common::upperCase(a) < common::upperCase(b);
}

} // namespace

bool speedsMeasured(const LocoRecord &loco)
{
    // Steps count from 1, the array from 0. The negated test also rejects a speed that is not a
    // number.
    for (int step : {1, 2, 3, 30, 31})
        if (!(loco.speeds[size_t(step - 1)] > 0.0f))
            return false;
    return true;
}

int64_t runMinutes(const LocoRecord &loco)
{
    return int64_t(loco.runTimeSinceMaintenance / 60);
}

// Compares whole minutes: with an interval of 10, 599 s is not yet due and 600 s is.
bool overviewMaintenanceDue(const LocoRecord &loco)
{
    return loco.maintenanceInterval > 0 && loco.runTimeSinceMaintenance > 0 &&
           runMinutes(loco) >= loco.maintenanceInterval;
}

std::string eraText(const LocoRecord &loco)
{
    return loco.value169 > 0 ? std::to_string(loco.value169) : std::string();
}

OverviewRow overviewRow(const LocoRecord &loco, const LocoTexts &texts)
{
    OverviewRow row;
    row.cells = {loco.name,
                 loco.text119,
                 eraText(loco),
                 std::to_string(sxAddress(loco)),
                 std::to_string(loco.decoderAddress),
                 texts.formatName(loco.decoderFormat),
                 loco.text14,
                 std::to_string(loco.defaultDelay),
                 std::to_string(runMinutes(loco)),
                 std::to_string(loco.maintenanceInterval),
                 texts.text(speedsMeasured(loco) ? kTextYes : kTextNo),
                 std::string()};
    row.maintenanceDue = overviewMaintenanceDue(loco);
    return row;
}

std::vector<OverviewRow> overviewRows(const std::vector<LocoRecord> &locos, const LocoTexts &texts)
{
    std::vector<OverviewRow> rows;
    for (const LocoRecord &loco : locos)
        rows.push_back(overviewRow(loco, texts));
    // A list one row short of the minimum is left as it is; a shorter one is filled up to the full
    // minimum.
    if (rows.size() < size_t(kOverviewMinimumRows - 1))
        while (rows.size() < size_t(kOverviewMinimumRows)) {
            OverviewRow filler;
            filler.filler = true;
            rows.push_back(filler);
        }
    return rows;
}

// Exactly the columns overviewLess has a case for; the last two cells have none.
bool overviewColumnSorts(int column)
{
    return column >= 0 && column <= 9;
}

bool overviewLess(int column, const LocoRecord &a, const LocoRecord &b)
{
    switch (column) {
    case 0: return textLess(a.name, b.name);
    case 1: return textLess(a.text119, b.text119);
    case 2: return textLess(eraText(a), eraText(b));
    case 3: return sxAddress(a) < sxAddress(b);
    case 4: return a.decoderAddress < b.decoderAddress;
    case 5: return a.decoderFormat < b.decoderFormat;
    case 6: return textLess(a.text14, b.text14);
    case 7: return a.defaultDelay < b.defaultDelay;
    // Compares seconds, so locos showing the same minutes still have an order.
    case 8: return a.runTimeSinceMaintenance < b.runTimeSinceMaintenance;
    case 9: return a.maintenanceInterval < b.maintenanceInterval;
    default: return false;
    }
}

} // namespace locobase
