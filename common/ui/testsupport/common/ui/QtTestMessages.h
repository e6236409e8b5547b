#pragma once

// The message handler of the Qt test mains: an unexpected qWarning or qCritical fails the test.
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace common::ui::test {

inline void failOnWarning(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // The offscreen platform says what it cannot do (size hints, raising a window);
    // nothing of ours is wrong.
    if (msg.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        ADD_FAILURE() << "Qt message: " << msg.toStdString();
}

} // namespace common::ui::test
