/*
 * Flattens the plain push buttons of a layout into rows and formats a row in three ways: ten list
 * cells, six print cells or one running line of text. pushButtonListRows is the only step that
 * reads the layout; the formatters work from the row alone, the running line also taking its words
 * from a text lookup. Values of zero or less count as not set and leave their cell or phrase
 * empty.
 */
#include "trackdraw/PushButtonList.h"

#include "common/Val.h"

#include <cstdio>

namespace trackdraw {

std::vector<PushButtonListRow> pushButtonListRows(const diagram::Layout &layout)
{
    std::vector<PushButtonListRow> rows;
    for (int n = 1; n <= diagram::LastPlainButton; ++n) {
        const diagram::PushButton &b = layout.buttons[size_t(n)];
        // Button numbers start at 1 and index the array directly. A button without parts is left
        // out, so row positions and button numbers can differ; use the row's number to get back to
        // the button.
        if (b.partCount <= 0)
            continue;
        rows.push_back({n, b.name, b.address, b.bit, b.busLine, b.onPattern, b.offPattern, b.stateMask,
                        b.resetTime, b.group});
    }
    return rows;
}

// Dividing by 1000.0 keeps the fraction: 1250 ms becomes "1.25", while an integer division would
// lose the quarter second.
std::string buttonSeconds(int ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ms / 1000.0);
    return text;
}

std::vector<std::string> pushButtonListCells(const PushButtonListRow &row)
{
    std::vector<std::string> cells(10);
    cells[0] = std::to_string(row.number);
    cells[1] = row.text;
    if (row.address > 0) {
        cells[2] = std::to_string(row.line);
        cells[3] = std::to_string(row.address);
        // A single bit and the three patterns exclude each other here. The unused cells stay
        // empty, so the column positions hold for both kinds of button.
        if (row.bit > 0) {
            cells[4] = std::to_string(row.bit);
        } else {
            cells[5] = row.onPattern;
            cells[6] = row.offPattern;
            cells[7] = row.statePattern;
        }
    }
    if (row.timeMs > 0)
        cells[8] = buttonSeconds(row.timeMs);
    if (row.group > 0)
        cells[9] = std::to_string(row.group);
    return cells;
}

std::vector<std::string> pushButtonPrintCells(const PushButtonListRow &row)
{
    std::vector<std::string> cells(6);
    cells[0] = common::zeroPadded(row.number, 3);
    if (!row.text.empty())
        cells[1] = " / " + row.text;
    if (row.address > 0) {
        // Here the on pattern decides, not the bit: a non-empty one prints as "on,off,state".
        // Group and time also depend on the address in print, whereas the list cells show them
        // without one.
        cells[2] = common::zeroPadded(row.address, 3) + " / " +
                   (!row.onPattern.empty() ? row.onPattern + "," + row.offPattern + "," + row.statePattern
                                           : std::to_string(row.bit));
        cells[3] = std::to_string(row.line);
        if (row.group > 0)
            cells[4] = std::to_string(row.group);
        if (row.timeMs > 0)
            cells[5] = buttonSeconds(row.timeMs) + " Sek";
    }
    return cells;
}

std::string pushButtonWalkText(const PushButtonListRow &row, const TextLookup &text)
{
    // Without a lookup the words come out empty and the numbers still appear.
    auto say = [&](int n) { return text ? text(n) : std::string(); };
    std::string out = say(415) + "  " + common::zeroPadded(row.number, 3);
    if (!row.text.empty())
        out += " / " + row.text;
    if (row.address > 0) {
        out += ",  " + say(188) + " " + std::to_string(row.line) + ",  " + say(186) + " " +
               common::zeroPadded(row.address, 3) + ",  " +
               (row.bit > 0 ? say(187) + " " + std::to_string(row.bit) : say(417) + row.onPattern);
    }
    if (row.timeMs > 0)
        out += ", " + say(418) + " " + buttonSeconds(row.timeMs);
    if (row.group > 0)
        out += ", " + say(419) + " " + std::to_string(row.group);
    return out;
}

} // namespace trackdraw
