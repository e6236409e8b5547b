#pragma once

#include "diagram/DiagramState.h"
#include "diagram/HitGrid.h"
#include "diagram/Layout.h"
#include "diagram/PageFormat.h"
#include "diagram/ui/DiagramDrawing.h"
#include "diagram/ui/DiagramFonts.h"
#include "diagram/ui/DiagramSurface.h"
#include "diagram/ui/DiagramView.h"

#include <QMainWindow>

// A window showing the diagram with every object at rest, as the editors show it without a
// bus: the surface of one zoom layout, its hit grid, the drawing and the view around the
// surface as the window's centre. Left clicks are reported in surface pixels.
namespace diagram::ui {

class RestingDiagramWindow : public QMainWindow {
    Q_OBJECT
public:
    RestingDiagramWindow(Layout &layout, int pageFormat, QWidget *parent = nullptr);

    // Makes the surface of the zoom layout for the screen size (each side at most
    // 1280 x 1024) and, the first time, the view. False, with nothing made, when the size
    // is 0 or the image cannot be had.
    bool createDiagram(int screenWidth, int screenHeight, const DiagramStyle &style);
    // The hit grid built anew and the diagram drawn on the cleared surface.
    void redrawDiagram();

    DiagramView *view() const { return m_view; }
    DiagramSurface &surface() { return m_surface; }
    DiagramDrawing &drawing() { return m_drawing; }
    const HitGrid &hitGrid() const { return m_grid; }
    const PageFormatTable &pages() const { return m_pages; }

Q_SIGNALS:
    void clicked(int x, int y);

private:
    Layout &m_layout;
    int m_pageFormat;
    NoBusValues m_bus;
    QtTextMetrics m_metrics;
    DiagramSurface m_surface;
    PageFormatTable m_pages;
    HitGrid m_grid;
    DiagramDrawing m_drawing;
    DiagramView *m_view = nullptr;
};

} // namespace diagram::ui
