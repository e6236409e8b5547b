/*
 * Shows the station search and its messages in Qt windows, and supplies a clock whose waits keep
 * those windows responsive. The search window is built on the first opening, then hidden and
 * reused, and message boxes take it as parent once it exists. Both classes consult the same
 * session-ending state, so a wait can return before its time is up.
 */
#include "LinkConfigDialogs.h"

#include "MessageBoxes.h"

#include "common/ui/ProgramRunner.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

namespace linkconfig::ui
{

LinkConfigDialogs::~LinkConfigDialogs()
{
    // The window has no Qt parent to delete it; the bar, label and layout go with it.
    delete m_search;
}

void LinkConfigDialogs::showMessage(const flasher::Message &message)
{
    flasher::ui::showMessageBox(m_search, message, QMessageBox::Ok);
}

bool LinkConfigDialogs::askYesNo(const flasher::Message &message)
{
    return flasher::ui::showMessageBox(m_search, message, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void LinkConfigDialogs::searchOpened()
{
    if (!m_search) {
        m_search = new QWidget(nullptr, Qt::Dialog);
        m_search->setWindowTitle(QStringLiteral("Suche ORBA"));
        auto *layout = new QVBoxLayout(m_search);
        m_bar = new QProgressBar(m_search);
        m_bar->setRange(1, kSearchPorts);
        m_bar->setTextVisible(false);
        m_text = new QLabel(m_search);
        m_text->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_bar);
        layout->addWidget(m_text);
        m_search->resize(200, 60);
        if (QScreen *screen = QGuiApplication::primaryScreen())
            m_search->move(screen->geometry().center() - m_search->rect().center());
    }
    m_bar->setValue(1);
    m_text->clear();
    m_search->show();
}

void LinkConfigDialogs::searchStep(int step, const std::string &text)
{
    // The raw bar and label pointers are valid only while the window lives, which the QPointer
    // tracks.
    if (!m_search)
        return;
    m_bar->setValue(step);
    m_text->setText(QString::fromStdString(text));
}

void LinkConfigDialogs::searchClosed()
{
    if (m_search)
        m_search->hide();
}

bool LinkConfigDialogs::ending() const
{
    return common::ui::sessionEnding();
}

int64_t EventPumpingClock::nowMs() const
{
    return platform::SystemClock::instance().nowMs();
}

void EventPumpingClock::sleepMs(int64_t ms)
{
    // The body runs once even for 0 ms, so events still get handled.
    const int64_t end = nowMs() + ms;
    do {
        QApplication::processEvents(QEventLoop::AllEvents, int(std::max<int64_t>(1, end - nowMs())));
        if (common::ui::sessionEnding())
            return;
        // Sleeps at most 10 ms between event rounds: 25 ms left gives about 10, 10 and 5.
        const int64_t left = end - nowMs();
        if (left > 0)
            QThread::msleep(static_cast<unsigned long>(std::min<int64_t>(left, 10)));
    } while (nowMs() < end);
}

} // namespace linkconfig::ui
