#include "DeskMainWindow.h"

#include <QLabel>
#include <QStatusBar>

namespace opsdesk {

DeskMainWindow::DeskMainWindow(QWidget *parent) : QMainWindow(parent)
{
    setProperty("kvMainWindow", true);
    setWindowTitle(QStringLiteral("KALVORA Stellpult"));
    auto *label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    statusBar()->showMessage(QString());
    resize(1024, 700);
}

} // namespace opsdesk
