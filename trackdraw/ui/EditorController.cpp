/*
 * Runs the track diagram editor, from start-up through commands and sheet events to the stored
 * preferences at the end. Commands arrive as ids in command(); mouse and key events are offered to
 * the sheet tools in a fixed order before the checked tool or the track drawing gets them. Edits
 * go into m_document, and redrawSheet() then renews the picture and the hit grid that selecting
 * reads. start() has to come first, since it creates the window, picker, tools and palettes.
 * quit(), endSession() and a failed start all end in finish(), which acts once.
 */
#include "EditorController.h"
#include "buslink/LinkSettings.h"
#include "common/ui/InputModifiers.h"
#include "common/ui/QtStrings.h"

#include "DeleteSelectionDialog.h"
#include "DialogFields.h"
#include "EditorActions.h"
#include "EditorLinkView.h"
#include "ImportPageDialog.h"
#include "EditorSettingsHost.h"
#include "EditorToolHost.h"
#include "EditorWindow.h"
#include "PaletteWindows.h"
#include "SheetCursor.h"
#include "SheetOverlay.h"
#include "SheetPicker.h"
#include "LedEditor.h"
#include "SheetTools.h"
#include "PushButtonTools.h"
#include "LevelCrossingTools.h"
#include "SectionTools.h"
#include "trackdraw/SectionCascade.h"
#include "TurnoutEditor.h"
#include "SignalTools.h"
#include "TurntableDisplayTools.h"
#include "trackdraw/EditorMenus.h"

#include "common/ProgramVersion.h"
#include "common/RecoveryCopy.h"
#include "common/ui/HelpPage.h"
#include "common/ui/Cp1252Guard.h"
#include "common/ui/QtLanguage.h"
#include "common/ui/LanguageFile.h"
#include "common/ui/ReadReport.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/SettingsDialog.h"
#include "common/ui/WindowHelpers.h"
#include "common/ui/WindowPlacement.h"
#include "platform/ProgramStarter.h"
#include "trackdraw/DiagramShift.h"
#include "trackdraw/RectangleSelection.h"
#include "diagram/ui/DiagramPainter.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QMouseEvent>
#include <QColorDialog>
#include "common/ui/FileDialog.h"
#include <QFontDialog>
#include <QInputDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace trackdraw {

namespace {

using common::ui::qs;

constexpr int kMainWindowNumber = 0;
constexpr int kStartupText = 1372;       // before the program's name in the start-up window
constexpr int kPrintedTitleText = 1373;  // the box after the diagram's picture was printed
constexpr int kPictureJobText = 1386;    // the print job's name of the diagram's picture
constexpr int kPrintedText = 1374;
// Commands and texts of the track tool.
constexpr int kDragBlockCommand = 433; // runs even while new track is pending
constexpr int kTrackToolButtonOnly = 444;
constexpr int kTextTrackTool = 112;
constexpr int kTextToolWhileDrawing = 173;
constexpr int kHelpErrorTitle = 1391; // "Fehler": the title of the messages about a help page
// This point and the next are measured in the visible part of the view, not on the whole sheet;
// putPointerOnVisibleSheet() maps them.
constexpr SheetPoint kPushButtonToolPointer{340, 50};
constexpr SheetPoint kLedToolPointer{390, 50};
constexpr int32_t kSelectedBlockColour = 255; // red: the blocks inside a rectangle selection
// The text tool's commands for its own font and colour.
constexpr int kTextFontForTool = 543;
constexpr int kTextColourForTool = 547;
constexpr int kTextSectionSignRefused = 502;
constexpr int kShiftDiagram = 856;
constexpr int kGridDotsFromMenu = 43;
constexpr int kGridDotsFromStatus = 354;
constexpr int kDropSelection = 857;
constexpr int kDeleteSelection = 858;
constexpr int kDropSelectionFromMenu = 859;
constexpr int kTextReadReportTitle = 1181;
constexpr int kTextReadNoteTitle = 1188;
// Then the texts of a damaged language file: unreadable, a bad line, a missing text.
constexpr int kTextLanguageFileUnreadable = 1189;
constexpr int kTextRememberedMissing = 1183;
constexpr int kTextKeptWork = 1185;
constexpr int kTextSaveFinished = 1186;
constexpr int kTextSaveNotFinished = 1187;

} // namespace

// Log lines go to standard error and the status bar's message field; a reader's problem
// goes to standard error as the reader wrote it and to the status bar in the user's language.
class EditorController::StatusLog final : public common::LogSink {
public:
    // Until start() has made the window, and again once finish() lets go of it, a line reaches
    // standard error alone.
    void log(const std::string &line) override
    {
        std::fprintf(stderr, "trackdraw: %s\n", line.c_str());
        if (window)
            window->showStatusMessage(qs(line));
    }
    void problem(const common::ReadProblem &p) override
    {
        std::fprintf(stderr, "trackdraw: %s\n", p.logLine.c_str());
        if (window)
            window->showStatusMessage(qs(common::readProblemText(p, texts)));
    }
    // Not owned. start() sets it as soon as the window exists and finish() clears it before
    // closing the window.
    EditorWindow *window = nullptr;
    // Asked anew for each problem, so the wording follows a language switch.
    common::ReadTextLookup texts;
};

namespace {
// Forwards a reader's log lines and keeps its problems for the read report.
class ReadReportLog final : public common::LogSink {
public:
    // The next sink is held by reference and must outlive this object. The callers put both into
    // one function's scope or pass the controller's own log.
    explicit ReadReportLog(common::LogSink &next) : m_next(next) {}
    void log(const std::string &line) override { m_next.log(line); }
    // The problem is passed on at once and a copy is kept, because the status bar shows one
    // message at a time while the report lists them together after the read.
    void problem(const common::ReadProblem &p) override
    {
        m_next.problem(p);
        problems.push_back(p);
    }
    std::vector<common::ReadProblem> problems;

private:
    common::LogSink &m_next;
};
} // namespace

// The sheet's bus image: snapshots of the editor's bus link.
class EditorController::LinkBusImage final : public BusImageReader {
public:
    // Keeps a reference, so the link has to live longer than this reader.
    explicit LinkBusImage(const EditorBusLink &link) : m_link(link) {}
    BusSnapshot snapshot() const override { return m_link.snapshot(); }

private:
    const EditorBusLink &m_link;
};

// What the track drawing asks of the editor.
class EditorController::TrackHost final : public TrackDrawingHost {
public:
    explicit TrackHost(EditorController &editor) : m_editor(editor) {}
    void showStatusText(int text) override { m_editor.showStatusText(text); }
    void showMessage(int title, int text) override
    {
        m_editor.m_prompts.information(m_editor.text(title), m_editor.text(text));
    }
    // Number 0 stands for a new section, as opposed to editing one that exists.
    int openBlockDialog() override { return m_editor.openBlockDialog(0); }
    // The track drawing is a member and exists before start() makes the palettes, hence the check.
    void stepPalette() override
    {
        if (m_editor.m_palettes)
            m_editor.m_palettes->stepSymbol();
    }
    void movePointer(int dx, int dy) override { QCursor::setPos(QCursor::pos() + QPoint(dx, dy)); }

private:
    EditorController &m_editor;
};

// Builds the set of prompts that opens real dialogs. Each one looks up the active window when it
// is called, so a box raised from within a dialog gets that dialog as its parent. Other functions
// can be put in their place through the constructor.
EditorController::Prompts EditorController::Prompts::interactive()
{
    Prompts p;
    p.message = [](const QString &title, const QString &text) {
        QMessageBox::warning(QApplication::activeWindow(), title, text);
    };
    p.information = [](const QString &title, const QString &text) {
        QMessageBox::information(QApplication::activeWindow(), title, text);
    };
    // No is the default button, so a hasty Return does not agree to anything.
    p.askYesNo = [](const QString &title, const QString &text) {
        return QMessageBox::question(QApplication::activeWindow(), title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    // The caller picks the default: saveDiagram() passes true where the user has just chosen the
    // file in the requester.
    p.askOverwrite = [](const QString &title, const QString &text, bool yesIsDefault) {
        return QMessageBox::question(QApplication::activeWindow(), title, text, QMessageBox::Yes | QMessageBox::No,
                                     yesIsDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
    };
    // Hands back the button itself. askToSaveChanges() treats whatever is neither Save nor Discard
    // as a cancel.
    p.askSave = [](const QString &text) {
        return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("KALVORA"), text,
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                     QMessageBox::Save);
    };
    p.chooseOpenFile = [](const QString &title, const QString &preset, const QString &filter, int language) {
        return common::ui::chooseFileName(QApplication::activeWindow(), false, title, preset, filter, language);
    };
    p.chooseSaveFile = [](const QString &title, const QString &preset, const QString &filter, int language) {
        // The editor asks itself before it replaces a file.
        return common::ui::chooseFileName(QApplication::activeWindow(), true, title, preset, filter, language);
    };
    p.openHelp = [](const QString &path) { return common::ui::openHelpPage(path); };
    p.choosePrinter = [](QPrinter &printer) {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    };
    // Asks for the keyboard's state at this moment. During start-up there need not have been an
    // input event whose modifiers could be read instead.
    p.ctrlHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
    // An empty optional means the dialog was cancelled, which differs from an empty text that was
    // confirmed.
    p.askText = [](const QString &title, const QString &prompt, const QString &preset,
                   const QString &refusal) -> std::optional<QString> {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(title);
        dialog.setLabelText(prompt);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setTextValue(preset);
        // QInputDialog does not hand out its input field, so the field is looked up among the
        // children. If none is found the dialog still works, without the guard while typing;
        // askTextToPlace() checks the answer again anyway.
        if (auto *field = dialog.findChild<QLineEdit *>())
            guardDiagramText(field, 0, refusal);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    };
    // QFontDialog returns a font even when cancelled, so the flag decides and not the font.
    p.chooseFont = [](const QFont &preset) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, preset, QApplication::activeWindow());
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    // A cancelled dialog gives an invalid colour, which chooseTextColour() tests for.
    p.chooseColour = [](const QColor &preset) { return QColorDialog::getColor(preset, QApplication::activeWindow()); };
    p.chooseImportPages = [](ImportSettings &settings, const std::function<QString(int)> &text) {
        ImportPageDialog dialog(settings, text, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    };
    p.chooseDeleteOptions = [](const std::function<QString(int)> &text) {
        return DeleteSelectionDialog::ask(QApplication::activeWindow(), text);
    };
    return p;
}

// The one way in from the element tools to the editor.
class EditorController::ToolHost final : public EditorToolHost {
public:
    // Keeps the tools apart from the controller's private members. Most calls pass straight on, so
    // their preconditions are those of the controller's methods.
    explicit ToolHost(EditorController &editor) : m_e(editor) {}
    EditorDocument &document() override { return m_e.m_document; }
    EditorWindow *window() override { return m_e.m_window.get(); }
    const Prompts &prompts() override { return m_e.m_prompts; }
    common::GeneralPreferences &general() override { return m_e.m_general; }
    EditorBusLink &busLink() override { return m_e.m_busLink; }
    const EditorTexts &texts() override { return m_e.m_texts; }
    QString text(int n) override { return m_e.text(n); }
    QString statusText() override { return m_e.m_window ? m_e.m_window->statusText(MessageField) : QString(); }
    void showStatusMessage(const QString &message) override { m_e.showStatusMessage(message); }
    void redrawSheet() override { m_e.redrawSheet(); }
    void updateOverlay() override { m_e.updateOverlay(); }
    void takeSheet(bool taken) override { m_e.takeSheet(taken); }
    void centreSheetOn(int x, int y) override { m_e.centreSheetOn(x, y); }
    // The point is on the sheet's canvas and may be scrolled out of view, unlike the points
    // putPointerOnVisibleSheet() takes.
    void putPointerOn(int x, int y) override
    {
        if (m_e.m_window && m_e.m_window->view())
            QCursor::setPos(m_e.m_window->view()->canvas()->mapToGlobal(QPoint(x, y)));
    }
    void checkTool(int tool) override { m_e.m_actions->checkTool(tool); }
    // Sets the remembered tool and the button together, so they agree. It does not go through
    // handleToolButton(), so nothing is redrawn or reset.
    void backToSelectTool() override
    {
        m_e.m_currentTool = CmdSelectTool;
        m_e.m_actions->checkTool(CmdSelectTool);
    }
    SheetPicker &picker() override { return *m_e.m_picker; }
    const SheetSelection &sheetSelection() override { return m_e.sheetSelection(); }
    // start() fills this pointer after it has built the tools, so a tool must not ask for the
    // palettes in its constructor.
    PaletteWindows &palettes() override { return *m_e.m_palettes; }
    TrackDrawing &track() override { return m_e.m_track; }
    int openBlockDialog(int number) override { return m_e.openBlockDialog(number); }
    TextToolSettings &textTool() override { return m_e.m_textTool; }
    // Given out by reference so that a tool can change which text is current. The value is an
    // index into the layout's texts, and -1 means none.
    int &currentText() override { return m_e.m_currentText; }
    bool chooseTextFont() override { return m_e.chooseTextFont(); }
    bool chooseTextColour() override { return m_e.chooseTextColour(); }
    void takeCurrentTextSettings() override { m_e.takeCurrentTextSettings(); }
    // Takes the same way as the toolbar button, so the user is asked for a text straight away.
    void startTextTool() override { m_e.handleToolButton(CmdTextTool); }

private:
    EditorController &m_e;
};

// The walk through the track sections takes the sheet's clicks and keys while it runs.
class EditorController::BlockWalkTool final : public SheetTool {
public:
    // Holds no state of its own. Whether the walk runs is read from m_blockWalk each time, so this
    // object cannot disagree with the controller.
    explicit BlockWalkTool(EditorController &editor) : m_editor(editor) {}
    bool click(int, int, Qt::MouseButton button, Qt::KeyboardModifiers) override
    {
        return m_editor.blockWalkClick(button);
    }
    bool key(int key) override { return m_editor.blockWalkKey(key); }
    bool active() const override { return m_editor.m_blockWalk.active(); }

private:
    EditorController &m_editor;
};

// Whatever a command or an event of the sheet started or ended, the sheet shows the pointer
// that is wanted now.
class EditorController::PointerUpdate {
public:
    // Made at the top of a method, it does its work when the method is left, which covers each
    // early return without a call at every one.
    explicit PointerUpdate(EditorController &editor) : m_editor(editor) {}
    ~PointerUpdate() { m_editor.updatePointer(); }
    PointerUpdate(const PointerUpdate &) = delete;
    PointerUpdate &operator=(const PointerUpdate &) = delete;

private:
    EditorController &m_editor;
};

// Sets up what needs no window; the rest waits for start(). Without a port factory in the options
// the bus link opens POSIX serial ports. The section deleter gets the layout once, here, and its
// later calls name only a section, so the document has to keep the same Layout object when it
// loads another diagram.
EditorController::EditorController(const platform::DataFolder &folder, platform::Clock &clock, Options options,
                                   Prompts prompts, QObject *parent)
    : QObject(parent), m_folder(folder), m_clock(clock), m_options(std::move(options)), m_prompts(std::move(prompts)),
      m_log(std::make_unique<StatusLog>()),
      m_busLink(m_clock, m_general,
                m_options.portFactory ? m_options.portFactory
                                      : [] { return std::make_unique<platform::PosixSerialPort>(); },
                [this](int port) { return common::comDevicePath(m_general, port, m_folder.path()); }),
      m_trackHost(std::make_unique<TrackHost>(*this)), m_track(*m_trackHost),
      m_busImage(std::make_unique<LinkBusImage>(m_busLink)),
      m_blockDeleter(std::make_unique<SectionDeleter>(m_document.layout(), m_document.addressIndex()))
{
    // An empty path in the options means the hub menu's usual program path.
    if (m_options.hubMenuPath.empty())
        m_options.hubMenuPath = platform::programPath(platform::Program::HubMenu);
    // Gives the file requester and the title a path before any diagram has been opened.
    m_document.setPath(m_folder.filePath(kStartDiagramPath));
    m_setupTexts.setFileLocator([this](const std::string &name) { return m_folder.findResource(name); });
    // The lookup adds the reader's offset to the base number and asks m_texts at the moment of
    // use, so it may be set up before any language is loaded.
    m_log->texts = [this](int offset) { return m_texts.text(kReadProblemTextBase + offset); };
}

EditorController::~EditorController()
{
    // The window's last events while it is taken down are not the sheet's any more.
    if (m_window && m_window->view()) {
        // Qt would drop the filters only in the QObject destructor, which runs after this class's
        // members are gone. An event in between would reach eventFilter() on a half-destroyed
        // controller.
        m_window->view()->canvas()->removeEventFilter(this);
        m_window->view()->removeEventFilter(this);
    }
}

common::LogSink &EditorController::logSink()
{
    return *m_log;
}

QString EditorController::text(int n) const
{
    return qs(m_texts.text(n));
}

// The suffix is listed in both spellings for file systems that tell them apart.
QString EditorController::diagramFilter() const
{
    // Diagram files first, then all files.
    return text(44).trimmed() + QStringLiteral(" (*.bws *.BWS);;") + text(45).trimmed() + QStringLiteral(" (*)");
}

// Loads the texts for m_prefs.language, which the caller sets beforehand. When the file cannot be
// found the texts already loaded stay as they are, and switchLanguage() relies on that to go back.
// That message is written in plain English because on the first call there are no texts yet.
bool EditorController::loadLanguage()
{
    const std::string name = languageFileName(m_prefs.language);
    const common::LanguageFileChoice file = common::ui::chooseProgramLanguageFile(m_folder, name, kLastTextNumber);
    if (!file.ok()) {
        m_log->log("Language file not found: " + name);
        m_prompts.message(QStringLiteral("Error"), QStringLiteral("Language file not found: ") + qs(name));
        return false;
    }
    m_texts.storeBytes(file.bytes, name, *m_log);
    common::ui::useQtLanguage(m_prefs.language);
    // The damage value counts from 1: a value of 1 gives text 1189 and a value of 3 gives 1191. A
    // damaged file is reported but still used, so the method goes on to return true.
    const QString damaged = common::ui::languageDamageMessage(
        file, [this](common::LanguageFileDamage d) { return text(kTextLanguageFileUnreadable + int(d) - 1); });
    if (!damaged.isEmpty()) {
        m_log->log(damaged.toStdString());
        m_prompts.message(QStringLiteral("KALVORA"), damaged);
    }
    return true;
}

// Brings the editor up in an order where each part finds what it needs: texts, preferences, window
// and sheet, tools, diagram, settings, and the command connections last. On a false return
// finish() has already run and finished() has been emitted, so the caller has nothing to end
// itself.
bool EditorController::start()
{
    // German is loaded first so that the start-up window and messages about the preferences have
    // texts. The preferences then name the user's language, and loadLanguage() runs a second time.
    m_prefs.language = common::LanguageGerman;
    if (!loadLanguage()) {
        finish(false);
        return false;
    }
    // The guarded pointer turns null if the window is deleted by other means, so closeStartup may
    // be called at any later point.
    QPointer<QWidget> startup = common::ui::ShowStartupVersionWindow(text(kStartupText) + QLatin1Char(' ') + text(40));
    auto closeStartup = [&startup] {
        if (startup)
            startup->close();
    };
    // Where no general preferences were found, openDiagram() asks for a file even when it was told
    // not to.
    m_generalFound = common::LoadGeneralPreferences(
        m_general, m_folder.filePath(std::string(common::kGeneralPreferencesFileName)), common::ui::primaryScreenRect(),
        *m_log);
    m_prefs.load(m_folder.filePath(kEditorPreferencesFileName), *m_log);
    // The text tool works on its own copy of these settings; finish() writes them back into the
    // general preferences.
    m_textTool = TextToolSettings::fromPreferences(m_general);
    if (!loadLanguage()) {
        closeStartup();
        finish(false);
        return false;
    }
    m_setupTexts.setCurrentLanguage(m_prefs.language);
    // Bus lines the link cannot serve are named; the preferences keep them as written.
    QStringList clashes;
    for (const std::string &line : buslink::busLineClashTexts(
             m_general, [this](int n) { return m_texts.text(n); }, buslink::kClashTextBaseTrackdraw))
        clashes << qs(line);
    if (!clashes.isEmpty())
        m_prompts.message(QStringLiteral("KALVORA"), clashes.join(QLatin1Char('\n')));

    // The actions come before the window, whose constructor takes them.
    m_actions = std::make_unique<EditorActions>();
    m_window = std::make_unique<EditorWindow>(m_document.layout(), *m_actions);
    // From here on log lines also show in the status bar.
    m_log->window = m_window.get();
    m_window->setBusImage(m_busImage.get());
    common::ui::restoreWindowGeometry(m_window.get(), m_general.windows, kMainWindowNumber);
    m_linkView = std::make_unique<EditorLinkView>(m_busLink, *m_window, m_document.layout(),
                                                  [this](int n) { return text(n); });
    m_busLink.start();

    // A size given in the options wins over the primary screen's.
    QSize screen = m_options.screenSize;
    if (!screen.isValid() && QGuiApplication::primaryScreen())
        screen = QGuiApplication::primaryScreen()->size();
    // Without a sheet there is nothing to edit on, so this ends the program like a missing
    // language file does.
    if (!m_window->createSheet(screen.width(), screen.height(), diagram::ui::DiagramStyle::fromPreferences(m_general))) {
        m_prompts.message(QStringLiteral("Error"), QStringLiteral("Error-LE: %1").arg(screen.width() * screen.height()));
        closeStartup();
        finish(false);
        return false;
    }
    // A cell is 5 pixels wide and high, and 20 cells are added each way. A surface of 1920 by 1080
    // gives 404 by 236 cells.
    m_track.setSheetCells(m_window->surface().width() / 5 + 20, m_window->surface().height() / 5 + 20);
    m_overlay = new SheetOverlay(m_track, m_window->view()->canvas());
    m_overlay->setTrackPen(m_window->style().dicke, m_window->style().colour(diagram::ui::BlockFrei));
    // Without tracking, Qt reports moves only while a button is held, and the rubber band and the
    // cell display would stand still in between.
    m_window->view()->canvas()->setMouseTracking(true);
    m_sheetCursor = new SheetCursor(m_window->view()->canvas(), this);
    // Mouse events are watched on the canvas and keys on the view; eventFilter() tells the two
    // apart by the watched object.
    m_window->view()->canvas()->installEventFilter(this);
    m_window->view()->installEventFilter(this);
    connect(m_window->view()->horizontalScrollBar(), &QScrollBar::valueChanged, this, &EditorController::sheetScrolled);
    connect(m_window->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, &EditorController::sheetScrolled);
    // A click reported as a double click is dropped, so it does not place a second element.
    connect(m_window->view(), &diagram::ui::DiagramView::clicked, this,
            [this](int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool doubleClick) {
                if (!doubleClick)
                    sheetClicked(x, y, button, modifiers);
            });
    m_selectionMenu = new QMenu(m_window.get());
    m_selectionMenu->setObjectName(QStringLiteral("menu39"));
    m_actions->setRecentFiles(m_prefs.recentFiles);
    m_window->retranslate([this](int n) { return text(n); });
    m_actions->retranslate([this](int n) { return text(n); }, m_prefs.language);
    m_actions->fillMenu(m_selectionMenu, toolbarMenu(kSelectionMenu)->items, [this](int n) { return text(n); });
    m_picker = new SheetPicker(*m_window, m_document.layout(), this);
    m_picker->retranslate([this](int n) { return text(n); });
    connect(m_picker, &SheetPicker::command, this, &EditorController::command);
    // The host dereferences the picker when a tool asks for it, so the picker is made before the
    // host and its tools.
    m_toolHost = std::make_unique<ToolHost>(*this);
    m_sheetTools = std::make_unique<SheetTools>(*m_toolHost);
    m_buttonTools = std::make_unique<PushButtonTools>(*m_toolHost);
    // The crossing tools are given the button tools, which therefore have to exist already.
    m_crossingTools = std::make_unique<LevelCrossingTools>(*m_toolHost, *m_buttonTools);
    m_sectionTools = std::make_unique<SectionTools>(*m_toolHost);
    m_turnouts = std::make_unique<TurnoutEditor>(*m_toolHost);
    m_signalTools = std::make_unique<SignalTools>(*m_toolHost);
    m_turntableDisplayTools = std::make_unique<TurntableDisplayTools>(*m_toolHost);
    m_leds = std::make_unique<LedEditor>(*m_toolHost);
    // Copies plain pointers to the tools, so it has to follow the creation of the last one.
    // Replacing a tool later would need the routes built again.
    routeSheetEvents();
    m_palettes = std::make_unique<PaletteWindows>(m_window.get(), m_general.windows);
    m_palettes->retranslate([this](int n) { return text(n); });
    connect(m_palettes.get(), &PaletteWindows::command, this, &EditorController::command);
    connect(m_palettes.get(), &PaletteWindows::redrawSheet, this, &EditorController::redrawSheet);
    connect(m_palettes.get(), &PaletteWindows::previewChanged, this, &EditorController::updateOverlay);
    connect(m_palettes.get(), &PaletteWindows::backToSelectTool, this, [this] {
        m_actions->checkTool(CmdSelectTool);
        showStatusText(31);
    });
    // The palettes' preview is painted first, and the tools' previews lie over it.
    m_overlay->setPreview([this](QPainter &p) {
        m_palettes->paintPreview(p);
        for (const SheetTool *tool : m_tools)
            tool->paintPreview(p);
    });

    // The diagram: with Ctrl held always through the requester, else the remembered one
    // when the automatic loading is on and the file is there.
    const std::string remembered = common::storedPathInFolder(m_folder.path(), m_general.autoLoadBWS);
    std::error_code ec;
    const bool ctrl = m_prompts.ctrlHeld && m_prompts.ctrlHeld();
    // The size test turns down a missing and an empty file alike. An empty one leads to the
    // requester without a message, as the message further down is for a file that does not exist.
    if (!ctrl && m_general.autoLoadGP != 0 && common::storedFileSize(m_folder.path(), m_general.autoLoadBWS) > 0) {
        openDiagram(false, qs(remembered));
    } else {
        // A remembered diagram that is not there is said before the requester asks.
        if (!ctrl && m_general.autoLoadGP != 0 && !m_general.autoLoadBWS.empty() &&
            !std::filesystem::exists(remembered, ec))
            m_prompts.message(text(42), text(kTextRememberedMissing).arg(qs(remembered)));
        // Cancelling the requester is no error: the editor comes up with the document as it
        // stands.
        openDiagram(true);
    }
    // Changes kept when the program was ended last time are offered.
    if (!m_ended)
        offerKeptWork();
    // SIGTERM while the start-up asked: the program has ended.
    if (m_ended) {
        closeStartup();
        return false;
    }

    // Made after the diagram is open and before the menu is connected, because CmdSettings uses
    // the settings window without checking it.
    m_settingsHost = std::make_unique<EditorSettingsHost>(*this, m_busLink, m_setupTexts, m_folder);
    m_settingsHost->message = m_prompts.message;
    m_settingsWindow = std::make_unique<common::ui::SettingsWindow>(m_general, m_setupTexts, *m_settingsHost);
    // The settings button is let up again whenever the settings window reports a change.
    connect(m_settingsWindow.get(), &common::ui::SettingsWindow::openChanged, this,
            [this](bool) { m_actions->action(CmdSettings)->setChecked(false); });

    // Connected this late, the menu and toolbar cannot start a command while the start-up is still
    // asking its questions.
    connect(m_actions.get(), &EditorActions::command, this, &EditorController::command);
    connect(m_window.get(), &EditorWindow::closeRequested, this, [this] { quit(); });
    m_actions->action(CmdAddressLabels)->setChecked(true);
    // The stored tool is checked and then run as a command, so its status text and its other
    // effects come as if the user had chosen it.
    m_actions->checkTool(m_prefs.activeTool);
    command(m_prefs.activeTool);
    redrawSheet();
    updateTitle();
    m_window->show();
    m_window->activateWindow();
    closeStartup();
    return true;
}

// The entry for commands from the menu, toolbar, palettes and picker. It turns a command away
// while a tool has the sheet or new track is pending, then tries the fixed ids, the id ranges, the
// tool table, and finally the tools and element handlers. The order matters where ranges and
// tables could both know an id: the first match ends the search.
void EditorController::command(int id)
{
    const PointerUpdate pointer(*this);
    // While a command has the sheet, no other runs (shortcut keys included).
    if ((m_sheetTools && m_sheetTools->active()) || (m_turnouts && m_turnouts->active()) || m_blockWalk.active() ||
        (m_sectionTools && m_sectionTools->active()) ||
        (m_turntableDisplayTools && m_turntableDisplayTools->active()) || (m_leds && m_leds->active()))
        return;
    // The exception lets this command reach the track tool's pending segments, which would
    // otherwise make confirmDropSelection() refuse it.
    if (id != kDragBlockCommand && !confirmDropSelection(id))
        return;
    switch (id) {
    case CmdOpen:
        // The sheet is redrawn only if a document was really taken; a cancelled requester leaves
        // the picture valid.
        if (askToSaveChanges() && openDiagram(true))
            redrawSheet();
        return;
    case CmdNew:
    case CmdNewFromMenu:
        newDiagram();
        return;
    case CmdSave: saveDiagram(false); return;
    case CmdSaveAs: saveDiagram(true); return;
    case CmdEmpty: return;
    case CmdPrint: printDiagramPicture(); return;
    case CmdSettings:
        // Ctrl as the click or key that chose the command had it.
        m_settingsWindow->OpenSettingsDialog(m_window.get(), common::ui::ctrlWithInput());
        return;
    case CmdQuit: quit(); return;
    case CmdHelp:
    case CmdHelpButton:
        m_actions->checkTool(CmdTrackTool);
        openHelp();
        return;
    case CmdRedraw:
    case CmdRedrawButton:
        redrawSheet();
        return;
    case kTrackToolButtonOnly:
        showStatusText(kTextTrackTool);
        m_actions->checkTool(CmdTrackTool);
        return;
    // Ids in no table: the toolbar's drop-down-only buttons 23 and 57 (their menus carry
    // the commands) and the separators and labels of the menus.
    case 23: case 45: case 46: case 54: case 57: case 123: case 124: case 355: case 628:
        return;
    default:
        break;
    }
    // The ids follow each other in the order of the language numbers, so CmdGerman gives 1 and the
    // next id gives 2.
    if (id >= CmdGerman && id <= CmdFrench) {
        switchLanguage(id - CmdGerman + 1);
        return;
    }
    if (id >= CmdFirstRecent && id <= CmdLastRecent) {
        openRecent(EditorActions::recentPath(m_actions->action(id)));
        return;
    }
    // A result of 0 means the id is no page shortcut.
    if (const int page = shortcutPage(id)) {
        m_window->showPage(page);
        return;
    }
    // Pages count from 1, so CmdFirstPage shows page 1.
    if (id >= CmdFirstPage && id <= CmdLastPage) {
        m_window->showPage(id - CmdFirstPage + 1);
        return;
    }
    // The status text goes out before the tool is handled, so that a tool which falls back, such
    // as the text tool with no text entered, can replace it with its own.
    if (const ToolCommand *tool = toolCommand(id)) {
        if (tool->remembered)
            m_currentTool = tool->tool;
        if (tool->statusText)
            showStatusText(tool->statusText);
        handleToolButton(tool->tool);
        return;
    }
    if (id == kDropSelection || id == kDropSelectionFromMenu) {
        dropMultiSelection();
        return;
    }
    if (id == kDeleteSelection) {
        deleteMultiSelection();
        return;
    }
    // The new state comes from the window and the button is then set from it. That way the button
    // is right for the ids that did not come from the button too.
    if (id == CmdAddressLabels || id == kGridDotsFromMenu || id == kGridDotsFromStatus) {
        // The grid dots on or off; the toolbar button follows.
        m_window->setGridDots(!m_window->gridDots());
        m_actions->action(CmdAddressLabels)->setChecked(m_window->gridDots());
        redrawSheet();
        return;
    }
    if (id == kShiftDiagram) {
        startShift();
        return;
    }
    if (id == kTextFontForTool) {
        chooseTextFont();
        return;
    }
    if (id == kTextColourForTool) {
        chooseTextColour();
        return;
    }
    // The palettes are asked only if the sheet tools did not take the id.
    if (m_sheetTools->command(id) || m_palettes->choose(id))
        return;
    // Each element command goes to the first editor that takes it; other ids do nothing.
    if (const ElementCommand *element = elementCommand(id))
        static_cast<void>(runAddressCommand(*element) || runBlockCommand(*element) ||
                          runBlockListCommand(*element) || runPushButtonCommand(*element) ||
                          runSectionCommand(*element) || runTurnoutCommand(*element) || runSignalCommand(*element) ||
                          runTurntableCommand(*element) || runTextDisplayCommand(*element) || runLedCommand(*element));
}

// Despite its name this guards new track that is not yet part of a section, not the selection.
// With nothing pending it lets everything pass. Otherwise quitting is put to the user and any
// other command is refused with an explanation.
bool EditorController::confirmDropSelection(int id)
{
    if (m_track.pending().empty())
        return true;
    if (id == CmdQuit)
        return m_prompts.askYesNo(text(700), text(701) + QStringLiteral("\n\n") + text(702));
    m_prompts.information(text(700), text(701) + QStringLiteral("\n\n") + text(703) + QStringLiteral("\n") + text(704));
    // The clicked tool button is already down when the command arrives, so the track tool's button
    // is checked again. Otherwise the toolbar would show the refused tool.
    if (id >= kFirstTool && id <= kLastTool && id != CmdTrackTool && id != 23) {
        // The refused tool hands over to the track tool.
        m_actions->checkTool(CmdTrackTool);
        m_currentTool = CmdTrackTool;
    }
    return false;
}

// Puts a tool in hand. The checked button decides what sheetClicked() does with a left click, so
// tools that place by clicking need nothing beyond it, while others begin their work here.
void EditorController::handleToolButton(int tool)
{
    // A segment that is half drawn would lose its meaning under another tool, so the track tool
    // stays until it is finished or given up.
    if (m_track.drawing()) {
        m_prompts.information(text(5), text(kTextToolWhileDrawing));
        m_actions->checkTool(CmdTrackTool);
        return;
    }
    m_actions->checkTool(tool);
    m_palettes->toolChosen(tool);
    // Anything these two had begun is dropped, even when the same tool is chosen again.
    m_buttonTools->reset();
    m_crossingTools->reset();
    if (tool == CmdSelectTool)
        redrawSheet();
    if (tool == CmdTurnoutTool || tool == CmdSignalTool)
        return; // they place with a click on the sheet
    // On success the tool is recorded here, since startTextTool() comes without passing through
    // command(). On a cancel askTextToPlace() has already set the select tool.
    if (tool == CmdTextTool) {
        if (askTextToPlace())
            m_currentTool = CmdTextTool;
        return;
    }
    if (tool == CmdGraphicTool) {
        m_sheetTools->startGraphicTool();
        return;
    }
    // The push-button and LED tools start with the pointer near the top of the visible
    // sheet, wherever it is scrolled to; the crossing tool puts it on its new bar.
    if (tool == CmdPushButtonTool) {
        putPointerOnVisibleSheet(kPushButtonToolPointer);
        return;
    }
    if (tool == CmdLedTool) {
        putPointerOnVisibleSheet(kLedToolPointer);
        return;
    }
    if (tool == CmdLevelCrossingTool) {
        m_crossingTools->newLevelCrossing();
        return;
    }
    if (m_turntableDisplayTools->toolChosen(tool))
        return;
    // Select and track need nothing more.
}

// Asks until the text is acceptable or the user gives up. True means m_textTool.text holds the
// text for the next click; false means the select tool is in hand again. The field opens each time
// with the last accepted text, not with the one just refused.
bool EditorController::askTextToPlace()
{
    for (;;) {
        const std::optional<QString> answer =
            m_prompts.askText(text(506), text(507), QString::fromStdString(m_textTool.text), text(kTextCharacterRefused));
        if (!answer || answer->trimmed().isEmpty()) {
            // No text: back to the select tool.
            m_currentTool = CmdSelectTool;
            m_actions->checkTool(CmdSelectTool);
            showStatusText(31);
            return false;
        }
        // Diagram texts are limited to the characters of code page 1252. The first one outside it
        // is named in the message, so the user can find it.
        const QString refused = common::ui::firstCharacterOutsideCp1252(*answer);
        if (!refused.isEmpty()) {
            m_prompts.message(text(506), text(kTextCharacterRefused).arg(refused));
            continue;
        }
        // The text is stored as typed, with spaces at its ends; trimming served only to recognise
        // a blank answer.
        if (diagramTextAllowed(answer->toStdString())) {
            m_textTool.text = answer->toStdString();
            return true;
        }
        m_prompts.message(text(506), text(kTextSectionSignRefused));
    }
}

void EditorController::takeCurrentTextSettings()
{
    // Only a text placed or picked in this session is current; without one the tool keeps
    // what was chosen for it.
    const auto &texts = m_document.layout().texts;
    // Catches -1 for no current text and an index past the end, as after a text was removed.
    if (m_currentText < 0 || m_currentText >= int(texts.size()))
        return;
    const diagram::DiagramText &t = texts[size_t(m_currentText)];
    m_textTool.size = t.size;
    m_textTool.font = t.font;
    m_textTool.style = t.style;
    m_textTool.colour = t.colour;
    // The diagram text carries bold as a style bit, while the tool also keeps a weight, so the
    // weight is derived here: 700 for bold, 400 otherwise.
    m_textTool.weight = (t.style & diagram::StyleBold) ? 700.0f : 400.0f;
}

// Changes the settings for texts still to be placed and leaves existing ones alone. It starts from
// the current text's look, and that look stays with the tool even if the dialog is cancelled.
bool EditorController::chooseTextFont()
{
    takeCurrentTextSettings();
    showStatusText(509);
    QFont preset(QString::fromStdString(m_textTool.font));
    // Qt wants a whole, positive point size. A stored 9.6 becomes 10, and a size of 0 becomes 1.
    preset.setPointSize(std::max(1, int(std::lround(m_textTool.size))));
    preset.setBold(m_textTool.weight >= 700);
    preset.setItalic(m_textTool.style & diagram::StyleItalic);
    preset.setUnderline(m_textTool.style & diagram::StyleUnderline);
    preset.setStrikeOut(m_textTool.style & diagram::StyleStrikeOut);
    const std::optional<QFont> chosen = m_prompts.chooseFont(preset);
    if (!chosen)
        return false;
    // The size set next is held between 4 and 40. QFont reports -1 for a font sized in pixels,
    // which ends up as 4.
    m_textTool.font = chosen->family().toStdString();
    // The sizes a diagram text may have.
    m_textTool.size = float(std::clamp(chosen->pointSize(), 4, 40));
    m_textTool.weight = chosen->bold() ? 700.0f : 400.0f;
    // The style is put together afresh from the font's four flags, so one the user switched off is
    // gone.
    m_textTool.style = (chosen->underline() ? diagram::StyleUnderline : 0) |
                       (chosen->strikeOut() ? diagram::StyleStrikeOut : 0) |
                       (chosen->italic() ? diagram::StyleItalic : 0) | (chosen->bold() ? diagram::StyleBold : 0);
    return true;
}

// Works like chooseTextFont(): it begins from the current text's settings and affects texts placed
// afterwards.
bool EditorController::chooseTextColour()
{
    takeCurrentTextSettings();
    showStatusText(510);
    const QColor chosen = m_prompts.chooseColour(diagram::ui::colourRef(m_textTool.colour));
    if (!chosen.isValid())
        return false;
    // Red goes into the low byte, green into the next and blue above it. Red 255, green 128 and
    // blue 0 give 255 + 128 * 256 = 33023.
    m_textTool.colour = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    return true;
}

// A click goes first to the tools in their turn. If none takes it, a right click belongs to the
// track drawing whichever tool is checked, and a left click does what the checked tool is for.
void EditorController::sheetClicked(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const PointerUpdate pointer(*this);
    // After any right click no segment end is shown.
    if (button == Qt::RightButton)
        showSegmentEnd(0);
    // A command that runs takes the clicks.
    if (offerInTurn(sheetToolRoute(button == Qt::LeftButton ? SheetEvent::LeftClick : SheetEvent::OtherClick),
                    [&](SheetTool &tool) { return tool.click(x, y, button, modifiers); }))
        return;
    if (button == Qt::RightButton) {
        m_track.rightClick(modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier));
        updateOverlay();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    switch (m_actions->checkedTool()) {
    case CmdSelectTool:
        // The pick comes first so that the tools told about it afterwards find the new selection.
        // All of them are told; none can stop the round.
        m_picker->pick(x, y);
        for (SheetTool *tool : m_tools)
            tool->sheetPicked();
        return;
    case CmdTrackTool:
        if (y < 0)
            return;
        m_document.setModified(true);
        m_track.leftClick(x, y);
        updateOverlay();
        return;
    case CmdTextTool:
        m_document.setModified(true);
        // A click that snaps to the top edge of the sheet places nothing. The same test guards
        // push buttons and turnouts.
        if (snapped(y) <= 0)
            return;
        // A text goes exactly where it was clicked; the next one is asked for at once.
        m_currentText = AddDiagramText(m_document.layout(), m_currentText, x, y, true, m_textTool);
        redrawSheet();
        // The result can be ignored: with no further text the method has already gone back to the
        // select tool, so the next click picks.
        askTextToPlace();
        return;
    case CmdPushButtonTool:
        m_document.setModified(true);
        if (snapped(y) > 0)
            m_buttonTools->placeButton(snapped(x), snapped(y));
        return;
    case CmdTurnoutTool:
        m_document.setModified(true);
        // The point is brought to the 5-pixel grid, with x one pixel further right. A click at
        // 123, 47 becomes 121, 45.
        if (snapped(y) > 0)
            m_turnouts->toolClicked(x / 5 * 5 + 1, y / 5 * 5, m_palettes->paletteState());
        return;
    case CmdSignalTool:
        m_signalTools->place(x, y);
        return;
    case CmdLedTool:
        m_leds->place(x, y);
        return;
    default:
        return;
    }
}

// Follows the pointer: the cell display first, then the tools in their turn, then the palettes and
// the track drawing. A tool that takes the move ends it there, so a running tool does not also
// drag the rubber band along.
void EditorController::sheetMouseMoved(int x, int y)
{
    const PointerUpdate pointer(*this);
    const SheetPoint cell{x / 5, y / 5};
    // Moves within one cell leave the fields alone. The point 123, 47 lies in cell 24, 9, and so
    // does 124, 49.
    if (m_window->statusText(CellXField) != QString::number(cell.x) ||
        m_window->statusText(CellYField) != QString::number(cell.y)) {
        m_window->setStatusText(CellXField, QString::number(cell.x));
        m_window->setStatusText(CellYField, QString::number(cell.y));
    }
    if (offerInTurn(sheetToolRoute(SheetEvent::MouseMove), [&](SheetTool &tool) { return tool.mouseMoved(x, y); }))
        return;
    // While a segment is being drawn the rubber band follows the pointer instead of the palette's
    // preview.
    if (!m_track.drawing())
        m_palettes->pointerMoved(x, y);
    // The rubber band's state is taken before the move and compared afterwards, so the overlay is
    // repainted only if the band appeared, vanished or changed its end.
    const bool wasShown = m_track.rubberBandShown();
    const SheetPoint before = m_track.lastRubber();
    const int segmentEnd = m_track.mouseMoved(x, y);
    if (m_track.rubberBandShown() != wasShown || !(m_track.lastRubber() == before)) {
        showSegmentEnd(segmentEnd);
        updateOverlay();
    }
}

void EditorController::sheetScrolled()
{
    // Scrolling moves the sheet under a pointer that stays where it is on the screen, and Qt
    // reports no move for it. Whatever follows the pointer (a label or part being placed, a
    // moved element, the rubber band) goes on at the pointer's new sheet point, as a move
    // there would; else it stayed at the old point while the next click landed at the new.
    QWidget *canvas = m_window ? m_window->view()->canvas() : nullptr;
    // While the user drags a scroll bar the pointer is on the bar and not on the canvas, so
    // nothing follows it.
    if (!canvas || !canvas->isVisible() || !canvas->underMouse())
        return;
    const QPoint at = canvas->mapFromGlobal(QCursor::pos());
    // The buttons held now are passed along, so a selection being dragged keeps growing while the
    // sheet scrolls.
    if (canvas->rect().contains(at))
        pointerOnSheet(at, QGuiApplication::mouseButtons());
}

// With the select tool and nothing else under way, a move with the right button held stretches the
// selection rectangle. Any other move is a plain one.
void EditorController::pointerOnSheet(QPoint p, Qt::MouseButtons buttons)
{
    if (buttons.testFlag(Qt::RightButton) && m_actions->checkedTool() == CmdSelectTool && !m_track.drawing() &&
        !m_sheetTools->active())
        selectionDragged(p.x(), p.y());
    else
        sheetMouseMoved(p.x(), p.y());
}

void EditorController::showSegmentEnd(int segmentEnd)
{
    // Whether a click here may end the segment being drawn, and which way it runs.
    static const QString kSegmentEnd[] = {
        QStringLiteral("segment-end-none"), QStringLiteral("segment-end-horizontal"),
        QStringLiteral("segment-end-vertical"), QStringLiteral("segment-end-diagonal-down"),
        QStringLiteral("segment-end-diagonal-up")};
    if (m_window)
        m_window->setStatusPicture(CursorField, kSegmentEnd[segmentEnd >= 1 && segmentEnd <= 4 ? segmentEnd : 0]);
}

// The first call of a drag opens the selection and fixes its starting corner; later calls move the
// opposite corner.
void EditorController::selectionDragged(int x, int y)
{
    if (!m_selecting) {
        m_selecting = true;
        // The rectangle starts where the button went down, not at the first move reported.
        m_selectionStart = m_rightPressedAt.value_or(SheetPoint{x, y});
    }
    m_selectionEnd = {x, y};
    m_overlay->setSelectionRect(QRect(QPoint(m_selectionStart.x, m_selectionStart.y), QPoint(x, y)));
}

// A right click without a move never began a selection, so it ends here and no menu opens.
void EditorController::selectionReleased()
{
    if (!m_selecting)
        return;
    m_selecting = false;
    m_overlay->setSelectionRect({});
    // The marks of an earlier selection come off before its list is replaced; afterwards nobody
    // would know which sections to redraw.
    dropMultiSelection();
    // The corners go in the order they were dragged, so the start may lie right of or below the
    // end.
    m_multiSelection = blocksInRectangle(m_window->hitGrid(), m_selectionStart.x, m_selectionStart.y,
                                         m_selectionEnd.x, m_selectionEnd.y);
    for (int block : m_multiSelection)
        m_window->drawBlock(block, kSelectedBlockColour);
    // popup() returns at once. The sections stay marked while the menu is open, and
    // dropMultiSelection() or deleteMultiSelection() clears them later.
    m_selectionMenu->popup(QCursor::pos());
}

void EditorController::dropMultiSelection()
{
    for (int block : m_multiSelection)
        m_window->drawBlock(block, 0);
    m_multiSelection.clear();
}

// Asks once for the options and applies them to every section of the selection. Cancelling the
// dialog also gives up the selection.
void EditorController::deleteMultiSelection()
{
    if (m_multiSelection.empty())
        return;
    const std::optional<BlockDeleteOptions> options = m_prompts.chooseDeleteOptions([this](int n) { return text(n); });
    if (!options) {
        dropMultiSelection();
        return;
    }
    for (int block : m_multiSelection)
        m_blockDeleter->DeleteBlock(block, *options);
    // Emptied without redrawing the sections in their plain colour, since they no longer exist and
    // the redraw covers the sheet.
    m_multiSelection.clear();
    m_document.setModified(true);
    redrawSheet(); // the hit grid anew
}

// Enters a mode in which sheetKey() moves the whole diagram with the arrow keys until Esc or A
// calls endShift(). The user has to agree first.
void EditorController::startShift()
{
    const QString question = text(738) + QStringLiteral("\n\n") + text(739) + QStringLiteral("\n") + text(740) +
                             QStringLiteral("         ");
    if (!m_prompts.askYesNo(QStringLiteral("KALVORA"), question))
        return;
    m_shifting = true;
    // Kept before the mode's own text overwrites it.
    m_statusBeforeShift = m_window->statusText(MessageField);
    showStatusText(737);
    // While the diagram is being shifted only its keys act.
    m_window->menuBar()->setEnabled(false);
    m_window->toolbar()->setEnabled(false);
    // Keys reach eventFilter() through the view, so it needs the focus, which may have been on the
    // toolbar.
    m_window->view()->setFocus();
}

// A tool that works on the sheet locks the menu and toolbar with true and has to release them with
// false; the calls are not counted.
void EditorController::takeSheet(bool taken)
{
    if (!m_window)
        return;
    m_window->menuBar()->setEnabled(!taken);
    m_window->toolbar()->setEnabled(!taken);
    if (taken)
        m_window->view()->setFocus();
}

void EditorController::endShift()
{
    m_shifting = false;
    m_window->menuBar()->setEnabled(true);
    m_window->toolbar()->setEnabled(true);
    redrawSheet(); // the hit grid anew
    showStatusMessage(m_statusBeforeShift);
}

// Esc undoes the nearest thing first. A marked selection is dropped in any case, then an open
// palette is closed, and only with no palette open does the text tool give way to the select tool.
void EditorController::cancelPlacing()
{
    if (!m_multiSelection.empty())
        dropMultiSelection();
    // Esc closes an open symbol palette and goes back to the select tool.
    if (m_palettes->turnoutPalette() || m_palettes->signalPalette()) {
        m_currentTool = CmdSelectTool;
        m_palettes->closeAll(true);
        return;
    }
    // Of the placing tools only the text tool is built; the others end with their editors.
    if (m_actions->checkedTool() != CmdTextTool)
        return;
    m_currentTool = CmdSelectTool;
    m_actions->checkTool(CmdSelectTool);
    redrawSheet();
    m_picker->cancelEditOperation();
    showStatusText(31);
}

// The old reader is destroyed by the assignment, so the window gets the new pointer straight after
// it, before it can paint. Called before start(), the reader is kept and handed over there.
void EditorController::setBusImage(std::unique_ptr<BusImageReader> reader)
{
    m_busImage = std::move(reader);
    if (m_window)
        m_window->setBusImage(m_busImage.get());
}

// Needs the picker, so it may not be called before start() has made it.
const SheetSelection &EditorController::sheetSelection() const
{
    return m_picker->selection();
}

// True means the key is used up and Qt should not see it. While the diagram is being shifted that
// mode takes every key; otherwise the tools come first, then Esc, then the track drawing.
bool EditorController::sheetKey(int key, Qt::KeyboardModifiers modifiers)
{
    const PointerUpdate pointer(*this);
    if (m_shifting) {
        // One key press moves the diagram by 5 pixels, one cell of the grid, so everything stays
        // in line with it. Keys without a meaning here are swallowed.
        int dx = 0, dy = 0;
        switch (key) {
        case Qt::Key_Escape:
        case Qt::Key_A:
            endShift();
            return true;
        case Qt::Key_Left: dx = -5; break;
        case Qt::Key_Right: dx = 5; break;
        case Qt::Key_Up: dy = -5; break;
        case Qt::Key_Down: dy = 5; break;
        default: return true;
        }
        // A false result means nothing was moved, so the document is neither marked as changed nor
        // redrawn.
        if (ShiftWholeDiagram(m_document.layout(), dx, dy, m_window->surface().width(), m_window->surface().height())) {
            m_document.setModified(true);
            redrawSheet();
        }
        return true;
    }
    if (offerInTurn(sheetToolRoute(SheetEvent::Key), [key](SheetTool &tool) { return tool.key(key); }))
        return true;
    if (key == Qt::Key_Escape) {
        cancelPlacing();
        return true;
    }
    TrackDrawing::Key k;
    switch (key) {
    case Qt::Key_B: k = modifiers.testFlag(Qt::ShiftModifier) ? TrackDrawing::KeyShiftB : TrackDrawing::KeyB; break;
    case Qt::Key_Backspace: k = TrackDrawing::KeyBackspace; break;
    case Qt::Key_Delete: k = TrackDrawing::KeyDelete; break;
    case Qt::Key_Left: k = TrackDrawing::KeyLeft; break;
    case Qt::Key_Up: k = TrackDrawing::KeyUp; break;
    case Qt::Key_Right: k = TrackDrawing::KeyRight; break;
    case Qt::Key_Down: k = TrackDrawing::KeyDown; break;
    default: return false;
    }
    // Shift+B attaches only with the track tool in hand.
    if (k == TrackDrawing::KeyShiftB && m_actions->checkedTool() != CmdTrackTool)
        return false;
    // For attaching to existing track, the drawing asks back with a cell and gets the segments of
    // the section lying there. A cell without a section gives an empty list. The segment index is
    // checked against the layout's list as well, so a section whose count runs past the end yields
    // the segments that exist.
    const bool taken = m_track.key(k, [this](int cx, int cy) {
        std::vector<PendingSegment> segments;
        const diagram::HitGrid &grid = m_window->hitGrid();
        const int block = grid.slot(cx, cy, 0);
        if (grid.kind(cx, cy) != 1 || block < 1 || block > diagram::BlockCount)
            return segments;
        const diagram::Layout &layout = m_document.layout();
        const diagram::Block &b = layout.blocks[size_t(block)];
        for (int i = 0; i < b.segmentCount && size_t(b.firstSegment + i) < layout.segments.size(); ++i) {
            const diagram::BlockSegment &s = layout.segments[size_t(b.firstSegment + i)];
            segments.push_back({true, s.x1, s.y1, s.x2, s.y2});
        }
        return segments;
    });
    if (taken)
        updateOverlay();
    return taken;
}

// Mouse events are only watched here and still go on to the canvas, which reports clicks by its
// own signal. Keys are different: one that sheetKey() takes stops here, so the view does not also
// scroll with the arrows.
bool EditorController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_window && m_window->view()) {
        if (watched == m_window->view()->canvas() && event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            pointerOnSheet(mouse->position().toPoint(), mouse->buttons());
        } else if (watched == m_window->view()->canvas() && event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
            // Remembered for selectionDragged(), because the first move reported may already be
            // some way from the press.
            m_rightPressedAt = SheetPoint{p.x(), p.y()};
        } else if (watched == m_window->view()->canvas() && event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            m_rightPressedAt.reset();
            selectionReleased();
        } else if (watched == m_window->view() && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // A held key moves the diagram one step only.
            if (m_shifting && key->isAutoRepeat())
                return true;
            if (sheetKey(key->key(), key->modifiers()))
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Tools are asked in the order of m_tools, and the first that wants a special pointer gets it.
SheetPointer EditorController::sheetPointer() const
{
    for (const SheetTool *tool : m_tools)
        if (tool->pointer() != SheetPointer::Normal)
            return tool->pointer();
    return SheetPointer::Normal;
}

// Fixes which tool gets an event first. For each kind of event the tools are asked in the listed
// order until one takes it. A new tool needs a place in m_tools for its preview, pointer and
// reset, and one in each route it should hear.
void EditorController::routeSheetEvents()
{
    m_walkTool = std::make_unique<BlockWalkTool>(*this);
    SheetTool *walk = m_walkTool.get();
    SheetTool *section = m_sectionTools.get(), *turnouts = m_turnouts.get(), *signal = m_signalTools.get(),
              *tables = m_turntableDisplayTools.get(), *sheet = m_sheetTools.get(), *buttons = m_buttonTools.get(),
              *crossings = m_crossingTools.get(), *leds = m_leds.get();
    // Their previews are painted in this order.
    m_tools = {sheet, buttons, crossings, section, turnouts, signal, tables, leds};
    // Texts and figures take the left button before the push buttons, the other buttons last.
    m_routes[size_t(SheetEvent::LeftClick)] = {walk,  section, turnouts,  signal, tables,
                                               sheet, buttons, crossings, leds};
    m_routes[size_t(SheetEvent::OtherClick)] = {walk,    section,   turnouts, signal, tables,
                                                buttons, crossings, leds,     sheet};
    // The walk is missing here because it does nothing with moves. It is not in m_tools either, so
    // the scroll bars stay usable while it runs.
    m_routes[size_t(SheetEvent::MouseMove)] = {section, signal, sheet, turnouts, tables, buttons, crossings, leds};
    m_routes[size_t(SheetEvent::Key)] = {section, sheet, turnouts, tables, walk, buttons, crossings, signal, leds};
}

const SheetToolRoute &EditorController::sheetToolRoute(SheetEvent event) const
{
    return m_routes[size_t(event)];
}

void EditorController::updatePointer()
{
    if (m_sheetCursor)
        m_sheetCursor->show(sheetPointer());
    // While a command runs on the sheet (a pick, a move, a label or part waiting to be put
    // down) its loop takes the pointer, the clicks and the keys and nothing else: the user's
    // wheel and scroll bars do not move the sheet, so what waits stays beside the element it
    // belongs to. The command's own centring on an element still scrolls.
    if (m_window && m_window->view()) {
        const bool running =
            std::any_of(m_tools.begin(), m_tools.end(), [](const SheetTool *tool) { return tool && tool->active(); });
        // Disabling stops the user's input but not setValue(), which is what centreSheetOn() uses.
        m_window->view()->horizontalScrollBar()->setEnabled(!running);
        m_window->view()->verticalScrollBar()->setEnabled(!running);
    }
}

void EditorController::updateOverlay()
{
    if (m_overlay)
        m_overlay->update();
}

// True means the caller may replace or leave the document: it was unchanged, has been saved, or
// the user gave the changes up. A save that fails or is declined gives false, so the changes are
// not lost on the way.
bool EditorController::askToSaveChanges()
{
    if (!m_document.modified())
        return true;
    switch (m_prompts.askSave(text(18))) {
    case QMessageBox::Save: return saveDiagram(false);
    case QMessageBox::Discard: return true;
    default: return false;
    }
}

// Offers the document's present path as the starting point.
bool EditorController::openDiagram(bool ask)
{
    return openDiagram(ask, qs(m_document.path()));
}

// False means the user stepped back and the old document is untouched. True means the document was
// replaced, even if the read reported an error, so the caller has to redraw.
bool EditorController::openDiagram(bool ask, QString path)
{
    if (ask || !m_generalFound) {
        path = m_prompts.chooseOpenFile(text(42), path, diagramFilter(), language());
        if (path.isEmpty())
            return false; // the document and its path stay
    }
    // The file's header is looked at before anything is loaded, so the user can still refuse a
    // file that does not look like a diagram.
    if (EditorDocument::checkHeader(path.toStdString()) == HeaderCheck::Other) {
        const QString question = path + QStringLiteral("    \n\n") + text(46) + QStringLiteral("\n") + text(47) +
                                 QStringLiteral("\n\n") + text(48) + QStringLiteral("    ");
        if (!m_prompts.askYesNo(text(42), question))
            return false; // the document and its path stay
    }
    ReadReportLog readLog(*m_log);
    const diagram::ReadResult read = m_document.open(path.toStdString(), readLog);
    // A new section starts on the bus line of the diagram's last section.
    m_sectionLine = lastBusLine(m_document.layout(), BusLineChangeKind::Blocks);
    // Has to follow the read: pending track, selections and the current text refer to numbers in
    // the diagram that was just replaced.
    dropEditingState();
    updateOverlay();
    if (!read.ok())
        m_log->log(read.message);
    // What the reader skipped stays readable after the status bar has moved on; a save of
    // the pair that was killed half-way is said first: finished now, it is a note (nothing
    // was lost); one that cannot be finished is a problem.
    QStringList notes, problems;
    if (read.interruptedSave.state == common::InterruptedSave::Finished)
        notes << text(kTextSaveFinished).arg(path);
    else if (read.interruptedSave.state == common::InterruptedSave::Failed)
        problems << text(kTextSaveNotFinished).arg(path, qs(read.interruptedSave.error));
    // At this point each list holds at most one entry, so logging the front one loses nothing.
    for (const QStringList *said : {&notes, &problems})
        if (!said->isEmpty())
            m_log->log(said->front().toStdString());
    // A failed read has already been logged with its own message, so no report is shown for it.
    if (read.ok())
        common::ui::showReadReport(m_window.get(), text(kTextReadReportTitle), text(kTextReadNoteTitle), notes,
                                   problems + common::ui::readProblemLines(readLog.problems, m_log->texts));
    updateTitle();
    if (m_prefs.rememberRecent(m_document.path()))
        m_actions->setRecentFiles(m_prefs.recentFiles);
    if (m_document.loaded())
        showStatusText(41, path);
    return true;
}

// Clears what the user had begun in terms of the old diagram. Marked sections are forgotten
// without being redrawn, as the whole sheet is drawn again afterwards.
void EditorController::dropEditingState()
{
    m_multiSelection.clear();
    m_track.clear();
    showSegmentEnd(0);
    m_currentText = -1;
    for (SheetTool *tool : m_tools)
        tool->reset();
}

// Checks the path before asking about unsaved changes, so an empty entry raises no question.
bool EditorController::openRecent(const QString &path)
{
    if (path.isEmpty() || !askToSaveChanges())
        return false;
    const bool opened = openDiagram(false, path);
    if (opened)
        redrawSheet();
    return opened;
}

// One question is asked either way: whether to save when there are changes, else whether a new
// diagram is really wanted.
void EditorController::newDiagram()
{
    if (m_document.modified()) {
        if (!askToSaveChanges())
            return;
    } else if (!m_prompts.askYesNo(text(23), text(24))) {
        return;
    }
    m_document.newDiagram();
    dropEditingState();
    updateTitle();
    redrawSheet();
}

// True means the file was written. The new path is set before saving, since the document saves to
// its own path, and every other outcome puts the previous one back.
bool EditorController::saveDiagram(bool ask)
{
    const std::string previous = m_document.path();
    if (ask) {
        // The requester opens in the folder the title names, which a plain save writes to as
        // well; a requester given a folder that is not there yet (the diagram folder of a
        // fresh data folder) would show another one, so it is made first.
        const std::filesystem::path folder = std::filesystem::path(previous).parent_path();
        // Errors from looking for or making the folder are ignored; the requester opens all the
        // same.
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            std::filesystem::create_directories(folder, ec);
        const QString answer = m_prompts.chooseSaveFile(text(49), qs(previous), diagramFilter(), language());
        if (answer.isEmpty())
            return false; // the old path stays
        m_document.setPath(answer.toStdString());
    }
    // Only another file than the document's own is asked about; where the user chose that
    // file in the requester, Yes is the default answer.
    const EditorDocument::SaveResult saved = m_document.save([this, ask] {
        // The document calls this from within save() when another file would be replaced. By then
        // m_document.path() is the new path, so the question names the file at risk.
        const QString question = text(20) + QStringLiteral("\n\n") + qs(m_document.path()) + QStringLiteral("\n\n") +
                                 text(21) + QStringLiteral(". ") + text(22);
        return m_prompts.askOverwrite(text(19), question, ask);
    });
    switch (saved.outcome) {
    case EditorDocument::SaveOutcome::Saved:
        // A plain save leaves the start-up diagram as it is; only Save As changes it.
        if (ask)
            rememberDiagram(m_document.path());
        updateTitle();
        showStatusMessage(qs(m_document.path()));
        return true;
    case EditorDocument::SaveOutcome::Refused:
        m_prompts.message(text(180), text(181));
        break;
    case EditorDocument::SaveOutcome::Failed:
        m_log->log(saved.error);
        m_prompts.message(text(180), qs(fileNotSavedMessage(m_texts, m_document.path(), saved.write)));
        break;
    // No message here: in the one case the user has just said no, and in the other there was no
    // file to write to.
    case EditorDocument::SaveOutcome::NoPath:
    case EditorDocument::SaveOutcome::Declined:
        break;
    }
    m_document.setPath(previous);
    return false;
}

void EditorController::rememberDiagram(const std::string &path)
{
    // The first diagram saved in a folder that opens none at start (nothing remembered, or the
    // remembered file is gone) is opened at the next start of the programs: automatic loading
    // goes on with it. Where the user switched it off for a diagram that is there, it stays off.
    std::string before = m_general.autoLoadBWS;
    // A relative path belongs to the data folder, not to the directory the program was started in.
    if (!before.empty() && std::filesystem::path(before).is_relative())
        before = m_folder.filePath(before);
    std::error_code ec;
    // With automatic loading off, an empty or vanished entry turns it on, while an entry whose
    // file exists leaves it off. The path stored below is replaced in both cases.
    if (m_general.autoLoadGP == 0 && (before.empty() || !std::filesystem::is_regular_file(before, ec)))
        m_general.autoLoadGP = 1;
    // Inside the data folder the path is kept relative to it, as the shipped preferences do.
    m_general.autoLoadBWS = common::pathForPreferences(m_folder.path(), path);
}

// Prints the part of the sheet that is visible in the window, not the whole diagram.
void EditorController::printDiagramPicture()
{
    QPrinter printer(QPrinter::HighResolution);
    // Named before the print dialog, which shows the job's name.
    printer.setDocName(text(kPictureJobText));
    if (!m_prompts.choosePrinter(printer))
        return;
    // Both rectangles are in printer dots at the chosen resolution. The full page and its
    // printable part are both needed, since the margins follow from their difference.
    const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF printableMm = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    PrinterDevice device;
    device.pageWidthDots = page.width();
    device.pageHeightDots = page.height();
    device.offsetXDots = printable.x();
    device.offsetYDots = printable.y();
    device.printableWidthDots = printable.width();
    device.printableHeightDots = printable.height();
    device.printableWidthMm = printableMm.width();
    device.printableHeightMm = printableMm.height();
    m_printer.fill(device);

    const QImage picture = m_window->visibleSheet();
    // This also keeps the division by the picture's width further down from meeting a zero.
    if (picture.isNull())
        return;
    // The picture as wide as the page, and never past its foot.
    constexpr int kLeft = 10, kTop = 50;
    // A picture of 1600 by 900 on a printable width of 4810 dots gets 4800 by 2700. If the
    // printable height is only 2000, 1950 remain below the top offset, and the picture shrinks to
    // 3466 by 1950.
    QSize size(printable.width() - kLeft, picture.height() * (printable.width() - kLeft) / picture.width());
    if (size.height() > printable.height() - kTop)
        size = picture.size().scaled(QSize(printable.width() - kLeft, printable.height() - kTop), Qt::KeepAspectRatio);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    painter.drawImage(QRect(QPoint(kLeft, kTop), size), picture);
    // Ending the painter closes the print job before the box says it is done.
    painter.end();
    m_prompts.information(text(kPrintedTitleText), text(kPrintedText));
}

// Choosing the language already in use, or a number out of range, changes nothing but still renews
// the menus with the language in force.
void EditorController::switchLanguage(int language)
{
    if (language == m_prefs.language || language < common::LanguageGerman || language > common::LanguageFrench) {
        m_actions->retranslate([this](int n) { return text(n); }, m_prefs.language);
        return;
    }
    const int previous = m_prefs.language;
    // Set before loading, because loadLanguage() reads the language from the preferences. The
    // previous value goes back if the file is missing.
    m_prefs.language = language;
    if (!loadLanguage()) {
        // Without its file the language is not taken.
        m_prefs.language = previous;
        m_actions->retranslate([this](int n) { return text(n); }, m_prefs.language);
        return;
    }
    m_setupTexts.setCurrentLanguage(language);
    m_window->retranslate([this](int n) { return text(n); });
    m_actions->retranslate([this](int n) { return text(n); }, m_prefs.language);
    m_picker->retranslate([this](int n) { return text(n); });
    m_palettes->retranslate([this](int n) { return text(n); });
    updateTitle();
    m_actions->checkTool(m_currentTool);
    // The status line is translated only if it still shows the last numbered text. A file name or
    // log line that replaced it has no number and stays.
    if (m_languageStatus.number && m_window && m_window->statusText(MessageField) == m_languageStatus.shown)
        showStatusText(m_languageStatus.number, m_languageStatus.tail);
}

void EditorController::openHelp()
{
    openHelpPage(helpFileName(m_prefs.language));
}

void EditorController::openSettingsHelp()
{
    openHelpPage(common::settingsHelpFileName(m_prefs.language));
}

// Looks for the page under Help in the data folder's resources. A page that is missing is reported
// by its name, and one that cannot be shown by its full path.
void EditorController::openHelpPage(const std::string &file)
{
    const std::string name = "Help/" + file;
    const std::string path = m_folder.findResource(name);
    // Both messages are titled in the interface's language.
    const QString title = text(kHelpErrorTitle);
    if (path.empty()) {
        m_prompts.message(title, qs(name));
        return;
    }
    // Without a program that shows it, the user is told where the page is.
    if (!m_prompts.openHelp(qs(path)))
        m_prompts.message(title, text(1390) + QLatin1Char('\n') + qs(path));
}

// The window and the overlay each hold drawing values taken from the preferences, so both are
// renewed before the sheet is drawn again.
void EditorController::settingsApplied()
{
    m_window->setStyle(diagram::ui::DiagramStyle::fromPreferences(m_general));
    if (m_overlay)
        m_overlay->setTrackPen(m_window->style().dicke, m_window->style().colour(diagram::ui::BlockFrei));
    redrawSheet();
}

// The added 50 puts the point 50 pixels above the middle. With y at 800 and a view 600 high the
// bar goes to 550, so the point appears at 250.
void EditorController::centreSheetOn(int x, int y)
{
    auto *view = m_window ? m_window->view() : nullptr;
    if (!view)
        return;
    view->horizontalScrollBar()->setValue(x - view->viewport()->width() / 2);
    view->verticalScrollBar()->setValue(y - view->viewport()->height() / 2 + 50);
}

void EditorController::updateTitle()
{
    if (m_window)
        m_window->setWindowTitle(QStringLiteral("   ") + qs(common::BuildMainWindowTitle(m_texts.text(40))) +
                                 QStringLiteral("          ") + qs(m_document.path()));
}

// Draws the sheet anew and then refreshes an existing section list, so callers that changed the
// layout need just this one call. Before start() the drawing is skipped.
void EditorController::redrawSheet()
{
    if (m_window)
        m_window->redrawSheet();
    openBlockList(false);
}

void EditorController::putPointerOnVisibleSheet(SheetPoint point)
{
    diagram::ui::DiagramView *view = m_window ? m_window->view() : nullptr;
    if (!view)
        return;
    // A point of the view's visible part, kept inside it when the view is smaller.
    QWidget *visible = view->viewport();
    // In a view 300 pixels wide the LED tool's 390 becomes 299. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp does not allow.
    const QPoint inside(std::clamp(point.x, 0, std::max(0, visible->width() - 1)),
                        std::clamp(point.y, 0, std::max(0, visible->height() - 1)));
    QCursor::setPos(visible->mapToGlobal(inside));
}

// A message that differs from the last numbered text clears its number, so a later language switch
// leaves the message alone. Putting the same text back, as after a walk, keeps the number.
void EditorController::showStatusMessage(const QString &message)
{
    if (message != m_languageStatus.shown)
        m_languageStatus.number = 0;
    if (m_window)
        m_window->showStatusMessage(message);
}

// Remembers the number and tail next to the finished text, so that switchLanguage() can build the
// line again. The tail, such as a file path, is not translated.
void EditorController::showStatusText(int number, const QString &tail)
{
    m_languageStatus = {number, tail, text(number) + tail};
    if (m_window)
        m_window->showStatusMessage(m_languageStatus.shown);
}

// False means the user chose to stay. A second call after the end gives true without asking again.
bool EditorController::quit()
{
    if (m_ended)
        return true;
    if (!askToSaveChanges())
        return false;
    finish(m_options.startHubMenu);
    return true;
}

// Ends without a question. The work is kept first, because keepUnsavedWork() does nothing once
// finish() has marked the end.
void EditorController::endSession()
{
    keepUnsavedWork();
    finish(false);
}

void EditorController::keepUnsavedWork()
{
    // Nobody can be asked: the changes go into a copy beside the diagram, never over a file
    // the user did not ask to save, and the next start offers them.
    if (m_ended || !m_document.modified())
        return;
    // The document writes the copy and gives its name back through the reference; the result is a
    // line for the log.
    m_log->log(common::keepRecoveryCopy(m_folder.path(), "trackdraw", m_document.path(),
                                        [this](std::string &copy) { return m_document.keepRecoveryCopy(copy); }));
}

// Runs once during start(), after the diagram is opened, and an accepted copy replaces that
// diagram. The document keeps the original's path, so a later save goes there and not into the
// copy.
void EditorController::offerKeptWork()
{
    const std::optional<common::RecoveryNote> note =
        common::ui::offerRecoveryCopy(m_folder.path(), "trackdraw", [this](const QString &document, const QString &copy) {
            return m_prompts.askYesNo(QStringLiteral("KALVORA"), text(kTextKeptWork).arg(document, copy));
        });
    if (!note)
        return;   // declined: the copy stays beside the diagram, to be opened like any other
    ReadReportLog readLog(*m_log);
    const diagram::ReadResult read = m_document.takeRecoveryCopy(note->copy, note->document, readLog);
    // Done before the result is looked at, since the document was handed to the reader either way.
    dropEditingState();
    if (!read.ok()) {
        m_log->log(read.message);
        // Leaving here keeps the copy on disk, as the removal further down is meant for changes
        // that were read successfully.
        return;
    }
    // The changes are in the document now: the copy and its flag file go.
    std::error_code ec;
    std::filesystem::path copy(note->copy);
    std::filesystem::remove(copy, ec);
    // replace_extension() alters the path itself, so the second round swaps .drm for .DRM. A file
    // that is not there is no error, and others are ignored through ec.
    for (const char *flags : {".drm", ".DRM"})
        std::filesystem::remove(copy.replace_extension(flags), ec);
    common::ui::showReadReport(m_window.get(), text(kTextReadReportTitle),
                               common::ui::readProblemLines(readLog.problems, m_log->texts));
}

// Stores what the session leaves behind and takes the window down. It may run without a window,
// after an early failure in start(); then no preferences are written, and those on disk stay as
// they are.
void EditorController::finish(bool startHubMenu)
{
    if (m_ended)
        return;
    // Set before anything else, because closing the window can lead back here through quit(),
    // which then returns at once.
    m_ended = true;
    if (m_window) {
        // The link stops while the window it reports to is still there.
        m_busLink.stop();
        if (m_settingsWindow)
            m_settingsWindow->close();
        // The window's place, the palettes' places and the text tool's settings all go into
        // m_general, so they have to be gathered before it is saved.
        common::ui::StoreWindowGeometry(m_window.get(), m_general.windows, kMainWindowNumber);
        if (m_palettes)
            m_palettes->closeAll(false); // their places are kept
        m_textTool.storeTo(m_general);
        const common::WriteResult general = common::SaveGeneralPreferences(
            m_general, m_folder.filePath(std::string(common::kGeneralPreferencesFileName)),
            common::ui::primaryScreenRect());
        if (!general.ok)
            m_log->log(general.error);
        // With no tool checked the result is 0, and the tool stored earlier is kept.
        if (const int tool = m_actions->checkedTool())
            m_prefs.activeTool = tool;
        const common::WriteResult own = m_prefs.save(m_folder.filePath(kEditorPreferencesFileName));
        if (!own.ok)
            m_log->log(own.error);
        // Cut off before the window closes, so later log lines do not go to it.
        m_log->window = nullptr;
        m_window->setProperty("kvClosing", true);
        m_window->close();
    }
    // When the desktop session is ending, no new program is started.
    if (startHubMenu && !common::ui::sessionEnding()) {
        platform::startMainMenu(m_options.hubMenuPath, m_clock.nowMs(), m_folder.path(), *m_log);
    }
    // Comes last, so whoever listens finds the preferences written and the window closed. It is
    // emitted after a failed start as well.
    Q_EMIT finished();
}

} // namespace trackdraw
