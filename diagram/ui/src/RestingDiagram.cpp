/*
 * Window that shows a diagram at rest, drawn from a layout and its own bus image. createDiagram()
 * must succeed first: it fixes the page size, style and surface that redrawDiagram() relies on.
 * redrawDiagram() then rebuilds the hit grid, takes over the shown states, draws, and asks the
 * view to repaint.
 */
#include "diagram/ui/RestingDiagram.h"

#include "diagram/ui/DiagramPainter.h"

#include <QScrollBar>

namespace diagram::ui {

RestingDiagramWindow::RestingDiagramWindow(Layout &layout, int pageFormat, QWidget *parent)
    : QMainWindow(parent), m_layout(layout), m_pageFormat(pageFormat), m_drawing(layout, m_surface, m_bus, m_metrics)
{
}

bool RestingDiagramWindow::createDiagram(int screenWidth, int screenHeight, const DiagramStyle &style)
{
    m_pages.BuildPageFormatTable(screenWidth, screenHeight, m_pageFormat);
    const PageFormat &format = m_pages.current();
    if (format.width <= 0 || format.height <= 0)
        return false;
    m_drawing.setStyle(style);
    if (!m_surface.create(format.width, format.height, colourRef(style.colour(Hintergrund))))
        return false;
    // The view is built and connected once. Later calls reuse it, since it refers to the same
    // surface and page table, and just fit the canvas to the new size.
    if (!m_view) {
        m_view = new DiagramView(m_surface, m_pages, this);
        m_view->horizontalScrollBar()->setSingleStep(10);
        m_view->verticalScrollBar()->setSingleStep(10);
        setCentralWidget(m_view);
        connect(m_view, &DiagramView::clicked, this,
                [this](int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers, bool) {
                    if (button == Qt::LeftButton)
                        Q_EMIT clicked(x, y);
                });
    }
    m_view->surfaceResized();
    return true;
}

void RestingDiagramWindow::redrawDiagram()
{
    m_surface.deferred().clear();
    m_grid.BuildHitGrid(m_layout, m_surface.width(), m_surface.height(), m_drawing.style().buttonSize);
    m_drawing.setHitGrid(&m_grid);
    // At rest: what the objects show comes from a bus image of zeros.
    const DiagramStyle &style = m_drawing.style();
    // The states must be in the layout before the redraw below.
    TakeShownStatesFromBus(m_layout, m_bus, {style.rmAus, style.drehen, true, true});
    m_drawing.ClearAndRedrawDiagram();
    if (m_view)
        m_view->surfaceChanged();
}

} // namespace diagram::ui
