/*
 * Takes the entries for a measuring run, drives the run and shows its results beside a live
 * picture of the two sensors. showLoco() fills the fields from the settings, and later edits flow
 * back through takeFields(). startRun() checks and confirms the entries; from then on m_runTimer
 * calls tick(), which advances m_run, copies new rows into the table and ends in finishRun(),
 * where the accepted speeds leave as a signal. A second timer refreshes the gauge while the window
 * is shown. Closing the window stops that timer but not the run, so the object has to live on
 * until the run has finished.
 */
#include "MeasureWindow.h"

#include "MeasureGauge.h"
#include "common/Val.h"
#include "common/ui/WindowHelpers.h"
#include "locobase/DecoderFormats.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

namespace locobase::ui {

namespace {

// Each run tick advances the measurement by one step() and so needs the precise timer; the gauge
// tick only refreshes the picture and can be slow.
constexpr int kRunTickMs = 5;
constexpr int kGaugeTickMs = 100;

int number(const QLineEdit *edit)
{
    return int(common::Val(edit->text().toStdString()));
}

} // namespace

MeasureWindow::MeasureWindow(const LocoTexts &texts, int language, MeasureBus &bus, const platform::Clock &clock,
                             MeasureSettings &settings, Hooks hooks, QWidget *parent)
    : QDialog(parent), m_texts(texts), m_busLink(bus), m_settings(settings), m_hooks(std::move(hooks)),
      m_run(bus, clock, texts)
{
    // Both timers are only prepared here. The gauge timer starts in showEvent(), the run timer in
    // startRun() once m_run has accepted the plan.
    build(language);
    m_runTimer.setTimerType(Qt::PreciseTimer);
    m_runTimer.setInterval(kRunTickMs);
    connect(&m_runTimer, &QTimer::timeout, this, &MeasureWindow::tick);
    m_gaugeTimer.setInterval(kGaugeTickMs);
    connect(&m_gaugeTimer, &QTimer::timeout, this, &MeasureWindow::refreshGauge);
}

MeasureWindow::~MeasureWindow()
{
    stopNow();
}

namespace {
// No free slot of the command station for the measured loco; the question to ask again.
constexpr int kNoOrbaSlotText = 383, kAskAgainText = 384, kMeasureTitleText = 385;
} // namespace

QString MeasureWindow::t(int n) const
{
    return QString::fromStdString(m_texts.text(n));
}

void MeasureWindow::build(int language)
{
    setWindowTitle(QStringLiteral("   ") + t(168));
    // Makes an entry field for digits only; it may also be empty. The length limit bounds the
    // value too: six digits end at 999999, well within an int. Every change of its text goes to
    // takeFields().
    const auto digits = [this](int count) {
        auto *e = new QLineEdit;
        e->setMaxLength(count);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
        e->setFixedWidth(60);
        connect(e, &QLineEdit::textChanged, this, &MeasureWindow::takeFields);
        return e;
    };
    const auto readOnly = [](int width) {
        auto *e = new QLineEdit;
        e->setReadOnly(true);
        e->setFixedWidth(width);
        return e;
    };
    const auto label = [this](int n) {
        auto *l = new QLabel(t(n));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    m_name = readOnly(110);
    m_address = readOnly(60);
    m_scale = new QComboBox;
    for (const ScaleItem &s : measureScales())
        m_scale->addItem(QString::fromUtf8(s.text));
    // Adding items selects the first one; -1 leaves the scale blank until showLoco() or the user
    // picks one.
    m_scale->setCurrentIndex(-1);
    m_radius = digits(5);
    m_length = digits(6);
    m_feedback = digits(3);
    m_bus = new QComboBox;
    // The items run from 0 without a gap, so an item's index is the bus number itself. showLoco()
    // and takeFields() rely on that.
    for (int line = 0; line <= 8; ++line)
        m_bus->addItem(QString::number(line));
    m_bit1 = digits(1);
    m_bit2 = digits(1);
    m_warmUp = digits(4);
    m_startStep = digits(3);
    m_endStep = digits(3);
    m_highest = readOnly(60);

    auto *top = new QGridLayout;
    top->addWidget(label(99), 0, 0);
    top->addWidget(m_name, 0, 1);
    top->addWidget(label(100), 0, 2);
    top->addWidget(m_address, 0, 3);
    top->addWidget(label(170), 0, 4);
    top->addWidget(m_scale, 0, 5);
    top->addWidget(label(178), 1, 0);
    auto *radius = new QHBoxLayout;
    radius->addWidget(m_radius);
    radius->addWidget(new QLabel(t(179)));
    top->addLayout(radius, 1, 1);
    // Italian labels are longer: the feedback address's label takes its own line there.
    top->addWidget(label(175), language == 3 ? 2 : 1, 2);
    top->addWidget(m_feedback, 1, 3);
    top->addWidget(label(176), 1, 4);
    auto *bits = new QHBoxLayout;
    bits->addWidget(m_bit1);
    bits->addWidget(label(177));
    bits->addWidget(m_bit2);
    top->addLayout(bits, 1, 5);
    top->addWidget(label(202), 2, 0);
    auto *length = new QHBoxLayout;
    length->addWidget(m_length);
    length->addWidget(new QLabel(t(179)));
    top->addLayout(length, 2, 1);
    // Moves down together with the label of text 175, as both would otherwise sit in row 2, column
    // 2 when language is 3.
    top->addWidget(label(272), language == 3 ? 3 : 2, 2);
    top->addWidget(m_bus, 2, 3);
    top->addWidget(new QLabel(t(206)), 2, 4, 1, 2);

    m_results = new QTableWidget(0, 3);
    m_results->setHorizontalHeaderLabels({t(209), t(210), t(397)});
    m_results->setColumnWidth(0, 90);
    m_results->setColumnWidth(1, 140);
    m_results->setColumnWidth(2, 160);
    m_results->verticalHeader()->hide();
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setFont(QFont(QStringLiteral("Verdana"), 10));
    m_results->setMinimumSize(410, 295);
    m_gauge = new MeasureGauge(t(178));
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_results);
    middle->addSpacing(20);
    middle->addWidget(m_gauge);

    auto *steps = new QHBoxLayout;
    steps->addStretch();
    steps->addWidget(label(171));
    steps->addWidget(m_warmUp);
    steps->addWidget(new QLabel(t(174)));
    steps->addSpacing(20);
    steps->addWidget(label(172));
    steps->addWidget(m_startStep);
    steps->addWidget(label(173));
    steps->addWidget(m_endStep);
    steps->addWidget(label(341));
    steps->addWidget(m_highest);
    steps->addStretch();

    auto *frame = new QGroupBox(QStringLiteral(" ") + t(168) + QStringLiteral(" "));
    auto *run = new QHBoxLayout(frame);
    m_start = new QPushButton(t(211));
    m_status = new QLabel;
    m_status->setFrameShape(QFrame::Box);
    m_status->setMinimumWidth(430);
    m_status->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    m_cancel = new QPushButton(t(90));
    // Cancel and Start are enabled in turn: startRun() swaps them and finishRun() swaps them back.
    m_cancel->setEnabled(false);
    run->addWidget(m_start);
    run->addWidget(m_status, 1);
    run->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addLayout(steps);
    layout->addWidget(frame);

    const auto tip = [this](QWidget *w, int n) { common::ui::SetGadgetToolTip(this, w, t(n)); };
    tip(m_name, 14);
    tip(m_address, 15);
    tip(m_scale, 170);
    tip(m_radius, 254);
    tip(m_feedback, 255);
    tip(m_bit1, 256);
    tip(m_bit2, 257);
    tip(m_warmUp, 258);
    tip(m_startStep, 259);
    tip(m_endStep, 260);
    tip(m_bus, 273);
    tip(m_start, 261);
    tip(m_cancel, 262);
    tip(m_length, 263);

    // This is the second slot on the radius field, after the takeFields() connected in digits(),
    // and slots run in the order of connection.
    connect(m_radius, &QLineEdit::textChanged, this, &MeasureWindow::radiusEdited);
    // The two boxes are connected only after they are filled. Adding the first item to m_bus
    // already changes its index, and takeFields() would then read fields that build() had not yet
    // created.
    connect(m_scale, &QComboBox::currentTextChanged, this, &MeasureWindow::takeFields);
    connect(m_bus, &QComboBox::currentIndexChanged, this, &MeasureWindow::takeFields);
    connect(m_start, &QPushButton::clicked, this, &MeasureWindow::startRun);
    connect(m_cancel, &QPushButton::clicked, this, &MeasureWindow::cancelRun);
}

// Gives the edit that belongs to a reported problem, so that startRun() can put the focus there.
// The scale is a combo box and has no edit; it falls under the default, as does any other value
// without a case.
QLineEdit *MeasureWindow::field(MeasureField f) const
{
    switch (f) {
    case MeasureField::Radius: return m_radius;
    case MeasureField::TrackLength: return m_length;
    case MeasureField::FeedbackAddress: return m_feedback;
    case MeasureField::Bit1: return m_bit1;
    case MeasureField::Bit2: return m_bit2;
    case MeasureField::StartStep: return m_startStep;
    case MeasureField::EndStep: return m_endStep;
    default: return nullptr;
    }
}

void MeasureWindow::showLoco(const QString &name, const QString &address, int format, const QString &formatName)
{
    m_format = format;
    m_formatName = formatName;
    // Each setText() below fires textChanged. While this flag is set, takeFields() and
    // radiusEdited() do nothing, so half-filled fields cannot overwrite the settings.
    m_filling = true;
    const MeasureSettings stored = m_settings;
    m_name->setText(name);
    m_address->setText(address);
    if (!stored.scale.empty())
        m_scale->setCurrentText(QString::fromStdString(stored.scale));
    // A value of 0 or less counts as not stored and leaves the field's text as it is.
    const auto show = [](QLineEdit *e, int v) {
        if (v > 0)
            e->setText(QString::number(v));
    };
    show(m_radius, stored.radius);
    m_settings = stored;
    // A stored radius outranks the stored length, which is worked out anew from it; the stored
    // length is shown only when there is no radius.
    if (stored.radius > 0)
        m_settings.trackLength = trackLengthOfRadius(stored.radius);
    m_length->setText(QString::number(m_settings.trackLength));
    show(m_feedback, stored.feedbackAddress);
    show(m_bit1, stored.bit1);
    show(m_bit2, stored.bit2);
    show(m_warmUp, stored.warmUpTime);
    show(m_startStep, stored.startStep);
    show(m_endStep, stored.endStep);
    // A stored bus outside 0 to 8 falls back to 0.
    m_bus->setCurrentIndex(stored.bus >= 0 && stored.bus <= 8 ? stored.bus : 0);
    // A format without an entry gives a null pointer, and the highest step stays blank.
    const DecoderFormat *f = decoderFormat(format);
    m_highest->setText(f ? QString::number(f->topStep) : QString());
    m_filling = false;
    // With the flag cleared, one call brings the settings in line with what the fields now show.
    takeFields();
}

// Every field is taken over into the settings as it changes, so a run and the preference
// file see the window as it stands.
void MeasureWindow::takeFields()
{
    if (m_filling)
        return;
    MeasureSettings &s = m_settings;
    s.scale = m_scale->currentText().toStdString();
    s.radius = number(m_radius);
    s.trackLength = number(m_length);
    s.feedbackAddress = number(m_feedback);
    s.bit1 = number(m_bit1);
    s.bit2 = number(m_bit2);
    s.warmUpTime = number(m_warmUp);
    s.startStep = number(m_startStep);
    s.endStep = number(m_endStep);
    // An empty selection has index -1 and is stored as bus 0.
    s.bus = m_bus->currentIndex() < 0 ? 0 : m_bus->currentIndex();
}

void MeasureWindow::radiusEdited()
{
    if (m_filling)
        return;
    // takeFields() has by now stored the new radius with the old length. Setting the length text
    // fires textChanged again, and that second pass stores the matching length. The length can
    // still be edited afterwards and holds until the radius changes.
    m_length->setText(QString::number(trackLengthOfRadius(number(m_radius))));
}

// Lists the settings of the planned run for the yes/no question. It reads m_settings, so
// takeFields() must have run before, while the steps come from the range passed in.
QString MeasureWindow::confirmationText(const StepRange &range) const
{
    const MeasureSettings &s = m_settings;
    const QString five = QStringLiteral("     ");
    const auto line = [this](int label, int tabs, const QString &value, const QString &ending) {
        return t(label) + QStringLiteral(":") + QString(tabs, QLatin1Char('\t')) + value + ending;
    };
    QString text = QStringLiteral("\n");
    text += line(187, 2, m_name->text(), five + QStringLiteral("\n"));
    text += line(170, 2, QString::fromStdString(s.scale), five + QStringLiteral("\n"));
    text += line(340, 2, m_formatName, five + QStringLiteral("\n"));
    text += line(100, 2, m_address->text(), QStringLiteral("\n"));
    text += line(206, 2, QString::number(s.trackLength), QStringLiteral(" mm") + QString(15, QLatin1Char(' ')) + "\n");
    text += line(207, 2, QString::number(s.bus), QStringLiteral("\n"));
    text += line(175, 1, QString::number(s.feedbackAddress), QStringLiteral("\n"));
    text += line(176, 2, QString::number(s.bit1), QStringLiteral("\n"));
    text += line(177, 2, QString::number(s.bit2), QStringLiteral("\n"));
    // Shows the index of the step first and the step itself in brackets, as in the next line for
    // the end step.
    text += line(172, 1, QStringLiteral("%1\t (%2)").arg(range.startIndex).arg(range.startStep), QStringLiteral("\n"));
    text += line(173, 1, QStringLiteral("%1\t (%2)").arg(range.endIndex).arg(range.endStep), QStringLiteral("\n"));
    text += line(171, 2, QString::number(s.warmUpTime), QLatin1Char(' ') + t(174) + QStringLiteral("\n\n\t"));
    return text + t(188);
}

// Passes a chain of checks, then the user's confirmation, then m_run.start(). Each refusal returns
// before the table is cleared and the timer started, so the rows of the last run stay visible and
// Start stays enabled.
void MeasureWindow::startRun()
{
    if (m_run.active())
        return;
    takeFields();
    if (!m_hooks.stationAnswering()) {
        m_hooks.message(t(169), t(165));
        return;
    }
    // The address and the format first, before anything is sent (the track power too).
    if (const auto refused = m_run.refusal(m_address->text().toStdString(), m_format)) {
        m_hooks.message(t(refused->titleText), QString::fromStdString(refused->message));
        return;
    }
    if (const auto problem = checkMeasureSettings(m_settings, m_format)) {
        m_hooks.message(t(168), t(169) + t(problem->text));
        if (problem->field == MeasureField::Scale)
            m_scale->setFocus();
        else if (QLineEdit *f = field(problem->field))
            f->setFocus();
        return;
    }
    const StepRange range = measureStepRange(m_format, m_settings.startStep, m_settings.endStep);
    // The range may differ from what was typed. Writing it back fires takeFields(), so m_settings
    // holds the same steps as the range by the time the plan copies it.
    m_startStep->setText(QString::number(range.startStep));
    m_endStep->setText(QString::number(range.endStep));
    if (!m_hooks.askYesNo(t(168), confirmationText(range)))
        return;

    MeasureRun::Plan plan;
    plan.settings = m_settings;
    plan.range = range;
    plan.format = m_format;
    // toInt() gives 0 for a text that is no plain number; refusal() has already been asked about
    // the same address text above.
    plan.address = m_address->text().trimmed().toInt();
    const MeasureRun::StartResult started = m_run.start(plan);
    if (started == MeasureRun::StartResult::SensorOccupied) {
        const QString bits = t(205);
        m_hooks.message(t(203), t(204) + QString::number(m_settings.feedbackAddress) + bits +
                                    QString::number(m_settings.bit1) + bits + QString::number(m_settings.bit2) +
                                    QStringLiteral("      "));
        return;
    }
    // This result ends the start without a message from the window, unlike the other two.
    if (started == MeasureRun::StartResult::Refused)
        return;
    if (started == MeasureRun::StartResult::RegistrationRefused) {
        m_hooks.message(t(168), t(kNoOrbaSlotText));
        return;
    }
    m_results->setRowCount(0);
    // Goes back to 0 together with the table's row count, because tick() uses it as the index of
    // the next row to copy.
    m_rowsShown = 0;
    m_slotQuestionAsked = false;
    m_cancel->setEnabled(true);
    m_start->setEnabled(false);
    m_runTimer.start();
}

// Only asks the run to end. The timer keeps ticking so that m_run can wind down step by step, and
// Start stays disabled until finishRun().
void MeasureWindow::cancelRun()
{
    if (!m_run.active())
        return;
    m_run.cancel();
    m_cancel->setEnabled(false);
}

// Ends the run without waiting for further steps. The timer stops first, so no tick() can follow;
// the destructor depends on this.
void MeasureWindow::stopNow()
{
    m_runTimer.stop();
    m_run.stopNow();
}

void MeasureWindow::tick()
{
    const MeasureRun::Phase phase = m_run.step();
    m_status->setText(QString::fromStdString(m_run.status()));
    // Copies just the rows the table lacks: with 3 shown and 5 in the run, rows 3 and 4 are added.
    // Several rows from one step are therefore caught up at once.
    for (; m_rowsShown < m_run.rows().size(); ++m_rowsShown) {
        const MeasureRun::Row &row = m_run.rows()[m_rowsShown];
        const int r = m_results->rowCount();
        m_results->insertRow(r);
        m_results->setItem(r, 0, new QTableWidgetItem(QString::number(row.step)));
        m_results->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(row.time)));
        m_results->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(row.speed)));
        m_results->scrollToBottom();
    }
    if (phase == MeasureRun::Phase::AskSlotRetry && !m_slotQuestionAsked) {
        // A modal question runs its own event loop, in which the timer can call tick() again; the
        // flag keeps that inner call from asking a second time. It is cleared before the answer is
        // passed on, so a later refusal can raise the question anew.
        m_slotQuestionAsked = true;
        const bool again = m_hooks.askYesNo(t(kMeasureTitleText), t(kNoOrbaSlotText) + QLatin1Char('\n') + t(kAskAgainText));
        m_slotQuestionAsked = false;
        m_run.answerSlotRetry(again);
    }
    // The phase is read afresh, since the answer given above may have changed it after step()
    // returned.
    if (m_run.phase() == MeasureRun::Phase::Finished)
        finishRun();
}

void MeasureWindow::finishRun()
{
    // The timer has to stop before the question below: a tick while it is open would find the run
    // still finished and come here again.
    m_runTimer.stop();
    m_cancel->setEnabled(false);
    m_start->setEnabled(true);
    // A run aborted before its first row leaves no status text behind; otherwise the last one
    // stays readable.
    if (m_run.aborted() && m_run.rows().empty())
        m_status->clear();
    // An aborted run that has rows is offered for acceptance as well. On a no, nothing is emitted
    // and the rows stay in the table until the next start.
    if (!m_run.rows().empty() &&
        m_hooks.askYesNo(QStringLiteral("  ") + t(168), t(212) + m_name->text() + t(213))) {
        std::vector<std::pair<int, QString>> speeds;
        for (const MeasureRun::Row &row : m_run.rows())
            speeds.push_back({row.index, QString::fromStdString(row.speed)});
        Q_EMIT speedsAccepted(speeds);
    }
}

void MeasureWindow::refreshGauge()
{
    const int value = m_busLink.busValue(m_settings.bus, m_settings.feedbackAddress);
    // Bits are numbered from 1: bit 4 tests the mask 8. A number outside 1 to 8, such as the 0 of
    // an unset field, reads as not occupied.
    const auto bit = [value](int n) { return n >= 1 && n <= 8 && (value & (1 << (n - 1))) != 0; };
    m_gauge->setSensors(bit(m_settings.bit1), bit(m_settings.bit2));
}

void MeasureWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows the present state at once instead of after the first 100 ms.
    refreshGauge();
    m_gaugeTimer.start();
}

// The run goes on hidden until the loco stands and its slot is free.
void MeasureWindow::windowGone()
{
    m_gaugeTimer.stop();
    if (m_run.active()) {
        // m_runTimer is left running on purpose, as tick() must carry the run to its end.
        m_run.windowClosed();
        m_cancel->setEnabled(false);
    }
}

void MeasureWindow::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent() rejects a visible dialog and so leads to done(), which means
    // windowGone() can run twice for one closing.
    windowGone();
    QDialog::closeEvent(event);
}

// Esc ends a dialog through reject() and done() without a close event, so the gauge and the run
// have to be told here too.
void MeasureWindow::done(int result)
{
    windowGone();
    QDialog::done(result);
}

} // namespace locobase::ui
