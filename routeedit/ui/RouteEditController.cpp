/*
 * Runs the route editor from start-up to its end. start() loads texts, preferences and a diagram
 * with its routes, then makes the windows, and wire() connects them. From then on ids from menus
 * and buttons meet in command(), while edits of name, time and flag go straight to the document.
 * Questions pass through the replaceable functions of Prompts, and log lines through StatusLog,
 * which reaches the canvas window once it exists. finish() sets m_ended, which start() and
 * openDiagram() test after questions, because the session can end while a dialog is open.
 */
#include "RouteEditController.h"
#include "common/ui/QtStrings.h"

#include "common/SaveFailure.h"

#include "RouteCanvasWindow.h"
#include "RouteDiagramDisplay.h"
#include "RouteEditActions.h"
#include "RouteEditWindow.h"
#include "common/ui/HelpPage.h"
#include "common/ui/LanguageFile.h"
#include "common/ui/ReadReport.h"
#include "routeedit/RouteDisplayTexts.h"
#include "routeedit/RouteEntry.h"
#include "routeedit/RouteInputLimits.h"

#include "common/AtomicFile.h"
#include "common/ProgramVersion.h"
#include "common/TextLines.h"
#include "common/RecoveryCopy.h"
#include "common/ui/Cp1252Guard.h"
#include "common/ui/QtLanguage.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/WindowHelpers.h"
#include "common/ui/WindowPlacement.h"
#include "diagram/LayoutFiles.h"
#include "diagram/PageFormat.h"
#include "diagram/ui/DiagramDrawing.h"
#include "platform/ProgramStarter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include "common/ui/FileDialog.h"
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>

#include <cstdio>
#include <filesystem>

namespace routeedit {

namespace fs = std::filesystem;

namespace {
using common::ui::qs;

constexpr int kCanvasWindowNumber = 0; // remembered geometry of the canvas window
constexpr int kTextRememberedMissing = 398;
constexpr int kTextKeptRoutes = 399;
constexpr int kStartupText = 599;         // before the program's name in the start-up window
constexpr int kTextNotThisVersion = 585; // "%1": the version line
constexpr int kTextCannotRead = 586;
constexpr int kTextErrorTitle = 587;
constexpr int kTextNoDiagram = 588;
constexpr int kTextReadNoteTitle = 360; // "Note on reading: "
// Then the texts of a damaged language file: unreadable, a bad line, a missing text.
constexpr int kTextLanguageFileUnreadable = 361;
} // namespace

// Log lines go to standard error and the canvas window's message field; a reader's problem
// goes to standard error as the reader wrote it and to the window in the user's language.
class RouteEditController::StatusLog final : public common::LogSink {
public:
    void log(const std::string &line) override
    {
        // Standard error gets the line in any case. The canvas is null until start() has made the
        // window, and the QPointer turns null again when the window is destroyed.
        std::fprintf(stderr, "routeedit: %s\n", line.c_str());
        if (canvas)
            canvas->setMessage(qs(line));
    }
    void problem(const common::ReadProblem &p) override
    {
        std::fprintf(stderr, "routeedit: %s\n", p.logLine.c_str());
        if (canvas)
            canvas->setMessage(qs(common::readProblemText(p, texts)));
        if (collected)
            collected->push_back(p);
    }
    QPointer<RouteCanvasWindow> canvas;
    // Not owned: it points at a local vector of openDiagram() and is set only around the call that
    // reads the files, so it never outlives that vector.
    std::vector<common::ReadProblem> *collected = nullptr; // while files are read
    common::ReadTextLookup texts;
};

RouteEditController::Prompts RouteEditController::Prompts::interactive()
{
    // The functions with real dialogs. They take the active window as parent, which may be null
    // during start-up. What needs the controller's texts or window is filled in by the
    // constructor.
    Prompts p;
    p.message = [](const QString &title, const QString &text) {
        QMessageBox::warning(QApplication::activeWindow(), title, text);
    };
    p.askSave = [](const QString &text) {
        return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("KALVORA"), text,
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                     QMessageBox::Save);
    };
    p.askYesNo = [](const QString &text) {
        return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("KALVORA"), text) ==
               QMessageBox::Yes;
    };
    p.chooseFile = [](const QString &title, const QString &preset, const QString &filter, int language) {
        return common::ui::chooseFileName(QApplication::activeWindow(), false, title, preset, filter, language);
    };
    p.openHelp = [](const QString &path) { return common::ui::openHelpPage(path); };
    p.question = [](const QString &title, const QString &text) {
        return QMessageBox::question(QApplication::activeWindow(), title, text) == QMessageBox::Yes;
    };
    p.chooseDeleteParts = nullptr; // set by the controller, which knows the texts
    p.readReport = nullptr; // set by the controller, which knows its window
    p.choosePrinter = [](QPrinter &printer) {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    };
    return p;
}

RouteEditController::RouteEditController(const platform::DataFolder &folder, platform::Clock &clock, Options options,
                                         Prompts prompts, QObject *parent)
    : QObject(parent), m_folder(folder), m_clock(clock), m_options(std::move(options)), m_prompts(std::move(prompts)),
      m_log(std::make_unique<StatusLog>())
{
    m_log->texts = [this](int offset) { return m_texts.text(kReadProblemTextBase + offset); };
    if (m_options.hubMenuPath.empty())
        m_options.hubMenuPath = platform::programPath(platform::Program::HubMenu);
    auto lookup = [this](int n) { return text(n); };
    // Only functions the caller left empty are filled in here, so given ones stay in use. The
    // lambdas ask for m_window when a dialog opens and not now, because the window is made later,
    // in start().
    if (!m_prompts.editEntry)
        m_prompts.editEntry = [this, lookup](const EntryRequest &request) {
            return RouteEntryDialog::ask(request, lookup, m_window.get());
        };
    if (!m_prompts.readReport)
        m_prompts.readReport = [this](const QString &problemsTitle, const QString &notesTitle, const QStringList &notes,
                                      const QStringList &problems) {
            // Read before the windows open (at the start), the report waits for them, so it
            // opens over the main window instead of behind it.
            auto show = [this, problemsTitle, notesTitle, notes, problems] {
                common::ui::showReadReport(m_window.get(), problemsTitle, notesTitle, notes, problems);
            };
            // The report holds its own copies of titles and lines, so it can wait until start()
            // runs it. A later report replaces one still waiting.
            if (m_window)
                show();
            else
                m_startReport = show;
        };
    if (!m_prompts.chooseDeleteParts)
        m_prompts.chooseDeleteParts = [this, lookup] { return DeletePartsDialog::ask(lookup, m_window.get()); };
}

RouteEditController::~RouteEditController() = default;

QString RouteEditController::text(int n) const
{
    return qs(m_texts.text(n));
}

int RouteEditController::currentRoute() const
{
    if (!m_window)
        return 0;
    return routeSelectorNumber(m_window->routeSelector()->currentText().toStdString()).value_or(0);
}

// Loads the texts of m_language, which the caller has to set first. Only a file that cannot be
// found gives false, with a fixed English message because there may be no texts yet. A damaged
// file is reported but taken, and the result is true.
bool RouteEditController::loadLanguage()
{
    const std::string name = languageFileName(m_language);
    const common::LanguageFileChoice file = common::ui::chooseProgramLanguageFile(m_folder, name, kTextLast);
    if (!file.ok()) {
        m_log->log("Language file not found: " + name);
        m_prompts.message(QStringLiteral("Error"), QStringLiteral("Language file not found: ") + qs(name) +
                                                       QStringLiteral("     "));
        return false;
    }
    m_texts.storeBytes(file.bytes, name, *m_log);
    common::ui::useQtLanguage(m_language);
    // Made after storeBytes(), so the message can come from the file just loaded. Damage value 1
    // gives text 361, value 2 gives 362 and value 3 gives 363.
    const QString damaged = common::ui::languageDamageMessage(
        file, [this](common::LanguageFileDamage d) { return text(kTextLanguageFileUnreadable + int(d) - 1); });
    if (!damaged.isEmpty()) {
        m_log->log(damaged.toStdString());
        m_prompts.message(QStringLiteral("KALVORA"), damaged);
    }
    return true;
}

bool RouteEditController::start()
{
    m_language = readLanguage(m_folder.filePath(kPreferenceFileName), *m_log);
    // Comes before anything that may show a message, since the messages take their words from
    // these texts. The result is not used: start-up goes on without a language file.
    loadLanguage();
    QPointer<QWidget> startup = common::ui::ShowStartupVersionWindow(text(kStartupText) + text(78));
    m_generalFound = common::LoadGeneralPreferences(
        m_general, m_folder.filePath(std::string(common::kGeneralPreferencesFileName)),
        common::ui::primaryScreenRect(), *m_log);

    // The diagram and its routes are read before the windows open.
    // A relative path in the preferences is taken from the data folder.
    const std::string remembered = common::storedPathInFolder(m_folder.path(), m_general.autoLoadBWS);
    std::error_code ec;
    // The remembered diagram is opened directly only if the preference is on and the file has
    // content. A missing or empty file leads to the requester, but only a missing one is reported
    // first.
    if (m_general.autoLoadGP != 0 && common::storedFileSize(m_folder.path(), m_general.autoLoadBWS) > 0) {
        m_requesterPreset = qs(remembered);
        openDiagram(false);
    } else {
        // A remembered diagram that is not there is said; the requester opens where the
        // track-diagram editor keeps its diagrams.
        if (m_general.autoLoadGP != 0 && !remembered.empty() && !std::filesystem::exists(remembered, ec))
            m_prompts.message(text(42), text(kTextRememberedMissing).arg(qs(remembered)));
        const std::string diagrams = m_folder.filePath(diagram::kDiagramFolderName);
        if (std::filesystem::is_directory(diagrams, ec))
            m_requesterPreset = qs(diagrams + "/");
        // The result is not used: when the user chooses no file the windows still open, and save()
        // then refuses with kTextNoDiagram until a diagram is there.
        openDiagram(true);
    }
    // Routes kept when the program was ended last time are offered.
    if (!m_ended)
        offerKeptRoutes();
    // finish() has already run in this case and has emitted finished(), so no windows may be made
    // any more.
    if (m_ended) {
        // SIGTERM or SIGINT while a start-up question was open: the program ends here.
        if (startup)
            startup->close();
        return false;
    }

    // The order follows the constructors: the window takes the actions, and the display takes the
    // canvas window. Each must exist before the next is made. Setting m_log->canvas sends log
    // lines to the window from here on.
    m_actions = std::make_unique<RouteEditActions>();
    m_window = std::make_unique<RouteEditWindow>(*m_actions);
    m_canvas = std::make_unique<RouteCanvasWindow>(m_document.layout());
    m_log->canvas = m_canvas.get();
    common::ui::restoreWindowGeometry(m_canvas.get(), m_general.windows, kCanvasWindowNumber);

    QSize screen = m_options.screenSize;
    if (!screen.isValid() && QGuiApplication::primaryScreen())
        screen = QGuiApplication::primaryScreen()->size();
    if (!m_canvas->createCanvas(screen.width(), screen.height(),
                                diagram::ui::DiagramStyle::fromPreferences(m_general))) {
        const int depth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->depth() : 0;
        m_prompts.message(QStringLiteral("Error"),
                          QStringLiteral("Error-LE: %1").arg(depth) + QStringLiteral("\n") + text(77));
        if (startup)
            startup->close();
        // Ends through finish() and not by a plain return, so the language is stored and
        // finished() is emitted here too.
        finish();
        return false;
    }
    m_canvas->showDiagram();
    m_display = std::make_unique<RouteDiagramDisplay>(m_document.layout(), *m_canvas);
    // wire() needs actions, windows and display, because its handlers use them all. The texts
    // follow, and showRouteOne() comes last, since the rows it fills are worded in the loaded
    // language and pass through the handlers just connected.
    wire();
    applyTexts();
    showRouteOne();
    m_canvas->show();
    m_window->show();
    // Centred after show(), because the frame's size is known only once the window is shown. In an
    // area 1920 wide starting at 0, a window 1000 wide goes to x = 460.
    const common::ScreenRect area = common::ui::primaryScreenRect();
    m_window->move(area.x + (area.width - m_window->frameGeometry().width()) / 2,
                   area.y + (area.height - m_window->frameGeometry().height()) / 2);
    m_window->activateWindow();
    if (startup)
        startup->close();
    if (m_startReport)
        m_startReport();
    m_startReport = nullptr;
    return true;
}

void RouteEditController::wire()
{
    connect(m_actions.get(), &RouteEditActions::command, this, [this](int id) { command(id); });
    connect(m_window.get(), &RouteEditWindow::buttonClicked, this, [this](int id, Qt::KeyboardModifiers modifiers) {
        // The menu's "delete all routes" shares its id with the delete-parts button.
        if (id == BtnDeleteParts && !(modifiers & Qt::ControlModifier))
            deleteParts();
        else
            command(id, modifiers);
    });
    connect(m_window.get(), &RouteEditWindow::closeRequested, this, [this] { endProgram(); });
    connect(m_canvas.get(), &RouteCanvasWindow::closeRequested, this, [this] { endProgram(); });
    connect(m_canvas.get(), &RouteCanvasWindow::clicked, this, &RouteEditController::diagramClicked);
    connect(m_window.get(), &RouteEditWindow::triggerChosen, this, &RouteEditController::triggerChosen);
    connect(m_window.get(), &RouteEditWindow::rowChosen, this, [this](int row) { m_selectedRow = row; });
    connect(m_window.get(), &RouteEditWindow::countFieldFocused, this, [this] {
        const int count = m_window->countField()->text().toInt();
        if (count > 0)
            m_window->scrollListTo(m_window->selectedSet(), count - 1);
    });
    QComboBox *selector = m_window->routeSelector();
    connect(selector, &QComboBox::currentTextChanged, this, &RouteEditController::routeSelectorEdited);
    // textEdited comes only from typing. The setText() in routeSelectorEdited() does not emit it,
    // so showing a route never writes its name back to the document.
    connect(m_window->nameField(), &QLineEdit::textEdited, this, [this](const QString &name) {
        m_document.setRouteName(currentRoute(), name.toStdString());
    });
    // Enter in the field reports its value even when nothing was changed.
    connect(m_window->timeField(), &QDoubleSpinBox::valueChanged, this, [this] {
        // Two cases are no edits: values that showRoute() sets, marked by m_showing, and a report
        // of the value already shown. With 25 tenths shown, Enter on 25 changes nothing, while 30
        // is stored and becomes the new value to compare with.
        if (m_showing || m_window->timeTenths() == m_shownTimeTenths)
            return;
        m_shownTimeTenths = m_window->timeTenths();
        m_document.setRouteTime(currentRoute(), m_shownTimeTenths);
    });
    connect(m_window->flagBox(), &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing)
            m_document.setRouteFlag(currentRoute(), on);
    });
    connect(m_window->sets(), &QTabWidget::currentChanged, this, [this] {
        const int route = currentRoute();
        if (route >= kFirstRoute && route <= kLastRoute)
            showRoute(route);
    });
    connect(m_window->centreBox(), &QCheckBox::clicked, this, [this] {
        showRoute(currentRoute());
        m_window->scrollListTo(m_window->selectedSet(), 0); // after the scroll ShowRoute asked for
    });
}

// Gives the windows their texts anew, at the start and after a change of language. Actions, window
// and canvas must exist. Rows of the shown route are not reworded here, so both callers go on to
// showRouteOne().
void RouteEditController::applyTexts()
{
    m_actions->retranslate([this](int n) { return m_texts.text(n); }, m_language);
    m_window->retranslate([this](int n) { return m_texts.text(n); });
    QStringList conditions;
    for (const std::string &t : fixedTriggerRowTexts(m_texts))
        conditions << qs(t);
    m_window->fitTriggerRows(conditions);
    m_canvas->setPageText(qs(diagram::pageStatusText(m_texts.text(98), 1, m_texts.text(99),
                                                     m_canvas->pages().PageCount())));
    // The route name refuses a character the route file cannot hold, in this language.
    common::ui::guardCp1252Field(m_window->nameField(), int(kNameMaxChars),
                                 common::ui::showRefusalAtField(m_window->nameField(), text(MsgOutsideCodePage)));
    updateTitles();
}

void RouteEditController::updateTitles()
{
    if (m_window)
        m_window->setWindowTitle(qs(common::BuildMainWindowTitle(m_texts.text(40))) + QStringLiteral("      ") +
                                 qs(m_document.routeFilePath()));
    if (m_canvas)
        m_canvas->setWindowTitle(text(41) + qs(m_document.diagramPath()));
}

void RouteEditController::showRouteOne()
{
    // currentTextChanged is emitted only when the text differs. The direct call below makes sure
    // that route 1 is filled in again even if the selector reports nothing.
    m_window->routeSelector()->setCurrentIndex(-1);
    m_window->routeSelector()->setCurrentText(QStringLiteral("1"));
    routeSelectorEdited(QStringLiteral("1"));
}

void RouteEditController::routeSelectorEdited(const QString &typed)
{
    const auto number = routeSelectorNumber(typed.toStdString());
    // Text that counts as the last route but is written otherwise is replaced by "999".
    // setCurrentText() emits the signal and this method runs again, now with matching text, so it
    // goes past this test and shows the route.
    if (number && *number == kLastRoute && typed.trimmed() != QStringLiteral("999")) {
        m_window->routeSelector()->setCurrentText(QStringLiteral("999")); // comes back here
        return;
    }
    const int route = number.value_or(0);
    if (route < kFirstRoute || route > kLastRoute)
        return;
    // A route counts as defined through its activation elements. Any other is shown as 0 with an
    // empty name, while the selector keeps its number, so elements can still be added to it.
    const bool defined = m_document.hasActivationElements(route);
    m_window->nameField()->setText(defined ? qs(m_document.layout().routes[size_t(route)].name) : QString());
    showRoute(defined ? route : 0);
}

void RouteEditController::command(int id, Qt::KeyboardModifiers)
{
    switch (id) {
    case CmdLanguageGerman:
    case CmdLanguageGerman + 1:
    case CmdLanguageGerman + 2:
    case CmdLanguageFrench:
        // Id 258 gives language 1, 260 gives 3 and 261 gives 4.
        setLanguage(id - CmdLanguageGerman + 1);
        return;
    case CmdQuit:
    case BtnEnd:
        endProgram();
        return;
    case CmdHelp:
        openHelp();
        return;
    case CmdSave: // also button 248
        save();
        return;
    case CmdOpenDiagram:
        // Asked before the requester opens, because opening another diagram replaces the routes in
        // memory. A cancelled question or a failed save leaves all as it was.
        if (!askToSaveChanges())
            return;
        if (openDiagram(true)) {
            m_display->reset();
            m_canvas->showDiagram();
            updateTitles();
            // The selector's text has not changed, so no signal comes; the call shows the same
            // route number from the new diagram.
            routeSelectorEdited(m_window->routeSelector()->currentText());
        }
        return;
    case CmdDeleteAllRoutes: // the menu item; button 251 with Ctrl
        deleteAllRoutes();
        return;
    case CmdOtherRoute: addOrRemoveElement(diagram::KindOtherRoute, 0); return;
    case CmdSxBit: addOrRemoveElement(diagram::KindSxBit, 0); return;
    case CmdPause: addOrRemoveElement(diagram::KindPause, 0); return;
    case CmdLoco: addOrRemoveElement(diagram::KindLoco, 0); return;
    case CmdSound: addOrRemoveElement(diagram::KindSound, 0); return;
    case BtnPrint: printRoute(); return;
    case BtnDeleteElement: deleteSelectedElement(); return;
    case BtnUp: moveElement(true); return;
    case BtnDown: moveElement(false); return;
    case BtnSort: sortElements(); return;
    default:
        return;
    }
}

void RouteEditController::reportWhatWasNotRead(const std::vector<common::ReadProblem> &problems)
{
    const QStringList lines = common::ui::readProblemLines(problems, m_log->texts);
    // Signal elements asking for an aspect their signal cannot show: the element dialog would
    // refuse them, and the desk cannot show them. They are read and kept: notes, not
    // problems of the reading.
    QStringList notes;
    const std::string routeFile = m_document.routeFilePath();
    const std::string routeName = fs::path(routeFile).filename().string();
    // The route file is read once more as raw bytes, so that unshownAspects() can give the line of
    // each element. If that fails it gets an empty string instead.
    const common::ReadResult bytes = common::readFileBytes(routeFile);
    for (const UnshownAspect &u : unshownAspects(m_document.layout(), bytes.ok ? bytes.bytes : std::string())) {
        // Filled in two steps: the sentence about route, signal and aspect is made first, then it
        // becomes the third part of the general text that names file and line.
        const std::string body = common::fillPlaceholders(
            m_texts.text(kTextUnshownAspect),
            {std::to_string(u.route), std::to_string(u.signal), common::trim(m_texts.text(kTextFirstAspect + u.option))});
        notes << QString::fromStdString(common::fillPlaceholders(
            m_texts.text(kReadProblemTextBase + int(common::ReadText::Place)),
            {routeName, std::to_string(u.line), body}));
    }
    if (lines.isEmpty() && notes.isEmpty())
        return;
    // The title names the file the lines are about: the route file, unless the reader named
    // others (the diagram or its companion) as well.
    QStringList named;
    for (const common::ReadProblem &p : problems)
        if (!named.contains(QString::fromStdString(p.file)))
            named << QString::fromStdString(p.file);
    // With notes but no problems the list of names is empty, and all_of() is true for an empty
    // list, so the title names the route file with its full path.
    const bool onlyRouteFile =
        std::all_of(named.begin(), named.end(), [&](const QString &n) { return n.toStdString() == routeName; });
    const QString about = onlyRouteFile ? QString::fromStdString(routeFile) : named.join(QStringLiteral(", "));
    m_prompts.readReport(text(359) + about, text(kTextReadNoteTitle) + about, notes, lines);
}

bool RouteEditController::openDiagram(bool ask)
{
    // Without general preferences there is no remembered diagram to rely on, so the user is asked
    // even when the caller did not want a question.
    if (ask || !m_generalFound) {
        // Diagram files first, then all files.
        const QString filter = text(44).trimmed() + QStringLiteral(" (*.bws *.BWS);;") + text(45).trimmed() +
                               QStringLiteral(" (*)");
        m_requesterPreset = m_prompts.chooseFile(text(42), m_requesterPreset, filter, m_language);
    }
    if (m_ended || m_requesterPreset.isEmpty())
        return false; // the session ended while the question was open, or no file
    std::vector<common::ReadProblem> problems;
    m_log->collected = &problems;
    const diagram::ReadResult read = m_document.open(m_requesterPreset.toStdString(), *m_log);
    m_log->collected = nullptr;
    // When the diagram was refused nothing was taken over that could be reported line by line; the
    // user gets a single message further down instead.
    if (read.status != diagram::ReadStatus::NotLayoutFile && read.status != diagram::ReadStatus::Unreadable)
        reportWhatWasNotRead(problems);
    if (read.status == diagram::ReadStatus::NotLayoutFile || read.status == diagram::ReadStatus::Unreadable) {
        // The reader's own sentence goes to the log; the user is told in the program's language.
        m_log->log(read.message);
        const QString why = read.status == diagram::ReadStatus::NotLayoutFile
                                ? text(kTextNotThisVersion).arg(QLatin1String(diagram::LayoutVersionLine))
                                : text(kTextCannotRead);
        m_prompts.message(QStringLiteral("KALVORA"),
                          m_requesterPreset + QStringLiteral("\n") + text(76) + QStringLiteral("\n") + why);
        return false;
    }
    // A missing file is only logged and counts as opened, so command() goes on to redraw the
    // windows for it.
    if (read.status == diagram::ReadStatus::Missing)
        m_log->log(read.message);
    return true;
}

bool RouteEditController::askToSaveChanges()
{
    // True means the caller may go on: nothing was changed, the routes were saved, or the user
    // discards them. Cancel and a failed save both give false, so the changes stay in memory.
    if (!m_document.modified())
        return true;
    switch (m_prompts.askSave(text(46))) {
    case QMessageBox::Save: return save();
    case QMessageBox::Discard: return true;
    default: return false;
    }
}

bool RouteEditController::save()
{
    if (!m_document.hasDiagram()) {
        m_log->log(m_texts.text(kTextNoDiagram));
        m_prompts.message(text(kTextErrorTitle), text(kTextNoDiagram));
        return false;
    }
    // The document calls back with an error text when it needs a decision during saving, and the
    // user's yes or no goes back to it as the result.
    const common::WriteResult result = m_document.save([this](const std::string &error) {
        return m_prompts.askYesNo(text(47) + QStringLiteral("\n") + qs(error) + QStringLiteral("\n\n") + text(43));
    });
    if (!result.ok) {
        m_log->log(result.error);
        const auto texts = [this](int offset) { return m_texts.text(common::kSaveTextBaseRouteedit + offset); };
        m_prompts.message(text(kTextErrorTitle),
                          text(48) + QStringLiteral("\n") +
                              qs(common::saveFailureText(result, texts, m_document.routeFilePath())));
        return false;
    }
    m_log->log(m_texts.text(49) + m_document.routeFilePath());
    return true;
}

void RouteEditController::setLanguage(int language)
{
    // There is nothing to load, but the click may have changed the check mark in the menu;
    // retranslate() sets it on the current language again.
    if (language == m_language) {
        m_actions->retranslate([this](int n) { return m_texts.text(n); }, m_language);
        return;
    }
    const int previous = m_language;
    // Set before the call, because loadLanguage() takes the file name from m_language. The old
    // number is kept to go back to if the file is not found.
    m_language = language;
    if (!loadLanguage()) {
        // Without its file the language is not taken: the texts and the stored language stay.
        m_language = previous;
        m_actions->retranslate([this](int n) { return m_texts.text(n); }, m_language);
        return;
    }
    applyTexts();
    showRouteOne();
}

void RouteEditController::openHelp()
{
    const std::string name = "Help/" + helpFileName(m_language);
    const std::string path = m_folder.findResource(name);
    if (path.empty()) {
        m_prompts.message(text(kTextErrorTitle), text(86) + qs(name));
        return;
    }
    // Without a program that shows it, the user is told where the page is.
    if (!m_prompts.openHelp(qs(path)))
        m_prompts.message(text(kTextErrorTitle), text(590) + QLatin1Char('\n') + qs(path));
}

bool RouteEditController::endProgram()
{
    // Once finish() has begun the answer is true without a question, so a further close request
    // cannot ask about saving a second time.
    if (m_ended)
        return true;
    if (!askToSaveChanges())
        return false;
    finish();
    return true;
}

void RouteEditController::endSession()
{
    m_options.startHubMenu = false;
    // Must come before finish(), because keepUnsavedRoutes() does nothing once m_ended is set. The
    // hub menu is switched off above, as the session is closing.
    keepUnsavedRoutes();
    finish();
}

void RouteEditController::keepUnsavedRoutes()
{
    // Nobody can be asked: the routes go into a copy beside the route file, never over a
    // file the user did not ask to save, and the next start offers them.
    if (m_ended || !m_document.modified() || !m_document.hasDiagram())
        return;
    m_log->log(common::keepRecoveryCopy(m_folder.path(), "routeedit", m_document.diagramPath(),
                                        [this](std::string &copy) { return m_document.keepRecoveryCopy(copy); }));
}

void RouteEditController::offerKeptRoutes()
{
    const std::optional<common::RecoveryNote> note =
        common::ui::offerRecoveryCopy(m_folder.path(), "routeedit", [this](const QString &diagram, const QString &copy) {
            return m_prompts.question(QStringLiteral("KALVORA"), text(kTextKeptRoutes).arg(diagram, copy));
        });
    if (!note)
        return;   // declined: the copy stays beside the route file
    std::error_code ec;
    // equivalent() compares the files themselves, so two spellings of one path match. It gives
    // false on an error too, for example when no diagram is open, and the diagram named in the
    // note is then opened first.
    if (!std::filesystem::equivalent(note->document, m_document.diagramPath(), ec)) {
        m_requesterPreset = qs(note->document);
        if (!openDiagram(false))
            return;
    }
    // The copy is deleted only after its routes have been taken over. If reading fails it stays on
    // disk and the reason goes to the log.
    const diagram::ReadResult read = m_document.takeRecoveryCopy(note->copy, *m_log);
    if (read.ok())
        std::filesystem::remove(note->copy, ec);
    else
        m_log->log(read.message);
}

void RouteEditController::finish()
{
    if (m_ended)
        return;
    // Set before the rest, so that closing the windows below cannot start the ending again.
    // Failing to store the language is logged and does not hold up the end.
    m_ended = true;
    const common::WriteResult pref = writeLanguage(m_folder.filePath(kPreferenceFileName), m_language);
    if (!pref.ok)
        m_log->log(pref.error);
    if (m_options.startHubMenu && !common::ui::sessionEnding()) {
        platform::startMainMenu(m_options.hubMenuPath, m_clock.nowMs(), m_folder.path(), *m_log);
    }
    // Either window is null when the program ends during start-up. The property is set before
    // close(), so it is already in place while the close event is handled.
    for (QWidget *w : {static_cast<QWidget *>(m_window.get()), static_cast<QWidget *>(m_canvas.get())}) {
        if (w) {
            w->setProperty("kvClosing", true);
            w->close();
        }
    }
    // Emitted last, when the language is stored and the windows are told to close, and only once
    // because of the test at the top.
    Q_EMIT finished();
}

} // namespace routeedit
