/*
 * Filters the events of the whole application and calls modalInPause when a modal top-level window
 * is shown during a pause; with NDEBUG defined the filter is not installed.
 */
#include "WorkerPauseGuard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace opsdesk {

WorkerPauseGuard::WorkerPauseGuard()
{
    modalInPause = [](const QString &title) {
        qFatal("A modal window (\"%s\") opened while the worker is paused", qPrintable(title));
    };
#ifndef NDEBUG
    qApp->installEventFilter(this);
#endif
}

WorkerPauseGuard::~WorkerPauseGuard()
{
    qApp->removeEventFilter(this);
}

bool WorkerPauseGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_active > 0) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWindow() && widget->isModal() && modalInPause)
            modalInPause(widget->windowTitle());
    }
    // The event goes on, so the window still opens if a replaced reaction returns.
    return QObject::eventFilter(watched, event);
}

} // namespace opsdesk
