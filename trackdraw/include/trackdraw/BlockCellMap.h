#pragma once

#include "diagram/Layout.h"

#include <cstdint>
#include <vector>

// Per 5 x 5-pixel cell of the sheet: the track section's name cell and loco-marker label
// whose drawn footprint covers it, so that a click finds them.
namespace trackdraw {

class BlockCellMap {
public:
    BlockCellMap();

    // Empties the map and marks the footprints of every section's cells and labels; a
    // later entry overwrites an earlier one.
    void RebuildBlockCellMap(const diagram::Layout &layout);

    // 1 + the list index of the name cell (slot 0) or label (slot 1) on the cell, 0 = none;
    // cells outside 0..1300 read as 0.
    int16_t slot(int cx, int cy, int s) const;

private:
    void mark(int cx, int cy, int s, int16_t value);
    std::vector<int16_t> m_cells;
};

} // namespace trackdraw
