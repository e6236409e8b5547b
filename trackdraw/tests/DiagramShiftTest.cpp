/*
 * Checks that ShiftWholeDiagram moves a layout by a pixel offset, or returns false and leaves it
 * as it was. Both tests start from the same filled layout and pass the step in x and y followed by
 * the width and height of the sheet. The first reads coordinates back after two accepted steps,
 * the second tries steps that would carry an element over an edge.
 */
#include "trackdraw/DiagramShift.h"

#include <gtest/gtest.h>

using namespace trackdraw;

namespace {

// One element of every kind a shift moves.
diagram::Layout oneOfEach()
{
    diagram::Layout l;
    l.segments.push_back({100, 100, 140, 100});
    l.cells.push_back({1, 1, 100, 100});
    l.labels.push_back({2, 120, 100, 0, 1});
    diagram::TurnoutPart t;
    t.x = 141, t.y = 100, t.labelX = 150, t.labelY = 90;
    l.turnoutParts.push_back(t);
    diagram::SignalPart s;
    s.x = 200, s.y = 100, s.labelX = 0, s.labelY = 0; // label removed: stays
    l.signalParts.push_back(s);
    diagram::ButtonPart b;
    b.x = 300, b.y = 300, b.labelDx = -100, b.labelDy = -100; // label never placed
    l.buttonParts.push_back(b);
    diagram::LedPart led;
    led.x = 310, led.y = 300, led.labelDx = 320, led.labelDy = 310;
    l.ledParts.push_back(led);
    diagram::CrossingPart c;
    c.x = 400, c.y = 100, c.extra1 = 420, c.extra2 = 130;
    l.crossingParts.push_back(c);
    l.graphics.push_back({24, 50, 60, 0, 10, 1, 10});
    diagram::DiagramText text;
    text.x = 70, text.y = 80;
    l.texts.push_back(text);
    diagram::DisplayPart d;
    d.x = 500, d.y = 200, d.textX = 500, d.textY = 190;
    l.displayParts.push_back(d);
    l.turntables[1].x = 600, l.turntables[1].y = 300;
    l.turntables[2].x = 5; // not placed (y 0): stays
    return l;
}

} // namespace

TEST(DiagramShift, EveryKindMovesFivePixelsPerStep)
{
    diagram::Layout l = oneOfEach();
    // The two steps add up: the segment from (100, 100) to (140, 100) ends with x1 at 105 and y2
    // at 95.
    ASSERT_TRUE(ShiftWholeDiagram(l, 5, 0, 2000, 2000));
    ASSERT_TRUE(ShiftWholeDiagram(l, 0, -5, 2000, 2000));
    EXPECT_EQ(l.segments[0].x1, 105);
    EXPECT_EQ(l.segments[0].y2, 95);
    EXPECT_EQ(l.cells[0].x, 105);
    EXPECT_EQ(l.labels[0].y, 95);
    EXPECT_EQ(l.turnoutParts[0].x, 146);
    EXPECT_EQ(l.turnoutParts[0].labelY, 85);
    EXPECT_EQ(l.signalParts[0].x, 205);
    EXPECT_EQ(l.signalParts[0].labelX, 0);
    EXPECT_EQ(l.buttonParts[0].y, 295);
    EXPECT_EQ(l.buttonParts[0].labelDx, -100);
    // A placed LED label moves with its part, 320 to 325, so labelDx is shifted like a position on
    // the sheet.
    EXPECT_EQ(l.ledParts[0].labelDx, 325);
    EXPECT_EQ(l.crossingParts[0].extra2, 125);
    EXPECT_EQ(l.graphics[0].x, 55);
    EXPECT_EQ(l.texts[0].y, 75);
    EXPECT_EQ(l.displayParts[0].textX, 505);
    EXPECT_EQ(l.turntables[1].x, 605);
    EXPECT_EQ(l.turntables[2].x, 5);
}

TEST(DiagramShift, AStepOffTheSheetIsRefusedAndChangesNothing)
{
    diagram::Layout l = oneOfEach();
    // 3 - 5 gives -2, left of the sheet. The segment has room to move, so its unchanged x1 shows
    // that a refusal leaves no partial shift.
    l.texts[0].x = 3;
    EXPECT_FALSE(ShiftWholeDiagram(l, -5, 0, 2000, 2000));
    EXPECT_EQ(l.segments[0].x1, 100);
    EXPECT_EQ(l.texts[0].x, 3);
    // This step is accepted and kept, so the next one starts at y 305 and would reach 310, past
    // the height of 306.
    EXPECT_TRUE(ShiftWholeDiagram(l, 0, 5, 2000, 2000));
    EXPECT_FALSE(ShiftWholeDiagram(l, 0, 5, 2000, 306)); // the button part at y 305 would leave
}
