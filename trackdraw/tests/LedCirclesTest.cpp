/*
 * Builds small layouts in memory or from record text and checks what reading, indexing, hit
 * testing and writing LED circles make of them. Text goes through load into a layout, while
 * addLedCircle fills a layout directly. In both cases the circles end up in one shared list,
 * ledParts, and an LED finds its own through firstPart and partCount. BuildHitGrid has to run
 * before ledAtCell can answer, and it also writes the LED links of the sections into the layout.
 * File positions count cells of 5 pixels, whereas the layout holds pixels.
 */
#include "trackdraw/LedCircles.h"
#include "trackdraw/V2Import.h"

#include "TestFiles.h"

#include "diagram/HitGrid.h"

#include <gtest/gtest.h>

using namespace trackdraw;
using diagram::test::load;

namespace {

// The reader gets the header line first, so a test has to supply the records alone, each ended by
// CR LF.
std::string diagramWith(const std::string &records)
{
    return "KVA-GB-V3\r\n" + records;
}

// Section 1 runs along y = 60 from x 50 to 200; LEDs 4 and 9 stand on it, LED 6 beside it.
diagram::Layout layoutOnSection()
{
    diagram::Layout l;
    l.segments.push_back({50, 60, 200, 60});
    l.blocks[1].firstSegment = 0;
    l.blocks[1].segmentCount = 1;
    // LED 9 is added before LED 4 on purpose, so that a chain starting with LED 4 shows sorting by
    // number and not the order of adding.
    addLedCircle(l, 9, 150, 60, 128, 255);
    addLedCircle(l, 4, 100, 60, 128, 255);
    addLedCircle(l, 6, 300, 300, 128, 255);
    return l;
}

// Copies the links into plain pairs, which can be compared as a whole before and after further
// rebuilds.
std::vector<std::pair<int, int>> linksOf(const diagram::Layout &l)
{
    std::vector<std::pair<int, int>> out;
    for (const auto &link : l.ledLinks)
        out.emplace_back(link.object, link.next);
    return out;
}

} // namespace

TEST(LedParts, OneGroupGivesTheCircleInPixelsWithTheWritersColourOrder)
{
    // Cell 20, 12 becomes pixel 100, 60. The on colour stands before the off colour in the record,
    // while addLedCircle takes the off colour first. The label loses 3 in x and 6 in y on reading,
    // so 117, 59 becomes 114, 53.
    auto l = load(diagramWith("1248, 5,Sig,1,12,3,\r\n 20, 12, 4210943, 128, 117, 59;\r\n"));
    ASSERT_TRUE(l->result.ok());
    ASSERT_EQ(l->layout.ledParts.size(), 1u);
    const diagram::LedPart &p = l->layout.ledParts[0];
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 60);
    EXPECT_EQ(p.onColour, 4210943);
    EXPECT_EQ(p.offColour, 128);
    EXPECT_EQ(p.labelDx, 114);
    EXPECT_EQ(p.labelDy, 53);
    EXPECT_EQ(p.led, 5);
}

TEST(LedParts, ThreeGroupsGiveThreeCirclesWithOrdinalsInTheGrid)
{
    auto l = load(diagramWith("1248, 7,,0,0,0,\r\n 10, 10, 1, 2, 0, 0; 20, 10, 1, 2, 0, 0; 30, 10, 1, 2, 0, 0;\r\n"));
    ASSERT_TRUE(l->result.ok());
    EXPECT_EQ(l->layout.leds[7].partCount, 3);
    diagram::HitGrid grid;
    grid.BuildHitGrid(l->layout, 1000, 1000, 10);
    int ordinal = 0;
    for (int k = 1; k <= 3; ++k) {
        // Circle k stands at cell 10 * k, which is pixel 50 * k. Ordinals start at 1 and list
        // indices at 0, hence k - 1 below.
        EXPECT_EQ(ledAtCell(grid, 50 * k, 50, ordinal), 7);
        EXPECT_EQ(ordinal, k);
        EXPECT_EQ(ledCircleIndex(l->layout, 7, k), k - 1);
    }
}

// A circle without a label is written -97, -94 and read back as -100, -100; the record
// written reads back to the same bytes.
TEST(LedParts, ACircleWithoutLabelRoundTrips)
{
    diagram::Layout l;
    // The first three values are line, address and bit, in the order in which the record writes
    // them.
    l.leds[12] = {1, 40, 2, 0, 0, 0, "Bahn"};
    // No label is set here, so the expected -97, -94 also shows that addLedCircle starts a circle
    // at kNoLedLabel.
    addLedCircle(l, 12, 105, 200, 128, 4210943);
    const std::string bytes = diagram::encodeTrackDiagram(l);
    const std::string record = "1248, 12,Bahn,1,40,2,\r\n 21, 40, 4210943, 128, -97, -94;\r\n";
    EXPECT_NE(bytes.find(record), std::string::npos) << bytes;
    auto back = load(bytes);
    ASSERT_TRUE(back->result.ok());
    ASSERT_EQ(back->layout.ledParts.size(), 1u);
    EXPECT_EQ(back->layout.ledParts[0].labelDx, kNoLedLabel);
    EXPECT_EQ(back->layout.ledParts[0].labelDy, kNoLedLabel);
    EXPECT_EQ(diagram::encodeTrackDiagram(back->layout), bytes);
}

// The footprint is the centre cell and its left, upper and upper-left neighbours.
TEST(LedParts, FootprintIsTheCentreCellAndTheThreeUpLeft)
{
    diagram::Layout l;
    addLedCircle(l, 3, 100, 60, 128, 255);   // centre cell (20, 12)
    diagram::HitGrid grid;
    grid.BuildHitGrid(l, 1000, 1000, 10);
    int ordinal = 0;
    const struct {
        int x, y;
        // 0 stands for a cell without an LED. The last three probes lie one cell right of the
        // footprint, one below it and one left of it.
        int led;
    } cells[] = {{100, 60, 3}, {95, 55, 3}, {95, 60, 3}, {100, 55, 3}, {105, 60, 0}, {100, 65, 0}, {90, 60, 0}};
    for (const auto &c : cells)
        EXPECT_EQ(ledAtCell(grid, c.x, c.y, ordinal), c.led) << c.x << "," << c.y;
}

TEST(LedParts, LedsOnOneSectionAreChainedAndRebuildsDoNotGrowTheChain)
{
    diagram::Layout l = layoutOnSection();
    diagram::HitGrid grid;
    grid.BuildHitGrid(l, 1000, 1000, 10);
    // The index sorts by number: LED 4 first, then LED 9; LED 6 stands off the section.
    const auto once = linksOf(l);
    ASSERT_EQ(once.size(), 2u);
    EXPECT_EQ(l.blocks[1].firstLedLink, 1);
    EXPECT_EQ(once[0], std::make_pair(4, 1));
    EXPECT_EQ(once[1].first, 9);
    // A rebuild that appended its links without clearing the old ones would leave 22 after these
    // ten rounds instead of 2.
    for (int i = 0; i < 10; ++i)
        grid.BuildHitGrid(l, 1000, 1000, 10);
    EXPECT_EQ(linksOf(l), once);
    EXPECT_EQ(l.blocks[1].firstLedLink, 1);
}

TEST(LedIndex, SortingKeepsTheCirclesOfOneLedInOrderAndAnEmptyListChangesNothing)
{
    diagram::Layout l;
    l.leds[2].partCount = 5;   // stale, but nothing to sort
    RebuildLedIndex(l);
    EXPECT_EQ(l.leds[2].partCount, 5);

    // The stale count is cleared by hand, because the call above left it alone and the counts
    // below must start from zero.
    l.leds[2].partCount = 0;
    addLedCircle(l, 8, 10, 10, 0, 0);
    addLedCircle(l, 2, 20, 20, 0, 0);
    addLedCircle(l, 8, 30, 30, 0, 0);
    // The sorted list is LED 2 at x 20, then LED 8 at x 10 and x 30. LED 8 therefore starts at
    // index 1, and its second circle is at index 2.
    EXPECT_EQ(l.leds[2].firstPart, 0);
    EXPECT_EQ(l.leds[8].firstPart, 1);
    EXPECT_EQ(l.leds[8].partCount, 2);
    EXPECT_EQ(l.ledParts[ledCircleIndex(l, 8, 2)].x, 30);
    removeLedCircle(l, ledCircleIndex(l, 8, 1));
    EXPECT_EQ(l.leds[8].partCount, 1);
    EXPECT_EQ(l.ledParts[ledCircleIndex(l, 8, 1)].x, 30);
    // Index 0 is LED 2 in the first call and the last circle of LED 8 in the second. That second
    // call empties the list, the case in which RebuildLedIndex changes nothing, and LED 8 must
    // still end up without circles.
    removeLedCircle(l, 0);
    removeLedCircle(l, 0);
    EXPECT_FALSE(ledHasCircles(l, 2));
    EXPECT_FALSE(ledHasCircles(l, 8));
}

// Only a drawn label can be picked; (0, 0) and (-100, -100) are never hit.
TEST(LedLabels, PickBoundsAndHiddenLabels)
{
    diagram::Layout l;
    l.leds[5].name = "Sig";
    // The index stays valid through the later additions: circles of one LED keep their order of
    // adding, and LED 6 sorts behind LED 5.
    const int shown = addLedCircle(l, 5, 100, 100, 0, 0);
    l.ledParts[size_t(shown)].labelDx = 120;
    l.ledParts[size_t(shown)].labelDy = 90;
    const int removed = addLedCircle(l, 5, 200, 100, 0, 0);
    l.ledParts[size_t(removed)].labelDx = 0;
    l.ledParts[size_t(removed)].labelDy = 0;
    addLedCircle(l, 6, 300, 100, 0, 0);   // label at -100, -100
    const auto width = [](const std::string &s) { return int(s.size()) * 6; };   // "Sig": 18
    // For the 18 pixel wide text at (120, 90) the hits reach from x 115 to 134 and from y 92 to
    // 98; one pixel further in any direction misses. With the same offsets a label drawn at (0, 0)
    // would cover (2, 4), which is why that point is tried.
    const struct {
        int x, y, circle;
    } clicks[] = {{115, 92, shown}, {134, 98, shown}, {114, 95, -1}, {135, 95, -1}, {120, 91, -1}, {120, 99, -1},
                  {2, 4, -1},       {-98, -94, -1}};
    for (const auto &c : clicks)
        EXPECT_EQ(ledLabelAt(l, c.x, c.y, width), c.circle) << c.x << "," << c.y;
}

TEST(LedLabels, MovingACircleMovesOnlyAShownLabel)
{
    diagram::LedPart withLabel{100, 100, 120, 90, 0, 0, 1};
    // The circle travels by +15, -10, and the label takes the same step, from 120, 90 to 135, 80.
    moveLedCircle(withLabel, 115, 90);
    EXPECT_EQ(withLabel.x, 115);
    EXPECT_EQ(withLabel.y, 90);
    EXPECT_EQ(withLabel.labelDx, 135);
    EXPECT_EQ(withLabel.labelDy, 80);
    // Both values that stand for no label have to survive the move. Shifted by the travel they
    // would turn into ordinary positions, and a label would appear.
    for (int16_t none : {int16_t(0), int16_t(kNoLedLabel)}) {
        diagram::LedPart p{100, 100, none, none, 0, 0, 1};
        moveLedCircle(p, 115, 90);
        EXPECT_EQ(p.labelDx, none);
        EXPECT_EQ(p.labelDy, none);
    }
}

// An old-format page adds its offset to the centre in cells and, times 5, to a shown label;
// a circle without a label stays without one.
TEST(LedParts, OldFormatPagesShiftCircleAndShownLabel)
{
    // The second field is the page and the third the LED, so both circles belong to LED 4 although
    // they come from different pages.
    const std::string old = "Gleisbild V2\r\n"
                            "1248,2,4,15,15,255,0,53,66\r\n"
                            "1248,3,4,20,20,255,0,-97,-94\r\n"
                            "1249,4,Lampe\r\n";
    diagram::Layout l;
    common::CollectingLog log;
    ReadV2LayoutFile(old, "ALT.BWS", ImportSettings{}, 1, l, log);
    // The first log line goes into the failure text, and the check for an empty log keeps front()
    // from being called on an empty list.
    ASSERT_EQ(l.leds[4].partCount, 2) << (log.lines().empty() ? "" : log.lines().front());
    const diagram::LedPart &shown = l.ledParts[size_t(l.leds[4].firstPart)];
    const diagram::LedPart &hidden = l.ledParts[size_t(l.leds[4].firstPart) + 1];
    // Page 2 lies 188 cells right, page 3 104 cells down (page format 1).
    EXPECT_EQ(shown.x, (15 + 188) * 5);
    // The stored 53 loses 3 to give 50, then the page adds 188 * 5 = 940, which makes 990. In y
    // the page adds nothing, so 66 only loses 6.
    EXPECT_EQ(shown.labelDx, 50 + 188 * 5);
    EXPECT_EQ(shown.labelDy, 60);
    EXPECT_EQ(hidden.y, (20 + 104) * 5);
    EXPECT_EQ(hidden.labelDx, kNoLedLabel);
    EXPECT_EQ(hidden.labelDy, kNoLedLabel);
}
