// The desk's start-up: preferences, windows, the layout and the windows reopened from the last session.
#include "DeskController.h"
#include "common/ui/QtStrings.h"

#include "common/GeneralPreferences.h"
#include "common/LanguageTexts.h"
#include "common/Log.h"
#include "common/ReadProblem.h"
#include "common/ui/LanguageFile.h"
#include "common/ui/QtLanguage.h"
#include "common/ui/SettingsDialog.h"
#include "common/ui/WindowHelpers.h"
#include "platform/ProgramStarter.h"
#include "common/ui/WindowPlacement.h"
#include "diagram/LayoutFiles.h"
#include "opsdesk/OperationLog.h"

#include "common/ui/FileDialog.h"
#include <QMessageBox>
#include <QScrollBar>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>


namespace opsdesk {

namespace {
// "Die Datei %1 gibt es nicht." and "Die Datei %1 kann nicht gelesen werden.", %1 the file.
// The start-up window's "Start:"; a blank and the desk's name (text 40) follow.
constexpr int kStartupText = 31;
constexpr int kTextFileMissing = 773;
constexpr int kTextFileUnreadable = 774;
// The missing default window positions: the box's title and "Die Datei:  %1  wurde nicht gefunden".
constexpr int kDefaultPositionsMissingTitleText = 1206;
constexpr int kDefaultPositionsMissingText = 1207;

// The rows of the reopening at start that the menu dispatcher opens as their button shows.
constexpr int kReopenedByMenu[] = {58, 59, 60, 61, 62, 63, 64, 65, 75, 77, 81, 82, 66, 425};

using common::ui::qs;

// What a reader reported while a diagram is read, in order, for the operation log once the
// layout is taken: its lines as written, its problems in the desk's language.
class DiagramReadLog final : public common::LogSink {
public:
    explicit DiagramReadLog(const common::LanguageTexts &texts) : m_texts(texts) {}
    void log(const std::string &line) override { lines.push_back(line); }
    void problem(const common::ReadProblem &p) override
    {
        lines.push_back(common::readProblemText(p, [this](int offset) { return m_texts.uiText(kReadProblemTextBase + offset); }));
    }
    std::vector<std::string> lines;

private:
    const common::LanguageTexts &m_texts;
};
} // namespace

bool DeskController::start()
{
    // Shows the programs that end meanwhile that a desk runs, so they start no main menu.
    m_running.acquireShared(m_folder.filePath(platform::kDeskRunningFile));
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
    // The data folder's own file first, then the copy shipped for the current language
    // ("KALVORA.htx" ships one per language), then the common one.
    texts.setFileLocator([this](const std::string &name) {
        return m_folder.findResource(name, common::languageSuffix(m_core->texts().currentLanguage()));
    });
    // The desk's language file: the data folder's copy unless it is damaged.
    common::ui::chooseLanguageFilesIn(texts, m_folder);
    const common::LanguageLoadReport firstLoad = texts.LoadLanguageFile(startLog);
    for (const auto &m : firstLoad.messages)
        if (!m_quitRequested)
            QMessageBox::warning(nullptr, QStringLiteral("Error"), qs(m));
    keepLanguageDamage(firstLoad);
    showLanguageDamage();
    QPointer<QWidget> versionWindow =
        common::ui::ShowStartupVersionWindow(qs(texts.uiText(kStartupText)) + QLatin1Char(' ') + qs(texts.uiText(40)));

    // 5. Ports probed.
    core.link().ProbeComPorts();

    // 8. Desk preferences and the language.
    core.deskPrefs().load(m_folder.filePath(DeskPreferences::kFileName), startLog);
    // The desk's own language: a missing file is said in a message box (and German taken).
    if (texts.setCurrentLanguage(core.deskPrefs().language)) {
        const common::LanguageLoadReport report = texts.LoadLanguageFile(startLog);
        for (const auto &m : report.messages)
            if (!m_quitRequested)
                QMessageBox::warning(nullptr, QStringLiteral("Error"), qs(m));
        keepLanguageDamage(report);
        showLanguageDamage();
    }
    common::ui::useQtLanguage(texts.currentLanguage());
    // A missing default-positions file is said once the desk's own language is known.
    if (!defaults.found && !defaults.missingFile.empty() && !m_quitRequested)
        QMessageBox::warning(nullptr, qs(texts.uiText(kDefaultPositionsMissingTitleText)),
                             qs(common::fillPlaceholders(texts.uiText(kDefaultPositionsMissingText), {defaults.missingFile})));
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
    m_throttles->bindKeys = [this](QWidget *window) { m_keys.AddMainShortcuts(window); };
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
    bool ask = m_options.ctrlHeld || !gp.autoLoadGP || common::storedFileSize(m_folder.path(), gp.autoLoadBWS) <= 0;
    m_layoutOpen = OpenLayoutFile(ask, ask ? std::string() : gp.autoLoadBWS);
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

    // The remembered timetable, read against the diagram before the worker runs it; its
    // sequences stand at the restored lines.
    m_timetable->loadAtStart();
    // Restored lines no timetable took wait for one; said once the windows are back.
    const std::string linesWaiting = core.timetable().restoredLinesWaitingText();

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
    // The keys go to the desk (the page keys, C, Ctrl+A, Ctrl+X), not into the route field.
    m_diagram->view()->setFocus();
    m_network->createWindow(m_window.get());

    // 24. Station power at start.
    if (gp.autoLoadZe) {
        m_actions.action(5)->setChecked(true);
        core.setPowerButtonState(true);
        // Power on, never off: the station may already report power on.
        core.switchStationPowerNow(buslink::BusLink::PowerRequest::On);
    }
    // The SX monitor when it was open at the last exit.
    m_monitors->reopenAtStart();
    // The windows and switches that were on at the last exit.
    m_reopening->ReopenDeskWindows(core.deskPrefs());
    if (!linesWaiting.empty())
        core.log().WriteOperationLog(linesWaiting);
    for (const std::string &line : core.takeResumedRunLines())
        core.log().WriteOperationLog(line);
    // 26. The automatic timetable start.
    m_timetable->startAutomatically();
    // 25. The start page.
    if (gp.autoLoadBld > 1)
        SelectZoomLevel(gp.autoLoadBld);
    // 28. Locos whose decoupler bit the layout already uses.
    m_locoList->showCouplingMessages();
    common::ui::LoadSetupTextsSaying(texts, [this](const QString &title, const QString &text) {
        if (!m_quitRequested)
            m_settingsHost->showMessage(title, text);
    });
    return true;
}

void DeskController::createReopening()
{
    DeskCore &core = *m_core;
    m_reopening = std::make_unique<DeskReopening>(m_actions);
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
    QString proposed = m_core->diagramPath.empty() ? qs(m_folder.path()) : qs(m_core->diagramPath);
    return common::ui::chooseFileName(m_window.get(), false, qs(texts.uiText(42)), proposed,
                                      DeskSettings::diagramFileFilter(texts), texts.currentLanguage());
}

std::optional<DeskController::LayoutRead> DeskController::readLayoutFile(bool ask, const std::string &given)
{
    DeskCore &core = *m_core;
    auto &texts = core.texts();
    if (m_quitRequested)
        return std::nullopt;
    // The path becomes the current diagram only once its layout is loaded: a cancelled
    // requester or a refused file leaves the loaded layout with its own path, so its
    // operating state is written under its own name and never under the refused file's.
    std::string candidate = given.empty() ? core.diagramPath : given;
    if (ask || !core.generalPrefs().generalPrefsFound)
        candidate = requestDiagramFile().toStdString();
    if (candidate.empty())
        return std::nullopt;

    DiagramReadLog readLog(texts);
    LayoutRead read;
    read.path = candidate;
    auto result = diagram::openLayout(candidate, read.layout, readLog);
    if (result.status == diagram::ReadStatus::NotLayoutFile) {
        QMessageBox::warning(m_window.get(), qs(texts.uiText(42)),
                             qs(diagram::versionWarningText(candidate, texts.uiText(46), texts.uiText(47))));
        return std::nullopt;
    }
    if (result.status == diagram::ReadStatus::Missing || result.status == diagram::ReadStatus::Unreadable) {
        // A diagram that cannot be read is reported in the desk's language, with the system's
        // reason for an unreadable one; the layout in memory stays as it was.
        const bool missing = result.status == diagram::ReadStatus::Missing;
        QString text = qs(texts.uiText(missing ? kTextFileMissing : kTextFileUnreadable)).arg(qs(candidate));
        if (!missing)
            text += QLatin1Char('\n') + qs(result.message);
        QMessageBox::warning(m_window.get(), qs(texts.uiText(42)), text);
        return std::nullopt;
    }
    read.logLines = std::move(readLog.lines);
    return read;
}

void DeskController::takeLayout(LayoutRead &&read)
{
    DeskCore &core = *m_core;
    for (const auto &line : read.logLines)
        core.log().WriteOperationLog(line);
    m_locoList->takeLayout(read.path, std::move(read.layout));
    const common::ScreenRect rect = screen();
    m_diagram->layoutLoaded(rect.width, rect.height);
    showPageStatus();
    DeskPreferences::rememberRecent(core.deskPrefs().recentDiagrams, core.diagramPath);
    updateTitle();
    rebuildMenu();
    fillRouteField();
    if (m_routeTrace)
        m_routeTrace->setRoutes(buslink::routeChooserItems(core.layout()));
}

bool DeskController::OpenLayoutFile(bool ask, const std::string &given)
{
    auto read = readLayoutFile(ask, given);
    if (!read)
        return false;
    takeLayout(std::move(*read));
    return true;
}

void DeskController::withWorkerStopped(const std::function<void()> &work)
{
    Worker &worker = m_core->worker();
    const bool wasRunning = worker.running();
    const bool wasStopped = worker.stopped();
    worker.setStopped(true);
    worker.stop();
    {
        // No modal window may open in here (the guard catches one): the work only changes
        // state, and what it has to say is shown after the worker runs again.
        struct Counted {
            WorkerPauseGuard &guard;
            explicit Counted(WorkerPauseGuard &g) : guard(g) { guard.enter(); }
            ~Counted() { guard.leave(); }
        } counted(m_pauseGuard);
        work();
    }
    // A pause inside the work leaves the restart to this, the outer one; after a shut-down
    // nothing starts again.
    if (m_shutDown)
        return;
    worker.setStopped(wasStopped);
    if (wasRunning)
        worker.start();
}

std::vector<std::string> DeskController::messagesWithWorkerStopped(const std::function<std::vector<std::string>()> &work)
{
    std::vector<std::string> messages;
    withWorkerStopped(std::function<void()>([&] { messages = work(); }));
    return messages;
}

void DeskController::SwitchLayout(const QString &path)
{
    DeskCore &core = *m_core;
    // The requester, the reading and its warnings come first, with the worker running: it
    // pauses only while the layout read is taken over.
    auto read = readLayoutFile(path.isEmpty(), path.toStdString());
    // The desk may have shut down while the requester or a warning was open.
    if (!read || m_shutDown)
        return;
    withWorkerStopped([&] {
        takeLayout(std::move(*read));
        core.log().WriteOperationLog(core.texts().uiText(41) + core.diagramPath);
    });
    m_locoList->showCouplingMessages();
}

} // namespace opsdesk
