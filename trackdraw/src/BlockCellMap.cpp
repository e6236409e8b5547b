/*
 * Keeps, for every cell of the hit grid, which track cell and which label of a section covers it.
 * A rebuild clears the map, walks each section's runs in the layout's cell and label lists and
 * stamps a footprint chosen by the entry's kind. Slot 0 holds track cells and slot 1 labels, so
 * the two never overwrite each other. The map holds list positions, so it has to be rebuilt after
 * those lists change.
 */
#include "trackdraw/BlockCellMap.h"

#include "diagram/HitGrid.h"

#include <algorithm>

namespace trackdraw {

using namespace diagram;

namespace {

// A footprint: x offsets a..b, y offsets c..d in cells; slant shifts the x offsets of each
// following row by one more cell (+1 right, -1 left).
struct Footprint {
    int kind, a, b, c, d, slant;
};

// Kind 3 shows the slant: its first row covers x -5..-2 at y +2, and its fifth, shifted by -4,
// covers x -9..-6 at y +6.
constexpr Footprint kCellFootprints[] = {
    {1, -2, 3, -3, -2, 0},  {2, -1, 0, -6, -2, 0},   {3, -5, -2, 2, 6, -1},  {4, -5, -3, -5, -2, 1},
    {11, -2, 11, -3, -2, 0}, {12, -1, 0, -15, -1, 0}, {13, 9, 12, -12, -2, -1}, {14, -5, -3, -5, 5, 1},
};

constexpr Footprint kLabelFootprints[] = {
    {1, -3, 1, -2, 0, 0},  {2, -3, -1, -2, 0, 0},  {3, -1, 1, -2, 0, 0},   {4, -2, 0, -2, 1, 0},
    {5, -2, 0, -2, 0, 0},  {6, -2, 0, 0, 1, 0},    {7, -2, 0, -2, 0, 0},   {8, -1, 0, -2, 0, 0},
    {9, -2, -1, -1, 1, 0}, {10, -3, -1, -3, -1, 0}, {11, -2, -1, -3, -2, 0}, {12, -1, 0, -2, -1, 0},
};

// A kind without an entry gives nullptr, and the rebuild then marks nothing for it.
template <size_t N>
const Footprint *footprint(const Footprint (&table)[N], int kind)
{
    for (const Footprint &f : table)
        if (f.kind == kind)
            return &f;
    return nullptr;
}

bool inGrid(int cx, int cy) { return cx >= 0 && cx < HitGridSize && cy >= 0 && cy < HitGridSize; }

} // namespace

BlockCellMap::BlockCellMap() : m_cells(size_t(HitGridSize) * HitGridSize * 2, 0) {}

// The result is a list position plus one, so 0 means that nothing covers the cell or that it lies
// off the grid. The slot number s must be 0 or 1, as it is not checked.
int16_t BlockCellMap::slot(int cx, int cy, int s) const
{
    return inGrid(cx, cy) ? m_cells[(size_t(cx) * HitGridSize + size_t(cy)) * 2 + size_t(s)] : 0;
}

void BlockCellMap::mark(int cx, int cy, int s, int16_t value)
{
    // Footprints may reach over the sheet's edge; the cells outside are dropped here.
    if (inGrid(cx, cy))
        m_cells[(size_t(cx) * HitGridSize + size_t(cy)) * 2 + size_t(s)] = value;
}

void BlockCellMap::RebuildBlockCellMap(const Layout &layout)
{
    std::fill(m_cells.begin(), m_cells.end(), 0);
    auto fill = [this](const Footprint &f, int cx, int cy, int s, size_t index) {
        for (int row = 0; row <= f.d - f.c; ++row)
            for (int x = f.a + f.slant * row; x <= f.b + f.slant * row; ++x)
                mark(cx + x, cy + f.c + row, s, int16_t(index + 1));
    };
    for (int b = 1; b <= BlockCount; ++b) {
        const Block &block = layout.blocks[size_t(b)];
        for (int32_t k = 0; k < block.cellCount; ++k) {
            // Added in 64 bits, so a large start value cannot overflow; a negative start or a
            // position past the list ends this section's run before anything is read.
            const size_t index = size_t(int64_t(block.firstCell) + k);
            if (block.firstCell < 0 || index >= layout.cells.size())
                break;
            const BlockCell &cell = layout.cells[index];
            // Integer division turns the point into its grid cell. Where footprints overlap in one
            // slot, the one stamped last stays.
            if (const Footprint *f = footprint(kCellFootprints, cell.kind))
                fill(*f, cell.x / HitCellPixels, cell.y / HitCellPixels, 0, index);
        }
        for (int32_t k = 0; k < block.labelCount; ++k) {
            const size_t index = size_t(int64_t(block.firstLabel) + k);
            if (block.firstLabel < 0 || index >= layout.labels.size())
                break;
            const BlockLabel &label = layout.labels[index];
            if (const Footprint *f = footprint(kLabelFootprints, label.kind))
                fill(*f, label.x / HitCellPixels, label.y / HitCellPixels, 1, index);
        }
    }
}

} // namespace trackdraw
