/*
 * Runs the main menu from its start to its exit. start() picks the language, takes the instance
 * lock, builds the core and what works on it, then opens the window and starts the link;
 * exitHubMenu() undoes this once and sends finished(). Between the two, connectActions() has tied
 * the menu commands to the program starts, dialogs and language change. Notices from the link pass
 * through a queued signal, so the window update they cause runs in the controller's own thread.
 * Messages and web pages go through replaceable options.
 */
#include "HubMenuController.h"

#include "buslink/LinkSettings.h"

#include "platform/ProgramStarter.h"
#include "common/ui/LanguageFile.h"
#include "common/ui/QtStrings.h"

#include "common/SaveFailure.h"

#include "BackupWindow.h"

#include "common/Cp1252.h"
#include "common/ui/Pictures.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/QtLanguage.h"
#include "common/ui/WindowPlacement.h"
#include "platform/SerialPort.h"

#include <QAction>
#include <QCoreApplication>
#include <QThread>
#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QLabel>

#include <fstream>
#include <sstream>

namespace hubmenu {

namespace {
using common::ui::qs;

constexpr const char *kChangeLogFileName = "Veraenderungen.txt";
constexpr const char *kMakerSite = "https://www.norvak.example";

// The language the menu speaks: the one its own file names; without that file, the desk's.
int chosenMenuLanguage(bool menuFile, int menuLanguage, int deskLanguage)
{
    // A menu file that names language 0 gives German, not the desk's language. With desk language
    // 2, a missing menu file gives 2, but a menu file with 0 gives German.
    if (!menuFile)
        return deskLanguage;
    return menuLanguage ? menuLanguage : common::LanguageGerman;
}
} // namespace

HubMenuController::HubMenuController(const platform::DataFolder &folder, platform::Clock &clock, Options options)
    : m_folder(folder), m_clock(clock), m_options(std::move(options))
{
    // An option the caller has set is kept and an empty one gets its default, so the rest of the
    // class calls them without a check.
    if (!m_options.portFactory)
        m_options.portFactory = [] { return std::make_unique<platform::PosixSerialPort>(); };
    if (!m_options.pathOf)
        m_options.pathOf = [](platform::Program p) { return platform::programPath(p); };
    if (!m_options.message)
        m_options.message = [this](const QString &title, const QString &body, bool error) {
            // The window is looked up when the message is shown. Messages from the early part of
            // start() come before it exists and then have no owner.
            QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Warning, title, body, QMessageBox::Ok,
                            m_window.get());
            box.exec();
        };
    if (!m_options.openUrl)
        m_options.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    m_texts.setFileLocator([this](const std::string &name) { return m_folder.findResource(name); });
    common::ui::chooseLanguageFilesIn(m_texts, m_folder);
    common::ui::setPictureFolder(m_folder);
    // Emitting the signal in the link thread only posts an event. showPortStates() runs later from
    // the event loop and reads the states as they are by then.
    connect(this, &HubMenuController::linkChangedQueued, this, &HubMenuController::showPortStates,
            Qt::QueuedConnection);
}

HubMenuController::~HubMenuController()
{
    // The controller can be destroyed without exitHubMenu() having run, so it takes itself off as
    // the sink here, before its members go.
    if (m_core)
        m_core->setSink(nullptr);
    // A dialog still open goes with the window; the window must not hear of it then.
    if (m_settingsWindow)
        m_settingsWindow->disconnect(this);
}

QString HubMenuController::text(int n) const
{
    return qs(m_texts.uiText(n));
}

void HubMenuController::showPortLegend()
{
    // The legend of the port states, texts 145..149, in the current language.
    QStringList legend;
    for (int n = 145; n <= 149; ++n)
        legend << text(n);
    m_window->setPortLegend(legend);
}

void HubMenuController::loadLanguage()
{
    const auto report = m_texts.LoadLanguageFile();
    // Asked after the load, so Qt's own texts follow the language now in force.
    common::ui::useQtLanguage(m_texts.currentLanguage());
    for (const auto &m : report.messages)
        m_options.message(QString::fromLatin1(common::kLanguageErrorTitle), qs(m), true);
    const QString damaged = common::ui::languageDamageMessage(m_texts, report);
    if (!damaged.isEmpty())
        m_options.message(QStringLiteral("KALVORA"), damaged, false);
}

bool HubMenuController::start()
{
    // A second menu says so in the chosen language: the files are read here, nothing is written.
    {
        // These copies serve only to choose the language. The core and the settings read the
        // preferences again once the lock is held.
        MenuPreferences menu;
        const bool menuFile = readMenuPreferences(m_folder.filePath(kMenuPrefFileName), menu);
        opsdesk::DeskPreferences desk;
        if (!menuFile)
            desk.load(m_folder.filePath(opsdesk::DeskPreferences::kFileName));
        // A language the texts do not accept falls back to German.
        if (!m_texts.setCurrentLanguage(chosenMenuLanguage(menuFile, menu.language, desk.language)))
            m_texts.setCurrentLanguage(common::LanguageGerman);
    }
    loadLanguage();
    // The texts have to be loaded by now, as the refusal is shown in them. After a false return
    // the core and the windows are still null, so core() and settingsWindow() must not be called.
    if (!m_lock.acquire(m_folder.filePath(platform::kMainMenuLockFile))) {
        m_options.message(QStringLiteral("KALVORA  "), text(110), true);
        return false;
    }
    m_core = std::make_unique<HubMenuCore>(m_clock, m_folder.path(), m_options.portFactory,
                                           common::ui::primaryScreenRect());
    m_launcher = std::make_unique<ProgramLauncher>(*m_core, m_clock, m_folder.path(), m_options.pathOf);
    // The owner is passed as a function because the window is created only further down.
    m_settings = std::make_unique<HubMenuSettings>(*m_core, m_texts, m_folder, [this] { return m_window.get(); });
    m_settings->message = [this](const QString &title, const QString &body) { m_options.message(title, body, true); };
    m_settings->showHelp = [this](const QString &path) { return openOutside(QUrl::fromLocalFile(path)); };
    // applySettings() calls this after it has probed the station and restarted the link, so the
    // window gets the new result.
    m_settings->linkApplied = [this] {
        m_window->setStationOnLink(m_core->stationOnLink());
        showPortStates();
    };
    const bool menuFile = m_core->loadPreferences();
    m_settings->loadDeskPreferences();
    // Without a menu file the desk's language holds.
    auto &menu = m_core->menuPrefs();
    // The choice is repeated on the preferences that stay in use; the texts are loaded a second
    // time only if the outcome differs.
    const int language = chosenMenuLanguage(menuFile, menu.language, m_settings->deskPrefs().language);
    if (language != m_texts.currentLanguage()) {
        if (!m_texts.setCurrentLanguage(language))
            m_texts.setCurrentLanguage(common::LanguageGerman);
        loadLanguage();
    }
    // Records the language really in force, also after a fallback to German. applySettings() later
    // copies this value into the desk preferences.
    menu.language = m_texts.currentLanguage();
    reportBusLineClashes();

    // Has to come before the window is built, since its constructor takes the result.
    m_core->probeStation();
    m_window = std::make_unique<HubMenuWindow>(m_texts, m_core->stationOnLink());
    showPortLegend();
    m_settingsWindow = std::make_unique<common::ui::SettingsWindow>(m_core->generalPrefs(), m_texts, *m_settings);
    connectActions();
    // The sink is set once the window exists and before the link starts, so early state changes
    // are reported and have a window to go to.
    m_core->setSink(this);
    m_core->startLink();
    showPortStates();
    common::ui::centreOnScreen(m_window.get());
    m_window->show();
    return true;
}

void HubMenuController::connectActions()
{
    auto on = [this](Command c, auto slot) { connect(m_window->action(c), &QAction::triggered, this, slot); };
    // The commands of the program slots have the values 1 to 8, so a slot number converts
    // directly.
    for (int slot = 1; slot <= 8; ++slot)
        on(Command(slot), [this, slot] { startSlot(slot); });
    on(Command::Settings, [this] { m_settingsWindow->OpenSettingsDialog(m_window.get(), false); });
    on(Command::Backup, [this] { showBackupWindow(); });
    on(Command::Exit, [this] { exitHubMenu(); });
    on(Command::Help, [this] { showHelp(); });
    // The four language commands must stay consecutive and in the order of the language numbers:
    // language 3 is the command LanguageGerman + 2.
    for (int language = 1; language <= 4; ++language)
        on(Command(int(Command::LanguageGerman) + language - 1), [this, language] { chooseLanguage(language); });
    on(Command::MakerPage, [this] { openOutside(QUrl(QString::fromLatin1(kMakerSite) + QLatin1Char('/'))); });
    on(Command::UpgradePage,
       [this] { openOutside(QUrl(QString::fromLatin1(kMakerSite) + QStringLiteral("/KALVORA_V3_Upgrade.htm"))); });
    on(Command::ChangeLog, [this] { showChangeLog(); });
    on(Command::LinkConfig, [this] { runLinkConfig(); });
    on(Command::ChangeFormat, [this] { m_core->requestHandshake(); });
    connect(m_window.get(), &HubMenuWindow::closeRequested, this, &HubMenuController::exitHubMenu);
    connect(m_settingsWindow.get(), &common::ui::SettingsWindow::openChanged, this,
            [this](bool open) { m_window->setKeysEnabled(!open); });
}

void HubMenuController::startSlot(int slot)
{
    if (m_ended)
        return;
    // True means the menu is to end. On false an error text is shown if there is one; an empty one
    // passes in silence.
    if (m_launcher->startSlot(slot, m_texts.currentLanguage())) {
        exitHubMenu();
        return;
    }
    if (!m_launcher->lastError().empty())
        m_options.message(QStringLiteral("KALVORA  "), qs(m_launcher->lastError()), true);
}

void HubMenuController::exitHubMenu()
{
    if (m_ended)
        return;
    // Set before the windows are closed and a message may run its own event loop, so that a close
    // request or slot start arriving meanwhile returns at once.
    m_ended = true;
    m_settingsWindow->close();
    m_core->setSink(nullptr);
    m_core->stopLink();
    // The link is stopped before the preferences are written. A failed save is reported while the
    // window can still own the message, and the exit goes on regardless.
    const auto saved = m_core->saveMenuPreferences();
    if (!saved.ok)
        m_options.message(text(kTextErrorTitle),
                          qs(common::saveFailureText(saved, m_texts, common::kSaveTextBaseHubmenu)), true);
    if (m_changeLog)
        m_changeLog->close();
    if (m_backup)
        m_backup->close();
    m_window->allowClose();
    m_window->close();
    Q_EMIT finished();
}

void HubMenuController::chooseLanguage(int language)
{
    if (language == m_texts.currentLanguage())
        return;
    m_texts.setCurrentLanguage(language);
    loadLanguage();
    // The language in force is stored rather than the number asked for, so a refused choice does
    // not reach the preferences.
    m_core->menuPrefs().language = m_texts.currentLanguage();
    m_window->retranslate();
    showPortLegend();
    // The port field says its state again, in the new language.
    if (m_portShown)
        m_window->statusField(0)->setText(portLine(m_portShown, m_shownStates[size_t(m_portShown)]));
}

std::string HubMenuController::helpFileName(int language)
{
    switch (language) {
    case common::LanguageGerman: return "HauptmenueV3.html";
    case common::LanguageEnglish: return "HauptmenueV3_EN.html";
    case common::LanguageItalian: return "HauptmenueV3_IT.html";
    default: return {};
    }
}

void HubMenuController::showHelp()
{
    const std::string name = "Help/" + helpFileName(m_texts.currentLanguage());
    // The bare file name is tested first, because for a language without a page the joined name
    // would be just "Help/". The message then shows that text.
    const std::string path = helpFileName(m_texts.currentLanguage()).empty() ? std::string() : m_folder.findResource(name);
    if (path.empty()) {
        m_options.message(text(kTextErrorTitle), qs(name), true);
        return;
    }
    // Without a program that shows it, the user is told where the page is.
    if (!openOutside(QUrl::fromLocalFile(qs(path))))
        m_options.message(text(kTextErrorTitle), text(kTextHelpNotShown) + QLatin1Char('\n') + qs(path), true);
}

bool HubMenuController::openOutside(const QUrl &url)
{
    // The menu gives way first, so that it does not cover the page about to open.
    m_window->stepBackForOutsideWindow();
    return m_options.openUrl(url);
}

void HubMenuController::showChangeLog()
{
    // The dialog deletes itself on closing, which sets this QPointer to null, so the log can be
    // opened again afterwards.
    if (m_changeLog)
        return;
    std::ifstream in(m_folder.filePath(kChangeLogFileName), std::ios::binary);
    if (!in)
        return;
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto *dialog = new QDialog(m_window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(text(114));
    dialog->resize(600, 400);
    auto *view = new QPlainTextEdit(dialog);
    view->setReadOnly(true);
    view->setObjectName(QStringLiteral("changeLog"));
    view->setStyleSheet(QStringLiteral("background: rgb(255, 255, 208);"));
    // The file was read as raw bytes, so line ends may still hold a carriage return, which is
    // dropped after the conversion to UTF-8.
    view->setPlainText(qs(common::cp1252ToUtf8(bytes.str())).remove(QLatin1Char('\r')));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(view);
    m_changeLog = dialog;
    dialog->show();
}

// Modal: the main window's buttons and keys wait while it is open.
void HubMenuController::showBackupWindow()
{
    if (m_backup)
        return;
    // The window writes straight into the backupFolder of the core's menu preferences, so the
    // folder needs no copying back when it closes.
    auto *window = new BackupWindow(m_texts, m_folder.path(), m_core->menuPrefs().backupFolder, m_window.get());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(true);
    m_backup = window;
    window->show();
}

// The menu waits for linkconfig; meanwhile linkconfig's window must be able to come to the front.
void HubMenuController::runLinkConfig()
{
    m_window->setStaysOnTop(false);
    // Lets the change of the window take effect before linkconfig starts; clicks and keys stay
    // waiting.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The menu waits, handling its events (not the user's), so that SIGTERM still ends it.
    const bool ran = m_launcher->runLinkConfig([] {
        // Handles waiting events for up to 20 ms, then sleeps 20 ms so the wait does not keep the
        // processor busy. Returning false ends the wait when the session is closing.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        if (common::ui::sessionEnding())
            return false;
        QThread::msleep(20);
        return true;
    });
    // At the end of the session a modal message would hold up the exit, so neither an error nor a
    // clash is shown.
    if (common::ui::sessionEnding())
        return;
    m_window->setStaysOnTop(true);
    if (!ran)
        m_options.message(QStringLiteral("KALVORA  "), qs(m_launcher->lastError()), true);
    else
        reportBusLineClashes();   // the link set-up wrote the preferences anew
}

void HubMenuController::reportBusLineClashes()
{
    const std::vector<std::string> lines = buslink::busLineClashTexts(
        m_core->generalPrefs(), [this](int n) { return m_texts.uiText(n); }, buslink::kClashTextBaseHubmenu);
    // This local list hides the method text() within the function, which is why the numbered texts
    // come from m_texts.
    QStringList text;
    for (const std::string &line : lines)
        text << qs(line);
    if (!text.isEmpty())
        m_options.message(QStringLiteral("KALVORA"), text.join(QLatin1Char('\n')), false);
}

void HubMenuController::linkStateChanged()
{
    // Emits and touches no member, since the call comes from the link thread.
    Q_EMIT linkChangedQueued();
}

// Menu title 3 is drawn from the format the link last saw, as every state change draws it.
void HubMenuController::systemFormatPosted()
{
    Q_EMIT linkChangedQueued();
}

// The port field's text of a port's state (empty for a state it does not show).
QString HubMenuController::portLine(int port, int state) const
{
    // States 1 to 3 use texts 250 to 252 after the port: state 2 of port 5 gives "Com 5" and text
    // 251. State 4 shows text 253 without a port number.
    if (state >= 1 && state <= 3)
        return QStringLiteral("Com ") + QString::number(port) + text(249 + state);
    return state == 4 ? text(253) : QString();
}

// Status field 0: the last port whose state changed, by its state; menu title 3: the format.
void HubMenuController::showPortStates()
{
    if (!m_window)
        return;
    const auto states = m_core->portStates();
    for (int port = 1; port <= common::kComPortCount; ++port) {
        const int8_t s = states[size_t(port)];
        // Ports are visited in rising order and each change overwrites the field, so if ports 2
        // and 5 have both changed, 5 remains.
        if (s == m_shownStates[size_t(port)])
            continue;
        const QString line = portLine(port, s);
        // A state without a line is not recorded either. A port going from 2 to 0 and back to 2
        // keeps its old line throughout and counts as unchanged.
        if (line.isEmpty())
            continue;
        m_window->statusField(0)->setText(line);
        m_window->setPortStateIcon(s);
        // chooseLanguage() builds the line again from these two values, so they must match what
        // the field shows.
        m_shownStates[size_t(port)] = s;
        m_portShown = port;
    }
    // Stands outside the loop because a new format arrives through the same signal without a port
    // having changed.
    m_window->setStationFormat(qs(systemFormatName(m_core->systemFormat())), qs(m_core->firmwareVersion()));
}

} // namespace hubmenu
