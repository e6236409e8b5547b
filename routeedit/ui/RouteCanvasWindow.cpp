/*
 * Wraps the resting diagram window for the route editor: it adds the status fields, passes drawing
 * on to the base class and scrolls to a given point. The owner must call createCanvas() before
 * there is a view to scroll, and it decides when the window really closes.
 */
#include "RouteCanvasWindow.h"

#include "common/ui/WindowHelpers.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>

#include <algorithm>

namespace routeedit {

RouteCanvasWindow::RouteCanvasWindow(diagram::Layout &layout, QWidget *parent)
    : RestingDiagramWindow(layout, kCanvasPageFormat, parent)
{
    setObjectName(QStringLiteral("routeCanvasWindow"));
    setProperty("kvMainWindow", true);
    drawing().setCrossedOffLeds(true);
    m_pageField = new QLabel(this);
    m_pageField->setAlignment(Qt::AlignCenter);
    m_messageField = new QLabel(this);
    m_messageField->setMinimumWidth(520);
    m_messageField->setAlignment(Qt::AlignCenter);
    statusBar()->addWidget(m_pageField);
    // The stretch of 1 gives the message field the width that the page field leaves over.
    statusBar()->addWidget(m_messageField, 1);
}

bool RouteCanvasWindow::createCanvas(int screenWidth, int screenHeight, const diagram::ui::DiagramStyle &style)
{
    return createDiagram(screenWidth, screenHeight, style);
}

void RouteCanvasWindow::showDiagram()
{
    redrawDiagram();
}

void RouteCanvasWindow::centreOn(int x, int y)
{
    // There is no view until the canvas has been made.
    if (!view())
        return;
    // A scroll value is the surface coordinate at the view's edge, hence half the viewport is
    // taken off: x = 1000 in a view 800 wide gives 600. The scroll bars limit the value to their
    // range, so a point near the surface's edge ends up off centre.
    view()->horizontalScrollBar()->setValue(x - view()->viewport()->width() / 2);
    view()->verticalScrollBar()->setValue(y - view()->viewport()->height() / 2 + 50);
}

void RouteCanvasWindow::setPageText(const QString &text)
{
    m_pageField->setText(text);
    // At least 90 pixels, and wider for a longer text, which is never cut.
    m_pageField->setMinimumWidth(std::max(90, m_pageField->fontMetrics().horizontalAdvance(text) + 8));
}

void RouteCanvasWindow::setMessage(const QString &text)
{
    m_messageField->setText(text);
}

// A close by the user only emits closeRequested, leaving the decision to the owner.
void RouteCanvasWindow::closeEvent(QCloseEvent *event)
{
    // The window stays until the owner's shut-down closes it for good.
    if (!common::ui::acceptCloseFromOwner(this, event))
        Q_EMIT closeRequested();
}

} // namespace routeedit
