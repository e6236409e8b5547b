#pragma once

#include "diagram/ui/RestingDiagram.h"

#include <QMainWindow>

class QLabel;

namespace schededit {

// The zoom layout of the view: four screens across, three down.
inline constexpr int kLayoutViewPageFormat = 4;

// The layout view: the track diagram drawn once, every object at rest (the editor has no
// bus), in a scroll area; a status bar with the zoom and a menu to load another diagram
// or close the view. Left clicks are reported in image pixels.
class LayoutViewWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit LayoutViewWindow(diagram::Layout &layout, QWidget *parent = nullptr);

    // Makes the image for the screen size (each side at most 1280 x 1024) and the view
    // around it. False, with nothing made, when the size is 0 or the image cannot be had.
    bool createImage(int screenWidth, int screenHeight, const diagram::ui::DiagramStyle &style);
    // The hit grid built anew and the diagram drawn on the cleared image.
    void showDiagram();
    void setZoomText(const QString &text);

    const diagram::HitGrid &hitGrid() const { return m_diagram.hitGrid(); }
    diagram::ui::DiagramView *view() const { return m_diagram.view(); }
    QAction *loadAction() const { return m_load; }
    QAction *endAction() const { return m_end; }

Q_SIGNALS:
    void clicked(int x, int y);
    void loadRequested();

private:
    diagram::ui::RestingDiagram m_diagram;
    QLabel *m_zoomField = nullptr;
    QAction *m_load = nullptr;
    QAction *m_end = nullptr;
};

} // namespace schededit
