#pragma once

#include "BusWatchWindow.h"
#include "LinkBridge.h"
#include "LocoWindow.h"

#include "buswatch/BusDisplay.h"
#include "buswatch/BusMonitorLink.h"
#include "buswatch/BusMonitorPreferences.h"
#include "buswatch/FormatChain.h"
#include "buswatch/RequestGate.h"
#include "buswatch/StationPortSearch.h"

#include "platform/DataFolder.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QMessageBox;

namespace buswatch {

// buswatch's frame: start-up, the main window's commands, the link's reports, the loco
// window, the port choice and search, the "Format" chain and the exit.
class BusWatchController : public QObject, private FormatChainHost {
    Q_OBJECT
public:
    struct Options {
        bool startHubMenu = true;
        std::string hubMenuPath;    // empty: hubmenu from the program table, beside our executable
        PortFactory portFactory;    // empty: termios ports
        std::optional<bool> large;  // empty: by the screen's resolution
        // Replacements for the message boxes, the message window and the question (tests).
        std::function<void(const QString &, const QString &)> message;
        std::function<void(const QString &, const QString &)> linkMessage;
        std::function<bool(const QString &, const QString &)> ask;
        // How long the station may take for an answer before the link counts it as silent.
        int64_t answerTimeoutMs = BusMonitorLink::kAnswerTimeoutMs;
    };

    BusWatchController(platform::DataFolder folder, platform::Clock &clock, Options options);
    ~BusWatchController() override;

    // Start-up: preferences, main window, images, port and link. False when no window opened.
    bool start();
    // The exit: the release question, the link's stop, the preferences, hubmenu.
    void exit();
    // The session is ending: the exit without starting hubmenu.
    void endSession();

    BusWatchWindow *window() const { return m_window.get(); }
    LocoWindow *locoWindow() const { return m_loco.get(); }
    LinkState &state() { return m_state; }
    RequestGate &gate() { return m_gate; }
    int currentPort() const { return m_port; }
    bool linkRunning() const { return m_link && m_link->running(); }

    // The commands of the main window.
    void choosePort(int port);
    void searchStation();
    void runFormatChain();
    void switchPower(bool on);
    void gridClicked(int bus, int x, int y);
    void slotTableDoubleClicked(int bus, int x, int y);

Q_SIGNALS:
    void finished();

private:
    void startLink(int port);
    void stopLink();
    void restartLink(int port);
    void imageChanged();
    void redrawSlotTables(const ImageBytes &image, int64_t now);
    void linkMessage(int code, int wParam);
    void housekeeping();
    void setLinkStatus(const QString &text);
    void showLinkMessage(const QString &title, const QString &text);
    void setBusRequest(const BusRequest &request);
    QString portText() const;
    QString baseTitle() const;

    // FormatChainHost
    void writeBus0(int address, int value) override;
    uint8_t bus0Value(int address) override;
    int64_t nowMs() override;
    void pump(int ms) override;
    bool ending() override;

    platform::DataFolder m_folder;
    platform::Clock &m_clock;
    Options m_options;
    GridGeometry m_geometry;
    BusMonitorPreferences m_prefs;
    ComDeviceMap m_devices;

    LinkState m_state;
    RequestGate m_gate{m_state};
    LinkBridge m_bridge;
    std::unique_ptr<BusMonitorLink> m_link;
    BusDisplayModel m_display;
    std::unique_ptr<BusWatchWindow> m_window;
    std::unique_ptr<LocoWindow> m_loco;
    QPointer<QMessageBox> m_messageWindow;
    QTimer m_housekeeping;

    int m_port = 1;
    QString m_identity;
    int m_lastFormatByte = 255;
    QString m_formatStatus;
    bool m_slotTablesShown = false;
    bool m_formatRunning = false;
    bool m_exiting = false;
};

} // namespace buswatch
