#include "DeskDiagram.h"

#include "diagram/ui/DiagramPainter.h"

#include <QMetaObject>
#include <QScrollBar>

namespace opsdesk {

DeskDiagram::DeskDiagram(DeskCore &core)
    : m_core(core), m_bus(core.link().image()), m_drawing(core.layout(), m_surface, m_bus, m_metrics)
{
    m_core.setDeferredDrawer(this);
    // The loco marker lights the arrow of a detected loco's direction. The loco list is read
    // only while the worker is stopped, so the drawing (on either thread) may look into it.
    m_drawing.setLocoLookup([&core](const std::string &name) -> std::optional<diagram::ui::LocoInfo> {
        if (const automation::LocoEntry *loco = core.locos().find(name))
            return diagram::ui::LocoInfo{loco->sxAddress, loco->markerFlag};
        return std::nullopt;
    });
}

diagram::ui::DiagramView *DeskDiagram::createView(QWidget *parent)
{
    m_view = new diagram::ui::DiagramView(m_surface, m_pages, parent);
    // Redraws may come from the worker. It only posts to this object, which lives on the
    // GUI thread as long as the worker may run; the view is looked at there, so a view
    // that closed meanwhile is simply skipped.
    m_surface.setChangedCallback([this] {
        QMetaObject::invokeMethod(this, [this] {
            if (m_view)
                m_view->surfaceChanged();
        }, Qt::QueuedConnection);
    });
    connect(m_view, &diagram::ui::DiagramView::clicked, this, &DeskDiagram::clicked);
    return m_view;
}

void DeskDiagram::layoutLoaded(int screenWidth, int screenHeight)
{
    // Drawings still waiting name objects of the layout that was replaced.
    m_surface.deferred().clear();
    auto &gp = m_core.generalPrefs();
    m_pages.BuildPageFormatTable(screenWidth, screenHeight, diagram::DeskPageFormat);
    const auto &format = m_pages.current();
    auto style = diagram::ui::DiagramStyle::fromPreferences(gp);
    m_drawing.setStyle(style);
    m_surface.create(format.width, format.height, diagram::ui::colourRef(style.colour(diagram::ui::Hintergrund)));
    m_grid.BuildHitGrid(m_core.layout(), format.width, format.height, style.buttonSize);
    m_drawing.setHitGrid(&m_grid);
    if (m_view)
        m_view->surfaceResized();
    redrawAll();
}

void DeskDiagram::redrawAll()
{
    // Only reads: the core took the station's image into the records when the layout came.
    m_drawing.ClearAndRedrawDiagram();
    if (m_view)
        m_view->surfaceChanged();
    Q_EMIT redrawn();
}

void DeskDiagram::drawBlock(int block, int colour, int)
{
    const int32_t rgb = colour < 0 ? m_drawing.blockStateColour(block) : m_drawing.style().colour(colour);
    m_drawing.DrawBlock(block, rgb, 1);
}

void DeskDiagram::drawBlockLocoMarker(int block, int, int)
{
    drawBlock(block, -1, 1);
}

int DeskDiagram::currentPage() const
{
    if (!m_view)
        return 1;
    const int x = m_view->horizontalScrollBar()->value();
    const int y = m_view->verticalScrollBar()->value();
    const auto &origins = m_pages.pageOrigins();
    int best = 1;
    for (size_t i = 0; i < origins.size(); ++i)
        if (origins[i].x <= x && origins[i].y <= y)
            best = int(i) + 1;
    return best;
}

} // namespace opsdesk
