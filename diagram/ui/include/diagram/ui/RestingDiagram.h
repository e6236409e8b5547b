#pragma once

#include "diagram/DiagramState.h"
#include "diagram/HitGrid.h"
#include "diagram/Layout.h"
#include "diagram/PageFormat.h"
#include "diagram/ui/DiagramDrawing.h"
#include "diagram/ui/DiagramFonts.h"
#include "diagram/ui/DiagramSurface.h"
#include "diagram/ui/DiagramView.h"

class QWidget;

// A diagram drawn with every object at rest, as the editors show it without a bus: the
// surface of one zoom layout, its hit grid, the drawing and the view around the surface.
namespace diagram::ui {

class RestingDiagram {
public:
    explicit RestingDiagram(Layout &layout);
    RestingDiagram(const RestingDiagram &) = delete;
    RestingDiagram &operator=(const RestingDiagram &) = delete;

    // Makes the surface of the zoom layout for the screen size (each side at most
    // 1280 x 1024) and, the first time, the view as a child of parent, scrolled 10 pixels a
    // step. False, with nothing made, when the size is 0 or the image cannot be had.
    bool create(int screenWidth, int screenHeight, int pageFormat, const DiagramStyle &style, QWidget *parent);
    // The hit grid built anew and the diagram drawn on the cleared surface.
    void redraw();

    DiagramView *view() const { return m_view; }
    DiagramSurface &surface() { return m_surface; }
    DiagramDrawing &drawing() { return m_drawing; }
    const HitGrid &hitGrid() const { return m_grid; }
    const PageFormatTable &pages() const { return m_pages; }

private:
    Layout &m_layout;
    NoBusValues m_bus;
    QtTextMetrics m_metrics;
    DiagramSurface m_surface;
    PageFormatTable m_pages;
    HitGrid m_grid;
    DiagramDrawing m_drawing;
    DiagramView *m_view = nullptr;
};

} // namespace diagram::ui
