/*
 * Finds the places on the hit grid where a track section forks and tells which turnout symbol fits
 * each. A cell's surroundings are compared with a table of neighbour patterns, while the scan
 * walks the grid column by column. The caller either takes the finds one at a time, keeping the
 * scan position between calls, or collects them in one list. The grid is read and never changed.
 */
#include "trackdraw/TurnoutDetection.h"

#include <array>

namespace trackdraw {

namespace {

constexpr int kLastCell = diagram::HitGridSize - 1;

struct Offset {
    int dx, dy;
};

// One pattern: the cells that must be track of the fork's section; every other direct
// neighbour must not be.
struct Pattern {
    int kind;
    // Unlisted entries are filled with {0, 0}, which is the centre cell itself, so loops must stop
    // at onCount.
    std::array<Offset, 6> on;
    int onCount;
};

// In the order they are tried.
constexpr std::array<Pattern, 20> kPatterns{{
    {2, {{{-1, 0}, {1, 0}, {1, -1}, {2, -2}}}, 4},
    {1, {{{-1, 0}, {1, 0}, {-1, -1}, {-2, -2}}}, 4},
    {4, {{{-1, 0}, {1, 0}, {1, 1}, {2, 2}}}, 4},
    {3, {{{-1, 0}, {1, 0}, {-1, 1}, {-2, 2}}}, 4},
    {6, {{{0, -1}, {1, -1}, {0, 1}, {2, -2}}}, 4},
    {5, {{{-1, -1}, {0, -1}, {0, 1}, {-2, -2}}}, 4},
    {8, {{{0, -1}, {0, 1}, {1, 1}, {2, 2}}}, 4},
    {7, {{{0, -1}, {-1, 1}, {0, 1}, {-2, 2}}}, 4},
    {15, {{{-1, -1}, {1, 1}, {1, 0}}}, 3},
    {14, {{{-1, -1}, {1, 1}, {-1, 0}}}, 3},
    {16, {{{-1, -1}, {1, 1}, {0, 1}}}, 3},
    {13, {{{-1, -1}, {1, 1}, {0, -1}}}, 3},
    {11, {{{1, -1}, {-1, 1}, {1, 0}}}, 3},
    {10, {{{1, -1}, {-1, 1}, {-1, 0}}}, 3},
    {12, {{{1, -1}, {-1, 1}, {0, 1}}}, 3},
    {9, {{{1, -1}, {-1, 1}, {0, -1}}}, 3},
    {20, {{{-1, 0}, {1, 0}, {-1, -1}, {1, 1}, {-2, -2}, {2, 2}}}, 6},
    {21, {{{-1, 0}, {1, 0}, {1, -1}, {-1, 1}, {2, -2}, {-2, 2}}}, 6},
    {22, {{{0, -1}, {0, 1}, {-1, -1}, {1, 1}, {-2, -2}, {2, 2}}}, 6},
    {23, {{{0, -1}, {0, 1}, {1, -1}, {-1, 1}, {2, -2}, {-2, 2}}}, 6},
}};

constexpr std::array<Offset, 8> kNeighbours{{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

bool inGrid(int x, int y)
{
    return x >= 0 && x <= kLastCell && y >= 0 && y <= kLastCell;
}

bool onTrack(const diagram::HitGrid &grid, int x, int y, int block)
{
    return inGrid(x, y) && grid.kind(x, y) == diagram::HitBlock && grid.slot(x, y, 0) == block;
}

// Off the track: any cell whose number is not the section's, whatever its kind; a cell
// beyond the grid counts as off the track.
bool offTrack(const diagram::HitGrid &grid, int x, int y, int block)
{
    return !inGrid(x, y) || grid.slot(x, y, 0) != block;
}

// For kind 2 at (10, 10) the cells (9, 10), (11, 10), (11, 9) and (12, 8) must be track of the
// section, and the other five cells around (10, 10) must not carry its number.
bool matches(const diagram::HitGrid &grid, int x, int y, int block, const Pattern &p)
{
    for (int i = 0; i < p.onCount; ++i)
        if (!onTrack(grid, x + p.on[size_t(i)].dx, y + p.on[size_t(i)].dy, block))
            return false;
    // Offsets two cells away are not in kNeighbours, so such a cell matters only where the pattern
    // lists it.
    for (const Offset &n : kNeighbours) {
        bool listed = false;
        for (int i = 0; i < p.onCount; ++i)
            listed = listed || (p.on[size_t(i)].dx == n.dx && p.on[size_t(i)].dy == n.dy);
        if (!listed && !offTrack(grid, x + n.dx, y + n.dy, block))
            return false;
    }
    return true;
}

} // namespace

int matchTurnoutPattern(const diagram::HitGrid &grid, int x, int y)
{
    if (!inGrid(x, y) || grid.kind(x, y) != diagram::HitBlock)
        return 0;
    const int block = grid.slot(x, y, 0);
    // No two rows list the same set of direct neighbours, so at most one can match a cell. A new
    // row that repeats such a set would make the order decide.
    for (const Pattern &p : kPatterns)
        if (matches(grid, x, y, block, p))
            return p.kind;
    return 0;
}

std::optional<TurnoutProposal> nextTurnoutProposal(const diagram::HitGrid &grid, TurnoutScanPosition &at)
{
    // Each new column starts at row 1; row 0 is tested only when the caller's position begins
    // there.
    for (; at.x <= kLastCell; ++at.x, at.y = 1) {
        for (; at.y <= kLastCell; ++at.y) {
            const int kind = matchTurnoutPattern(grid, at.x, at.y);
            if (kind == 0)
                continue;
            const TurnoutProposal found{at.x, at.y, kind};
            // Step past the find before returning, or the next call would report the same cell
            // again. A find in the last row of column 7 leaves the position at (8, 1).
            if (++at.y > kLastCell) {
                ++at.x;
                at.y = 1;
            }
            return found;
        }
    }
    return std::nullopt;
}

std::vector<TurnoutProposal> scanTurnoutProposals(const diagram::HitGrid &grid)
{
    std::vector<TurnoutProposal> out;
    TurnoutScanPosition at;
    while (const auto found = nextTurnoutProposal(grid, at))
        out.push_back(*found);
    return out;
}

} // namespace trackdraw
