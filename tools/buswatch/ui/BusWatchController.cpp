/*
 * Joins the monitor's windows to the link with the station. The link reports through LinkBridge
 * signals; imageChanged then takes a copy of the shared state and redraws what differs, while
 * linkMessage handles events and errors. User actions travel the other way, as bus requests or
 * panel commands handed to m_gate. A housekeeping timer covers what must happen without a new
 * frame, such as fading highlights and pending requests. start() has to run before the other
 * actions, and exit() ends everything in a fixed order.
 */
#include "BusWatchController.h"
#include "common/ui/QtStrings.h"

#include "buslink/StationAddresses.h"
#include "common/GeneralPreferences.h"
#include "common/LanguageTexts.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/QtLanguage.h"
#include "common/ui/WindowPlacement.h"
#include "platform/ProgramStarter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>

#include <cstdio>

namespace buswatch {

namespace {
constexpr int kHousekeepingMs = 100;
constexpr int kRestartPauseMs = 100;
const char *const kVersion = "Beta 0.39";

using common::ui::qs;
} // namespace

BusWatchController::BusWatchController(platform::DataFolder folder, platform::Clock &clock, Options options)
    : m_folder(std::move(folder)), m_clock(clock), m_options(std::move(options))
{
    // The monitor speaks German: Qt's own buttons and dialogs too.
    common::ui::useQtLanguage(common::LanguageGerman);
    // Defaults fill only the options the caller left empty, so dialogs and serial ports can be
    // replaced from outside.
    if (!m_options.portFactory)
        m_options.portFactory = [] { return std::make_unique<platform::PosixSerialPort>(); };
    if (!m_options.message)
        m_options.message = [this](const QString &title, const QString &text) {
            // The window is looked up when the message appears; it does not exist yet while this
            // lambda is made.
            QMessageBox::information(m_window.get(), title, text);
        };
    if (!m_options.ask)
        m_options.ask = [this](const QString &title, const QString &text) {
            return QMessageBox::question(m_window.get(), title, text) == QMessageBox::Yes;
        };
    if (!m_options.linkMessage)
        m_options.linkMessage = [this](const QString &title, const QString &text) { showLinkMessage(title, text); };
}

// After a normal exit() the link is already gone and this does nothing; otherwise it ends the link
// before the members it works with are destroyed.
BusWatchController::~BusWatchController()
{
    stopLink();
}

QString BusWatchController::baseTitle() const
{
    return QStringLiteral("   NORVAK   SX-Bus Monitor für ORBA") + QString(20, QLatin1Char(' ')) +
           QStringLiteral("Version: ") + QLatin1String(kVersion);
}

QString BusWatchController::portText() const
{
    return QStringLiteral("Com%1:230400,n,8,1").arg(m_port);
}

// Loads the preferences, builds and connects the windows, draws the empty grids and only then
// starts the link, so that its first signals find their receivers and something to draw on.
bool BusWatchController::start()
{
    m_prefs = LoadBusMonitorPreferences(m_folder.filePath(std::string(kPreferencesFileName)));
    common::GeneralPreferences general;
    common::LoadGeneralPreferences(general, m_folder.filePath(std::string(common::kGeneralPreferencesFileName)),
                                   common::ui::primaryScreenRect());
    m_devices = comDeviceMapOf(general, m_folder.path());
    m_port = m_prefs.comPort;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // An explicit option wins; otherwise a screen of 120 dots per inch or more gets the large
    // layout, and no screen at all gets the small one.
    m_geometry.large = m_options.large.value_or(screen && screen->logicalDotsPerInchX() >= 120);

    m_window = std::make_unique<BusWatchWindow>(m_geometry);
    const QFont font(QStringLiteral("Arial"), 9);
    m_window->setFont(font);
    m_window->setWindowTitle(baseTitle() + QStringLiteral(",    ORBA: "));
    m_window->move(m_prefs.xPos, m_prefs.yPos);
    PanelServices services{m_options.message, m_options.linkMessage, m_options.ask, [this](int ms) { pump(ms); }};
    m_loco = std::make_unique<LocoWindow>(m_state, m_gate, m_clock, services, m_geometry.large, m_window.get());
    m_loco->setFont(font);

    connect(m_window.get(), &BusWatchWindow::portChosen, this, &BusWatchController::choosePort);
    connect(m_window.get(), &BusWatchWindow::closeRequested, this, &BusWatchController::exit);
    // The position is only remembered here; exit() writes it to the file.
    connect(m_window.get(), &BusWatchWindow::moved, this, [this] {
        m_prefs.xPos = m_window->x();
        m_prefs.yPos = m_window->y();
    });
    connect(m_window->searchButton(), &QPushButton::clicked, this, &BusWatchController::searchStation);
    connect(m_window->formatButton(), &QPushButton::clicked, this, &BusWatchController::runFormatChain);
    // 255 stands for no particular slot, as in slotTableDoubleClicked.
    connect(m_window->locoButton(), &QPushButton::clicked, this, [this] { m_loco->toggleFor(255); });
    connect(m_window->powerButton(), &QPushButton::clicked, this, &BusWatchController::switchPower);
    connect(m_loco.get(), &LocoWindow::powerClicked, this, &BusWatchController::switchPower);
    for (int bus = 0; bus < 2; ++bus) {
        BusImageView *view = m_window->busView(bus);
        connect(view, &BusImageView::clicked, this, [this, bus](int x, int y) { gridClicked(bus, x, y); });
        connect(view, &BusImageView::doubleClicked, this,
                [this, bus](int x, int y) { slotTableDoubleClicked(bus, x, y); });
    }
    connect(&m_bridge, &LinkBridge::linkMessage, this, &BusWatchController::linkMessage);
    connect(&m_bridge, &LinkBridge::imageChanged, this, &BusWatchController::imageChanged);
    // Only stored; housekeeping puts it into the window title.
    connect(&m_bridge, &LinkBridge::identity, this, [this](const QString &text) { m_identity = text; });
    // Enter registers the panel's loco while the loco window is open, from either window.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), m_window.get()), &QShortcut::activated, this, [this] {
            if (m_loco->isVisible())
                m_loco->registerButton()->click();
        });
    connect(&m_housekeeping, &QTimer::timeout, this, &BusWatchController::housekeeping);

    m_window->busView(0)->drawStartState(true);
    m_window->busView(1)->drawStartState(false);
    m_window->showPort(m_port);
    m_window->show();
    startLink(m_port);
    m_housekeeping.start(kHousekeepingMs);
    return true;
}

void BusWatchController::startLink(int port)
{
    // Forgets the frame size of the last connection, so that no slot count is taken from it before
    // a new frame has arrived.
    m_state.frameLength = 0;
    m_link = std::make_unique<BusMonitorLink>(m_state, m_clock, m_options.portFactory(), m_devices ? m_devices(port) : "",
                                              m_bridge, m_options.answerTimeoutMs);
    m_link->start();
}

// May be called repeatedly; without a link it returns at once.
void BusWatchController::stopLink()
{
    if (!m_link)
        return;
    m_link->stop();
    m_link.reset();
}

void BusWatchController::restartLink(int port)
{
    // The link must have stopped before the panel table is cleared, or it could still work with
    // the old entries.
    stopLink();
    m_state.clearPanelTable();
    if (m_loco)
        m_loco->clearAddress();
    // Blocks the GUI thread for the pause between closing and reopening the port.
    QThread::msleep(kRestartPauseMs);
    startLink(port);
}

void BusWatchController::choosePort(int port)
{
    // Choosing the current port again is ignored only while its link runs. After a failed search
    // the link is stopped, and the same choice starts it again.
    if (port == m_port && linkRunning())
        return;
    m_port = port;
    m_prefs.comPort = port;
    restartLink(port);
}

void BusWatchController::searchStation()
{
    // The search opens the serial ports itself, so the link has to let go of its own first.
    stopLink();
    m_state.clearPanelTable();
    m_loco->clearAddress();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int found = SearchStationPort(m_options.portFactory, m_devices, m_clock);
    QApplication::restoreOverrideCursor();
    if (found == 0) {
        // The link stays stopped: the status line must not go on saying it is fine.
        linkMessage(CodeNoAnswer, 0);
        m_options.message(QStringLiteral("ORBA ComPort suchen"),
                          QStringLiteral("Keine Verbindung zur ORBA Zentrale gefunden!    "));
        return;
    }
    m_port = found;
    m_prefs.comPort = found;
    QThread::msleep(kRestartPauseMs);
    startLink(found);
    m_window->showPort(found);
}

void BusWatchController::imageChanged()
{
    // One copy serves the whole pass, so grid, power button and slot tables show the same state
    // even if a new frame arrives meanwhile.
    const ImageBytes image = m_state.image();
    const int64_t now = m_clock.nowMs();
    for (const CellUpdate &cell : m_display.takeGridChanges(image, now))
        m_window->busView(cell.bus)->drawValue(cell.address, cell.value, cell.highlighted);
    const bool power = image[kPowerOffset] != 0;
    m_window->setPowerPressed(power);
    m_loco->setPowerPressed(power);
    if (image[kSystemFormatOffset] != m_lastFormatByte) {
        m_lastFormatByte = image[kSystemFormatOffset];
        // The low four bits select the format: a byte of 0x2B gives 11, the format with SX1, SX2,
        // DCC and Motorola.
        const SystemFormatInfo info = systemFormatInfo(m_lastFormatByte & 0x0F);
        m_window->setFormatText(QString::fromUtf8(info.shortText));
        m_formatStatus = QString::fromUtf8(info.statusText);
    }
    redrawSlotTables(image, now);
}

// Shows 16 slots beside bus 0 and, with 32 slots, the other 16 beside bus 1. Without an extended
// format or any slots the tables are cleared once and then left alone.
void BusWatchController::redrawSlotTables(const ImageBytes &image, int64_t now)
{
    const bool extended = m_lastFormatByte != 255 && systemFormatInfo(m_lastFormatByte & 0x0F).extended;
    const int slots = slotCount(m_state.frameLength);
    if (!extended || slots == 0) {
        if (m_slotTablesShown) {
            m_window->busView(0)->clearSlotTable();
            m_window->busView(1)->clearSlotTable();
            m_slotTablesShown = false;
        }
        return;
    }
    const auto rows = m_display.slotRows(image, slots, now);
    // Needs at least 16 rows whenever the slot count is not 0.
    m_window->busView(0)->drawSlotTable({rows.begin(), rows.begin() + 16});
    // With 16 slots the second table is cleared, as an earlier connection may have filled it.
    if (slots == 32)
        m_window->busView(1)->drawSlotTable({rows.begin() + 16, rows.end()});
    else if (m_slotTablesShown)
        m_window->busView(1)->clearSlotTable();
    m_slotTablesShown = true;
}

// Turns a link event into a message, a panel update or a status line. The meaning of wParam
// depends on the code: a slot for CodeRegistered, an image offset for the table changes. Other
// codes are ignored.
void BusWatchController::linkMessage(int code, int wParam)
{
    switch (code) {
    case CodeLocoNotFound:
        m_options.linkMessage(QStringLiteral("Lok"), QStringLiteral("Die Lok ist nicht angemeldet!     "));
        break;
    case CodeReleaseFailed:
        m_options.linkMessage(QStringLiteral("Lok abmelden"), QStringLiteral("Die Lok konnte nicht abgemeldet werden!"));
        break;
    case CodeRegisterRefused:
        m_options.linkMessage(QStringLiteral("Lok anmelden"),
                              QStringLiteral("Die Lok konnte nicht angemeldet werden!  "));
        break;
    case CodeCommandRefused:
        m_options.linkMessage(QStringLiteral("Fehler"),
                              QStringLiteral("Diese Aktion konnte die Zentrale nicht durchführen!   "));
        break;
    case CodeRegistered: m_loco->updateFromSlot(wParam); break;
    case CodeTable0Changed:
    case CodeTable1Changed:
        if (m_loco->isVisible()) {
            const int start = code == CodeTable0Changed ? kTable0Offset : kTable1Offset;
            // The tables are stored column by column with 16 bytes each, so the remainder is the
            // row: offset 35 within table 1 gives 35 % 16 = 3, slot 19.
            m_loco->updateFromSlot((wParam - start) % 16 + (code == CodeTable1Changed ? 16 : 0));
        }
        break;
    case CodePortNotOpen:
        setLinkStatus(QStringLiteral("   >>>> COM-Port %1  steht NICHT zur Verfügung! <<<<    (%2)").arg(m_port).arg(portText()));
        break;
    case CodeNoAnswer:
        setLinkStatus(QStringLiteral("   >>>> keine Verbindung zur Zentrale (Interface) an Com-Port %1 <<<<   (%2)")
                          .arg(m_port)
                          .arg(portText()));
        break;
    default: break;
    }
}

void BusWatchController::setLinkStatus(const QString &text)
{
    if (m_window->statusText() == text)
        return;
    m_window->setStatus(text, false);
    // Keeps housekeeping from writing its ok line over this text.
    m_state.linkDown = true;
}

void BusWatchController::housekeeping()
{
    const QString title = baseTitle() + QStringLiteral(",    ORBA: ") + m_identity;
    if (m_window->windowTitle() != title)
        m_window->setWindowTitle(title);
    // Hands over one waiting request per tick; exit() empties the whole list.
    m_gate.applyFirstPending();
    if (!m_state.linkDown)
        m_window->setStatus(QStringLiteral("   Zentrale (Interface) an COM-Port %1  ok.    ").arg(m_port) + portText() +
                                QString(10, QLatin1Char(' ')) + m_formatStatus,
                            true);
    // Highlights run out also while no frame arrives.
    const ImageBytes image = m_state.image();
    const int64_t now = m_clock.nowMs();
    for (const CellUpdate &cell : m_display.takeGridChanges(image, now))
        m_window->busView(cell.bus)->drawValue(cell.address, cell.value, cell.highlighted);
    // Redrawn on each tick so that fresh marks in the tables expire too.
    if (m_slotTablesShown)
        redrawSlotTables(image, now);
    // The automatic stop after an emergency stop of a DCC or Motorola loco.
    const int64_t followUp = m_state.followUpMark;
    if (followUp != 0 && now >= followUp) {
        // Cleared first so the stop is requested once per mark. The slot is read when the time is
        // up, and a panel without a valid slot gets no command.
        m_state.followUpMark = 0;
        const int slot = m_state.currentSlot();
        if (slot >= 0 && slot < 32)
            m_gate.make(PanelCommand{RequestKind::Speed, slot, 0});
    }
}

// The box is not modal, so the caller continues at once. Messages that arrive while it is still
// visible are dropped.
void BusWatchController::showLinkMessage(const QString &title, const QString &text)
{
    if (m_messageWindow && m_messageWindow->isVisible())
        return;
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, m_window.get());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->button(QMessageBox::Ok)->setText(QStringLiteral("ok"));
    m_messageWindow = box;
    box->show();
}

// Events are processed between the attempts, so other slots of this class can run before the call
// returns.
void BusWatchController::setBusRequest(const BusRequest &request)
{
    // The link thread holds the mutex only while it sends; the window waits for it.
    while (!m_gate.tryBusRequest(request))
        pump(2);
}

// Only sends the request. Both power buttons follow the power byte of the image, in imageChanged.
void BusWatchController::switchPower(bool on)
{
    setBusRequest({true, BusRequestKind::TrackPower, 0, 127, uint8_t(on ? 1 : 0)});
}

void BusWatchController::gridClicked(int bus, int x, int y)
{
    const auto hit = gridHitTest(m_geometry, x, y);
    if (!hit)
        return;
    // The station's registers on its bus 0 are shown, never toggled by a click (a bit of 106
    // would start its programming mode and cut the track power).
    if (buslink::stationKeepsAddress(bus, hit->address, true)) {
        m_options.message(QStringLiteral("SX-Bus"),
                          QStringLiteral("Adresse %1 auf Bus 0 gehört der Zentrale (Register 104 bis 111): nicht geschrieben!   ")
                              .arg(hit->address));
        return;
    }
    setBusRequest({true, BusRequestKind::ToggleBit, uint8_t(bus), uint8_t(hit->address), uint8_t(hit->bit)});
}

void BusWatchController::slotTableDoubleClicked(int bus, int x, int y)
{
    const auto row = slotRowHitTest(m_geometry, x, y);
    // The second table has content only with the large frame, so double clicks beside bus 1 are
    // otherwise ignored.
    if (!row || !m_slotTablesShown || (bus == 1 && m_state.frameLength != kLargeFrame))
        return;
    // Row 3 beside bus 1 is slot 19. A format byte of 0 marks a free slot, for which the panel
    // opens without one.
    const int slot = *row + (bus == 1 ? 16 : 0);
    m_loco->toggleFor(m_state.imageByte(slotOffset(slot, ColFormat)) == 0 ? 255 : slot);
}

void BusWatchController::runFormatChain()
{
    // The chain waits by way of pump(), which also delivers clicks; without this flag a second
    // click would start another chain inside the first.
    if (m_formatRunning)
        return;
    m_formatRunning = true;
    RunFormatChain(*this);
    m_formatRunning = false;
}

void BusWatchController::writeBus0(int address, int value)
{
    setBusRequest({true, BusRequestKind::WriteValue, 0, uint8_t(address), uint8_t(value)});
}

// Bus 0 begins at offset 0 of the image, so the address is the offset. The result is what the
// image holds now, which need not yet reflect a value just passed to writeBus0.
uint8_t BusWatchController::bus0Value(int address)
{
    return m_state.imageByte(address);
}

int64_t BusWatchController::nowMs()
{
    return m_clock.nowMs();
}

// Handles waiting events for up to ms milliseconds and then sleeps for ms, so a call can take
// about twice the given time.
void BusWatchController::pump(int ms)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QThread::msleep(ulong(ms));
}

// Lets a running format chain notice that the program is closing, as its waiting keeps the event
// loop alive.
bool BusWatchController::ending()
{
    return common::ui::sessionEnding() || m_exiting;
}

void BusWatchController::endSession()
{
    // Nobody is there to answer the release question: the slots are released unasked, so
    // that no loco stays registered in the station.
    m_options.startHubMenu = false;
    m_options.ask = [](const QString &, const QString &) { return true; };
    // An open modal dialog runs its own event loop; closing it lets the code waiting behind it
    // return.
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    exit();
}

// Releases the slots, drains the requests, stops the link, saves the preferences and closes the
// windows, in that order, because releases need a running link.
void BusWatchController::exit()
{
    if (m_exiting)
        return;
    // Set before the question below, whose event loop could deliver another close request.
    m_exiting = true;
    m_housekeeping.stop();
    // Asked only if locos are registered and the link is up; with the link down a release could
    // not reach the station.
    if (!m_state.registeredSlots().empty() && !m_state.linkDown &&
        m_options.ask(QStringLiteral("Abmelden"),
                      QStringLiteral("Es sind noch Loks angemeldet.\nSollen diese abgemeldet werden?   "))) {
        m_loco->releaseAllSlots();
    }
    // Requests still in the side list go to the link too, so queued releases are sent
    // before the link stops.
    while (m_gate.applyFirstPending()) {
    }
    stopLink();
    const auto saved = SaveBusMonitorPreferences(m_prefs, m_folder.filePath(std::string(kPreferencesFileName)));
    // A failed save is shown but does not stop the exit.
    if (!saved.ok)
        m_options.message(QStringLiteral("Error"), qs(saved.error));
    if (m_messageWindow)
        m_messageWindow->close();
    m_loco->hide();
    // Has to come before close(), which otherwise would be turned into another close request.
    m_window->allowClose();
    m_window->close();
    if (m_options.startHubMenu && !common::ui::sessionEnding()) {
        // A start the system refuses is reported on standard error.
        struct ErrorStream final : common::LogSink {
            void log(const std::string &line) override { std::fprintf(stderr, "buswatch: %s\n", line.c_str()); }
        } errors;
        platform::startMainMenu(m_options.hubMenuPath, m_clock.nowMs(), m_folder.path(), errors);
    }
    Q_EMIT finished();
}

} // namespace buswatch
