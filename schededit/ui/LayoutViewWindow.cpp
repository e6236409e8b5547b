/*
 * Puts a menu and a status bar around the track diagram that the base class shows. A wish to load
 * another diagram is only passed on as a signal, while the end entry closes the window itself.
 */
#include "LayoutViewWindow.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

namespace schededit {

LayoutViewWindow::LayoutViewWindow(diagram::Layout &layout, QWidget *parent)
    : RestingDiagramWindow(layout, kLayoutViewPageFormat, parent)
{
    setObjectName(QStringLiteral("layoutView"));
    // Closing destroys the window, so a plain pointer kept elsewhere dangles afterwards.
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
    // The stretch gives this field all the width the fixed zoom field leaves.
    statusBar()->addWidget(second, 1);
}

void LayoutViewWindow::setZoomText(const QString &text)
{
    m_zoomField->setText(text);
}

} // namespace schededit
