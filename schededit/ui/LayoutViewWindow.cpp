#include "LayoutViewWindow.h"

#include "diagram/ui/DiagramPainter.h"

#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>

namespace schededit {

LayoutViewWindow::LayoutViewWindow(diagram::Layout &layout, QWidget *parent)
    : QMainWindow(parent), m_layout(layout), m_drawing(layout, m_surface, m_bus, m_metrics)
{
    setObjectName(QStringLiteral("layoutView"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The view's own menu; its words are the system's own in every language.
    QMenu *file = menuBar()->addMenu(QStringLiteral("Datei"));
    m_load = file->addAction(QStringLiteral("Stellwerk laden"));
    file->addSeparator();
    m_end = file->addAction(QStringLiteral("Ende"));
    connect(m_load, &QAction::triggered, this, &LayoutViewWindow::loadRequested);
    connect(m_end, &QAction::triggered, this, &QWidget::close);

    m_zoomField = new QLabel(this);
    m_zoomField->setObjectName(QStringLiteral("zoomField"));
    m_zoomField->setFixedWidth(90);
    m_zoomField->setAlignment(Qt::AlignCenter);
    auto *second = new QLabel(this);
    second->setMinimumWidth(520);
    statusBar()->addWidget(m_zoomField);
    statusBar()->addWidget(second, 1);
}

bool LayoutViewWindow::createImage(int screenWidth, int screenHeight, const diagram::ui::DiagramStyle &style)
{
    m_pages.BuildPageFormatTable(screenWidth, screenHeight, kLayoutViewPageFormat);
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

void LayoutViewWindow::showDiagram()
{
    m_surface.deferred().clear();
    m_grid.BuildHitGrid(m_layout, m_surface.width(), m_surface.height(), m_drawing.style().buttonSize);
    m_drawing.setHitGrid(&m_grid);
    m_drawing.ClearAndRedrawDiagram();
    if (m_view)
        m_view->surfaceChanged();
}

void LayoutViewWindow::setZoomText(const QString &text)
{
    m_zoomField->setText(text);
}

} // namespace schededit
