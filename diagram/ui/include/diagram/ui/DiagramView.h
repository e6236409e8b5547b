#pragma once

#include "diagram/PageFormat.h"
#include "diagram/ui/DiagramSurface.h"

#include <QScrollArea>
#include <QWidget>

// The diagram view: the surface image at full size inside a scroll area, scrolled by
// page or arrow key; clicks are reported in surface pixels.
namespace diagram::ui {

// Paints the surface; its size is the surface's.
class DiagramCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DiagramCanvas(DiagramSurface &surface, QWidget *parent = nullptr);
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool doubleClick);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    DiagramSurface &m_surface;
};

class DiagramView : public QScrollArea {
    Q_OBJECT
public:
    DiagramView(DiagramSurface &surface, PageFormatTable &pages, QWidget *parent = nullptr);

    DiagramCanvas *canvas() const { return m_canvas; }
    // Scrolls to page 1..PageCount (horizontal position first, then vertical) and
    // reports the page through pageShown; false (nothing changed) for other pages.
    bool scrollToPage(int page);
    // Arrow key codes 37..40 with a step in pixels, from the position last set here
    // (not from where the scroll bars were dragged). The view's own arrow keys come
    // here with step 5, with Ctrl held 20; key events reach it only while its window
    // is the active one.
    bool scrollByKey(int key, int step);
    // Resizes the canvas after the surface was made anew.
    void surfaceResized();
    // Asks for a repaint; safe from any thread.
    void surfaceChanged();

Q_SIGNALS:
    void clicked(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool doubleClick);
    // A page was chosen; the status bar shows its text (pageStatusText).
    void pageShown(int page, int pageCount);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyScroll();
    DiagramSurface &m_surface;
    PageFormatTable &m_pages;
    DiagramCanvas *m_canvas;
};

} // namespace diagram::ui
