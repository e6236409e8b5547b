#include "RouteCanvasWindow.h"

#include "common/ui/WindowHelpers.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>

namespace routeedit {

RouteCanvasWindow::RouteCanvasWindow(diagram::Layout &layout, QWidget *parent)
    : QMainWindow(parent), m_diagram(layout)
{
    setObjectName(QStringLiteral("routeCanvasWindow"));
    setProperty("kvMainWindow", true);
    m_diagram.drawing().setCrossedOffLeds(true);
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
    const bool hadView = m_diagram.view() != nullptr;
    if (!m_diagram.create(screenWidth, screenHeight, kCanvasPageFormat, style, this))
        return false;
    if (!hadView) {
        setCentralWidget(m_diagram.view());
        connect(m_diagram.view(), &diagram::ui::DiagramView::clicked, this,
                [this](int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers, bool) {
                    if (button == Qt::LeftButton)
                        Q_EMIT clicked(x, y);
                });
    }
    return true;
}

void RouteCanvasWindow::showDiagram()
{
    m_diagram.redraw();
}

void RouteCanvasWindow::centreOn(int x, int y)
{
    diagram::ui::DiagramView *view = m_diagram.view();
    if (!view)
        return;
    view->horizontalScrollBar()->setValue(x - view->viewport()->width() / 2);
    view->verticalScrollBar()->setValue(y - view->viewport()->height() / 2 + 50);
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
