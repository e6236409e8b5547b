#pragma once

#include "diagram/HitGrid.h"

namespace schededit::test {

// A cell of the layout view's hit grid that holds a block: its pixel and the block.
struct BlockCell {
    int x = -1, y = -1, block = 0;
};

inline BlockCell findBlock(const diagram::HitGrid &grid)
{
    for (int cx = 0; cx < diagram::HitGridSize; ++cx)
        for (int cy = 1; cy < diagram::HitGridSize; ++cy)
            if (grid.kind(cx, cy) == diagram::HitBlock && grid.slot(cx, cy, 0) > 0)
                return {cx * 5 + 2, cy * 5 + 2, grid.slot(cx, cy, 0)};
    return {};
}

} // namespace schededit::test
