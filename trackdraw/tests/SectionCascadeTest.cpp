/*
 * Checks deleting, shortening, copying and dragging a track section together with the objects
 * standing on it. The layout keeps segments, labels and parts in shared lists, where each owner
 * holds a start and a count, so removing entries of one section must move the starts of the runs
 * behind it. TwoSections builds two neighbouring sections with objects on both, then fills the
 * address index from the layout. The tests look at the section that changes and at the one that
 * must survive.
 */
#include "trackdraw/SectionCascade.h"

#include "diagram/HitGrid.h"

#include <gtest/gtest.h>

using namespace trackdraw;
using diagram::Layout;

namespace {

// Makes one address entry for the index. The bit counts from 0 here, while the records count from
// 1: section 5 has bit 2 and its entry bit 1.
diagram::AddressSource source(int kind, int number, int line, int address, int bit)
{
    diagram::AddressSource s;
    s.kind = int16_t(kind);
    s.number = int16_t(number);
    s.line = uint8_t(line);
    s.address = int16_t(address);
    s.bit = int16_t(bit);
    return s;
}

// Section 5 (three segments) with a turnout, a signal, push buttons 7 and 533 (a barrier
// button), LED 4, a name label and a loco marker on it; section 6 (two segments) behind it
// with turnout 8 and its own button, LED and name label.
struct TwoSections {
    Layout layout;
    buslink::AddressIndex index;

    TwoSections()
    {
        Layout &l = layout;
        l.segments = {{100, 100, 150, 100}, {150, 100, 200, 100}, {200, 100, 250, 150},
                      {300, 100, 350, 100}, {350, 100, 400, 100}};
        l.blocks[5] = diagram::Block{};
        l.blocks[5].firstSegment = 0;
        l.blocks[5].segmentCount = 3;
        l.blocks[5].busLine = 1;
        l.blocks[5].address = 10;
        l.blocks[5].bit = 2;
        l.blocks[5].shortName = "Ein";
        l.blocks[5].locoDetection = 1;
        l.blocks[6].firstSegment = 3;
        l.blocks[6].segmentCount = 2;

        l.cells = {{11, 5, 120, 90}, {11, 6, 320, 90}};
        l.labels = {{1, 130, 100, 0, 5}};
        l.blocks[5].firstCell = 0;
        l.blocks[5].cellCount = 1;
        l.blocks[6].firstCell = 1;
        l.blocks[6].cellCount = 1;
        l.blocks[5].firstLabel = 0;
        l.blocks[5].labelCount = 1;

        // Turnout 3 has a part on each section, turnout 8 one on section 6.
        diagram::TurnoutPart p;
        p.turnout = 3;
        p.block = 5;
        p.x = 151;
        l.turnoutParts.push_back(p);
        // The same part is added again with only the section changed, so turnout 3 spans both
        // sections with x 151 in each.
        p.block = 6;
        l.turnoutParts.push_back(p);
        p.turnout = 8;
        p.x = 351;
        l.turnoutParts.push_back(p);
        // Turnout and signal runs start counting at 1, while segment, label, button and LED runs
        // start at 0. Any check that indexes a parts list has to allow for this.
        l.turnouts[3].firstPart = 1;
        l.turnouts[3].partCount = 2;
        l.turnouts[3].address = 20;
        l.turnouts[3].bit = 1;
        l.turnouts[3].feedbackAddress = 21;
        l.turnouts[3].busLine = 1;
        l.turnouts[8].firstPart = 3;
        l.turnouts[8].partCount = 1;
        l.turnouts[8].address = 22;
        l.turnouts[8].bit = 1;
        l.turnouts[8].busLine = 1;
        // This links the parts to their sections, so it has to follow once all turnout parts and
        // their block numbers are in place.
        rebuildTurnoutChains(l);

        l.buttonParts.resize(3);
        l.buttonParts[0].button = 7;
        l.buttonParts[1].button = 533;
        l.buttonParts[2].button = 9;
        l.buttons[7] = {1, 30, 1};
        l.buttons[7].partCount = 1;
        l.buttons[533].address = 31;
        l.buttons[533].firstPart = 1;
        l.buttons[533].partCount = 1;
        l.buttons[9].address = 32;
        l.buttons[9].firstPart = 2;
        l.buttons[9].partCount = 1;
        diagram::chainObjectToBlock(l.buttonLinks, l.blocks[5].firstButtonLink, 7, 5);
        diagram::chainObjectToBlock(l.buttonLinks, l.blocks[5].firstButtonLink, 533, 5);
        diagram::chainObjectToBlock(l.buttonLinks, l.blocks[6].firstButtonLink, 9, 6);

        l.ledParts.resize(2);
        l.ledParts[0].led = 4;
        l.ledParts[1].led = 5;
        l.leds[4].address = 40;
        l.leds[4].bit = 1;
        l.leds[4].busLine = 1;
        l.leds[4].partCount = 1;
        l.leds[5].firstPart = 1;
        l.leds[5].partCount = 1;
        diagram::chainObjectToBlock(l.ledLinks, l.blocks[5].firstLedLink, 4, 5);
        diagram::chainObjectToBlock(l.ledLinks, l.blocks[6].firstLedLink, 5, 6);

        l.signalParts.resize(2);
        l.signalParts[0].signal = 2;
        l.signalParts[1].signal = 12;
        l.signals[2] = diagram::Signal{};
        l.signals[2].address = 50;
        l.signals[2].bit = 1;
        l.signals[2].busLine = 1;
        l.signals[2].firstPart = 1;
        l.signals[2].partCount = 1;
        // Signals 2 and 12 name each other, but only 2 is chained to section 5. This shows whether
        // deleting one clears the link held by the other.
        l.signals[2].partnerSignal = 12;
        l.signals[12].partnerSignal = 2;
        l.signals[12].firstPart = 2;
        l.signals[12].partCount = 1;
        diagram::chainObjectToBlock(l.signalLinks, l.blocks[5].firstSignalLink, 2, 5);

        // Turnout 3 has a second entry for its feedback address, and signal 2 has one for each of
        // two bits. Deleting either object must remove both of its entries.
        l.addressSources = {source(1, 5, 1, 10, 1), source(4, 3, 1, 20, 0),  source(6, 3, 1, 21, 0),
                            source(4, 8, 1, 22, 0), source(9, 7, 1, 30, 0),  source(9, 533, 1, 31, 0),
                            source(12, 4, 1, 40, 0), source(7, 2, 1, 50, 0), source(7, 2, 1, 50, 1)};
        // The index is built from the address sources, so this comes after they are filled.
        index.RebuildAddressIndex(l);
    }
};

} // namespace

TEST(SectionCascade, DeletingASectionTakesWhatStandsOnItAndKeepsTheRest)
{
    TwoSections f;
    Layout &l = f.layout;
    // With default options all four kinds of attached object go along with the section.
    deleteSection(l, f.index, 5, BlockDeleteOptions{});

    // The section: no segments, labels, markers or address; its option flag stays.
    EXPECT_EQ(l.blocks[5].segmentCount, 0);
    EXPECT_EQ(l.blocks[5].cellCount, 0);
    EXPECT_EQ(l.blocks[5].labelCount, 0);
    EXPECT_EQ(l.blocks[5].address, 0);
    EXPECT_EQ(l.blocks[5].shortName, "");
    EXPECT_EQ(l.blocks[5].locoDetection, 1);
    EXPECT_EQ(f.index.count(1, 10, 1), 0);
    // Section 6 keeps its segments and label, now at the front of the lists.
    ASSERT_EQ(l.segments.size(), 2u);
    // Three segments in front of it are gone, so the start of section 6 drops from 3 to 0 and must
    // still lead to the segment at x 300.
    EXPECT_EQ(l.blocks[6].firstSegment, 0);
    EXPECT_EQ(l.segments[0].x1, 300);
    EXPECT_EQ(l.blocks[6].cellCount, 1);
    EXPECT_EQ(l.cells[size_t(l.blocks[6].firstCell)].x, 320);
    EXPECT_TRUE(l.labels.empty());

    // Turnout 3 goes with both its parts and both its entries; turnout 8 stays on section 6.
    EXPECT_EQ(l.turnouts[3].partCount, 0);
    EXPECT_EQ(l.turnouts[3].address, 0);
    EXPECT_EQ(f.index.count(1, 20, 0), 0);
    EXPECT_EQ(f.index.count(1, 21, 0), 0);
    // Three parts become one, because turnout 3 also loses its part on section 6. The run of
    // turnout 8 moves from 3 to 1, its first one-based place.
    ASSERT_EQ(l.turnoutParts.size(), 1u);
    EXPECT_EQ(l.turnouts[8].firstPart, 1);
    EXPECT_EQ(l.blocks[6].firstTurnoutPart, 1);
    EXPECT_EQ(f.index.count(1, 22, 0), 1);

    // Push button 7 goes; barrier button 533 stays with its part; button 9's run moves down.
    EXPECT_EQ(l.buttons[7].address, 0);
    EXPECT_EQ(f.index.count(1, 30, 0), 0);
    EXPECT_EQ(l.buttons[533].partCount, 1);
    EXPECT_EQ(l.buttonParts[size_t(l.buttons[533].firstPart)].button, 533);
    EXPECT_EQ(f.index.count(1, 31, 0), 1);
    EXPECT_EQ(l.buttonParts[size_t(l.buttons[9].firstPart)].button, 9);

    // LED 4 goes, LED 5 keeps its part.
    EXPECT_EQ(l.leds[4].partCount, 0);
    EXPECT_EQ(f.index.count(1, 40, 0), 0);
    EXPECT_EQ(l.ledParts[size_t(l.leds[5].firstPart)].led, 5);

    // Signal 2 goes with both its bits; its partner loses the link to it.
    EXPECT_EQ(l.signals[2].partCount, 0);
    EXPECT_EQ(f.index.count(1, 50, 0) + f.index.count(1, 50, 1), 0);
    // A link left standing here would point to a signal that no longer exists.
    EXPECT_EQ(l.signals[12].partnerSignal, 0);
    EXPECT_EQ(l.signalParts[size_t(l.signals[12].firstPart - 1)].signal, 12);
}

TEST(SectionCascade, OnlyTheChosenKindsGoWithTheSection)
{
    TwoSections f;
    BlockDeleteOptions turnoutsOnly;
    // The turnout option keeps its default, which is to delete.
    turnoutsOnly.signals = turnoutsOnly.pushButtons = turnoutsOnly.leds = false;
    deleteSection(f.layout, f.index, 5, turnoutsOnly);
    EXPECT_EQ(f.layout.turnouts[3].partCount, 0);
    EXPECT_EQ(f.layout.buttons[7].partCount, 1);
    EXPECT_EQ(f.layout.leds[4].partCount, 1);
    EXPECT_EQ(f.layout.signals[2].partCount, 1);
    EXPECT_EQ(f.index.count(1, 30, 0), 1);
}

TEST(SectionCascade, OneSegmentGoesAndTheRunsBehindMoveDown)
{
    TwoSections f;
    Layout &l = f.layout;
    // Segments are numbered from 1 within their section. Number 2 runs from x 150 to 200; once it
    // is gone, the one starting at 200 takes its place and section 6 starts at 2 instead of 3.
    ASSERT_TRUE(removeSectionSegment(l, 5, 2));
    EXPECT_EQ(l.blocks[5].segmentCount, 2);
    EXPECT_EQ(l.segments[1].x1, 200);
    EXPECT_EQ(l.blocks[6].firstSegment, 2);
    EXPECT_EQ(l.segments[2].x1, 300);
    // The last segment of a section, and a segment it does not have, are refused.
    ASSERT_TRUE(removeSectionSegment(l, 6, 1));
    EXPECT_FALSE(removeSectionSegment(l, 6, 1));
    EXPECT_FALSE(removeSectionSegment(l, 5, 3));
}

TEST(SectionCascade, CopiesStandFivePixelsRightAndBelow)
{
    TwoSections f;
    // Segment 0 asks for the whole section, any other number for that segment alone. The result is
    // a list of pending segments, and the last of them is marked as ended.
    const std::vector<PendingSegment> whole = copiedSegments(f.layout, 5, 0);
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[0].x1, 105);
    EXPECT_EQ(whole[0].y1, 105);
    EXPECT_EQ(whole[2].x2, 255);
    EXPECT_EQ(whole[2].y2, 155);
    EXPECT_TRUE(whole[2].ended);
    const std::vector<PendingSegment> one = copiedSegments(f.layout, 5, 2);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].x1, 155);
    // Section 7 has no segments, which gives an empty list rather than an error.
    EXPECT_TRUE(copiedSegments(f.layout, 7, 0).empty());
}

TEST(SectionCascade, DraggingTheWholeSectionTakesItsAttachmentsAlongButOneSegmentAlone)
{
    TwoSections f;
    Layout &l = f.layout;
    // Only the second segment moves: x1 goes from 150 to 160 and y2 from 100 to 95. The first
    // segment is not stretched to follow it, and the objects stay where they are.
    moveSection(l, 5, 2, 10, -5);
    EXPECT_EQ(l.segments[1].x1, 160);
    EXPECT_EQ(l.segments[1].y2, 95);
    EXPECT_EQ(l.segments[0].x1, 100);
    EXPECT_EQ(l.cells[0].x, 120);
    EXPECT_EQ(l.turnoutParts[0].x, 151);

    // As with copying, segment 0 means the whole section, and now the marker, the label and the
    // turnout part shift by 5 as well.
    moveSection(l, 5, 0, 5, 5);
    EXPECT_EQ(l.segments[0].x1, 105);
    EXPECT_EQ(l.cells[0].y, 95);
    EXPECT_EQ(l.labels[0].x, 135);
    EXPECT_EQ(l.turnoutParts[0].x, 156);
    // What stands on section 6 stays.
    EXPECT_EQ(l.cells[1].x, 320);
    // This is the other part of turnout 3. Dragging goes by the section a part stands on, so it
    // stays, whereas deleting section 5 removes it too.
    EXPECT_EQ(l.turnoutParts[1].x, 151);
}
