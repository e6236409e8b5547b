#pragma once

// Input as the user's X server delivers it, for the tests of typing, focus and clicks (they run
// on xcb against their own Xvfb, see XcbTestMain.cpp). Every event goes through xdotool to the
// X server, which sends it to the window that has the focus, as it does for a real keyboard
// and mouse; an event sent straight to an inner widget would skip exactly what these tests are
// for (focus changes, completers, header clicks). After an action, wait for its effect with
// waitFor().
#include "common/ui/QtTestSupport.h"

#include <QApplication>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace common::ui::test {

// Runs xdotool with the arguments; false (and a test failure) when it fails.
inline bool xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "xdotool " << args.join(QLatin1Char(' ')).toStdString() << " failed: "
                      << p.readAllStandardError().toStdString();
        return false;
    }
    QApplication::processEvents();
    return true;
}

// Shows the window, gives it the X input focus and waits until Qt sees it active.
inline bool showFocused(QWidget &window)
{
    window.show();
    window.raise();
    if (!waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }))
        return false;
    window.activateWindow();
    // Without a window manager nothing hands out the focus: set it on the window ourselves.
    if (!xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                  QString::number(window.winId())}))
        return false;
    return waitFor([&] { return QApplication::activeWindow() == window.window(); });
}

// Types the text on the keyboard (into whatever has the focus).
inline bool typeText(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"),
                    QStringLiteral("--"), text});
}

// Presses key combinations in xdotool's names, separated by blanks: "ctrl+z", "Tab Return".
inline bool pressKeys(const QString &keys)
{
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("15"),
                     QStringLiteral("--")};
    args += keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return xdotool(args);
}

namespace detail {
inline int xButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return 3;
    case Qt::MiddleButton:
        return 2;
    default:
        return 1;
    }
}

inline bool clickTimes(QWidget *widget, QPoint pos, Qt::MouseButton button, int times)
{
    if (!widget)
        return false;
    if (pos == QPoint(-1, -1))
        pos = widget->rect().center();
    const QPoint global = widget->mapToGlobal(pos);
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QString::number(global.x()), QString::number(global.y()),
                    QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times),
                    QStringLiteral("--delay"), QStringLiteral("60"),
                    QString::number(xButton(button))});
}
} // namespace detail

// Moves the pointer over the widget (its centre unless pos is given) and clicks there.
inline bool clickAt(QWidget *widget, QPoint pos = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton)
{
    return detail::clickTimes(widget, pos, button, 1);
}

inline bool doubleClickAt(QWidget *widget, QPoint pos = QPoint(-1, -1),
                          Qt::MouseButton button = Qt::LeftButton)
{
    return detail::clickTimes(widget, pos, button, 2);
}

} // namespace common::ui::test
