#pragma once

#include "BlockRequestWindow.h"
#include "GuiBridge.h"
#include "LocoListWindow.h"
#include "opsdesk/DeskCore.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace opsdesk {

// The desk's loco list on the GUI side: reading the loco database at start and after a
// layout was read (with the questions and messages that brings), the coupling messages,
// the loco list window, and the run times and maintenance list at exit.
class DeskLocoList : public QObject, public automation::LocoDatabasePrompts {
    Q_OBJECT
public:
    DeskLocoList(DeskCore &core, GuiBridge &bridge);

    // The window the messages and the loco list window belong to.
    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    // Its loco field lists the locos; a click in the loco list fills it.
    void setBlockRequestWindow(BlockRequestWindow *window);
    // A click in the loco list goes to the throttles first; true when one took the loco.
    std::function<bool(const QString &)> throttlesTakeLoco;
    // While set, nothing is asked or shown (the desk is quitting).
    void setQuiet(bool quiet) { m_quiet = quiet; }
    // Whether the worker is paused: no box opens then; a message waits for
    // showCouplingMessages() and a question is answered No (the file stays as it is).
    std::function<bool()> workerPaused;

    // Start-up: the database read with the message for a missing one.
    void loadAtStart();
    // A layout was read (worker stopped): it replaces the loaded one (DeskCore::takeLayout),
    // with the database anew, the address index and the coupling check. The check's messages
    // wait for showCouplingMessages().
    void takeLayout(const std::string &path, diagram::Layout &&layout);
    // The messages of the last reading (worker running again): the database's, then the
    // coupling check's.
    void showCouplingMessages();

    // Ctrl+H: every SX1 loco of the list whose byte on the loco line has a speed is
    // stopped; direction, light and horn stay as they are.
    void stopSx1Locos();

    // Menu 630 and Ctrl+F: opens the loco list window, or closes it when open.
    void toggleWindow();
    automation::LocoListWindow *window() const { return m_window; }

    // Shut-down, worker stopped: the run times into the database and, when maintenance is
    // due and the list is switched on, the maintenance list. The loco to hand over to the
    // loco database program when the operator asked for it.
    std::optional<std::string> atExit(bool maintenanceList);
    // Whether the loco database program can be started; tests replace it.
    std::function<bool()> locoBaseFound;

    // ---- LocoDatabasePrompts
    bool askYesNo(const std::string &title, const std::string &text) override;
    void showMessage(const std::string &title, const std::string &text) override;

private:
    void updateNames();

    DeskCore &m_core;
    QWidget *m_mainWindow = nullptr;
    QPointer<BlockRequestWindow> m_blockRequest;
    QPointer<automation::LocoListWindow> m_window;
    std::vector<std::string> m_couplingMessages;
    // Messages of a reading during a pause: title and text.
    std::vector<std::pair<std::string, std::string>> m_heldMessages;
    bool m_quiet = false;
};

} // namespace opsdesk
