// The channel, slider and turntable pages of the controller: reading and programming them,
// their files and their live commands.
#include "BusconfController.h"
#include "common/ui/LanguageFile.h"
#include "common/ui/QtStrings.h"

#include "BusconfTexts.h"
#include "ChannelPage.h"
#include "FunctionPage.h"
#include "PageFields.h"
#include "SliderPage.h"
#include "TimerPage.h"
#include "TurntablePage.h"

#include "common/TextLines.h"
#include "common/ui/FileDialog.h"
#include "common/Val.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace busconf::ui {

using channel_module::PairedTable;
using channel_module::SplitTables;

namespace {

using common::ui::qs;

// The page fields reach the module functions as std::string, and toStdString gives them in UTF-8.
std::string str(const QLineEdit *field)
{
    return field->text().toStdString();
}

// Text numbers of the pages' messages and requesters.
constexpr int kVersionTitle = 338, kSplitVersionText = 339, kPairedVersionText = 340;
constexpr int kStepTitle = 545;
constexpr int kSettingsLoadTitle = 533, kSettingsSaveTitle = 536, kTurntableFile = 551, kTurntableFilter = 552;
constexpr int kStepFile = 792, kStepFilter = 537, kPatternFile = 534, kPatternFilter = 535;
constexpr int kChannelLoadTitle = 553, kSplitFile = 554, kPairedFile = 572, kChannelFilter = 555;
constexpr int kMarkerTitle = 556, kMarkerText = 557, kChannelSaveTitle = 558;
constexpr int kReplaceTitle = 559, kReplaceBefore = 560, kReplaceAfter = 561;
// The failure message is put together as first part, path, second part, so the two texts only make
// sense as a pair.
constexpr int kOpenFailedBefore = 524, kOpenFailedAfter = 525;
constexpr int kSliderSaveTitle = 506, kSliderFile = 507, kSliderSaveProgress = 508, kSliderShowTitle = 509;
constexpr int kSliderFilter = 510, kSliderViewTitle = 511, kSliderProgramTitle = 526;
constexpr int kLiveTitle = 527, kLiveText = 528;
constexpr int kInfoTitle = 635, kInfoFirst = 636, kInfoSecond = 637, kInfoRegister = 28;
constexpr int kSaveFailedTitle = 793;
// Indexed by the distance of a function button from Function1, so the order here has to follow the
// order of the buttons: Function8 is the fourth, index 3, and sends 8.
constexpr int kFunctionCodes[5] = {1, 2, 4, 8, 128};

} // namespace

// Gives the chosen path for loading or saving; title, defaultName and filter are text numbers,
// looked up in the current language here. Callers take an empty result as "nothing chosen" and
// stop without a message.
QString BusconfController::chooseFile(bool save, int title, int defaultName, int filter)
{
    // The requesters start in the folder busconf was started in.
    const QString start = QDir::currentPath() + QLatin1Char('/') + t(defaultName);
    // A requester set in the options takes the place of the dialog and gets the same title, start
    // path and filter.
    if (m_options.chooseFile)
        return m_options.chooseFile(save, t(title), start, t(filter));
    return common::ui::chooseFileName(m_window.get(), save, t(title), start, t(filter), m_texts.currentLanguage());
}

// Ties the signals of the three pages to their handlers. Each call adds another set of
// connections, so a second call would run every handler twice for one click.
void BusconfController::connectPages()
{
    ModulePanel *panel = m_window->modulePanel();
    ChannelPage *channel = panel->channelPage();
    connect(channel, &ChannelPage::saveRequested, this, &BusconfController::saveChannelSettings);
    connect(channel, &ChannelPage::loadRequested, this, &BusconfController::loadChannelSettings);
    // Choosing the information item does nothing unless Ctrl is held at that moment.
    connect(channel, &ChannelPage::informationItemChosen, this, [this] {
        if (m_options.ctrlHeld())
            showModuleInfoDialog();
    });
    TurntablePage *turntable = panel->turntablePage();
    connect(turntable, &TurntablePage::buttonClicked, this, &BusconfController::turntableButton);
    connect(turntable, &TurntablePage::stepEdited, this, &BusconfController::checkTrackSteps);
    connect(turntable, &TurntablePage::positionClicked, this, &BusconfController::driveTurntable);
    // Whether the position is read out depends on the shown tab and the shown module type, so a
    // change of either one decides it anew.
    connect(turntable->variants(), &QTabWidget::currentChanged, this, &BusconfController::updateTurntableReadout);
    connect(panel, &ModulePanel::shownTypeChanged, this, &BusconfController::updateTurntableReadout);
    SliderPage *slider = panel->sliderPage();
    connect(slider, &SliderPage::buttonClicked, this, &BusconfController::sliderButton);
    connect(slider, &SliderPage::liveAdjustToggled, this, &BusconfController::toggleLiveAdjust);
    // The live sliders hold the values of the channel they were read from. Another channel number
    // therefore switches the live adjustment off until the user turns it on again.
    connect(slider, &SliderPage::channelChanged, this, &BusconfController::resetLiveAdjust);
}

// Derives the kind of job from the page command and hands both on. False means that nothing was
// started, and callers use it to take back what they had already shown, such as a progress window
// or a drive status.
bool BusconfController::startPageSequence(PageOp op, const ModuleSequence &sequence)
{
    // What each page command is for: reads into a dialog or a file are reads, the file's
    // programming is a programming run, the drive and the live adjustment are commands.
    SequenceJob job = SequenceJob::Command;
    switch (op) {
    case PageOp::Read:
    case PageOp::ModuleInfoRead:
    case PageOp::TurntableSettingsSave:
    case PageOp::SliderFileSave: job = SequenceJob::Read; break;
    case PageOp::Program:
    case PageOp::SliderFileProgram: job = SequenceJob::Program; break;
    case PageOp::None:
    case PageOp::Drive:
    case PageOp::TurntableLive:
    case PageOp::SliderLive: break;
    }
    return startModuleSequence(job, op, sequence);
}

// Starts a sequence unless it is empty or another one holds the module. The early return leaves
// m_pageOp alone, because it may still belong to the running sequence, whose answers are sorted by
// it.
bool BusconfController::startModuleSequence(SequenceJob job, PageOp op, ModuleSequence sequence)
{
    if (sequence.empty() || m_moduleBusy)
        return false;
    // The job has to be set before the sequence is moved into the worker; after the move the local
    // object must not be used any more.
    sequence.setJob(job);
    // The command and the busy state are set before the worker starts, since showPageAnswer picks
    // its branch by m_pageOp. If the worker declines, both are taken back below.
    m_pageOp = op;
    m_readRefused = false;
    setModuleBusy(true);
    if (m_core->worker().startSequence(std::move(sequence))) {
        // The page is written to the module now: what a stopped read left out no longer stands.
        if (job == SequenceJob::Program)
            m_window->modulePanel()->showPartlyRead(false);
        return true;
    }
    m_pageOp = PageOp::None;
    setModuleBusy(false);
    return false;
}

// ---------------------------------------------------------------- reading and programming

bool BusconfController::pageReadSequence(ModuleType type, ModuleSequence &sequence)
{
    ModulePanel *panel = m_window->modulePanel();
    if (type == ChannelModule) {
        m_pageVariant = panel->channelPage()->variant();
        // Both views are emptied first, because each answer is laid over what they already hold
        // and values of an earlier read would otherwise remain.
        m_splitView = {};
        m_pairedView = {};
        sequence = m_pageVariant == SplitTables ? channel_module::splitReadSequence()
                                                : channel_module::pairedReadSequence(m_core->currentLineBaud());
    } else if (type == SliderModule) {
        sequence = slider_module::readSequence();
    } else {
        m_pageVariant = panel->turntablePage()->variant();
        if (m_pageVariant == turntable_module::Settings)
            sequence = turntable_module::settingsReadSequence();
        else if (m_pageVariant != turntable_module::Drive)
            sequence = turntable_module::tableReadSequence(turntable_module::Variant(m_pageVariant));
    }
    return !sequence.empty();
}

// Builds the programming sequence from the page as it stands. False means that there is nothing to
// send or that a check stopped it; in the second case the user has already had a message.
bool BusconfController::pageProgramSequence(ModuleType type, ModuleSequence &sequence)
{
    ModulePanel *panel = m_window->modulePanel();
    if (type == ChannelModule) {
        ChannelPage *page = panel->channelPage();
        const auto variant = page->variant();
        m_pageVariant = variant;
        const channel_module::Fields fields = page->fields(variant);
        // The check names one field with a title and a text. It may be a mere warning: only when
        // stops is set does programming end here, otherwise it goes on after the message with the
        // field values taken before it.
        const auto check = variant == SplitTables ? channel_module::CheckSplitTables(fields)
                                                  : channel_module::CheckPairedTable(fields);
        if (check) {
            // The field stays red while its message is shown.
            QLineEdit *field = page->addressField(variant, check->field);
            field->setStyleSheet(QLatin1String(kErrorStyle));
            m_options.message(t(check->title), t(check->text));
            field->setStyleSheet(QLatin1String(kInputStyle));
            field->setFocus();
            if (check->stops)
                return false;
        }
        // The paired view gathers the answers of the programming run as well, so it starts empty
        // here and the notice at the end does not rest on an earlier run.
        m_pairedView = {};
        sequence = variant == SplitTables ? channel_module::splitProgramSequence(fields)
                                          : channel_module::pairedProgramSequence(fields, m_pairedRowCount);
    } else if (type == SliderModule) {
        sequence = slider_module::programSequence(panel->sliderPage()->fields(), m_sliderVersion);
    } else {
        TurntablePage *page = panel->turntablePage();
        m_pageVariant = page->variant();
        if (m_pageVariant == turntable_module::Settings) {
            sequence = turntable_module::settingsProgramSequence(page->settings());
        } else if (m_pageVariant == turntable_module::TrackSteps) {
            const auto steps = turntable_module::stepsProgramSequence(page->steps());
            // No sequence comes back when the steps cannot be sent as they are. The user is told
            // and nothing goes to the module.
            if (!steps) {
                m_options.message(QString::fromLatin1(common::kLanguageErrorTitle), t(turntable_module::kStepsUnsetText));
                return false;
            }
            sequence = *steps;
        } else if (m_pageVariant == turntable_module::TrackPatterns) {
            sequence = turntable_module::patternsProgramSequence(page->patterns());
        }
    }
    return !sequence.empty();
}

// Finds the widgets that belong to a register being read or written. It goes by m_sequenceType and
// m_pageVariant of the running sequence, not by the visible tab. An index out of range or a field
// the module type does not have gives an empty list, which callers loop over without effect.
std::vector<QWidget *> BusconfController::markedWidgets(MarkedField field, int index) const
{
    ModulePanel *panel = m_window->modulePanel();
    // Holds for the turntable tables only, whose rows run from 0 to kPositions - 1; the channel
    // page has its own limits for each kind of field.
    const bool inTable = index >= 0 && index < turntable_module::kPositions;
    if (m_sequenceType == ChannelModule) {
        ChannelPage *page = panel->channelPage();
        const auto variant = channel_module::Variant(m_pageVariant);
        switch (field) {
        case MarkedField::Version: return {page->versionField(variant)};
        case MarkedField::ChannelAddress:
            if (index >= 0 && index < channel_module::kChannels)
                return {page->addressField(variant, index)};
            break;
        case MarkedField::HeaderAddress:
            // Header addresses share one row of fields with the channel addresses and follow them,
            // so header 0 is found at index kChannels.
            if (index >= 0 && index < channel_module::kHeaders)
                return {page->addressField(variant, channel_module::kChannels + index)};
            break;
        case MarkedField::ExtraValue: return {page->extraField(variant)};
        // Index 0 gives displays 2 and 3, index 1 gives displays 4 and 5.
        case MarkedField::CountRow:
            // The two displays of a count row stand side by side.
            if (index == 0 || index == 1)
                return {page->display(2 + 2 * index), page->display(3 + 2 * index)};
            break;
        default: break;
        }
    } else if (m_sequenceType == TurntableModule && inTable) {
        TurntablePage *page = panel->turntablePage();
        if (field == MarkedField::StepValue)
            return {page->stepField(index)};
        if (field == MarkedField::PositionPattern)
            return {page->patternField(index)};
    }
    return {};
}

// Maps an answer tag to its fields for the module types that markedWidgets does not cover. The
// tags have to match those the read sequences of these modules give their questions; an unknown
// tag yields an empty list.
std::vector<QWidget *> BusconfController::unmarkedAnswerFields(int tag) const
{
    ModulePanel *panel = m_window->modulePanel();
    switch (m_sequenceType) {
    case SliderModule: {
        SliderPage *page = panel->sliderPage();
        if (tag == 1)
            return {page->field(0), page->field(1)};
        if (tag == slider_module::kVersionTag)   // the further setting comes with the version
            return {page->field(2), page->field(3)};
        break;
    }
    case TimerModule: {
        TimerPage *page = panel->timerPage();
        if (tag == 1)
            return {page->addressField()};
        // Channel times start at tag 3: tag 3 fills time field 0, tag 4 time field 1, and so on up
        // to the last channel.
        if (tag >= 3 && tag < 3 + timer_module::kChannels)
            return {page->timeField(tag - 3)};
        break;
    }
    case FunctionModule: {
        FunctionPage *page = panel->functionPage();
        if (tag == 1 || tag == 2)
            return {page->addressField(tag - 1)};
        // One answer describes a whole channel, so four widgets belong to it: the function, its
        // parameter and both options. Tag 5, for example, stands for channel 2.
        if (tag >= 3 && tag < 3 + function_module::kChannels) {
            const int c = tag - 3;
            return {page->functionChoice(c), page->parameterChoice(c), page->option(c, 0), page->option(c, 1)};
        }
        break;
    }
    case RangeModule:
        switch (tag) {
        case range_module::AddressTag: return {panel->rangeField(0)};
        case range_module::ValueTag: return {panel->rangeField(1)};
        case range_module::SmallTag: return {panel->rangeField(2)};
        case range_module::Version1Y: return {panel->rangeVersion(0)};
        case range_module::Version2Y: return {panel->rangeVersion(1)};
        default: break;
        }
        break;
    case AddressModule:
        if (tag == address_module::kAnswerTag)
            return {panel->addressModuleField()};
        break;
    case FourRegisterModule:
        if (tag == four_register::kAnswerTag)
            return {panel->fourRegisterField(0), panel->fourRegisterField(1), panel->fourRegisterField(2)};
        break;
    default: break;
    }
    return {};
}

// Gathers the fields that an answer fills: those known by the tag alone, then those noted for this
// tag in m_readAnswerFields. A tag without an entry there gets just the first group.
std::vector<QWidget *> BusconfController::answeredWidgets(int tag) const
{
    std::vector<QWidget *> widgets = unmarkedAnswerFields(tag);
    const auto it = m_readAnswerFields.find(tag);
    if (it == m_readAnswerFields.end())
        return widgets;
    const auto [field, index] = it->second;
    for (QWidget *w : markedWidgets(field, index))
        widgets.push_back(w);
    if (m_sequenceType == ChannelModule) {
        // A channel's answer gives its function as well as its address.
        const auto variant = channel_module::Variant(m_pageVariant);
        ChannelPage *page = m_window->modulePanel()->channelPage();
        if (field == MarkedField::ChannelAddress && index >= 0 && index < channel_module::kChannels)
            widgets.push_back(page->functionChoice(variant, index));
        else if (field == MarkedField::HeaderAddress && index >= 0 && index < channel_module::kHeaders)
            widgets.push_back(page->functionChoice(variant, channel_module::kChannels + index));
    }
    return widgets;
}

// Switches the busy colour of a field on or off. The style a widget had before is kept in
// m_markedStyles and put back afterwards, so another colouring, such as the red of a refused
// value, survives the marking.
void BusconfController::markPageField(MarkedField field, int index, bool on)
{
    for (QWidget *w : markedWidgets(field, index)) {
        auto kept = std::find_if(m_markedStyles.begin(), m_markedStyles.end(),
                                 [w](const auto &entry) { return entry.first == w; });
        if (on) {
            // The style is kept at the first marking only. Marking a widget twice would otherwise
            // store the busy style as its own, and the field would stay coloured after switching
            // off.
            if (kept == m_markedStyles.end())
                m_markedStyles.emplace_back(w, w->styleSheet());
            w->setStyleSheet(QLatin1String(kRegisterBusyStyle));
        } else if (kept != m_markedStyles.end()) {
            // A widget without a kept style was not marked, and switching it off leaves it alone.
            // Erasing the entry lets the next marking store the style of that time.
            w->setStyleSheet(kept->second);
            m_markedStyles.erase(kept);
        }
    }
}

// Takes one answer of the running sequence to where its page command needs it: into the page, a
// dialog, the lines of a file or a progress window. For reading and programming, the module type
// and m_pageVariant of the started sequence choose the page. Answers that arrive with no command
// set are dropped.
void BusconfController::showPageAnswer(const SequenceAnswer &answer)
{
    ModulePanel *panel = m_window->modulePanel();
    auto text = [this](int n) { return m_texts.uiText(n); };
    switch (m_pageOp) {
    case PageOp::Read:
    case PageOp::Program:
        if (m_sequenceType == ChannelModule) {
            ChannelPage *page = panel->channelPage();
            const auto variant = channel_module::Variant(m_pageVariant);
            if (answer.tag == channel_module::kVersionRefusedTag) {
                // A refused version counts as a refused read only while a read is running; during
                // programming the message alone is shown.
                m_readRefused = m_readRunning;
                m_options.message(t(kVersionTitle), t(variant == SplitTables ? kSplitVersionText : kPairedVersionText));
                return;
            }
            // The answer is laid over the current content of the page, so fields it does not
            // concern keep what they show.
            channel_module::Fields fields = page->fields(variant);
            if (variant == SplitTables) {
                channel_module::showSplitAnswer(answer, fields, m_splitView, text);
                page->showSplitView(m_splitView);
            } else {
                channel_module::showPairedAnswer(answer, fields, m_pairedView, text);
                // Kept for both reading and programming, because pageSequenceFinished needs it to
                // choose the closing notice.
                m_register24Flag = m_pairedView.register24Flag;
                // While programming, the paired answers serve the flag above and are not shown, so
                // the user's entries stay as typed.
                if (m_pageOp == PageOp::Read)
                    page->showPairedView(m_pairedView);
            }
            if (m_pageOp == PageOp::Read)
                page->showFields(variant, fields);
        } else if (m_sequenceType == SliderModule) {
            SliderPage *page = panel->sliderPage();
            slider_module::Fields fields = page->fields();
            auto live = slider_module::LiveFields::Off;
            slider_module::showAnswer(answer, fields, m_sliderVersion, live);
            page->showFields(fields);
            // Every other answer leaves live at Off. Passing it on each time would switch the live
            // fields off again right after the version had enabled them.
            if (answer.tag == slider_module::kVersionTag)
                page->setLiveFields(live);
        } else if (m_sequenceType == TurntableModule) {
            TurntablePage *page = panel->turntablePage();
            if (m_pageVariant == turntable_module::Settings) {
                turntable_module::SettingsFields f = page->settings();
                turntable_module::showSettingsAnswer(answer, f);
                page->showSettings(f);
            } else if (answer.tag >= 10 && answer.tag < 10 + turntable_module::kPositions) {
                const int k = answer.tag - 10;
                if (m_pageVariant == turntable_module::TrackSteps) {
                    page->stepField(k)->setText(qs(turntable_module::stepFromAnswer(answer)));
                    // The sums follow each answer; a sum above a full turn is warned about once,
                    // when the read has ended.
                    page->showSums(turntable_module::sumSteps(page->steps()));
                } else {
                    auto patterns = page->patterns();
                    patterns[size_t(k)] = turntable_module::patternFromAnswer(answer);
                    page->showPatterns(patterns);
                }
            }
        }
        break;
    case PageOp::TurntableLive:
        // For these two failures the tag is also the number of the message text, so it can be
        // looked up directly.
        if (answer.tag == turntable_module::kEchoMissingTag || answer.tag == turntable_module::kStepUnfinishedTag)
            m_options.message(t(kStepTitle), t(answer.tag));
        break;
    // The registers go through the page on their way to the file: each answer updates the page,
    // and pageSequenceFinished saves the page's settings at the end. The page thus shows the
    // module's values afterwards.
    case PageOp::TurntableSettingsSave: {
        TurntablePage *page = panel->turntablePage();
        turntable_module::SettingsFields f = page->settings();
        turntable_module::showSettingsAnswer(answer, f);
        page->showSettings(f);
        break;
    }
    case PageOp::ModuleInfoRead:
        if (answer.tag == kInfoRegister) {
            auto *dialog = new QDialog(m_window.get());
            dialog->setObjectName(QStringLiteral("ModuleInfoDialog"));
            // The dialog deletes itself and its child widgets when closed, so the widgets made
            // here need no other owner.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setWindowTitle(t(kInfoTitle));
            auto *g = new QGridLayout(dialog);
            // The order is crossed on purpose of the layout: the upper field shows byte 2 and the
            // lower one byte 1. The button below crosses them back, so byte 1 goes to address 1
            // and byte 2 to address 2.
            auto *first = new QLineEdit(QString::number(answer.d[2]), dialog);
            auto *second = new QLineEdit(QString::number(answer.d[1]), dialog);
            first->setObjectName(QStringLiteral("ModuleInfo1"));
            second->setObjectName(QStringLiteral("ModuleInfo2"));
            g->addWidget(new QLabel(t(kInfoFirst), dialog), 0, 0);
            g->addWidget(first, 0, 1);
            g->addWidget(new QLabel(t(kInfoSecond), dialog), 1, 0);
            g->addWidget(second, 1, 1);
            auto *button = new QPushButton(t(text::ProgramButton), dialog);
            g->addWidget(button, 2, 0, 1, 2, Qt::AlignCenter);
            // Accepted: the two values go to addresses 1 and 2 without a register number first.
            connect(button, &QPushButton::clicked, dialog, [this, dialog, first, second] {
                ModuleSequence s;
                s.write(1, numberOfField(str(second)), 100).write(2, numberOfField(str(first)), 0);
                // The dialog closes only once the sequence has started. If the module is busy it
                // stays open with the typed values, and the button can be pressed again.
                if (startPageSequence(PageOp::SliderLive, s))
                    dialog->close();
            });
            m_infoDialog = dialog;
            dialog->show();
        }
        break;
    case PageOp::SliderLive: {
        SliderPage *page = panel->sliderPage();
        if (answer.tag == slider_module::kLiveChannelTag) {
            // Bytes 1 to 3 of the answer go to sliders 2 to 4; sliders 0 and 1 belong to the pair
            // and have their own answer below.
            for (int i = 0; i < 3; ++i)
                page->setValue(2 + i, answer.d[size_t(1 + i)]);
        } else if (answer.tag == slider_module::kPairTag) {
            // The address is shown with three digits, 7 as 007. Address 0 sets both pair sliders
            // to 0, whatever value bytes came with it.
            page->liveAddress()->setText(qs(common::zeroPadded(answer.d[1], 3)));
            page->setValue(0, answer.d[1] > 0 ? answer.d[2] : 0);
            page->setValue(1, answer.d[1] > 0 ? answer.d[3] : 0);
        }
        break;
    }
    case PageOp::SliderFileSave:
        // One line is added per answer, in the order of arrival. The tag serves both as the number
        // in the line and as the state of the progress window.
        m_sliderFileLines.push_back(slider_module::fileLine(answer.tag, answer.d[1], answer.d[2], answer.d[3]));
        if (auto *p = qobject_cast<QProgressDialog *>(m_progress.data()))
            p->setValue(answer.tag);
        break;
    case PageOp::SliderFileProgram:
        // Programming counts answers instead of using tags. If the window is gone, the cast gives
        // null and just the display is left out.
        if (auto *p = qobject_cast<QProgressDialog *>(m_progress.data()))
            p->setValue(p->value() + 1);
        break;
    case PageOp::Drive:
    case PageOp::None: break;
    }
}

// Ends every page command, whether completed or cancelled: it clears the running state, then does
// what had to wait for the last answer, such as notices, sums and writing files. Files are not
// written after a cancelled sequence, as the values would be incomplete.
void BusconfController::pageSequenceFinished(bool cancelled)
{
    ModulePanel *panel = m_window->modulePanel();
    if (m_readRunning && cancelled)
        panel->showPartlyRead(true);
    m_readRunning = false;
    // The command is copied and cleared first. updateTurntableReadout below stays off while
    // m_pageOp is Drive, so the readout would not come back after a drive if this were done later.
    const PageOp op = m_pageOp;
    m_pageOp = PageOp::None;
    if (m_progress)
        m_progress->close();
    if ((op == PageOp::Read || op == PageOp::Program) && m_sequenceType == ChannelModule
        && m_pageVariant == PairedTable && !cancelled) {
        // A read counts the channels found in the answers, a programming run the rows it had to
        // send.
        const bool rows = op == PageOp::Read ? m_pairedView.anyChannel : m_pairedRowCount > 0;
        // The notice number is that of its first line, and the second line is the next text. Zero
        // means that there is nothing to say.
        if (const int notice = channel_module::pairedNotice(m_register24Flag, rows))
            m_options.message(t(640), t(notice) + QLatin1Char('\n') + t(notice + 1));
    }
    // This check also runs after a cancelled read, so the sums match the rows that did arrive.
    // With -1 no single field counts as the one last changed.
    if (op == PageOp::Read && m_sequenceType == TurntableModule && m_pageVariant == turntable_module::TrackSteps)
        checkTrackSteps(-1);
    if (op == PageOp::Drive) {
        panel->turntablePage()->driveStatus()->clear();
        updateTurntableReadout();
    }
    if (op == PageOp::TurntableSettingsSave && !cancelled) {
        // The file gets the group and key names of the current language, which turntableFileNames
        // puts first.
        const auto names = turntableFileNames(false);
        const common::WriteResult saved = turntable_module::saveSettingsFile(
            m_pendingFile.toStdString(), names.front(), panel->turntablePage()->settings());
        if (!saved.ok)
            m_options.message(t(kSaveFailedTitle), saveFailure(saved));
    }
    if (op == PageOp::SliderFileSave && !cancelled) {
        const common::WriteResult saved = common::writeTextLines(m_pendingFile.toStdString(), m_sliderFileLines);
        if (!saved.ok)
            m_options.message(t(kSaveFailedTitle), saveFailure(saved));
    }
}

// ---------------------------------------------------------------- channel module files

void BusconfController::saveChannelSettings(channel_module::Variant variant)
{
    const QString path = chooseFile(true, kChannelSaveTitle, variant == SplitTables ? kSplitFile : kPairedFile,
                                    kChannelFilter);
    if (path.isEmpty())
        return;
    // The question about replacing comes after the choice of the file, and anything but yes leaves
    // the existing file untouched.
    if (QFileInfo::exists(path)
        && !m_options.askYesNo(t(kReplaceTitle), t(kReplaceBefore) + QFileInfo(path).fileName() + t(kReplaceAfter)))
        return;
    const auto lines = channel_module::settingsFileLines(m_window->modulePanel()->channelPage()->fields(variant), variant);
    const common::WriteResult saved = common::writeTextLines(path.toStdString(), lines);
    if (!saved.ok)
        m_options.message(t(kSaveFailedTitle), saveFailure(saved));
}

// Loads a settings file into the given variant of the page. The page changes only after the file
// has been read and parsed, so a failure leaves the entries as they were; nothing is sent to the
// module.
void BusconfController::loadChannelSettings(channel_module::Variant variant)
{
    const QString path = chooseFile(false, kChannelLoadTitle, variant == SplitTables ? kSplitFile : kPairedFile,
                                    kChannelFilter);
    if (path.isEmpty())
        return;
    const common::TextLinesResult read = common::readTextLines(path.toStdString());
    if (!read.ok) {
        m_options.message(QString::fromLatin1(common::kLanguageErrorTitle),
                          t(kOpenFailedBefore) + QStringLiteral("\n\n   ") + path + QStringLiteral("   \n\n")
                              + t(kOpenFailedAfter));
        return;
    }
    const auto entries = channel_module::parseSettingsFile(read.lines, variant);
    // The parser gets the variant too. When it returns no entries, the user sees the marker
    // message, which is a different one from that for a file that could not be opened.
    if (!entries) {
        m_options.message(t(kMarkerTitle), t(kMarkerText));
        return;
    }
    m_window->modulePanel()->channelPage()->showLoaded(variant, *entries);
}

// Only asks for the register. The dialog is built in showPageAnswer when the answer with this tag
// arrives, so without an answer no dialog opens.
void BusconfController::showModuleInfoDialog()
{
    if (m_infoDialog)
        m_infoDialog->close();
    ModuleSequence s;
    s.askRegister(kInfoRegister, 700, kInfoRegister);
    startPageSequence(PageOp::ModuleInfoRead, s);
}

// ---------------------------------------------------------------- turntable

void BusconfController::checkTrackSteps(int lastChanged)
{
    TurntablePage *page = m_window->modulePanel()->turntablePage();
    turntable_module::Table steps = page->steps();
    const turntable_module::StepCheck check = turntable_module::CheckTrackSteps(steps, lastChanged);
    // The check can take back the edited value in its copy of the table; the field is then set to
    // what the copy holds, so page and sums agree.
    if (check.dropped)
        page->stepField(lastChanged)->setText(qs(steps[size_t(lastChanged)]));
    page->showSums(check.sums);
    if (!check.warned)
        return;
    m_options.message(t(turntable_module::kOverSumTitle), t(turntable_module::kOverSumText) + QStringLiteral("38400!     "));
    // A sum still above a full turn stays marked on the field; programming refuses it.
    if (check.sums.total > turntable_module::kFullTurn)
        page->markRefused(lastChanged);
    if (lastChanged >= 0)
        page->stepField(lastChanged)->setFocus();
}

// Handles the buttons of the turntable tabs. The live buttons and saving the settings need the
// module and go through startPageSequence; the others work on the page and files alone.
void BusconfController::turntableButton(int button)
{
    using B = TurntablePage::Button;
    TurntablePage *page = m_window->modulePanel()->turntablePage();
    // Steps and patterns share the titles of the requesters and differ in the default file and the
    // filter.
    const auto tableFile = [this](bool save, bool patterns) {
        return chooseFile(save, save ? kSettingsSaveTitle : kSettingsLoadTitle, patterns ? kPatternFile : kStepFile,
                          patterns ? kPatternFilter : kStepFilter);
    };
    switch (B(button)) {
    case B::LiveFunctionA:
    case B::LiveStep:
    case B::LiveSetCount:
    case B::LiveFunctionB: {
        const turntable_module::LiveButton which = button == B::LiveFunctionA ? turntable_module::FunctionA
                                                   : button == B::LiveStep    ? turntable_module::Step
                                                   : button == B::LiveSetCount ? turntable_module::SetCount
                                                                               : turntable_module::FunctionB;
        const turntable_module::LivePlan plan = turntable_module::livePlan(which, str(page->countField()));
        // A text number other than 0 means that the count was refused; the cursor then goes to the
        // count field and nothing is sent.
        if (plan.refusalText) {
            m_options.message(t(plan.refusalTitle), t(plan.refusalText));
            page->countField()->setFocus();
            return;
        }
        // A single step runs at once. For more than one the user is asked first, with the number
        // of steps in the question.
        if (plan.steps > 1 && !m_options.askYesNo(t(kStepTitle), t(547) + QString::number(plan.steps) + t(548)))
            return;
        startPageSequence(PageOp::TurntableLive, plan.sequence);
        return;
    }
    case B::SettingsLoad: {
        const QString path = chooseFile(false, kSettingsLoadTitle, kTurntableFile, kTurntableFilter);
        turntable_module::SettingsFields f = page->settings();
        // The key names of the other languages are passed along with the current ones. The page is
        // refreshed only if the load succeeds.
        if (!path.isEmpty() && turntable_module::loadSettingsFile(path.toStdString(), turntableFileNames(true), f))
            page->showSettings(f);
        return;
    }
    case B::SettingsSave:
        // The file is chosen before the registers are read. The path waits in m_pendingFile until
        // pageSequenceFinished writes it, so this branch itself writes nothing.
        m_pendingFile = chooseFile(true, kSettingsSaveTitle, kTurntableFile, kTurntableFilter);
        if (!m_pendingFile.isEmpty())
            startPageSequence(PageOp::TurntableSettingsSave, turntable_module::settingsReadSequence());
        return;
    case B::StepsLoad:
    case B::PatternsLoad: {
        const bool patterns = button == B::PatternsLoad;
        const QString path = tableFile(false, patterns);
        if (path.isEmpty())
            return;
        const common::TextLinesResult read = common::readTextLines(path.toStdString());
        if (!read.ok)
            return;
        // The lines are laid over the present table. Lines that hold no table value are skipped
        // and only counted in the log, without a message to the user.
        turntable_module::Table table = patterns ? page->patterns() : page->steps();
        if (const int skipped = turntable_module::loadTableLines(read.lines, table, patterns))
            m_log.log(path.toStdString() + ": " + std::to_string(skipped) + " line(s) skipped that hold no table value");
        if (patterns) {
            page->showPatterns(table);
        } else {
            page->showSteps(table);
            // The sums depend on all rows, so they are worked out anew after loading; patterns
            // have no sums and need no such step.
            checkTrackSteps(-1);
        }
        return;
    }
    case B::StepsSave:
    case B::PatternsSave: {
        const bool patterns = button == B::PatternsSave;
        const QString path = tableFile(true, patterns);
        if (path.isEmpty())
            return;
        const common::WriteResult saved = common::writeTextLines(
            path.toStdString(), turntable_module::tableFileLines(patterns ? page->patterns() : page->steps()));
        if (!saved.ok)
            m_options.message(t(kSaveFailedTitle), saveFailure(saved));
        return;
    }
    case B::StepsFill: {
        turntable_module::Table steps = page->steps();
        turntable_module::FillRemainingSteps(steps);
        page->showSteps(steps);
        checkTrackSteps(-1);
        return;
    }
    case B::PatternsZeroAll:
    case B::PatternsZeroEmpty: {
        turntable_module::Table patterns = page->patterns();
        for (std::string &p : patterns)
            if (button == B::PatternsZeroAll || p.empty())
                p = "00000000";
        page->showPatterns(patterns);
        return;
    }
    case B::ButtonCount: return;
    }
}

// Drives the table to a position. The readout is stopped before the drive starts and comes back
// through pageSequenceFinished; on the two ways out where no drive starts, it has to be restored
// here.
void BusconfController::driveTurntable(int position)
{
    TurntablePage *page = m_window->modulePanel()->turntablePage();
    const int address = numberOfField(str(page->addressField()));
    m_core->worker().setTurntableReadout(false, address);
    const ModuleSequence drive = turntable_module::driveSequence(address, position);
    // An empty sequence means that this address and position give no drive. The status text has
    // not been set yet, so only the readout is restored.
    if (drive.empty()) {
        updateTurntableReadout();
        return;
    }
    // The position is shown with two digits, 5 as 05. The text is set before the start and removed
    // again if the start fails, for instance because the module is busy.
    page->driveStatus()->setText(t(turntable_module::kDrivingText) + qs(common::zeroPadded(position, 2)));
    if (!startPageSequence(PageOp::Drive, drive)) {
        page->driveStatus()->clear();
        updateTurntableReadout();
    }
}

void BusconfController::updateTurntableReadout()
{
    ModulePanel *panel = m_window->modulePanel();
    TurntablePage *page = panel->turntablePage();
    // The readout runs only while the drive tab of the turntable page is the visible one and no
    // drive is under way. It can be called at any time, since it works out the state afresh from
    // page and command.
    const bool on = panel->currentType() == TurntableModule && page->variant() == turntable_module::Drive
                    && m_pageOp != PageOp::Drive;
    m_core->worker().setTurntableReadout(on, numberOfField(str(page->addressField())));
}

// Gives the group and key names used in the settings file. The current language always comes
// first, which saving relies on when it takes the front entry; loading asks for the other
// languages as well.
std::vector<turntable_module::SettingsFileNames> BusconfController::turntableFileNames(bool allLanguages)
{
    auto names = [](const common::LanguageTexts &texts) {
        turntable_module::SettingsFileNames n;
        // Text 538 is the group, and the four keys are the texts 539 to 542.
        n.group = texts.uiText(538);
        for (int k = 0; k < 4; ++k)
            n.keys[size_t(k)] = texts.uiText(539 + k);
        return n;
    };
    std::vector<turntable_module::SettingsFileNames> out{names(m_texts)};
    if (!allLanguages)
        return out;
    // A file saved under another language is read with that language's keys.
    for (int language = 1; language <= 4; ++language) {
        if (language == m_texts.currentLanguage())
            continue;
        // Each language gets its own text object, so looking up its names does not switch the
        // language of the running program.
        common::LanguageTexts other("busconf");
        other.setFileLocator([this](const std::string &name) { return m_folder.findResource(name); });
        common::ui::chooseLanguageFilesIn(other, m_folder);
        // A language that cannot be selected is left out, and the list is then shorter than four.
        if (other.setCurrentLanguage(language)) {
            other.LoadLanguageFile();
            out.push_back(names(other));
        }
    }
    return out;
}

// ---------------------------------------------------------------- slider module

void BusconfController::sliderButton(int button)
{
    using B = SliderPage::Button;
    SliderPage *page = m_window->modulePanel()->sliderPage();
    const int channel = page->channelNumber()->value();
    switch (B(button)) {
    case B::PairRead: startPageSequence(PageOp::SliderLive, slider_module::pairReadSequence()); return;
    case B::PairWrite:
        startPageSequence(PageOp::SliderLive,
                          slider_module::pairWriteSequence(str(page->liveAddress()), page->value(0), page->value(1)));
        return;
    case B::Send1:
    case B::Send2:
    case B::Send3: {
        // Sending needs the live adjustment, because it is switching it on that reads the
        // channel's present values into the sliders. Without it the user gets a message.
        if (!page->liveAdjust()->isChecked()) {
            m_options.message(t(kLiveTitle), t(kLiveText));
            return;
        }
        // The slot runs from 0 to 2 and its slider lies two further on: Send2 is slot 1 and sends
        // the value of slider 3.
        const int slot = button - B::Send1;
        startPageSequence(PageOp::SliderLive, slider_module::channelValueSequence(channel, slot, page->value(2 + slot)));
        return;
    }
    case B::Function1:
    case B::Function2:
    case B::Function4:
    case B::Function8:
    case B::Function128:
        // Unlike the send buttons, the function buttons do nothing and say nothing while the live
        // adjustment is off.
        if (page->liveAdjust()->isChecked())
            startPageSequence(PageOp::SliderLive,
                              slider_module::functionSequence(channel, kFunctionCodes[button - B::Function1]));
        return;
    case B::FileSave: {
        m_pendingFile = chooseFile(true, kSliderSaveTitle, kSliderFile, kSliderFilter);
        if (m_pendingFile.isEmpty())
            return;
        // The answers append to this list, so lines of an earlier save have to go first or they
        // would end up in the new file.
        m_sliderFileLines.clear();
        // An empty cancel text gives a progress window without a cancel button. The range 1 to
        // kRegisters fits the answer tags that are shown as its value.
        auto *progress = new QProgressDialog(t(kSliderSaveProgress), QString(), 1, slider_module::kRegisters, m_window.get());
        progress->setObjectName(QStringLiteral("SliderProgress"));
        progress->setAttribute(Qt::WA_DeleteOnClose);
        progress->setWindowTitle(t(kSliderSaveProgress));
        m_progress = progress;
        progress->show();
        // If the sequence does not start, pageSequenceFinished will not close the window for it,
        // so it is closed here.
        if (!startPageSequence(PageOp::SliderFileSave, slider_module::fileSaveSequence()))
            progress->close();
        return;
    }
    // Shows a saved file as a list in a window of its own that does not block the program. The
    // module is not involved, so this works while a sequence is running.
    case B::FileShow: {
        const QString path = chooseFile(false, kSliderShowTitle, kSliderFile, kSliderFilter);
        if (path.isEmpty())
            return;
        const common::TextLinesResult read = common::readTextLines(path.toStdString());
        if (!read.ok) {
            m_options.message(t(kSliderShowTitle), t(kOpenFailedBefore) + path + t(kOpenFailedAfter));
            return;
        }
        auto *view = new QDialog(m_window.get());
        view->setObjectName(QStringLiteral("SliderFileView"));
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->setWindowTitle(t(kSliderViewTitle));
        view->resize(400, 256);
        auto *list = new QListWidget(view);
        for (const std::string &line : slider_module::fileView(read.lines, [this](int n) { return m_texts.uiText(n); }))
            list->addItem(qs(line));
        (new QVBoxLayout(view))->addWidget(list);
        view->show();
        return;
    }
    case B::FileProgram: {
        const QString path = chooseFile(false, kSliderProgramTitle, kSliderFile, kSliderFilter);
        if (path.isEmpty())
            return;
        const common::TextLinesResult read = common::readTextLines(path.toStdString());
        if (!read.ok)
            return;
        auto *progress = new QProgressDialog(QStringLiteral("Setzen"), QString(), 1, 11, m_window.get());
        progress->setObjectName(QStringLiteral("SliderProgress"));
        progress->setAttribute(Qt::WA_DeleteOnClose);
        progress->setWindowTitle(QStringLiteral("Setzen"));
        // The bar starts at 2 and goes up by one with each answer, so the first answer shows 3 and
        // the ninth reaches the end at 11.
        progress->setValue(2);
        m_progress = progress;
        progress->show();
        if (!startPageSequence(PageOp::SliderFileProgram, slider_module::fileProgramSequence(read.lines)))
            progress->close();
        return;
    }
    case B::ButtonCount: return;
    }
}

// Switching on asks the module for the chosen channel, and its answer fills sliders 2 to 4 in
// showPageAnswer. Switching off sends nothing and resets the page.
void BusconfController::toggleLiveAdjust()
{
    SliderPage *page = m_window->modulePanel()->sliderPage();
    if (!page->liveAdjust()->isChecked()) {
        resetLiveAdjust();
        return;
    }
    startPageSequence(PageOp::SliderLive, slider_module::liveChannelSequence(page->channelNumber()->value()));
}

// Puts the live adjustment back to off, both when the user switches it off and when the channel
// changes.
void BusconfController::resetLiveAdjust()
{
    SliderPage *page = m_window->modulePanel()->sliderPage();
    {
        // The signals of the box are blocked while it is cleared, so that this change by the
        // program does not come back as a click of the user and run toggleLiveAdjust. The inner
        // braces end the blocking right after it.
        const QSignalBlocker blocker(page->liveAdjust());
        page->liveAdjust()->setChecked(false);
    }
    // Starts at 2 because the first two sliders belong to the pair and keep their values.
    for (int s = 2; s < SliderPage::kSliders; ++s)
        page->setValue(s, 0);
}

} // namespace busconf::ui
