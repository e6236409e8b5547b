/*
 * Checks how signals become rows and how a row becomes text cells, one set for the list and one
 * for the print. The cell tests build a row by hand, while the last test derives its rows from a
 * layout. The text lookup is a stub that returns T and the number, so an expected string shows
 * which text was asked for.
 */
#include "trackdraw/SignalList.h"

#include <gtest/gtest.h>

using namespace trackdraw;

namespace {

std::string text(int n)
{
    return "T" + std::to_string(n);
}

SignalListRow row(int type, int address, int bit)
{
    SignalListRow r;
    r.number = 7;
    r.type = type;
    r.address = address;
    r.bit = bit;
    r.line = 2;
    r.parts = 1;
    return r;
}

} // namespace

TEST(SignalList, TwoBitTypesShowBothBits)
{
    struct Case {
        int type;
        std::string listed, printed;
    } cases[] = {{3, "5 + 6", "005 / 5+6"}, {4, "5 + 6", "005 / 5+6"}, {6, "5 + 6", "005 / 5+6"},
                 {2, "5", "005 / 5"},       {7, "5", "005 / 5"}};
    // Types 3, 4 and 6 also show the following bit, so bit 5 reads 5 + 6. The print pads the
    // address to three digits.
    for (const Case &c : cases) {
        const SignalListRow r = row(c.type, 5, 5);
        EXPECT_EQ(signalListCells(r, text)[4], c.listed) << c.type;
        EXPECT_EQ(signalPrintCells(r, text)[2], c.printed) << c.type;
    }
}

TEST(SignalList, SignalWithoutAddress)
{
    SignalListRow r = row(2, 0, 0);
    // A partner of 0 gives a single space, not an empty cell.
    r.partner1 = 0;
    r.partner2 = 4;
    const auto cells = signalListCells(r, text);
    EXPECT_EQ(cells[2], "T241");
    EXPECT_EQ(cells[3], "");
    EXPECT_EQ(cells[4], "");
    EXPECT_EQ(cells[8], " ");
    EXPECT_EQ(cells[9], "4");
    const auto printed = signalPrintCells(r, text);
    EXPECT_EQ(printed[2], "");
    EXPECT_EQ(printed[3], "");
}

TEST(SignalList, RowsOfSignalsWithPartsAndTheWalkLine)
{
    diagram::Layout layout;
    auto &s = layout.signals[12];
    s.partCount = 2;
    s.firstPart = 1;
    s.type = 7;
    s.busLine = 1;
    s.address = 9;
    s.bit = 3;
    s.name = "A";
    s.inverted = 0x80;
    s.partnerSignal = 14;
    layout.signals[13].type = 2; // no parts: no row
    const auto rows = signalListRows(layout);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].number, 12);
    EXPECT_EQ(rows[0].parts, 2);
    EXPECT_EQ(signalWalkText(layout, 12, text),
              "T219  012 / A,  T1881,  T186009,  T1873, T239, T36414");
}
