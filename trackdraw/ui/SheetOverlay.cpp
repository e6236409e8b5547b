/*
 * Paints temporary marks on a see-through widget above the canvas, so that they vanish with the
 * next repaint and the sheet's image stays untouched. Pending segments and the rubber band are
 * read from the TrackDrawing at paint time, so it must outlive this widget. The setters for pen
 * and selection ask for a repaint; a change in the drawing or the preview does not do so here.
 */
#include "SheetOverlay.h"

#include "trackdraw/TrackDrawing.h"

#include "diagram/ui/DiagramPainter.h"

#include <QEvent>
#include <QPainter>

namespace trackdraw {

SheetOverlay::SheetOverlay(const TrackDrawing &drawing, QWidget *canvas) : QWidget(canvas), m_drawing(drawing)
{
    setObjectName(QStringLiteral("sheetOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(canvas->size());
    canvas->installEventFilter(this);
}

void SheetOverlay::setTrackPen(int width, int32_t colour)
{
    m_width = width;
    m_colour = colour;
    update();
}

void SheetOverlay::setSelectionRect(const QRect &rect)
{
    m_selection = rect;
    update();
}

bool SheetOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // The overlay is in no layout, so it follows the canvas size by itself; the event still goes
    // on to the canvas.
    if (watched == parent() && event->type() == QEvent::Resize)
        resize(static_cast<QWidget *>(watched)->size());
    return QWidget::eventFilter(watched, event);
}

void SheetOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    auto segment = [&](int x1, int y1, int x2, int y2) {
        diagram::ui::DrawLine(p, x1, y1, x2, y2, m_width, m_colour);
        diagram::ui::DrawLine(p, x1, y1, x2, y2, 1, 0x0000FF); // red
    };
    // A segment not yet ended is left out here.
    for (const PendingSegment &s : m_drawing.pending())
        if (s.ended)
            segment(s.x1, s.y1, s.x2, s.y2);
    // A drag to the left or upwards gives negative sizes, which isEmpty would reject; isNull is
    // true only when both sizes are 0.
    if (!m_selection.isNull()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_selection.normalized());
    }
    if (m_drawing.rubberBandShown()) {
        const SheetPoint a = m_drawing.drawStart(), b = m_drawing.lastRubber();
        // The rubber band shows itself against any background.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // Exclusive-or with white inverts each colour channel: 0x20 becomes 0xDF.
        diagram::ui::DrawLine(p, a.x, a.y, b.x, b.y, m_width, 0xFFFFFF);
        // Back to normal painting, or the preview would be inverted too.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (m_preview)
        m_preview(p);
}

} // namespace trackdraw
