/*
 * Checks the turnout list in three steps: rows gathered from a layout, rows sorted by a chosen
 * column, and rows turned into cells for the list and for printing, along with the text shown when
 * walking through the parts. Texts are replaced by their numbers, so an expected string shows
 * which text was asked for and where a value was put in.
 */
#include "trackdraw/TurnoutList.h"

#include "trackdraw/TurnoutParts.h"

#include <gtest/gtest.h>

using namespace trackdraw;

namespace {

std::string text(int n)
{
    return n == 1376 ? std::string("von") : "T" + std::to_string(n);
}

std::vector<int> numbers(const std::vector<TurnoutListRow> &rows)
{
    std::vector<int> out;
    for (const auto &r : rows)
        out.push_back(r.number);
    return out;
}

// (number, line, address, bit, name)
std::vector<TurnoutListRow> sample()
{
    std::vector<TurnoutListRow> rows;
    auto add = [&](int n, int line, int address, int bit, const char *name) {
        TurnoutListRow r;
        r.number = n;
        r.line = line;
        r.address = address;
        r.bit = bit;
        r.name = name;
        rows.push_back(r);
    };
    add(1, 2, 20, 3, "b");
    add(2, 1, 20, 1, "A");
    add(3, 2, 10, 5, "c");
    add(4, 2, 20, 1, "a");
    add(5, 1, 5, 8, "B");
    return rows;
}

TEST(TurnoutList, SortsWithTiesAlwaysAscending)
{
    struct Case {
        int column;
        bool descending;
        std::vector<int> order;
    };
    const std::vector<Case> cases = {
        {1, true, {5, 4, 3, 2, 1}},
        {3, false, {5, 2, 3, 4, 1}},
        {3, true, {3, 4, 1, 5, 2}},   // line 2 first, its rows still by address then bit
        {4, true, {2, 4, 1, 3, 5}},   // address 20: by bit, then bus line
        {5, false, {2, 4, 1, 3, 5}},  // bit 1: by address, then bus line
        {5, true, {5, 3, 1, 2, 4}},
        {2, false, {2, 4, 1, 5, 3}},  // names without regard to case
    };
    for (const Case &c : cases) {
        std::vector<TurnoutListRow> rows = sample();
        sortTurnoutRows(rows, c.column, c.descending);
        EXPECT_EQ(numbers(rows), c.order) << "column " << c.column << (c.descending ? " down" : " up");
    }
}

TEST(TurnoutList, CellsOfATurnoutWithAndWithoutAddress)
{
    // With address 0 the list shows text 241 in the address column and leaves the following three
    // cells blank. Printing pads numbers to three digits and leaves its address cells blank.
    TurnoutListRow r{7, "W7", 0, 0, 0, 2, 1, 1, 9, 2, 15};
    EXPECT_EQ(turnoutListCells(r, text),
              (std::vector<std::string>{"7", "W7", "T241", "", "", "", "T237", "T239", "2", "9", "15"}));
    EXPECT_EQ(turnoutPrintCells(r, text),
              (std::vector<std::string>{"007", " / W7", "", "", "T237", "T239", "015", "009"}));
    r.address = 5;
    r.bit = 3;
    r.feedback = 6;
    EXPECT_EQ(turnoutPrintCells(r, text)[2], "005 / 3 / 006");
    // Blank in the print above, this cell is filled only once the turnout has an address.
    EXPECT_EQ(turnoutPrintCells(r, text)[3], "2");
}

TEST(TurnoutList, RowsAndWalkTextFromTheLayout)
{
    diagram::Layout layout;
    layout.turnouts[4].address = 12;
    layout.turnouts[4].bit = 2;
    layout.turnouts[4].busLine = 1;
    addTurnoutPart(layout, 2, 51, 101, 4, 5);
    addTurnoutPart(layout, 2, 71, 101, 4, 5);
    addTurnoutPart(layout, 2, 91, 101, 2, 5);
    // One row per turnout, not per part: turnout 4 has two parts and appears once. Turnout 2 is
    // listed although it has no address.
    EXPECT_EQ(numbers(turnoutListRows(layout)), (std::vector<int>{2, 4}));
    EXPECT_EQ(turnoutWalkText(layout, 4, 2, text),
              "T218  004,  T1881,  T186012,  T1872, T238, T240  (2 von 2).  T724, T163");
    // A turnout with a single part gets no "1 von 1" counter.
    EXPECT_EQ(turnoutWalkText(layout, 2, 1, text).find("von"), std::string::npos);
}

} // namespace
