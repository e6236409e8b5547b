/*
 * Checks which LEDs enter the list and how one row is turned into text for the table and for the
 * printout.
 */
#include "trackdraw/LedList.h"

#include "trackdraw/LedCircles.h"

#include <gtest/gtest.h>

using namespace trackdraw;

using Cells = std::vector<std::string>;

TEST(LedList, RowsAreTheLedsWithCirclesInNumberOrder)
{
    diagram::Layout l;
    // Numbers are filled in out of order, and LED 5 gets two circles but must give a single row.
    l.leds[300] = {2, 7, 8, 0, 0, 0, "c"};
    l.leds[9] = {1, 0, 0, 0, 0, 0, "gone"};   // no circle: not listed
    l.leds[5] = {1, 12, 3, 0, 0, 0, "Sig"};
    addLedCircle(l, 300, 10, 10, 0, 0);
    addLedCircle(l, 5, 20, 20, 0, 0);
    addLedCircle(l, 5, 30, 30, 0, 0);
    const std::vector<LedListRow> rows = buildLedListRows(l);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, 5);
    EXPECT_EQ(rows[1].number, 300);
    EXPECT_EQ(rows[1].line, 2);
}

TEST(LedList, CellsOfTheTableAndThePrintout)
{
    const struct {
        LedListRow row;
        Cells table, print;
    } cases[] = {
        {{5, "Sig", 12, 3, 1}, {"5", "Sig", "1", "12", "3"}, {"005", " / Sig", "012 / 3", "1"}},
        {{17, "", 0, 0, 4}, {"17", "", "", "", ""}, {"017", "", "", ""}},
        {{511, "Ende", 111, 8, 0}, {"511", "Ende", "0", "111", "8"}, {"511", " / Ende", "111 / 8", "0"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ledTableCells(c.row), c.table);
        EXPECT_EQ(ledPrintCells(c.row), c.print);
    }
}
