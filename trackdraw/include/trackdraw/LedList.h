#pragma once

#include "trackdraw/EditorAddresses.h"

#include "diagram/Layout.h"

#include <string>
#include <vector>

// The rows of the LED list, their printout cells and the description the walk shows.
namespace trackdraw {

struct LedListRow {
    int number = 0;
    std::string name;
    int address = 0;
    int bit = 0;
    int line = 0;
};

// One row per LED with circles, in ascending number.
std::vector<LedListRow> buildLedListRows(const diagram::Layout &layout);

// The table's cells: number, name and, for an LED with an address, bus line, address and bit.
std::vector<std::string> ledTableCells(const LedListRow &row);

// The printout's cells: "005", " / name" (empty without a name), "012 / 3" and the bus line
// (both empty without an address).
std::vector<std::string> ledPrintCells(const LedListRow &row);

// The walk's description of LED n: "<LED> 005 / name,  Bus1,  Adr. 012,  Bit3".
std::string ledDescription(const diagram::Layout &layout, int n, const TextLookup &text);

} // namespace trackdraw
