#pragma once

#include "common/LanguageTexts.h"
#include "AddressUsageWindow.h"
#include "BlockListWindow.h"
#include "BlockRequestWindow.h"
#include "DeskActions.h"
#include "DeskDiagram.h"
#include "DeskKeys.h"
#include "DeskLocoList.h"
#include "DeskMainWindow.h"
#include "DeskMonitorsUi.h"
#include "DeskNetworkUi.h"
#include "DeskReopening.h"
#include "DeskSettings.h"
#include "DeskThrottlesUi.h"
#include "common/ui/SoundPlayer.h"
#include "DeskTimetableUi.h"
#include "DeskTractionUi.h"
#include "RouteTraceWindow.h"
#include "GuiBridge.h"
#include "WorkerPauseGuard.h"
#include "opsdesk/DeskCore.h"
#include "platform/DataFolder.h"
#include "platform/InstanceLock.h"

#include <QCheckBox>
#include <QLabel>
#include <QDialog>
#include <QListWidget>
#include <QTreeWidget>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>


namespace opsdesk {

// The operating desk's GUI side: start-up in its order, the dispatch of menu and toolbar
// commands, the windows of the shell and the orderly shut-down.
// Rows the log window keeps at most (its lines and the empty rows below them).
constexpr int kLogWindowRows = 2000;
// Puts a log line on top of the log window, dropping the oldest rows past kLogWindowRows.
void insertLogRow(QTreeWidget &window, const QString &line);

class DeskController : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool ctrlHeld = false;          // Ctrl held at start: the file requester, no saved state
        bool startHubMenu = true;       // start the main menu program after the shut-down
        // The platform's sound output (the program asks for it; tests use none or a fake,
        // since a machine without a sound server only warns).
        bool soundDevice = false;
    };

    DeskController(const platform::DataFolder &folder, platform::Clock &clock, Options options,
                   buslink::BusLink::PortFactory portFactory = DeskCore::defaultPortFactory());
    ~DeskController() override;

    // Runs the start-up. False when the desk ends at once (no diagram, no window).
    bool start();

    DeskCore &core() { return *m_core; }
    DeskMainWindow *mainWindow() const { return m_window.get(); }
    DeskActions &actions() { return m_actions; }
    DeskKeys &keys() { return m_keys; }
    QTreeWidget *logWindow() const { return m_logWindow; }
    QDialog *exitDialog() const { return m_exitDialog; }
    // The quit box's note on what the operating state saves (null while the box is closed).
    QLabel *exitNote() const { return m_exitNote; }
    DeskDiagram &diagram() { return *m_diagram; }
    BlockRequestWindow *blockRequestWindow() const { return m_blockRequest; }
    BlockListWindow *blockListWindow() const { return m_blockList; }
    RouteTraceWindow *routeTraceWindow() const { return m_routeTrace; }
    AddressUsageWindow *addressUsageWindow() const { return m_addressUsage; }
    DeskLocoList &locoList() { return *m_locoList; }
    // The throttle windows; openThrottle(n, loco) opens throttle n with a loco.
    DeskThrottlesUi &throttles() { return *m_throttles; }
    // Who takes the changed bus bytes on each turn of the event loop; null restores the
    // bus monitor.
    void setBusChangeConsumer(buslink::BusChangeConsumer *consumer)
    {
        m_busChanges = consumer ? consumer : m_monitors.get();
    }
    // The monitor windows and the object protocol.
    DeskMonitorsUi &monitors() { return *m_monitors; }
    // One turn: the backlog of commands into the queue, the changed bus bytes to their consumer.
    void eventLoopTurn();
    common::ui::SettingsWindow &settingsWindow() { return *m_settings; }
    DeskSettings &settingsHost() { return *m_settingsHost; }
    // The settings dialog: opens it, or closes it when it is open; with a page (0..9) an
    // open dialog stays and shows that page.
    void OpenSettingsDialog(int page = -1);
    DeskTimetableUi &timetable() { return *m_timetable; }
    DeskNetworkUi &network() { return *m_network; }
    DeskTractionUi &traction() { return *m_traction; }
    // The reopening at start; a window's owner sets the opener of its toolbar button.
    DeskReopening &reopening() { return *m_reopening; }
    // The route number the route field names (its first three characters), 0 when none.
    int routeOfField() const;
    // Enter in the route field: set an idle route, release a set one (others only with Ctrl).
    void routeFieldEntered(bool ctrl);

    // A click on the diagram (surface pixels) with the modifiers held at the click.
    void diagramClicked(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool doubleClick);

    // Menu, toolbar and shortcut commands by id.
    void HandleMenuCommand(int id);
    // 1 the exit dialog, 2 close it, 3 the orderly shut-down.
    void ExitDesk(int mode);
    // The operator's quit without the main menu afterwards (SIGTERM, SIGINT).
    void endSession();
    // The runtime-error message: Retry goes on, any other answer ends the process at once
    // (no shut-down step runs). One message at a time; errors meanwhile are only logged.
    void HandleRuntimeError(const QString &text);
    // How the message is answered; tests replace it. True: Retry.
    std::function<bool(const QString &text)> askRuntimeError;
    // How the process ends after Cancel; tests replace it.
    std::function<void()> endProcess;
    bool shutDown() const { return m_shutDown; }

    // Opens a diagram: with ask the file requester first, else the given path (empty: the
    // current one). False when nothing was opened; the current diagram then stays as it was.
    bool OpenLayoutFile(bool ask, const std::string &given = {});
    // Ctrl+S and Ctrl+W: the operating state written or read with the worker paused; what
    // failed is shown after the pause.
    void WriteOperatingState();
    void ReadOperatingState();
    // Switches to another diagram while running (empty path: the requester).
    void SwitchLayout(const QString &path);
    void SwitchLanguage(int language, bool rebuild);
    // Scrolls to page n of the diagram and shows it in the status bar; other n do nothing.
    void SelectZoomLevel(int page);
    // The page a page item of the menus names (0 for other items).
    static int pageOfMenuItem(int id);
    // Runs work on this thread with the worker paused and joined (the work touches state
    // the worker owns), then lets a worker that was running go on. The work opens no modal
    // window (the pause guard catches one): it returns its messages, shown after the pause.
    void withWorkerStopped(const std::function<void()> &work);
    std::vector<std::string> messagesWithWorkerStopped(const std::function<std::vector<std::string>()> &work);
    WorkerPauseGuard &pauseGuard() { return m_pauseGuard; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
public:

Q_SIGNALS:
    // The shut-down has finished; the program may end.
    void finished();

private:
    // Sets the quit box's note from the exit and start switches as they are now.
    void refreshExitNote();
    // The numbers of the main window and the log window in the stored window geometry.
    static constexpr int kMainWindow = 0;
    static constexpr int kLogWindow = 5;

    bool startSteps();
    void showStatusMenu(int menu, const QPoint &at);
    void applyDeskMessage(int value, int code);
    void showLogLine(const QString &line, bool toWindow);
    void toggleLogWindow();
    void closeLogWindow();
    void updateTitle();
    void showPageStatus();
    void showBlockInfo(int block);
    // ctrl: Ctrl was held at the click (the window opens centred).
    void openBlockRequest(int block, bool ctrl);
    void createBlockWindows();
    // The desk's keys, bound to the main window here and to each throttle window as it opens.
    void addShortcuts();
    void showMessages(const std::vector<std::string> &messages);
    void rebuildMenu();
    // Menu item 87 ticked (text 819) while the trace file is open, else unticked (text 818).
    void showTraceState(bool open);
    // The openers of the reopening at start for the windows and switches this desk has.
    void createReopening();
    void fillRouteField();
    QString requestDiagramFile();
    // A diagram read, not yet taken over: its path, its layout and the reader's log lines.
    struct LayoutRead {
        std::string path;
        diagram::Layout layout;
        std::vector<std::string> logLines;
    };
    // The file requester (ask) and the reading, with their warnings; nothing of the desk
    // changes, so the worker may run meanwhile. Nothing when cancelled or not readable.
    std::optional<LayoutRead> readLayoutFile(bool ask, const std::string &given);
    // Makes a layout read the current one (the worker paused or not yet running).
    void takeLayout(LayoutRead &&read);
    // The language and its texts; the messages of a language file that failed to load.
    std::vector<std::string> loadLanguage(int language, bool rebuild);
    void showLanguageMessages(const std::vector<std::string> &messages);
    // Keeps the message about a damaged copy of the language file that a load gave way on
    // (told once per run), for showLanguageDamage.
    void keepLanguageDamage(const common::LanguageLoadReport &report);
    void showLanguageDamage();
    QString m_languageDamage;
    common::ScreenRect screen() const;

    platform::DataFolder m_folder;
    Options m_options;
    platform::InstanceLock m_running;   // held (shared) while this desk runs
    WorkerPauseGuard m_pauseGuard;
    std::unique_ptr<DeskCore> m_core;
    std::unique_ptr<DeskDiagram> m_diagram;
    std::unique_ptr<common::ui::SoundPlayer> m_sound;
    GuiBridge m_bridge;
    std::unique_ptr<DeskLocoList> m_locoList;
    std::unique_ptr<DeskThrottlesUi> m_throttles;
    std::unique_ptr<DeskTimetableUi> m_timetable;
    std::unique_ptr<DeskNetworkUi> m_network;
    std::unique_ptr<DeskMonitorsUi> m_monitors;
    DeskActions m_actions;
    std::unique_ptr<DeskTractionUi> m_traction;
    std::unique_ptr<DeskReopening> m_reopening;
    std::vector<std::unique_ptr<DeskWindowOpener>> m_openers;
    DeskKeys m_keys;
    std::unique_ptr<DeskMainWindow> m_window;
    QPointer<QTreeWidget> m_logWindow;
    QPointer<BlockRequestWindow> m_blockRequest;
    QLabel *m_pageField = nullptr;   // watched for clicks; compared only, never used after the window
    QPointer<BlockListWindow> m_blockList;
    QPointer<RouteTraceWindow> m_routeTrace;
    QPointer<AddressUsageWindow> m_addressUsage;
    RouteTraceBridge m_routeBridge;
    QPointer<QDialog> m_exitDialog;
    std::unique_ptr<DeskSettings> m_settingsHost;
    std::unique_ptr<common::ui::SettingsWindow> m_settings;
    QPointer<QCheckBox> m_writeStateBox;
    QPointer<QLabel> m_exitNote;
    // While the quit box is open: whether a loco moves, as the worker last said.
    bool m_exitLocosMoving = false;
    QPointer<QCheckBox> m_writeTimetableBox;
    QTimer m_backlogTimer;
    buslink::BusChangeConsumer *m_busChanges = nullptr;
    // The command station's identity was read when the ports were opened: menu 6 shows.
    bool m_stationMenu = false;
    QString m_stationVersion;
    bool m_layoutOpen = false;
    bool m_shutDown = false;
    bool m_starting = false;
    bool m_quitRequested = false;
    bool m_runtimeErrorShown = false;  // a quit arrived while the start-up was still running
};

} // namespace opsdesk
