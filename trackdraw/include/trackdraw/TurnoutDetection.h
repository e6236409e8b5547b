#pragma once

#include "diagram/HitGrid.h"

#include <optional>
#include <vector>

// Finding turnouts in the drawn track: a track cell where the track of one section forks or
// crosses like one of the turnout symbols is proposed with that symbol's kind. The scan runs
// column by column (x outer, y inner) over cells 1..1300 and only reads the grid.
namespace trackdraw {

struct TurnoutProposal {
    int x = 0, y = 0;   // the fork cell
    int kind = 0;       // the symbol kind to place
    bool operator==(const TurnoutProposal &o) const = default;
};

// Where the scan goes on: the next cell to examine.
struct TurnoutScanPosition {
    int x = 1, y = 1;
};

// The kind of the first pattern that matches at track cell (x, y), 0 for none. Cells
// outside the grid count as off the track.
int matchTurnoutPattern(const diagram::HitGrid &grid, int x, int y);

// The next proposal from `at` on, which then stands on the cell after it; nothing (and
// `at` past the end) when the scan is through.
std::optional<TurnoutProposal> nextTurnoutProposal(const diagram::HitGrid &grid, TurnoutScanPosition &at);

// Every proposal of an unchanged grid, in scan order.
std::vector<TurnoutProposal> scanTurnoutProposals(const diagram::HitGrid &grid);

} // namespace trackdraw
