/*
 * Collects a chain of straight track segments that the user clicks on a grid, and lets the chain
 * be continued, shifted or shortened before the block dialog takes it. m_pending holds the
 * segments in the order they were drawn. While m_drawing is set, the last one is open: it has a
 * start but no end yet, and the ones before it are fixed. A left click closes the open segment and
 * starts the next at the same point, a right click drops the open one. m_drawStart repeats its
 * start for the rubber line and has to move along with it.
 */
#include "trackdraw/TrackDrawing.h"

#include <cstdlib>

namespace trackdraw {

namespace {
// Status and message texts.
constexpr int kTextTrackTool = 112;
constexpr int kTextDrawing = 122;
constexpr int kTextSegmentFixed = 193;
constexpr int kTextBlockDialog = 174;
constexpr int kTextTitle = 5;
constexpr int kTextNoRemoveWhileDrawing = 172;
// The arrow keys keep the segments this far from the sheet's edges.
constexpr int kNearEdge = 6;
constexpr int kFarEdge = 105;
constexpr int kHitGridLast = 1300;
} // namespace

// Changes no coordinates, but returns a code for the direction: 1 horizontal, 2 vertical, 3 and 4
// the two diagonals, 0 for a slant that is not allowed. Two equal points give 1, as the first test
// already matches.
int SnapToSegmentEnd(int x1, int y1, int x, int y)
{
    if (y == y1)
        return 1;
    if (x == x1)
        return 2;
    // The code does not depend on which end comes first: 10,10 to 30,30 is 3 and so is the way
    // back, while 30,10 to 10,30 is 4.
    if (std::abs(x1 - x) == std::abs(y1 - y)) {
        if (x1 < x)
            return y1 < y ? 3 : 4;
        return y1 < y ? 4 : 3;
    }
    return 0;
}

void TrackDrawing::setSheetCells(int cellsX, int cellsY)
{
    m_cellsX = cellsX;
    m_cellsY = cellsY;
}

void TrackDrawing::clear()
{
    m_pending.clear();
    m_drawing = false;
    m_rubberShown = false;
    m_swapCount = 0;
}

// Appends an open segment but does not set m_drawing; the caller has to make sure of that.
void TrackDrawing::startSegment(SheetPoint at)
{
    PendingSegment s;
    s.x1 = at.x;
    s.y1 = at.y;
    m_pending.push_back(s);
    m_drawStart = at;
    m_lastRubber = at;
}

void TrackDrawing::resumeFromLastEnd()
{
    // Needs a non-empty chain whose last segment has its end. The end point is copied into the
    // argument before push_back can move the elements and invalidate this reference.
    const PendingSegment &last = m_pending.back();
    startSegment({last.x2, last.y2});
    m_drawing = true;
    m_rubberShown = false;
}

bool TrackDrawing::leftClick(int x, int y)
{
    if (y < 0)
        return false;
    const SheetPoint p{snapped(x), snapped(y)};
    if (!m_drawing) {
        m_host.showStatusText(kTextDrawing);
        m_drawing = true;
        m_rubberShown = false;
        startSegment(p);
        return true;
    }
    PendingSegment &current = m_pending.back();
    // A point that is neither straight nor diagonal from the start is refused, and the open
    // segment waits for another click.
    if (SnapToSegmentEnd(current.x1, current.y1, p.x, p.y) == 0)
        return false;
    m_host.showStatusText(kTextSegmentFixed);
    current.x2 = p.x;
    current.y2 = p.y;
    current.ended = true;
    // Must come after the writes to current, because appending may reallocate the vector and leave
    // that reference dangling.
    startSegment(p);
    m_rubberShown = false;
    return true;
}

void TrackDrawing::rightClick(bool ctrl, bool shift)
{
    if (m_drawing) {
        // Only the segment being drawn goes; the fixed ones stay pending.
        if (!m_pending.empty() && !m_pending.back().ended) {
            m_host.showStatusText(kTextTrackTool);
            m_pending.pop_back();
        }
        m_drawing = false;
        m_rubberShown = false;
    }
    // Also reached when the dropped segment was the first one, so a right click after a single
    // left click steps the palette as well.
    if (m_pending.empty()) {
        m_host.stepPalette();
        return;
    }
    if (ctrl) {
        m_host.showStatusText(kTextBlockDialog);
        // A result other than 0 ends the handling here; with 0 the chain is kept and drawing goes
        // on from its last end.
        if (m_host.openBlockDialog() != 0)
            return;
        m_host.showStatusText(kTextSegmentFixed);
        resumeFromLastEnd();
    }
    if (shift) {
        // With Ctrl as well the chain already goes on.
        if (!m_drawing)
            resumeFromLastEnd();
        m_host.movePointer(-5, -5);
    }
}

int TrackDrawing::mouseMoved(int x, int y)
{
    // Stored before the early return, since attachToTrackEnd needs the position while nothing is
    // being drawn.
    m_lastMouse = {x, y};
    if (!m_drawing || m_pending.empty())
        return 0;
    const SheetPoint p{snapped(x), snapped(y)};
    const int code = SnapToSegmentEnd(m_drawStart.x, m_drawStart.y, p.x, p.y);
    if (!(p == m_lastRubber) || !m_rubberShown) {
        m_rubberShown = true;
        m_lastRubber = p;
    }
    return code;
}

bool TrackDrawing::arrow(int dx, int dy)
{
    // A cell is 5 units wide, so a sheet of 400 cells has its right limit at 400 * 5 - 105 = 1895.
    const int right = m_cellsX * 5 - kFarEdge;
    const int bottom = m_cellsY * 5 - kFarEdge;
    if (m_drawing) {
        // While drawing, the arrows move the start of the open segment and leave the fixed ones
        // alone; the rubber line must already be showing.
        if (!m_rubberShown || m_pending.empty())
            return false;
        PendingSegment &current = m_pending.back();
        const bool inside = (dy >= 0 || current.y1 > 5) && (dy <= 0 || current.y1 < bottom) &&
                            (dx >= 0 || current.x1 > 5) && (dx <= 0 || current.x1 < right);
        if (!inside)
            return false;
        current.x1 += dx;
        current.y1 += dy;
        m_drawStart = {current.x1, current.y1};
        return true;
    }
    if (m_pending.empty())
        return false;
    // Both ends of the segments are checked before anything moves, so the chain shifts as a whole
    // or not at all and keeps its shape.
    for (const PendingSegment &s : m_pending) {
        if (dy < 0 && (s.y1 < kNearEdge || s.y2 < kNearEdge))
            return false;
        if (dy > 0 && (s.y1 >= bottom || s.y2 >= bottom))
            return false;
        if (dx < 0 && (s.x1 < kNearEdge || s.x2 < kNearEdge))
            return false;
        if (dx > 0 && (s.x1 >= right || s.x2 >= right))
            return false;
    }
    for (PendingSegment &s : m_pending) {
        s.x1 += dx, s.x2 += dx;
        s.y1 += dy, s.y2 += dy;
    }
    return true;
}

bool TrackDrawing::attachToTrackEnd(const SegmentsAtCell &segmentsAt)
{
    if (!segmentsAt)
        return false;
    // The cell under the pointer and its eight neighbours are searched, column by column, and the
    // first match wins. A pointer at 103, 52 is in cell 20, 10, so points from 95, 45 to 105, 55
    // are tried.
    const int cx = m_lastMouse.x / 5, cy = m_lastMouse.y / 5;
    for (int x = cx - 1; x <= cx + 1; ++x) {
        for (int y = cy - 1; y <= cy + 1; ++y) {
            if (x < 0 || y < 0 || x > kHitGridLast || y > kHitGridLast)
                continue;
            const SheetPoint cell{x * 5, y * 5};
            for (const PendingSegment &s : segmentsAt(x, y)) {
                // Besides the two ends, the other two corners of the rectangle they span are
                // compared. A point matches only if it lies exactly on the 5-unit grid.
                for (const SheetPoint end : {SheetPoint{s.x1, s.y1}, SheetPoint{s.x2, s.y2}, SheetPoint{s.x1, s.y2},
                                             SheetPoint{s.x2, s.y1}}) {
                    if (end == cell) {
                        m_drawing = true;
                        m_rubberShown = false;
                        startSegment(cell);
                        m_host.movePointer(-5, -5);
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

bool TrackDrawing::key(Key key, const SegmentsAtCell &segmentsAt)
{
    switch (key) {
    case KeyB:
        // Needs at least one fixed segment besides the open one, as the new start is taken from
        // the fixed ones.
        if (m_drawing && m_pending.size() > 1) {
            // The open segment goes; the chain goes on from its other end.
            m_pending.pop_back();
            // Successive presses alternate: on an even count the start jumps to the beginning of
            // the first segment, on an odd one to the end of the last.
            if (m_swapCount % 2 == 1) {
                startSegment({m_pending.back().x2, m_pending.back().y2});
                m_host.movePointer(-5, -5);
            } else {
                startSegment({m_pending.front().x1, m_pending.front().y1});
                m_host.movePointer(5, 5);
            }
            m_rubberShown = false;
            ++m_swapCount;
            return true;
        }
        if (!m_drawing && !m_pending.empty()) {
            resumeFromLastEnd();
            // Drawing has just resumed at the last end, so with the count at 0 the next press goes
            // to the other side.
            m_swapCount = 0;
            m_host.movePointer(5, 5);
            return true;
        }
        return false;
    case KeyShiftB:
        return !m_drawing && attachToTrackEnd(segmentsAt);
    case KeyBackspace:
    case KeyDelete:
        // Removing is refused while a segment is open, but the key still counts as handled.
        if (m_drawing) {
            m_host.showMessage(kTextTitle, kTextNoRemoveWhileDrawing);
            return true;
        }
        if (m_pending.empty())
            return false;
        // Backspace takes the newest segment and Delete the oldest, so the chain can be shortened
        // from both ends.
        if (key == KeyBackspace)
            m_pending.pop_back();
        else
            m_pending.erase(m_pending.begin());
        if (m_pending.empty())
            m_host.showStatusText(kTextTrackTool);
        return true;
    case KeyLeft: return arrow(-5, 0);
    case KeyUp: return arrow(0, -5);
    case KeyRight: return arrow(5, 0);
    case KeyDown: return arrow(0, 5);
    }
    return false;
}

} // namespace trackdraw
