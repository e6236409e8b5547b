#include "diagram/ui/RestingDiagram.h"

#include "diagram/ui/DiagramPainter.h"

#include <QScrollBar>

namespace diagram::ui {

RestingDiagram::RestingDiagram(Layout &layout) : m_layout(layout), m_drawing(layout, m_surface, m_bus, m_metrics) {}

bool RestingDiagram::create(int screenWidth, int screenHeight, int pageFormat, const DiagramStyle &style,
                            QWidget *parent)
{
    m_pages.BuildPageFormatTable(screenWidth, screenHeight, pageFormat);
    const PageFormat &format = m_pages.current();
    if (format.width <= 0 || format.height <= 0)
        return false;
    m_drawing.setStyle(style);
    if (!m_surface.create(format.width, format.height, colourRef(style.colour(Hintergrund))))
        return false;
    if (!m_view) {
        m_view = new DiagramView(m_surface, m_pages, parent);
        m_view->horizontalScrollBar()->setSingleStep(10);
        m_view->verticalScrollBar()->setSingleStep(10);
    }
    m_view->surfaceResized();
    return true;
}

void RestingDiagram::redraw()
{
    m_surface.deferred().clear();
    m_grid.BuildHitGrid(m_layout, m_surface.width(), m_surface.height(), m_drawing.style().buttonSize);
    m_drawing.setHitGrid(&m_grid);
    m_drawing.ClearAndRedrawDiagram();
    if (m_view)
        m_view->surfaceChanged();
}

} // namespace diagram::ui
