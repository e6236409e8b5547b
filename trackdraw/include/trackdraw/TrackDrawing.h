#pragma once

#include <functional>
#include <vector>

// Drawing new track on the sheet: a chain of straight segments (horizontal, vertical or
// at 45 degrees) on the 5-pixel grid that belong to no track section yet. The sheet's
// mouse and key events drive it; what it wants shown or asked goes through the host.
namespace trackdraw {

struct SheetPoint {
    int x = 0;
    int y = 0;
    bool operator==(const SheetPoint &o) const { return x == o.x && y == o.y; }
};

struct PendingSegment {
    bool ended = false; // the end was fixed by a click; false while it is being drawn
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A coordinate on the 5-pixel grid (the remainder dropped).
constexpr int snapped(int v)
{
    return v / 5 * 5;
}

// How (x, y) may end a segment starting at (x1, y1): 1 horizontal, 2 vertical, 3 a
// diagonal where both coordinates grow or both shrink, 4 the other diagonal, 0 not at all.
int SnapToSegmentEnd(int x1, int y1, int x, int y);

// What the drawing asks of the editor.
class TrackDrawingHost {
public:
    virtual ~TrackDrawingHost() = default;
    virtual void showStatusText(int text) = 0;
    virtual void showMessage(int title, int text) = 0;
    // The track-section dialog for a new section made of the pending segments; the new
    // section's number, 0 when none was made.
    virtual int openBlockDialog() = 0;
    // A right click with nothing to draw steps the symbol palette.
    virtual void stepPalette() = 0;
    // Moves the mouse pointer by (dx, dy) screen pixels.
    virtual void movePointer(int dx, int dy) = 0;
};

class TrackDrawing {
public:
    enum Key { KeyB, KeyShiftB, KeyBackspace, KeyDelete, KeyLeft, KeyUp, KeyRight, KeyDown };
    // The segments of the track section in a grid cell, for Shift+B (none: empty).
    using SegmentsAtCell = std::function<std::vector<PendingSegment>(int cellX, int cellY)>;

    explicit TrackDrawing(TrackDrawingHost &host) : m_host(host) {}

    // The sheet's extent in cells (the arrow keys keep the segments inside it).
    void setSheetCells(int cellsX, int cellsY);

    bool drawing() const { return m_drawing; }
    const std::vector<PendingSegment> &pending() const { return m_pending; }
    // The segments the track-section dialog turns into a section (and empties).
    std::vector<PendingSegment> &pendingSegments() { return m_pending; }
    // The rubber band from the drawing start to the last rubber point, while shown.
    bool rubberBandShown() const { return m_drawing && m_rubberShown; }
    SheetPoint drawStart() const { return m_drawStart; }
    SheetPoint lastRubber() const { return m_lastRubber; }
    SheetPoint lastMouse() const { return m_lastMouse; }

    // A left click of the track tool at a sheet point. True when it changed the chain.
    bool leftClick(int x, int y);
    // A right click on the sheet with the modifiers held.
    void rightClick(bool ctrl, bool shift);
    // The pointer moved to a sheet point; returns the SnapToSegmentEnd code of the
    // snapped point while drawing, 0 otherwise.
    int mouseMoved(int x, int y);
    // A key on the sheet; true when it was taken.
    bool key(Key key, const SegmentsAtCell &segmentsAt = {});
    // Forgets the chain (a new or opened document).
    void clear();

private:
    void startSegment(SheetPoint at);
    void resumeFromLastEnd();
    bool arrow(int dx, int dy);
    bool attachToTrackEnd(const SegmentsAtCell &segmentsAt);

    TrackDrawingHost &m_host;
    std::vector<PendingSegment> m_pending;
    bool m_drawing = false;
    bool m_rubberShown = false;
    int m_swapCount = 0;
    SheetPoint m_drawStart, m_lastRubber, m_lastMouse;
    int m_cellsX = 1300, m_cellsY = 1300;
};

} // namespace trackdraw
