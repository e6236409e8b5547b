#include "RouteCanvasWindow.h"

#include "common/ui/WindowHelpers.h"
#include "diagram/ui/DiagramPainter.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>

namespace routeedit {

RouteCanvasWindow::RouteCanvasWindow(diagram::Layout &layout, QWidget *parent)
    : QMainWindow(parent), m_layout(layout), m_drawing(layout, m_surface, m_bus, m_metrics)
{
    setObjectName(QStringLiteral("routeCanvasWindow"));
    setProperty("kvMainWindow", true);
    m_drawing.setCrossedOffLeds(true);
    m_pageField = new QLabel(this);
    m_pageField->setFixedWidth(90);
    m_pageField->setAlignment(Qt::AlignCenter);
    m_messageField = new QLabel(this);
    m_messageField->setMinimumWidth(520);
    m_messageField->setAlignment(Qt::AlignCenter);
    statusBar()->addWidget(m_pageField);
    statusBar()->addWidget(m_messageField, 1);
}

bool RouteCanvasWindow::createCanvas(int screenWidth, int screenHeight, const diagram::ui::DiagramStyle &style)
{
    m_pages.BuildPageFormatTable(screenWidth, screenHeight, kCanvasPageFormat);
    const diagram::PageFormat &format = m_pages.current();
    if (format.width <= 0 || format.height <= 0)
        return false;
    m_drawing.setStyle(style);
    if (!m_surface.create(format.width, format.height,
                          diagram::ui::colourRef(style.colour(diagram::ui::Hintergrund))))
        return false;
    if (!m_view) {
        m_view = new diagram::ui::DiagramView(m_surface, m_pages, this);
        m_view->horizontalScrollBar()->setSingleStep(10);
        m_view->verticalScrollBar()->setSingleStep(10);
        setCentralWidget(m_view);
        connect(m_view, &diagram::ui::DiagramView::clicked, this,
                [this](int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers, bool) {
                    if (button == Qt::LeftButton)
                        Q_EMIT clicked(x, y);
                });
    }
    m_view->surfaceResized();
    return true;
}

void RouteCanvasWindow::showDiagram()
{
    m_surface.deferred().clear();
    m_grid.BuildHitGrid(m_layout, m_surface.width(), m_surface.height(), m_drawing.style().buttonSize);
    m_drawing.setHitGrid(&m_grid);
    m_drawing.ClearAndRedrawDiagram();
    if (m_view)
        m_view->surfaceChanged();
}

void RouteCanvasWindow::centreOn(int x, int y)
{
    if (!m_view)
        return;
    m_view->horizontalScrollBar()->setValue(x - m_view->viewport()->width() / 2);
    m_view->verticalScrollBar()->setValue(y - m_view->viewport()->height() / 2 + 50);
}

void RouteCanvasWindow::setPageText(const QString &text)
{
    m_pageField->setText(text);
}

void RouteCanvasWindow::setMessage(const QString &text)
{
    m_messageField->setText(text);
}

void RouteCanvasWindow::closeEvent(QCloseEvent *event)
{
    // The window stays until the owner's shut-down closes it for good.
    if (!common::ui::acceptCloseFromOwner(this, event))
        Q_EMIT closeRequested();
}

} // namespace routeedit
