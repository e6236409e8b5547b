/*
 * Covers the turnout part list and what hangs on it: the chains per section, the hit grid,
 * deletion, coupling, moving and the file record. Parts lie in one list sorted by turnout number,
 * so adding or deleting one shifts later positions and the references to them must follow. The hit
 * grid is a snapshot of the layout; a test has to rebuild it after placing or moving parts before
 * it asks the grid again.
 */
#include "trackdraw/TurnoutParts.h"

#include "common/Log.h"
#include "diagram/LayoutFiles.h"

#include <gtest/gtest.h>

using namespace trackdraw;

namespace {

// Section 5 runs along row 20 from column 10 to 30; section 6 along row 40.
struct TurnoutLayout {
    diagram::Layout layout;
    buslink::AddressIndex index;
    diagram::HitGrid grid;

    TurnoutLayout()
    {
        // One cell is 5 pixels: y 100 gives row 20, and x 50 to 150 gives columns 10 to 30.
        layout.segments = {{50, 100, 150, 100}, {50, 200, 150, 200}};
        layout.blocks[5].segmentCount = 1;
        layout.blocks[6].firstSegment = 1;
        layout.blocks[6].segmentCount = 1;
        rebuildGrid();
    }
    void rebuildGrid() { grid.BuildHitGrid(layout, 1000, 1000, 10); }
    // A bound turnout n with one part on cell (cx, cy) of `block`.
    int place(int n, int cx, int cy, int block, int address = 0, int feedback = 0)
    {
        auto &t = layout.turnouts[size_t(n)];
        t.busLine = 1;
        t.address = int16_t(address);
        t.bit = address ? 3 : 0;
        t.feedbackAddress = int16_t(feedback);
        bindTurnout(index, layout, n);
        // The added 1 puts the point inside the cell: column 12 gives x 61, and 61 / 5 is 12
        // again. The result is the position in the part list, counted from 0.
        return addTurnoutPart(layout, 2, 5 * cx + 1, 5 * cy + 1, n, block);
    }
};

TEST(TurnoutIndex, PartsSortByNumberAndChainOnTheirSection)
{
    TurnoutLayout f;
    f.place(9, 20, 20, 5);
    f.place(4, 12, 20, 5);
    f.place(7, 15, 40, 6);
    f.place(4, 25, 20, 5);   // a second part of 4
    const auto &parts = f.layout.turnoutParts;
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].turnout, 4);
    EXPECT_EQ(parts[1].turnout, 4);
    EXPECT_EQ(parts[1].x, 5 * 25 + 1);
    // firstPart counts from 1, so turnout 4 starts at position 0 and turnout 9, with firstPart 4,
    // at position 3.
    EXPECT_EQ(f.layout.turnouts[4].firstPart, 1);
    EXPECT_EQ(f.layout.turnouts[4].partCount, 2);
    EXPECT_EQ(f.layout.turnouts[9].firstPart, 4);
    // Section 5: positions 0 -> 1 -> 3; section 6 holds position 2 alone.
    EXPECT_EQ(f.layout.blocks[5].firstTurnoutPart, 1);
    // Unlike the head of the chain, nextOnBlock counts from 0. Its 0 can still mark the end,
    // because a chain runs towards higher positions and position 0 is never a successor.
    EXPECT_EQ(parts[0].nextOnBlock, 1);
    EXPECT_EQ(parts[1].nextOnBlock, 3);
    EXPECT_EQ(parts[3].nextOnBlock, 0);
    EXPECT_EQ(f.layout.blocks[6].firstTurnoutPart, 3);
    EXPECT_EQ(parts[2].nextOnBlock, 0);
    EXPECT_EQ(f.layout.turnouts[7].block, 6);
}

TEST(TurnoutIndex, FootprintIsThreeByThreeAndTheLaterEntryWins)
{
    TurnoutLayout f;
    f.place(3, 20, 20, 5);
    f.place(8, 22, 20, 5);
    f.place(3, 12, 20, 5);
    f.rebuildGrid();
    // Turnout 3's parts in list order: (20, 20) is its first (ordinal 0), (12, 20) its second.
    EXPECT_EQ(f.grid.kind(11, 19), diagram::HitTurnout);
    // Slot 0 holds the turnout number and slot 3 the ordinal of the part within its turnout.
    EXPECT_EQ(f.grid.slot(11, 19, 0), 3);
    EXPECT_EQ(f.grid.slot(11, 19, 3), 1);
    EXPECT_EQ(f.grid.slot(19, 21, 3), 0);
    // Column 21 lies in both footprints: turnout 8 was entered later.
    EXPECT_EQ(f.grid.slot(21, 20, 0), 8);
    EXPECT_EQ(f.grid.slot(20, 20, 0), 3);
    // Turnout 8 covers columns 21 to 23, so column 24 shows the track again.
    EXPECT_EQ(f.grid.kind(24, 20), diagram::HitBlock);
}

TEST(TurnoutDelete, OnePartOfTwoKeepsTheTurnoutTheLastPartClearsItWhole)
{
    TurnoutLayout f;
    f.place(4, 12, 20, 5, 20, 21);
    // Added directly, since a second place() would reset address 20 to 0.
    addTurnoutPart(f.layout, 2, 5 * 25 + 1, 5 * 20 + 1, 4, 5);
    f.place(6, 15, 40, 6);
    ASSERT_EQ(coupleTurnouts(f.layout, 4, 6), CoupleOutcome::Coupled);
    deleteTurnoutPart(f.layout, turnoutPartPosition(f.layout, 4, 0));
    EXPECT_EQ(f.layout.turnouts[4].partCount, 1);
    // The second part has moved up to ordinal 0.
    EXPECT_EQ(f.layout.turnoutParts[size_t(turnoutPartPosition(f.layout, 4, 0))].x, 5 * 25 + 1);
    // The address belongs to the turnout, not to a part, so it stays bound while one part is left.
    // Bit 3 is index bit 2.
    EXPECT_EQ(f.index.count(1, 20, 2), 1);

    deleteWholeTurnout(f.layout, f.index, 4);
    EXPECT_EQ(f.layout.turnouts[4].partCount, 0);
    EXPECT_EQ(f.layout.turnouts[4].address, 0);
    EXPECT_EQ(f.index.count(1, 20, 2), 0);
    EXPECT_EQ(f.index.count(1, 21, 2), 0);
    // Turnout 6 must lose its link as well, or it would stay coupled to a cleared turnout.
    EXPECT_EQ(f.layout.turnouts[6].coupledTurnout, 0);
    EXPECT_EQ(f.layout.blocks[5].firstTurnoutPart, 0);
    EXPECT_EQ(f.layout.turnoutParts.size(), 1u);
}

TEST(TurnoutCoupling, BothWaysAndTheRefusals)
{
    TurnoutLayout f;
    for (int n : {1, 2, 3})
        f.place(n, 10 + 4 * n, 20, 5);
    EXPECT_EQ(coupleTurnouts(f.layout, 1, 1), CoupleOutcome::SameTurnout);
    EXPECT_EQ(coupleTurnouts(f.layout, 1, 2), CoupleOutcome::Coupled);
    EXPECT_EQ(f.layout.turnouts[1].coupledTurnout, 2);
    EXPECT_EQ(f.layout.turnouts[2].coupledTurnout, 1);
    // The outcome tells which argument is already taken: turnout 1 comes first here, turnout 2
    // second in the next call.
    EXPECT_EQ(coupleTurnouts(f.layout, 1, 3), CoupleOutcome::FirstCoupled);
    EXPECT_EQ(coupleTurnouts(f.layout, 3, 2), CoupleOutcome::SecondCoupled);
    // Uncoupling either side clears both.
    EXPECT_TRUE(uncoupleTurnout(f.layout, 2));
    EXPECT_EQ(f.layout.turnouts[1].coupledTurnout, 0);
    EXPECT_EQ(f.layout.turnouts[2].coupledTurnout, 0);
    EXPECT_FALSE(uncoupleTurnout(f.layout, 1));
}

TEST(TurnoutMove, OnlyOntoTrackOrTurnoutCellsWithTheLabelAlong)
{
    TurnoutLayout f;
    const int p = f.place(4, 12, 20, 5);
    f.rebuildGrid();
    // The reference stays valid because moving changes the part in place and adds nothing to the
    // list.
    auto &part = f.layout.turnoutParts[size_t(p)];
    // An empty cell refuses.
    EXPECT_FALSE(moveTurnoutPart(f.layout, f.grid, p, 5 * 12 + 1, 5 * 30 + 1));
    EXPECT_EQ(part.y, 5 * 20 + 1);
    // An unlabelled part stays unlabelled, and onto another section keeps its own.
    EXPECT_TRUE(moveTurnoutPart(f.layout, f.grid, p, 5 * 15 + 1, 5 * 40 + 1));
    // Label 0, 0 means no label. Adding the travel here would turn it into a label at 15, 100.
    EXPECT_EQ(part.labelX, 0);
    EXPECT_EQ(part.labelY, 0);
    EXPECT_EQ(part.block, 5);
    // A labelled one takes its label by the same travel.
    part.labelX = 100;
    part.labelY = 90;
    f.rebuildGrid();
    EXPECT_TRUE(moveTurnoutPart(f.layout, f.grid, p, 5 * 17 + 1, 5 * 40 + 1));
    // The part goes from column 15 to 17, which is 10 pixels, so 100 becomes 110; its row is
    // unchanged and so is labelY.
    EXPECT_EQ(part.labelX, 110);
    EXPECT_EQ(part.labelY, 90);
}

TEST(TurnoutFile, RecordAndPartsLineSurviveSaveAndReload)
{
    TurnoutLayout f;
    f.place(12, 12, 20, 5, 33, 34);
    addTurnoutPart(f.layout, 2, 5 * 25 + 1, 5 * 20 + 1, 12, 5);
    auto &t = f.layout.turnouts[12];
    t.name = "W12a";
    t.driveKind = 1;
    t.inverted = 1;
    t.coupledTurnout = 0;
    f.layout.turnoutParts[1].labelX = 130;
    f.layout.turnoutParts[1].labelY = 96;
    f.layout.turnoutParts[1].style = 1;
    f.layout.turnoutParts[1].kind = 21;
    const std::string bytes = diagram::encodeTrackDiagram(f.layout);
    // The file counts cells from 1, so column 12 is written as 13 and row 20 as 21. Labels are
    // written with x one higher and y one lower: 130, 96 becomes 131, 95, and a missing label
    // becomes 1, -1.
    EXPECT_NE(bytes.find("1235, 1, 12, 33, 3, 34, 5, 1, 1, 0,W12a,\r\n 2, 13, 21, 1, -1, 0; 21, 26, 21, 131, 95, 1;\r\n"),
              std::string::npos)
        << bytes;
    diagram::Layout again;
    common::NullLog log;
    ASSERT_TRUE(diagram::parseTrackDiagram(bytes, "t.bws", again, log).ok());
    EXPECT_EQ(diagram::encodeTrackDiagram(again), bytes);
    // The file keeps only the cell, so x is rebuilt from column 26 as 5 * 25 + 1.
    EXPECT_EQ(again.turnoutParts[1].x, 5 * 25 + 1);
    EXPECT_EQ(again.turnoutParts[1].labelX, 130);
}

} // namespace
