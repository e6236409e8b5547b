#pragma once

#include "DeskActions.h"
#include "NetClientWindow.h"
#include "opsdesk/DeskCore.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace opsdesk {

// The network server on the GUI side: starts it at start-up, shows its state in status
// field 1, keeps the network client window (toolbar button 62) filled from the lists the
// worker sends and hands the window's ticks to the worker (WorkerCommand 56).
class DeskNetworkUi : public QObject, public NetGui {
    Q_OBJECT
public:
    static constexpr int kToolbarButton = 62;
    // The desk window flag of the client window.
    static constexpr int kWindowFlag = 5;

    DeskNetworkUi(DeskCore &core, DeskActions &actions, QObject *parent = nullptr);

    // Starts the server (worker not running yet) and returns the text for status field 1.
    QString start();
    // Makes the client window (owned by the main window) and reopens it when the desk
    // preferences say it was open at the last exit.
    void createWindow(QWidget *mainWindow);
    // Toolbar button 62.
    void OpenClientWindow(bool ctrl);
    // At exit: an open window's place is stored; it stays marked for reopening.
    void atExit();
    NetClientWindow *window() const { return m_window; }
    // The client list as the worker last sent it.
    const std::vector<NetClientRow> &rows() const { return m_rows; }

    // ---- NetGui (worker thread)
    void netClientsChanged(const std::vector<NetClientRow> &rows) override;
    void netToolbarButton(int id, bool pressed) override;

Q_SIGNALS:
    void clientsChanged(const std::vector<NetClientRow> &rows);
    void toolbarButton(int id, bool pressed);

private:
    void windowOpenChanged(bool open);
    void postTicks(const std::vector<std::pair<std::string, bool>> &ticks);

    DeskCore &m_core;
    DeskActions &m_actions;
    QPointer<NetClientWindow> m_window;
    std::vector<NetClientRow> m_rows;
};

} // namespace opsdesk
