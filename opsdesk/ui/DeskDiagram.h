#pragma once

#include "diagram/HitGrid.h"
#include "diagram/PageFormat.h"
#include "diagram/ui/DiagramDrawing.h"
#include "diagram/ui/DiagramFonts.h"
#include "diagram/ui/DiagramSurface.h"
#include "diagram/ui/DiagramView.h"
#include "opsdesk/DeskCore.h"
#include "opsdesk/LinkBusValues.h"

#include <QObject>
#include <QPointer>

namespace opsdesk {

// The desk's track diagram: the shared surface, its page formats, the hit grid, the
// drawing routines and the scrolling view in the main window. Full redraws run on the
// GUI thread while the worker is paused or not running (or on the worker itself); the
// worker draws the deferred drawings through this object.
class DeskDiagram : public QObject, public DeferredDrawer {
    Q_OBJECT
public:
    explicit DeskDiagram(DeskCore &core);

    // The view for the main window (made once, owned by the window afterwards).
    diagram::ui::DiagramView *createView(QWidget *parent);
    diagram::ui::DiagramView *view() const { return m_view; }

    // Rebuilds the surface, the hit grid and the picture for the layout now loaded.
    void layoutLoaded(int screenWidth, int screenHeight);
    // Takes what the diagram shows from the bus into the layout, then clears and redraws
    // everything (GUI thread, with the worker paused or not running: the layout is its).
    void redrawAll();

    diagram::ui::DiagramSurface &surface() { return m_surface; }
    diagram::PageFormatTable &pages() { return m_pages; }
    diagram::HitGrid &hitGrid() { return m_grid; }
    diagram::ui::DiagramDrawing &drawing() { return m_drawing; }
    diagram::HitResult hitTest(int x, int y) const { return m_grid.HitTestDiagram(m_core.layout(), x, y); }

    // The page whose area holds the view's top-left corner (1-based).
    int currentPage() const;

    // ---- DeferredDrawer (worker thread): single objects, deferred when the surface is busy.
    bool drawOneDeferred() override { return m_drawing.DrawOneDeferred(); }
    bool deferredWaiting() override { return !m_surface.deferred().empty(); }
    void drawTurnoutSwitching(int turnout) override { m_drawing.DrawTurnout(turnout, 1, 0, 1); }
    // colour: a colour index of the diagram colours; below 0 the block's state decides.
    void drawBlock(int block, int colour, int flag) override;
    void drawTurnout(int turnout) override { m_drawing.DrawTurnout(turnout, 1, 1, 1); }
    void drawSignal(int signal, int) override { m_drawing.DrawSignal(signal, 1); }
    void drawButton(int button, int) override { m_drawing.DrawButton(button, 1); }
    void updateLedImage(int led) override { m_drawing.UpdateLedImage(led); }
    void drawTurntable(int turntable, int showValue, uint32_t colour) override
    {
        m_drawing.DrawTurntableState(turntable, showValue, 1, int32_t(colour));
    }
    // Worker thread, after the core took the shown states from the bus.
    void refreshDiagram() override { m_drawing.RedrawDiagramObjects(); }
    // The block with its labels: the loco marker and its direction arrows come with it.
    void drawBlockLocoMarker(int block, int label, int locoByte) override;
    void drawFittedText(int x, int y, const std::string &text, int textColour, int boxColour) override
    {
        m_drawing.DrawFittedText(1, x, y, text, textColour, boxColour);
    }

Q_SIGNALS:
    // A full redraw has finished (the blocks were drawn anew).
    void redrawn();
    // A click on the diagram in surface pixels, with the modifiers at the click.
    void clicked(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool doubleClick);

private:
    DeskCore &m_core;
    diagram::ui::DiagramSurface m_surface;
    diagram::PageFormatTable m_pages;
    diagram::HitGrid m_grid;
    diagram::ui::QtTextMetrics m_metrics;
    LinkBusValues m_bus;
    diagram::ui::DiagramDrawing m_drawing;
    QPointer<diagram::ui::DiagramView> m_view;   // owned by the main window
};

} // namespace opsdesk
