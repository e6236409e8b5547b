/*
 * Shows the surface in a scroll area and turns mouse and key input into signals and scrolling. A
 * change to the surface posts an update to the canvas, whose paint event then copies the exposed
 * rectangle from the surface. Scrolling goes through the page table first: it accepts or refuses
 * the move, and the scroll bars then take over its position.
 */
#include "diagram/ui/DiagramView.h"

#include <QMetaObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace diagram::ui {

DiagramCanvas::DiagramCanvas(DiagramSurface &surface, QWidget *parent) : QWidget(parent), m_surface(surface)
{
    // paintEvent() draws from the surface alone, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(surface.width(), surface.height());
}

QSize DiagramCanvas::sizeHint() const { return {m_surface.width(), m_surface.height()}; }

void DiagramCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    m_surface.paintTo(p, event->rect());
}

void DiagramCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    Q_EMIT clicked(pos.x(), pos.y(), event->button(), event->modifiers(), false);
}

// Qt delivers a normal press before this event, so one double-click emits clicked twice, first
// with false and then with true.
void DiagramCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    Q_EMIT clicked(pos.x(), pos.y(), event->button(), event->modifiers(), true);
}

DiagramView::DiagramView(DiagramSurface &surface, PageFormatTable &pages, QWidget *parent)
    : QScrollArea(parent), m_surface(surface), m_pages(pages), m_canvas(new DiagramCanvas(surface))
{
    // The scroll area takes ownership of the canvas, which was created without a parent.
    setWidget(m_canvas);
    setWidgetResizable(false);
    horizontalScrollBar()->setSingleStep(10);
    verticalScrollBar()->setSingleStep(10);
    connect(m_canvas, &DiagramCanvas::clicked, this, &DiagramView::clicked);
}

void DiagramView::applyScroll()
{
    horizontalScrollBar()->setValue(m_pages.scrollX());
    verticalScrollBar()->setValue(m_pages.scrollY());
}

bool DiagramView::scrollToPage(int page)
{
    if (!m_pages.ScrollToPage(page))
        return false;
    applyScroll();
    Q_EMIT pageShown(page, m_pages.PageCount());
    return true;
}

void DiagramView::keyPressEvent(QKeyEvent *event)
{
    int key = 0;
    switch (event->key()) {
    case Qt::Key_Left: key = KeyLeft; break;
    case Qt::Key_Up: key = KeyUp; break;
    case Qt::Key_Right: key = KeyRight; break;
    case Qt::Key_Down: key = KeyDown; break;
    default:
        QScrollArea::keyPressEvent(event);
        return;
    }
    // With Ctrl held the step is 20 instead of 5. The event is accepted even if the table refuses
    // the move, so an arrow key does not travel on to the parent widget.
    scrollByKey(key, (event->modifiers() & Qt::ControlModifier) ? 20 : 5);
    event->accept();
}

bool DiagramView::scrollByKey(int key, int step)
{
    if (!m_pages.ScrollDiagramByKey(key, step))
        return false;
    applyScroll();
    return true;
}

void DiagramView::surfaceResized() { m_canvas->resize(m_surface.width(), m_surface.height()); }

void DiagramView::surfaceChanged()
{
    // The queued call runs later in the canvas's own thread, where update() has to be called. The
    // QPointer becomes null if the canvas is destroyed first.
    QPointer<DiagramCanvas> canvas = m_canvas;
    QMetaObject::invokeMethod(m_canvas, [canvas] {
        if (canvas)
            canvas->update();
    }, Qt::QueuedConnection);
}

} // namespace diagram::ui
