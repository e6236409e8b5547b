/*
 * Runs busconf's main window: clicks become read, program or manual write jobs for the core, and
 * the answers come back into the module pages and the status bar. start() has to run first,
 * because it loads the texts, builds the window and then starts the link. Reports from the link
 * arrive through queued signals. m_moduleBusy keeps a second module job from starting, while
 * m_sequenceType, m_pageOp and m_readRunning tell showAnswer() what the current answers belong to.
 * finish() stops the link, saves the preferences and closes the windows, and does so once.
 */
#include "BusconfController.h"
#include "common/ui/InputModifiers.h"
#include "common/ui/LanguageFile.h"
#include "common/ui/QtStrings.h"

#include "common/SaveFailure.h"
#include "buslink/LinkSettings.h"

#include "BusconfTexts.h"
#include "FunctionPage.h"
#include "TimerPage.h"
#include "TurntablePage.h"

#include "common/Val.h"
#include "common/ui/HelpPage.h"
#include "common/ui/QtLanguage.h"
#include "common/ui/Pictures.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/WindowHelpers.h"
#include "common/ui/WindowPlacement.h"
#include "platform/ProgramStarter.h"
#include "platform/SerialPort.h"

#include <QAction>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace busconf::ui {

namespace {

using common::ui::qs;

// busconf's help page of a language.
std::string helpFileName(int language)
{
    switch (language) {
    case 1: return "busconfV3.html";
    case 2: return "busconfV3_EN.html";
    case 3: return "busconfV3_IT.html";
    case 4: return "busconfV3_FR.html";
    // An unknown language gives an empty name, which openHelpPage() reports as a missing page.
    default: return {};
    }
}

// The start-up window's "Start:"; a blank and the program's name follow.
constexpr int kStartupText = 799;
// The clock shows whole seconds; a redraw four times a second keeps it at most about a quarter of
// a second behind.
constexpr int kClockIntervalMs = 250;
// Text numbers that stopMessage() joins: a title for the box, an opening for a read, a programming
// run or a command, and a closing that says what state the job left behind.
constexpr int kNoAnswerTitle = 794, kNoAnswerReading = 795, kNoAnswerWriting = 796, kNoAnswerAfterRead = 797,
              kNoAnswerAfterWrite = 798, kNoAnswerNothingWritten = 784, kNoAnswerCommand = 781, kNoAnswerAfterCommand = 782;

} // namespace

// Options left empty get their defaults here, so the other methods call message, askYesNo,
// showHelp and ctrlHeld without testing them first. pauseClock alone stays optional and is passed
// on when it is set.
BusconfController::BusconfController(const platform::DataFolder &folder, platform::Clock &clock, Options options,
                                     common::LogSink &log)
    : m_folder(folder), m_clock(clock), m_options(std::move(options)), m_log(log)
{
    if (!m_options.portFactory)
        m_options.portFactory = [] { return std::make_unique<platform::PosixSerialPort>(); };
    if (!m_options.message)
        m_options.message = [this](const QString &title, const QString &text) {
            // The window is looked up when the box opens, not when the lambda is made. loadTexts()
            // can report a problem before buildWindow() has run; the pointer is still null then
            // and the box has no parent.
            QMessageBox::warning(m_window.get(), title, text);
        };
    if (!m_options.askYesNo)
        m_options.askYesNo = [this](const QString &title, const QString &text) {
            return QMessageBox::question(m_window.get(), title, text, QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes;
        };
    if (!m_options.showHelp)
        m_options.showHelp = [](const QString &path) { return common::ui::openHelpPage(path); };
    if (!m_options.ctrlHeld)
        m_options.ctrlHeld = [] { return common::ui::ctrlWithInput(); };
    // The locator is set before start() loads the first text file, so language files are looked up
    // in the data folder.
    m_texts.setFileLocator([this](const std::string &name) { return m_folder.findResource(name); });
    common::ui::chooseLanguageFilesIn(m_texts, m_folder);
    common::ui::setPictureFolder(m_folder);
    m_core = std::make_unique<BusconfCore>(clock, m_folder.path(), m_options.portFactory,
                                           common::ui::primaryScreenRect(), m_log);
    // Reports can reach this object from here on, but the link itself starts in start(), after the
    // connections below have been made.
    m_core->setSink(this);
    if (m_options.pauseClock)
        m_core->worker().setPauseClock(*m_options.pauseClock);
    m_settings = std::make_unique<common::ui::SettingsWindow>(m_core->generalPrefs(), m_texts, *this);

    // A queued connection delivers in the thread this object lives in, whichever thread emits the
    // signal. Widgets must be touched from the GUI thread only, so a direct connection here would
    // break that rule for reports from another thread.
    connect(this, &BusconfController::portStateQueued, this, &BusconfController::showPortState, Qt::QueuedConnection);
    connect(this, &BusconfController::programmingModeQueued, this,
            [this](bool on) { showModeField(on ? ModeField::ModeOn : ModeField::ModeOff); }, Qt::QueuedConnection);
    connect(this, &BusconfController::trackPowerQueued, this, [this](bool on) { showPower(on ? 1 : 0); },
            Qt::QueuedConnection);
    connect(this, &BusconfController::manualRowQueued, this,
            [this](int row, int value) {
                // The window may have been closed, or the row released, between the report and its
                // delivery; such a late value is dropped.
                if (m_steller && m_steller->following(row))
                    m_steller->showRowValue(row, value);
            },
            Qt::QueuedConnection);
    // The answer travels as plain ints, which a queued connection can copy without a registered
    // type, and is put together again here.
    connect(this, &BusconfController::sequenceAnsweredQueued, this,
            [this](int tag, int d0, int d1, int d2, int d3) { showAnswer(SequenceAnswer{tag, {d0, d1, d2, d3}}); },
            Qt::QueuedConnection);
    connect(this, &BusconfController::fieldMarkedQueued, this,
            [this](int field, int index, bool on) { markPageField(MarkedField(field), index, on); },
            Qt::QueuedConnection);
    connect(this, &BusconfController::sequenceFinishedQueued, this,
            [this](bool cancelled) {
                // Takes away the waiting or confirmation text that programModule() and
                // showAnswer() put up for a bit pattern.
                if (m_sequenceType == BitPatternModule)
                    m_window->modulePanel()->setPatternStatus(QString(), Qt::black);
                setModuleBusy(false);
                // A read that did not run through (cancelled, stopped for lack of answers, or
                // refused at the module's version) gives back every field it cleared and did
                // not read.
                if (m_readRunning && (cancelled || m_readRefused))
                    m_window->modulePanel()->restoreUnreadFields();
                // This comes after the restore above, which still needs the contents the fields
                // had before the read.
                m_window->modulePanel()->forgetFieldsBeforeRead();
                pageSequenceFinished(cancelled);
            },
            Qt::QueuedConnection);
    // The station stopped answering: the message names the job and the register; the finish
    // that follows gives a read's unread fields back and marks it as partial.
    connect(this, &BusconfController::sequenceStoppedQueued, this,
            [this](int job, int reg, bool valueWritten) {
                m_options.message(t(kNoAnswerTitle), stopMessage(SequenceJob(job), reg, valueWritten));
            },
            Qt::QueuedConnection);
    connect(this, &BusconfController::turntablePositionQueued, this,
            [this](int position) {
                m_window->modulePanel()->turntablePage()->positionDisplay()->setText(QString::number(position));
            },
            Qt::QueuedConnection);
}

// The link is stopped before the sink is removed, so no report runs into a controller that is
// being destroyed. The manual window is created without naming a parent and is therefore deleted
// here by hand.
BusconfController::~BusconfController()
{
    m_core->stopLink();
    m_core->setSink(nullptr);
    if (m_settings)
        m_settings->disconnect(this);
    if (m_steller)
        delete m_steller.data();
}

QString BusconfController::t(int n) const
{
    return qs(m_texts.uiText(n));
}

QString BusconfController::saveFailure(const common::WriteResult &failed) const
{
    return qs(common::saveFailureText(failed, m_texts, common::kSaveTextBaseBusconf));
}

// Runs at the start and again on a language switch. Qt's own texts follow the language that is
// current after the load. Messages from the load go to the user; a damage text goes to the log as
// well.
void BusconfController::loadTexts()
{
    const auto report = m_texts.LoadLanguageFile(m_log);
    common::ui::useQtLanguage(m_texts.currentLanguage());
    for (const auto &m : report.messages)
        m_options.message(QString::fromLatin1(common::kLanguageErrorTitle), qs(m));
    const QString damaged = common::ui::languageDamageMessage(m_texts, report);
    if (!damaged.isEmpty()) {
        m_log.log(damaged.toStdString());
        m_options.message(QStringLiteral("KALVORA"), damaged);
    }
}

void BusconfController::reportBusLineClashes()
{
    QStringList lines;
    for (const std::string &line : buslink::busLineClashTexts(
             m_core->generalPrefs(), [this](int n) { return m_texts.uiText(n); }, buslink::kClashTextBaseBusconf)) {
        m_log.log(line);
        lines << qs(line);
    }
    // The clashes share one box, one to a line, and without a clash no box opens.
    if (!lines.isEmpty())
        m_options.message(QStringLiteral("KALVORA"), lines.join(QLatin1Char('\n')));
}

// The order matters. The start-up window needs the texts, switchLanguage() needs the built window,
// and the link starts last because its reports write into the status bar. The language comes from
// the preferences, so they are loaded before the switch.
void BusconfController::start()
{
    loadTexts();
    // A QPointer turns null if the start-up window is deleted in the meantime, so the close at the
    // end does not touch a dead object.
    QPointer<QWidget> startup = common::ui::ShowStartupVersionWindow(t(kStartupText) + QLatin1Char(' ') + t(text::ProgramName));
    m_core->loadPreferences();
    buildWindow();
    // With showWait false the call goes through even when this language is already current. That
    // is needed, because this first call also fills in the texts and shows the main window.
    switchLanguage(m_core->prefs().language, false);
    reportBusLineClashes();
    m_core->startLink();
    refreshBusLines();
    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this, &BusconfController::showClock);
    m_clockTimer->start(kClockIntervalMs);
    showClock();
    if (m_core->prefs().stellerOpen)
        toggleStellerWindow();
    if (startup)
        startup->close();
}

void BusconfController::buildWindow()
{
    m_window = std::make_unique<BusconfWindow>(m_texts);
    BusconfWindow *w = m_window.get();
    // The window opens centred on the screen, at the size its pages need.
    w->resize(w->size().expandedTo(w->sizeHint()));
    const common::ScreenRect screen = common::ui::primaryScreenRect();
    w->move(screen.x + (screen.width - w->width()) / 2, screen.y + (screen.height - w->height()) / 2);
    connect(w->settingsAction, &QAction::triggered, this, [this] { toggleSettings(nullptr); });
    connect(w->settingsButton(), &QPushButton::clicked, this, [this] { toggleSettings(m_window.get()); });
    // Languages are numbered from 1 and the actions from 0, so the first action selects language
    // 1.
    for (size_t i = 0; i < w->languageActions.size(); ++i)
        connect(w->languageActions[i], &QAction::triggered, this, [this, i] { switchLanguage(int(i) + 1, true); });
    connect(w->quitAction, &QAction::triggered, this, &BusconfController::requestQuit);
    // The button and the menu entry differ: the button cancels a running module job, while the
    // menu entry asks to quit.
    connect(w->quitButton(), &QPushButton::clicked, this, &BusconfController::quitOrCancel);
    connect(w->readButton(), &QPushButton::clicked, this, &BusconfController::readModule);
    connect(w->programButton(), &QPushButton::clicked, this, &BusconfController::programModule);
    connect(w->clearButton(), &QPushButton::clicked, this, &BusconfController::clearModulePage);
    connect(w->defaultsButton(), &QPushButton::clicked, this, &BusconfController::setModuleDefaults);
    connect(w->modulePanel(), &ModulePanel::shownTypeChanged, this, &BusconfController::SetBitPatternButtons);
    connectPages();
    connect(w->modulePanel(), &ModulePanel::addressFieldEdited, this,
            [this](QLineEdit *field) { CheckAddressField(field); });
    connect(w, &BusconfWindow::closeRequested, this, &BusconfController::requestQuit);
    connect(w->manualWindowAction, &QAction::triggered, this, &BusconfController::toggleStellerWindow);
    connect(w->helpAction, &QAction::triggered, this, &BusconfController::openProgramHelp);
    connect(w->savePrefsAction, &QAction::triggered, this, &BusconfController::savePreferences);
    connect(w, &BusconfWindow::busLineChosen, this, &BusconfController::switchBusLine);
    connect(w, &BusconfWindow::powerFieldClicked, this, [this] { m_core->switchTrackPowerOff(); });
}

// Picking the current language again does nothing, and a language that m_texts refuses leaves the
// window as it is. Otherwise the texts are loaded anew and the windows, the status bar and the bus
// lines are redrawn from them.
void BusconfController::switchLanguage(int language, bool showWait)
{
    if (showWait && language == m_texts.currentLanguage())
        return;
    if (!m_texts.setCurrentLanguage(language))
        return;
    loadTexts();
    // The language is read back from m_texts after the load, so the preferences hold what is
    // really in use.
    m_core->prefs().language = m_texts.currentLanguage();
    QWidget *wait = nullptr;
    if (showWait) {
        wait = new QWidget(m_window.get(), Qt::Dialog);
        // The wait window deletes itself when it closes, so the pointer must not be used after the
        // close() at the end.
        wait->setAttribute(Qt::WA_DeleteOnClose);
        wait->setWindowTitle(t(text::WaitTitle));
        auto *label = new QLabel(t(text::LanguageWait), wait);
        label->setAlignment(Qt::AlignCenter);
        (new QVBoxLayout(wait))->addWidget(label);
        wait->resize(200, 40);
        wait->show();
        // Lets the wait window appear now; the work below runs without returning to the event
        // loop.
        QCoreApplication::processEvents();
    }
    m_window->retranslate(m_texts.currentLanguage());
    if (m_steller)
        m_steller->retranslate();
    // The status fields still hold texts of the previous language, so they are built again from
    // the remembered states.
    redrawStatus();
    refreshBusLines();
    m_window->show();
    if (wait)
        wait->close();
}

// ---------------------------------------------------------------- status bar

void BusconfController::showPortState(int port, int state)
{
    // Port and state are kept so that redrawStatus() can show them again in another language.
    m_shownPort = port;
    m_shownPortState = state;
    const QString com = QStringLiteral("Com %1").arg(port);
    switch (state) {
    // A port that failed or stays silent also takes over the mode field. The open and answering
    // states leave that field as it was.
    case buslink::PortOpenFailed:
        m_window->setPortStatus(com + t(text::PortOpenFailed), Lamp::Red);
        showModeField(ModeField::LinkFailed);
        break;
    case buslink::PortNoAnswer:
        m_window->setPortStatus(com + t(text::PortNoAnswer), Lamp::Blue);
        showModeField(ModeField::LinkNoAnswer);
        break;
    case buslink::PortOpen:
        m_window->setPortStatus(com + t(text::PortOpen), Lamp::Yellow);
        break;
    case buslink::PortAnswering:
        m_window->setPortStatus(t(text::PortAnswering), Lamp::Green);
        break;
    default:
        break;
    }
}

void BusconfController::showModeField(ModeField field)
{
    m_modeField = field;
    switch (field) {
    case ModeField::LinkFailed: m_window->setModeStatus(t(text::LinkOpenFailed), Lamp::Red); break;
    case ModeField::LinkNoAnswer: m_window->setModeStatus(t(text::LinkNoAnswer), Lamp::Red); break;
    case ModeField::ModeOn: m_window->setModeStatus(t(text::ModeOn), Lamp::Green); break;
    case ModeField::ModeOff: m_window->setModeStatus(t(text::ModeOff), Lamp::Red); break;
    case ModeField::Empty: m_window->setModeStatus(QString(), Lamp::None); break;
    }
}

// 1 is on and 0 is off. A negative value means that nothing has been reported yet: it is
// remembered, but the field is left alone.
void BusconfController::showPower(int power)
{
    m_shownPower = power;
    if (power >= 0)
        m_window->setPowerStatus(t(power ? text::PowerOn : text::PowerOff));
}

void BusconfController::redrawStatus()
{
    // The mode is saved first because showPortState() can overwrite it. With a silent port and a
    // later ModeOn, the redraw would otherwise end with LinkNoAnswer in the mode field; the saved
    // value puts ModeOn back.
    const ModeField mode = m_modeField;
    if (m_shownPortState >= 0)
        showPortState(m_shownPort, m_shownPortState);
    showModeField(mode);
    showPower(m_shownPower);
}

void BusconfController::showClock()
{
    m_window->setClockText(QStringLiteral(" ") + QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy  hh:mm:ss")));
}

void BusconfController::refreshBusLines()
{
    std::array<bool, 9> enabled{};
    std::array<int, 9> ports{};
    // Bus lines are numbered 0 to 8, and the arrays use the same index.
    for (int line = 0; line < 9; ++line) {
        enabled[size_t(line)] = m_core->lineEnabled(line);
        ports[size_t(line)] = m_core->generalPrefs().busLineMap[size_t(line)].comPort;
    }
    m_window->showBusLines(m_core->currentLine(), enabled, ports);
}

// ---------------------------------------------------------------- commands

void BusconfController::switchBusLine(int line)
{
    // When the core refuses the line, the redraw puts the selection back to the line still in use.
    if (!m_core->switchBusLine(line)) {
        refreshBusLines();
        return;
    }
    // The manual window moves to the new line and its rows stop following, since their values
    // belonged to the previous line. The user has to switch following on again.
    if (m_steller) {
        m_steller->setBusLine(line);
        releaseFollowBoxes();
    }
    refreshBusLines();
}

void BusconfController::openProgramHelp()
{
    openHelpPage(helpFileName(m_texts.currentLanguage()));
}

void BusconfController::openHelp()
{
    openHelpPage(common::settingsHelpFileName(m_texts.currentLanguage()));
}

// An empty name and a page that is not found end in the same message, which names the path under
// Help.
void BusconfController::openHelpPage(const std::string &name)
{
    const std::string path = name.empty() ? std::string() : m_folder.findResource("Help/" + name);
    if (path.empty()) {
        m_options.message(QString::fromLatin1(common::kLanguageErrorTitle), qs("Help/" + name));
        return;
    }
    // Without a program that shows it, the user is told where the page is.
    if (!m_options.showHelp(qs(path)))
        m_options.message(QString::fromLatin1(common::kLanguageErrorTitle), t(780) + QLatin1Char('\n') + qs(path));
}

void BusconfController::savePreferences()
{
    BusconfPreferences &p = m_core->prefs();
    // The position is taken from the window only while it is open. For a closed one the
    // preferences keep what stellerClosedByUser() stored.
    p.stellerOpen = m_steller != nullptr;
    if (m_steller) {
        p.stellerX = m_steller->pos().x();
        p.stellerY = m_steller->pos().y();
    }
    const common::WriteResult saved = m_core->saveBusconfPreferences();
    // A failed save goes to the log without a box, so it does not hold up finish(), which also
    // comes through here.
    if (!saved.ok)
        m_log.log(saved.error);
}

// A refused text is removed and the field gets the focus back, so the user can type a new address
// straight away.
bool BusconfController::CheckAddressField(QLineEdit *field)
{
    if (sxAddressFieldAccepted(field->text().toStdString()))
        return true;
    m_options.message(t(text::AddressTitle), t(text::AddressRange) + QStringLiteral("\n\n") + t(text::AddressHint));
    field->clear();
    field->setFocus();
    return false;
}

bool BusconfController::CheckProgrammingMode()
{
    if (m_core->worker().programmingMode())
        return true;
    m_options.message(t(text::ProgrammingModeTitle), t(text::NotInProgrammingMode));
    return false;
}

void BusconfController::requestQuit()
{
    // Once finish() has begun, a further close request asks nothing.
    if (m_ended)
        return;
    if (!m_options.askYesNo(t(text::QuitTitle), t(text::QuitQuestion)))
        return;
    finish(m_options.startHubMenu);
}

// Ends the program without the question and without starting the hub menu.
void BusconfController::endSession()
{
    finish(false);
}

void BusconfController::finish(bool startHubMenu)
{
    if (m_ended)
        return;
    // Set before anything is closed, so a second call made while the windows close returns at
    // once.
    m_ended = true;
    m_core->stopLink();
    if (m_clockTimer)
        m_clockTimer->stop();
    // Has to run before the manual window closes: closing it clears m_steller, and the window
    // would then be saved as not open and its last position would be missed.
    savePreferences();
    if (m_steller)
        m_steller->closeQuietly();
    m_settings->close();
    if (m_window) {
        m_window->setProperty("kvClosing", true);
        m_window->close();
    }
    // The hub menu is started only if the caller asked for it, and not while the user's session is
    // ending.
    if (startHubMenu && !common::ui::sessionEnding()) {
        platform::startMainMenu(m_options.hubMenuPath, m_clock.nowMs(), m_folder.path(), m_log);
    }
    Q_EMIT finished();
}

// ---------------------------------------------------------------- module operations

void BusconfController::quitOrCancel()
{
    // During a module job this button carries the cancel label. Cancelling just tells the worker;
    // the controls come back when the finish of the sequence is reported.
    if (m_moduleBusy)
        m_core->worker().cancelSequence();
    else
        requestQuit();
}

// The quit button is left out of the disabled controls because it becomes the cancel button. Bus
// lines come back only if they are enabled in the core.
void BusconfController::setModuleBusy(bool busy)
{
    m_moduleBusy = busy;
    BusconfWindow *w = m_window.get();
    for (QWidget *g : {static_cast<QWidget *>(w->readButton()), static_cast<QWidget *>(w->programButton()),
                       static_cast<QWidget *>(w->clearButton()), static_cast<QWidget *>(w->settingsButton()),
                       static_cast<QWidget *>(w->modulePanel())})
        g->setEnabled(!busy);
    w->settingsAction->setEnabled(!busy);
    for (int line = 0; line < 9; ++line)
        w->busLineOption(line)->setEnabled(!busy && m_core->lineEnabled(line));
    w->quitButton()->setText(t(busy ? text::CancelLabel : text::QuitLabel));
    // Must stay last: the loop above also enables the read button on the bit-pattern page, and
    // this call takes that back. It sets the defaults button too, which the loop does not touch.
    SetBitPatternButtons();
}

void BusconfController::SetBitPatternButtons()
{
    // The bit-pattern page reads nothing and has no defaults.
    const bool usable = !m_moduleBusy && m_window->modulePanel()->currentType() != BitPatternModule;
    m_window->readButton()->setEnabled(usable);
    m_window->defaultsButton()->setEnabled(usable);
}

void BusconfController::readModule()
{
    if (m_moduleBusy || !CheckProgrammingMode())
        return;
    const ModuleType type = m_window->modulePanel()->currentType();
    if (!m_options.askYesNo(t(text::ReadTitle), t(text::ReadQuestion)))
        return;
    // The page is emptied before the job starts, so what appears afterwards comes from the module.
    // If the read is cancelled or refused, the finish handler restores the fields that were not
    // read.
    m_window->modulePanel()->clearPageForRead(type);
    // Set before the start, because showAnswer() uses it to choose where an answer goes.
    m_sequenceType = type;
    ModuleSequence sequence;
    // These three types build their sequences in their own page code and run with PageOp::Read,
    // which sends their answers to showPageAnswer().
    if (type == ChannelModule || type == SliderModule || type == TurntableModule) {
        if (pageReadSequence(type, sequence)) {
            // Taken before the start, so the fields belonging to an answer are known when the
            // first one arrives.
            m_readAnswerFields = sequence.answerFields();
            m_readRunning = startModuleSequence(SequenceJob::Read, PageOp::Read, sequence);
        }
        return;
    }
    if (type == AddressModule)
        sequence = address_module::readSequence();
    else if (type == RangeModule)
        sequence = range_module::readSequence(m_window->modulePanel()->rangeHardwareA());
    else if (type == TimerModule)
        sequence = timer_module::readSequence();
    else if (type == FunctionModule)
        sequence = function_module::readSequence();
    else if (type == FourRegisterModule)
        sequence = four_register::readSequence();
    else
        return;   // the bit pattern is not read
    m_readAnswerFields = sequence.answerFields();
    // m_readRunning takes the result of the start. While it is set, showAnswer() marks fields as
    // read and the finish handler may restore the others.
    m_readRunning = startModuleSequence(SequenceJob::Read, PageOp::None, sequence);
}

void BusconfController::programModule()
{
    if (m_moduleBusy)
        return;
    const ModuleType type = m_window->modulePanel()->currentType();
    // A bit pattern may be sent without programming mode; the other types need it.
    if (type != BitPatternModule && !CheckProgrammingMode())
        return;
    if (!m_options.askYesNo(t(text::ProgramTitle), t(text::ProgramQuestion)))
        return;
    ModulePanel *panel = m_window->modulePanel();
    ModuleSequence sequence;
    if (type == ChannelModule || type == SliderModule || type == TurntableModule) {
        m_sequenceType = type;
        // When the page code returns false, no job starts.
        if (pageProgramSequence(type, sequence))
            startModuleSequence(SequenceJob::Program, PageOp::Program, sequence);
        return;
    }
    if (type == AddressModule) {
        sequence = address_module::programSequence(panel->addressModuleField()->text().toStdString());
    } else if (type == RangeModule) {
        range_module::ProgramInput in;
        in.address = panel->rangeField(0)->text().toStdString();
        in.scaled = panel->rangeField(1)->text().toStdString();
        in.small = panel->rangeField(2)->text().toStdString();
        in.hardwareA = panel->rangeHardwareA();
        in.secondChosen = panel->rangeSecondChosen();
        in.thirdSecond = panel->rangeThirdSecond();
        range_module::ProgramPlan plan = range_module::programPlan(in);
        // A text number of 0 means no refusal. The checks run in the order the user meets them:
        // first the refusal that stops the run, then the question about the second range, and last
        // the refusal for the small value.
        if (plan.refusalText) {
            m_options.message(QString::fromLatin1(common::kLanguageErrorTitle), t(plan.refusalText));
            return;
        }
        if (plan.askSecond && !m_options.askYesNo(t(text::RangeSecondTitle), t(text::RangeSecondQuestion)))
            return;
        if (plan.smallRefusalText) {
            m_options.message(QString::fromLatin1(common::kLanguageErrorTitle), t(plan.smallRefusalText));
            return;
        }
        sequence = plan.sequence;
    } else if (type == TimerModule) {
        timer_module::ProgramPlan plan = timer_module::programPlan(panel->timerPage()->fields());
        // A negative channel means that the times were accepted. Otherwise the focus goes to the
        // time field of the refused channel.
        if (plan.refusedChannel >= 0) {
            m_options.message(QString::fromLatin1(common::kLanguageErrorTitle), t(timer_module::kTimeRefusalText));
            panel->timerPage()->timeField(plan.refusedChannel)->setFocus();
            return;
        }
        sequence = plan.sequence;
    } else if (type == FunctionModule) {
        sequence = function_module::programSequence(panel->functionPage()->fields());
    } else if (type == FourRegisterModule) {
        sequence = four_register::programSequence(panel->fourRegisterFields());
    } else if (type == BitPatternModule) {
        const std::string address = panel->bitPatternField()->text().toStdString();
        // This check returns the finished text rather than a text number, and an empty text means
        // accepted.
        const std::string refusal = bit_pattern::check(address, panel->bitPattern());
        if (!refusal.empty()) {
            m_options.message(t(text::ProgramTitle), qs(refusal));
            panel->bitPatternField()->setFocus();
            return;
        }
        sequence = bit_pattern::programSequence(address, panel->bitPattern());
        // Stays until the confirmation replaces it or the end of the sequence clears it.
        panel->setPatternStatus(QString::fromUtf8(bit_pattern::kWaiting), Qt::black);
    } else {
        return;
    }
    // Reached only after the refusals above, so a refused run leaves the type of the previous job
    // in place.
    m_sequenceType = type;
    startModuleSequence(SequenceJob::Program, PageOp::None, sequence);
}

QString BusconfController::stopMessage(SequenceJob job, int reg, bool valueWritten) const
{
    // A read stays a read and a programming run a programming run at whichever step it
    // stopped; a live command, or a run that named no register, says only that it stopped.
    const QString registerNamed = QString::number(reg) + QStringLiteral(".\n");
    switch (job) {
    // A read that stops at register 12 gives the reading text, then "12." and a line break, then
    // the closing text for a read.
    case SequenceJob::Read:
        return t(kNoAnswerReading) + registerNamed + t(kNoAnswerAfterRead);
    case SequenceJob::Program: {
        // Partly programmed only when a value reached the module; else the module is as it was.
        const QString after = t(valueWritten ? kNoAnswerAfterWrite : kNoAnswerNothingWritten);
        // A register of 0 or less was not named, so the general command text opens the message
        // instead.
        if (reg > 0)
            return t(kNoAnswerWriting) + registerNamed + after;
        return t(kNoAnswerCommand) + QLatin1Char('\n') + after;
    }
    case SequenceJob::Command:
        break;
    }
    return t(kNoAnswerCommand) + QLatin1Char('\n') + t(kNoAnswerAfterCommand);
}

// An answer is no more than a tag and four values, so the place to show it follows from the
// current job. A tag that fits none of the branches changes no text on the page.
void BusconfController::showAnswer(const SequenceAnswer &answer)
{
    ModulePanel *panel = m_window->modulePanel();
    // The fields of the register that answered are read now, whatever the answer shows.
    if (m_readRunning)
        panel->markFieldsRead(answeredWidgets(answer.tag));
    // Channel, slider and turntable jobs run with a PageOp and go to the page code. The other
    // types start with PageOp::None and are told apart by m_sequenceType.
    if (m_pageOp != PageOp::None)
        showPageAnswer(answer);
    else if (m_sequenceType == AddressModule && answer.tag == address_module::kAnswerTag)
        panel->addressModuleField()->setText(qs(address_module::shownAddress(answer)));
    else if (m_sequenceType == RangeModule)
        showRangeAnswer(answer);
    else if (m_sequenceType == TimerModule)
        showTimerAnswer(answer);
    else if (m_sequenceType == FunctionModule)
        showFunctionAnswer(answer);
    else if (m_sequenceType == FourRegisterModule && answer.tag == four_register::kAnswerTag)
        panel->showFourRegisterFields(four_register::fromAnswer(answer));
    else if (m_sequenceType == BitPatternModule && answer.tag == bit_pattern::kConfirmTag)
        panel->setPatternStatus(QString::fromUtf8(answer.d[0] ? bit_pattern::kConfirmed : bit_pattern::kNotConfirmed),
                                answer.d[0] ? QColor(0, 0, 255) : QColor(255, 0, 0));
}

// The page's present fields are taken as the base and shown again after the answer has changed its
// part, so fields the answer does not cover keep their contents.
void BusconfController::showTimerAnswer(const SequenceAnswer &answer)
{
    TimerPage *page = m_window->modulePanel()->timerPage();
    timer_module::Fields fields = page->fields();
    timer_module::showAnswer(answer, fields);
    page->showFields(fields);
}

// Works like showTimerAnswer(): fields of other registers are read from the page and written back
// unchanged.
void BusconfController::showFunctionAnswer(const SequenceAnswer &answer)
{
    FunctionPage *page = m_window->modulePanel()->functionPage();
    function_module::Fields fields = page->fields();
    function_module::showAnswer(answer, fields);
    page->showFields(fields);
}

void BusconfController::showRangeAnswer(const SequenceAnswer &answer)
{
    using namespace range_module;
    ModulePanel *panel = m_window->modulePanel();
    const int d1 = answer.d[1];
    switch (answer.tag) {
    // Shown with three digits, so 7 becomes 007.
    case AddressTag: panel->rangeField(0)->setText(qs(common::zeroPadded(d1, 3))); break;
    case ValueTag:
        panel->rangeField(1)->setText(qs(scaledText(d1, panel->rangeHardwareA())));
        // With hardware A the same value also holds the two choices. Bit 6 decides the third one:
        // 64 sets it, 63 does not.
        if (panel->rangeHardwareA()) {
            panel->setRangeSecond(secondPairFrom(d1));
            panel->setRangeThird((d1 >> 6) & 1);
        }
        break;
    // Only the low three bits count, so 13 is shown as 5.
    case SmallTag: panel->rangeField(2)->setText(QString::number(d1 % 8)); break;
    // A version comes in two answers. The first half waits in m_rangeVersionX until the second
    // arrives, and both versions share that field, so a pair must be complete before the next one
    // begins.
    case Version1X: m_rangeVersionX = d1; break;
    case Version1Y: panel->rangeVersion(0)->setText(qs(versionText(m_rangeVersionX, d1))); break;
    case Version2X: m_rangeVersionX = d1; break;
    case Version2Y: panel->rangeVersion(1)->setText(qs(versionText(m_rangeVersionX, d1))); break;
    default: break;
    }
}

void BusconfController::clearModulePage()
{
    // The question is not asked while a job runs, because the busy test comes first.
    if (m_moduleBusy || !m_options.askYesNo(t(text::ClearTitle), t(text::ClearQuestion)))
        return;
    m_window->modulePanel()->clearPage(m_window->modulePanel()->currentType());
}

void BusconfController::setModuleDefaults()
{
    if (m_moduleBusy || !m_options.askYesNo(t(text::DefaultsTitle), t(text::DefaultsQuestion)))
        return;
    m_window->modulePanel()->setDefaults(m_window->modulePanel()->currentType());
}

// ---------------------------------------------------------------- settings dialog

void BusconfController::toggleSettings(QWidget *owner)
{
    common::ui::SettingsDialog *dialog = m_settings->OpenSettingsDialog(owner, m_options.ctrlHeld());
    // Without an open dialog there are no pages to set up.
    if (!dialog)
        return;
    // busconf sets up only the bus lines and the COM ports.
    QTabWidget *pages = dialog->pages();
    // Pages are hidden rather than removed, so the page numbers of SettingsDialog still fit when
    // the current page is chosen below.
    for (int i = 0; i < pages->count(); ++i)
        pages->setTabVisible(i, i == common::ui::SettingsDialog::BusLinePage
                                    || i == common::ui::SettingsDialog::ComPortPage);
    pages->setCurrentIndex(common::ui::SettingsDialog::BusLinePage);
}

common::ui::SettingsContext BusconfController::settingsContext()
{
    common::ui::SettingsContext c;
    common::ui::LoadSetupTextsSaying(m_texts, m_options.message, m_log);
    // The ports are probed each time the context is built, so the dialog works with the ports
    // present now.
    c.portPresent = m_core->probePorts();
    for (const auto &type : buslink::interfaceTypes())
        c.interfaces.push_back({type.name, type.bauds});
    return c;
}

std::vector<common::SettingsProblem> BusconfController::applySettings(const common::SettingsForm &form)
{
    // Bus lines the link cannot serve are refused as in every program's settings dialog.
    if (auto problems = buslink::busLineProblems(form); !problems.empty())
        return problems;
    // The form goes into the preferences first, and the core then applies and saves them. A failed
    // save is shown to the user, but the list returned is still empty, because the settings have
    // already been taken over.
    common::commitPortSettings(form, m_core->generalPrefs());
    const common::WriteResult saved = m_core->applyPortSettings();
    if (!saved.ok)
        m_options.message(QString::fromLatin1(common::kLanguageErrorTitle), saveFailure(saved));
    refreshBusLines();
    return {};
}

void BusconfController::colourChanged(int, int32_t)
{
    // busconf shows no diagram; its settings dialog has no colour page.
}

void BusconfController::drawTrackLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour)
{
    // The colour holds red in its lowest byte, then green, then blue: 0x0000FF is pure red and
    // 0xFF0000 pure blue.
    p.setPen(QPen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF), width));
    p.drawLine(x1, y1, x2, y2);
}

QString BusconfController::chooseLayoutFile(bool, const QString &)
{
    return QString();   // busconf's dialog has no auto-load page
}

// ---------------------------------------------------------------- manual SX-address window

void BusconfController::toggleStellerWindow()
{
    // An open window is closed instead. Its closing handler clears m_steller, so the next call
    // builds a new one from the stored addresses and position.
    if (m_steller) {
        m_steller->closeQuietly();
        return;
    }
    auto *w = new StellerWindow(m_texts);
    m_steller = w;
    const BusconfPreferences &p = m_core->prefs();
    // Rows count from 1 and the stored addresses from 0.
    for (int row = 1; row <= StellerWindow::kRows; ++row)
        w->setRowAddress(row, p.stellerAddresses[size_t(row - 1)]);
    w->setBusLine(m_core->currentLine());
    w->move(p.stellerX, p.stellerY);
    connect(w, &StellerWindow::addressChosen, this, &BusconfController::stellerAddressChosen);
    connect(w, &StellerWindow::followClicked, this, &BusconfController::stellerFollowClicked);
    // On writes 255, which sets all eight bits, and off writes 0.
    connect(w, &StellerWindow::onClicked, this, [this](int row) { stellerWrite(row, 255); });
    connect(w, &StellerWindow::offClicked, this, [this](int row) { stellerWrite(row, 0); });
    connect(w, &StellerWindow::bitClicked, this, &BusconfController::stellerBitClicked);
    connect(w, &StellerWindow::closedByUser, this, &BusconfController::stellerClosedByUser);
    connect(w, &StellerWindow::closing, this, [this] {
        // The pointer is cleared as soon as the window closes, not when the object is destroyed.
        // Releasing the rows then keeps the worker from following addresses for a window that is
        // gone.
        m_steller.clear();
        for (int row = 1; row <= StellerWindow::kRows; ++row)
            m_core->worker().manualRows().set(row, false, -1);
    });
    w->show();
}

// The position is stored at this point because savePreferences() can ask the window for it only
// while m_steller is set.
void BusconfController::stellerClosedByUser(QPoint position)
{
    m_core->prefs().stellerX = position.x();
    m_core->prefs().stellerY = position.y();
}

// Clears the follow box of a row and the worker's entry for it together, so the two stay in step;
// -1 stands for no address. Callers must make sure that the manual window exists.
void BusconfController::releaseFollowBoxes()
{
    for (int row = 1; row <= StellerWindow::kRows; ++row) {
        m_steller->setFollowing(row, false);
        m_core->worker().manualRows().set(row, false, -1);
    }
}

// A newly chosen address is not followed by itself. The row is released, and the user has to click
// follow before values are shown or writes accepted for it.
void BusconfController::stellerAddressChosen(int row)
{
    m_steller->setFollowing(row, false);
    m_core->worker().manualRows().set(row, false, -1);
}

void BusconfController::stellerFollowClicked(int row)
{
    const int address = m_steller->rowAddress(row);
    const bool following = m_steller->following(row);
    // A negative address means that none is chosen; the preferences then keep the one they had.
    if (address >= 0)
        m_core->prefs().stellerAddresses[size_t(row - 1)] = int16_t(address);
    m_core->worker().manualRows().set(row, following, address);
    // Shows the value the link holds now, so the row does not wait for the next report.
    if (following && address >= 0)
        m_steller->showRowValue(row, m_core->link().currentValue(address));
}

void BusconfController::stellerBitClicked(int row, int bit, bool pressed)
{
    const int address = m_steller->rowAddress(row);
    // The write covers the whole address, so manualBitValue() works out a full value from the one
    // bit clicked. Without an address the 0 is a mere placeholder.
    const int value = address >= 0 ? m_core->manualBitValue(address, bit, pressed) : 0;
    if (!stellerWrite(row, value))
        m_steller->bitButton(row, bit)->setChecked(!pressed);   // nothing written: the bit stays as it was
}

// Returns true only when the write was queued, which stellerBitClicked() uses to decide whether to
// flip the button back. Programming mode is the one refusal that shows a message; a row that is
// not following or has no address is passed over silently.
bool BusconfController::stellerWrite(int row, int value)
{
    switch (m_core->writeManualRow(m_steller->following(row), m_steller->rowAddress(row), value)) {
    case ManualWrite::Queued:
        return true;
    case ManualWrite::ProgrammingMode:
        m_options.message(t(text::ManualTitle), t(text::ManualRefused));
        return false;
    case ManualWrite::NotFollowing:
    case ManualWrite::NoAddress:
        return false;
    }
    // Reached only by a value outside the cases above, and counted as nothing written.
    return false;
}

} // namespace busconf::ui
