#pragma once

#include "diagram/Layout.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The hit grid: one entry per 5 x 5-pixel cell of the diagram surface naming the block,
// turnout, signal, push button or LED that covers it. Building it also finds the
// separator marks where two blocks meet and chains the push buttons, LEDs and signals
// that stand on a block to that block.
namespace diagram {

constexpr int HitGridSize = 1301; // cells 0..1300 in each direction
constexpr int HitCellPixels = 5;

enum HitKind : int16_t {
    HitNothing = 0, HitBlock = 1, HitTurnout = 4, HitSignal = 7, HitButton = 9, HitLed = 12,
    HitTextDisplay = 17, HitTurntableButton = 23,
};

// Slot 1 of a signal cell: which lamp (or the foot) was hit.
enum SignalLampCode : int16_t {
    LampRed = 0, LampGreen = 1, LampYellow = 2, LampWhite = 3, LampFoot = 5,
};

struct SeparatorMark {
    int32_t x = 0, y = 0; // surface pixels, multiples of 5
};

// What a click hit: the kind, the object's number and, for a signal, the lamp code;
// for a block cell shared by two blocks, the second block.
struct HitResult {
    int kind = HitNothing;
    int number = 0;
    int part = 0;
};

// The cells a block segment covers in the grid: its straight run, or a 45-degree diagonal
// one cell per row from its upper end. A segment starting left of or above the surface
// covers none.
template <typename CellFn>
void forEachSegmentCell(const BlockSegment &s, CellFn &&cellFn)
{
    const int x1 = s.x1 / HitCellPixels, y1 = s.y1 / HitCellPixels;
    const int x2 = s.x2 / HitCellPixels, y2 = s.y2 / HitCellPixels;
    if (x1 < 0 || y1 < 0)
        return;
    if (x1 == x2) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            cellFn(x1, y);
    } else if (y1 == y2) {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
            cellFn(x, y1);
    } else {
        const bool firstIsUpper = y1 < y2;
        const int ux = firstIsUpper ? x1 : x2, uy = firstIsUpper ? y1 : y2;
        const int lx = firstIsUpper ? x2 : x1, ly = firstIsUpper ? y2 : y1;
        const int dx = lx > ux ? 1 : -1;
        for (int row = 0; row <= ly - uy; ++row)
            cellFn(ux + dx * row, uy + row);
    }
}

class HitGrid {
public:
    HitGrid();

    // Rebuilds the grid for a surface of the given size, the separator marks, and the
    // layout's button, LED and signal chains (emptied first, with the blocks' heads).
    // buttonSize is the push-button size setting.
    void BuildHitGrid(Layout &layout, int surfaceWidth, int surfaceHeight, int buttonSize);

    // The object under surface pixel (px, py).
    HitResult HitTestDiagram(const Layout &layout, int px, int py) const;

    // Slot access; cells outside 0..1300 read as 0.
    int16_t slot(int cx, int cy, int s) const;
    int16_t kind(int cx, int cy) const { return slot(cx, cy, 2); }
    int limitX() const { return m_limitX; }
    int limitY() const { return m_limitY; }
    const std::vector<SeparatorMark> &separatorMarks() const { return m_marks; }

    // Enters one block cell (at most two blocks per cell; beyond the limits: ignored).
    // Slot 3 gets the segment's ordinal within its block when the block is the cell's first.
    void MarkHitGridCell(int cx, int cy, int block, int ordinal = 0);

private:
    static bool inGrid(int cx, int cy) { return cx >= 0 && cx < HitGridSize && cy >= 0 && cy < HitGridSize; }
    int16_t *cell(int cx, int cy) { return &m_cells[(size_t(cx) * HitGridSize + size_t(cy)) * 4]; }
    const int16_t *cell(int cx, int cy) const { return &m_cells[(size_t(cx) * HitGridSize + size_t(cy)) * 4]; }
    // Slot 3 holds the part's ordinal within its element (turnouts and signals from 0,
    // push buttons and LEDs from 1).
    void set(int cx, int cy, int16_t number, int16_t kind, int16_t ordinal);
    bool holdsBlock(int cx, int cy, int block) const;

    void markBlocks(const Layout &layout);
    void findSeparatorMarks();
    void AddTurnoutsToHitGrid(const Layout &layout);
    void AddSignalsToHitGrid(Layout &layout);
    void AddButtonsToHitGrid(Layout &layout, int buttonSize);
    void AddLedsToHitGrid(Layout &layout);

    std::vector<int16_t> m_cells;
    std::vector<SeparatorMark> m_marks;
    int m_limitX = 0, m_limitY = 0;
};

// Appends (object, block) to a chain list behind the block's last element; head is the
// block's 1-based chain head. An object already on the block's chain is not added again.
void chainObjectToBlock(std::vector<BlockObjectLink> &chain, int32_t &head, int object, int block);

} // namespace diagram
