#pragma once

#include "flasher/FlasherHost.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>

namespace flasher::ui
{

// The window's side of the firmware runs. The runs call it from their thread; messages and
// questions are shown modally in the GUI thread and the call returns with the answer. Once
// ending() is true a run no longer waits for the window: a message counts as closed, a
// question as answered No or Cancel, so the run stops at its next step.
class GuiHost final : public QObject, public FlasherHost
{
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(Device, int)> setProgress;
        std::function<void(bool)> lockControls;
        std::function<void()> clearDetails;
        std::function<void(const QString &)> appendDetails;
    };

    GuiHost(QWidget *dialogParent, Hooks hooks, std::function<bool()> ending);

    void showMessage(const Message &message) override;
    bool askYesNo(const Message &message) override;
    bool askRetry(const Message &message) override;
    void setProgress(Device device, int value) override;
    void lockControls(bool locked) override;
    bool detailsOpen() override { return m_detailsOpen.load(); }
    void clearDetails() override;
    void appendDetails(const std::string &lines) override;

    void setDetailsOpen(bool open) { m_detailsOpen.store(open); }

private:
    int box(const Message &message, int buttons);

    QPointer<QWidget> m_parent;
    Hooks m_hooks;
    std::function<bool()> m_ending;
    std::atomic<bool> m_detailsOpen { false };
};

} // namespace flasher::ui
