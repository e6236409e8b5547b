#pragma once

#include "linkconfig/LinkConfig.h"

#include "platform/Clock.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace linkconfig::ui
{

// The set-up's windows: message boxes and the small search window "Suche ORBA".
class LinkConfigDialogs final : public LinkConfigHost
{
public:
    LinkConfigDialogs() = default;
    ~LinkConfigDialogs() override;

    void showMessage(const flasher::Message &message) override;
    bool askYesNo(const flasher::Message &message) override;
    void searchOpened() override;
    void searchStep(int step, const std::string &text) override;
    void searchClosed() override;
    bool ending() const override;

    QWidget *searchWindow() const { return m_search; }

private:
    QPointer<QWidget> m_search;
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
};

// The real clock whose waits keep the windows alive: they handle events while they wait, and
// end at once when the program is asked to end.
class EventPumpingClock final : public platform::Clock
{
public:
    int64_t nowMs() const override;
    void sleepMs(int64_t ms) override;
};

} // namespace linkconfig::ui
