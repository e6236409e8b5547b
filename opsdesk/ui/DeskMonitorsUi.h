#pragma once

#include "AddressMonitorWindow.h"
#include "BusLogWindow.h"
#include "BusMonitorWindow.h"
#include "ClockWindow.h"
#include "DeskActions.h"
#include "DeskKeys.h"
#include "MonitorBridge.h"
#include "ObjectProtocolWindow.h"
#include "SxMonitorWindow.h"
#include "opsdesk/DeskCore.h"

#include <QObject>
#include <QPointer>

namespace opsdesk {

// The desk's monitor windows on the GUI side: bus monitor, bus log, address monitor, SX
// monitor, clock and object protocol. It opens and closes them, keeps their toolbar
// buttons, window flags and geometry, hands them the worker's reports and takes the
// changed bus bytes of the event loop for the bus monitor.
class DeskMonitorsUi : public QObject, public buslink::BusChangeConsumer {
    Q_OBJECT
public:
    DeskMonitorsUi(DeskCore &core, DeskActions &actions);
    ~DeskMonitorsUi() override;

    // The main window owns the windows.
    void setMainWindow(QWidget *window) { m_main = window; }
    // The desk's keys Ctrl+D and Ctrl+O.
    void addKeys(DeskKeys &keys);
    // The monitor windows' toolbar and menu commands; false for other ids.
    bool handleCommand(int id);

    // Openers (also for reopening at start): each opens its window with its stored state;
    // the toggles close an open window.
    void ToggleBusMonitorWindow(bool centred = false);
    void ToggleBusLogWindow(bool centred = false);
    void OpenAddressMonitorWindow(bool centred = false);
    void OpenSxMonitorWindow();
    void ToggleClockWindow();
    void OpenObjectProtocolWindow();
    void CloseBusMonitorWindow();
    void CloseBusLogWindow();
    void SetAddressMonitor(bool set);
    // forget: the window counts as closed (the desk's own shut-down keeps it marked open).
    void CloseSxMonitorWindow(bool forget);
    void CloseObjectProtocolWindow();
    // Start-up: the SX monitor when it was open at the last exit.
    void reopenAtStart();
    // Shut-down: the SX monitor is recorded as open or closed, the object protocol's file closed.
    void shutDown();

    BusMonitorWindow *busMonitor() const { return m_busMonitor; }
    BusLogWindow *busLog() const { return m_busLog; }
    AddressMonitorWindow *addressMonitor() const { return m_addressMonitor; }
    SxMonitorWindow *sxMonitor() const { return m_sxMonitor; }
    ClockWindow *clock() const { return m_clock; }
    ObjectProtocolWindow *objectProtocol() const { return m_protocol; }
    MonitorBridge &bridge() { return m_bridge; }
    // The message box of a refused address (tests answer it).
    std::function<void(const QString &title, const QString &text)> showMessage;

    // ---- BusChangeConsumer (event loop)
    void showBusChange(const buslink::BusChange &change) override;
    void busChangesDropped(uint64_t count) override;

private:
    void place(QWidget *window, int number, bool centred);
    void store(QWidget *window, int number);
    void setButton(int id, bool pressed);
    void takeBusLog();
    void chooseLoggedObject();
    QString text(int n) const { return QString::fromStdString(m_core.texts().uiText(n)); }

    DeskCore &m_core;
    DeskActions &m_actions;
    QWidget *m_main = nullptr;
    MonitorBridge m_bridge;
    // The open windows; a window's pointer is cleared when it closes (it deletes itself later).
    QPointer<BusMonitorWindow> m_busMonitor;
    QPointer<BusLogWindow> m_busLog;
    QPointer<AddressMonitorWindow> m_addressMonitor;
    QPointer<SxMonitorWindow> m_sxMonitor;
    QPointer<ClockWindow> m_clock;
    QPointer<ObjectProtocolWindow> m_protocol;
    bool m_closingSx = false;
};

} // namespace opsdesk
