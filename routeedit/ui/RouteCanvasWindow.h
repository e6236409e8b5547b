#pragma once

#include "diagram/ui/RestingDiagram.h"

#include <QMainWindow>

class QLabel;

namespace routeedit {

// The zoom layout the route editor draws its diagram in: four screens across, three down.
constexpr int kCanvasPageFormat = 4;

// The canvas window: the whole diagram drawn once into the surface, shown in a scroll
// area, with a status bar of two fields (the page count and the last message).
class RouteCanvasWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit RouteCanvasWindow(diagram::Layout &layout, QWidget *parent = nullptr);

    // Makes the surface of zoom layout 4 for the screen size (each side at most
    // 1280 x 1024) and the view around it. False, with nothing made, when the size is 0
    // or the image cannot be had.
    bool createCanvas(int screenWidth, int screenHeight, const diagram::ui::DiagramStyle &style);
    // After a diagram was read: the surface cleared, the hit grid built anew, the
    // diagram drawn.
    void showDiagram();

    void setPageText(const QString &text);
    void setMessage(const QString &text);

    diagram::ui::DiagramView *view() const { return m_diagram.view(); }
    diagram::ui::DiagramSurface &surface() { return m_diagram.surface(); }
    diagram::ui::DiagramDrawing &drawing() { return m_diagram.drawing(); }
    // Scrolls the view so that the surface point lies in the middle of the visible part,
    // 50 px lower.
    void centreOn(int x, int y);
    const diagram::HitGrid &hitGrid() const { return m_diagram.hitGrid(); }
    const diagram::PageFormatTable &pages() const { return m_diagram.pages(); }

Q_SIGNALS:
    void clicked(int x, int y);
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    diagram::ui::RestingDiagram m_diagram;
    QLabel *m_pageField = nullptr;
    QLabel *m_messageField = nullptr;
};

} // namespace routeedit
