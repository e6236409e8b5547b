#pragma once

#include <array>

// The bracket figures of the free graphics: a bar, two 45-degree flares and two legs, in
// eight orientations, as lines relative to the figure's anchor.
namespace diagram {

struct RelativeLine {
    int x1, y1, x2, y2;
};

// The five lines (bar, flare 1, flare 2, leg 1, leg 2) of bracket kind 30..37 for width w
// and height h; other kinds give the lines of kind 37.
std::array<RelativeLine, 5> bracketLines(int kind, int w, int h);

// The second anchor mark of bracket kind 30..37 (the direction of the bar), relative to
// the anchor.
std::array<int, 2> bracketDirectionMark(int kind);

} // namespace diagram
