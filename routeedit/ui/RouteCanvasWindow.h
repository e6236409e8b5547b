#pragma once

#include "diagram/ui/RestingDiagram.h"

class QLabel;

namespace routeedit {

// The zoom layout the route editor draws its diagram in: four screens across, three down.
constexpr int kCanvasPageFormat = 4;

// The canvas window: the whole diagram drawn once into the surface, shown in a scroll
// area, with a status bar of two fields (the page count and the last message).
class RouteCanvasWindow : public diagram::ui::RestingDiagramWindow {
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

    // Scrolls the view so that the surface point lies in the middle of the visible part,
    // 50 px lower.
    void centreOn(int x, int y);
    QLabel *pageField() const { return m_pageField; }

Q_SIGNALS:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_pageField = nullptr;
    QLabel *m_messageField = nullptr;
};

} // namespace routeedit
