/*
 * Paints the editor's figures with a QPainter. A free graphic is first turned into lines, boxes,
 * circles, fills and marks by freeGraphicGeometry, then drawn part by part, with the painter's
 * state saved and restored around it. DrawMarkRings does not restore: its red pen and empty brush
 * stay set for the caller.
 */
#include "FigurePainter.h"

#include "trackdraw/FreeGraphics.h"

#include "diagram/ui/DiagramPainter.h"

#include <QPainter>

#include <cstdlib>

namespace trackdraw {

void drawFreeGraphicInEditor(QPainter &p, const diagram::FreeGraphic &g)
{
    const FigureGeometry f = freeGraphicGeometry(g);
    const QColor colour = diagram::ui::colourRef(g.colour);
    p.save();
    for (const FigureGeometry::Line &l : f.lines)
        diagram::ui::DrawLine(p, l.x1, l.y1, l.x2, l.y2, f.penWidth, g.colour);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, f.penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    for (const FigureGeometry::Box &b : f.boxes) {
        // Sizes may have been turned negative with the keys: the box is the same.
        const QRect r = QRect(b.x, b.y, b.width, b.height).normalized();
        // With a pen one pixel wide drawRect covers one pixel more than the given size, so a 20 by
        // 10 box is passed as 19 by 9.
        if (r.width() > 0 && r.height() > 0)
            p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    // A radius of -8 draws the same circle as 8; 0 draws nothing.
    for (const FigureGeometry::Circle &c : f.circles)
        if (c.radius != 0)
            p.drawEllipse(QPoint(c.x, c.y), std::abs(c.radius), std::abs(c.radius));
    if (f.filledBox)
        p.fillRect(QRect(f.filledBox->x, f.filledBox->y, f.filledBox->width, f.filledBox->height).normalized(), colour);
    if (f.filledCircle && f.filledCircle->radius != 0) {
        const int r = std::abs(f.filledCircle->radius);
        // Without a pen the outline does not widen the disc.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPoint(f.filledCircle->x, f.filledCircle->y), r, r);
    }
    // The marks come last so that no other part of the figure covers them.
    if (!f.marks.empty()) {
        p.setPen(QPen(QColor(255, 0, 0), 1));
        for (const auto &[x, y] : f.marks)
            p.drawPoint(x, y);
    }
    p.restore();
}

void DrawGridDots(QPainter &p, int width, int height)
{
    diagram::ui::setPixelGrid(p, 5, 10, width, height, 0);
}

void DrawMarkRings(QPainter &p, int x, int y)
{
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.setBrush(Qt::NoBrush);
    for (int r = 10; r <= 14; ++r)
        p.drawEllipse(QPoint(x, y), r, r);
}

} // namespace trackdraw
