#pragma once

#include "diagram/ui/RestingDiagram.h"

class QLabel;

namespace schededit {

// The zoom layout of the view: four screens across, three down.
inline constexpr int kLayoutViewPageFormat = 4;

// The layout view: the track diagram drawn once, every object at rest (the editor has no
// bus), in a scroll area; a status bar with the zoom and a menu to load another diagram
// or close the view. Left clicks are reported in image pixels.
class LayoutViewWindow : public diagram::ui::RestingDiagramWindow {
    Q_OBJECT
public:
    explicit LayoutViewWindow(diagram::Layout &layout, QWidget *parent = nullptr);

    void setZoomText(const QString &text);
    QAction *loadAction() const { return m_load; }
    QAction *endAction() const { return m_end; }

Q_SIGNALS:
    void loadRequested();

private:
    QLabel *m_zoomField = nullptr;
    QAction *m_load = nullptr;
    QAction *m_end = nullptr;
};

} // namespace schededit
