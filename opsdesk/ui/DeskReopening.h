#pragma once

#include "DeskActions.h"
#include "opsdesk/DeskPreferences.h"
#include "opsdesk/WorkerCommand.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace opsdesk {

// What one row of the reopening at start does once its toolbar button is pressed: open its
// window or switch on its switch.
class DeskWindowOpener {
public:
    virtual ~DeskWindowOpener() = default;
    virtual void reopen() = 0;
};

// An opener that runs one routine of the desk.
class RoutineOpener final : public DeskWindowOpener {
public:
    explicit RoutineOpener(std::function<void()> routine) : m_routine(std::move(routine)) {}
    void reopen() override { m_routine(); }

private:
    std::function<void()> m_routine;
};

// Button 18: the automatic signals on. The worker sets the signals at once only when the
// "SigSchalten" option lets signals switch by themselves; otherwise it takes the switch alone.
class AutomaticSignalsOpener final : public DeskWindowOpener {
public:
    AutomaticSignalsOpener(std::function<void(const WorkerCommand &)> post, std::function<bool()> sigSchalten)
        : m_post(std::move(post)), m_sigSchalten(std::move(sigSchalten))
    {
    }
    void reopen() override
    {
        m_post(WorkerCommand{m_sigSchalten() ? cmd::AutomaticSignals : cmd::AutomaticSignalSwitch, 1});
    }

private:
    std::function<void(const WorkerCommand &)> m_post;
    std::function<bool()> m_sigSchalten;
};

// The step of start-up that brings back the windows and switches that were on at the last
// exit: the rows of the "STP-Button" keys, in their order, each through its opener.
class DeskReopening {
public:
    explicit DeskReopening(DeskActions &actions);

    // The opener of the row of a toolbar button; the reopening does not own it.
    void setOpener(int button, DeskWindowOpener *opener);
    // The toolbar buttons of the rows that have no opener yet, in the table's order.
    std::vector<int> rowsWithoutOpener() const;
    // Start-up, worker running, every window closed: presses the button of each row whose
    // flag is set and runs its opener. A set row without an opener is a fault of the desk's
    // making (std::logic_error), found before any button is pressed.
    void ReopenDeskWindows(const DeskPreferences &prefs);

private:
    DeskActions &m_actions;
    std::map<int, DeskWindowOpener *> m_openers;
};

} // namespace opsdesk
