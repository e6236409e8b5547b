/*
 * Builds the push button list from a layout and checks its three text forms: table cells, printed
 * cells and the one-line walk text. pushButtonListRows picks and orders the buttons, and each
 * formatter then works on a single row, leaving out values that are not set.
 */
#include "trackdraw/PushButtonList.h"
#include "trackdraw/PushButtonParts.h"

#include <gtest/gtest.h>

using namespace trackdraw;

namespace {

// Button 3 with patterns, 2 s and group 4; button 9 with bit 5 and no time; button 12
// without address but with a time; a turntable and a barrier button.
diagram::Layout listLayout()
{
    diagram::Layout layout;
    for (int n : {12, 3, 9, diagram::turntableButton(2, 1), diagram::barrierButton(4)})
        appendPushButtonPart(layout, n, 100, 100, 0, 0);
    auto &b3 = layout.buttons[3];
    // Appending the box has already set firstPart and partCount, so they are read back into the
    // new record; without them button 3 would lose its box.
    b3 = {2, 40, 0, 2000, "10XX01X1", "01XX10X0", "1XXXXXXX", 4, "Tor", 0, b3.firstPart, b3.partCount};
    auto &b9 = layout.buttons[9];
    b9.busLine = 1;
    b9.address = 7;
    b9.bit = 5;
    layout.buttons[12].resetTime = 500;
    layout.buttons[12].group = 3;
    // The barrier button gets an address so that its absence from the rows cannot be put down to a
    // missing one.
    layout.buttons[diagram::barrierButton(4)].address = 9;
    return layout;
}

} // namespace

TEST(PushButtonList, ListsOnlyDiagramButtonsInNumberOrder)
{
    const auto rows = pushButtonListRows(listLayout());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].number, 3);
    EXPECT_EQ(rows[1].number, 9);
    EXPECT_EQ(rows[2].number, 12);
}

TEST(PushButtonList, CellsShowTheBitOrThePatternsAndOnlyWhatIsSet)
{
    const auto rows = pushButtonListRows(listLayout());
    using Cells = std::vector<std::string>;
    // The stored 2000 ms appear as "2.00", while a time or group of 0 gives an empty cell instead
    // of a zero.
    EXPECT_EQ(pushButtonListCells(rows[0]),
              (Cells{"3", "Tor", "2", "40", "", "10XX01X1", "01XX10X0", "1XXXXXXX", "2.00", "4"}));
    EXPECT_EQ(pushButtonListCells(rows[1]), (Cells{"9", "", "1", "7", "5", "", "", "", "", ""}));
    EXPECT_EQ(pushButtonListCells(rows[2]), (Cells{"12", "", "", "", "", "", "", "", "0.50", "3"}));
}

TEST(PushButtonList, PrintedRowsJoinThePatternsAndGiveTheTimeInSeconds)
{
    const auto rows = pushButtonListRows(listLayout());
    using Cells = std::vector<std::string>;
    // Number and address are padded to three digits here, unlike in the table cells.
    EXPECT_EQ(pushButtonPrintCells(rows[0]),
              (Cells{"003", " / Tor", "040 / 10XX01X1,01XX10X0,1XXXXXXX", "2", "4", "2.00 Sek"}));
    EXPECT_EQ(pushButtonPrintCells(rows[1]), (Cells{"009", "", "007 / 5", "1", "", ""}));
    // Without an address only number and text are printed.
    EXPECT_EQ(pushButtonPrintCells(rows[2]), (Cells{"012", "", "", "", "", ""}));
}

TEST(PushButtonList, TheWalkLineNamesBitOrPatternTimeAndGroup)
{
    const auto rows = pushButtonListRows(listLayout());
    // Returning the text number in brackets makes the expected string show which text is looked
    // up. Of the three patterns only the on pattern appears in this line.
    const TextLookup text = [](int n) { return "<" + std::to_string(n) + ">"; };
    EXPECT_EQ(pushButtonWalkText(rows[0], text),
              "<415>  003 / Tor,  <188> 2,  <186> 040,  <417>10XX01X1, <418> 2.00, <419> 4");
    EXPECT_EQ(pushButtonWalkText(rows[1], text), "<415>  009,  <188> 1,  <186> 007,  <187> 5");
}
