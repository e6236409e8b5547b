#include "DeskController.h"

#include "common/GeneralPreferences.h"
#include "common/ProgramVersion.h"
#include "common/TextLines.h"
#include "common/Val.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/WindowHelpers.h"
#include "common/ui/WindowPlacement.h"
#include "diagram/LayoutFiles.h"
#include "platform/ProgramStarter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>

#include <cstdlib>
#include <utility>
#include <filesystem>

namespace opsdesk {

namespace {
// The toolbar buttons whose windows or switches come back at the next start.
// The rows of the reopening at start that the menu dispatcher opens as their button shows.
constexpr int kReopenedByMenu[] = {58, 59, 60, 61, 62, 63, 64, 65, 75, 77, 81, 82, 66, 425};
// Desk window flags and the toolbar buttons that mirror their windows or switches.
constexpr std::pair<int, int> kWindowFlagButtons[] = {{1, 58}, {2, 59}, {3, 60}, {4, 61}, {5, 62},
                                                      {6, 63}, {7, 64}, {8, 65}, {12, 81}, {13, 82}};
constexpr int kMainWindow = 0;
constexpr int kLogWindow = 5;
constexpr int kExitDialog = 25;

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

bool fileExistsNonEmpty(const std::string &path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0;
}
} // namespace

DeskController::DeskController(const platform::DataFolder &folder, platform::Clock &clock, Options options,
                               buslink::BusLink::PortFactory portFactory)
    : m_folder(folder), m_options(options), m_core(std::make_unique<DeskCore>(clock, folder.path(), portFactory)),
      m_diagram(std::make_unique<DeskDiagram>(*m_core))
{
    m_core->setGui(&m_bridge);
    if (m_options.soundDevice) {
        m_sound = std::make_unique<common::ui::SoundPlayer>();
        m_core->setSoundOutput(m_sound.get());
    }
    m_locoList = std::make_unique<DeskLocoList>(*m_core, m_bridge);
    m_throttles = std::make_unique<DeskThrottlesUi>(*m_core, m_bridge);
    m_locoList->throttlesTakeLoco = [this](const QString &name) { return m_throttles->takeLoco(name); };
    m_timetable = std::make_unique<DeskTimetableUi>(*m_core, m_actions);
    m_timetable->menuChanged = [this] { rebuildMenu(); };
    m_network = std::make_unique<DeskNetworkUi>(*m_core, m_actions);
    m_traction = std::make_unique<DeskTractionUi>(*m_core, m_actions);
    m_monitors = std::make_unique<DeskMonitorsUi>(*m_core, m_actions);
    m_busChanges = m_monitors.get();
    createReopening();
    connect(&m_bridge, &GuiBridge::logLine, this, &DeskController::showLogLine);
    connect(&m_bridge, &GuiBridge::deskMessage, this, &DeskController::applyDeskMessage);
    connect(&m_bridge, &GuiBridge::portStatus, this, [this](int image, const QString &text) {
        if (m_window)
            m_window->setPortStatus(statusIcon(image), text);
    });
    connect(&m_bridge, &GuiBridge::powerButton, this, [this](bool pressed) {
        if (QAction *a = m_actions.action(5))
            a->setChecked(pressed);
    });
    connect(&m_actions, &DeskActions::command, this, &DeskController::HandleMenuCommand);
    connect(&m_bridge, &GuiBridge::runtimeErrorText, this, &DeskController::HandleRuntimeError);
    askRuntimeError = [this](const QString &text) {
        return QMessageBox::critical(m_window.get(), QString::fromUtf8(kRuntimeErrorTitle), text,
                                     QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry;
    };
    endProcess = [] { std::_Exit(0); };
    m_settingsHost = std::make_unique<DeskSettings>(
        *m_core, *m_diagram, m_folder, [this](const std::function<void()> &work) { withWorkerStopped(work); },
        [this] { return m_core->timetable().runner().running(); }, [this]() -> QWidget * { return m_window.get(); });
    m_settings = std::make_unique<common::ui::SettingsWindow>(m_core->generalPrefs(), m_core->texts(),
                                                              *m_settingsHost);
    connect(m_settings.get(), &common::ui::SettingsWindow::openChanged, this, [this](bool open) {
        // The timetable does not start while the settings dialog is open.
        m_core->timetable().runner().settingsDialogOpen = open;
        if (QAction *a = m_actions.action(27))
            a->setChecked(open);
    });
    // The event loop's turn runs while it has work: the worker announces changed bus bytes,
    // and the turn repeats until their lock was free and the backlog is empty.
    m_backlogTimer.setInterval(10);
    connect(&m_backlogTimer, &QTimer::timeout, this, &DeskController::eventLoopTurn);
    connect(&m_bridge, &GuiBridge::busChangesReady, this, [this] {
        if (!m_shutDown && !m_backlogTimer.isActive())
            m_backlogTimer.start();
    });
    connect(&m_bridge, &GuiBridge::diagramPage, this, &DeskController::SelectZoomLevel);
}

void DeskController::eventLoopTurn()
{
    const size_t backlog = m_core->queue().moveBacklog();
    if (m_core->link().changeQueue().tryDrainTo(*m_busChanges)) {
        m_core->busChangesTaken();
        if (backlog == 0)
            m_backlogTimer.stop();
    }
}

DeskController::~DeskController()
{
    m_core->worker().stop();
}

common::ScreenRect DeskController::screen() const
{
    return common::ui::primaryScreenRect();
}

bool DeskController::start()
{
    m_starting = true;
    const bool ok = startSteps();
    m_starting = false;
    if (ok && m_quitRequested) {
        ExitDesk(3);
        return false;
    }
    return ok;
}

bool DeskController::startSteps()
{
    DeskCore &core = *m_core;
    auto &gp = core.generalPrefs();
    common::CollectingLog startLog;

    // 1. Default window positions, general preferences, interface types.
    auto defaults = common::LoadDefaultWindowPositions(
        gp.windows, m_folder.findResource("KALVORA_Default_V3.pref").empty()
                        ? m_folder.filePath("KALVORA_Default_V3.pref")
                        : m_folder.findResource("KALVORA_Default_V3.pref"),
        startLog);
    common::LoadGeneralPreferences(gp, m_folder.filePath(std::string(common::kGeneralPreferencesFileName)),
                                   screen(), startLog);
    core.link().LoadInterfaceTypes();
    core.applyLinkSettings();

    // 3. The language file and the start-up version window.
    auto &texts = core.texts();
    texts.setFileLocator([this](const std::string &name) { return m_folder.findResource(name); });
    for (const auto &m : texts.LoadLanguageFile(startLog).messages)
        if (!m_quitRequested)
            QMessageBox::warning(nullptr, QStringLiteral("Error"), qs(m));
    QPointer<QWidget> versionWindow =
        common::ui::ShowStartupVersionWindow(QStringLiteral("Start: ") + qs(texts.uiText(40)));
    if (!defaults.found && !defaults.message.empty() && !m_quitRequested)
        QMessageBox::warning(nullptr, QString::fromUtf8(common::kDefaultPositionsMissingTitle), qs(defaults.message));

    // 5. Ports probed.
    core.link().ProbeComPorts();

    // 8. Desk preferences and the language.
    core.deskPrefs().load(m_folder.filePath(DeskPreferences::kFileName), startLog);
    // The desk's own language: a missing file is said in a message box (and German taken).
    if (texts.setCurrentLanguage(core.deskPrefs().language))
        for (const auto &m : texts.LoadLanguageFile(startLog).messages)
            if (!m_quitRequested)
                QMessageBox::warning(nullptr, QStringLiteral("Error"), qs(m));
    // The help texts of the timetable; a missing file is only logged.
    common::CollectingLog htxLog;
    texts.LoadHtxTextTable(htxLog, startLog);
    for (const auto &line : htxLog.lines())
        startLog.log(line);
    // 7. The loco database (a missing one is said once, here).
    m_locoList->loadAtStart();

    // 10. The main window.
    m_window = std::make_unique<DeskMainWindow>(m_actions);
    m_locoList->setMainWindow(m_window.get());
    m_throttles->setMainWindow(m_window.get());
    m_timetable->setMainWindow(m_window.get());
    m_traction->setMainWindow(m_window.get());
    m_monitors->setMainWindow(m_window.get());
    connect(m_window.get(), &DeskMainWindow::closeRequested, this, [this] { ExitDesk(1); });
    common::ui::restoreWindowGeometry(m_window.get(), gp.windows, kMainWindow);
    SwitchLanguage(texts.currentLanguage(), true);
    m_window->setDiagramWidget(m_diagram->createView(m_window.get()));
    connect(m_diagram.get(), &DeskDiagram::clicked, this, &DeskController::diagramClicked);
    m_pageField = m_window->statusField(0);
    m_pageField->installEventFilter(this);
    for (int n = 1; n <= 5; ++n)
        m_window->statusField(n)->installEventFilter(this);
    m_window->portImage()->installEventFilter(this);
    connect(m_diagram->view()->horizontalScrollBar(), &QScrollBar::valueChanged, this, &DeskController::showPageStatus);
    connect(m_diagram->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, &DeskController::showPageStatus);
    for (const auto &line : startLog.lines())
        core.log().WriteOperationLog(line);
    // 12. The network server; its state shows in status field 1.
    m_window->statusField(1)->setText(m_network->start());

    // 13. The track diagram: Ctrl held or nothing remembered opens the file requester.
    bool ask = m_options.ctrlHeld || !gp.autoLoadGP || !fileExistsNonEmpty(gp.autoLoadBWS);
    if (!ask)
        core.diagramPath = gp.autoLoadBWS;
    m_layoutOpen = OpenLayoutFile(ask);
    if (versionWindow)
        versionWindow->close();
    // 14. No diagram (or a quit while choosing one): the orderly shut-down at once.
    if (!m_layoutOpen || m_quitRequested) {
        ExitDesk(3);
        return false;
    }

    createBlockWindows();
    m_locoList->setBlockRequestWindow(m_blockRequest);
    m_throttles->locoForBlockRequest = [this](const QString &name) {
        if (m_blockRequest && m_blockRequest->isOpen())
            m_blockRequest->setLocoText(name);
    };
    addShortcuts();
    // 22. The operating state of the last session, unless Ctrl was held (applied before
    // the worker runs, since it changes the layout the worker owns).
    if (!m_options.ctrlHeld) {
        showMessages(core.readOperatingState());
        m_diagram->redrawAll();
    }

    // The remembered timetable, read against the diagram before the worker runs it.
    m_timetable->loadAtStart();

    // 16. Ports, then the worker.
    core.link().setStationTimeout(350);
    core.link().OpenAllSerialPorts();
    m_stationMenu = core.link().stationIdentified();
    m_stationVersion = qs(core.link().firmwareVersion());
    rebuildMenu();
    core.worker().start();
    // The throttle windows that were open at the last exit, with their locos.
    m_throttles->OpenThrottlesAtStart();

    m_window->show();
    m_network->createWindow(m_window.get());

    // 24. Station power at start.
    if (gp.autoLoadZe) {
        m_actions.action(5)->setChecked(true);
        core.setPowerButtonState(true);
        // Power on, never off: the station may already report power on.
        core.post(WorkerCommand{cmd::StationPower, 1});
    }
    // The SX monitor when it was open at the last exit.
    m_monitors->reopenAtStart();
    // The windows and switches that were on at the last exit.
    m_reopening->ReopenDeskWindows(core.deskPrefs());
    // 26. The automatic timetable start.
    m_timetable->startAutomatically();
    // 25. The start page.
    if (gp.autoLoadBld > 1)
        SelectZoomLevel(gp.autoLoadBld);
    // 28. Locos whose decoupler bit the layout already uses.
    m_locoList->showCouplingMessages();
    texts.LoadSetupLanguageFile(startLog);
    return true;
}

void DeskController::createReopening()
{
    DeskCore &core = *m_core;
    m_reopening = std::make_unique<DeskReopening>(m_actions, [&core](const std::string &line) { core.PostLogText(line); });
    for (int button : kReopenedByMenu) {
        m_openers.push_back(std::make_unique<RoutineOpener>([this, button] { HandleMenuCommand(button); }));
        m_reopening->setOpener(button, m_openers.back().get());
    }
    m_openers.push_back(std::make_unique<AutomaticSignalsOpener>(
        [&core](const WorkerCommand &c) { core.post(c); }, [&core] { return core.generalPrefs().sigSchalten != 0; }));
    m_reopening->setOpener(18, m_openers.back().get());
}

QString DeskController::requestDiagramFile()
{
    if (m_quitRequested)
        return {};
    auto &texts = m_core->texts();
    QString filter = qs(texts.uiText(44)) + QStringLiteral(" (*.bws *.BWS);;") + qs(texts.uiText(45)) +
                     QStringLiteral(" (*)");
    QString proposed = m_core->diagramPath.empty() ? qs(m_folder.path()) : qs(m_core->diagramPath);
    return QFileDialog::getOpenFileName(m_window.get(), qs(texts.uiText(42)), proposed, filter);
}

bool DeskController::OpenLayoutFile(bool ask)
{
    DeskCore &core = *m_core;
    auto &texts = core.texts();
    if (m_quitRequested)
        return false;
    if (ask || !core.generalPrefs().generalPrefsFound) {
        QString chosen = requestDiagramFile();
        core.diagramPath = chosen.toStdString();
    }
    if (core.diagramPath.empty())
        return false;

    common::CollectingLog readLog;
    diagram::Layout fresh;
    auto result = diagram::openLayout(core.diagramPath, fresh, readLog);
    if (result.status == diagram::ReadStatus::NotLayoutFile) {
        QMessageBox::warning(m_window.get(), qs(texts.uiText(42)),
                             qs(diagram::versionWarningText(core.diagramPath, texts.uiText(46), texts.uiText(47))));
        return false;
    }
    if (result.status == diagram::ReadStatus::Missing || result.status == diagram::ReadStatus::Unreadable) {
        // A diagram that cannot be read is reported; the layout in memory stays as it was.
        QMessageBox::warning(m_window.get(), qs(texts.uiText(42)), qs(result.message));
        return false;
    }
    core.layout() = std::move(fresh);
    for (const auto &line : readLog.lines())
        core.log().WriteOperationLog(line);
    m_locoList->layoutLoaded();
    const common::ScreenRect rect = screen();
    m_diagram->layoutLoaded(rect.width, rect.height);
    showPageStatus();
    DeskPreferences::rememberRecent(core.deskPrefs().recentDiagrams, core.diagramPath);
    updateTitle();
    rebuildMenu();
    fillRouteField();
    if (m_routeTrace)
        m_routeTrace->setRoutes(buslink::routeChooserItems(core.layout()));
    // With the automatic signals on, the new layout's signals follow their blocks at once.
    if (m_actions.action(18)->isChecked())
        core.post(WorkerCommand{cmd::AutomaticSignals, 1});
    return true;
}

void DeskController::withWorkerStopped(const std::function<void()> &work)
{
    Worker &worker = m_core->worker();
    const bool wasRunning = worker.running();
    const bool wasStopped = worker.stopped();
    worker.setStopped(true);
    worker.stop();
    work();
    // The work may have run a nested event loop (a message box, the file requester) in
    // which the desk shut down or another pause ended: only the outermost pause of a
    // running desk starts the worker again.
    if (m_shutDown)
        return;
    worker.setStopped(wasStopped);
    if (wasRunning)
        worker.start();
}

void DeskController::SwitchLayout(const QString &path)
{
    DeskCore &core = *m_core;
    withWorkerStopped([&] {
        if (!path.isEmpty())
            core.diagramPath = path.toStdString();
        if (OpenLayoutFile(path.isEmpty()))
            core.log().WriteOperationLog(core.texts().uiText(41) + core.diagramPath);
    });
    m_locoList->showCouplingMessages();
}

void DeskController::fillRouteField()
{
    QComboBox *field = m_window ? m_window->routeField() : nullptr;
    if (!field)
        return;
    field->clear();
    for (const auto &[number, text] : diagram::routeSelectionEntries(m_core->layout()))
        field->addItem(qs(text), number);
}

int DeskController::pageOfMenuItem(int id)
{
    if (id == 316)
        return 20;
    if (id >= 317 && id <= 325)
        return id - 306;   // 11..19
    if (id == 326)
        return 10;
    if (id >= 327 && id <= 335)
        return id - 326;   // 1..9
    if (id >= 338 && id <= 342)
        return id - 317;   // 21..25
    if (id >= 367 && id <= 392)
        return id - 366;
    return 0;
}

void DeskController::SelectZoomLevel(int page)
{
    if (m_diagram->view() && m_diagram->view()->scrollToPage(page))
        showPageStatus();
}

bool DeskController::eventFilter(QObject *watched, QEvent *event)
{
    // A left click on the page field of the status bar offers the pages.
    if (watched == m_pageField && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        auto &texts = m_core->texts();
        QMenu menu;
        for (const auto &m : diagram::BuildStatusBarMenus([&texts](int n) { return texts.uiText(n); },
                                                          m_diagram->pages().PageCount(), false, {}, 0)) {
            if (m.menu != 366)
                continue;
            for (const auto &item : m.items) {
                QAction *a = menu.addAction(qs(item.text));
                const int id = item.item;
                connect(a, &QAction::triggered, this, [this, id] { HandleMenuCommand(id); });
            }
        }
        menu.exec(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    // Fields 1 to 4 offer their menus: network, status icon, port, date and time. A click
    // on the log field leaves only the time in it.
    if (m_window && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        static constexpr int kFieldMenus[] = {366, 393, 395, 397, 404};
        for (int n = 1; n <= 4; ++n)
            if (watched == m_window->statusField(n) || (n == 3 && watched == m_window->portImage())) {
                showStatusMenu(kFieldMenus[n], at);
                return true;
            }
        if (watched == m_window->statusField(5)) {
            m_core->PostLogText(std::string());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void DeskController::showStatusMenu(int menuNumber, const QPoint &at)
{
    auto &texts = m_core->texts();
    QMenu menu;
    const auto &gp = m_core->generalPrefs();
    for (const auto &m : diagram::BuildStatusBarMenus([&texts](int n) { return texts.uiText(n); },
                                                      m_diagram->pages().PageCount(), false, {}, gp.serverPort)) {
        if (m.menu != menuNumber)
            continue;
        for (const auto &item : m.items) {
            QAction *a = menu.addAction(qs(item.text));
            const int id = item.item;
            connect(a, &QAction::triggered, this, [this, id] { HandleMenuCommand(id); });
        }
    }
    menu.exec(at);
}

void DeskController::OpenSettingsDialog(int page)
{
    if (page >= 0 && m_settings->isOpen()) {
        m_settings->dialog()->pages()->setCurrentIndex(page);
        m_settings->dialog()->raise();
        m_settings->dialog()->activateWindow();
        return;
    }
    const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    auto *dialog = m_settings->OpenSettingsDialog(m_window.get(), ctrl);
    if (dialog && page >= 0)
        dialog->pages()->setCurrentIndex(page);
    m_actions.action(27)->setChecked(m_settings->isOpen());
}

void DeskController::showPageStatus()
{
    if (!m_window)
        return;
    auto &texts = m_core->texts();
    m_window->statusField(0)->setText(qs(diagram::pageStatusText(texts.uiText(29), m_diagram->currentPage(),
                                                                 texts.uiText(30), m_diagram->pages().PageCount())));
}

void DeskController::diagramClicked(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                    bool doubleClick)
{
    if (m_shutDown)
        return;
    DeskCore &core = *m_core;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const auto hit = m_diagram->hitTest(x, y);
    const auto &gp = core.generalPrefs();
    auto post = [&](WorkerCommand c) {
        c.shift = shift;
        c.ctrl = ctrl;
        core.post(c);
    };

    if (doubleClick) {
        if (button == Qt::LeftButton && hit.kind == diagram::HitBlock)
            openBlockRequest(hit.number, ctrl);
        return;
    }
    if (button == Qt::RightButton) {
        // A block chooses its loco for the route selection; a turnout or a signal is an
        // information request.
        if (hit.kind == diagram::HitBlock)
            post(WorkerCommand{cmd::MouseBlockChooseLoco, hit.number});
        else if (hit.kind == diagram::HitTurnout)
            post(WorkerCommand{cmd::TurnoutInfo, hit.number});
        else if (hit.kind == diagram::HitSignal)
            post(WorkerCommand{cmd::SignalInfo, hit.number});
        return;
    }
    if (button != Qt::LeftButton)
        return;
    switch (hit.kind) {
    case diagram::HitBlock:
        // An open request window takes the clicked block with its short name.
        if (m_blockRequest && m_blockRequest->isOpen() && hit.number >= 1 && hit.number <= diagram::BlockCount)
            m_blockRequest->showBlock(hit.number, qs(core.layout().blocks[size_t(hit.number)].shortName));
        if (gp.fsMausStrg && !ctrl) {
            showBlockInfo(hit.number);
        } else {
            post(WorkerCommand{cmd::MouseBlockClick, hit.number});
        }
        break;
    case diagram::HitTurnout:
        post(WorkerCommand{cmd::ClickTurnout, hit.number, 2, 6});
        break;
    case diagram::HitSignal:
        post(WorkerCommand{cmd::SignalClicked, hit.number, hit.part, x, y});
        break;
    case diagram::HitButton:
        post(WorkerCommand{cmd::ButtonClicked, hit.number});
        break;
    case diagram::HitLed: {
        WorkerCommand c{cmd::ToggleLed, hit.number};
        c.a3 = 6;
        post(c);
        break;
    }
    case diagram::HitTurntableButton:
        post(WorkerCommand{cmd::TurntableClicked, hit.number, hit.part});
        break;
    default:
        break;
    }
}

void DeskController::showBlockInfo(int block)
{
    m_core->post(WorkerCommand{cmd::ShowBlockInfo, block});
}

void DeskController::openBlockRequest(int block, bool ctrl)
{
    if (!m_blockRequest)
        return;
    if (m_blockRequest->isOpen()) {
        m_blockRequest->chooseBlock(block);
        return;
    }
    const auto &layout = m_core->layout();
    const QString shortName = block >= 1 && block <= diagram::BlockCount
                                  ? qs(layout.blocks[size_t(block)].shortName)
                                  : QString();
    m_blockRequest->toggle(0, ctrl, block, shortName);
    m_actions.action(75)->setChecked(m_blockRequest->isOpen());
}

int DeskController::routeOfField() const
{
    QComboBox *field = m_window ? m_window->routeField() : nullptr;
    return field ? int(common::Val(field->currentText().left(3).toStdString())) : 0;
}

void DeskController::routeFieldEntered(bool ctrl)
{
    WorkerCommand c{cmd::RouteFieldEnter, routeOfField()};
    c.ctrl = ctrl;
    m_core->post(c);
}

void DeskController::createBlockWindows()
{
    DeskCore &core = *m_core;
    // The route trace window (window 2) with its condition window.
    core.routeTrace().setSink(&m_routeBridge);
    m_routeTrace = new RouteTraceWindow(core.texts(), core.routeTrace(), m_folder.filePath("FahrstrassenTrace.dat"),
                                        m_window.get());
    m_routeTrace->connectBridge(m_routeBridge);
    m_routeTrace->setRoutes(buslink::routeChooserItems(core.layout()));
    common::ui::restoreWindowGeometry(m_routeTrace, core.generalPrefs().windows, RouteTraceWindow::kWindowNumber);
    connect(m_routeTrace, &RouteTraceWindow::openChanged, this, [this](bool open) {
        if (QAction *a = m_actions.action(60))
            a->setChecked(open);
        if (!open && m_routeTrace)
            common::ui::StoreWindowGeometry(m_routeTrace, m_core->generalPrefs().windows,
                                            RouteTraceWindow::kWindowNumber);
    });
    connect(m_routeTrace, &RouteTraceWindow::logText, this,
            [this](const QString &text) { m_core->PostLogText(text.toStdString()); });
    if (QComboBox *field = m_window->routeField()) {
        field->setInsertPolicy(QComboBox::NoInsert);
        if (field->lineEdit())
            connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] {
                routeFieldEntered(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
            });
    }

    // The address-usage list (window 1), filled by the worker from its address index.
    m_addressUsage = new AddressUsageWindow(core.texts(), core.generalPrefs().windows, m_window.get());
    connect(m_addressUsage, &AddressUsageWindow::rowsWanted, this,
            [this] { m_core->post(WorkerCommand{cmd::FillAddressUsage, 0, 10}); });
    connect(m_addressUsage, &AddressUsageWindow::closed, this, [this] {
        if (QAction *a = m_actions.action(59))
            a->setChecked(false);
    });
    connect(&m_bridge, &GuiBridge::addressUsageFilled, m_addressUsage, &AddressUsageWindow::showRows);
    // An assigned or released throttle loco shows in the open list at once.
    m_throttles->bindingsChanged = [this] {
        if (m_addressUsage && m_addressUsage->isVisible())
            m_core->post(WorkerCommand{cmd::FillAddressUsage, 0, 10});
    };

    m_blockRequest = new BlockRequestWindow(core.texts(), core.generalPrefs().windows, m_window.get());
    m_blockList = new BlockListWindow(core.texts(), m_window.get());
    connect(m_blockRequest, &BlockRequestWindow::requestClicked, this,
            [this](int number, const QString &shortName, const QString &loco, bool occupied) {
                WorkerCommand c{cmd::BlockRequestButton, 1, number, occupied ? 1 : 0};
                c.s1 = shortName.toStdString();
                c.s2 = loco.toStdString();
                m_core->post(c);
            });
    connect(m_blockRequest, &BlockRequestWindow::releaseClicked, this, [this](int number, const QString &shortName) {
        WorkerCommand c{cmd::BlockRequestButton, 2, number};
        c.s1 = shortName.toStdString();
        m_core->post(c);
    });
    connect(m_blockRequest, &BlockRequestWindow::blockStateWanted, this,
            [this](int block) { m_core->post(WorkerCommand{cmd::BlockStateWanted, block}); });
    connect(m_blockRequest, &BlockRequestWindow::occupiedRequestAllowedChanged, this,
            [this](bool allowed) { m_core->occupiedRequestAllowed.store(allowed); });
    connect(m_blockRequest, &BlockRequestWindow::closed, this, [this] {
        if (QAction *a = m_actions.action(75))
            a->setChecked(false);
    });
    connect(&m_bridge, &GuiBridge::blockState, m_blockRequest, &BlockRequestWindow::showBlockState);
    // A full redraw drew every block: the open request window shows its block's state anew.
    connect(m_diagram.get(), &DeskDiagram::redrawn, this, [this] {
        if (m_blockRequest && m_blockRequest->isOpen() && m_blockRequest->blockNumber() > 0)
            m_core->post(WorkerCommand{cmd::BlockStateWanted, m_blockRequest->blockNumber()});
    });
    connect(&m_bridge, &GuiBridge::blockRefused, m_blockRequest, &BlockRequestWindow::showRefusal);
    connect(m_blockList, &BlockListWindow::opened, this,
            [this] { m_core->post(WorkerCommand{cmd::FillBlockList}); });
    connect(&m_bridge, &GuiBridge::blockListRowChanged, m_blockList,
            [this](int block, const QStringList &columns, int mode) {
                BlockListColumns c;
                for (int i = 0; i < 3 && i < columns.size(); ++i)
                    c[size_t(i)] = columns[i].toStdString();
                m_blockList->UpdateBlockListRow(block, c, mode);
            });
}

void DeskController::addShortcuts()
{
    auto add = [this](QKeySequence key, std::function<void()> action) {
        auto *shortcut = new QShortcut(key, m_window.get());
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    DeskCore &core = *m_core;
    add(QKeySequence(Qt::Key_Escape), [this] { ExitDesk(1); });
    // Ctrl+B tries the runtime-error message with a fault raised on purpose.
    add(QKeySequence(Qt::CTRL | Qt::Key_B),
        [] { throw RuntimeFault(kErrorIntegerDivideByZero, "Integer division by zero"); });
    add(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { HandleMenuCommand(86); });
    add(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { m_locoList->toggleWindow(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_H), [this] { m_locoList->stopSx1Locos(); });
    // Ctrl+R arranges the throttles; Alt and Shift held with it change the area and the start.
    for (auto extra : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::AltModifier),
                       Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::AltModifier | Qt::ShiftModifier})
        add(QKeySequence(QKeyCombination(Qt::ControlModifier | extra, Qt::Key_R)), [this, extra] {
            m_throttles->ArrangeThrottleWindows(extra.testFlag(Qt::AltModifier), extra.testFlag(Qt::ShiftModifier));
        });
    add(QKeySequence(Qt::Key_F5), [this] { m_core->post(WorkerCommand{cmd::RequestRoute, routeOfField(), 1}); });
    add(QKeySequence(Qt::Key_F6), [this] { m_core->post(WorkerCommand{cmd::RequestRoute, routeOfField(), 0}); });
    add(QKeySequence(Qt::Key_F7), [this] {
        QAction *a = m_actions.action(81);
        a->setChecked(!a->isChecked());
        HandleMenuCommand(81);
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { HandleMenuCommand(87); });
    // Ctrl+N: stop (station power off, timetable off).
    add(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { HandleMenuCommand(28); });
    // F2: the timetable button toggles, the timetable and the station power follow the buttons.
    add(QKeySequence(Qt::Key_F2), [this, &core] {
        QAction *timetable = m_actions.action(7);
        timetable->setChecked(!timetable->isChecked());
        HandleMenuCommand(7);
        core.setPowerButtonState(m_actions.action(5)->isChecked());
        core.post(WorkerCommand{cmd::StationPower});
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), [this, &core] {
        if (core.deskPrefs().ctrlZ)
            return;
        QAction *power = m_actions.action(5);
        power->setChecked(!power->isChecked());
        HandleMenuCommand(5);
    });
    // Ctrl+S and Ctrl+W write and read the operating state; the worker pauses meanwhile,
    // since the state belongs to it.
    add(QKeySequence(Qt::CTRL | Qt::Key_S), [this, &core] {
        withWorkerStopped([&] { showMessages(core.writeOperatingState()); });
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_W), [this, &core] {
        withWorkerStopped([&] {
            showMessages(core.readOperatingState());
            m_diagram->redrawAll();
        });
    });
}

void DeskController::showMessages(const std::vector<std::string> &messages)
{
    for (const auto &m : messages)
        QMessageBox::warning(m_window.get(), QStringLiteral("KALVORA"), qs(m));
}

void DeskController::updateTitle()
{
    if (!m_window)
        return;
    m_window->setWindowTitle(QStringLiteral("   ") + common::ui::BuildMainWindowTitle(m_core->texts()) +
                             QString(10, QLatin1Char(' ')) + qs(m_core->diagramPath));
}

void DeskController::rebuildMenu()
{
    if (!m_window)
        return;
    auto &core = *m_core;
    // Menu 6, the station's: its system format as the title, its version in item 620.
    const QString stationTitle =
        m_stationMenu ? qs(buslink::stationSystemFormatName(core.link().systemFormat())) : QString();
    m_window->buildMainMenu([&core](int n) { return core.texts().uiText(n); }, core.deskPrefs().recentDiagrams,
                            core.deskPrefs().recentTimetables, core.texts().currentLanguage(), stationTitle);
    if (!stationTitle.isEmpty())
        m_actions.action(620)->setText(QStringLiteral("ORBA Version ") + m_stationVersion);
    m_actions.action(87)->setText(qs(core.texts().uiText(core.log().traceOpen() ? 819 : 818)));
}

void DeskController::SwitchLanguage(int language, bool rebuild)
{
    auto &texts = m_core->texts();
    if (texts.setCurrentLanguage(language))
        for (const auto &m : texts.LoadLanguageFile().messages)
            QMessageBox::warning(m_window.get(), QStringLiteral("Error"), qs(m));
    m_core->deskPrefs().language = uint8_t(texts.currentLanguage());
    m_actions.retranslate([&texts](int n) { return texts.uiText(n); });
    if (m_window && m_window->routeField())
        m_window->routeField()->setToolTip(qs(texts.uiText(122)));
    if (rebuild) {
        rebuildMenu();
        updateTitle();
    }
}

void DeskController::HandleMenuCommand(int id)
{
    DeskCore &core = *m_core;
    if (m_timetable->handleCommand(id) || m_monitors->handleCommand(id))
        return;
    switch (id) {
    case 3:
        SwitchLayout(QString());
        break;
    case 5:
        core.setPowerButtonState(m_actions.action(5)->isChecked());
        core.post(WorkerCommand{cmd::StationPower});
        break;
    case 6:
        m_throttles->CreateThrottleWindow(0, true);
        break;
    case 27:
        OpenSettingsDialog();
        break;
    case 393: case 394:
        OpenSettingsDialog(common::ui::SettingsDialog::NetworkPage);
        break;
    case 397: case 398: case 399: case 400: case 401: case 402: case 403:
        OpenSettingsDialog(common::ui::SettingsDialog::ComPortPage);
        break;
    case 29: case 30: case 31: case 32:
        // The worker reads the texts for its log lines and messages: it pauses while
        // they are loaded anew.
        if (id - 28 != core.texts().currentLanguage())
            withWorkerStopped([&] { SwitchLanguage(id - 28, true); });
        else
            m_actions.action(id)->setChecked(true);
        break;
    case 18:
        core.post(WorkerCommand{cmd::AutomaticSignals, m_actions.action(18)->isChecked() ? 1 : 0});
        break;
    case 59:
        if (m_addressUsage) {
            m_addressUsage->toggle(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
            m_actions.action(59)->setChecked(m_addressUsage->isOpen());
        }
        break;
    case 60:
        if (m_routeTrace)
            m_routeTrace->OpenRouteTraceWindow(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
        break;
    case 62:
        m_network->OpenClientWindow(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
        break;
    case 63:
        toggleLogWindow();
        break;
    case 78:
        core.post(WorkerCommand{cmd::SetRoute, routeOfField()});
        break;
    case 80:
        core.post(WorkerCommand{cmd::ReleaseRoute, routeOfField()});
        break;
    case 81:
        core.routes().StoreAutoRouteSwitch(m_actions.action(81)->isChecked());
        break;
    case 67: case 68: case 69: case 70: case 71: case 72: {
        // The batches: all turnouts straight / diverging / the other way, all signals
        // to stop / go / the other aspect; each asks first.
        const int question = 522 + (id - 67);
        const int title = 826 + (id - 67);
        if (QMessageBox::question(m_window.get(), qs(core.texts().uiText(title)), qs(core.texts().uiText(question)),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
            core.post(WorkerCommand{13 + (id - 67)});
        break;
    }
    case 75:
        if (m_blockRequest) {
            m_blockRequest->toggle(1, QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
            m_actions.action(75)->setChecked(m_blockRequest->isOpen());
        }
        break;
    case 76:
        if (QMessageBox::question(m_window.get(), qs(core.texts().uiText(238)), qs(core.texts().uiText(239)),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
            core.post(WorkerCommand{cmd::ResetRoutes});
        break;
    case 77:
        core.post(WorkerCommand{cmd::FeedbackChecking, m_actions.action(77)->isChecked() ? 1 : 0});
        break;
    case 86:
        if (m_blockList)
            m_blockList->OpenBlockListWindow();
        break;
    case 84:
        ExitDesk(1);
        break;
    case 87: {
        const bool open = core.log().traceOpen();
        m_actions.action(87)->setChecked(!open);
        m_actions.action(87)->setText(qs(core.texts().uiText(open ? 818 : 819)));
        core.post(WorkerCommand{open ? cmd::CloseTrace : cmd::OpenTrace});
        break;
    }
    case 619:
        core.post(WorkerCommand{cmd::RegisterHandshake});
        break;
    case 630:
        m_locoList->toggleWindow();
        break;
    case 66:
        m_traction->ToggleTractionWindow();
        break;
    default:
        if (int page = pageOfMenuItem(id)) {
            SelectZoomLevel(page);
            break;
        }
        if (id >= 594 && id <= 601 && m_window) {
            QString path = m_window->recentPath(id);
            if (!path.isEmpty())
                SwitchLayout(path);
        }
        break;
    }
}

void DeskController::applyDeskMessage(int value, int code)
{
    if (!m_window)
        return;
    switch (code) {
    case 8:   // the station's system format arrived: the title of menu 6 follows
        rebuildMenu();
        break;
    case 11:
        m_window->statusField(4)->setText(qs(m_core->statusText()));
        break;
    case 12:
    case 13:
        m_window->setStatusIcon(statusIcon(value));
        break;
    case 14:   // the station reports its power off, 15 on: toolbar button 5 follows
        m_actions.action(5)->setChecked(false);
        m_core->setPowerButtonState(false);
        break;
    case 15:
        m_actions.action(5)->setChecked(true);
        m_core->setPowerButtonState(true);
        break;
    default:
        break;
    }
}

void DeskController::showLogLine(const QString &line, bool toWindow)
{
    if (m_window)
        m_window->statusField(5)->setText(line);
    // The newest line first; an empty text adds no row.
    if (toWindow && m_logWindow && !line.isEmpty())
        m_logWindow->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{line}));
}

namespace {
// The log window closes itself by its close box too: its geometry is kept either way.
class LogWindow final : public QTreeWidget {
public:
    LogWindow(common::WindowGeometryTable &windows, int number, QWidget *parent)
        : QTreeWidget(parent), m_windows(windows), m_number(number)
    {
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        common::ui::StoreWindowGeometry(this, m_windows, m_number);
        QTreeWidget::closeEvent(event);
    }

private:
    common::WindowGeometryTable &m_windows;
    int m_number;
};
} // namespace

void DeskController::toggleLogWindow()
{
    if (m_logWindow) {
        closeLogWindow();
        return;
    }
    auto &core = *m_core;
    auto *w = new LogWindow(core.generalPrefs().windows, kLogWindow, m_window.get());
    w->setWindowFlag(Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(qs(core.texts().uiText(392)));
    w->setStyleSheet(QStringLiteral("QTreeWidget { background: #FFFFE0; }"));
    QFont f(QStringLiteral("Arial"), 9);
    w->setFont(f);
    // One column with its header, and 101 empty rows below the lines to come.
    w->setColumnCount(1);
    w->setHeaderLabels({qs(core.texts().uiText(393))});
    w->setColumnWidth(0, 999);
    w->setRootIsDecorated(false);
    w->setUniformRowHeights(true);
    for (int i = 0; i < 101; ++i)
        w->addTopLevelItem(new QTreeWidgetItem(QStringList{QString()}));
    common::ui::restoreWindowGeometry(w, core.generalPrefs().windows, kLogWindow);
    // Ctrl held while it opens puts it in the middle of the screen.
    if (QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier)) {
        const common::ScreenRect screen = common::ui::primaryScreenRect();
        w->move(screen.x + (screen.width - w->width()) / 2, screen.y + (screen.height - w->height()) / 2);
    }
    connect(w, &QObject::destroyed, this, [this] {
        if (QAction *a = m_actions.action(63))
            a->setChecked(false);
        m_core->deskPrefs().windowFlags[6] = 0;
    });
    m_logWindow = w;
    w->show();
    m_actions.action(63)->setChecked(true);
    core.deskPrefs().windowFlags[6] = 1;
}

void DeskController::closeLogWindow()
{
    if (m_logWindow)
        m_logWindow->close();
}

void DeskController::ExitDesk(int mode)
{
    auto &texts = m_core->texts();
    if (mode == 1) {
        if (m_exitDialog)
            return;
        auto *dlg = new QDialog(m_window.get());
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->setWindowTitle(QStringLiteral("   ") + qs(texts.uiText(540)));
        dlg->setFixedSize(489, 140);
        auto *info = new QLabel(dlg);
        info->setGeometry(10, 10, 470, 20);
        info->setAlignment(Qt::AlignCenter);
        QFont f5(QStringLiteral("Arial"), 10);
        info->setFont(f5);
        if (m_timetable->running()) {
            info->setText(qs(texts.uiText(545)));
            info->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
        } else {
            info->setText(qs(texts.uiText(546)));
        }
        m_writeStateBox = new QCheckBox(qs(texts.uiText(541)), dlg);
        m_writeStateBox->setGeometry(15, 30, 350, 30);
        m_writeStateBox->setChecked(true);
        auto *settings = new QPushButton(qs(texts.uiText(542)), dlg);
        settings->setGeometry(380, 30, 95, 25);
        settings->setObjectName(QStringLiteral("exitSettings"));
        connect(settings, &QPushButton::clicked, this,
                [this] { OpenSettingsDialog(common::ui::SettingsDialog::ExitPage); });
        m_writeTimetableBox = new QCheckBox(qs(texts.uiText(547)), dlg);
        m_writeTimetableBox->setGeometry(15, 55, 350, 30);
        m_writeTimetableBox->setEnabled(m_timetable->changed());
        auto *ok = new QPushButton(qs(texts.uiText(543)), dlg);
        ok->setGeometry(130, 95, 130, 30);
        ok->setDefault(true);
        auto *cancel = new QPushButton(qs(texts.uiText(544)), dlg);
        cancel->setGeometry(260, 95, 120, 30);
        connect(ok, &QPushButton::clicked, this, [this] { ExitDesk(3); });
        connect(cancel, &QPushButton::clicked, this, [this] { ExitDesk(2); });
        m_exitDialog = dlg;
        dlg->show();
        return;
    }
    if (mode == 2) {
        if (m_exitDialog)
            m_exitDialog->close();
        return;
    }
    if (mode != 3 || m_shutDown)
        return;
    m_shutDown = true;
    DeskCore &core = *m_core;
    auto &gp = core.generalPrefs();
    // The buttons as they are now, before the shut-down closes their windows.
    if (m_layoutOpen) {
        auto &reopen = core.deskPrefs().reopenButtons;
        reopen.clear();
        for (const auto &key : kReopenButtonKeys)
            if (QAction *a = m_actions.action(key.button); a && a->isCheckable() && a->isChecked())
                reopen.push_back(key.button);
        // The window flags follow their toolbar buttons; flags of no window keep their value.
        for (const auto &[flag, button] : kWindowFlagButtons)
            if (QAction *a = m_actions.action(button))
                core.deskPrefs().windowFlags[size_t(flag)] = a->isChecked() ? 1 : 0;
    }
    m_monitors->shutDown();

    // The worker stops and is joined first: from here on this thread alone uses the link.
    core.worker().setStopped(true);
    core.worker().stop();
    m_backlogTimer.stop();
    // Station power off when so configured.
    if (gp.autoEndeZE && m_layoutOpen) {
        m_actions.action(5)->setChecked(false);
        core.setPowerButtonState(false);
        core.link().SwitchStationPower(true, buslink::BusLink::PowerRequest::Off);
        // The worker is joined: the GUI thread runs the link for up to 200 ms, so that a
        // command station, which takes writes with its frame exchange, gets it as well.
        const int64_t until = core.clock().nowMs() + 200;
        do {
            core.link().SendQueuedBusWrite();
            core.link().PollSerialPorts();
            if (core.link().writeQueue().empty())
                break;
            QThread::msleep(2);
        } while (core.clock().nowMs() < until);
    }
    // 4. The command station's slots back.
    if (core.link().stationPresent())
        core.link().ReleaseOrbaSlots();
    // 6. The operating state, as the exit dialog's box says (a session that ends without
    // the dialog keeps it too).
    if (m_layoutOpen && (!m_exitDialog || (m_writeStateBox && m_writeStateBox->isChecked()))) {
        for (const auto &failure : core.writeOperatingState()) {
            core.log().WriteOperationLog(failure);
            if (m_options.startHubMenu)
                QMessageBox::warning(m_window.get(), QStringLiteral("KALVORA"), qs(failure));
        }
    }
    // The timetable, when the exit dialog's box asks for it.
    if (m_exitDialog && m_writeTimetableBox && m_writeTimetableBox->isChecked()) {
        const std::string failure = m_timetable->save();
        if (!failure.empty()) {
            core.log().WriteOperationLog(failure);
            QMessageBox::warning(m_window.get(), QStringLiteral("KALVORA"), qs(failure));
        }
    }
    if (m_exitDialog)
        m_exitDialog->close();
    // 8. Ports closed; an open settings dialog closes without applying.
    core.link().CloseSerialPorts(0);
    m_settings->close();
    closeLogWindow();
    m_network->atExit();
    if (m_routeTrace && m_routeTrace->isOpen())
        m_routeTrace->CloseRouteTraceFile();
    if (m_addressUsage && m_addressUsage->isOpen())
        m_addressUsage->close();
    // The throttle windows' places and locos go into the preferences.
    m_throttles->SaveThrottleWindows();
    // 11-12. Window geometry and both preference files.
    if (m_window)
        common::ui::StoreWindowGeometry(m_window.get(), gp.windows, kMainWindow);
    auto general = common::SaveGeneralPreferences(
        gp, m_folder.filePath(std::string(common::kGeneralPreferencesFileName)), screen());
    auto desk = core.deskPrefs().save(m_folder.filePath(DeskPreferences::kFileName));
    for (const auto *r : {&general, &desk})
        if (!r->ok)
            QMessageBox::warning(m_window.get(), QStringLiteral("Error"), qs(r->error));
    // 14. The locos' run times into the loco database; from the maintenance list the
    // operator may ask for the loco database program.
    const std::optional<std::string> locoBase = m_locoList->atExit(core.deskPrefs().end.maintenance != 0);
    core.log().closeTrace(m_folder.path());
    // 15. The main window closes.
    if (m_window) {
        m_window->setProperty("kvClosing", true);
        m_window->close();
    }
    // 16. The loco database program with the chosen loco, or the main menu program, unless
    // the session itself is ending.
    if (m_options.startHubMenu && !common::ui::sessionEnding()) {
        if (locoBase) {
            std::vector<std::string> args;
            if (!locoBase->empty())
                args.push_back(*locoBase);
            args.insert(args.end(), {"--data", m_folder.path()});
            platform::startProgram(platform::Program::LocoBase, args);
        } else {
            platform::startProgram(platform::Program::HubMenu,
                                   {std::to_string(core.clock().nowMs()), "--data", m_folder.path()});
        }
    }
    Q_EMIT finished();
}

void DeskController::HandleRuntimeError(const QString &text)
{
    if (m_runtimeErrorShown)
        return;
    m_runtimeErrorShown = true;
    const bool retry = askRuntimeError(text);
    m_runtimeErrorShown = false;
    if (!retry)
        endProcess();
}

void DeskController::endSession()
{
    m_options.startHubMenu = false;
    m_locoList->setQuiet(true);
    if (m_starting) {
        // The start-up may be waiting in a message box or the file requester: close it,
        // and the start-up ends in the orderly shut-down.
        m_quitRequested = true;
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        return;
    }
    ExitDesk(3);
}

} // namespace opsdesk
