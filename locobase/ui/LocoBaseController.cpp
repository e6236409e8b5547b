/*
 * Joins the loco database, the main window's form, the bus link, the throttle, the programming
 * panel and the tools. The constructor makes what needs no window; start() reads preferences,
 * texts and database, builds the window and opens the link; finish() shuts it all down once.
 * showCurrent() and clearForm() bring the form in step with the database and store a picture of it
 * in m_shownForm; a later difference from that picture counts as unsaved. The link outlives
 * windows and throttles, so code it calls tests those pointers first.
 */
#include "LocoBaseController.h"
#include "common/ui/InputModifiers.h"

#include "buslink/LinkSettings.h"
#include "common/ui/QtStrings.h"

#include "common/RecoveryCopy.h"
#include "common/SaveFailure.h"
#include "common/SettingsModel.h"
#include "common/TextLines.h"
#include "common/ui/HelpPage.h"
#include "common/ui/Cp1252Guard.h"
#include "common/ui/LanguageFile.h"
#include "common/ui/Pictures.h"
#include "common/ui/QtLanguage.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/WindowHelpers.h"
#include "locobase/LocoDatabase.h"
#include "locobase/LocoPreferences.h"
#include "locobase/MeasureSettings.h"
#include "platform/ProgramStarter.h"

#include "common/ui/WindowPlacement.h"
#include "platform/SerialPort.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <filesystem>

namespace locobase::ui {

namespace {

// "The help page cannot be opened (no program to show it):", the path follows.
constexpr int kTextHelpNotShown = 450;
// The title of a message about a failure.
constexpr int kErrorTitleText = 405;
// The file requester of the import of an older database: its title and its pattern's name.
constexpr int kImportTitleText = 429, kImportPatternText = 430;
// A throttle opened without a loco name names the loco with this text and its address.
constexpr int kDefaultLocoNameText = 431;

constexpr const char *kStartedByMenu = "KVAMenu";
constexpr const char *kOlderDatabaseName = "QX_RorOD.dat";
// The question of the conversion of a database of version 1.7: title, then three lines.
constexpr int kConversionTitleText = 388, kConversionText = 389;
// A throttle's log-on that found no free slot: title and text.
constexpr int kLogOnTitleText = 381, kNoSlotText = 382;
constexpr int kSystemFormatText = 392;
// The question at a start after SIGTERM kept an unsaved loco: %1 the database, %2 the copy.
constexpr int kKeptLocoText = 417;
constexpr int kProgramTitleText = 351;
// The word the recovery note of this program is named by.
constexpr const char *kRecoveryWord = "locobase";
// The message of a first start, when the loco database does not exist yet.
constexpr int kNewDatabaseText = 358;
// A database that was not read is not saved over (follows the file's path).
constexpr int kNotSavedOverText = 406;

using common::ui::qs;

using common::ui::ss;

} // namespace

// The order matters: the settings and the tools are given the link, so it has to exist before
// them. No window exists yet; m_window stays null until start() builds it.
LocoBaseController::LocoBaseController(platform::DataFolder folder, platform::Clock &clock, Options options,
                                       Prompts prompts, common::LogSink &log)
    : m_folder(std::move(folder)), m_clock(clock), m_options(std::move(options)), m_prompts(std::move(prompts)),
      m_log(log), m_book(m_folder.filePath(kLocoDatabaseFileName))
{
    common::ui::setPictureFolder(m_folder);
    // Options left empty get the real serial port and the system's way of opening a page; a caller
    // can put its own in their place.
    if (!m_options.ports)
        m_options.ports = [] { return std::make_unique<platform::PosixSerialPort>(); };
    if (!m_options.openUrl)
        m_options.openUrl = [](const QUrl &url) { return common::ui::openHelpPage(url.toLocalFile()); };
    // The device path is looked up when the link asks for it, because m_general is filled only
    // later, in start().
    m_busLink = std::make_unique<LocoBusLink>(m_clock, m_options.ports, [this](int port) {
        return common::comDevicePath(m_general, port, m_folder.path());
    });
    m_settings = std::make_unique<LocoSettings>(m_general, *m_busLink, m_folder);
    m_settings->message = [this](const QString &title, const QString &text) { m_prompts.message(title, text); };
    m_settings->saveFailed = [this](const common::WriteResult &failed) {
        m_prompts.message(t(kErrorTitleText), writeFailureText(failed));
    };
    m_settings->openHelpPage = [this] { showHelpPage(settingsHelpFileName(m_language)); };
    connectLink();
    makeTools();
}

// The hooks look at m_window and m_prompts when they are called, not when they are set, so the
// tools can be made before there is a window.
void LocoBaseController::makeTools()
{
    LocoBaseTools::Hooks hooks;
    hooks.message = [this](const QString &title, const QString &text) { m_prompts.message(title, text); };
    hooks.askYesNo = [this](const QString &title, const QString &text) { return m_prompts.askYesNo(title, text); };
    hooks.choosePrinter = [this](QPrinter &printer, const QString &job) {
        printer.setDocName(job);
        if (m_prompts.choosePrinter)
            return m_prompts.choosePrinter(printer, job);
        QPrintDialog dialog(&printer, m_window.get());
        return dialog.exec() == QDialog::Accepted;
    };
    hooks.stationAnswering = [this] { return m_busLink->link().linkAnswering(); };
    hooks.showLoco = [this](const QString &name) {
        if (!m_window)
            return;
        // The name goes into the field first, because nameEdited() loads the loco without writing
        // its name there.
        m_window->form()->setNameText(name);
        nameEdited(name);
    };
    hooks.saveCategories = [this] { saveCategories(); };
    // Measuring can run on a clock of its own; without one it shares the controller's.
    m_tools = std::make_unique<LocoBaseTools>(m_book, m_texts, m_busLink->link(),
                                              m_options.measureClock ? *m_options.measureClock : m_clock, hooks);
}

void LocoBaseController::saveCategories()
{
    const common::WriteResult categories =
        common::writeTextLines(m_folder.filePath(kCategoryFileName), m_texts.categoryLines());
    // A failed write goes to the log without a message box; finish() calls this too, after the
    // window has been closed.
    if (!categories.ok)
        m_log.log(categories.error);
}

LocoBaseController::~LocoBaseController()
{
    // The window goes after the panels and tables it shows; while it closes (a field that loses
    // the focus reports its edit, the name field a name to show) nothing of it reaches this
    // controller, whose members are partly gone.
    if (m_window) {
        // This cuts the window's own signals only. Actions and fields are senders of their own, so
        // the loop below cuts each child as well.
        QObject::disconnect(m_window.get(), nullptr, this, nullptr);
        for (QObject *child : m_window->findChildren<QObject *>())
            QObject::disconnect(child, nullptr, this, nullptr);
    }
}

QString LocoBaseController::t(int n) const
{
    return qs(m_texts.text(n));
}

// Picks the reason in a fixed order: a database that could not be read comes first, then an error
// that is no write failure and brings its own words, and last a write failure worded from the
// language texts.
QString LocoBaseController::notSavedReason(const SaveOutcome &outcome) const
{
    if (outcome.unreadFile)
        return qs(m_book.path()) + t(kNotSavedOverText);
    if (outcome.write.failure == common::WriteFailure::None)
        return qs(outcome.error);
    return writeFailureText(outcome.write);
}

QString LocoBaseController::writeFailureText(const common::WriteResult &failed) const
{
    // The shared code asks for its texts by offset; the base shifts them into this program's
    // numbering, so offset 0 is the text at the base itself.
    return qs(common::saveFailureText(
        failed, [this](int offset) { return m_texts.text(common::kSaveTextBaseLocobase + offset); }));
}

void LocoBaseController::loadTexts()
{
    const std::string name = locoLanguageFileName(m_language);
    const common::LanguageFileChoice file = common::ui::chooseProgramLanguageFile(m_folder, name, kLocoTextLast);
    if (!file.ok()) {
        // Written in English, because at the first start no language texts are loaded yet.
        m_prompts.message(QStringLiteral("Error"), QStringLiteral("Language file not found: ") + qs(m_folder.filePath(name)));
    } else {
        // The category names share an object with the language texts but come from a file of their
        // own. They are carried over the reset, so they survive when that file cannot be read
        // further down.
        const auto categories = m_texts.categories;
        m_texts = LocoTexts();
        m_texts.categories = categories;
        m_texts.storeLanguageLines(common::decodeTextLines(file.bytes, common::TextEncoding::Detect));
    }
    common::ui::useQtLanguage(m_language);
    const common::TextLinesResult categories = common::readTextLines(m_folder.filePath(kCategoryFileName));
    if (categories.ok)
        m_texts.storeCategoryLines(categories.lines);
    const std::string progName = progLanguageFileName(m_language);
    const common::LanguageFileChoice progFile =
        common::ui::chooseProgramLanguageFile(m_folder, progName, kProgTextCount - 1);
    // A missing file of this kind is only logged, while a missing main text file is shown to the
    // user. In both cases the texts held before stay in use.
    if (!progFile.ok()) {
        m_log.log("Language file not found: " + m_folder.filePath(progName));
    } else {
        m_progTexts = ProgTexts();
        m_progTexts.storeLanguageLines(common::decodeTextLines(progFile.bytes, common::TextEncoding::Detect));
    }
    // A damaged copy in the data folder is said once, in the words of the texts just read.
    for (const common::LanguageFileChoice *read : {&file, &progFile}) {
        // Damage values count from 1, so value 1 takes the text at kLanguageFileDamageText itself
        // and value 2 the one after it.
        const QString damaged = common::ui::languageDamageMessage(
            *read, [this](common::LanguageFileDamage d) { return t(kLanguageFileDamageText + int(d) - 1); });
        if (!damaged.isEmpty()) {
            m_log.log(damaged.toStdString());
            m_prompts.message(QStringLiteral("KALVORA"), damaged);
        }
    }
    // The parameter names follow the language of the texts they are made of.
    m_parameterTables = buildParameterTables(m_progTexts);
}

// The steps depend on each other: the preferences give the language, the language the texts, and
// the texts the words of the messages. The database is loaded before the window is built, because
// buildWindow() fills the name list from it.
void LocoBaseController::start(const std::string &parameter)
{
    const MeasurePreferences prefs = readMeasurePreferences(m_folder.filePath(kLocoPreferenceFileName));
    m_language = prefs.language;
    m_tools->measureSettings() = prefs.settings;
    loadTexts();
    // The pointer turns null if this window is deleted in the meantime, which is why it is tested
    // before each close().
    QPointer<QWidget> startup = common::ui::ShowStartupVersionWindow(t(kStartupText) + t(274));

    // The question names the number of records, which is known only while the file is being read,
    // so load() asks it through this callback.
    const LoadOutcome loaded = m_book.load([this](int64_t records) {
        return m_prompts.askYesNo(t(kConversionTitleText), t(kConversionText) + QLatin1Char('\n')
                                                               + t(kConversionText + 1).arg(records) + QLatin1Char('\n')
                                                               + t(kConversionText + 2).arg(qs(kVersion17BackupName)));
    }, m_texts);
    if (loaded.fileMissing)
        m_prompts.message(QStringLiteral("KALVORA"), t(kNewDatabaseText));   // a first start: nothing to read yet
    else if (!loaded.ok)
        m_prompts.message(QStringLiteral("KALVORA"), loaded.error.empty() ? t(229) : t(229) + "\n" + qs(loaded.error));
    // Message boxes run an event loop of their own, so endSession() may have run to its end before
    // the calls above return. Building a window now would bring back a program that has already
    // announced its end.
    if (m_ended) {
        // SIGTERM while a start-up box was open: the program has ended.
        if (startup)
            startup->close();
        return;
    }

    common::LoadGeneralPreferences(m_general, m_folder.filePath(std::string(common::kGeneralPreferencesFileName)),
                                   common::ui::primaryScreenRect());
    // Bus lines the link cannot serve are named; the preferences keep them as written.
    QStringList clashes;
    for (const std::string &line : buslink::busLineClashTexts(
             m_general, [this](int n) { return m_texts.text(n); }, buslink::kClashTextBaseLocobase))
        clashes << qs(line);
    if (!clashes.isEmpty())
        m_prompts.message(QStringLiteral("KALVORA"), clashes.join(QLatin1Char('\n')));
    buildWindow();
    // Started after the window is built, because showPortState() drops reports that arrive while
    // there is no window.
    m_busLink->start(m_general);
    m_book.resetCurrent();

    // The parameter names the loco to open with. The menu passes a word of its own, which is no
    // loco and counts as no name. A name the database does not hold still goes into the field.
    std::string name = common::trim(parameter);
    if (name == kStartedByMenu)
        name.clear();
    if (!name.empty()) {
        m_window->form()->setNameText(qs(name));
        if (m_book.findByName(name))
            showCurrent(false);
    }
    // Taken after the name is filled in, so that a name from the command line alone does not count
    // as an unsaved change.
    m_shownForm = m_window->form()->form();
    m_window->show();
    if (startup)
        startup->close();
    m_window->activateWindow();
    m_window->form()->nameCombo()->setFocus();
    offerKeptLoco();
}

void LocoBaseController::keepUnsavedLoco()
{
    // Nobody can be asked: the loco goes into a copy of the database beside it, never over the
    // database itself, and the next start offers it.
    const LocoForm typed = m_window->form()->form();
    m_log.log(common::keepRecoveryCopy(m_folder.path(), kRecoveryWord, m_book.path(), [&](std::string &copy) {
        copy = common::recoveryCopyPath(m_book.path());
        const SaveOutcome kept = m_book.saveFormCopy(typed, m_texts, copy);
        // The form may be refused before anything is written, and then the write result holds no
        // error. So ok follows kept.saved, and the error text comes from the refused field or from
        // the outcome itself.
        common::WriteResult result = kept.write;
        result.ok = kept.saved;
        if (kept.problem)
            result.error = "the unsaved locomotive \"" + typed.name + "\" was not kept: " + kept.problem->message;
        else if (!kept.saved && result.error.empty())
            result.error = kept.error;
        return result;
    }));
}

void LocoBaseController::offerKeptLoco()
{
    const std::optional<common::RecoveryNote> note =
        common::ui::offerRecoveryCopy(m_folder.path(), kRecoveryWord, [this](const QString &database, const QString &copy) {
            return m_prompts.askYesNo(t(kProgramTitleText), t(kKeptLocoText).arg(database, copy));
        });
    // The question runs an event loop too, so the session may have ended while it was open.
    if (!note || m_ended)
        return;   // declined: the copy stays beside the database
    const std::optional<LocoRecord> kept = m_book.changedLocoIn(note->copy);
    // Without a differing loco there is nothing to offer; the copy is left on the disk and the log
    // says why.
    if (!kept) {
        m_log.log(note->copy + " holds no locomotive that differs from " + m_book.path());
        return;
    }
    // The loco is shown as the user left it: unsaved, in the form, until Save writes it.
    LocoEditorForm *form = m_window->form();
    form->setNameText(qs(kept->name));
    // A loco the database still holds is made current first. Its decoder values are then set on
    // that record, because the programming panel reads them from there and not from the form.
    if (m_book.findByName(kept->name)) {
        showCurrent(false);
        for (int i = 0; i < kDecoderValueCount; ++i)
            m_book.setCurrentDecoderValue(i, kept->decoderValues[size_t(i)]);
    } else {
        clearForm(true);
    }
    // showCurrent() or clearForm() has just stored its picture of the form. Filling the form
    // afterwards without storing a new one leaves a difference, so formChanged() reports this loco
    // as unsaved.
    form->setForm(formFromEntry(*kept, m_texts), true);
    // With an error code remove() does not throw, so a copy that cannot be deleted does not stop
    // the start.
    std::error_code ec;
    std::filesystem::remove(note->copy, ec);
}

// Runs at the start and again at each change of language, so whatever belongs to a window is wired
// here and not in the constructor.
void LocoBaseController::buildWindow()
{
    m_window = std::make_unique<LocoBaseWindow>(m_texts, m_language);
    LocoBaseWindow *w = m_window.get();
    LocoEditorForm *form = w->form();
    form->message = m_prompts.message;
    form->askYesNo = m_prompts.askYesNo;
    form->chooseFile = [this](const QString &title, const QString &start, const QString &pattern) {
        // Without a file prompt the form gets an empty name, the same as no choice.
        return m_prompts.chooseFile ? m_prompts.chooseFile(title, start, pattern, m_language) : QString();
    };
    form->setSoundOutput(m_options.sound);
    connect(w->saveAction, &QAction::triggered, this, &LocoBaseController::save);
    connect(w->newAction, &QAction::triggered, this, &LocoBaseController::newLoco);
    connect(w->deleteAction, &QAction::triggered, this, &LocoBaseController::deleteLoco);
    connect(w->importAction, &QAction::triggered, this, &LocoBaseController::importOlderDatabase);
    connect(w->exitAction, &QAction::triggered, this, &LocoBaseController::requestExit);
    connect(w->renameAction, &QAction::triggered, this, &LocoBaseController::rename);
    connect(w->nextAction, &QAction::triggered, this, [this] { navigate(NavigateDirection::Next); });
    connect(w->previousAction, &QAction::triggered, this, [this] { navigate(NavigateDirection::Previous); });
    connect(w->firstAction, &QAction::triggered, this, [this] { navigate(NavigateDirection::First); });
    connect(w->lastAction, &QAction::triggered, this, [this] { navigate(NavigateDirection::Last); });
    // Actions count from 0 and languages from 1: the action at index 1 chooses language 2.
    for (size_t i = 0; i < w->languageActions.size(); ++i)
        connect(w->languageActions[i], &QAction::triggered, this, [this, i] { setLanguage(int(i) + 1); });
    connect(w, &LocoBaseWindow::closeRequested, this, &LocoBaseController::requestExit);
    connect(w->throttleAction, &QAction::triggered, this, &LocoBaseController::openThrottle);
    connect(w->settingsAction, &QAction::triggered, this, &LocoBaseController::toggleSettings);
    connect(w->helpAction, &QAction::triggered, this, &LocoBaseController::showHelp);
    // Replacing the runner destroys the one before along with its timer, so a handshake cut off by
    // a change of language cannot report to the new window.
    m_handshake = std::make_unique<HandshakeRunner>(m_busLink->link(), m_clock);
    // The button is disabled only if a run really started, since the finished signal below is what
    // enables it again. After a timeout the button comes back without a new format being shown.
    connect(w->registerButton, &QPushButton::clicked, this, [this] {
        if (m_handshake->run())
            m_window->registerButton->setEnabled(false);
    });
    connect(m_handshake.get(), &HandshakeRunner::finished, this, [this](bool done) {
        if (!m_window)
            return;
        m_window->registerButton->setEnabled(true);
        if (done)
            showSystemFormat();
    });
    connect(form, &LocoEditorForm::nameEdited, this, &LocoBaseController::nameEdited);
    m_tools->attach(w, m_language);
    connect(form->addressEdit(), &QLineEdit::textChanged, this, &LocoBaseController::throttleFollowsForm);
    connect(form->formatCombo(), &QComboBox::currentIndexChanged, this, &LocoBaseController::throttleFollowsForm);
    // The filter lets eventFilter() see when the user enters the field of a speed step, so that an
    // open throttle can drive that step.
    for (int step = 1; step <= kSpeedSteps; ++step)
        form->speedField(step)->installEventFilter(this);
    refillNames();
    buildProgramming();
}

void LocoBaseController::buildProgramming()
{
    // The station depends on the link alone and is made once. The panel works on one window's form
    // and is made anew with each window.
    if (!m_programmingStation)
        m_programmingStation = std::make_unique<LinkProgrammingStation>(m_busLink->link());
    // Starts from the dialogs set from outside. The hooks that read the controller's state are put
    // in regardless, while the two prompts fill only empty places.
    ProgrammingPanel::Hooks hooks = programmingDialogs;
    hooks.throttleOpen = [this] { return !m_throttle.isNull(); };
    hooks.editing = [this] { return m_book.editing(); };
    hooks.decoderByte = [this](int index) {
        const LocoRecord *loco = m_book.current();
        // Gives 0 when no loco is being edited or the index lies outside the record, so the panel
        // can ask without testing first.
        return loco && m_book.editing() && index >= 0 && index < kDecoderValueCount ? loco->decoderValues[size_t(index)] : 0;
    };
    hooks.setDecoderByte = [this](int index, int value) { m_book.setCurrentDecoderValue(index, uint8_t(value)); };
    if (!hooks.message)
        hooks.message = m_prompts.message;
    if (!hooks.askYesNo)
        hooks.askYesNo = m_prompts.askYesNo;
    m_programming = std::make_unique<ProgrammingPanel>(*m_window->form(), m_texts, m_progTexts, m_parameterTables,
                                                       *m_programmingStation, m_clock, hooks);
}

void LocoBaseController::refillNames()
{
    QStringList names;
    for (const LocoRecord &r : m_book.locos())
        names << qs(r.name);
    m_window->form()->setNames(names);
    m_window->form()->setLocoCount(m_book.count());
}

// Callers pass false when the name field already holds the loco's name, as while the user types
// it; stepping through the database passes true. Without a current loco the form stays as it is.
void LocoBaseController::showCurrent(bool withName)
{
    const LocoRecord *loco = m_book.current();
    if (!loco)
        return;
    m_window->form()->setForm(formFromEntry(*loco, m_texts), withName);
    // The panel is told whether this is another loco than the one it showed last, so that what it
    // read from a decoder can outlast a refresh of the same loco. After clearForm() no name is
    // remembered, and the next loco counts as another.
    const bool otherLoco = !m_programmingLoco || *m_programmingLoco != loco->name;
    m_programmingLoco = loco->name;
    m_programming->showLoco(loco->decoderFormat, &loco->decoderValues, otherLoco);
    m_window->form()->setLocoCount(m_book.count());
    // Read back from the form and not from the record, so that a value the form shows differently
    // from the record does not pass for an edit.
    m_shownForm = m_window->form()->form();
}

// With keepName the typed name stays while the data of the loco shown before goes; this serves a
// name that matches no stored loco. The emptied form becomes the new state to compare with.
void LocoBaseController::clearForm(bool keepName)
{
    m_book.clearEditing();
    m_window->form()->clear(keepName);
    m_programmingLoco.reset();
    m_programming->showLoco(0, nullptr, true);
    m_window->form()->setLocoCount(m_book.count());
    m_window->showStatus(QString());
    m_shownForm = m_window->form()->form();
    m_window->form()->nameCombo()->setFocus();
}

// Returns no result; requestExit() learns it from formChanged(). Each early return leaves
// m_shownForm alone, so the edits still count as unsaved, while success ends in showCurrent(),
// which renews it.
void LocoBaseController::save()
{
    LocoEditorForm *form = m_window->form();
    const QString typed = form->nameText();
    const SaveOutcome outcome = m_book.saveForm(form->form(), m_texts);
    if (outcome.problem) {
        m_prompts.message(t(outcome.problem->titleText), qs(outcome.problem->message));
        form->focusField(outcome.problem->field, outcome.problem->index);
        return;
    }
    if (!outcome.saved) {
        // The list and the form stay as they were, so nothing typed is lost.
        m_prompts.message(t(353), t(354) + "\n" + notSavedReason(outcome));
        return;
    }
    refillNames();
    // Refilling the list can change the text in the name field, so the name read before saving is
    // put back.
    form->setNameText(typed);
    // The loco saved is the one shown before: what the panel read from it stays.
    if (const LocoRecord *saved = m_book.current())
        m_programmingLoco = saved->name;
    showCurrent(false);
}

void LocoBaseController::newLoco()
{
    clearForm(false);
}

void LocoBaseController::deleteLoco()
{
    const std::string name = common::trim(ss(m_window->form()->nameText()));
    if (name.empty()) {
        m_prompts.message(t(151), t(153));
        return;
    }
    // The name in the field must be that of the current loco. Otherwise a name typed over it could
    // delete a record other than the one the user reads on the screen.
    if (!m_book.currentIsNamed(name)) {
        m_prompts.message(t(151), t(355));
        return;
    }
    if (!m_prompts.askYesNo(t(151), t(152)))
        return;
    const SaveOutcome outcome = m_book.removeCurrent(name);
    if (!outcome.saved) {
        m_prompts.message(t(353), t(354) + "\n" + notSavedReason(outcome));
        return;
    }
    refillNames();
    clearForm(false);
}

void LocoBaseController::navigate(NavigateDirection direction)
{
    // Only a real move touches the form. At either end the status line says so and the loco shown
    // stays; an empty database changes nothing.
    switch (m_book.navigate(direction)) {
    case NavigateResult::Moved:
        showCurrent(true);
        m_window->showStatus(t(226));
        break;
    case NavigateResult::AtStart: m_window->showStatus(t(227)); break;
    case NavigateResult::AtEnd: m_window->showStatus(t(228)); break;
    case NavigateResult::Empty: break;
    }
}

void LocoBaseController::nameEdited(const QString &name)
{
    if (!name.trimmed().isEmpty()) {
        // Read before the search, which may change it. With a stored loco shown, typing on to an
        // unknown name clears its data once and ends the editing; the letters after that find
        // nothing being edited and leave alone what was typed for a new loco. A blank name changes
        // no data.
        const bool wasEditing = m_book.editing();
        if (m_book.findByName(ss(name)))
            showCurrent(false);
        else if (wasEditing)
            clearForm(true);
    }
    throttleFollowsForm();
}

void LocoBaseController::rename()
{
    LocoEditorForm *form = m_window->form();
    if (form->nameText().trimmed().isEmpty())
        return;
    const QString answer = m_prompts.askText(t(281), t(282));
    // A cancelled prompt and a blank answer both leave the name as it is. Nothing is written to
    // the database in this method: the new name waits in the field until the user saves.
    if (answer.trimmed().isEmpty())
        return;
    // The new name goes into the name field as if typed there: the same characters and length.
    const QString refused = common::ui::firstCharacterOutsideCp1252(answer);
    if (!refused.isEmpty()) {
        m_prompts.message(t(281), t(kCp1252RefusalText).arg(refused));
        return;
    }
    form->setNameText(answer.left(width::Name));
}

void LocoBaseController::importOlderDatabase()
{
    std::string path = m_folder.filePath(kOlderDatabaseName);
    std::error_code ec;
    // A file missing from the data folder, or one of 10 bytes or less, leads to the file
    // requester; 11 bytes are enough to go on without it.
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) <= 10) {
        path = ss(m_prompts.chooseFile(t(kImportTitleText), qs(m_folder.path()),
                                       t(kImportPatternText) + QStringLiteral(" (QX_RorOD.dat)"), m_language));
        if (path.empty())
            return;
    }
    // The question is asked only when the list already holds locos; an empty list is filled at
    // once.
    if (m_book.count() > 0 && !m_prompts.askYesNo(t(246), t(247) + t(248)))
        return;
    if (!m_book.importFrom(path, m_texts).ok) {
        m_prompts.message(t(246), t(253));
        return;
    }
    refillNames();
    clearForm(false);
    // The imported locos are already listed at this point. A No skips the write and leaves them
    // listed.
    if (!m_prompts.askYesNo(t(246), t(249) + t(250) + t(251)))
        return;
    const SaveOutcome outcome = m_book.saveList();
    if (!outcome.saved)
        m_prompts.message(t(353), t(354) + "\n" + notSavedReason(outcome));
    refillNames();
}

void LocoBaseController::setLanguage(int language)
{
    if (language == m_language)
        return;
    m_language = language;
    loadTexts();
    // The throttle belongs to the old window: it releases its slot first.
    if (m_throttle)
        m_throttle->close();
    // The window is built anew in the new language; the form starts empty.
    // The old window goes once the event that asked for the switch is done with it.
    m_programming.reset();
    // Marks the close as the program's own, as finish() does. A close by the user comes through
    // closeRequested to requestExit() instead.
    m_window->setProperty("kvClosing", true);
    m_window->close();
    m_window.release()->deleteLater();
    buildWindow();
    // The new form is empty, so no loco may stay in editing behind it.
    m_book.clearEditing();
    m_shownForm = m_window->form()->form();
    // The status bar shows the ports' states anew.
    for (int port = 1; port <= buslink::kComPorts; ++port)
        showPortState(port, m_busLink->link().portState(port));
    m_window->show();
    m_window->form()->nameCombo()->setFocus();
}

bool LocoBaseController::formChanged() const
{
    // Compares the whole form with the stored picture, so an edit that the user takes back by hand
    // no longer counts. Without a window nothing is unsaved.
    return m_window && m_window->form()->form() != m_shownForm;
}

void LocoBaseController::requestExit()
{
    // The program ends if nothing was changed, if the save went through or if the user discards
    // the changes. Cancel, or closing the box, takes the default branch and keeps the program
    // open.
    if (formChanged()) {
        switch (m_prompts.askSave(t(351), t(352))) {
        case QMessageBox::Save:
            save();
            if (formChanged())
                return;   // refused or not written: the user stays in the form
            break;
        case QMessageBox::Discard: break;
        default: return;
        }
    }
    finish();
}

// Ends the program without asking. The unsaved loco has to be kept before finish(), which closes
// the window whose form holds it, and the menu is not started again. After an end that already
// took place nothing is kept.
void LocoBaseController::endSession()
{
    m_options.startHubMenu = false;
    if (!m_ended && formChanged())
        keepUnsavedLoco();
    finish();
}

void LocoBaseController::finish()
{
    if (m_ended)
        return;
    // Set before anything is closed, because closing windows can lead back here and a second pass
    // must do nothing.
    m_ended = true;
    // The throttle, the tools and the programming panel work over the link, so they are closed
    // before it stops; the throttle can then still release its slot.
    if (m_throttle)
        m_throttle->close();
    m_tools->shutdown();
    m_settings->window().close();
    if (m_programming)
        m_programming->shutDown();
    m_busLink->stop();
    const common::WriteResult pref =
        writeMeasurePreferences(m_folder.filePath(kLocoPreferenceFileName), {m_language, m_tools->measureSettings()});
    // A failed write is logged and does not hold up the end.
    if (!pref.ok)
        m_log.log(pref.error);
    if (m_window) {
        m_window->setProperty("kvClosing", true);
        m_window->close();
    }
    saveCategories();
    // A session that is shutting down gets no new program, even when the end was asked for through
    // the window and not through endSession().
    if (m_options.startHubMenu && !common::ui::sessionEnding()) {
        platform::startMainMenu(m_options.hubMenuPath, m_clock.nowMs(), m_folder.path(), m_log);
    }
    Q_EMIT finished();
}

// ---------------------------------------------------------------- the bus link

void LocoBaseController::connectLink()
{
    // Made once in the constructor, these connections last through changes of language and through
    // throttles opened and closed. The methods and lambdas they call therefore test m_window and
    // m_throttle.
    connect(m_busLink.get(), &LocoBusLink::portStateChanged, this, &LocoBaseController::showPortState);
    connect(m_busLink.get(), &LocoBusLink::clockDue, this, &LocoBaseController::showClock);
    connect(m_busLink.get(), &LocoBusLink::systemFormatChanged, this, &LocoBaseController::showSystemFormat);
    connect(m_busLink.get(), &LocoBusLink::slotTablesChanged, this, [this] {
        if (m_throttle)
            m_throttle->slotTablesChanged();
    });
    connect(m_busLink.get(), &LocoBusLink::slotRegistered, this, [this](int slot) {
        if (m_throttle)
            m_throttle->slotRegistered(slot);
    });
}

void LocoBaseController::showPortState(int port, int state)
{
    if (!m_window)
        return;
    // Whether the throttle may drive depends on the link answering too.
    throttleFollowsForm();
    // A command station's port opened: its register handshake is offered.
    if ((state == buslink::PortOpen || state == buslink::PortAnswering) && m_busLink->link().stationIsOrba())
        m_window->registerButton->show();
    // Each state with its text and its picture (numbers 130, 132, 129 and 128).
    const QString com = QStringLiteral("Com %1: ").arg(port);
    // An answering port is shown without its number, the other states with it, as in "Com 2: "
    // before the text. A state not listed leaves the display unchanged.
    switch (state) {
    case buslink::PortOpenFailed: m_window->showPortState(com + t(265), QStringLiteral("lamp-failed")); break;
    case buslink::PortNoAnswer: m_window->showPortState(com + t(266), QStringLiteral("lamp-dark")); break;
    case buslink::PortOpen: m_window->showPortState(com + t(264), QStringLiteral("lamp-opened")); break;
    case buslink::PortAnswering: m_window->showPortState(t(267), QStringLiteral("lamp-answering")); break;
    default: break;
    }
}

void LocoBaseController::showClock()
{
    // This is the computer's date and time, not a reading of m_clock.
    if (m_window)
        m_window->showClock(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yy  hh:mm:ss")));
}

// Both a format reported by the link and a handshake that succeeded lead here, so the status line
// and an open throttle show the same format.
void LocoBaseController::showSystemFormat()
{
    const QString name = QString::fromStdString(systemFormatName(m_busLink->link().systemFormat()));
    if (m_window)
        m_window->showStatus(t(kSystemFormatText) + name);
    if (m_throttle)
        m_throttle->showSystemFormat();
}

void LocoBaseController::throttleFollowsForm()
{
    if (!m_throttle || !m_window)
        return;
    LocoEditorForm *form = m_window->form();
    // The address goes over as typed, with no check here, because the throttle checks it on each
    // change.
    m_throttle->followForm(form->nameText().trimmed(), ss(form->addressEdit()->text()), form->formatCombo()->currentIndex(),
                           m_busLink->link().linkAnswering());
}

bool LocoBaseController::eventFilter(QObject *watched, QEvent *event)
{
    // The watched object is compared with each speed field to find its step. The event is then
    // passed on, so the field still takes the focus as usual.
    if (event->type() == QEvent::FocusIn && m_throttle && m_window) {
        for (int step = 1; step <= kSpeedSteps; ++step)
            if (m_window->form()->speedField(step) == watched)
                m_throttle->driveStep(step);
    }
    return QObject::eventFilter(watched, event);
}

void LocoBaseController::openThrottle()
{
    // One throttle at a time: a second request brings the open one to the front.
    if (m_throttle) {
        m_throttle->raise();
        return;
    }
    LocoEditorForm *form = m_window->form();
    QString name = form->nameText().trimmed();
    if (name.isEmpty()) {
        // The substitute name is the text followed by the address, so address 3 gives the text
        // with a 3 at its end.
        name = t(kDefaultLocoNameText) + form->addressEdit()->text();
        form->setNameText(name);
        // The same lookup as in nameEdited(): a stored loco of this name fills the form, and
        // otherwise a loco being edited gives way.
        const bool wasEditing = m_book.editing();
        if (m_book.findByName(ss(name)))
            showCurrent(false);
        else if (wasEditing)
            clearForm(true);
    }
    LocoBusLink &busLink = *m_busLink;
    // The check the open throttle makes on every change of the form: a link that answers, an
    // address the loco's format takes and a format the link can drive.
    if (const LocoForm typed = form->form();
        const auto refused = throttleDriveProblem(typed.address, typed.format, busLink.link().stationIsOrba(),
                                                  busLink.link().linkAnswering(), ThrottleState::Closed, m_texts)) {
        m_prompts.message(t(refused->titleText), QString::fromStdString(refused->message));
        if (refused->field == FormField::Address)
            form->addressEdit()->setFocus();
        return;
    }
    m_throttle = new ThrottleWindow(m_texts, busLink.link(), m_clock, m_window.get());
    // Closing deletes the throttle, and the guarded pointer m_throttle then turns null by itself.
    // The tests for an open throttle in this class rely on that.
    m_throttle->setAttribute(Qt::WA_DeleteOnClose);
    m_throttle->speedField = [this](int step) { return m_window ? m_window->form()->speedField(step) : nullptr; };
    connect(m_throttle, &ThrottleWindow::closed, this, &LocoBaseController::throttleClosed);
    const LocoForm shown = form->form();
    // Text that is no number would become 0 here, but throttleDriveProblem() has already looked at
    // the address.
    const Registration r = m_throttle->open(name, shown.format, QString::fromStdString(shown.address).trimmed().toInt());
    throttleFollowsForm();
    // Without a free slot the user is told, yet the throttle window still opens.
    if (r.noFreeSlot)
        m_prompts.message(t(kLogOnTitleText), t(kNoSlotText));
    // The link holds the throttle's registration until throttleClosed() takes it back.
    busLink.link().setThrottleRegistration(m_throttle->controller().registration());
    m_throttle->show();
    // Over the main window, in its middle.
    const QRect main = m_window->frameGeometry();
    // Half the throttle's size is taken from the main window's centre: with the centre at (500,
    // 400) and a throttle of 201 by 101, it moves to (400, 350).
    m_throttle->move(main.center() - m_throttle->rect().center());
    m_throttle->activateWindow();
}

void LocoBaseController::throttleClosed()
{
    m_busLink->link().setThrottleRegistration(std::nullopt);
}

void LocoBaseController::toggleSettings()
{
    // Whether Ctrl is held is read at the moment the action is chosen and handed on.
    m_settings->toggle(m_window.get(), common::ui::ctrlWithInput(), m_language);
}

// Language 1 and any unknown number get the page without a suffix, so there is always a name to
// look for.
std::string LocoBaseController::helpFileName(int language)
{
    switch (language) {
    case 2: return "locobaseV3_EN.html";
    case 3: return "locobaseV3_IT.html";
    case 4: return "locobaseV3_FR.html";
    default: return "locobaseV3.html";
    }
}

std::string LocoBaseController::settingsHelpFileName(int language)
{
    return common::settingsHelpFileName(language);
}

void LocoBaseController::showHelp()
{
    showHelpPage(helpFileName(m_language));
}

void LocoBaseController::showHelpPage(const std::string &file)
{
    const std::string name = "Help/" + file;
    const std::string path = m_folder.findResource(name);
    // An empty path means the page was not found, so the message can give only its name below the
    // folder, such as "Help/locobaseV3.html".
    if (path.empty()) {
        m_prompts.message(t(kErrorTitleText), qs(name));
        return;
    }
    // Without a program that shows it, the user is told where the page is.
    if (!m_options.openUrl(QUrl::fromLocalFile(qs(path))))
        m_prompts.message(t(kErrorTitleText), t(kTextHelpNotShown) + QLatin1Char('\n') + qs(path));
}

} // namespace locobase::ui
