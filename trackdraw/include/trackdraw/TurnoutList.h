#pragma once

#include "diagram/Layout.h"

#include <functional>
#include <string>
#include <vector>

// The turnout list: one row per turnout with parts, sortable by its first six columns, its
// cells, the rows of its printout and the status text of the walk over the turnouts.
namespace trackdraw {

struct TurnoutListRow {
    int number = 0;
    std::string name;
    int address = 0;
    int feedback = 0;
    int bit = 0;
    int line = 0;
    int drive = 0;
    int inverted = 0;
    int coupled = 0;
    int parts = 0;
    int block = 0;
};

// Rows of every turnout with at least one part, in number order.
std::vector<TurnoutListRow> turnoutListRows(const diagram::Layout &layout);

// Sorts by column 1 number, 2 name (without regard to case), 3 bus line, 4 address, 5 bit or
// 6 feedback address; rows with the same bus line, address or bit follow the tie order of
// that column, always ascending.
void sortTurnoutRows(std::vector<TurnoutListRow> &rows, int column, bool descending);

using TurnoutText = std::function<std::string(int)>;

// The eleven cells of a row as the list shows them.
std::vector<std::string> turnoutListCells(const TurnoutListRow &row, const TurnoutText &text);

// The cells of a printed row: number (three digits), " / " + name, address / bit
// [/ feedback], bus line, drive, inversion, block (three digits), partner (three digits).
std::vector<std::string> turnoutPrintCells(const TurnoutListRow &row, const TurnoutText &text);

// The walk's status text for part `part` (from 1) of turnout n.
std::string turnoutWalkText(const diagram::Layout &layout, int number, int part, const TurnoutText &text);

} // namespace trackdraw
