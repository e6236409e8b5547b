#pragma once

#include "trackdraw/EditorAddresses.h"

#include "diagram/Layout.h"

#include <string>
#include <vector>

// The overviews of the diagram's push buttons 1..511 (never the turntable and barrier
// buttons): the list window's rows, the printout's rows and the walk's status line.
namespace trackdraw {

struct PushButtonListRow {
    int number = 0;
    std::string text;
    int address = 0;
    int bit = 0;
    int line = 0;
    std::string onPattern, offPattern, statePattern;
    int timeMs = 0;
    int group = 0;
};

// One row per button 1..511 that has boxes, in number order.
std::vector<PushButtonListRow> pushButtonListRows(const diagram::Layout &layout);

// The ten cells of the list window: number, text, then bus line and address when the
// address is set, with the bit or else the three patterns; the seconds; the group.
std::vector<std::string> pushButtonListCells(const PushButtonListRow &row);

// The printout's cells: the number in three digits, " / " and the text, the address in
// three digits with " / " and the patterns joined by "," or the bit, the bus line, the
// group and the seconds with " Sek".
std::vector<std::string> pushButtonPrintCells(const PushButtonListRow &row);

// The time in seconds with two decimals.
std::string buttonSeconds(int ms);

// The walk's status line for button n.
std::string pushButtonWalkText(const PushButtonListRow &row, const TextLookup &text);

} // namespace trackdraw
