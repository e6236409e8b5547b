#pragma once

#include "trackdraw/EditorAddresses.h"

#include "diagram/Layout.h"

#include <string>
#include <vector>

// The rows of the signal list, its printout and the status line of the walk through all
// signals.
namespace trackdraw {

// Language lines of the list.
inline constexpr int kTextSignalWithoutAddress = 241;    // the bus-line cell of a signal without address
inline constexpr int kTextNormal = 240, kTextInverted = 239;

struct SignalListRow {
    int number = 0;
    std::string name;
    int address = 0, bit = 0, line = 0, type = 0;
    bool inverted = false;
    int partner1 = 0, parts = 0, partner2 = 0;
};

// One row per signal with parts, in number order.
std::vector<SignalListRow> signalListRows(const diagram::Layout &layout);

// The bit of a row: "5", or "5" + joiner + "6" for a signal that takes two bits.
std::string signalBitText(const SignalListRow &row, const std::string &joiner);

// The language line of a type's name in the list.
int signalListTypeText(int type);

// The ten cells of the list window: number, name, bus line, address, bit, type, polarity,
// parts, partner 1, partner 2.
std::vector<std::string> signalListCells(const SignalListRow &row, const TextLookup &text);
// The printed cells: number, " / " name, address " / " bit, bus line, type, polarity.
std::vector<std::string> signalPrintCells(const SignalListRow &row, const TextLookup &text);

// The walk's status line of signal n, before its part counter.
std::string signalWalkText(const diagram::Layout &layout, int n, const TextLookup &text);

} // namespace trackdraw
