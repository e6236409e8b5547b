#include "LocoBaseController.h"

#include "common/TextLines.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/WindowHelpers.h"
#include "locobase/LocoDatabase.h"
#include "locobase/LocoPreferences.h"
#include "platform/ProgramStarter.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>

#include <filesystem>

namespace locobase::ui {

namespace {

constexpr const char *kStartedByMenu = "KVAMenu";
constexpr const char *kOlderDatabaseName = "QX_RorOD.dat";
constexpr const char *kConversionTitle = "RorOD der V1.7";

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

std::string ss(const QString &s)
{
    return s.toStdString();
}

} // namespace

LocoBaseController::LocoBaseController(platform::DataFolder folder, const platform::Clock &clock, Options options,
                                       Prompts prompts, LocoBusLink *busLink, common::LogSink &log)
    : m_folder(std::move(folder)), m_clock(clock), m_options(std::move(options)), m_prompts(std::move(prompts)),
      m_busLink(busLink), m_log(log), m_book(m_folder.filePath(kLocoDatabaseFileName))
{
    if (!m_busLink) {
        m_unbuiltLink = std::make_unique<UnbuiltLocoBusLink>(m_log);
        m_busLink = m_unbuiltLink.get();
    }
}

LocoBaseController::~LocoBaseController() = default;

QString LocoBaseController::t(int n) const
{
    return qs(m_texts.text(n));
}

void LocoBaseController::loadTexts()
{
    const std::string name = locoLanguageFileName(m_language);
    const std::string path = m_folder.findResource(name);
    const common::TextLinesResult lines = path.empty() ? common::TextLinesResult{} : common::readTextLines(path);
    if (!lines.ok) {
        m_prompts.message(QStringLiteral("Error"), QStringLiteral("Language file not found: ") + qs(m_folder.filePath(name)));
    } else {
        const auto categories = m_texts.categories;
        m_texts = LocoTexts();
        m_texts.categories = categories;
        m_texts.storeLanguageLines(lines.lines);
    }
    const common::TextLinesResult categories = common::readTextLines(m_folder.filePath(kCategoryFileName));
    if (categories.ok)
        m_texts.storeCategoryLines(categories.lines);
}

void LocoBaseController::start(const std::string &parameter)
{
    m_language = readLocoLanguage(m_folder.filePath(kLocoPreferenceFileName));
    loadTexts();
    QPointer<QWidget> startup = common::ui::ShowStartupVersionWindow(QStringLiteral("Start: ") + t(274));

    const LoadOutcome loaded = m_book.load([this](int64_t records) {
        return m_prompts.askYesNo(qs(kConversionTitle),
                                  QStringLiteral("Alte Lok-Datenbank der Version 1.7 oder früher.\nSollen die ") +
                                      QString::number(records) +
                                      QStringLiteral(" Loks der alten RorOD in die neue RorOD übertragen werden?   \n"
                                                     "Sicherung der alten RorOD -> '") +
                                      qs(kVersion17BackupName) + QStringLiteral("'"));
    });
    if (!loaded.ok)
        m_prompts.message(QStringLiteral("KALVORA"), loaded.error.empty() ? t(229) : t(229) + "\n" + qs(loaded.error));

    buildWindow();
    m_busLink->start();
    m_book.resetCurrent();

    std::string name = common::trim(parameter);
    if (name == kStartedByMenu)
        name.clear();
    if (!name.empty()) {
        m_window->form()->setNameText(qs(name));
        if (m_book.findByName(name))
            showCurrent(false);
    }
    m_shownForm = m_window->form()->form();
    m_window->show();
    if (startup)
        startup->close();
    m_window->activateWindow();
    m_window->form()->nameCombo()->setFocus();
}

void LocoBaseController::buildWindow()
{
    m_window = std::make_unique<LocoBaseWindow>(m_texts, m_language);
    LocoBaseWindow *w = m_window.get();
    LocoEditorForm *form = w->form();
    form->message = m_prompts.message;
    form->chooseFile = m_prompts.chooseFile;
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
    for (size_t i = 0; i < w->languageActions.size(); ++i)
        connect(w->languageActions[i], &QAction::triggered, this, [this, i] { setLanguage(int(i) + 1); });
    connect(w, &LocoBaseWindow::closeRequested, this, &LocoBaseController::requestExit);
    connect(form, &LocoEditorForm::nameEdited, this, &LocoBaseController::nameEdited);
    refillNames();
}

void LocoBaseController::refillNames()
{
    QStringList names;
    for (const LocoRecord &r : m_book.locos())
        names << qs(r.name);
    m_window->form()->setNames(names);
    m_window->form()->setLocoCount(m_book.count());
}

void LocoBaseController::showCurrent(bool withName)
{
    const LocoRecord *loco = m_book.current();
    if (!loco)
        return;
    m_window->form()->setForm(formFromEntry(*loco, m_texts), withName);
    m_window->form()->setLocoCount(m_book.count());
    m_shownForm = m_window->form()->form();
}

void LocoBaseController::clearForm(bool keepName)
{
    m_book.clearEditing();
    m_window->form()->clear(keepName);
    m_window->form()->setLocoCount(m_book.count());
    m_window->showStatus(QString());
    m_shownForm = m_window->form()->form();
    m_window->form()->nameCombo()->setFocus();
}

void LocoBaseController::save()
{
    LocoEditorForm *form = m_window->form();
    const QString typed = form->nameText();
    const SaveOutcome outcome = m_book.saveForm(form->form(), m_texts);
    if (outcome.problem) {
        m_prompts.message(t(outcome.problem->titleText), qs(outcome.problem->message));
        form->focusField(outcome.problem->field);
        return;
    }
    if (!outcome.saved) {
        // The list and the form stay as they were, so nothing typed is lost.
        m_prompts.message(t(353), t(354) + "\n" + qs(outcome.error));
        return;
    }
    refillNames();
    form->setNameText(typed);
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
    if (!m_book.currentIsNamed(name)) {
        m_prompts.message(t(151), t(355));
        return;
    }
    if (!m_prompts.askYesNo(t(151), t(152)))
        return;
    const SaveOutcome outcome = m_book.removeCurrent(name);
    if (!outcome.saved) {
        m_prompts.message(t(353), t(354) + "\n" + qs(outcome.error));
        return;
    }
    refillNames();
    clearForm(false);
}

void LocoBaseController::navigate(NavigateDirection direction)
{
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
    if (name.trimmed().isEmpty())
        return;
    const bool wasEditing = m_book.editing();
    if (m_book.findByName(ss(name)))
        showCurrent(false);
    else if (wasEditing)
        clearForm(true);
}

void LocoBaseController::rename()
{
    LocoEditorForm *form = m_window->form();
    if (form->nameText().trimmed().isEmpty())
        return;
    const QString answer = m_prompts.askText(t(281), t(282));
    if (!answer.trimmed().isEmpty())
        form->setNameText(answer);
}

void LocoBaseController::importOlderDatabase()
{
    std::string path = m_folder.filePath(kOlderDatabaseName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) <= 10) {
        path = ss(m_prompts.chooseFile(QStringLiteral("RorOD V2 Import"), qs(m_folder.path()),
                                       QStringLiteral("V2 locobase (QX_RorOD.dat)")));
        if (path.empty())
            return;
    }
    if (m_book.count() > 0 && !m_prompts.askYesNo(t(246), t(247) + t(248)))
        return;
    if (!m_book.importFrom(path).ok) {
        m_prompts.message(t(246), t(253));
        return;
    }
    refillNames();
    clearForm(false);
    if (!m_prompts.askYesNo(t(246), t(249) + t(250) + t(251)))
        return;
    const SaveOutcome outcome = m_book.saveList();
    if (!outcome.saved)
        m_prompts.message(t(353), t(354) + "\n" + qs(outcome.error));
    refillNames();
}

void LocoBaseController::setLanguage(int language)
{
    if (language == m_language)
        return;
    m_language = language;
    loadTexts();
    // The window is built anew in the new language; the form starts empty.
    // The old window goes once the event that asked for the switch is done with it.
    m_window->setProperty("kvClosing", true);
    m_window->close();
    m_window.release()->deleteLater();
    buildWindow();
    m_book.clearEditing();
    m_shownForm = m_window->form()->form();
    m_window->show();
    m_window->form()->nameCombo()->setFocus();
}

bool LocoBaseController::formChanged() const
{
    return m_window && m_window->form()->form() != m_shownForm;
}

void LocoBaseController::requestExit()
{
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

void LocoBaseController::endSession()
{
    m_options.startHubMenu = false;
    finish();
}

void LocoBaseController::finish()
{
    if (m_ended)
        return;
    m_ended = true;
    m_busLink->stop();
    const common::WriteResult pref = writeLocoLanguage(m_folder.filePath(kLocoPreferenceFileName), m_language);
    if (!pref.ok)
        m_log.log(pref.error);
    if (m_window) {
        m_window->setProperty("kvClosing", true);
        m_window->close();
    }
    const common::WriteResult categories =
        common::writeTextLines(m_folder.filePath(kCategoryFileName), m_texts.categoryLines());
    if (!categories.ok)
        m_log.log(categories.error);
    if (m_options.startHubMenu && !common::ui::sessionEnding()) {
        const std::string hubMenu =
            m_options.hubMenuPath.empty() ? platform::programPath(platform::Program::HubMenu) : m_options.hubMenuPath;
        const platform::StartResult started =
            platform::startProgram(hubMenu, {std::to_string(m_clock.nowMs()), "--data", m_folder.path()});
        if (!started.started)
            m_log.log(started.error);
    }
    Q_EMIT finished();
}

} // namespace locobase::ui
