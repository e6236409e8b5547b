/*
 * Checks how turnouts and crossings are recognised from the grid cells that track occupies. Each
 * test marks cells by section and then asks for the pattern at one cell or for the next proposal
 * of a scan. The scan runs down a column before it goes to the next one. Its position belongs to
 * the caller and is moved on by each call, so repeated calls continue where the last one stopped.
 */
#include "trackdraw/TurnoutDetection.h"

#include <gtest/gtest.h>

#include <vector>

using namespace trackdraw;

namespace {

struct Cell {
    int x, y;
};

// A grid of track cells: section 1 by default, other sections where named.
diagram::HitGrid gridOf(const std::vector<Cell> &cells, int block = 1, const std::vector<Cell> &other = {})
{
    // The layout has no track, so the grid holds only the cells marked below.
    static diagram::Layout empty;
    diagram::HitGrid grid;
    // Sized for the whole grid, so that every cell can be marked.
    grid.BuildHitGrid(empty, diagram::HitGridSize * diagram::HitCellPixels, diagram::HitGridSize * diagram::HitCellPixels,
                      10);
    for (const Cell &c : cells)
        grid.MarkHitGridCell(c.x, c.y, block);
    for (const Cell &c : other)
        grid.MarkHitGridCell(c.x, c.y, 2);
    return grid;
}

// A horizontal line on row y from column x0 to x1.
std::vector<Cell> row(int y, int x0, int x1)
{
    // Both end columns are included.
    std::vector<Cell> out;
    for (int x = x0; x <= x1; ++x)
        out.push_back({x, y});
    return out;
}

// Takes the first list by value, so a shared line can be extended for several cases without
// changing.
std::vector<Cell> operator+(std::vector<Cell> a, const std::vector<Cell> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(TurnoutDetection, ForksAndCrossingsByTheirCells)
{
    const std::vector<Cell> line = row(20, 10, 30);
    struct Case {
        const char *what;
        std::vector<Cell> own, other;
        Cell fork;
        int kind;   // 0: no proposal
    };
    // Rows count downwards, so 19 lies above 20. The branch to the right needs both (21, 19) and
    // (22, 18) in the line's own section; a crossing needs two cells on either side of the middle.
    // An extra cell can also spoil a match, as (39, 11) does for the vertical fork.
    const std::vector<Case> cases = {
        {"fork up-right with a two-cell branch", line + std::vector<Cell>{{21, 19}, {22, 18}}, {}, {20, 20}, 2},
        {"a one-cell branch", line + std::vector<Cell>{{21, 19}}, {}, {20, 20}, 0},
        {"the branch of another section", line, {{21, 19}, {22, 18}}, {20, 20}, 0},
        {"full crossing with the falling diagonal", line + std::vector<Cell>{{19, 19}, {18, 18}, {21, 21}, {22, 22}},
         {}, {20, 20}, 20},
        {"crossing with one far cell missing", line + std::vector<Cell>{{19, 19}, {18, 18}, {21, 21}}, {}, {20, 20}, 0},
        {"vertical fork up-left", {{40, 9}, {40, 10}, {40, 11}, {39, 9}, {38, 8}}, {}, {40, 10}, 5},
        {"the same with the cell down-left on the track", {{40, 9}, {40, 10}, {40, 11}, {39, 9}, {38, 8}, {39, 11}},
         {}, {40, 10}, 0},
        {"falling diagonal branching right", {{49, 9}, {50, 10}, {51, 11}, {51, 10}}, {}, {50, 10}, 15},
        {"rising diagonal branching up", {{51, 9}, {50, 10}, {49, 11}, {50, 9}}, {}, {50, 10}, 9},
        {"vertical line crossed by the rising diagonal",
         {{50, 9}, {50, 10}, {50, 11}, {51, 9}, {52, 8}, {49, 11}, {48, 12}}, {}, {50, 10}, 23},
    };
    for (const Case &c : cases)
        EXPECT_EQ(matchTurnoutPattern(gridOf(c.own, 1, c.other), c.fork.x, c.fork.y), c.kind) << c.what;
    // The whole scan of the plain fork proposes the fork cell only.
    EXPECT_EQ(scanTurnoutProposals(gridOf(line + std::vector<Cell>{{21, 19}, {22, 18}})),
              (std::vector<TurnoutProposal>{{20, 20, 2}}));
}

TEST(TurnoutDetection, ALaterColumnHigherUpIsStillFoundAfterTheEarlierOne)
{
    // The forks lie at (20, 50) and (70, 5), so the second one is further right but higher up.
    const std::vector<Cell> left = row(50, 10, 30) + std::vector<Cell>{{21, 49}, {22, 48}};
    const std::vector<Cell> right = row(5, 60, 80) + std::vector<Cell>{{71, 4}, {72, 3}};
    const diagram::HitGrid grid = gridOf(left + right);
    TurnoutScanPosition at;
    const auto first = nextTurnoutProposal(grid, at);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (TurnoutProposal{20, 50, 2}));
    EXPECT_EQ(at.x, 20);
    // The scan goes on one cell below the fork, so the same fork is not proposed twice.
    EXPECT_EQ(at.y, 51);
    const auto second = nextTurnoutProposal(grid, at);
    ASSERT_TRUE(second);
    // Row 5 is above the row where the scan resumed, so this is found only if every new column
    // starts from the top.
    EXPECT_EQ(*second, (TurnoutProposal{70, 5, 2}));
    EXPECT_FALSE(nextTurnoutProposal(grid, at));
}

TEST(TurnoutDetection, AForkAtTheSheetsEdgeReadsNothingBeyondTheGrid)
{
    // The fork cell in the last column: its right-hand neighbours lie beyond the grid.
    const int last = diagram::HitGridSize - 1;
    // Vertical track in the last column with a branch down to the left, the one side that still
    // has cells.
    const diagram::HitGrid grid =
        gridOf(std::vector<Cell>{{last, 1}, {last, 2}, {last, 3}, {last - 1, 3}, {last - 2, 4}});
    EXPECT_EQ(matchTurnoutPattern(grid, last, 2), 7);
    // The line ends here, with no track above, so nothing matches.
    EXPECT_EQ(matchTurnoutPattern(grid, last, 1), 0);
    // The scan ends after the last cell.
    TurnoutScanPosition at{last, last};
    EXPECT_FALSE(nextTurnoutProposal(grid, at));
    // An x beyond the last column marks the scan as finished.
    EXPECT_GT(at.x, last);
}

} // namespace
