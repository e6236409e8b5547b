/*
 * Connects the desk's timetable windows and buttons with the worker that runs the timetable.
 * Operator actions become WorkerCommands handed over with post, while a few fields of the runner
 * are read or set directly. In the other direction the worker calls the TimetableGui methods,
 * which just emit signals; queued connections made in the constructor then touch the widgets in
 * the GUI thread. The windows are held in QPointers, so a report that comes after its window is
 * gone finds null and is dropped. m_running, m_entryPending and m_logOn carry state between these
 * calls, and several steps depend on being set before a window closes or a command is posted.
 */
#include "DeskTimetableUi.h"
#include "common/ui/InputModifiers.h"
#include "common/ui/QtStrings.h"

#include "DeskIcons.h"
#include "common/Log.h"
#include "common/ui/WindowPlacement.h"

#include <QApplication>
#include "common/ui/FileDialog.h"
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>

namespace opsdesk {

namespace {

// Ids of menu entries and toolbar buttons: handleCommand chooses by them and m_actions finds the
// QAction by them. kPowerButton is not handled there as a command; the emergency stop uses it to
// release the power button.
constexpr int kLoadTimetable = 4;
constexpr int kTimetableButton = 7;
constexpr int kRestartButton = 8;
constexpr int kPowerButton = 5;
constexpr int kEmergencyStop = 28;
constexpr int kMonitorButton = 58;
constexpr int kTimetableWindowEntry = 97;
constexpr int kFlagsWindowEntry = 74;
constexpr int kRunnableButton = 61;
constexpr int kTimersWindowEntry = 73;
constexpr int kDisplayEntryButton = 82;
constexpr int kCountersWindowEntry = 623;
// Both ends belong to the range, so 602 to 609 gives eight recent entries.
constexpr int kFirstRecentTimetable = 602;
constexpr int kLastRecentTimetable = 609;
// Icon numbers for deskIcon, not command ids.
constexpr int kButtonOff = 13;
constexpr int kButtonOn = 35;
// The refusal of a timetable load while the timetable runs: title (the menu entry) and text.
constexpr int kLoadTimetableTitleText = 803;
constexpr int kLoadWhileRunningText = 1162;
// Automatic start: the timetable goes on this long after the desk is up.
constexpr int kDelayedStartMs = 500;

using common::ui::qs;

// "Name|*.fp3|Other|*.*" as a Qt filter "Name (*.fp3);;Other (*.*)".
QString fileFilter(const std::string &pattern)
{
    // Parts are taken in pairs, name then pattern. A last part without a partner is dropped:
    // "A|*.a|B" splits into three parts, the loop stops at i = 2 because 3 < 3 is false, and the
    // result is "A (*.a)".
    const QStringList parts = qs(pattern).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

} // namespace

DeskTimetableUi::DeskTimetableUi(DeskCore &core, DeskActions &actions) : m_core(core), m_actions(actions)
{
    // A queued connection stores copies of its arguments until the event loop runs the slot, so
    // Qt's meta-type system has to know these types.
    qRegisterMetaType<std::vector<automation::TimetableHost::MonitorRow>>();
    qRegisterMetaType<automation::TimetableHost::FieldView>();
    qRegisterMetaType<std::vector<std::string>>();
    m_core.timetable().setGui(this);
    // With this as context and a queued connection, the lambda runs later from the event loop of
    // this object's thread. The window may have closed since the worker sent the rows, hence the
    // test inside the lambda.
    connect(this, &DeskTimetableUi::rowsArrived, this, [this](const auto &rows) {
        if (m_monitor)
            m_monitor->addRows(rows);
    }, Qt::QueuedConnection);
    // m_running is set here alone, from the worker's report and not from the click on the button.
    // Button state, icon and m_running therefore follow what the worker says, also when the
    // timetable stops without a click.
    connect(this, &DeskTimetableUi::buttonArrived, this, [this](bool pressed) {
        m_running = pressed;
        if (QAction *a = m_actions.action(kTimetableButton)) {
            a->setChecked(pressed);
            a->setIcon(deskIcon(pressed ? kButtonOn : kButtonOff));
        }
    }, Qt::QueuedConnection);
    connect(this, &DeskTimetableUi::flagArrived, this, [this](int flag, bool set) {
        if (m_flags)
            m_flags->setFlag(flag, set);
    }, Qt::QueuedConnection);
    // An empty text leaves the last clock text standing in status field 4.
    connect(this, &DeskTimetableUi::clockArrived, this, [this](const QString &text) {
        if (m_mainWindow && !text.isEmpty())
            if (QLabel *field = m_mainWindow->statusField(4))
                field->setText(text);
    }, Qt::QueuedConnection);
    connect(this, &DeskTimetableUi::fieldArrived, this, [this](const auto &view) {
        if (m_timetableWindow)
            m_timetableWindow->showField(view);
    }, Qt::QueuedConnection);
    // The path and the recent list change only on this report, not when the load is requested, so
    // a load that ends in notOpenedArrived leaves both as they were. They are stored before
    // menuChanged runs, since the menu is rebuilt from the recent list.
    connect(this, &DeskTimetableUi::loadedArrived, this, [this](const QString &path, const auto &recent) {
        // The sequence that waited for a loco name belongs to the timetable just replaced.
        withdrawLocoNameWindow();
        m_core.timetablePath = path.toStdString();
        m_core.deskPrefs().recentTimetables = recent;
        if (m_monitor)
            m_monitor->setWindowTitle(qs(m_core.texts().uiText(407)) + path);
        // The runnable-sequences window opened before the news of the load (reopened at start).
        if (m_runnable)
            m_runnable->setTimetableFile(QFileInfo(path).fileName());
        if (menuChanged)
            menuChanged();
    }, Qt::QueuedConnection);
    // The message box runs its own event loop, so other queued reports go on being handled while
    // it is open.
    connect(this, &DeskTimetableUi::notOpenedArrived, this, [this](const QString &text) {
        QMessageBox::warning(m_mainWindow, qs(m_core.texts().uiText(440)), text);
    }, Qt::QueuedConnection);
    connect(this, &DeskTimetableUi::locoNameArrived, this, &DeskTimetableUi::RenameSequenceLoco, Qt::QueuedConnection);
    // The worker asks on behalf of a waiting line, so force is true: the window opens whatever the
    // button shows, and the next entry counts as the answer.
    connect(this, &DeskTimetableUi::displayEntryArrived, this, [this] { OpenDisplayEntryWindow(true); },
            Qt::QueuedConnection);
    connect(this, &DeskTimetableUi::counterArrived, this, [this](int counter, int value) {
        if (m_counters)
            m_counters->setCounter(counter, value);
    }, Qt::QueuedConnection);
    // Letter keys for the timetable's key tests.
    qApp->installEventFilter(this);
}

// Takes back the pointer given to the timetable in the constructor, so that it does not keep the
// address of a destroyed object.
DeskTimetableUi::~DeskTimetableUi()
{
    qApp->removeEventFilter(this);
    m_core.timetable().setGui(nullptr);
}

void DeskTimetableUi::setMainWindow(DeskMainWindow *window) { m_mainWindow = window; }

// Works on the runner directly instead of posting commands, which is allowed only because the
// worker does not run yet. The recent list and the runnable flags are in place before the
// timetable is loaded.
void DeskTimetableUi::loadAtStart()
{
    auto &gp = m_core.generalPrefs();
    auto &runner = m_core.timetable().runner();
    runner.setRecent(m_core.deskPrefs().recentTimetables);
    // The sequences the desk preferences let run (the worker does not run yet).
    for (int s = 1; s <= automation::kSequenceCount; ++s)
        runner.runnable[size_t(s)] = m_core.deskPrefs().runnableSequence[size_t(s)] != 0;
    // A remembered file whose stored size is not above 0 is passed over, and the desk starts
    // without loading a timetable.
    if (gp.autoLoadFP && common::storedFileSize(m_core.dataFolder(), gp.autoLoadFP3) > 0)
        runner.LoadTimetableFile(common::storedPathInFolder(m_core.dataFolder(), gp.autoLoadFP3));
}

// Does nothing unless the preference is set and loadAtStart, which must come first, has left a
// loaded timetable.
void DeskTimetableUi::startAutomatically()
{
    if (!m_core.generalPrefs().autoLoadDo || !m_core.timetable().runner().loaded())
        return;
    // The button is checked before the call because switchTimetable reads the wanted state from
    // it. With this as the timer's context, the shot is dropped if the object is destroyed within
    // the 500 ms.
    QTimer::singleShot(kDelayedStartMs, this, [this] {
        m_actions.action(kTimetableButton)->setChecked(true);
        switchTimetable(1);
    });
}

// Before the command goes out, the runner is told which windows are open and which sequence the
// monitor shows, so the worker finds these fields up to date when it takes the command. Without a
// monitor the sequence field keeps its last value.
void DeskTimetableUi::switchTimetable(int mode)
{
    auto &runner = m_core.timetable().runner();
    runner.timetableWindowOpen = !m_timetableWindow.isNull();
    runner.monitorOpen = !m_monitor.isNull();
    if (m_monitor)
        runner.monitorSequenceField = m_monitor->sequence();
    // The command carries the mode and the button's present state, so callers set the button
    // first. Switching on by the button posts 1, 1; the emergency stop posts 1, 0; the restart
    // button posts 0 and whatever the timetable button shows.
    post(WorkerCommand{cmd::SwitchTimetable, mode, m_actions.action(kTimetableButton)->isChecked() ? 1 : 0});
}

// True means the id belongs to the timetable, even if nothing came of it, such as a load refused
// while running. False leaves the id to the caller.
bool DeskTimetableUi::handleCommand(int id)
{
    switch (id) {
    case kLoadTimetable:
        LoadTimetableFromMenu(QString());
        return true;
    case kTimetableButton:
        switchTimetable(1);
        return true;
    case kRestartButton:
        switchTimetable(0);
        return true;
    case kEmergencyStop:
        // Track power off now, whatever the station reported last, then the timetable off.
        m_actions.action(kPowerButton)->setChecked(false);
        // Both power calls go straight to the core and do not wait in the queue behind posted
        // commands, as the timetable switch below does.
        m_core.setPowerButtonState(false);
        m_core.switchStationPowerNow(buslink::BusLink::PowerRequest::Off);
        // Unchecked first, since switchTimetable posts the button's state: this is what turns the
        // command into "off".
        m_actions.action(kTimetableButton)->setChecked(false);
        switchTimetable(1);
        return true;
    case kMonitorButton:
        OpenSequenceMonitorWindow();
        return true;
    case kTimetableWindowEntry:
        OpenTimetableWindow();
        return true;
    case kFlagsWindowEntry:
        OpenFlagsWindow();
        return true;
    case kRunnableButton:
        ToggleRunnableSequencesPanel();
        return true;
    case kTimersWindowEntry:
        OpenTimersWindow();
        return true;
    case kDisplayEntryButton:
        OpenDisplayEntryWindow(false);
        return true;
    case kCountersWindowEntry:
        OpenCountersWindow();
        return true;
    default:
        if (id >= kFirstRecentTimetable && id <= kLastRecentTimetable && m_mainWindow) {
            const QString path = m_mainWindow->recentPath(id);
            // An empty path must not be passed on, because LoadTimetableFromMenu would take it as
            // a request to show the file requester. An empty recent slot still counts as handled.
            if (!path.isEmpty())
                LoadTimetableFromMenu(path);
            return true;
        }
        return false;
    }
}

// Only asks for the load. The outcome comes back from the worker as timetableLoaded or
// timetableNotOpened, and the path, the recent list and the titles follow then.
void DeskTimetableUi::LoadTimetableFromMenu(const QString &given)
{
    if (m_running) {
        QMessageBox::warning(m_mainWindow, qs(m_core.texts().uiText(kLoadTimetableTitleText)),
                             qs(m_core.texts().uiText(kLoadWhileRunningText)));
        return;
    }
    QString path = given;
    if (path.isEmpty()) {
        const auto &texts = m_core.texts();
        // The requester starts at the current timetable, or in the data folder's Fahrplan
        // directory while none has been loaded.
        QString preset = qs(m_core.timetablePath);
        if (preset.isEmpty())
            preset = qs(m_core.dataFolder() + "/Fahrplan/");
        path = common::ui::chooseFileName(m_mainWindow, false, qs(texts.uiText(440)), preset,
                                          fileFilter(texts.uiText(441)), texts.currentLanguage());
    }
    // No file was chosen: nothing is posted and the present timetable stays.
    if (path.isEmpty())
        return;
    WorkerCommand c{cmd::LoadTimetable};
    c.s2 = path.toStdString();
    post(c);
}

// ---------------------------------------------------------------- windows

void DeskTimetableUi::OpenSequenceMonitorWindow()
{
    // The same command opens and closes the monitor.
    if (m_monitor) {
        CloseSequenceMonitorWindow();
        return;
    }
    auto &runner = m_core.timetable().runner();
    // Starts with the sequence kept in the runner, which CloseSequenceMonitorWindow writes back,
    // so a reopened monitor shows the sequence it was closed on.
    m_monitor = new automation::SequenceMonitorWindow(m_core.texts(), qs(m_core.timetablePath), runner.titlesCopy(),
                                                      runner.monitorSequenceField.load(), m_mainWindow);
    common::ui::restoreWindowGeometry(m_monitor, m_core.generalPrefs().windows,
                                      automation::SequenceMonitorWindow::kWindowNumber);
    connect(m_monitor, &automation::SequenceMonitorWindow::sequenceChosen, this, [this](int s) {
        m_core.timetable().runner().monitorSequenceField = s;
        post(WorkerCommand{cmd::MonitorSequence, s});
    });
    connect(m_monitor, &automation::SequenceMonitorWindow::openTimetableWindow, this,
            &DeskTimetableUi::OpenTimetableWindow);
    connect(m_monitor, &automation::SequenceMonitorWindow::logSwitched, this, [this](bool on) {
        m_logOn = on;
        post(WorkerCommand{cmd::TimetableLog, on ? 1 : 0});
    });
    // The command takes the line before the sequence, the reverse of the signal's order.
    connect(m_monitor, &automation::SequenceMonitorWindow::programCounterSet, this,
            [this](int s, int line) { post(WorkerCommand{cmd::TimetableCounter, line, s}); });
    connect(m_monitor, &automation::SequenceMonitorWindow::closed, this, &DeskTimetableUi::CloseSequenceMonitorWindow);
    // The worker marks the monitor open when it takes the sequence, so the line it stands on
    // is shown once, after the choice.
    post(WorkerCommand{cmd::MonitorSequence, m_monitor->sequence(), 1});
    m_monitor->show();
    m_actions.action(kMonitorButton)->setChecked(true);
}

// Reached from the toolbar toggle and from the window's own closed signal. The open mark and the
// button are reset even if there is no window left.
void DeskTimetableUi::CloseSequenceMonitorWindow()
{
    auto &runner = m_core.timetable().runner();
    runner.monitorOpen = false;
    m_actions.action(kMonitorButton)->setChecked(false);
    if (!m_monitor)
        return;
    common::ui::StoreWindowGeometry(m_monitor, m_core.generalPrefs().windows,
                                    automation::SequenceMonitorWindow::kWindowNumber);
    runner.monitorSequenceField = m_monitor->sequence();
    // The last number tells the cases apart: 1 as the monitor opens, 2 as it closes, and none
    // given when just another sequence is chosen.
    post(WorkerCommand{cmd::MonitorSequence, m_monitor->sequence(), 2});
    // The timetable window is a child of the monitor if it was opened from there, so it is closed
    // first, while its closed handler can still store its place.
    if (m_timetableWindow)
        m_timetableWindow->close();
    auto *monitor = m_monitor.data();
    // Cleared and disconnected before close(), so that the closed signal cannot lead back into
    // this method and store or post everything a second time.
    m_monitor = nullptr;
    monitor->disconnect(this);
    monitor->close();
    // Without its check box the log has no switch: it ends with the window.
    if (m_logOn)
        post(WorkerCommand{cmd::TimetableLog, 0});
    m_logOn = false;
}

void DeskTimetableUi::OpenTimetableWindow()
{
    if (m_timetableWindow)
        return;
    auto &runner = m_core.timetable().runner();
    // Without a monitor the window starts at sequence 1 with no line chosen.
    const int sequence = m_monitor ? m_monitor->sequence() : 1;
    const int line = m_monitor ? m_monitor->selectedLine() : 0;
    QWidget *parent = m_monitor ? static_cast<QWidget *>(m_monitor) : m_mainWindow;
    m_timetableWindow = new automation::TimetableWindow(m_core.texts(), qs(m_core.timetablePath), sequence, line, parent);
    common::ui::restoreWindowGeometry(m_timetableWindow, m_core.generalPrefs().windows,
                                      automation::TimetableWindow::kWindowNumber);
    // Serves reading and writing alike: apply goes out as 1 or 0, followed by sequence, line and
    // field, with the value in s2. The worker's field view returns through fieldArrived.
    connect(m_timetableWindow, &automation::TimetableWindow::fieldRequested, this,
            [this](int s, int l, int field, bool apply, const QString &value) {
                WorkerCommand c{cmd::TimetableField, apply ? 1 : 0, s, l, field};
                c.s2 = value.toStdString();
                post(c);
            });
    connect(m_timetableWindow, &automation::TimetableWindow::closed, this, [this] {
        m_core.timetable().runner().timetableWindowOpen = false;
        if (m_timetableWindow)
            common::ui::StoreWindowGeometry(m_timetableWindow, m_core.generalPrefs().windows,
                                            automation::TimetableWindow::kWindowNumber);
    });
    runner.timetableWindowOpen = true;
    m_timetableWindow->show();
    if (line > 0)
        post(WorkerCommand{cmd::TimetableField, 0, sequence, line, 0});
}

void DeskTimetableUi::OpenFlagsWindow()
{
    if (m_flags)
        return;
    auto &runner = m_core.timetable().runner();
    // Open first: a flag the worker changes after the copy is taken comes as its own update.
    runner.flagsWindowOpen = true;
    // A change reported while the window is being built waits in the event queue until this method
    // has returned, and then finds m_flags set. A flag that is both in the copy and in a report is
    // just set to the same value twice.
    m_flags = new automation::FlagsWindow(m_core.texts(), runner.flagsCopy(), m_mainWindow);
    common::ui::restoreWindowGeometry(m_flags, m_core.generalPrefs().windows, automation::FlagsWindow::kWindowNumber);
    connect(m_flags, &automation::FlagsWindow::flagClicked, this,
            [this](int flag, bool set) { post(WorkerCommand{cmd::TimetableFlag, flag, set ? 1 : 0}); });
    connect(m_flags, &automation::FlagsWindow::closed, this, [this] {
        m_core.timetable().runner().flagsWindowOpen = false;
        if (m_flags)
            common::ui::StoreWindowGeometry(m_flags, m_core.generalPrefs().windows, automation::FlagsWindow::kWindowNumber);
    });
    runner.flagsWindowOpen = true;
    m_flags->show();
}

// Installed on the application, so it sees the events of all widgets, and it only listens: the
// event is passed on and the key still does its normal work.
bool DeskTimetableUi::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_mainWindow) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Keys typed in other top-level windows do not count. Qt's key code is the same with or
        // without Shift, so C and c both give 'A' + 2 = 'C'. A key press that travels up through
        // parent widgets passes here more than once, which only stores the same letter again.
        if (widget && widget->window() == m_mainWindow && key >= Qt::Key_A && key <= Qt::Key_Z)
            m_core.timetable().runner().setLastKey('A' + (key - Qt::Key_A));
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- worker side

void DeskTimetableUi::monitorRows(const std::vector<automation::TimetableHost::MonitorRow> &rows)
{
    // Like the other methods of this group it runs in the worker thread and must not touch a
    // widget or a window pointer; emitting is all it may do.
    Q_EMIT rowsArrived(rows);
}

void DeskTimetableUi::timetableButton(bool pressed) { Q_EMIT buttonArrived(pressed); }

void DeskTimetableUi::flagShown(int flag, bool set) { Q_EMIT flagArrived(flag, set); }

// The second text, the window title, is not used here.
void DeskTimetableUi::clockStatus(const std::string &statusText, const std::string &)
{
    Q_EMIT clockArrived(qs(statusText));
}

void DeskTimetableUi::timetableField(const automation::TimetableHost::FieldView &view) { Q_EMIT fieldArrived(view); }

void DeskTimetableUi::timetableLoaded(const std::string &path, const std::vector<std::string> &recent)
{
    Q_EMIT loadedArrived(qs(path), recent);
}

void DeskTimetableUi::timetableNotOpened(const std::string &text) { Q_EMIT notOpenedArrived(qs(text)); }

void DeskTimetableUi::locoNameWanted(int sequence, const std::vector<std::string> &names)
{
    Q_EMIT locoNameArrived(sequence, names);
}

void DeskTimetableUi::displayEntryWanted() { Q_EMIT displayEntryArrived(); }

void DeskTimetableUi::counterShown(int counter, int value) { Q_EMIT counterArrived(counter, value); }

void DeskTimetableUi::withdrawLocoNameWindow()
{
    if (!m_locoName)
        return;
    auto *window = m_locoName.data();
    // Forgotten and disconnected before withdraw(), so nothing the window emits while going away
    // can be posted as a loco name.
    m_locoName = nullptr;
    window->disconnect(this);
    window->withdraw();
}

void DeskTimetableUi::RenameSequenceLoco(int sequence, const std::vector<std::string> &names)
{
    // The worker asks only while no sequence waits for a name: a window still open is stale.
    withdrawLocoNameWindow();
    m_locoName = new automation::LocoNameWindow(sequence, names, m_core.texts(), m_mainWindow);
    // Qt deletes the window once it is closed, and the QPointer then becomes null by itself.
    m_locoName->setAttribute(Qt::WA_DeleteOnClose);
    // With Ctrl held the window comes up centred on the screen, else at its remembered place.
    if (!common::ui::ctrlWithInput())
        common::ui::restoreWindowGeometry(m_locoName, m_core.generalPrefs().windows,
                                          automation::LocoNameWindow::kWindowNumber);
    connect(m_locoName, &automation::LocoNameWindow::nameEntered, this, [this](int s, const QString &name) {
        if (m_locoName)
            common::ui::StoreWindowGeometry(m_locoName, m_core.generalPrefs().windows,
                                            automation::LocoNameWindow::kWindowNumber);
        // The sequence number travels with the name, so the worker can tell which sequence the
        // answer is for.
        WorkerCommand c{cmd::LocoNameEntered, s};
        c.s2 = name.toStdString();
        post(c);
    });
    m_locoName->show();
}

void DeskTimetableUi::ToggleRunnableSequencesPanel()
{
    // Closing is enough here: the closed handler below stores the place and releases the button.
    if (m_runnable) {
        m_runnable->close();
        return;
    }
    const auto &prefs = m_core.deskPrefs();
    // Sequences count from 1, so the array has one element more than there are sequences and
    // element 0 stays unused.
    std::array<bool, automation::kSequenceCount + 1> runnable{};
    for (int s = 1; s <= automation::kSequenceCount; ++s)
        runnable[size_t(s)] = prefs.runnableSequence[size_t(s)] != 0;
    const QString file = QFileInfo(qs(m_core.timetablePath)).fileName();
    m_runnable = new automation::RunnableSequencesWindow(
        m_core.texts(), file, runnable, m_core.timetable().runner().sequencesWithLineOne(), m_mainWindow);
    // With Ctrl held the panel comes up centred, else at its remembered place.
    if (!common::ui::ctrlWithInput())
        common::ui::restoreWindowGeometry(m_runnable, m_core.generalPrefs().windows,
                                          automation::RunnableSequencesWindow::kWindowNumber);
    connect(m_runnable, &automation::RunnableSequencesWindow::applied, this, [this](int boxes, bool ctrl) {
        // Bit s of boxes stands for sequence s and bit 0 is unused: boxes = 10, binary 1010, lets
        // sequences 1 and 3 run and sets all others to 0. The shift requires kSequenceCount to
        // stay below the number of bits in an int.
        for (int s = 1; s <= automation::kSequenceCount; ++s)
            m_core.deskPrefs().runnableSequence[size_t(s)] = uint8_t((boxes >> s) & 1);
        // The worker gets the same mask as the preferences, so the running timetable and the next
        // start agree.
        WorkerCommand c{cmd::RunnableSequences, boxes};
        c.ctrl = ctrl;
        post(c);
    });
    connect(m_runnable, &automation::RunnableSequencesWindow::closed, this, [this] {
        if (m_runnable)
            common::ui::StoreWindowGeometry(m_runnable, m_core.generalPrefs().windows,
                                            automation::RunnableSequencesWindow::kWindowNumber);
        if (QAction *a = m_actions.action(kRunnableButton))
            a->setChecked(false);
    });
    m_runnable->show();
    if (QAction *a = m_actions.action(kRunnableButton))
        a->setChecked(true);
}

void DeskTimetableUi::OpenTimersWindow()
{
    if (m_timers)
        return;
    m_timers = new automation::TimersWindow(m_core.texts(), m_mainWindow);
    connect(m_timers, &automation::TimersWindow::timerClicked, this,
            [this](int timer) { post(WorkerCommand{cmd::ExpireTimer, timer}); });
    m_timers->show();
}

void DeskTimetableUi::OpenDisplayEntryWindow(bool force)
{
    QAction *button = m_actions.action(kDisplayEntryButton);
    // Set before the test for an open window: if the operator already has one open, it is only
    // raised, and the next entry in it answers the waiting line.
    if (force)
        m_entryPending = true;
    // The button has already changed when the command arrives, so unchecked means close. If a line
    // is waiting, the closed handler then cancels its entry.
    if (!force && !button->isChecked()) {
        if (m_entry)
            m_entry->close();
        return;
    }
    // Changes something only in the forced case, where no click has checked the button.
    button->setChecked(true);
    // A closed window lives on until its deletion; a line that asks meanwhile gets a new one.
    if (m_entry && m_entry->isVisible()) {
        m_entry->raise();
        return;
    }
    m_entry = new automation::DisplayEntryWindow(m_core.texts(), m_mainWindow);
    // At its remembered place, in its own size.
    const QSize size = m_entry->size();
    common::ui::restoreWindowGeometry(m_entry, m_core.generalPrefs().windows,
                                      automation::DisplayEntryWindow::kWindowNumber);
    m_entry->resize(size);
    connect(m_entry, &automation::DisplayEntryWindow::entered, this,
            [this](int number, const QString &name, const QString &value) {
                // The answer to a waiting line closes the window; the operator's own entry keeps it.
                const bool answer = m_entryPending;
                // Cleared before the window closes. Otherwise the closed handler would take the
                // line as still waiting and post a cancel after the answer.
                m_entryPending = false;
                // The numbers are entered or cancelled, the entry's number, and whether a line
                // waits: an answer with number 5 posts 1, 5, 1, the operator's own entry 1, 5, 0,
                // and the cancel below 0, 0, 1.
                WorkerCommand c{cmd::DisplayEntry, 1, number, answer ? 1 : 0};
                c.s1 = name.toStdString();
                c.s2 = value.toStdString();
                post(c);
                if (answer && m_entry)
                    m_entry->close();
            });
    connect(m_entry, &automation::DisplayEntryWindow::closed, this, [this] {
        if (m_entry)
            common::ui::StoreWindowGeometry(m_entry, m_core.generalPrefs().windows,
                                            automation::DisplayEntryWindow::kWindowNumber);
        m_actions.action(kDisplayEntryButton)->setChecked(false);
        // Closed in any way while a line waits: the entry is cancelled, so the line goes on.
        if (m_entryPending)
            post(WorkerCommand{cmd::DisplayEntry, 0, 0, 1});
        m_entryPending = false;
    });
    m_entry->show();
}

void DeskTimetableUi::OpenCountersWindow()
{
    auto &runner = m_core.timetable().runner();
    if (m_counters) {
        // The closed handler resets countersWindowOpen in the runner.
        m_counters->close();
        return;
    }
    m_counters = new automation::CountersWindow(m_core.texts(), m_mainWindow);
    // Always centred, since this window's place is not stored when it closes.
    common::ui::centreOnScreen(m_counters);
    connect(m_counters, &automation::CountersWindow::closed, this,
            [this] { m_core.timetable().runner().countersWindowOpen = false; });
    // Called once m_counters is set, so the counter reports that follow have a window to go to.
    runner.countersWindowOpened();
    m_counters->show();
}

} // namespace opsdesk
