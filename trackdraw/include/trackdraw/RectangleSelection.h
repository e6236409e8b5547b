#pragma once

#include "diagram/HitGrid.h"

#include <vector>

// Choosing track sections with a rectangle dragged on the sheet.
namespace trackdraw {

// The track sections whose cells lie in the rectangle between two sheet points, in the
// order their cells are met (column by column). The corners are put in order first, so a
// rectangle dragged to the left or upwards selects the same as one dragged the other way.
std::vector<int> blocksInRectangle(const diagram::HitGrid &grid, int x1, int y1, int x2, int y2);

// What goes with a deleted track section besides its segments, labels and record.
struct BlockDeleteOptions {
    bool turnouts = true;
    bool signals = true;
    bool pushButtons = true;
    bool leds = true;
};

// Deletes a track section with what belongs to it; the track-section editor does it.
class BlockDeleter {
public:
    virtual ~BlockDeleter() = default;
    virtual void DeleteBlock(int block, const BlockDeleteOptions &options) = 0;
};

} // namespace trackdraw
