/*
 * Runs a timetable editing session from start-up to exit. start() reads preferences, texts and the
 * command catalogue, builds the main window with its grid, and may load a timetable; after that,
 * signals from menus, buttons and the grid arrive here and are passed on by command id. The
 * handlers share one document, and its modified and rebuild flags carry the state: a change sets
 * rebuild, refreshGrid() clears it and redraws, and modified decides whether discarding or leaving
 * asks first. The file name has a flag of its own that tells a name merely offered from one a
 * plain save may write to. Handlers that read or write lines commit the cell being edited first,
 * so that typed text is not left out.
 */
#include "EditorController.h"
#include "common/ui/QtStrings.h"

#include "common/SaveFailure.h"

#include "common/ui/LanguageFile.h"
#include "common/ui/ReadReport.h"

#include "common/ProgramVersion.h"
#include "common/RecoveryCopy.h"
#include "common/ui/QtLanguage.h"
#include "common/TextLines.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/WindowHelpers.h"
#include "common/ui/WindowPlacement.h"
#include "platform/ProgramStarter.h"
#include "FindCommandDialog.h"
#include "ReplaceLocoDialog.h"
#include "schededit/SequenceTools.h"
#include "schededit/TimetableFile.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <filesystem>

namespace schededit {

namespace fs = std::filesystem;

namespace {

using common::ui::qs;

// Stands in when the options name no log sink. It adds the line end itself, so messages are passed
// without one.
class StderrLog final : public common::LogSink {
public:
    void log(const std::string &line) override { std::fprintf(stderr, "schededit: %s\n", line.c_str()); }
};

// The start-up window's "Start:"; a blank and the program's name follow.
constexpr int kStartupText = 56;
// The text has two places, filled in this order: the timetable's name, then the name of its kept
// copy.
constexpr int kTextKeptWork = 790;
// Ordered by language number from 1 to 3, so language 2 takes the entry at index 1. Language 4 has
// no entry and must be mapped before the table is indexed.
constexpr const char *kHelpPages[] = {"schededitV3.html", "schededitV3_EN.html", "schededitV3_IT.html"};

} // namespace

// Only connects the parts; preferences, texts and the timetable are not read before start(). The
// raw pointers m_dialogs and m_log are what the other methods use, whether the object behind them
// comes from the caller or is owned here. Objects handed in through the options must therefore
// outlive the controller.
EditorController::EditorController(const platform::DataFolder &folder, Options options)
    : m_folder(folder), m_options(std::move(options))
{
    // The language is fetched through a function because the preferences are not loaded yet at
    // this point and the user can change the language later.
    if (!m_options.dialogs)
        m_ownDialogs = std::make_unique<QtEditorDialogs>([this] { return m_prefs.language; });
    m_dialogs = m_options.dialogs ? m_options.dialogs : m_ownDialogs.get();
    if (!m_options.log)
        m_ownLog = std::make_unique<StderrLog>();
    m_log = m_options.log ? m_options.log : m_ownLog.get();
    connect(&m_actions, &EditorActions::command, this, &EditorController::HandleMenuCommand);
}

EditorController::~EditorController() = default;

// Gives the place of a file named in preferences, a requester or a constant. Backslashes become
// slashes first, so "Fahrplan\a.fp3" and "Fahrplan/a.fp3" name the same file in the data folder.
std::string EditorController::path(const std::string &name) const
{
    std::string p = name;
    for (char &c : p)
        if (c == '\\')
            c = '/';
    // An empty name stays empty instead of turning into the data folder itself, and a name
    // starting with a slash is taken as already complete.
    if (p.empty() || p.front() == '/')
        return p;
    return m_folder.filePath(p);
}

// The order matters: texts are needed by the first window, the catalogue's id table by loading a
// timetable, and the grid window by everything that shows one. Message boxes can open on the way,
// so the session may end before this has run through; endSession() allows for that.
void EditorController::start()
{
    // Preferences, then the texts of the language they name.
    m_prefs.load(path(EditorPreferences::kFileName), *m_log);
    common::LoadGeneralPreferences(m_general, path(std::string(common::kGeneralPreferencesFileName)),
                                   common::ui::primaryScreenRect(), *m_log);
    LoadEditorLanguage();
    m_startWindow = common::ui::ShowStartupVersionWindow(menuText(kStartupText) + QLatin1Char(' ') + menuText(55));
    // The start timetable's name is only offered until it is loaded: a timetable typed
    // without it is never saved over that file unasked.
    m_fileName = m_general.autoLoadFP3;
    m_fileNameIsTimetables = false;
    m_doc.jumpDisplay = m_prefs.jumpDisplay != 0;

    // The main window at its remembered place, still hidden.
    m_window = std::make_unique<EditorMainWindow>(m_actions);
    common::WindowGeometry g;
    g.x = m_prefs.x;
    g.y = m_prefs.y;
    g.width = m_prefs.width;
    // The exit stores the client height plus 20, so 20 is taken off again here: a stored 620 gives
    // a window 600 high. Both places must change together, or the window grows or shrinks with
    // each session.
    g.height = m_prefs.height - 20;
    // A place the check leaves unset (larger than the screen) keeps the window's own.
    common::checkWindowOnRead(g, common::ui::primaryScreenRect());
    if (!common::neverStored(g)) {
        m_window->move(g.x, g.y);
        // The lower limits of 200 by 150 keep a very small stored size from giving a window that
        // can hardly be used.
        m_window->resize(std::max(200, g.width), std::max(150, g.height));
    }
    connect(m_window.get(), &EditorMainWindow::closeRequested, this, &EditorController::RequestEditorExit);
    connect(m_window.get(), &EditorMainWindow::groupPicked, this, &EditorController::HandleMenuCommand);
    connect(m_window.get(), &EditorMainWindow::recentPicked, this, &EditorController::OpenRecentTimetable);

    // Must come before any timetable is loaded, since LoadTimetable() is given the id table built
    // in here.
    loadCatalogue();
    loadLocoNames();
    m_gridWindow = new TimetableGridWindow(*m_window, {m_doc, m_catalogue, m_texts, m_valueLists, *m_dialogs, *m_log});
    m_gridWindow->setCheckBoxes(m_prefs.comment != 0, m_prefs.showRoutes != 0);
    connect(m_gridWindow, &TimetableGridWindow::jumpReportStopped, this,
            [this] { m_actions.action(cmd::JumpDisplay)->setChecked(false); });
    connect(m_gridWindow, &TimetableGridWindow::replaceLocoAsked, this, [this] { ReplaceLocoWithDialog({}); });
    connect(m_gridWindow, &TimetableGridWindow::findCommandAsked, this, [this] { FindCommand(); });
    connect(m_gridWindow, &TimetableGridWindow::locoFieldLeft, this,
            [this](const QString &text) { locoFieldLeft(text.toStdString()); });

    buildGroupButtons();
    rebuildMenu();

    if (m_general.autoLoadFP)
        loadTimetableFile(m_fileName);
    // The number is used as an index into the last lines below, so a value above the last sequence
    // is brought down to it.
    if (m_doc.currentSequence > kSequenceCount)
        m_doc.currentSequence = kSequenceCount;
    // Changes kept when the program was ended last time are offered.
    offerKeptTimetable();
    LoadLastLines(m_doc, path(kLastLinesFileName), *m_log);
    // The list is indexed by the sequence number itself, with no 1 taken off.
    m_doc.currentLine = m_doc.lastLines[size_t(m_doc.currentSequence)];
    updateTitle();
    m_window->show();

    buildValueLists();
    // Without this a start that loaded no timetable would leave the grid unfilled, because
    // refreshGrid() does nothing while the flag is clear.
    m_doc.rebuild = true;
    refreshGrid();
    // The guarded pointer turns null if the start-up window was deleted in the meantime.
    if (m_startWindow)
        m_startWindow->close();
}

// Reads the texts for m_prefs.language, so that must be set before the call. When no file is
// found, the texts held so far stay in use and the Qt language is not switched.
void EditorController::LoadEditorLanguage()
{
    const std::string name = EditorTexts::languageFileName(m_prefs.language);
    const common::LanguageFileChoice file = common::ui::chooseProgramLanguageFile(m_folder, name, EditorTexts::kLast);
    if (!file.ok()) {
        // The wording is fixed in the code, because at start-up there are no loaded texts to take
        // it from.
        m_dialogs->message(m_window.get(), QStringLiteral("Error"), qs("Language file not found: " + name),
                           QMessageBox::Critical);
        return;
    }
    // Stored before the damage check, since the damage messages are themselves looked up in these
    // texts. A damaged file is reported but still used.
    m_texts.storeLanguageBytes(file.bytes);
    common::ui::useQtLanguage(m_prefs.language);
    // Texts of a damaged language file: unreadable, a bad line, a missing text.
    constexpr int kTextLanguageFileUnreadable = 791;
    // The kinds of damage follow one another from text 791 on: a damage value of 1 gives 791 and a
    // value of 3 gives 793. The order of the enumeration and of the texts must stay the same.
    const QString damaged = common::ui::languageDamageMessage(
        file, [this](common::LanguageFileDamage d) { return menuText(kTextLanguageFileUnreadable + int(d) - 1); });
    if (!damaged.isEmpty()) {
        m_log->log(damaged.toStdString());
        m_dialogs->message(m_window.get(), QStringLiteral("KALVORA"), damaged, QMessageBox::Warning);
    }
}

// Builds the catalogue anew, lays the language's texts over it and derives the id table. A missing
// overlay is reported, but the editor goes on with the catalogue as built.
void EditorController::loadCatalogue()
{
    m_catalogue.BuildCommandCatalogue(kObjectCapacity);
    const std::string name = EditorTexts::overlayFileName(m_prefs.language);
    const std::string found = m_folder.findResource(name);
    const common::ReadResult file = found.empty() ? common::ReadResult {} : common::readFileBytes(found);
    if (file.ok)
        m_catalogue.applyOverlay(file.bytes, name, *m_log);
    else
        m_dialogs->message(m_window.get(), QStringLiteral("Error"), qs("Language kommand file not found:  " + name),
                           QMessageBox::Critical);
    // Built last, from the finished catalogue. Loading, saving and copying from a file all use
    // this table, so it has to be renewed whenever the catalogue is.
    m_ids = m_catalogue.buildIdTable();
}

// The command id carries the group letter as its distance from 'A': group C gets GroupFirst + 2,
// and HandleMenuCommand() turns that back into 'C'. Letters without a group get no button, but the
// ids of the others do not move up.
void EditorController::buildGroupButtons()
{
    std::vector<EditorMainWindow::GroupButton> buttons;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (m_catalogue.groupExists(letter))
            buttons.push_back({cmd::GroupFirst + (letter - 'A'),
                               qs(paletteCaption(m_catalogue.cell(letter, 0, CommandCatalogue::GroupName),
                                                 m_catalogue.number(letter, 0, CommandCatalogue::GroupKey))),
                               qs(m_catalogue.cell(letter, 0, CommandCatalogue::GroupDescription))});
    m_window->setGroupButtons(buttons);
}

// The sound and timetable names are gathered from their folders at the time of the call, so files
// added later appear only after the lists are built again, as a language change does.
void EditorController::buildValueLists()
{
    ValueLists::Sources sources;
    sources.locoNames = m_locoNames;
    sources.soundFiles = filesWithExtension(path(kSoundFolder), ".wav");
    sources.timetableFiles = filesWithExtension(path(kTimetableFolder), ".fp3");
    m_valueLists.build(sources, m_texts);
}

// Needed after a change of language or of the recent files. The ticks are set again at the end
// from the preferences and the document, which hold the real state.
void EditorController::rebuildMenu()
{
    m_actions.retranslate([this](int n) { return m_texts.text(n); });
    m_window->BuildEditorMenu([this](int n) { return m_texts.text(n); }, m_prefs.recentFiles);
    if (m_gridWindow)
        m_gridWindow->retranslate();
    if (QAction *a = m_actions.action(cmd::LanguageFirst + m_prefs.language - 1))
        a->setChecked(true);
    m_actions.action(cmd::JumpDisplay)->setChecked(m_doc.jumpDisplay);
}

QString EditorController::windowTitle() const
{
    QString title = QStringLiteral("   ") + qs(common::BuildMainWindowTitle(m_texts.text(55)));
    // A name that is only offered, such as the start timetable's before loading, is left out of
    // the title: fileLoaded must be set as well.
    if (m_doc.fileLoaded && !m_fileName.empty())
        title += QStringLiteral("         ") + qs(m_fileName);
    return title;
}

void EditorController::updateTitle()
{
    if (m_window)
        m_window->setWindowTitle(windowTitle());
}

void EditorController::SetEditorLanguage(int language)
{
    if (language < 1 || language > 4)
        return;
    // Set first, because the loaders called below read the language from the preferences.
    m_prefs.language = language;
    LoadEditorLanguage();
    // The command names, group and command buttons and prompts are the catalogue's: it is
    // read again with the new language's overlay. Lines already written keep their texts.
    loadCatalogue();
    buildValueLists();
    buildGroupButtons();
    rebuildMenu();
    updateTitle();
}

// Replaces the document's content with the file's. It does not ask about unsaved changes; callers
// reached from a menu use confirmDiscard() beforehand. An empty name fails without a message, so a
// start without a configured file stays quiet.
bool EditorController::loadTimetableFile(const std::string &name)
{
    if (name.empty())
        return false;
    const TimetableLoadResult r = LoadTimetable(m_doc, path(name), m_ids, *m_log);
    if (!r.ok) {
        m_dialogs->message(m_window.get(), qs(kLoadFailureTitle), qs(loadFailureText(name)), QMessageBox::Warning);
        return false;
    }
    // The name changes only after a successful read, so a failed one cannot make a later save
    // write to the file that would not load.
    m_fileName = name;
    m_fileNameIsTimetables = true;
    m_doc.modified = false;
    m_doc.rebuild = true;
    // The loco field works with the loco of the current sequence, which now comes from the new
    // file.
    m_doc.currentLocoName = m_doc.sequence(m_doc.currentSequence).locoName;
    updateTitle();
    refreshGrid();
    showReadProblems(name, r.problemParts);
    return true;
}

void EditorController::showReadProblems(const std::string &name, const std::vector<common::ReadProblem> &problems)
{
    if (problems.empty())
        return;
    const auto texts = [this](int offset) { return m_texts.text(EditorTexts::kReadProblemTextBase + offset); };
    m_dialogs->readReport(m_window.get(), menuText(707) + qs(name), common::ui::readProblemLines(problems, texts));
}

// True means the caller may go on and replace the timetable.
bool EditorController::confirmDiscard()
{
    if (!m_doc.modified)
        return true;
    switch (m_dialogs->askSave(m_window.get(), menuText(700), menuText(701))) {
    // The result of the save is passed on: if the user cancels the name requester or writing
    // fails, the timetable is kept and the caller's action does not happen.
    case EditorDialogs::Answer::Yes: return SaveTimetable(false);
    case EditorDialogs::Answer::No: return true;
    case EditorDialogs::Answer::Cancel: break;
    }
    return false;
}

bool EditorController::OpenTimetableWithRequester()
{
    const QString chosen = m_dialogs->openFileName(m_window.get(), menuText(300), qs(m_fileName), menuText(301));
    if (chosen.isEmpty())
        return false;
    const std::string name = chosen.toStdString();
    const bool loaded = loadTimetableFile(name);
    auto &recent = m_prefs.recentFiles;
    // A name already in the list keeps its place. Only a new one goes to the front and makes the
    // menu out of date.
    if (std::find(recent.begin(), recent.end(), name) == recent.end()) {
        recent.insert(recent.begin(), name);
        rebuildMenu();
    }
    return loaded;
}

// The index counts the names that are not blank. With the list "a.fp3", "", "b.fp3", index 1 means
// "b.fp3": the first name raises n to 1, the blank one is skipped, and the third then matches. An
// index past the last name does nothing.
void EditorController::OpenRecentTimetable(int index)
{
    int n = 0;
    for (const std::string &name : m_prefs.recentFiles) {
        if (common::trim(name).empty())
            continue;
        if (n++ != index)
            continue;
        if (confirmDiscard())
            loadTimetableFile(name);
        return;
    }
}

// Settles the name for later saves but writes no timetable. On false the earlier name and its flag
// are unchanged.
bool EditorController::ChooseTimetableFileName(bool forNew)
{
    // A timetable without a name is proposed in the timetable folder, where the desk, the
    // value lists and the backup look for timetables.
    QString proposed = qs(m_fileName);
    if (common::trim(m_fileName).empty()) {
        std::error_code ec;
        fs::create_directories(path(kTimetableFolder), ec);
        proposed = qs(path(kTimetableFolder)) + QLatin1Char('/');
    }
    const QString chosen = m_dialogs->saveFileName(m_window.get(), menuText(forNew ? 123 : 273), proposed,
                                                   menuText(forNew ? 124 : 274));
    if (chosen.isEmpty())
        return false;
    std::error_code ec;
    // Accepting the proposed folder without typing a file name ends here and counts as no choice.
    if (fs::is_directory(path(chosen.toStdString()), ec))
        return false;
    // The question about overwriting must look at the finished name, since that is the one saved
    // to, and it can differ from what was typed.
    const std::string name = timetableFileNameFor(chosen.toStdString());
    if (fs::exists(path(name), ec) &&
        m_dialogs->ask(m_window.get(), menuText(125), menuText(126), false, QMessageBox::Question) !=
            EditorDialogs::Answer::Yes)
        return false;
    m_fileName = name;
    // The user has now agreed to this file, so a plain save may write to it even though the
    // timetable has not been read from it.
    m_fileNameIsTimetables = true;
    updateTitle();
    return true;
}

bool EditorController::SaveTimetable(bool askName)
{
    // A cell being edited is judged and stored first.
    if (m_gridWindow)
        m_gridWindow->grid().CommitGridCell();
    // A timetable that was neither read from nor saved to its file (new, imported, typed
    // after a start without loading) is given a name first.
    if ((askName || !savesToFileName()) && !ChooseTimetableFileName(false))
        return false;
    // The qualified name is needed: inside the class, SaveTimetable alone means this method and
    // hides the function that writes the file.
    const common::WriteResult r = ::schededit::SaveTimetable(m_doc, path(m_fileName), m_ids);
    if (!r.ok) {
        m_log->log(r.error);
        const auto texts = [this](int offset) { return m_texts.text(common::kSaveTextBaseSchededit + offset); };
        m_dialogs->message(m_window.get(), menuText(702),
                           menuText(703) + QStringLiteral("\n\n") + qs(common::saveFailureText(r, texts)),
                           QMessageBox::Warning);
        return false;
    }
    // Cleared only after a successful write. After a failure the timetable still counts as
    // changed, so leaving or opening another one asks again.
    m_doc.modified = false;
    m_doc.fileLoaded = true;
    m_fileNameIsTimetables = true;
    updateTitle();
    return true;
}

// The menu offers just one step, emptying everything after a Yes. The toolbar first asks what to
// empty: Yes means the current sequence, No the whole timetable, and each is confirmed by a second
// question; Cancel leaves all as it is.
void EditorController::NewTimetable(bool fromToolbar)
{
    auto emptyAll = [this] {
        m_doc.ClearTimetable(false);
        m_doc.clearSequences();
        m_doc.modified = false;
        m_doc.rebuild = true;
        m_doc.currentLocoName.clear();
        // The emptied timetable has no file until one is chosen: a save asks for it.
        m_fileName.clear();
        m_fileNameIsTimetables = false;
        updateTitle();
        refreshGrid();
        // Cancelling here does not bring the old content back; the empty timetable simply stays
        // without a name.
        ChooseTimetableFileName(true);
    };
    const QString title = menuText(fromToolbar ? 128 : 123);
    if (!fromToolbar) {
        if (m_dialogs->ask(m_window.get(), title, menuText(127), false, QMessageBox::Question) ==
            EditorDialogs::Answer::Yes)
            emptyAll();
        return;
    }
    const QString text = menuText(129) + QLatin1Char('\n') + menuText(130) + QLatin1Char('\n') + menuText(131);
    switch (m_dialogs->ask(m_window.get(), title, text, true, QMessageBox::Question)) {
    case EditorDialogs::Answer::Yes:
        if (m_dialogs->ask(m_window.get(), title,
                           menuText(132) + QStringLiteral(" ( ") + QString::number(m_doc.currentSequence) +
                               QStringLiteral(" ) "),
                           false, QMessageBox::Question) == EditorDialogs::Answer::Yes) {
            // Here the argument is true, for the current sequence alone. The file name is kept,
            // because the rest of the timetable still belongs to it.
            m_doc.ClearTimetable(true);
            m_doc.rebuild = true;
            refreshGrid();
        }
        break;
    case EditorDialogs::Answer::No:
        if (m_dialogs->ask(m_window.get(), title, menuText(133), false, QMessageBox::Question) ==
            EditorDialogs::Answer::Yes)
            emptyAll();
        break;
    case EditorDialogs::Answer::Cancel: break;
    }
}

void EditorController::ShowEditorHelp()
{
    int language = m_prefs.language;
    if (language == 4) {
        // No help pages in French: the English ones are shown.
        m_dialogs->message(m_window.get(), menuText(705), menuText(704), QMessageBox::Information);
        language = 2;
    }
    // The clamp keeps the index inside the table for a language number out of range: 0 is treated
    // as 1. French, changed to 2 above, gives index 1 and so the English page.
    const std::string name = std::string("Help/") + kHelpPages[std::clamp(language, 1, 3) - 1];
    const std::string found = m_folder.findResource(name);
    if (found.empty()) {
        m_dialogs->message(m_window.get(), menuText(705), menuText(706) + qs(name), QMessageBox::Warning);
        return;
    }
    const QString path = qs(fs::absolute(found).string());
    // Without a program that shows it, the user is told where the page is.
    if (!m_dialogs->openHelp(path))
        m_dialogs->message(m_window.get(), menuText(705), menuText(740) + QLatin1Char('\n') + path, QMessageBox::Warning);
}

// Redraws on demand: the caller sets the document's rebuild flag, and this uses it up. While there
// is no grid window the flag stays set, so the request is not lost.
void EditorController::refreshGrid()
{
    if (!m_gridWindow || !m_doc.rebuild)
        return;
    m_doc.rebuild = false;
    m_gridWindow->showSequence();
}

bool EditorController::runDialog(QDialog &dialog)
{
    // A function from the options can answer in place of the user; without one the dialog runs
    // modally.
    return m_options.runDialog ? m_options.runDialog(dialog) : dialog.exec() == QDialog::Accepted;
}

// Compares the typed name, without surrounding blanks, with the current loco. With "E 10" current,
// " E 10 " changes nothing, while "E 40" opens the replace dialog. An emptied field also differs
// and opens it, with the current loco as the proposal. Only a sequence without a loco takes the
// name directly.
void EditorController::locoFieldLeft(const std::string &typed)
{
    const std::string name = common::trim(typed);
    const std::string old = m_doc.currentLocoName;
    if (!old.empty() && old != name) {
        // The dialog decides; the field then shows the loco the sequence has.
        ReplaceLocoWithDialog(name);
        return;
    }
    if (!old.empty()) {
        // Written back so that blanks typed around the name disappear from the field.
        m_gridWindow->showLocoName(old);
        return;
    }
    m_doc.giveLocoToSequence(m_doc.currentSequence, name);
    m_doc.currentLocoName = name;
}

// An empty proposal means that the current loco is proposed as the new one too. The grid is
// committed first, since the replacement works on the document and not on the cell being edited.
void EditorController::ReplaceLocoWithDialog(const std::string &proposal)
{
    if (!m_gridWindow)
        return;
    m_gridWindow->grid().CommitGridCell();
    ReplaceLocoDialog dialog(m_texts, m_valueLists.list(ValueListKind::Locomotive), m_doc.currentLocoName,
                             proposal.empty() ? m_doc.currentLocoName : proposal, m_window.get());
    const bool accepted = runDialog(dialog);
    // Also a cancelled dialog leaves its old loco as the current one, and the field shows it
    // again instead of a loco that was typed and not taken.
    m_doc.currentLocoName = dialog.oldName();
    const auto showCurrent = [this] { m_gridWindow->showLocoName(m_doc.currentLocoName); };
    const int from = dialog.fromLine();
    const int to = dialog.toLine();
    // Zero means the range is accepted; another value tells which text to show. Text 246 stands
    // alone, while the other message is put together around the number 1999.
    if (const int refused = checkReplaceRange(from, to)) {
        showCurrent();
        const std::string text = refused == 246 ? m_texts.text(246) : m_texts.text(247) + "1999" + m_texts.text(248);
        m_dialogs->message(m_window.get(), menuText(243), QString::fromStdString(text), QMessageBox::Information);
        return;
    }
    if (accepted)
        replaceLoco(m_doc, m_doc.currentSequence, m_doc.currentLocoName, dialog.newName(), from, to);
    showCurrent();
    if (accepted)
        m_gridWindow->callback().RefreshSequenceGrid();
}

void EditorController::RenameSequence()
{
    const TimetableAction *header = m_doc.at(m_doc.currentSequence, 0);
    const QString title = QString::fromStdString(header ? header->commandName : std::string()).left(50);
    const QString answer = m_dialogs->askText(m_window.get(), menuText(121), menuText(122), title);
    if (renameSequence(m_doc, m_doc.currentSequence, answer.toStdString()) && m_gridWindow)
        m_gridWindow->FillSequenceList();
}

void EditorController::FindCommand()
{
    if (!m_gridWindow)
        return;
    GridController &grid = m_gridWindow->grid();
    grid.CommitGridCell();
    // When the grid has no current row, a negative number, the document's current line is used
    // instead.
    const int row = grid.currentRow() >= 0 ? grid.currentRow() : m_doc.currentLine;
    FindCommandDialog dialog(m_doc, m_catalogue, m_texts, grid.text(row, col::Group), m_window.get());
    // Connected before the dialog runs, so the grid can jump to a line while the dialog is still
    // open.
    connect(&dialog, &FindCommandDialog::lineChosen, this, [this](int line) { m_gridWindow->goToLine(line); });
    runDialog(dialog);
}

void EditorController::CopyFromFileMenu()
{
    const QString chosen = m_dialogs->openFileName(m_window.get(), menuText(148), qs(m_fileName), menuText(149));
    if (chosen.isEmpty())
        return;
    const std::string file = path(chosen.toStdString());
    // Tried before the copy dialog opens, so the user does not fill it in for a file that cannot
    // be opened. The stream is a temporary and is closed again at once; reading proper happens
    // later and has its own failure message.
    if (!std::ifstream(file, std::ios::binary)) {
        m_dialogs->message(m_window.get(), qs(kLoadFailureTitle), qs(loadFailureText(file)), QMessageBox::Critical);
        return;
    }
    CopyLinesWithDialog(CopyLinesDialog::Mode::FromFile, file);
}

// One path for all four modes: commit, ask, remember the values, copy, then tell the grid which
// lines changed. The file is used by the FromFile mode alone and is expected as a full path.
void EditorController::CopyLinesWithDialog(CopyLinesDialog::Mode mode, const std::string &file)
{
    if (!m_gridWindow)
        return;
    m_gridWindow->grid().CommitGridCell();
    const int line = m_doc.currentLine + 1;
    CopyLinesDialog dialog(mode, CopyLinesDialog::startValues(mode, m_prefs.copy, m_doc.currentSequence, line, m_copySource),
                           m_texts, *m_dialogs, m_window.get());
    if (!runDialog(dialog))
        return;
    const CopyLinesDialog::Values v = dialog.values();
    // Kept in the preferences in memory; they reach the disk when the editor exits.
    CopyLinesDialog::remember(mode, v, m_prefs.copy);
    TimetableGrid &grid = m_gridWindow->callback();
    if (mode == CopyLinesDialog::Mode::FromFile) {
        m_copySource = v.source;
        // The other file is read whole into a document of its own; its source sequence is copied.
        TimetableDocument other;
        const TimetableLoadResult read = LoadTimetable(other, file, m_ids, *m_log);
        if (!read.ok) {
            m_dialogs->message(m_window.get(), qs(kLoadFailureTitle), qs(read.message), QMessageBox::Critical);
            return;
        }
        // What of the other file could not be read is not copied: the user is told.
        showReadProblems(fs::path(file).filename().string(), read.problemParts);
        const SequenceSnapshot source = snapshotSequence(other, v.source);
        // A sequence with no line at all is refused with a message, so the destination is not
        // touched by an empty source.
        if (std::none_of(source.begin(), source.end(), [](const auto &line) { return line.has_value(); })) {
            m_dialogs->message(m_window.get(), menuText(166),
                               menuText(150) + QString::number(v.source), QMessageBox::Information);
            return;
        }
        copyLines(m_doc, source, v.destination, v.range, v.boxes);
        grid.linesCopied(v.destination, v.range, false);
        if (v.destination == m_doc.currentSequence)
            grid.RefreshSequenceGrid();
        return;
    }
    if (mode == CopyLinesDialog::Mode::BetweenSequences) {
        // The snapshot is complete before the first line is written, so copying within one
        // sequence cannot read lines it has just overwritten. The grid is redrawn only if it shows
        // the destination.
        copyLines(m_doc, snapshotSequence(m_doc, v.source), v.destination, v.range, v.boxes);
        grid.linesCopied(v.destination, v.range, false);
        if (v.destination == m_doc.currentSequence)
            grid.RefreshSequenceGrid();
        return;
    }
    // The other two modes stay inside the current sequence and differ in this flag. Jumps and goto
    // numbers are passed along because lines change their numbers.
    const bool move = mode == CopyLinesDialog::Mode::MoveInside;
    moveLines(m_doc, m_doc.currentSequence, v.range, move, v.jumps, v.gotoNumbers);
    grid.linesCopied(m_doc.currentSequence, v.range, move);
    grid.RefreshSequenceGrid();
    m_gridWindow->goToLine(v.range.destination);
}

// The ranges for languages and groups are tested first, since their ids carry a value:
// LanguageFirst + 2 means language 3, and GroupFirst + 2 group C. Unknown ids are ignored.
void EditorController::HandleMenuCommand(int id)
{
    if (id >= cmd::LanguageFirst && id <= cmd::LanguageLast) {
        SetEditorLanguage(id - cmd::LanguageFirst + 1);
        return;
    }
    if (id >= cmd::GroupFirst && id <= cmd::GroupLast) {
        m_gridWindow->callback().PickGroupFromPanel(char('A' + id - cmd::GroupFirst));
        return;
    }
    switch (id) {
    case cmd::Open:
        if (confirmDiscard())
            OpenTimetableWithRequester();
        break;
    case cmd::Save: SaveTimetable(false); break;
    case cmd::SaveAs: SaveTimetable(true); break;
    case cmd::NewFromMenu: NewTimetable(false); break;
    case cmd::NewFromToolbar: NewTimetable(true); break;
    case cmd::Exit: RequestEditorExit(); break;
    case cmd::Help: ShowEditorHelp(); break;
    // The action has already changed its tick when the command arrives, so the document follows
    // the tick instead of switching its own value.
    case cmd::JumpDisplay: m_doc.jumpDisplay = m_actions.action(cmd::JumpDisplay)->isChecked(); break;
    case cmd::LoadLayout: ChooseLayoutForView(); break;
    case cmd::LayoutView: OpenLayoutView(); break;
    case cmd::CopyFromFile: CopyFromFileMenu(); break;
    case cmd::ImportOld: ImportOldTimetable(); break;
    case cmd::Print: PrintTimetableWithDialog(true); break;
    case cmd::PrintDefault: PrintTimetableWithDialog(false); break;
    case cmd::CutLine: m_gridWindow->callback().CutLine(); break;
    case cmd::CopyLine: m_gridWindow->callback().CopyLine(); break;
    case cmd::PasteLine: m_gridWindow->callback().PasteLine(); break;
    case cmd::InsertLine: m_gridWindow->callback().InsertEmptyLine(); break;
    case cmd::Undo: m_gridWindow->callback().UndoLastChange(); break;
    case cmd::ReplaceLoco: ReplaceLocoWithDialog({}); break;
    case cmd::FindCommand: FindCommand(); break;
    case cmd::MoveCopy: CopyLinesWithDialog(CopyLinesDialog::Mode::CopyInside); break;
    case cmd::MoveMove: CopyLinesWithDialog(CopyLinesDialog::Mode::MoveInside); break;
    case cmd::CopyLines: CopyLinesWithDialog(CopyLinesDialog::Mode::BetweenSequences); break;
    case cmd::RenameSequence: RenameSequence(); break;
    default: break;
    }
}

// Every normal way out passes through here. Only a Yes ends a session with unsaved changes, and
// the timetable is not saved on this path. A failure to write the preferences is logged and does
// not hold up the exit.
void EditorController::RequestEditorExit()
{
    // Closing the window below can bring another close request; once the exit has begun it must
    // not run twice.
    if (m_quit)
        return;
    if (m_gridWindow)
        m_gridWindow->grid().CommitGridCell();
    if (m_doc.modified) {
        const QString text =
            menuText(265) + QLatin1Char('\n') + menuText(266) + QLatin1Char('\n') + menuText(267);
        if (m_dialogs->ask(m_window.get(), menuText(264), text, false, QMessageBox::Warning) !=
            EditorDialogs::Answer::Yes)
            return;
    }
    // The window's place: its frame's corner, its client width, its client height + 20.
    m_prefs.x = m_window->x();
    m_prefs.y = m_window->y();
    m_prefs.width = m_window->width();
    m_prefs.height = m_window->height() + 20;
    m_prefs.jumpDisplay = m_doc.jumpDisplay ? 1 : 0;
    m_prefs.comment = m_gridWindow->skipComment() ? 1 : 0;
    m_prefs.showRoutes = m_gridWindow->routeList() ? 1 : 0;
    const common::WriteResult saved = m_prefs.save(path(EditorPreferences::kFileName));
    if (!saved.ok)
        m_log->log(saved.error);
    m_quit = true;
    m_window->allowClose();
    m_window->close();
    finishExit();
}

void EditorController::endSession()
{
    // Cleared first, because finishExit() reads it at the end of RequestEditorExit() to decide
    // whether the main menu starts.
    m_options.startHubMenu = false;
    if (!m_gridWindow) {
        // Ended while the start still had a box open: nothing is edited or placed yet, and
        // no file is written.
        m_quit = true;
        Q_EMIT finished();
        return;
    }
    // Nobody can be asked: unsaved changes go into a copy beside the timetable, never over
    // a file the user did not ask to save, and the next start offers them.
    if (!m_quit && m_doc.modified && keepUnsavedTimetable())
        m_doc.modified = false;
    RequestEditorExit();
}

bool EditorController::keepUnsavedTimetable()
{
    if (m_gridWindow)
        m_gridWindow->grid().CommitGridCell();
    std::error_code ec;
    // A timetable never read from or saved to its file name (the start file when nothing was
    // loaded) is kept as a new one, so that taking it back never saves over that file; one
    // taken back from a kept copy stays the timetable it belongs to.
    const bool takenBack = !m_takenBackFor.empty() && m_fileName == m_takenBackFor;
    const std::string document =
        fs::absolute(path(savesToFileName() || takenBack ? m_fileName : std::string("Fahrplan/Noname.fp3")), ec)
            .string();
    const std::string copy = common::recoveryCopyPath(document);
    fs::create_directories(fs::path(copy).parent_path(), ec);
    // Calls the writing function directly and not the method of the same name, which would ask for
    // a file name and mark the timetable as saved.
    const common::WriteResult kept = ::schededit::SaveTimetable(m_doc, copy, m_ids);
    if (!kept.ok) {
        m_log->log(kept.error);
        return false;
    }
    // The note ties the copy to its timetable. offerKeptTimetable() looks for it at the next start
    // under the same program name, so the two strings must agree.
    m_log->log(common::noteRecoveryCopy(m_folder.path(), "schededit", document, copy));
    return true;
}

void EditorController::offerKeptTimetable()
{
    const std::optional<common::RecoveryNote> note =
        common::ui::offerRecoveryCopy(m_folder.path(), "schededit", [this](const QString &document, const QString &copy) {
            return m_dialogs->ask(m_window.get(), QStringLiteral("KALVORA"), menuText(kTextKeptWork).arg(document, copy),
                                  false, QMessageBox::Question) == EditorDialogs::Answer::Yes;
        });
    if (!note || !loadTimetableFile(note->copy))
        return;   // declined: the copy stays beside the timetable
    // The changes belong to the timetable they were made in, and are not saved yet. A
    // timetable inside the data folder is named from there, as when it was opened, so the
    // title names it as before.
    m_fileName = note->document;
    // With the data folder "/data", "/data/Fahrplan/a.fp3" becomes "Fahrplan/a.fp3". "/home/b.fp3"
    // would become "../home/b.fp3", which lies outside, so its full name is kept.
    std::error_code inside;
    const fs::path relative = fs::path(note->document).lexically_relative(fs::absolute(m_folder.path(), inside));
    if (!inside && !relative.empty() && *relative.begin() != "..")
        m_fileName = relative.generic_string();
    m_fileNameIsTimetables = false;   // the first Save asks where to
    // Lets keepUnsavedTimetable() recognise this timetable if the session ends again before a
    // save; otherwise the cleared flag would make it keep the work as Noname.
    m_takenBackFor = m_fileName;
    // Loading has just cleared the flag, but these changes are not in the timetable's own file
    // yet, so leaving must ask about them.
    m_doc.modified = true;
    std::error_code ec;
    fs::remove(note->copy, ec);
    updateTitle();
}

// The last step of the exit. The remembered lines are written first, and finished() comes at the
// very end, so that whoever listens may end the program. A failed write is only logged.
void EditorController::finishExit()
{
    const common::WriteResult r = SaveLastLines(m_doc, path(kLastLinesFileName));
    if (!r.ok)
        m_log->log(r.error);
    // The main menu is not started while the desktop session is closing, even if the exit was an
    // ordinary one.
    if (m_options.startHubMenu && !common::ui::sessionEnding()) {
        platform::Clock &clock = m_options.clock ? *m_options.clock : platform::SystemClock::instance();
        platform::startMainMenu(m_options.hubMenuPath, clock.nowMs(), m_folder.path(), *m_log);
    }
    Q_EMIT finished();
}

} // namespace schededit
