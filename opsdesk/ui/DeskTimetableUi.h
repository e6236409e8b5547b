#pragma once

#include "DeskActions.h"
#include "DeskMainWindow.h"
#include "LocoNameWindow.h"
#include "TimetableSideWindows.h"
#include "TimetableWindows.h"
#include "opsdesk/DeskCore.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace opsdesk {

// The desk's timetable on the GUI side: loading at start and from the menu, the toolbar's
// timetable buttons, the delayed start, the sequence monitor, the timetable window and the
// flags window. The worker's reports arrive as queued signals.
class DeskTimetableUi : public QObject, public TimetableGui {
    Q_OBJECT
public:
    DeskTimetableUi(DeskCore &core, DeskActions &actions);
    ~DeskTimetableUi() override;

    void setMainWindow(DeskMainWindow *window);
    // Start-up, worker not yet running: the remembered timetable ("AutoLoadFP").
    void loadAtStart();
    // Start-up, worker running: the delayed automatic start ("AutoLoadDo").
    void startAutomatically();
    // The desk's menu commands of the timetable; false for other ids.
    bool handleCommand(int id);
    // Loads a timetable (empty path: ask with the file requester). Refused while it runs.
    void LoadTimetableFromMenu(const QString &path);

    bool running() const { return m_running; }
    bool changed() { return m_core.timetable().runner().changed(); }
    // At exit, worker stopped: writes the timetable; the error text when that failed.
    std::string save() { return m_core.timetable().runner().save(); }
    // Called after a load, to rebuild the menu with the recent list.
    std::function<void()> menuChanged;

    void OpenSequenceMonitorWindow();
    void CloseSequenceMonitorWindow();
    void OpenTimetableWindow();
    void OpenFlagsWindow();
    // The runnable-sequences panel (toolbar button 61): opens it, or closes it when open.
    void ToggleRunnableSequencesPanel();
    void OpenTimersWindow();
    // The display-entry window (toolbar button 82): opens it as the button now shows, or
    // closes it. force opens it for the entry a timetable line waits for.
    void OpenDisplayEntryWindow(bool force);
    // The counters window: opens it, or closes it when open.
    void OpenCountersWindow();
    automation::DisplayEntryWindow *displayEntryWindow() const { return m_entry; }
    bool displayEntryPending() const { return m_entryPending; }
    automation::CountersWindow *countersWindow() const { return m_counters; }
    automation::RunnableSequencesWindow *runnablePanel() const { return m_runnable; }
    automation::TimersWindow *timersWindow() const { return m_timers; }
    automation::SequenceMonitorWindow *monitor() const { return m_monitor; }
    automation::TimetableWindow *timetableWindow() const { return m_timetableWindow; }
    automation::FlagsWindow *flagsWindow() const { return m_flags; }

    // ---- TimetableGui (worker thread)
    void monitorRows(const std::vector<automation::TimetableHost::MonitorRow> &rows) override;
    void timetableButton(bool pressed) override;
    void flagShown(int flag, bool set) override;
    void clockStatus(const std::string &statusText, const std::string &windowTitle) override;
    void timetableField(const automation::TimetableHost::FieldView &view) override;
    void timetableLoaded(const std::string &path, const std::vector<std::string> &recent) override;
    void timetableNotOpened(const std::string &text) override;
    void locoNameWanted(int sequence, const std::vector<std::string> &names) override;
    void displayEntryWanted() override;
    void counterShown(int counter, int value) override;

    // The loco-name entry window (11) of a waiting sequence; open while it waits.
    void RenameSequenceLoco(int sequence, const std::vector<std::string> &names);
    automation::LocoNameWindow *locoNameWindow() const { return m_locoName; }

Q_SIGNALS:
    void rowsArrived(const std::vector<automation::TimetableHost::MonitorRow> &rows);
    void buttonArrived(bool pressed);
    void flagArrived(int flag, bool set);
    void clockArrived(const QString &statusText);
    void fieldArrived(const automation::TimetableHost::FieldView &view);
    void loadedArrived(const QString &path, const std::vector<std::string> &recent);
    void notOpenedArrived(const QString &text);
    void locoNameArrived(int sequence, const std::vector<std::string> &names);
    void displayEntryArrived();
    void counterArrived(int counter, int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void post(const WorkerCommand &command) { m_core.post(command); }
    // Closes the loco-name window without an answer.
    void withdrawLocoNameWindow();
    void switchTimetable(int mode);

    DeskCore &m_core;
    DeskActions &m_actions;
    DeskMainWindow *m_mainWindow = nullptr;
    QPointer<automation::SequenceMonitorWindow> m_monitor;
    QPointer<automation::TimetableWindow> m_timetableWindow;
    QPointer<automation::FlagsWindow> m_flags;
    QPointer<automation::LocoNameWindow> m_locoName;
    QPointer<automation::RunnableSequencesWindow> m_runnable;
    QPointer<automation::TimersWindow> m_timers;
    QPointer<automation::DisplayEntryWindow> m_entry;
    QPointer<automation::CountersWindow> m_counters;
    // A timetable line waits for the answer of the display-entry window.
    bool m_entryPending = false;
    bool m_running = false;
    bool m_logOn = false;
};

} // namespace opsdesk
