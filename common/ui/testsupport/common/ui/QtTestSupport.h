#pragma once

// Helpers for the Qt tests of every program: waiting in the event loop, ending the child
// processes a test starts, and the control lines of a simulator started with QProcess.
#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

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

// Ends a child process a test started, so that none outlives its QProcess (Qt warns, and the
// test fails, when a QProcess is destroyed while its child runs): the quit line, if any, and
// the end of its input ask it to end; one that has not ended within the limit is terminated,
// and one that is still there after another limit is killed. Every wait has a limit generous
// for a loaded machine; a child that ends early ends the wait.
inline void stopChild(QProcess &child, const QByteArray &quitLine = {}, int limitMs = 30000)
{
    if (child.state() == QProcess::Starting)
        child.waitForStarted(limitMs);
    if (child.state() == QProcess::NotRunning)
        return;
    if (!quitLine.isEmpty())
        child.write(quitLine);
    child.closeWriteChannel();
    if (child.waitForFinished(limitMs))
        return;
    child.terminate();
    if (child.waitForFinished(limitMs))
        return;
    child.kill();
    child.waitForFinished(-1);   // a killed child always ends
}

// A QProcess that stops its child with stopChild when it goes out of scope, also when a test
// ends half-way; quitLine is what asks the child to end (e.g. "quit\n" for sxsim).
class ChildProcess : public QProcess {
public:
    explicit ChildProcess(QByteArray quitLine = {}, int limitMs = 30000)
        : m_quitLine(std::move(quitLine)), m_limitMs(limitMs)
    {
    }
    ~ChildProcess() override { stop(); }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    void stop() { stopChild(*this, m_quitLine, m_limitMs); }

private:
    QByteArray m_quitLine;
    int m_limitMs;
};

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

// The filters of the file requester that clicking the button opens; the requester is cancelled.
// Empty when none opened.
inline QString requesterFilterOf(QAbstractButton *button)
{
    QString filters;
    whenShown<QFileDialog>([&](QFileDialog *d) {
        filters = d->nameFilters().join(QStringLiteral(";;"));
        d->reject();
    });
    if (button)
        button->click();
    return filters;
}

// Chooses a file in an open file dialog and accepts it. QFileDialog::selectFile leaves the
// name field alone while that field has the keyboard focus (on a real display it soon has), so
// the name is written into the field itself; the dialog then opens what the field names.
inline void chooseFile(QFileDialog &dialog, const QString &path)
{
    if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    else
        dialog.selectFile(path);
    static_cast<QDialog &>(dialog).accept();
}

// What `pdftotext` makes of a PDF, with -layout unless other options are given; empty when
// the tool is missing.
inline QString pdfText(const QString &path, const QStringList &options = {QStringLiteral("-layout")})
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return {};
    ChildProcess p;
    p.start(QStringLiteral("pdftotext"), options + QStringList{path, QStringLiteral("-")});
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The pages of a PDF as `pdftotext -layout` gives them; empty when the tool is missing.
inline QStringList pdfTextPages(const QString &path)
{
    QStringList pages = pdfText(path).split(QLatin1Char('\f'));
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
