/*
 * Checks how barrier bars are shaped, sorted, moved and deleted, and how the barrier button of a
 * crossing follows them. Bars lie in one shared list, crossingParts, and RebuildBarrierIndex sorts
 * it and gives each crossing its first bar and count. The button is an ordinary push button whose
 * place is also noted in extra1 and extra2 of the crossing's first bar. Deleting therefore has to
 * keep bars, button, record and address index in step.
 */
#include "trackdraw/LevelCrossings.h"
#include "trackdraw/PushButtonParts.h"

#include "buslink/AddressIndex.h"

#include <gtest/gtest.h>

using namespace trackdraw;
using diagram::CrossingPart;

namespace {

// Crossing 5 with two bars (the left one carries the barrier button 538 at (400, 300)) and
// crossing 2 with one bar; section 3 exists.
struct CrossingFixture {
    diagram::Layout layout;
    buslink::AddressIndex index;

    CrossingFixture()
    {
        // A section counts as existing once it has a segment, which the dialog test relies on.
        layout.blocks[3].segmentCount = 1;
        CrossingPart a = newBarrierBar();
        a.crossing = 5;
        a.x = 470;
        CrossingPart b = newBarrierBar();
        b.crossing = 5;
        b.x = 400;
        b.extra1 = 400;
        b.extra2 = 300;
        CrossingPart c = newBarrierBar();
        c.crossing = 2;
        layout.crossingParts = {a, b, c};
        // Sorts the bars into crossing 2, then crossing 5 at x 400, then crossing 5 at x 470. The
        // tests use these indices 0, 1 and 2 directly.
        RebuildBarrierIndex(layout);
        // Crossing 5 has button 538 and crossing 2 has 535, so the button number is the crossing
        // number plus 533.
        appendPushButtonPart(layout, diagram::barrierButton(5), 400, 300, 1, 2);
        layout.buttons[538].address = 70;
        layout.buttons[538].bit = 1;
        // Bit 1 of the button record is bit 0 in the index.
        index.AddElementAssignment(buslink::KindPushButton, 538, 0, 70, 0);
    }
};

} // namespace

TEST(LevelCrossings, KeysShapeTheBarWithinItsLimits)
{
    struct Case {
        int orientation;
        BarKey key;
        int presses;
        int length, distance, thickness;
    };
    // A new bar starts with length 50, distance 18 and thickness 2. The presses are more than
    // enough to reach a limit: 10 and 255 for the length, 4 and 201 for the distance, 1 and 11 for
    // the thickness. The orientation decides what an arrow does: Up changes the distance at 1,
    // lengthens at 2 and shortens at 3.
    const Case cases[] = {
        {1, BarKey::Left, 20, 10, 18, 2},    {1, BarKey::Right, 60, 255, 18, 2},
        {1, BarKey::Up, 30, 50, 4, 2},       {1, BarKey::Down, 300, 50, 201, 2},
        {2, BarKey::Up, 60, 255, 18, 2},     {2, BarKey::Down, 20, 10, 18, 2},
        {3, BarKey::Up, 20, 10, 18, 2},      {4, BarKey::Down, 60, 255, 18, 2},
        {2, BarKey::Left, 30, 50, 4, 2},     {4, BarKey::Right, 300, 50, 201, 2},
        {1, BarKey::Thicker, 20, 50, 18, 11}, {1, BarKey::Thinner, 5, 50, 18, 1},
    };
    for (const Case &c : cases) {
        CrossingPart bar = newBarrierBar();
        bar.orientation = int8_t(c.orientation);
        for (int i = 0; i < c.presses; ++i)
            shapeBar(bar, c.key);
        EXPECT_EQ(bar.length, c.length) << c.orientation << " " << int(c.key);
        EXPECT_EQ(bar.spacing, c.distance) << c.orientation << " " << int(c.key);
        EXPECT_EQ(bar.lineWidth, c.thickness) << c.orientation << " " << int(c.key);
        // At its limit a further press reports false, so the caller can tell that nothing changed.
        EXPECT_FALSE(shapeBar(bar, c.key));
    }
    CrossingPart bar = newBarrierBar();
    // Four turns lead from 1 through 2, 3 and 4 back to 1.
    for (int expected : {2, 3, 4, 1}) {
        shapeBar(bar, BarKey::Turn);
        EXPECT_EQ(bar.orientation, expected);
    }
}

TEST(LevelCrossings, TheIndexSortsBarsByCrossingAndX)
{
    CrossingFixture f;
    EXPECT_EQ(f.layout.crossings[2].firstPart, 0);
    EXPECT_EQ(f.layout.crossings[2].partCount, 1);
    EXPECT_EQ(f.layout.crossings[5].firstPart, 1);
    EXPECT_EQ(f.layout.crossings[5].partCount, 2);
    EXPECT_EQ(f.layout.crossingParts[1].x, 400);
    EXPECT_EQ(firstBarOf(f.layout, 5), 1);
    // Crossings 2 and 5 have bars, so 1 is the lowest free number.
    EXPECT_EQ(freeLevelCrossing(f.layout), 1);
}

TEST(LevelCrossings, MovingABarWithCtrlTakesTheBarrierButtonBySnappedTravel)
{
    CrossingFixture f;
    CrossingPart working = f.layout.crossingParts[1];
    // The last argument stands for the Ctrl key. The bar travels from 400, 50 by 23 and 8; the
    // button's new place 423, 308 is then rounded down to 420, 305 and noted in the bar too.
    placeBar(f.layout, 1, working, 423, 58, true);
    const auto &box = f.layout.buttonParts[0];
    EXPECT_EQ(box.x, 420);   // 400 + 23, down to 5 px
    EXPECT_EQ(box.y, 305);   // 300 + 8
    EXPECT_EQ(f.layout.crossingParts[1].extra1, 420);
    EXPECT_EQ(f.layout.crossingParts[1].extra2, 305);

    placeBar(f.layout, 1, working, 500, 100, false);
    // The bar keeps index 1 although 500 now lies right of its neighbour at 470, so placing a bar
    // does not sort the list again.
    EXPECT_EQ(f.layout.crossingParts[1].x, 500);
    EXPECT_EQ(f.layout.buttonParts[0].x, 420);
}

TEST(LevelCrossings, ASecondBarrierButtonIsRefused)
{
    CrossingFixture f;
    // -1 means refused: crossing 5 already has its button, and the count must stay at 1.
    EXPECT_EQ(placeBarrierButton(f.layout, 5, 100, 100, 0, 0), -1);
    EXPECT_EQ(f.layout.buttons[538].partCount, 1);
    EXPECT_EQ(placeBarrierButton(f.layout, 7, 100, 100, 0, 0), -1);   // no bars
    const int part = placeBarrierButton(f.layout, 2, 600, 50, 0, 0);
    ASSERT_GE(part, 0);
    EXPECT_EQ(f.layout.buttonParts[size_t(part)].button, 535);
    // The first bar of the crossing notes the place of the new button.
    EXPECT_EQ(f.layout.crossingParts[size_t(firstBarOf(f.layout, 2))].extra1, 600);
}

TEST(LevelCrossings, DeletingTheBarrierButtonEmptiesItsRecord)
{
    CrossingFixture f;
    f.layout.buttons[538].name = "x";
    // The address is released in the index as well as in the record; otherwise bit 70:1 would stay
    // taken by a button that is gone.
    deleteBarrierButton(f.layout, f.index, 5);
    EXPECT_EQ(f.layout.buttons[538].partCount, 0);
    EXPECT_EQ(f.layout.buttons[538].address, 0);
    EXPECT_EQ(f.layout.buttons[538].name, "");
    EXPECT_EQ(f.index.count(0, 70, 0), 0);
    EXPECT_EQ(f.layout.crossingParts[1].extra1, 0);
    EXPECT_TRUE(f.layout.buttonParts.empty());
}

TEST(LevelCrossings, DeletingACrossingOrOneBar)
{
    CrossingFixture whole;
    deleteLevelCrossing(whole.layout, whole.index, 5);
    EXPECT_EQ(whole.layout.crossingParts.size(), 1u);
    EXPECT_EQ(whole.layout.crossings[5].partCount, 0);
    EXPECT_TRUE(whole.layout.buttonParts.empty());
    EXPECT_EQ(whole.index.count(0, 70, 0), 0);
    // The bar of crossing 2 is the only one left and must still be found at index 0.
    EXPECT_EQ(whole.layout.crossings[2].firstPart, 0);

    CrossingFixture bar;
    // The button goes with the bar that carries it, although crossing 5 still has its bar at x
    // 470.
    deleteBarrierBar(bar.layout, bar.index, 1);   // the bar with the button
    EXPECT_EQ(bar.layout.crossings[5].partCount, 1);
    EXPECT_EQ(bar.layout.crossingParts[size_t(bar.layout.crossings[5].firstPart)].x, 470);
    EXPECT_TRUE(bar.layout.buttonParts.empty());
    EXPECT_EQ(bar.layout.buttons[538].address, 0);
}

TEST(LevelCrossings, TheDialogTakesExistingSectionsOnly)
{
    CrossingFixture f;
    // The new bar is put at the end without a rebuild, so it belongs to no crossing's count until
    // the dialog accepts a number.
    f.layout.crossingParts.push_back(newBarrierBar());
    const int bar = int(f.layout.crossingParts.size()) - 1;
    LevelCrossingValues v;
    v.number = "7";
    v.sections = {"3", "", "900", "", "", ""};
    const auto refused = applyLevelCrossingDialog(f.layout, 0, bar, v);
    EXPECT_EQ(refused.result, 0);
    EXPECT_EQ(refused.message, kTextCrossingSectionMissing);
    // Fields count from 0, so 2 is the entry "900". The empty field before it is skipped and not
    // reported.
    EXPECT_EQ(refused.field, 2);
    v.sections[2] = "4";   // no segments
    EXPECT_EQ(applyLevelCrossingDialog(f.layout, 0, bar, v).field, 2);
    v.sections[2] = "";
    v.number = "5";        // used
    EXPECT_EQ(applyLevelCrossingDialog(f.layout, 0, bar, v).result, 0);
    v.number = "33";
    EXPECT_EQ(applyLevelCrossingDialog(f.layout, 0, bar, v).result, 0);
    v.number = "7";
    // Earlier refusals must have left the bar free, or this call could not take it. Crossing 7
    // sorts behind 2 and 5, so the bar keeps its index.
    ASSERT_EQ(applyLevelCrossingDialog(f.layout, 0, bar, v).result, 7);
    EXPECT_EQ(f.layout.crossings[7].blocks[0], 3);
    EXPECT_EQ(f.layout.crossings[7].partCount, 1);
    EXPECT_EQ(f.layout.crossingParts[size_t(bar)].crossing, 7);

    // With the barrier button the bar waits for the button's place.
    f.layout.crossingParts.push_back(newBarrierBar());
    v.number = "8";
    v.withButton = true;
    ASSERT_EQ(applyLevelCrossingDialog(f.layout, 0, bar + 1, v).result, 8);
    EXPECT_EQ(f.layout.crossings[8].partCount, 0);
    attachBar(f.layout, 8, bar + 1);
    EXPECT_EQ(f.layout.crossings[8].partCount, 1);
}
