#pragma once

// Helpers for the Qt tests of every program: waiting in the event loop, and the control
// lines of a simulator started with QProcess.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace common::ui::test {

// Waits in the event loop until the condition holds or the limit passes. The limit is
// generous: a loaded machine may be slow, and the condition is what the test asserts.
template <typename F>
bool waitFor(F condition, int limitMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs action on the first visible top-level widget of type W once it shows up.
template <typename W>
void whenShown(std::function<void(W *)> action)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<W *>(w); found && found->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(found);
                return;
            }
    });
    timer->start(10);
}

// The pages of a PDF as `pdftotext -layout` gives them; empty when the tool is missing.
inline QStringList pdfTextPages(const QString &path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return {};
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(10000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A control line to a running sxsim and its answer ("" when none comes).
inline QString simulatorSays(QProcess &sim, const QString &line)
{
    sim.readAll();
    sim.write((line + QLatin1Char('\n')).toUtf8());
    if (!sim.waitForReadyRead(15000))
        return {};
    return QString::fromUtf8(sim.readLine()).trimmed();
}

// An SX value as sxsim reports it ("bus B address A value V"), or -1.
inline int simulatorValue(QProcess &sim, int bus, int address)
{
    const QStringList words =
        simulatorSays(sim, QStringLiteral("get %1 %2").arg(bus).arg(address)).split(QLatin1Char(' '));
    bool ok = false;
    const int v = words.size() == 6 ? words[5].toInt(&ok) : -1;
    return ok ? v : -1;
}

} // namespace common::ui::test
