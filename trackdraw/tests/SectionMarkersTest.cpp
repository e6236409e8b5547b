/*
 * Checks how a section's name labels and arrow markers are edited: stepping through styles,
 * computing anchors and triangles, adding, removing and saving. No state is shared between tests;
 * those that need a diagram fill a new diagram::Layout, change it, and read the counts and first
 * indexes in its blocks. Name labels are kept in the layout's cells and counted by cellCount,
 * while markers are kept in its labels and counted by labelCount. Other tests cover the two text
 * forms of segments, both of which count in units of 5 pixels.
 */
#include "trackdraw/SectionMarkers.h"

#include "trackdraw/SectionCascade.h"
#include "trackdraw/V2Import.h"

#include "common/Log.h"
#include "diagram/LayoutFiles.h"

#include <gtest/gtest.h>

using namespace trackdraw;

TEST(SectionMarkers, LabelStylesCycleWithinTheirGroupAndKeysSwitchGroups)
{
    struct Case {
        int style;
        char key; // 0: a right click
        int expected;
    };
    // Styles form two groups, 1 to 4 and 11 to 14, and stepping wraps inside a group: 14 goes to
    // 11. K selects the low group and L the high one with the last digit kept, so 3 with L is 13;
    // X leaves the style alone.
    const Case cases[] = {
        {11, 0, 12}, {13, 0, 14}, {14, 0, 11}, {4, 0, 1}, {1, 0, 2},
        {3, 'L', 13}, {13, 'K', 3}, {3, 'K', 3}, {13, 'L', 13}, {14, 'K', 4}, {2, 'X', 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.key ? labelStyleForKey(c.style, c.key) : nextLabelStyle(c.style), c.expected)
            << c.style << " " << c.key;
    EXPECT_EQ(nextArrowKind(12), 1);
    EXPECT_EQ(nextArrowKind(5), 6);
}

TEST(SectionMarkers, ALabelIsAnchoredByItsStyle)
{
    // The point first drops to multiples of 5, so 103,57 becomes 100,55. The style then shifts it:
    // 11 goes 10 up, 13 also 5 right, 14 goes 5 up, and 2 stays.
    EXPECT_EQ(nameLabelAnchor(103, 57, 11), (SheetPoint{100, 45}));
    EXPECT_EQ(nameLabelAnchor(103, 57, 13), (SheetPoint{105, 45}));
    EXPECT_EQ(nameLabelAnchor(103, 57, 14), (SheetPoint{100, 50}));
    EXPECT_EQ(nameLabelAnchor(103, 57, 2), (SheetPoint{100, 55}));
}

TEST(SectionMarkers, PointsStaySortedBySectionAndTheCountsFollow)
{
    diagram::Layout l;
    ASSERT_GE(addNameLabel(l, 9, 11, 100, 100), 0);
    ASSERT_GE(addNameLabel(l, 9, 1, 200, 100), 0);
    const int added = addNameLabel(l, 5, 12, 50, 50);
    // Section 5 sorts before 9, so its label lands at index 0 although it was added last, and
    // section 9's first index moves to 1.
    EXPECT_EQ(added, 0);
    EXPECT_EQ(l.blocks[5].firstCell, 0);
    EXPECT_EQ(l.blocks[9].firstCell, 1);
    EXPECT_EQ(l.blocks[9].cellCount, 2);

    // Deleting the only label of a section leaves it with none.
    removeNameLabel(l, 0);
    EXPECT_EQ(l.blocks[5].cellCount, 0);
    EXPECT_EQ(l.blocks[5].firstCell, 0);
    EXPECT_EQ(l.blocks[9].firstCell, 0);

    // The last loco marker of the diagram.
    const int marker = addMarker(l, 7, 3, 40, 45, 1);
    ASSERT_EQ(marker, 0);
    EXPECT_EQ(l.blocks[7].labelCount, 1);
    removeMarker(l, marker);
    EXPECT_EQ(l.blocks[7].labelCount, 0);
    EXPECT_TRUE(l.labels.empty());
}

TEST(SectionMarkers, AHundredAndTwentyEighthPointIsRefused)
{
    diagram::Layout l;
    for (int i = 0; i < kMaxPointsPerSection; ++i) {
        ASSERT_GE(addNameLabel(l, 4, 11, 5 * i, 100), 0);
        ASSERT_GE(addMarker(l, 4, 1, 5 * i, 100, 0), 0);
    }
    // Both lists reached the cap in the same loop, so they are limited separately. A refused call
    // returns -1 and leaves the counts as they were.
    EXPECT_EQ(addNameLabel(l, 4, 11, 0, 0), -1);
    EXPECT_EQ(addMarker(l, 4, 1, 5, 5, 0), -1);
    EXPECT_EQ(l.blocks[4].cellCount, kMaxPointsPerSection);
    EXPECT_EQ(l.blocks[4].labelCount, kMaxPointsPerSection);
    // Another section still takes its own.
    EXPECT_GE(addNameLabel(l, 3, 11, 0, 0), 0);
}

TEST(SectionMarkers, ArrowKindsHaveTheirTriangles)
{
    using T = std::array<SheetPoint, 3>;
    const auto one = markerTriangles(1, 100, 50);
    ASSERT_EQ(one.size(), 2u);
    // Corner order matters, since the arrays are compared element by element. Both triangles are
    // centred on y 45, five above the given point, with tips at x 105 and x 87.
    EXPECT_EQ(one[0], (T{SheetPoint{97, 41}, {105, 45}, {97, 49}}));
    EXPECT_EQ(one[1], (T{SheetPoint{87, 45}, {95, 41}, {95, 49}}));
    const auto seven = markerTriangles(7, 100, 50);
    ASSERT_EQ(seven.size(), 2u);
    EXPECT_EQ(seven[0], (T{SheetPoint{102, 56}, {108, 61}, {110, 53}}));
    EXPECT_EQ(seven[1], (T{SheetPoint{101, 57}, {106, 62}, {98, 65}}));
    const auto ten = markerTriangles(10, 100, 50);
    ASSERT_EQ(ten.size(), 2u);
    EXPECT_EQ(ten[0], (T{SheetPoint{98, 47}, {101, 55}, {106, 50}}));
    EXPECT_EQ(ten[1], (T{SheetPoint{102, 56}, {107, 51}, {110, 59}}));
    EXPECT_EQ(markerTriangles(2, 100, 50).size(), 1u);
    // Nothing at the sheet's edge or for an unknown kind.
    EXPECT_TRUE(markerTriangles(1, 0, 50).empty());
    EXPECT_TRUE(markerTriangles(13, 100, 50).empty());
}

TEST(SectionMarkers, TheOlderSegmentLineBecomesTheCurrentOne)
{
    EXPECT_EQ(currentSegmentLine("2:4;10:4;10:4;12:6;"), "2,4:10,4;10,4:12,6;");
    EXPECT_EQ(currentSegmentLine(" 2, 4: 10, 4;"), " 2, 4: 10, 4;");
    // An odd point and a tail without ";" make no segment.
    EXPECT_EQ(currentSegmentLine("1:1;2:1;3:3"), "1,1:2,1;");
    EXPECT_EQ(currentSegmentLine("1:1;"), "");
}

TEST(SectionMarkers, ImportReadsBothSegmentFormsAndNothingWithoutASemicolon)
{
    const std::string old = "Gleisbild V2\r\n"
                            "1234,1,5,10,1,0,0,0,0,0,0,0,0,Neu\r\n"
                            "2,4:10,4;10,4:12,6;\r\n"
                            "1234,1,6,11,1,0,0,0,0,0,0,0,0,Alt\r\n"
                            "2:5;10:5;10:5;12:7;\r\n"
                            "1234,1,7,12,1,0,0,0,0,0,0,0,0,Leer\r\n"
                            "2,4:10,4\r\n";
    diagram::Layout l;
    common::CollectingLog log;
    ReadV2LayoutFile(old, "ALT.BWS", ImportSettings{}, 1, l, log);
    ASSERT_EQ(l.blocks[5].segmentCount, 2);
    ASSERT_EQ(l.blocks[6].segmentCount, 2);
    // firstSegment counts from 0, so adding 1 gives the second segment, 10:5 to 12:7, which is
    // 50,25 to 60,35 in pixels.
    const diagram::BlockSegment &s = l.segments[size_t(l.blocks[6].firstSegment + 1)];
    EXPECT_EQ(s.x1, 50);
    EXPECT_EQ(s.y1, 25);
    EXPECT_EQ(s.x2, 60);
    EXPECT_EQ(s.y2, 35);
    EXPECT_EQ(l.blocks[7].segmentCount, 0);
}

TEST(SectionMarkers, ASectionWithItsPointsIsSavedAndReadBackByteForByte)
{
    diagram::Layout l;
    l.segments = {{100, 100, 150, 100}, {150, 100, 150, 150}};
    l.blocks[7].segmentCount = 2;
    l.blocks[7].busLine = 2;
    l.blocks[7].address = 97;
    l.blocks[7].bit = 4;
    l.blocks[7].description = "Gleis 3";
    l.blocks[7].shortName = "G3";
    l.blocks[7].showLocoMarker = 1;
    addNameLabel(l, 7, 13, 120, 90);
    addNameLabel(l, 7, 2, 140, 160);
    addMarker(l, 7, 10, 125, 100, 1);
    const std::string bytes = diagram::encodeTrackDiagram(l);
    // Pixels are written divided by 5: the label at 120,90 becomes 24, 18 and the marker at
    // 125,100 becomes 25, 20. Labels come before markers, then the segments, and the short name
    // has a 1244 line of its own.
    const std::string record = "1234, 7, 2, 97, 4, 0, 0,Gleis 3,0,1,\r\n"
                               " 13, 24, 18; 2, 28, 32;\r\n"
                               " 10, 25, 20, 1;\r\n"
                               " 20, 20: 30, 20; 30, 20: 30, 30;\r\n"
                               "1244, 7,G3\r\n";
    EXPECT_NE(bytes.find(record), std::string::npos) << bytes;

    diagram::Layout reread;
    common::CollectingLog log;
    diagram::parseTrackDiagram(bytes, "T.bws", reread, log);
    // Encoding the reread layout compares whatever the format stores, without a check field by
    // field.
    EXPECT_EQ(diagram::encodeTrackDiagram(reread), bytes);
    EXPECT_EQ(reread.blocks[7].cellCount, 2);
    EXPECT_EQ(reread.labels[0].orientation, 1);
}

TEST(SectionMarkers, TheAddressLineNamesLineAddressAndBit)
{
    diagram::Block b;
    EXPECT_EQ(sectionAddressLine(b), "0:0:0");
    b.busLine = 8;
    b.address = 103;
    b.bit = 8;
    EXPECT_EQ(sectionAddressLine(b), "8:103:8");
}
