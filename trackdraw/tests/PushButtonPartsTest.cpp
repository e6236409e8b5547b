/*
 * Checks how the boxes of push buttons are stored, found in the hit grid, moved, deleted and
 * written to file. The parts list is kept sorted by button number, each button owning one run of
 * it, and BuildHitGrid turns the runs into cells of 5 pixels carrying button number and box
 * ordinal. The grid is a snapshot, so tests rebuild it after changing the layout. Deletions also
 * need the address index, because the last box takes the button's bus entry with it.
 */
#include "trackdraw/LevelCrossings.h"
#include "trackdraw/PushButtonParts.h"

#include "common/Log.h"
#include "diagram/HitGrid.h"
#include "diagram/LayoutFiles.h"

#include <gtest/gtest.h>

using namespace trackdraw;
using diagram::HitButton;
using diagram::HitGrid;

namespace {

constexpr int kSheet = 1000;

// Counts the cells belonging to button n. A sheet of 1000 pixels has 200 cells of 5 pixels each
// way, so the scan to 219 covers it whole.
int kindNineCells(const HitGrid &grid, int n)
{
    int count = 0;
    for (int x = 0; x < 220; ++x)
        for (int y = 0; y < 220; ++y)
            count += grid.kind(x, y) == HitButton && grid.slot(x, y, 0) == n ? 1 : 0;
    return count;
}

// Section 3: a horizontal segment from (100, 200) to (300, 200).
diagram::Layout layoutWithSection()
{
    diagram::Layout layout;
    layout.segments.push_back({100, 200, 300, 200});
    layout.blocks[3].firstSegment = 0;
    layout.blocks[3].segmentCount = 1;
    return layout;
}

} // namespace

TEST(PushButtonParts, BoxesOfOneButtonGetOrdinalsInListOrderAfterSorting)
{
    diagram::Layout layout;
    appendPushButtonPart(layout, 9, 100, 100, 0, 0);
    appendPushButtonPart(layout, 4, 500, 500, 0, 0);
    appendPushButtonPart(layout, 9, 200, 100, 0, 0);
    appendPushButtonPart(layout, 9, 300, 100, 0, 0);
    EXPECT_EQ(layout.buttons[4].firstPart, 0);
    // Button 4 was appended second but sorts to the front, which shifts the run of button 9 to
    // start at 1.
    EXPECT_EQ(layout.buttons[9].firstPart, 1);
    EXPECT_EQ(layout.buttons[9].partCount, 3);
    HitGrid grid;
    grid.BuildHitGrid(layout, kSheet, kSheet, 10);
    for (int ordinal : {1, 2, 3}) {
        const int cx = ordinal * 20;
        EXPECT_EQ(grid.slot(cx, 20, 0), 9);
        EXPECT_EQ(grid.slot(cx, 20, 3), ordinal);
        // 3 x 3 cells: every cell the drawn square (the part's centre +- 5 pixels) touches.
        EXPECT_EQ(grid.slot(cx - 1, 19, 3), ordinal);
        EXPECT_EQ(grid.slot(cx + 1, 21, 3), ordinal);
        EXPECT_EQ(grid.kind(cx + 2, 20), 0);
    }
}

TEST(PushButtonParts, DeletingOneOfThreeBoxesLeavesOrdinalsOneAndTwo)
{
    diagram::Layout layout;
    buslink::AddressIndex index;
    for (int x : {100, 200, 300})
        appendPushButtonPart(layout, 9, x, 100, 0, 0);
    layout.buttons[9].address = 5;
    layout.buttons[9].bit = 1;
    index.AddElementAssignment(buslink::KindPushButton, 9, 0, 5, 0);
    // The ordinal is turned into a list index first, because deletion works on the parts list. The
    // box at x 300 then moves up from ordinal 3 to 2, which its cell 60 shows below.
    deletePushButtonPart(layout, index, pushButtonPartIndex(layout, 9, 2));
    HitGrid grid;
    grid.BuildHitGrid(layout, kSheet, kSheet, 10);
    EXPECT_EQ(grid.slot(20, 20, 3), 1);
    EXPECT_EQ(grid.kind(40, 20), 0);
    EXPECT_EQ(grid.slot(60, 20, 3), 2);
    EXPECT_EQ(index.count(0, 5, 0), 1);

    // The last box takes the button's record and bus bit with it.
    deletePushButtonPart(layout, index, 0);
    // The list closes up after each deletion, so index 0 now names the box that was second.
    deletePushButtonPart(layout, index, 0);
    EXPECT_EQ(layout.buttons[9].address, 0);
    EXPECT_EQ(index.count(0, 5, 0), 0);
}

TEST(PushButtonParts, LargeButtonsCoverFourByFourAndLeaveNothingWhenDeleted)
{
    diagram::Layout layout;
    buslink::AddressIndex index;
    appendPushButtonPart(layout, 9, 100, 100, 0, 0);
    HitGrid grid;
    // With size 12 the square reaches from 94 to 106 and touches cells 18 to 21, which makes 4 x 4
    // = 16. Size 10 reaches from 95 to 105 and touches only 19 to 21.
    grid.BuildHitGrid(layout, kSheet, kSheet, 12);
    EXPECT_EQ(kindNineCells(grid, 9), 16);
    EXPECT_EQ(grid.slot(18, 18, 0), 9);
    EXPECT_EQ(grid.slot(21, 21, 0), 9);
    deletePushButton(layout, index, 9);
    grid.BuildHitGrid(layout, kSheet, kSheet, 12);
    EXPECT_EQ(kindNineCells(grid, 9), 0);
}

TEST(PushButtonParts, TurntableThreesButtonsSitAsTurntableOnes)
{
    diagram::Layout layout;
    for (int k = 0; k < 5; ++k) {
        appendPushButtonPart(layout, diagram::turntableButton(1, k), 100 + 20 * k, 100, 0, 0);
        appendPushButtonPart(layout, diagram::turntableButton(3, k), 100 + 20 * k, 400, 0, 0);
    }
    HitGrid grid;
    grid.BuildHitGrid(layout, kSheet, kSheet, 10);
    for (int k = 0; k < 5; ++k)
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -3; dy <= 3; ++dy) {
                // Parts stand 20 pixels, or 4 cells, apart. Looking 3 cells to each side therefore
                // also compares the edges towards the neighbouring buttons.
                const int cx = 20 + 4 * k + dx;
                const bool one = grid.slot(cx, 20 + dy, 0) == diagram::turntableButton(1, k);
                const bool three = grid.slot(cx, 80 + dy, 0) == diagram::turntableButton(3, k);
                EXPECT_EQ(one, three) << k << " " << dx << " " << dy;
            }
    // Where they are drawn: the first two a pixel above their parts, the others 4 pixels below.
    EXPECT_EQ(grid.slot(20, 78, 0), diagram::turntableButton(3, 0));
    // A pixel above 400 the square covers 394 to 404, cells 78 to 80, so 81 is free. Four pixels
    // below, it covers 399 to 409, cells 79 to 81.
    EXPECT_NE(grid.slot(20, 81, 0), diagram::turntableButton(3, 0));
    EXPECT_EQ(grid.slot(28, 81, 0), diagram::turntableButton(3, 2));
    EXPECT_EQ(grid.slot(32, 80, 0), diagram::turntableButton(3, 3));
}

TEST(PushButtonParts, ButtonsOnASectionAreChainedAndRebuildsDoNotGrowTheChain)
{
    diagram::Layout layout = layoutWithSection();
    appendPushButtonPart(layout, 5, 150, 200, 0, 0);
    appendPushButtonPart(layout, 8, 250, 200, 0, 0);
    HitGrid grid;
    grid.BuildHitGrid(layout, kSheet, kSheet, 10);
    ASSERT_EQ(layout.buttonLinks.size(), 2u);
    const int head = layout.blocks[3].firstButtonLink;
    ASSERT_GE(head, 1);
    // The section's head is stored one-based and needs the - 1, whereas next is used directly as a
    // list index. Mixing the two up would follow the wrong link.
    const auto &first = layout.buttonLinks[size_t(head - 1)];
    EXPECT_EQ(first.object, 5);
    const auto &second = layout.buttonLinks[size_t(first.next)];
    EXPECT_EQ(second.object, 8);
    EXPECT_EQ(second.block, 3);
    const auto once = layout.buttonLinks;
    // Builds that appended links without dropping the old ones would end with 22 instead of 2.
    for (int i = 0; i < 10; ++i)
        grid.BuildHitGrid(layout, kSheet, kSheet, 10);
    ASSERT_EQ(layout.buttonLinks.size(), once.size());
    for (size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(layout.buttonLinks[i].object, once[i].object);
        EXPECT_EQ(layout.buttonLinks[i].next, once[i].next);
    }
    EXPECT_EQ(layout.blocks[3].firstButtonLink, head);
}

TEST(PushButtonParts, AMovedBoxTakesItsLabelAndAnUnplacedLabelCountsAsNone)
{
    diagram::Layout layout;
    const int part = appendPushButtonPart(layout, 9, 100, 100, 0, 0);
    EXPECT_EQ(layout.buttonParts[size_t(part)].labelDx, kUnplacedLabel);
    EXPECT_FALSE(hasButtonLabel(layout.buttonParts[size_t(part)]));
    movePushButtonPart(layout, part, 150, 90);
    EXPECT_EQ(layout.buttonParts[size_t(part)].labelDx, kUnplacedLabel);
    // Despite their names these fields hold a sheet position, not an offset from the box. The move
    // from 150, 90 to 160, 100 therefore adds 10 to each, giving 173 and 107. The unplaced marker
    // above must not be shifted, or it would pass for a real position.
    layout.buttonParts[size_t(part)].labelDx = 163;
    layout.buttonParts[size_t(part)].labelDy = 97;
    EXPECT_TRUE(hasButtonLabel(layout.buttonParts[size_t(part)]));
    movePushButtonPart(layout, part, 160, 100);
    EXPECT_EQ(layout.buttonParts[size_t(part)].x, 160);
    EXPECT_EQ(layout.buttonParts[size_t(part)].labelDx, 173);
    EXPECT_EQ(layout.buttonParts[size_t(part)].labelDy, 107);
}

TEST(PushButtonParts, RecordsOfButtonsAndCrossingsRoundTripByteForByte)
{
    // Button 7 with a pattern, two boxes (off colour first); crossing 5 with two bars and its
    // barrier button 538.
    const std::string bytes = std::string(diagram::LayoutVersionLine) + "\r\n" +
                              "1239, 7, 40, 0, 2, 1500, 10XX01X1, 01XX10X0, 1XXXXXXX, 12,Tor,\r\n"
                              " 20, 30, 12632256, 255, 163, 97; 40, 30, 1, 2, -100, -100;\r\n"
                              "1239, 538, 70, 1, 2, 0, , , , 0,,\r\n"
                              " 80, 60, 12632256, 255, -100, -100;\r\n"
                              "1251, 5, 3, 0, 0, 0, 0, 0, \r\n"
                              " 400, 250, 1, 50, 18, 2, 400, 300;  470, 250, 3, 60, 20, 3, 0, 0; \r\n";
    diagram::Layout layout;
    common::CollectingLog log;
    diagram::parseTrackDiagram(bytes, "t.bws", layout, log);
    EXPECT_EQ(layout.buttonParts.size(), 3u);
    EXPECT_EQ(layout.buttonParts[0].offColour, 12632256);
    EXPECT_EQ(layout.crossings[5].partCount, 2);
    // Comparing the whole text also fixes the blanks, the separators, the line ends and the order
    // of the records, which a comparison of fields would miss.
    EXPECT_EQ(diagram::encodeTrackDiagram(layout), bytes);
}
