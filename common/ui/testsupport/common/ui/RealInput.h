#pragma once

// Input as the user's X server delivers it, for the tests of typing, focus and clicks (they run
// on xcb against their own Xvfb, see XcbTestMain.cpp). Every event goes through xdotool to the
// X server, which sends it to the window that has the focus, as it does for a real keyboard
// and mouse; an event sent straight to an inner widget would skip exactly what these tests are
// for (focus changes, completers, header clicks). After an action, wait for its effect with
// waitFor().
#include "common/ui/QtTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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

namespace detail {
inline QString runXkbcomp(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xkbcomp"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardError()) + QStringLiteral(" (xkbcomp failed)");
    return {};
}

// Gives each character of the text that no key of the keyboard gives a key of its own, for
// good. xdotool would bind such a character to a spare key just for the stroke and unbind it
// at once; the application reads the changed keyboard only later, finds the key bound to
// nothing and drops the character.
inline bool bindKeysFor(const QString &text)
{
    static QSet<char32_t> bound;
    QList<char32_t> missing;
    for (char32_t c : text.toUcs4())
        if (c > 0x7E && !bound.contains(c) && !missing.contains(c))
            missing << c;
    if (missing.isEmpty())
        return true;
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/kv-keymap-XXXXXX.xkb"));
    if (!file.open()) {
        ADD_FAILURE() << "no temporary file for the keyboard map";
        return false;
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    QString error = runXkbcomp({QStringLiteral("-xkb"), display, file.fileName()});
    QFile written(file.fileName()); // xkbcomp writes a file of its own in the name's place
    QString map = written.open(QIODevice::ReadOnly) ? QString::fromUtf8(written.readAll()) : QString();
    written.close();
    const qsizetype symbols = map.indexOf(QLatin1String("xkb_symbols"));
    if (error.isEmpty() && symbols < 0)
        error = QStringLiteral("no symbols in the keyboard map");
    if (!error.isEmpty()) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    // Keys the map names but binds nothing to.
    QStringList spare;
    const QRegularExpression named(QStringLiteral("(<[A-Z0-9]+>)\\s*=\\s*\\d+;"));
    for (auto it = named.globalMatch(map.left(symbols)); it.hasNext() && spare.size() < missing.size();) {
        const QString key = it.next().captured(1);
        if (!map.mid(symbols).contains(QRegularExpression(QStringLiteral("key\\s+") + QRegularExpression::escape(key))))
            spare << key;
    }
    if (spare.size() < missing.size()) {
        ADD_FAILURE() << "no spare keys left for the characters to type";
        return false;
    }
    QString keys;
    for (qsizetype i = 0; i < missing.size(); ++i)
        keys += QStringLiteral("    key %1 { [ U%2 ] };\n").arg(spare[i]).arg(uint(missing[i]), 4, 16, QLatin1Char('0'));
    // The symbols section ends at the first "};" on a line of its own after it.
    const qsizetype end = map.indexOf(QRegularExpression(QStringLiteral("\\n};")), symbols);
    map.insert(end + 1, keys);
    if (!written.open(QIODevice::WriteOnly | QIODevice::Truncate) || written.write(map.toUtf8()) < 0) {
        ADD_FAILURE() << "the keyboard map cannot be written";
        return false;
    }
    written.close();
    error = runXkbcomp({file.fileName(), display});
    if (!error.isEmpty()) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    for (char32_t c : missing)
        bound.insert(c);
    return true;
}
} // namespace detail

// Types the text on the keyboard (into whatever has the focus).
inline bool typeText(const QString &text)
{
    return detail::bindKeysFor(text) && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"),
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

// Waits until the application has handled the input sent before: a Shift pressed and let go
// (which nothing acts on) reaches the focused window after all of it.
inline bool settle()
{
    struct ShiftSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Shift)
                seen = true;
            return false;
        }
    } shift;
    QApplication::instance()->installEventFilter(&shift);
    const bool handled = pressKeys(QStringLiteral("shift")) && waitFor([&] { return shift.seen; });
    QApplication::instance()->removeEventFilter(&shift);
    return handled;
}

// Asks the window to close as a window manager does when its close box is clicked: a
// WM_DELETE_WINDOW message through the X server, from a connection of its own. Returns once the
// program has handled it.
inline bool askToClose(QWidget &window)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        ADD_FAILURE() << "no connection to the X server";
        return false;
    }
    auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = xcb_window_t(window.window()->winId());
    e.type = atom("WM_PROTOCOLS");
    e.data.data32[0] = atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, e.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&e));
    // A round trip: the server has passed the message on before the connection goes.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return settle();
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

// xdotool's arguments that bring the pointer to the global point. xdotool's --sync waits for
// the pointer to move, so it is left out where the pointer is there already.
inline QStringList pointerTo(QPoint global)
{
    if (QCursor::pos() == global)
        return {};
    return {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
            QString::number(global.y())};
}

// A click soon after another one at the same place is a double click to Qt: a test's next
// single click there waits until the double-click time has passed, as the user's would.
inline QElapsedTimer &sinceLastClick()
{
    static QElapsedTimer timer;
    return timer;
}
inline QPoint &lastClickAt()
{
    static QPoint at;
    return at;
}

// With a modifier (xdotool's name: "ctrl", "shift") it is pressed before the click and let go
// after it, all sent at once.
inline bool clickTimes(QWidget *widget, QPoint pos, Qt::MouseButton button, int times,
                       const QString &modifier = QString())
{
    if (!widget)
        return false;
    if (pos == QPoint(-1, -1))
        pos = widget->rect().center();
    const QPoint global = widget->mapToGlobal(pos);
    QElapsedTimer &since = sinceLastClick();
    if (since.isValid() && (global - lastClickAt()).manhattanLength() <= QApplication::startDragDistance()) {
        const qint64 pause = QApplication::doubleClickInterval() + 50;
        while (since.elapsed() < pause)
            QApplication::processEvents(QEventLoop::AllEvents, int(pause - since.elapsed()));
    }
    QStringList args = pointerTo(global);
    if (!modifier.isEmpty())
        args << QStringLiteral("keydown") << modifier;
    args << QStringLiteral("click") << QStringLiteral("--repeat") << QString::number(times) << QStringLiteral("--delay")
         << QStringLiteral("60") << QString::number(xButton(button));
    if (!modifier.isEmpty())
        args << QStringLiteral("keyup") << modifier;
    const bool done = xdotool(args);
    since.start();
    lastClickAt() = global;
    return done;
}
} // namespace detail

// Moves the pointer over the widget (its centre unless pos is given) and clicks there.
inline bool clickAt(QWidget *widget, QPoint pos = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton)
{
    return detail::clickTimes(widget, pos, button, 1);
}

// Clicks as clickAt does with the modifier (xdotool's name: "ctrl", "shift") held, and lets the
// modifier go at once: the X server has it up again before the program handles the click, as
// after a quick user's click.
inline bool clickHolding(const QString &modifier, QWidget *widget, QPoint pos = QPoint(-1, -1))
{
    return detail::clickTimes(widget, pos, Qt::LeftButton, 1, modifier);
}

inline bool doubleClickAt(QWidget *widget, QPoint pos = QPoint(-1, -1),
                          Qt::MouseButton button = Qt::LeftButton)
{
    return detail::clickTimes(widget, pos, button, 2);
}

// Moves the pointer to pos on the widget (buttons held stay held: a drag).
inline bool moveTo(QWidget *widget, QPoint pos)
{
    if (!widget)
        return false;
    const QStringList move = detail::pointerTo(widget->mapToGlobal(pos));
    return move.isEmpty() || xdotool(move);
}

// Holds the button down where the pointer is, and lets it go.
inline bool pressButton(Qt::MouseButton button = Qt::LeftButton)
{
    return xdotool({QStringLiteral("mousedown"), QString::number(detail::xButton(button))});
}
inline bool releaseButton(Qt::MouseButton button = Qt::LeftButton)
{
    return xdotool({QStringLiteral("mouseup"), QString::number(detail::xButton(button))});
}

} // namespace common::ui::test
