/*
 * Carries the link's callbacks over to the thread this object lives in, by posting each as a
 * queued call that emits the matching signal there.
 */
#include "LinkBridge.h"

namespace buswatch {

LinkBridge::LinkBridge(QObject *parent) : QObject(parent)
{
}

void LinkBridge::postLinkMessage(int code, int wParam)
{
    QMetaObject::invokeMethod(this, [this, code, wParam] { Q_EMIT linkMessage(code, wParam); }, Qt::QueuedConnection);
}

void LinkBridge::imageUpdated()
{
    if (m_imagePosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so that an update arriving while the slots run is posted
            // again and not lost.
            m_imagePosted = false;
            Q_EMIT imageChanged();
        },
        Qt::QueuedConnection);
}

void LinkBridge::identityChanged(const std::string &text)
{
    // The queued call keeps its own copy, because the reference need not outlive this function.
    const QString t = QString::fromStdString(text);
    QMetaObject::invokeMethod(this, [this, t] { Q_EMIT identity(t); }, Qt::QueuedConnection);
}

} // namespace buswatch
