/*
 * Describes a bracket as five lines relative to its origin, with the spine first, then two corner
 * strokes and two arms. The kind selects one of eight orientations, and bracketDirectionMark gives
 * the matching step along the spine.
 */
#include "diagram/FreeGraphicShape.h"

namespace diagram {

std::array<RelativeLine, 5> bracketLines(int kind, int w, int h)
{
    switch (kind) {
    // With w = 20 and h = 10 the spine runs to (20, 0), the corners reach (-5, 5) and (25, 5), and
    // both arms end at y = 20.
    case 30: return {{{0, 0, w, 0}, {0, 0, -5, 5}, {w, 0, w + 5, 5}, {-5, 5, -5, h + 10}, {w + 5, 5, w + 5, h + 10}}};
    case 31: return {{{0, 0, w, -w}, {0, 0, 0, 8}, {w, -w, w + 8, -w}, {0, 8, h + 10, h + 18}, {w + 8, -w, w + h + 18, -w + h + 10}}};
    case 32: return {{{0, 0, 0, -(h + 5)}, {0, 0, 5, 5}, {0, -(h + 5), 5, -(h + 10)}, {5, 5, w + 10, 5}, {5, -(h + 10), w + 10, -(h + 10)}}};
    case 33: return {{{0, 0, -w, -w}, {0, 0, 8, 0}, {-w, -w, -w, -w - 8}, {8, 0, h + 18, -(h + 10)}, {-w, -w - 8, -w + h + 10, -w - h - 18}}};
    case 34: return {{{0, 0, w, 0}, {0, 0, -5, -5}, {w, 0, w + 5, -5}, {-5, -5, -5, -(h + 10)}, {w + 5, -5, w + 5, -(h + 10)}}};
    case 35: return {{{0, 0, -w, w}, {0, 0, 0, -8}, {-w, w, -w - 8, w}, {0, -8, -(h + 10), -(h + 18)}, {-w - 8, w, -w - h - 18, w - h - 10}}};
    case 36: return {{{0, 0, 0, -(h + 5)}, {0, 0, -5, 5}, {0, -(h + 5), -5, -(h + 10)}, {-5, 5, -(w + 5), 5}, {-5, -(h + 10), -(w + 5), -(h + 10)}}};
    // Any kind outside 30 to 36 gets this diagonal form.
    default: return {{{0, 0, w, w}, {0, 0, -8, 0}, {w, w, w, w + 8}, {-8, 0, -(h + 18), h + 10}, {w, w + 8, w - h - 10, w + h + 18}}};
    }
}

// Each pair is the sign of the spine's end point for positive sizes: kind 31 ends at (w, -w),
// hence {1, -1}.
std::array<int, 2> bracketDirectionMark(int kind)
{
    switch (kind) {
    case 30: return {1, 0};
    case 31: return {1, -1};
    case 32: return {0, -1};
    case 33: return {-1, -1};
    case 34: return {1, 0};
    case 35: return {-1, 1};
    case 36: return {0, -1};
    default: return {1, 1};
    }
}

} // namespace diagram
