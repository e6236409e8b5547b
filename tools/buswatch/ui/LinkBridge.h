#pragma once

#include "buswatch/BusMonitorLink.h"

#include <QObject>
#include <QString>

#include <atomic>

namespace buswatch {

// The link thread's reports as queued Qt signals. Image updates are folded: while one is
// on its way to the window, further ones are not posted, since the window redraws from
// the latest image anyway.
class LinkBridge : public QObject, public LinkObserver {
    Q_OBJECT
public:
    explicit LinkBridge(QObject *parent = nullptr);

    void postLinkMessage(int code, int wParam) override;
    void imageUpdated() override;
    void identityChanged(const std::string &text) override;

Q_SIGNALS:
    void linkMessage(int code, int wParam);
    void imageChanged();
    void identity(const QString &text);

private:
    std::atomic<bool> m_imagePosted{false};
};

} // namespace buswatch
