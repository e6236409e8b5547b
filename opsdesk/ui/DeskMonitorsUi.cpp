/*
 * Opens and closes the desk's monitor windows and carries data between them and the core. Data
 * from the core's monitors comes through the bridge, whose signals are handed to whichever window
 * is open; clicks and edits that concern the bus go the other way as commands posted to the
 * worker. A window is created when asked for, deletes itself on closing, and has its pointer
 * cleared by its closed handler, so a null pointer means closed. That handler also undoes what
 * opening switched on, however the window was closed. shutDown() notes whether the SX monitor was
 * open, and reopenAtStart() reads that note.
 */
#include "DeskMonitorsUi.h"
#include "common/ui/InputModifiers.h"

#include "common/ui/WindowHelpers.h"
#include "common/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace opsdesk {

namespace {
// These four are toolbar buttons, whose pressed state follows their window through setButton().
// The two items below are menu entries without such a state.
constexpr int kBusLogButton = 64, kBusMonitorButton = 65, kSxMonitorButton = 14, kClockButton = 425;
constexpr int kAddressMonitorItem = 85, kObjectProtocolItem = 587;
// Desk window flags of the bus log and the bus monitor.
constexpr size_t kBusLogFlag = 7, kBusMonitorFlag = 8;

// The highest index of a table, used as the upper limit for a typed number: 5 entries give 4. An
// empty table gives 0, not -1.
int highest(size_t tableSize) { return tableSize > 0 ? int(tableSize) - 1 : 0; }
} // namespace

DeskMonitorsUi::DeskMonitorsUi(DeskCore &core, DeskActions &actions) : m_core(core), m_actions(actions)
{
    // From here on the monitors report to the bridge. Their signals can arrive when the window
    // concerned is closed, so each handler below tests its pointer first.
    core.monitors().setSink(&m_bridge);
    // The default way to show a message. The box belongs to the address monitor while that is
    // open, otherwise to the main window.
    showMessage = [this](const QString &title, const QString &message) {
        QMessageBox::warning(m_addressMonitor ? static_cast<QWidget *>(m_addressMonitor) : m_main, title, message);
    };
    connect(&m_bridge, &MonitorBridge::busLogReady, this, &DeskMonitorsUi::takeBusLog);
    connect(&m_bridge, &MonitorBridge::busMonitorLineShown, this,
            [this](int line, const QByteArray &values, const QString &status) {
                if (m_busMonitor)
                    m_busMonitor->showLine(line, values, status);
            });
    connect(&m_bridge, &MonitorBridge::addressMonitorRowArrived, this, [this](const QString &row) {
        if (m_addressMonitor)
            m_addressMonitor->insertRow(row);
    });
    connect(&m_bridge, &MonitorBridge::sxBit, this, [this](int gadget, bool set) {
        if (m_sxMonitor)
            m_sxMonitor->setBit(gadget, set);
    });
    connect(&m_bridge, &MonitorBridge::sxBits, this, [this](int row, int value) {
        if (m_sxMonitor)
            m_sxMonitor->setBits(row, value);
    });
    connect(&m_bridge, &MonitorBridge::sxSwitch, this, [this](int row, bool on) {
        if (m_sxMonitor)
            m_sxMonitor->setSwitch(row, on);
    });
    connect(&m_bridge, &MonitorBridge::clockTimeArrived, this, [this](int hour, int minute, int second) {
        if (m_clock)
            m_clock->showTime({hour, minute, second}, true);
    });
    // Many lines can arrive in one turn: the list takes them once, after the burst.
    connect(&m_bridge, &MonitorBridge::objectProtocolRowsChanged, this, [this] {
        // The rows are read when this call runs, not when the signal was sent, so the window gets
        // the list as it stands by then.
        if (m_protocol)
            m_protocol->showRows(m_core.monitors().objectProtocol().rows());
    }, Qt::QueuedConnection);
}

DeskMonitorsUi::~DeskMonitorsUi()
{
    // The bridge is a member and goes with this object; the core lives on and must not keep
    // reporting to it.
    m_core.monitors().setSink(nullptr);
}

void DeskMonitorsUi::addKeys(DeskKeys &keys)
{
    // The actions capture this object, so it has to outlive the key table's use of them. Ctrl+D
    // opens and closes the address monitor, whereas its menu item opens it or brings it to the
    // front.
    keys.add(QKeySequence(Qt::CTRL | Qt::Key_D), [this] {
        if (m_addressMonitor)
            SetAddressMonitor(false);
        else
            OpenAddressMonitorWindow(false);
    });
    keys.add(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OpenObjectProtocolWindow(); });
}

bool DeskMonitorsUi::handleCommand(int id)
{
    // False tells the caller that the id belongs to none of these windows. For the bus log and the
    // bus monitor, Ctrl held with the command centres the window as it opens.
    switch (id) {
    case kBusLogButton:
        ToggleBusLogWindow(common::ui::ctrlWithInput());
        return true;
    case kBusMonitorButton:
        ToggleBusMonitorWindow(common::ui::ctrlWithInput());
        return true;
    case kSxMonitorButton:
        OpenSxMonitorWindow();
        return true;
    case kClockButton:
        ToggleClockWindow();
        return true;
    case kAddressMonitorItem:
        OpenAddressMonitorWindow(false);
        return true;
    case kObjectProtocolItem:
        OpenObjectProtocolWindow();
        return true;
    default:
        return false;
    }
}

void DeskMonitorsUi::place(QWidget *window, int number, bool centred)
{
    // The stored geometry comes first because centring needs the final size. On a screen 1920 wide
    // that starts at 0, a window 660 wide is moved to x = (1920 - 660) / 2 = 630.
    common::ui::restoreWindowGeometry(window, m_core.generalPrefs().windows, number);
    if (centred) {
        const common::ScreenRect screen = common::ui::primaryScreenRect();
        window->move(screen.x + (screen.width - window->width()) / 2, screen.y + (screen.height - window->height()) / 2);
    }
}

void DeskMonitorsUi::store(QWidget *window, int number)
{
    common::ui::StoreWindowGeometry(window, m_core.generalPrefs().windows, number);
}

void DeskMonitorsUi::setButton(int id, bool pressed)
{
    if (QAction *a = m_actions.action(id))
        a->setChecked(pressed);
}

// ---------------------------------------------------------------- bus monitor

void DeskMonitorsUi::ToggleBusMonitorWindow(bool centred)
{
    // The button works as a toggle: with the window open, the call only closes it, and the closed
    // handler does the rest.
    if (m_busMonitor) {
        CloseBusMonitorWindow();
        return;
    }
    // Paired with the PowerAllOff that the closed handler posts. A new way of closing the window
    // must still lead through closed(), or the pair is broken.
    m_core.post(WorkerCommand{cmd::PowerAllOn});
    buslink::BusLink &link = m_core.link();
    // The port is looked up when the window asks for it. The function holds a reference to the
    // core's link, so the link must outlive the window.
    m_busMonitor = new BusMonitorWindow(m_core.texts(), m_core.clock(),
                                        [&link](int line) { return int(link.busLine(line).comPort); }, m_main);
    m_busMonitor->setAttribute(Qt::WA_DeleteOnClose);
    common::ui::closeOnEscape(m_busMonitor);
    place(m_busMonitor, BusMonitorWindow::kWindowNumber, centred);
    connect(m_busMonitor, &BusMonitorWindow::lineChosen, this,
            [this](int line) { m_core.post(WorkerCommand{DeskMonitors::kBusMonitorLine, line}); });
    // A click on a bit writes the byte on the bus as the interlocking lets the operator write
    // it: the left button inverts the bit of the byte the bus holds, the right one writes 255
    // (with Ctrl) or 0. Shift held at the click counts as for a click on the diagram.
    connect(m_busMonitor, &BusMonitorWindow::bitClicked, this,
            [this, &link](int line, int address, int bit, bool right, bool ctrl, bool shift) {
                // With 0x05 on the bus, a left click on bit 1 gives 0x05 ^ 0x02 = 0x07, and a
                // click on the same bit of 0x07 gives 0x05 again. The right button ignores which
                // bit was hit and replaces the whole byte.
                const int value = right ? (ctrl ? 255 : 0) : ((link.image().get(line, address) ^ (1 << bit)) & 0xFF);
                WorkerCommand command{DeskMonitors::kBusMonitorWrite, line, address, value};
                command.shift = shift;
                m_core.post(command);
            });
    connect(m_busMonitor, &BusMonitorWindow::closed, this, [this] {
        m_core.post(WorkerCommand{cmd::PowerAllOff});
        // The geometry has to be stored while the pointer is still set; the pointer is cleared
        // last. The window object itself is deleted by Qt, as WA_DeleteOnClose asks.
        store(m_busMonitor, BusMonitorWindow::kWindowNumber);
        setButton(kBusMonitorButton, false);
        m_core.deskPrefs().windowFlags[kBusMonitorFlag] = 0;
        m_busMonitor = nullptr;
    });
    m_core.post(WorkerCommand{DeskMonitors::kBusMonitorLine, 0});
    m_busMonitor->show();
    setButton(kBusMonitorButton, true);
    m_core.deskPrefs().windowFlags[kBusMonitorFlag] = 1;
}

void DeskMonitorsUi::CloseBusMonitorWindow()
{
    if (m_busMonitor)
        m_busMonitor->close();
}

void DeskMonitorsUi::showBusChange(const buslink::BusChange &change)
{
    // Changes that arrive while the window is closed are simply passed over.
    if (m_busMonitor)
        m_busMonitor->showBusChange(change);
}

void DeskMonitorsUi::busChangesDropped(uint64_t) {}

// ---------------------------------------------------------------- bus log

void DeskMonitorsUi::ToggleBusLogWindow(bool centred)
{
    if (m_busLog) {
        CloseBusLogWindow();
        return;
    }
    m_busLog = new BusLogWindow(m_core.texts(), m_core.monitors().busLog(), m_main);
    m_busLog->setAttribute(Qt::WA_DeleteOnClose);
    common::ui::closeOnEscape(m_busLog);
    m_busLog->resize(660, 400);
    place(m_busLog, BusLogWindow::kWindowNumber, centred);
    // Of a stored size only the height counts: a window stored as 900 x 500 opens as 660 x 500.
    // The 400 set above is the height when nothing is restored.
    m_busLog->resize(660, m_busLog->height());
    connect(m_busLog, &BusLogWindow::closed, this, [this] {
        m_core.monitors().busLog().setOpen(false);
        store(m_busLog, BusLogWindow::kWindowNumber);
        setButton(kBusLogButton, false);
        m_core.deskPrefs().windowFlags[kBusLogFlag] = 0;
        m_busLog = nullptr;
    });
    // The log is told that its window is open only after the window exists and its closed handler
    // is connected, so this state is taken back however the window closes.
    m_core.monitors().busLog().setOpen(true);
    m_busLog->show();
    setButton(kBusLogButton, true);
    m_core.deskPrefs().windowFlags[kBusLogFlag] = 1;
}

void DeskMonitorsUi::CloseBusLogWindow()
{
    if (m_busLog)
        m_busLog->close();
}

void DeskMonitorsUi::takeBusLog()
{
    // No entries are passed along: the window was given the log itself when it was created and is
    // only told that something waits there.
    if (m_busLog)
        m_busLog->entriesWaiting();
}

// ---------------------------------------------------------------- address monitor

void DeskMonitorsUi::OpenAddressMonitorWindow(bool centred)
{
    // An open window is brought to the front, not closed. Closing by key goes through
    // SetAddressMonitor(false).
    if (m_addressMonitor) {
        m_addressMonitor->raise();
        return;
    }
    AddressMonitor &monitor = m_core.monitors().addressMonitor();
    // Port and address come from the monitor, which outlives the window, so a reopened window
    // starts with the monitor's present choice.
    m_addressMonitor = new AddressMonitorWindow(m_core.texts(), monitor.portIndex(), monitor.address(), m_main);
    m_addressMonitor->setAttribute(Qt::WA_DeleteOnClose);
    place(m_addressMonitor, AddressMonitorWindow::kWindowNumber, centred);
    auto uiText = [this](int n) { return m_core.texts().uiText(n); };
    // An empty row and a header row mark where a choice of address begins. SetAddressMonitor()
    // adds the same pair after each accepted change.
    m_addressMonitor->insertRow(QString());
    m_addressMonitor->insertRow(QString::fromStdString(monitor.headerRow(uiText)));
    connect(m_addressMonitor, &AddressMonitorWindow::setClicked, this, [this] { SetAddressMonitor(true); });
    connect(m_addressMonitor, &AddressMonitorWindow::closed, this, [this] {
        m_core.monitors().addressMonitor().setOpen(false);
        store(m_addressMonitor, AddressMonitorWindow::kWindowNumber);
        m_addressMonitor = nullptr;
    });
    monitor.setOpen(true);
    m_addressMonitor->show();
}

// With false the window is closed; with true the port and address entered in it are handed to the
// monitor. Without an open window there are no fields to read, so nothing happens.
void DeskMonitorsUi::SetAddressMonitor(bool set)
{
    if (!m_addressMonitor)
        return;
    if (!set) {
        m_addressMonitor->close();
        return;
    }
    AddressMonitor &monitor = m_core.monitors().addressMonitor();
    // When the monitor refuses the entry, a message appears and no header row is added. The window
    // stays open, so the entry can be corrected.
    if (!monitor.set(m_addressMonitor->portList()->currentIndex(), m_addressMonitor->addressField()->text().toStdString())) {
        showMessage(text(468), text(469));
        return;
    }
    m_addressMonitor->insertRow(QString());
    m_addressMonitor->insertRow(
        QString::fromStdString(monitor.headerRow([this](int n) { return m_core.texts().uiText(n); })));
}

// ---------------------------------------------------------------- SX monitor

void DeskMonitorsUi::OpenSxMonitorWindow()
{
    // The button works as a toggle here too. Closing this way also withdraws the address
    // assignments of the rows, unlike the closing at shut-down.
    if (m_sxMonitor) {
        CloseSxMonitorWindow(true);
        return;
    }
    DeskMonitors &monitors = m_core.monitors();
    m_sxMonitor = new SxMonitorWindow(m_core.texts(), m_main);
    m_sxMonitor->setAttribute(Qt::WA_DeleteOnClose);
    common::ui::closeOnEscape(m_sxMonitor);
    place(m_sxMonitor, SxMonitorWindow::kWindowNumber, false);
    connect(m_sxMonitor, &SxMonitorWindow::bitClicked, this, [this](int gadget, int row, bool checked) {
        WorkerCommand command{DeskMonitors::kWriteSxBit, gadget, row, checked ? 1 : 0};
        // Shift is read now, at the click, and travels with the command, because the worker
        // handles it later.
        command.shift = common::ui::shiftWithInput();
        m_core.post(command);
    });
    connect(m_sxMonitor, &SxMonitorWindow::rowEdited, this, [this](int row, const QString &line, const QString &address) {
        // The texts are only trimmed here and go to the worker as typed, so a line or address that
        // is not a number is not caught at this point.
        WorkerCommand c{DeskMonitors::kCheckSxRow, row};
        c.s1 = line.trimmed().toStdString();
        c.s2 = address.trimmed().toStdString();
        m_core.post(c);
    });
    connect(m_sxMonitor, &SxMonitorWindow::rowSwitched, this,
            [this](int row, bool on, const QString &line, const QString &address) {
                WorkerCommand c{DeskMonitors::kSwitchSxRow, row, on ? 1 : 0};
                c.s1 = line.trimmed().toStdString();
                c.s2 = address.trimmed().toStdString();
                m_core.post(c);
            });
    connect(m_sxMonitor, &SxMonitorWindow::closed, this, [this] {
        DeskMonitors &monitors = m_core.monitors();
        store(m_sxMonitor, SxMonitorWindow::kWindowNumber);
        monitors.setSxMonitorOpen(false);
        m_sxMonitor = nullptr;
        // True only while CloseSxMonitorWindow(false) runs, at shut-down: the assignments then
        // stay and the button is left alone. Closing with Escape comes past this line and
        // withdraws them.
        if (m_closingSx)
            return;
        setButton(kSxMonitorButton, false);
        // The counterpart of the loop at opening: each row that is on had one assignment for each
        // of its eight bits, and they are removed with the same kind, row, line, address and bit.
        for (int row = 1; row <= SxMonitorWindow::kRows; ++row) {
            const DeskMonitors::SxRow r = monitors.sxRow(row);
            if (r.on)
                for (int bit = 0; bit < 8; ++bit)
                    m_core.post(WorkerCommand{cmd::RemoveAddressAssignment, DeskMonitors::kSxMonitorKind, row, r.busLine, r.address, bit});
        }
    });
    monitors.setSxMonitorOpen(true);
    m_sxMonitor->show();
    for (int row = 1; row <= SxMonitorWindow::kRows; ++row) {
        const DeskMonitors::SxRow r = monitors.sxRow(row);
        m_sxMonitor->showRow(row, r);
        if (r.busLine >= 0 && r.busLine <= 8 && r.address >= 0 && r.address <= 111)
            m_sxMonitor->setBits(row, m_core.link().image().get(r.busLine, r.address));
        // A row that is off still shows its entry and present bits, but it gets no assignments.
        if (!r.on)
            continue;
        for (int bit = 0; bit < 8; ++bit)
            m_core.post(WorkerCommand{cmd::AddAddressAssignment, DeskMonitors::kSxMonitorKind, row, r.busLine, r.address, bit});
        m_sxMonitor->setSwitch(row, true);
    }
    setButton(kSxMonitorButton, true);
}

void DeskMonitorsUi::CloseSxMonitorWindow(bool forget)
{
    if (!m_sxMonitor)
        return;
    // The flag is how the closed handler learns the kind of closing, and it is up only during
    // close(). The handler therefore has to run within that call; a queued connection would find
    // the flag already reset.
    m_closingSx = !forget;
    m_sxMonitor->close();
    m_closingSx = false;
}

void DeskMonitorsUi::reopenAtStart()
{
    // Opening the window also posts the assignments for the rows that are on, so the worker has to
    // be able to take commands by then.
    if (m_core.deskPrefs().monitorOpen != 0)
        OpenSxMonitorWindow();
}

// ---------------------------------------------------------------- clock

void DeskMonitorsUi::ToggleClockWindow()
{
    if (m_clock) {
        m_clock->close();
        return;
    }
    m_clock = new ClockWindow(m_core.texts(), m_main);
    m_clock->setAttribute(Qt::WA_DeleteOnClose);
    common::ui::closeOnEscape(m_clock);
    place(m_clock, ClockWindow::kWindowNumber, false);
    // As with the other windows, closing undoes the opening: the monitors learn that no clock is
    // shown, the place is stored and the button released.
    connect(m_clock, &ClockWindow::closed, this, [this] {
        m_core.monitors().setClockOpen(false);
        store(m_clock, ClockWindow::kWindowNumber);
        setButton(kClockButton, false);
        m_clock = nullptr;
    });
    m_core.monitors().setClockOpen(true);
    m_clock->show();
    setButton(kClockButton, true);
}

// ---------------------------------------------------------------- object protocol

void DeskMonitorsUi::OpenObjectProtocolWindow()
{
    if (m_protocol) {
        m_protocol->raise();
        return;
    }
    m_protocol = new ObjectProtocolWindow(m_core.texts(), m_main);
    m_protocol->setAttribute(Qt::WA_DeleteOnClose);
    common::ui::closeOnEscape(m_protocol);
    // This window's place is not stored, so it opens over the middle of the main window each time.
    // With that middle at (800, 500) and a size of 400 x 300, whose own centre is (199, 149), its
    // corner goes to (601, 351).
    if (m_main)
        m_protocol->move(m_main->geometry().center() - m_protocol->rect().center());
    connect(m_protocol, &ObjectProtocolWindow::choiceWanted, this, &DeskMonitorsUi::chooseLoggedObject);
    connect(m_protocol, &ObjectProtocolWindow::fileSwitched, this, [this](bool on) {
        // If the protocol does not accept the switch, the button goes back to off, so it does not
        // show a file that is not being written.
        if (!m_core.monitors().objectProtocol().switchFile(on) && m_protocol)
            m_protocol->fileSwitch()->setChecked(false);
    });
    connect(m_protocol, &ObjectProtocolWindow::closed, this, [this] {
        // The protocol runs only as long as its window: closing it stops the recording too.
        m_core.monitors().objectProtocol().stop();
        m_protocol = nullptr;
    });
    m_protocol->showRows(m_core.monitors().objectProtocol().rows());
    m_protocol->show();
}

void DeskMonitorsUi::CloseObjectProtocolWindow()
{
    if (m_protocol)
        m_protocol->close();
}

void DeskMonitorsUi::chooseLoggedObject()
{
    if (!m_protocol)
        return;
    const diagram::Layout &layout = m_core.layout();
    // The limits are taken from the layout at each choice, so numbers are checked against the
    // layout loaded now. A loco is checked by looking up its name.
    ObjectProtocol::Limits limits{highest(layout.blocks.size()), highest(layout.signals.size()),
                                  highest(layout.turnouts.size()),
                                  [this](const std::string &name) { return m_core.locos().find(name) != nullptr; }};
    // The position in the list is used directly as the kind, so the list's order must match the
    // Kind values. No selection gives -1, which becomes NoKind.
    const int kind = m_protocol->kindList()->currentIndex();
    const ObjectProtocol::Choice choice = m_core.monitors().objectProtocol().choose(
        kind >= 0 ? ObjectProtocol::Kind(kind) : ObjectProtocol::NoKind,
        m_protocol->numberField()->text().trimmed().toStdString(), m_protocol->watchToggle()->isChecked(), limits);
    // A choice can end the watching or close the file by itself; the two switches are then
    // released to match.
    if (choice.toggleReleased)
        m_protocol->watchToggle()->setChecked(false);
    if (choice.fileClosed)
        m_protocol->fileSwitch()->setChecked(false);
}

// ---------------------------------------------------------------- shut-down

void DeskMonitorsUi::shutDown()
{
    // Noted before the window is closed, because closing clears the pointer and the note would
    // then say 0 in every case.
    m_core.deskPrefs().monitorOpen = m_sxMonitor ? 1 : 0;
    CloseSxMonitorWindow(false);
    m_core.monitors().objectProtocol().stop();
}

} // namespace opsdesk
