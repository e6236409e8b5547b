#include "trackdraw/RectangleSelection.h"

#include <gtest/gtest.h>

using namespace trackdraw;

namespace {

// Two track sections: 3 along y 100 from x 100 to 140, 8 along y 200 from x 100 to 140.
diagram::Layout twoSections()
{
    diagram::Layout l;
    l.segments.push_back({100, 100, 140, 100});
    l.segments.push_back({100, 200, 140, 200});
    l.blocks[3].firstSegment = 0;
    l.blocks[3].segmentCount = 1;
    l.blocks[8].firstSegment = 1;
    l.blocks[8].segmentCount = 1;
    return l;
}

} // namespace

TEST(RectangleSelection, CornersInAnyOrderSelectTheSameSections)
{
    diagram::Layout l = twoSections();
    diagram::HitGrid grid;
    grid.BuildHitGrid(l, 1000, 1000, 10);
    const std::vector<int> both = {3, 8};
    EXPECT_EQ(blocksInRectangle(grid, 90, 90, 150, 210), both);
    EXPECT_EQ(blocksInRectangle(grid, 150, 210, 90, 90), both); // dragged to the left and upwards
    EXPECT_EQ(blocksInRectangle(grid, 150, 90, 90, 150), std::vector<int>{3});
    EXPECT_TRUE(blocksInRectangle(grid, 300, 300, 400, 400).empty());
}
