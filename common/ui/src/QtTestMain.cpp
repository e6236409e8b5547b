// Test main for Qt tests: runs offscreen and fails on any unexpected qWarning or qCritical.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
void failOnWarning(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // The offscreen platform says what it cannot do (size hints, raising a window);
    // nothing of ours is wrong.
    if (msg.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        ADD_FAILURE() << "Qt message: " << msg.toStdString();
}
} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    qInstallMessageHandler(failOnWarning);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
