/*
 * Moves the placed points of a diagram by one offset, or none of them. ShiftWholeDiagram walks
 * them twice through forEachPoint: the first pass only tests the new positions against the sheet,
 * the second writes them. Both passes must visit the same points, so a new kind of part belongs in
 * forEachPoint and not in one of the passes.
 */
#include "trackdraw/DiagramShift.h"

namespace trackdraw {

namespace {

// Calls visit(x, y) for every point of the diagram that a shift moves.
template <typename Visit>
void forEachPoint(diagram::Layout &layout, Visit &&visit)
{
    // A label at 0 or below was never placed (or was removed): it stays where it is.
    auto label = [&](auto &x, auto &y) {
        if (x > 0 && y > 0)
            visit(x, y);
    };
    for (auto &s : layout.segments) {
        visit(s.x1, s.y1);
        visit(s.x2, s.y2);
    }
    for (auto &c : layout.cells)
        visit(c.x, c.y);
    for (auto &l : layout.labels)
        visit(l.x, l.y);
    for (auto &p : layout.turnoutParts) {
        visit(p.x, p.y);
        label(p.labelX, p.labelY);
    }
    for (auto &p : layout.signalParts) {
        visit(p.x, p.y);
        label(p.labelX, p.labelY);
    }
    for (auto &p : layout.buttonParts) {
        visit(p.x, p.y);
        label(p.labelDx, p.labelDy);
    }
    for (auto &p : layout.ledParts) {
        visit(p.x, p.y);
        label(p.labelDx, p.labelDy);
    }
    for (auto &p : layout.crossingParts) {
        visit(p.x, p.y);
        // These two fields are treated as a label position, so they move only when both are above
        // 0.
        label(p.extra1, p.extra2);
    }
    for (auto &g : layout.graphics)
        visit(g.x, g.y);
    for (auto &t : layout.texts)
        visit(t.x, t.y);
    for (auto &d : layout.displayParts) {
        visit(d.x, d.y);
        label(d.textX, d.textY);
    }
    for (size_t n = 1; n < layout.turntables.size(); ++n) {
        diagram::Turntable &t = layout.turntables[n];
        // A turntable whose y is not above 0 is skipped together with its label.
        if (t.y > 0) {
            visit(t.x, t.y);
            label(t.drawParam2, t.drawParam3);
        }
    }
}

} // namespace

bool ShiftWholeDiagram(diagram::Layout &layout, int dx, int dy, int sheetWidth, int sheetHeight)
{
    bool inside = true;
    forEachPoint(layout, [&](auto &x, auto &y) {
        const int nx = int(x) + dx, ny = int(y) + dy;
        // Positions end one short of the sheet size: at width 100, x 95 may move by 4 to 99, while
        // 5 stops the whole shift.
        if (nx < 0 || ny < 0 || nx >= sheetWidth || ny >= sheetHeight)
            inside = false;
    });
    if (!inside)
        return false;
    forEachPoint(layout, [&](auto &x, auto &y) {
        x = static_cast<std::remove_reference_t<decltype(x)>>(x + dx);
        y = static_cast<std::remove_reference_t<decltype(y)>>(y + dy);
    });
    return true;
}

} // namespace trackdraw
