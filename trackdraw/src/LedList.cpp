/*
 * Turns the layout's LEDs into rows and text for lists, printing and descriptions. Rows are built
 * from the layout first, and the two cell functions then format a single row without the layout.
 * An address of 0 or less counts as unbound everywhere here, and line, address and bit are then
 * left out.
 */
#include "trackdraw/LedList.h"

#include "trackdraw/LedCircles.h"

#include "common/Val.h"

namespace trackdraw {

namespace {
constexpr int kTextLed = 515;
constexpr int kTextLine = 188;
constexpr int kTextAddress = 186;
constexpr int kTextBit = 187;
} // namespace

std::vector<LedListRow> buildLedListRows(const diagram::Layout &layout)
{
    std::vector<LedListRow> rows;
    for (int n = 1; n <= kLastLed; ++n) {
        // Numbers without a circle on the diagram are skipped, so row positions and LED numbers
        // can differ.
        if (!ledHasCircles(layout, n))
            continue;
        const diagram::Led &l = layout.leds[size_t(n)];
        rows.push_back({n, l.name, l.address, l.bit, l.busLine});
    }
    return rows;
}

std::vector<std::string> ledTableCells(const LedListRow &row)
{
    // An unbound LED still yields five cells, which keeps the columns aligned.
    if (row.address <= 0)
        return {std::to_string(row.number), row.name, {}, {}, {}};
    return {std::to_string(row.number), row.name, std::to_string(row.line), std::to_string(row.address),
            std::to_string(row.bit)};
}

std::vector<std::string> ledPrintCells(const LedListRow &row)
{
    std::vector<std::string> cells{common::zeroPadded(row.number, 3), row.name.empty() ? "" : " / " + row.name};
    if (row.address <= 0) {
        cells.insert(cells.end(), {"", ""});
        return cells;
    }
    cells.push_back(common::zeroPadded(row.address, 3) + " / " + std::to_string(row.bit));
    cells.push_back(std::to_string(row.line));
    return cells;
}

std::string ledDescription(const diagram::Layout &layout, int n, const TextLookup &text)
{
    if (n < 1 || n > kLastLed)
        return {};
    const diagram::Led &l = layout.leds[size_t(n)];
    std::string out = text(kTextLed) + "  " + common::zeroPadded(n, 3);
    if (!l.name.empty())
        out += " / " + l.name;
    if (l.address > 0)
        out += ",  " + text(kTextLine) + std::to_string(l.busLine) + ",  " + text(kTextAddress) +
               common::zeroPadded(l.address, 3) + ",  " + text(kTextBit) + std::to_string(l.bit);
    return out;
}

} // namespace trackdraw
