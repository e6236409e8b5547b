/*
 * Keeps a grid of cells that tells which element lies under a pixel. BuildHitGrid enters the
 * blocks first and then paints turnouts, signals, buttons and LEDs over them, so the later element
 * wins a shared cell. While painting, it also links signals, buttons and LEDs to the block
 * beneath. Each cell has four slots: element number, second block or lamp code, kind, and ordinal.
 * HitTestDiagram reads these cells and adds the text displays, which are not in the grid.
 */
#include "diagram/HitGrid.h"

#include "diagram/ElementParts.h"
#include "diagram/TurntableLogic.h"

#include <algorithm>
#include <cstdlib>

namespace diagram {

namespace {
// Division rounds toward zero, so pixels just left of or above the origin still fall in cell 0.
int cellOf(int pixel) { return pixel / HitCellPixels; }
}

HitGrid::HitGrid() : m_cells(size_t(HitGridSize) * HitGridSize * 4, 0) {}

// Answers 0 outside the grid, so callers may look at neighbours across the edge.
int16_t HitGrid::slot(int cx, int cy, int s) const
{
    if (!inGrid(cx, cy) || s < 0 || s > 3)
        return 0;
    return cell(cx, cy)[s];
}

// Slot 1 is left as it was; signals write their lamp code there afterwards.
void HitGrid::set(int cx, int cy, int16_t number, int16_t kind, int16_t ordinal)
{
    if (!inGrid(cx, cy))
        return;
    int16_t *c = cell(cx, cy);
    c[0] = number;
    c[2] = kind;
    c[3] = ordinal;
}

bool HitGrid::holdsBlock(int cx, int cy, int block) const
{
    // The kind is tested first because slot 0 holds the number of whatever element owns the cell,
    // and a turnout may have the same number as a block.
    return kind(cx, cy) == HitBlock && (slot(cx, cy, 0) == block || slot(cx, cy, 1) == block);
}

// A cell has room for two blocks. If blocks 5, 9 and 12 arrive in turn, 5 takes slot 0, 9 takes
// slot 1 and 12 is dropped. The ordinal belongs to the block in slot 0 alone.
void HitGrid::MarkHitGridCell(int cx, int cy, int block, int ordinal)
{
    if (cx < 0 || cy < 0 || cx > m_limitX || cy > m_limitY - 1 || !inGrid(cx, cy))
        return;
    int16_t *c = cell(cx, cy);
    if (c[0] == 0 || c[0] == block) {
        c[0] = int16_t(block);
        c[2] = HitBlock;
        c[3] = int16_t(ordinal);
    } else if (c[1] == 0 || c[1] == block) {
        c[1] = int16_t(block);
        c[2] = HitBlock;
    }
}

// All blocks share one vector, with their chains threaded through it. The head is a position plus
// 1, so 0 means an empty chain; next is a plain position, where 0 can mean the end because the
// first element never follows another.
void chainObjectToBlock(std::vector<BlockObjectLink> &chain, int32_t &head, int object, int block)
{
    // One element per object and block: a second part of the same object on the block
    // adds nothing, so the object is drawn once and every later object stays reachable.
    for (const BlockObjectLink &e : chain)
        if (e.block == block && e.object == object)
            return;
    const int32_t pos = int32_t(chain.size());
    chain.push_back({int16_t(object), int16_t(block), 0});
    if (head == 0)
        head = pos + 1;
    // Searching backwards finds the block's latest element, which is the end of its chain. If
    // block 7 owns positions 0 and 2, its head is 1 and element 0 points to 2.
    for (int32_t i = pos - 1; i >= 0; --i) {
        BlockObjectLink &e = chain[size_t(i)];
        if (e.block == block) {
            e.next = pos;
            break;
        }
    }
}

void HitGrid::BuildHitGrid(Layout &layout, int surfaceWidth, int surfaceHeight, int buttonSize)
{
    // The limits reach 20 cells past the surface; set() does not look at them, only at the grid's
    // own bounds.
    m_limitX = surfaceWidth / HitCellPixels + 20;
    m_limitY = surfaceHeight / HitCellPixels + 20;
    std::fill(m_cells.begin(), m_cells.end(), int16_t(0));
    m_marks.clear();
    // Rebuilt whole: the chains of an earlier build must not be appended to.
    layout.buttonLinks.clear();
    layout.ledLinks.clear();
    layout.signalLinks.clear();
    for (Block &b : layout.blocks) {
        b.firstButtonLink = 0;
        b.firstLedLink = 0;
        b.firstSignalLink = 0;
    }

    // Blocks have to come first: the separator search needs cells still owned by blocks, and the
    // later steps look up the block beneath before they overwrite it.
    markBlocks(layout);
    findSeparatorMarks();
    AddTurnoutsToHitGrid(layout);
    AddSignalsToHitGrid(layout);
    AddButtonsToHitGrid(layout, buttonSize);
    AddLedsToHitGrid(layout);
}

void HitGrid::markBlocks(const Layout &layout)
{
    for (int b = 1; b <= BlockCount; ++b) {
        const Block &block = layout.blocks[size_t(b)];
        if (block.segmentCount == 0)
            continue;
        int ordinal = 0; // counts the segments that are entered
        for (int32_t k = 0; k < block.segmentCount; ++k) {
            // Widened so that adding the offset to the first segment cannot overflow before the
            // bounds test.
            const int64_t index = int64_t(block.firstSegment) + k;
            if (index < 0 || index >= int64_t(layout.segments.size()))
                break;
            const BlockSegment &s = layout.segments[size_t(index)];
            // A segment starting outside to the left or above is left out and uses up no ordinal.
            if (cellOf(s.x1) < 0 || cellOf(s.y1) < 0)
                continue;
            ++ordinal;
            forEachSegmentCell(s, [&](int cx, int cy) { MarkHitGridCell(cx, cy, b, ordinal); });
        }
    }
}

void HitGrid::findSeparatorMarks()
{
    const int maxX = std::min(m_limitX, HitGridSize - 1);
    const int maxY = std::min(m_limitY, HitGridSize - 1);
    for (int x = 1; x <= maxX; ++x) {
        for (int y = 1; y <= maxY; ++y) {
            const int16_t *c = cell(x, y);
            if (c[2] != HitBlock)
                continue;
            const int a = c[0], b = c[1];
            if (a <= 0 || b <= 0 || a == b)
                continue;
            // Looks at the 3 by 3 cells around a cell shared by two blocks. A block running
            // through fills at least three of them, while one that ends here may fill only two; a
            // mark is set as soon as either count is below three.
            int countA = 0, countB = 0;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    countA += holdsBlock(x + dx, y + dy, a) ? 1 : 0;
                    countB += holdsBlock(x + dx, y + dy, b) ? 1 : 0;
                }
            if (countA < 3 || countB < 3)
                m_marks.push_back({x * HitCellPixels, y * HitCellPixels});
        }
    }
}

void HitGrid::AddTurnoutsToHitGrid(const Layout &layout)
{
    for (int t = 1; t <= TurnoutCount; ++t) {
        const Turnout &turnout = layout.turnouts[size_t(t)];
        const auto parts = partsOf(layout, turnout);
        for (size_t k = 0; k < parts.size(); ++k) {
            const TurnoutPart &p = parts[k];
            const int cx = cellOf(p.x), cy = cellOf(p.y);
            // A turnout part claims 3 by 3 cells around its point. Its ordinal counts from 0,
            // whereas buttons and LEDs store theirs from 1.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    set(cx + dx, cy + dy, int16_t(t), HitTurnout, int16_t(k));
        }
    }
}

namespace {
// Offsets count in cells from the signal part's own cell; the code ends up in slot 1.
struct LampSquare {
    int dx, dy, code;
};
// Lamp squares per signal type group and part kind 1..4 (offsets in cells).
void lampSquares(int type, int kind, std::vector<LampSquare> &out)
{
    // The caller reuses one vector, so a type without lamp squares must leave it empty rather than
    // keep the previous signal's.
    out.clear();
    // Direction of the second and third lamp from the reference cell for kinds 1..4.
    static constexpr int dirX[5] = {0, 0, -1, 0, 1};
    static constexpr int dirY[5] = {0, 1, 0, -1, 0};
    // The kind indexes the tables directly and must be 1..4, which the caller checks. Kind 2
    // points left, so the lamps of type 3 sit at x offsets 0, -2 and -4.
    const int ux = dirX[kind], uy = dirY[kind];
    switch (type) {
    case 1:
        out = {{0, 0, LampRed}, {2 * ux, 2 * uy, LampWhite}};
        break;
    case 2:
        out = {{0, 0, LampGreen}, {2 * ux, 2 * uy, LampRed}};
        break;
    case 3:
    case 4:
        out = {{0, 0, LampGreen}, {2 * ux, 2 * uy, LampRed}, {4 * ux, 4 * uy, LampYellow}};
        break;
    case 6:
    case 7:
        out = {{0, 0, LampGreen}, {2 * ux, 2 * uy, LampYellow}};
        break;
    default:
        break;
    }
}
} // namespace

void HitGrid::AddSignalsToHitGrid(Layout &layout)
{
    std::vector<LampSquare> squares;
    for (int s = 1; s <= SignalCount; ++s) {
        const Signal &signal = layout.signals[size_t(s)];
        const auto parts = partsOf(layout, signal);
        for (size_t k = 0; k < parts.size(); ++k) {
            const SignalPart &p = parts[k];
            const int x = cellOf(p.x), y = cellOf(p.y);
            if (p.kind >= 1 && p.kind <= 4) {
                lampSquares(signal.type, p.kind, squares);
                // Each square is 2 by 2 cells and the lamps are two cells apart, so they touch
                // without overlapping.
                for (const LampSquare &sq : squares)
                    for (int cx = x + sq.dx - 1; cx <= x + sq.dx; ++cx)
                        for (int cy = y + sq.dy - 1; cy <= y + sq.dy; ++cy) {
                            set(cx, cy, int16_t(s), HitSignal, int16_t(k));
                            if (inGrid(cx, cy))
                                cell(cx, cy)[1] = int16_t(sq.code);
                        }
            } else if (p.kind == 5 && (signal.type == 1 || signal.type == 2 || signal.type == 6 || signal.type == 7)) {
                // The four cells may lie on different blocks; the flag links this part to the
                // first one found only.
                bool chained = false;
                for (int cx = x - 1; cx <= x; ++cx)
                    for (int cy = y - 1; cy <= y; ++cy) {
                        if (!inGrid(cx, cy))
                            continue;
                        // Read before set() replaces the block number with the signal's.
                        const int block = cell(cx, cy)[0];
                        if (!chained && kind(cx, cy) == HitBlock && block >= 1 && block <= BlockCount) {
                            chained = true;
                            chainObjectToBlock(layout.signalLinks, layout.blocks[size_t(block)].firstSignalLink, s, block);
                        }
                        set(cx, cy, int16_t(s), HitSignal, int16_t(k));
                        cell(cx, cy)[1] = LampFoot;
                    }
            }
        }
    }
}

void HitGrid::AddButtonsToHitGrid(Layout &layout, int buttonSize)
{
    for (int n = 1; n < ButtonEntries; ++n) {
        const PushButton &button = layout.buttons[size_t(n)];
        // The buttons of a turntable without a usable address stay hittable, so the editors
        // can reach it and give it one; the desk's click asks turntableUsable.
        const auto parts = partsOf(layout, button);
        for (size_t k = 0; k < parts.size(); ++k) {
            // Every cell the drawn square touches: what is drawn is what is hit.
            const ButtonSquare square = buttonSquare(n, parts[k], buttonSize);
            const int cx = cellOf(square.x), cy = cellOf(square.y);
            if (cx > m_limitX || cy > m_limitY)
                continue;
            // The block under the centre cell gets the link, and it has to be looked up before the
            // square is painted over it.
            if (kind(cx, cy) == HitBlock) {
                const int block = slot(cx, cy, 0);
                if (block >= 1 && block <= BlockCount)
                    chainObjectToBlock(layout.buttonLinks, layout.blocks[size_t(block)].firstButtonLink, n, block);
            }
            for (int x = cellOf(square.x - square.half); x <= cellOf(square.x + square.half); ++x)
                for (int y = cellOf(square.y - square.half); y <= cellOf(square.y + square.half); ++y)
                    set(x, y, int16_t(n), HitButton, int16_t(k + 1));
        }
    }
}

void HitGrid::AddLedsToHitGrid(Layout &layout)
{
    for (int n = 1; n < LedEntries; ++n) {
        const Led &led = layout.leds[size_t(n)];
        const auto parts = partsOf(layout, led);
        for (size_t k = 0; k < parts.size(); ++k) {
            const LedPart &p = parts[k];
            const int cx = cellOf(p.x), cy = cellOf(p.y);
            if (kind(cx, cy) == HitBlock) {
                const int block = slot(cx, cy, 0);
                if (block >= 1 && block <= BlockCount)
                    chainObjectToBlock(layout.ledLinks, layout.blocks[size_t(block)].firstLedLink, n, block);
            }
            // The square is 2 * LedHalfSide pixels wide, so its last pixel lies one before the far
            // edge.
            for (int x = cellOf(p.x - LedHalfSide); x <= cellOf(p.x + LedHalfSide - 1); ++x)
                for (int y = cellOf(p.y - LedHalfSide); y <= cellOf(p.y + LedHalfSide - 1); ++y)
                    set(x, y, int16_t(n), HitLed, int16_t(k + 1));
        }
    }
}

// Elements painted on the grid win over text displays, and those win over blocks. Only when all of
// these fail are neighbouring cells tried.
HitResult HitGrid::HitTestDiagram(const Layout &layout, int px, int py) const
{
    HitResult r;
    if (px < 0 || py < 0)
        return r;
    const int cx = cellOf(px), cy = cellOf(py);
    if (cx < 0 || cx >= HitGridSize || cy < 1 || cy >= HitGridSize)
        return r;
    const int16_t *c = cell(cx, cy);
    switch (c[2]) {
    case HitTurnout:
        return {HitTurnout, c[0], 0};
    case HitSignal:
        return {HitSignal, c[0], c[1]};
    case HitButton:
        if (c[0] >= FirstTurntableButton && c[0] <= 532)
            return {HitTurntableButton, c[0], 0};
        return {HitButton, c[0], 0};
    case HitLed:
        return {HitLed, c[0], 0};
    default:
        break;
    }
    // Displays are compared in pixels, with both borders included and y taken one pixel higher
    // than the click.
    for (const DisplayPart &d : layout.displayParts) {
        if (d.x <= px && px <= d.x + d.width && d.y <= py - 1 && py - 1 <= d.y + d.height)
            return {HitTextDisplay, d.display, 0};
    }
    if (c[2] == HitBlock)
        return {HitBlock, c[0], c[1]};
    // Catches a click just beside a track: the cells below, to the right and diagonally between
    // are tried in that order. Only the first block of such a cell is reported, without a second
    // one.
    static constexpr int around[3][2] = {{0, 1}, {1, 0}, {1, 1}};
    for (const auto &d : around) {
        const int nx = cx + d[0], ny = cy + d[1];
        if (inGrid(nx, ny) && cell(nx, ny)[2] == HitBlock)
            return {HitBlock, cell(nx, ny)[0], 0};
    }
    return r;
}

} // namespace diagram
