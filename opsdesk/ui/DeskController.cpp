/*
 * Wires the desk's GUI to a DeskCore and turns clicks, keys and menu items into WorkerCommands
 * posted to its worker. Answers come back as GuiBridge signals, which the constructor and
 * createBlockWindows connect to windows and buttons. Changed bus bytes take another way: a signal
 * starts a timer, and eventLoopTurn drains them to the current consumer. Work on state the worker
 * owns, such as reading the operating state, runs while the worker is paused, with its messages
 * shown afterwards. Several methods can run before the main window exists, so they check m_window
 * first.
 */
#include "DeskController.h"
#include "common/ui/InputModifiers.h"
#include "common/ui/QtStrings.h"

#include "common/GeneralPreferences.h"
#include "common/ui/LanguageFile.h"
#include "common/ui/QtLanguage.h"
#include "common/ProgramVersion.h"
#include "common/TextLines.h"
#include "common/Val.h"
#include "common/ui/Pictures.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/WindowHelpers.h"
#include "common/ui/WindowPlacement.h"
#include "diagram/LayoutFiles.h"
#include "platform/ProgramStarter.h"

#include <QApplication>
#include <utility>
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
#include <QStatusBar>
#include <QThread>

#include <cstdlib>
#include <utility>
#include <filesystem>

namespace opsdesk {

namespace {
using common::ui::qs;
} // namespace

// The core is built before the diagram, which takes a reference to it; this rests on the order in
// which the header declares the two members. m_window is still null throughout this constructor,
// so the lambdas below fetch it when they run, not now.
DeskController::DeskController(const platform::DataFolder &folder, platform::Clock &clock, Options options,
                               buslink::BusLink::PortFactory portFactory)
    : m_folder(folder), m_options(options), m_core(std::make_unique<DeskCore>(clock, folder.path(), portFactory)),
      m_diagram(std::make_unique<DeskDiagram>(*m_core))
{
    common::ui::setPictureFolder(folder);
    // The core gets the bridge's address although the bridge is declared after it and so is
    // destroyed before it. The destructor therefore has to stop the worker before the members go.
    m_core->setGui(&m_bridge);
    if (m_options.soundDevice) {
        m_sound = std::make_unique<common::ui::SoundPlayer>();
        m_core->setSoundOutput(m_sound.get());
    }
    m_locoList = std::make_unique<DeskLocoList>(*m_core, m_bridge);
    m_locoList->workerPaused = [this] { return m_pauseGuard.paused(); };
    m_throttles = std::make_unique<DeskThrottlesUi>(*m_core, m_bridge);
    m_locoList->throttlesTakeLoco = [this](const QString &name) { return m_throttles->takeLoco(name); };
    m_timetable = std::make_unique<DeskTimetableUi>(*m_core, m_actions);
    // Can fire before the main window is there; rebuildMenu then returns at once.
    m_timetable->menuChanged = [this] { rebuildMenu(); };
    m_network = std::make_unique<DeskNetworkUi>(*m_core, m_actions);
    m_traction = std::make_unique<DeskTractionUi>(*m_core, m_actions);
    m_monitors = std::make_unique<DeskMonitorsUi>(*m_core, m_actions);
    // The bus monitor is the default consumer. It has to be set before the first turn of the event
    // loop, which dereferences this pointer without a check.
    m_busChanges = m_monitors.get();
    createReopening();
    // With this object as the receiver, Qt runs the slots in its thread even if another thread
    // emits the signal, so they may touch widgets.
    connect(&m_bridge, &GuiBridge::logLine, this, &DeskController::showLogLine);
    connect(&m_bridge, &GuiBridge::deskMessage, this, &DeskController::applyDeskMessage);
    connect(&m_bridge, &GuiBridge::traceState, this, &DeskController::showTraceState);
    connect(&m_bridge, &GuiBridge::portStatus, this, [this](int image, const QString &text) {
        if (m_window)
            m_window->setPortStatus(statusIcon(image), text);
    });
    // The signal only moves the button's tick to match the power state; it sends no power command
    // from here.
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
    // _Exit runs no destructors and no atexit handlers, so neither ~DeskController nor any
    // shut-down step takes place after Cancel.
    endProcess = [] { std::_Exit(0); };
    // The settings reach the worker's state through withWorkerStopped. The running check and the
    // window are passed as functions because both answers change during the desk's life.
    m_settingsHost = std::make_unique<DeskSettings>(
        *m_core, *m_diagram, m_folder, [this](const std::function<void()> &work) { withWorkerStopped(work); },
        [this] { return m_core->timetable().runner().running(); }, [this]() -> QWidget * { return m_window.get(); });
    // Holds a reference to the host made just above. The host is declared first in the class, so
    // it also outlives this window.
    m_settings = std::make_unique<common::ui::SettingsWindow>(m_core->generalPrefs(), m_core->texts(),
                                                              *m_settingsHost);
    connect(m_settings.get(), &common::ui::SettingsWindow::openChanged, this, [this](bool open) {
        // The timetable does not start while the settings dialog is open.
        m_core->timetable().runner().settingsDialogOpen = open;
        // The quit box's note follows what the settings' exit page chose.
        if (!open)
            refreshExitNote();
        if (QAction *a = m_actions.action(27))
            a->setChecked(open);
    });
    // The event loop's turn runs while it has work: the worker announces changed bus bytes,
    // and the turn repeats until their lock was free and the backlog is empty.
    m_backlogTimer.setInterval(10);
    connect(&m_backlogTimer, &QTimer::timeout, this, &DeskController::eventLoopTurn);
    // A QTimer has to be started from its own thread, which the receiver object here ensures. An
    // active timer is left alone, since a restart would push its next turn back by another 10 ms,
    // and after the shut-down none is started.
    connect(&m_bridge, &GuiBridge::busChangesReady, this, [this] {
        if (!m_shutDown && !m_backlogTimer.isActive())
            m_backlogTimer.start();
    });
    connect(&m_bridge, &GuiBridge::diagramPage, this, &DeskController::SelectZoomLevel);
}

void DeskController::eventLoopTurn()
{
    // The commands are moved on before the bus bytes are tried, so a busy change queue does not
    // hold them up. The timer stops only when both are settled in the same turn: if the drain
    // succeeds but the backlog result was, say, 3, the next turn follows 10 ms later.
    const size_t backlog = m_core->queue().moveBacklog();
    // Only tries for the lock and does not wait for it, so the GUI does not stall while the worker
    // holds it. On failure nothing is reported as taken and the timer simply goes on.
    if (m_core->link().changeQueue().tryDrainTo(*m_busChanges)) {
        m_core->busChangesTaken();
        if (backlog == 0)
            m_backlogTimer.stop();
    }
}

// The body runs before any member is destroyed. The bridge, the windows and the sound player go
// before the core, so a worker still running would reach objects that no longer exist.
DeskController::~DeskController()
{
    m_core->worker().stop();
}

common::ScreenRect DeskController::screen() const
{
    return common::ui::primaryScreenRect();
}

// Clearing first lets the field be filled again for another layout without doubled entries. The
// number is stored as item data, but routeOfField reads the text, since the operator may also type
// into the field.
void DeskController::fillRouteField()
{
    QComboBox *field = m_window ? m_window->routeField() : nullptr;
    if (!field)
        return;
    field->clear();
    for (const auto &[number, text] : diagram::routeSelectionEntries(m_core->layout()))
        field->addItem(qs(text), number);
}

// The key for digit 0 sends the first id of its group but means the group's last page, so 316 and
// 326 are handled apart. Ctrl+0 sends 316 for page 20, Ctrl+1 sends 317 for page 11; Alt+0 sends
// 326 for page 10, Alt+1 sends 327 for page 1; Shift+1 sends 338 for page 21.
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
    // The entries of the page field's own menu count straight through: 367 is page 1 and 392 is
    // page 26.
    if (id >= 367 && id <= 392)
        return id - 366;
    // Ids between the groups, such as 336 and 337, end here too.
    return 0;
}

// The status bar changes only if the view really scrolled. Without a view, or for a page it
// refuses, the old page text stays.
void DeskController::SelectZoomLevel(int page)
{
    if (m_diagram->view() && m_diagram->view()->scrollToPage(page))
        showPageStatus();
}

// Returning true consumes the click, so the watched widget does not see it; everything not handled
// here goes on to QObject.
bool DeskController::eventFilter(QObject *watched, QEvent *event)
{
    // A left click on the page field of the status bar offers the pages.
    if (watched == m_pageField && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        auto &texts = m_core->texts();
        QMenu menu;
        // The builder delivers all the status bar's menus at once and the loop picks out 366. The
        // server arguments can stay at their "not running" values because the other menus are
        // skipped.
        for (const auto &m : diagram::BuildStatusBarMenus([&texts](int n) { return texts.uiText(n); },
                                                          m_diagram->pages().PageCount(), false, {}, 0)) {
            if (m.menu != 366)
                continue;
            for (const auto &item : m.items) {
                QAction *a = menu.addAction(qs(item.text));
                // The id is copied because the action may fire after this loop's item has gone out
                // of scope.
                const int id = item.item;
                connect(a, &QAction::triggered, this, [this, id] { HandleMenuCommand(id); });
            }
        }
        // exec blocks until the menu closes, and the chosen action fires before it returns. The
        // menu can therefore live on the stack, together with its actions.
        menu.exec(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    // Fields 1 to 4 offer their menus: network, status icon, port, date and time. A click
    // on the log field leaves only the time in it.
    if (m_window && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // Indexed by the field number. Entry 0 only keeps the positions right: the loop starts at
        // 1, and the page field has its own branch above.
        static constexpr int kFieldMenus[] = {366, 393, 395, 397, 404};
        // Field 3 is made of two widgets, the text and the port picture. A click on either opens
        // menu 397.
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

// Builds the menus anew for every click, so the texts follow the current language and the server's
// entries follow its present state.
void DeskController::showStatusMenu(int menuNumber, const QPoint &at)
{
    auto &texts = m_core->texts();
    QMenu menu;
    // The server's state as it is: it starts before the worker and keeps running until exit.
    const NetServer &server = m_core->netServer();
    // Read once, so the flag, the host name and the port handed over below agree. Name and port
    // are asked for only while the server runs.
    const bool running = server.running();
    for (const auto &m : diagram::BuildStatusBarMenus([&texts](int n) { return texts.uiText(n); },
                                                      m_diagram->pages().PageCount(), running,
                                                      running ? server.hostName() : std::string(),
                                                      running ? server.port() : 0)) {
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

// With page -1 the call goes through to the settings window, which opens or closes the dialog.
// With a page, an open dialog must not be closed, so it is only turned to that page and brought to
// the front.
void DeskController::OpenSettingsDialog(int page)
{
    if (page >= 0 && m_settings->isOpen()) {
        m_settings->dialog()->pages()->setCurrentIndex(page);
        m_settings->dialog()->raise();
        m_settings->dialog()->activateWindow();
        return;
    }
    const bool ctrl = common::ui::ctrlWithInput();
    auto *dialog = m_settings->OpenSettingsDialog(m_window.get(), ctrl);
    // The returned dialog can be null, in which case there is no page to choose.
    if (dialog && page >= 0)
        dialog->pages()->setCurrentIndex(page);
    // The tick is taken from the actual state, because the call above may have opened or closed
    // the dialog.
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

// Finds what lies under the point and posts the matching command; the layout itself is not changed
// here. The modifiers come from the click event, not from the keyboard at the time of handling.
void DeskController::diagramClicked(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                    bool doubleClick)
{
    // After the shut-down no further commands may be posted.
    if (m_shutDown)
        return;
    DeskCore &core = *m_core;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const auto hit = m_diagram->hitTest(x, y);
    const auto &gp = core.generalPrefs();
    // Puts the Shift and Ctrl states into each command sent from this method, so that no case
    // below can forget them.
    auto post = [&](WorkerCommand c) {
        c.shift = shift;
        c.ctrl = ctrl;
        core.post(c);
    };

    // A double click ends here whatever it hit. On a turnout it therefore posts no second
    // ClickTurnout.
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
    // The range check guards the index into blocks, which is used with the block number itself,
    // starting at 1. The request window takes the block in addition to the click's normal effect
    // below.
    case diagram::HitBlock:
        // An open request window takes the clicked block with its short name.
        if (m_blockRequest && m_blockRequest->isOpen() && hit.number >= 1 && hit.number <= diagram::BlockCount)
            m_blockRequest->showBlock(hit.number, qs(core.layout().blocks[size_t(hit.number)].shortName));
        // With fsMausStrg set, a plain click only asks for the block's information and Ctrl is
        // needed for the real block click. With it clear, both kinds of click post
        // MouseBlockClick.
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
        // a3 is set by name so that the arguments not given here keep their defaults.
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

// An open window is merely switched to the new block and does not reach toggle, so double clicking
// block after block keeps one window in use.
void DeskController::openBlockRequest(int block, bool ctrl)
{
    if (!m_blockRequest)
        return;
    if (m_blockRequest->isOpen()) {
        m_blockRequest->chooseBlock(block);
        return;
    }
    const auto &layout = m_core->layout();
    // A number outside 1 to BlockCount gets an empty name instead of an index beyond the blocks.
    const QString shortName = block >= 1 && block <= diagram::BlockCount
                                  ? qs(layout.blocks[size_t(block)].shortName)
                                  : QString();
    m_blockRequest->toggle(0, ctrl, block, shortName);
    m_actions.action(75)->setChecked(m_blockRequest->isOpen());
}

// Takes what stands in the field, chosen or typed. Only the first three characters count, so both
// "112" and "1125" give route 112. Without a window the result is 0.
int DeskController::routeOfField() const
{
    QComboBox *field = m_window ? m_window->routeField() : nullptr;
    return field ? int(common::Val(field->currentText().left(3).toStdString())) : 0;
}

// The caller passes Ctrl in, because it has to be the state that belonged to the key event.
void DeskController::routeFieldEntered(bool ctrl)
{
    WorkerCommand c{cmd::RouteFieldEnter, routeOfField()};
    c.ctrl = ctrl;
    m_core->post(c);
}

// Needs the main window, which it passes to each tool window and dereferences for the route field.
// The tool windows are held in QPointers that turn null once Qt deletes them, which is why the
// later lambdas test them.
void DeskController::createBlockWindows()
{
    DeskCore &core = *m_core;
    // The route trace window (window 2) with its condition window.
    core.routeTrace().setSink(&m_routeBridge);
    m_routeTrace = new RouteTraceWindow(core.texts(), core.routeTrace(), m_folder.filePath("FahrstrassenTrace.dat"),
                                        m_window.get());
    common::ui::closeOnEscape(m_routeTrace);
    m_routeTrace->connectBridge(m_routeBridge);
    m_routeTrace->setRoutes(buslink::routeChooserItems(core.layout()));
    common::ui::restoreWindowGeometry(m_routeTrace, core.generalPrefs().windows, RouteTraceWindow::kWindowNumber);
    connect(m_routeTrace, &RouteTraceWindow::openChanged, this, [this](bool open) {
        if (QAction *a = m_actions.action(60))
            a->setChecked(open);
        // The geometry is stored when the window closes, under the same number it was restored
        // with above.
        if (!open && m_routeTrace)
            common::ui::StoreWindowGeometry(m_routeTrace, m_core->generalPrefs().windows,
                                            RouteTraceWindow::kWindowNumber);
    });
    connect(m_routeTrace, &RouteTraceWindow::logText, this,
            [this](const QString &text) { m_core->PostLogText(text.toStdString()); });
    if (QComboBox *field = m_window->routeField()) {
        // A combo box has a line edit only while it is editable; otherwise there is no Return key
        // to connect.
        if (field->lineEdit())
            // Ctrl as the Return key's event had it: by the time it is handled the key may be up.
            connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] {
                routeFieldEntered(common::ui::ctrlWithInput());
            });
    }

    // The address-usage list (window 1), filled by the worker from its address index.
    m_addressUsage = new AddressUsageWindow(core.texts(), core.generalPrefs().windows, m_window.get());
    // The window asks, the worker collects the rows, and addressUsageFilled brings them back to
    // showRows. The GUI does not wait in between.
    connect(m_addressUsage, &AddressUsageWindow::rowsWanted, this,
            [this] { m_core->post(WorkerCommand{cmd::FillAddressUsage, 0, 10}); });
    connect(m_addressUsage, &AddressUsageWindow::closed, this, [this] {
        if (QAction *a = m_actions.action(59))
            a->setChecked(false);
    });
    connect(&m_bridge, &GuiBridge::addressUsageFilled, m_addressUsage, &AddressUsageWindow::showRows);
    // An assigned or released throttle loco shows in the open list at once.
    m_throttles->bindingsChanged = [this] {
        // A hidden list is not refilled.
        if (m_addressUsage && m_addressUsage->isVisible())
            m_core->post(WorkerCommand{cmd::FillAddressUsage, 0, 10});
    };

    m_blockRequest = new BlockRequestWindow(core.texts(), core.generalPrefs().windows, m_window.get());
    m_blockList = new BlockListWindow(core.texts(), m_window.get());
    // Esc closes the desk's tool windows as their close buttons do.
    for (QWidget *tool : std::initializer_list<QWidget *>{m_addressUsage, m_blockRequest, m_blockList})
        common::ui::closeOnEscape(tool);
    // Request and release share one command and differ in its first argument: 1 requests, 2
    // releases. Only the request carries the loco and the occupied flag.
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
    // Stored straight into the core instead of being posted, so it does not wait behind commands
    // already in the queue.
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
    // Opening the list asks the worker to fill it. The rows then arrive one at a time through
    // blockListRowChanged, the same way as later changes.
    connect(m_blockList, &BlockListWindow::opened, this,
            [this] { m_core->post(WorkerCommand{cmd::FillBlockList}); });
    connect(&m_bridge, &GuiBridge::blockListRowChanged, m_blockList,
            [this](int block, const QStringList &columns, int mode) {
                BlockListColumns c;
                // Copies at most three columns, so a longer list cannot write past the row. If
                // fewer arrive, the remaining columns keep their initial value.
                for (int i = 0; i < 3 && i < columns.size(); ++i)
                    c[size_t(i)] = columns[i].toStdString();
                m_blockList->UpdateBlockListRow(block, c, mode);
            });
}

// Collects the keys in m_keys and binds them to the main window at the end. Most go through
// HandleMenuCommand, so a key and its menu item share one path.
void DeskController::addShortcuts()
{
    auto add = [this](QKeySequence key, std::function<void()> action) { m_keys.add(key, std::move(action)); };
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
    // The page keys: Ctrl+0..9, Alt+0..9 and Shift+1..5 deliver the page items 316..342.
    for (int digit = 0; digit <= 9; ++digit) {
        const auto key = Qt::Key(Qt::Key_0 + digit);
        add(QKeySequence(QKeyCombination(Qt::ControlModifier, key)), [this, digit] { HandleMenuCommand(316 + digit); });
        add(QKeySequence(QKeyCombination(Qt::AltModifier, key)), [this, digit] { HandleMenuCommand(326 + digit); });
        // Only the digits 1 to 5 have a Shift key here, giving the ids 338 to 342.
        if (digit >= 1 && digit <= 5)
            add(QKeySequence(QKeyCombination(Qt::ShiftModifier, key)), [this, digit] { HandleMenuCommand(337 + digit); });
    }
    add(QKeySequence(Qt::Key_F1), [this] { HandleMenuCommand(83); });
    // F3: the sequence monitor and its button; F8: the bus monitor.
    add(QKeySequence(Qt::Key_F3), [this] { HandleMenuCommand(58); });
    add(QKeySequence(Qt::Key_F8), [this] { HandleMenuCommand(65); });
    // Ctrl+A: the timetable button toggles and the timetable follows it (unless switched off).
    add(QKeySequence(Qt::CTRL | Qt::Key_A), [this, &core] {
        // A set ctrlA preference turns the key off, and the button then keeps its state as well.
        if (core.deskPrefs().ctrlA)
            return;
        // The tick is changed before the command is sent, since the timetable follows the button's
        // state. setChecked does not emit triggered, so the command is given explicitly.
        QAction *timetable = m_actions.action(7);
        timetable->setChecked(!timetable->isChecked());
        HandleMenuCommand(7);
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_K), [this] { HandleMenuCommand(623); });
    add(QKeySequence(Qt::CTRL | Qt::Key_X), [this] { HandleMenuCommand(64); });
    // C: turntable 1's position box shows position 4 in red (a check of the drawing).
    add(QKeySequence(Qt::Key_C), [this] { m_diagram->drawing().DrawTurntableState(1, 4, 1, 255); });
    // The last argument tells the two uses of RequestRoute apart: 1 sets the route here, 0
    // releases it under F6. The field is read when the key is pressed.
    add(QKeySequence(Qt::Key_F5), [this] { m_core->post(WorkerCommand{cmd::RequestRoute, routeOfField(), 1}); });
    // F6 releases the route of the field; a route set for a loco only with Ctrl held.
    for (const bool ctrl : {false, true})
        add(ctrl ? QKeySequence(Qt::CTRL | Qt::Key_F6) : QKeySequence(Qt::Key_F6), [this, ctrl] {
            WorkerCommand c{cmd::RequestRoute, routeOfField(), 0};
            c.ctrl = ctrl;
            m_core->post(c);
        });
    add(QKeySequence(Qt::Key_F7), [this] {
        QAction *a = m_actions.action(81);
        a->setChecked(!a->isChecked());
        HandleMenuCommand(81);
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { HandleMenuCommand(87); });
    // Ctrl+N: stop (station power off, timetable off), in every window of the desk.
    m_keys.addEverywhere(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { HandleMenuCommand(28); });
    // F2: the timetable button toggles, the timetable and the station power follow the buttons.
    add(QKeySequence(Qt::Key_F2), [this, &core] {
        QAction *timetable = m_actions.action(7);
        timetable->setChecked(!timetable->isChecked());
        HandleMenuCommand(7);
        // Unlike the timetable button, the power button is only read here, not toggled. The core
        // has to know its state before the switching request on the next line.
        core.setPowerButtonState(m_actions.action(5)->isChecked());
        core.switchStationPowerNow(buslink::BusLink::PowerRequest::Toggle);
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), [this, &core] {
        // As with ctrlA, a set preference makes the key do nothing.
        if (core.deskPrefs().ctrlZ)
            return;
        QAction *power = m_actions.action(5);
        power->setChecked(!power->isChecked());
        HandleMenuCommand(5);
    });
    // Ctrl+S and Ctrl+W write and read the operating state; the worker pauses meanwhile,
    // since the state belongs to it, and what went wrong is shown once it runs again.
    add(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { WriteOperatingState(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { ReadOperatingState(); });
    m_monitors->addKeys(m_keys);
    // Comes last, when the keys of the monitor windows are in the collection too.
    m_keys.AddMainShortcuts(m_window.get());
}

// The argument is evaluated first, so the worker has been let go again before showMessages opens a
// modal box.
void DeskController::WriteOperatingState()
{
    showMessages(messagesWithWorkerStopped([this] { return m_core->writeOperatingState(); }));
}

// Everything that depends on the state just read happens within the same pause: the log lines
// about waiting and resumed runs, then the redraw. Otherwise the worker could move on between the
// reading and the drawing.
void DeskController::ReadOperatingState()
{
    showMessages(messagesWithWorkerStopped([this] {
        auto messages = m_core->readOperatingState();
        if (const std::string waiting = m_core->timetable().restoredLinesWaitingText(); !waiting.empty())
            m_core->log().WriteOperationLog(waiting);
        for (const std::string &line : m_core->takeResumedRunLines())
            m_core->log().WriteOperationLog(line);
        // The redraw also makes an open block request window ask for its block's state again,
        // through the redrawn signal.
        m_diagram->redrawAll();
        return messages;
    }));
}

// Shows one modal box after another. It must not be called from inside work that runs with the
// worker stopped; an empty list shows nothing.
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
    // The menu has just been built anew, so the tick and the text of item 87 are set again from
    // the log's present state.
    showTraceState(core.log().traceOpen());
}

void DeskController::showTraceState(bool open)
{
    QAction *entry = m_actions.action(87);
    entry->setChecked(open);
    entry->setText(qs(m_core->texts().uiText(open ? 819 : 818)));
}

// Loading and telling are separate steps, so that loadLanguage itself opens no message box.
void DeskController::SwitchLanguage(int language, bool rebuild)
{
    showLanguageMessages(loadLanguage(language, rebuild));
}

void DeskController::showLanguageMessages(const std::vector<std::string> &messages)
{
    for (const auto &m : messages)
        QMessageBox::warning(m_window.get(), QStringLiteral("Error"), qs(m));
    showLanguageDamage();
}

// A load without damage does not erase an earlier message that is still waiting to be shown.
void DeskController::keepLanguageDamage(const common::LanguageLoadReport &report)
{
    const QString damaged = common::ui::languageDamageMessage(m_core->texts(), report);
    if (!damaged.isEmpty())
        m_languageDamage = damaged;
}

void DeskController::showLanguageDamage()
{
    // The kept message is emptied before the box opens. The box runs its own event loop, and a
    // second call from there finds nothing left to show. During a quit the message is dropped
    // unseen.
    const QString damaged = std::exchange(m_languageDamage, QString());
    if (!damaged.isEmpty() && !m_quitRequested)
        QMessageBox::warning(m_window.get(), QStringLiteral("KALVORA"), damaged);
}

// Sets the language and brings every visible text in line with it. The warnings are returned, not
// shown, so the caller decides when a box may open.
std::vector<std::string> DeskController::loadLanguage(int language, bool rebuild)
{
    auto &texts = m_core->texts();
    std::vector<std::string> messages;
    // If setCurrentLanguage returns false the file is not loaded, but the steps below still run
    // and the widgets are labelled from the texts at hand.
    if (texts.setCurrentLanguage(language)) {
        const common::LanguageLoadReport report = texts.LoadLanguageFile();
        messages = report.messages;
        keepLanguageDamage(report);
    }
    // Stores the language actually in force, read back from the texts, which may differ from the
    // one asked for.
    m_core->deskPrefs().language = uint8_t(texts.currentLanguage());
    common::ui::useQtLanguage(texts.currentLanguage());
    m_actions.retranslate([&texts](int n) { return texts.uiText(n); });
    if (m_window && m_window->routeField())
        m_window->routeField()->setToolTip(qs(texts.uiText(122)));
    // With rebuild false the menu and the title keep their old texts, and the caller has to see to
    // them.
    if (rebuild) {
        rebuildMenu();
        updateTitle();
    }
    // The page field speaks the new language at once, not only after the next scroll; the
    // port field at the next port-icon tick.
    showPageStatus();
    m_core->showPortStateAgain();
    // The server's state, set once at the start, in the new language (the worker never
    // changes it).
    if (m_window)
        m_window->statusField(1)->setText(qs(m_core->network().statusText()));
    return messages;
}

} // namespace opsdesk
