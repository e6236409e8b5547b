/*
 * Collects the numbers of the blocks that the hit grid holds under a rectangle given by two
 * opposite corners in either order.
 */
#include "trackdraw/RectangleSelection.h"

#include "diagram/Layout.h"

#include <algorithm>

namespace trackdraw {

std::vector<int> blocksInRectangle(const diagram::HitGrid &grid, int x1, int y1, int x2, int y2)
{
    std::vector<int> blocks;
    // Five pixels make one cell, so a range from 3 to 12 covers cells 0 to 2.
    const int left = std::min(x1, x2) / 5, right = std::max(x1, x2) / 5;
    const int top = std::min(y1, y2) / 5, bottom = std::max(y1, y2) / 5;
    for (int cx = left; cx <= right; ++cx) {
        for (int cy = top; cy <= bottom; ++cy) {
            if (grid.kind(cx, cy) != 1)
                continue;
            const int block = grid.slot(cx, cy, 0);
            // A block can fill several cells; the search keeps its number from being listed twice.
            if (block >= 1 && block <= diagram::BlockCount && std::find(blocks.begin(), blocks.end(), block) == blocks.end())
                blocks.push_back(block);
        }
    }
    return blocks;
}

} // namespace trackdraw
