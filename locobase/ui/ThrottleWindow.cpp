/*
 * Lets the user drive one loco from a dialog: clicks, typed steps and shortcut keys are written
 * into the fields of m_throttle and then sent. What the link reports comes back by one of two
 * ways. Without a slot path, a timer started by open polls the bus image through refresh; with
 * one, slotTablesChanged and slotRegistered pass the slot's values to showSlotValues. Both ways
 * set the controls without triggering their handlers, so a displayed value is not sent out again
 * as a command, and update m_throttle to match. Closing the dialog stops the timers and the
 * handshake before the throttle itself is closed.
 */
#include "ThrottleWindow.h"

#include "locobase/LocoForm.h"

#include "common/ui/WindowHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace locobase::ui {

namespace {
constexpr int kRefreshMs = 100;
constexpr int kDirectionPauseMs = 100;   // a Motorola loco stops before it turns
const QColor kMarkedStep(240, 150, 150);

// Changes a copy of the widget's own palette, so the field's background alone is replaced and its
// other colours stay.
void setBase(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

// Shows a state without the button's signals. Checking one radio button still unchecks its
// neighbour, because Qt does that directly and not through a signal.
void setChecked(QAbstractButton *button, bool on)
{
    const QSignalBlocker block(button);
    button->setChecked(on);
}
} // namespace

ThrottleWindow::ThrottleWindow(const LocoTexts &texts, LocoLink &link, const platform::Clock &clock, QWidget *parent)
    : QDialog(parent), m_texts(texts), m_link(link), m_throttle(link, clock), m_handshake(link, clock)
{
    setObjectName(QStringLiteral("ThrottleWindow"));
    setModal(false);
    // Kept apart from the window title, because showSystemFormat builds the caption anew from it
    // each time.
    m_title = t(236);
    setWindowTitle(m_title);
    build();
    addKeys();
    // Only connected here; the timer runs from open until closeEvent.
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { refresh(false); });
    // Fires once per start; sendDirectionLater starts it again itself while a direction still
    // waits.
    m_directionTimer.setSingleShot(true);
    connect(&m_directionTimer, &QTimer::timeout, this, &ThrottleWindow::sendDirectionLater);
    connect(&m_handshake, &HandshakeRunner::finished, this, [this](bool done) {
        if (done)
            showSystemFormat();
        // The button comes back whether or not the handshake succeeded, so it can be run again;
        // the caption changes on success only.
        m_handshakeButton->setEnabled(true);
    });
    // No button is the throttle's default: Return presses none; Esc closes the throttle as its
    // close box does, ending its timers and its registration.
    common::ui::answerKeys(this, nullptr);
}

ThrottleWindow::~ThrottleWindow() = default;

QString ThrottleWindow::t(int n) const
{
    return QString::fromStdString(m_texts.text(n));
}

void ThrottleWindow::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    auto *nameLabel = new QLabel(t(99));
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_name = new QLineEdit;
    m_name->setReadOnly(true);
    m_name->setFocusPolicy(Qt::NoFocus);   // the letter keys stay the throttle's
    m_name->setObjectName(QStringLiteral("ThrottleName"));
    m_keysBox = new QCheckBox(t(244));
    top->addWidget(nameLabel, 0, 0);
    top->addWidget(m_name, 0, 1, 1, 2);
    top->addWidget(m_keysBox, 0, 3, 1, 2);

    auto *speedLabel = new QLabel(t(209));
    speedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_speed = new QLineEdit(QStringLiteral("0"));
    m_speed->setObjectName(QStringLiteral("ThrottleSpeed"));
    m_speed->setMaximumWidth(48);
    // Lets through up to three digits, or none, so 99 can be typed; the limit of 31 is applied in
    // speedTyped.
    m_speed->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_speed));
    auto *stopButton = m_stop = new QPushButton(t(181));
    m_light = new QCheckBox(t(123));
    m_horn = new QCheckBox(t(237));
    m_handshakeButton = new QPushButton(t(342));
    // Return in the speed field is no click on a button.
    stopButton->setAutoDefault(false);
    m_handshakeButton->setAutoDefault(false);
    top->addWidget(speedLabel, 1, 0);
    top->addWidget(m_speed, 1, 1);
    top->addWidget(stopButton, 1, 2);
    top->addWidget(m_light, 1, 3);
    top->addWidget(m_horn, 1, 4);
    top->addWidget(m_handshakeButton, 1, 5);
    layout->addLayout(top);

    m_trackBar = new QSlider(Qt::Horizontal);
    m_trackBar->setObjectName(QStringLiteral("ThrottleTrackBar"));
    m_trackBar->setTickPosition(QSlider::TicksBelow);
    m_trackBar->setMinimumWidth(340);
    layout->addWidget(m_trackBar);

    auto *frames = new QHBoxLayout;
    // Radio buttons exclude each other within one parent. Direction and power therefore each need
    // a group box of their own, or choosing a direction would uncheck the power state.
    auto *direction = new QGroupBox(t(238));
    auto *d = new QHBoxLayout(direction);
    m_forward = new QRadioButton(t(239));
    m_reverse = new QRadioButton(t(240));
    m_forward->setChecked(true);
    d->addWidget(m_forward);
    d->addWidget(m_reverse);
    auto *power = new QGroupBox(t(241));
    auto *p = new QHBoxLayout(power);
    m_powerOff = new QRadioButton(t(242));
    m_powerOn = new QRadioButton(t(243));
    m_powerOff->setChecked(true);
    p->addWidget(m_powerOff);
    p->addWidget(m_powerOn);
    frames->addWidget(direction);
    frames->addWidget(power);
    layout->addLayout(frames);

    // Two rows of function keys, shown on demand: F1..F8 above F9..F16, right to left.
    auto *keys = new QGridLayout;
    for (int n = 1; n <= 16; ++n) {
        auto *key = new QPushButton(QStringLiteral("F%1").arg(n));
        // The checked state of the button is the function's state on screen; takeKeyStates reads
        // it from there.
        key->setCheckable(true);
        key->setAutoDefault(false);
        key->setFixedWidth(44);
        key->hide();
        m_keys[size_t(n - 1)] = key;
        // Column 7 - (n - 1) % 8 puts F1 at the right end (column 7) and F8 at the left (column
        // 0); F10 lands in the second row, column 6.
        keys->addWidget(key, n <= 8 ? 0 : 1, 7 - (n - 1) % 8);
        connect(key, &QPushButton::clicked, this, &ThrottleWindow::functionKeyClicked);
    }
    layout->addLayout(keys);
    m_refusal = new QLabel;
    m_refusal->setObjectName(QStringLiteral("ThrottleRefusal"));
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    layout->addWidget(m_refusal);
    // Keeps the dialog at its size hint, so it grows and shrinks as the function keys and the
    // refusal text appear and vanish.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // valueChanged also fires when code moves the slider, so code that only displays a step must
    // block the slider's signals. textEdited and clicked come from the user alone and need no such
    // care.
    connect(m_trackBar, &QSlider::valueChanged, this, &ThrottleWindow::speedMoved);
    connect(m_speed, &QLineEdit::textEdited, this, &ThrottleWindow::speedTyped);
    connect(stopButton, &QPushButton::clicked, this, &ThrottleWindow::stop);
    connect(m_light, &QCheckBox::clicked, this, &ThrottleWindow::lightClicked);
    connect(m_horn, &QCheckBox::clicked, this, &ThrottleWindow::hornClicked);
    connect(m_keysBox, &QCheckBox::clicked, this, &ThrottleWindow::showFunctionKeys);
    connect(m_forward, &QRadioButton::clicked, this, [this] { directionClicked(false); });
    connect(m_reverse, &QRadioButton::clicked, this, [this] { directionClicked(true); });
    connect(m_powerOff, &QRadioButton::clicked, this, [this] { powerClicked(false); });
    connect(m_powerOn, &QRadioButton::clicked, this, [this] { powerClicked(true); });
    connect(m_handshakeButton, &QPushButton::clicked, this, &ThrottleWindow::runHandshake);
}

// Shortcuts change a control with toggle or setChecked, neither of which emits clicked, so each
// one calls the matching handler itself afterwards.
void ThrottleWindow::addKeys()
{
    const auto key = [this](Qt::Key k, std::function<void()> f) {
        auto *s = new QShortcut(QKeySequence(k), this);
        connect(s, &QShortcut::activated, this, std::move(f));
    };
    // The loco's keys act as its controls do: not at all while those are disabled.
    const auto driveKey = [this, &key](Qt::Key k, std::function<void()> f) {
        // The check is made at each key press, not when the shortcut is created, so it follows the
        // throttle's present state.
        key(k, [this, f = std::move(f)] {
            if (m_throttle.drivesLoco())
                f();
        });
    };
    driveKey(Qt::Key_S, [this] { stop(); });
    driveKey(Qt::Key_F, [this] {
        m_keysBox->toggle();
        showFunctionKeys();
    });
    driveKey(Qt::Key_H, [this] {
        // open hides the horn on a slot path, and the key must then do nothing.
        if (m_horn->isVisible()) {
            m_horn->toggle();
            hornClicked();
        }
    });
    driveKey(Qt::Key_L, [this] {
        m_light->toggle();
        lightClicked();
    });
    driveKey(Qt::Key_R, [this] {
        m_reverse->setChecked(true);
        directionClicked(true);
    });
    driveKey(Qt::Key_V, [this] {
        m_forward->setChecked(true);
        directionClicked(false);
    });
    // The two power keys skip the drivesLoco check, so track power can be switched even while no
    // loco may be driven.
    key(Qt::Key_E, [this] {
        m_powerOn->setChecked(true);
        powerClicked(true);
    });
    key(Qt::Key_A, [this] {
        m_powerOff->setChecked(true);
        powerClicked(false);
    });
    for (int n = 1; n <= 8; ++n)
        driveKey(Qt::Key(Qt::Key_0 + n), [this, n] { numberKey(n); });
}

Registration ThrottleWindow::open(const QString &name, int decoderFormat, int address)
{
    // Must come first: the controls below are set up from what the throttle reports once it is
    // open.
    const Registration r = m_throttle.open(decoderFormat, address);
    m_name->setText(name);
    // On the command station the step field only shows the step (typing there drives nothing):
    // it takes no typing, and digit keys stay the throttle's.
    const bool station = m_link.stationIsOrba();
    m_speed->setReadOnly(station);
    m_speed->setFocusPolicy(station ? Qt::NoFocus : Qt::StrongFocus);
    m_horn->setVisible(!m_throttle.slotPath());
    m_handshakeButton->setVisible(m_throttle.slotPath());
    {
        // Setting the range can clamp the old value and so emit valueChanged; unblocked, that
        // would send a speed step merely because the window was opened.
        const QSignalBlocker block(m_trackBar);
        m_trackBar->setRange(0, m_throttle.topStep());
        m_trackBar->setValue(0);
    }
    if (r.ok)
        showSystemFormat();
    // The loco's slot already exists, so its present values replace the zero step set above.
    if (m_throttle.slotPath() && r.existingSlot != kNoSlot)
        showSlotValues(r.existingSlot, true);
    // Forced, because the last power and SX values may stem from an earlier opening and would hide
    // that the controls need setting.
    refresh(true);
    m_refreshTimer.start(kRefreshMs);
    m_trackBar->setFocus();
    return r;
}

// A returned refusal disables the driving controls and shows its message. The power and handshake
// buttons are left out on purpose of the list below, so they stay usable; shortcuts are held back
// separately by drivesLoco.
void ThrottleWindow::followForm(const QString &name, const std::string &address, int decoderFormat, bool linkAnswering)
{
    const auto refused = m_throttle.followForm(address, decoderFormat, linkAnswering, m_texts);
    const bool drives = !refused;
    for (QWidget *w : std::initializer_list<QWidget *>{m_trackBar, m_speed, m_stop, m_light, m_horn, m_forward,
                                                       m_reverse, m_keysBox})
        w->setEnabled(drives);
    for (QPushButton *key : m_keys)
        key->setEnabled(drives);
    m_refusal->setText(refused ? QString::fromStdString(refused->message) : QString());
    m_refusal->setVisible(!drives);
    // A slot throttle names its registered loco: the form's name only while the form shows
    // that loco (renamed), not while its name field is being retyped.
    if (!m_throttle.slotPath() || (m_throttle.drivesFormLoco(address, decoderFormat) && !name.isEmpty()))
        m_name->setText(name);
}

void ThrottleWindow::showSystemFormat()
{
    // The title is cut to 20 characters but not padded: one of 26 puts the format name after 20 +
    // 8 characters, one of 12 after 12 + 8.
    setWindowTitle(m_title.left(20) + QString(8, QLatin1Char(' ')) +
                   QString::fromStdString(systemFormatName(m_link.systemFormat())));
}

void ThrottleWindow::closeEvent(QCloseEvent *event)
{
    // The timers stop first, so that no tick refreshes or sends through a throttle that is already
    // closed.
    m_refreshTimer.stop();
    m_directionTimer.stop();
    m_handshake.stop();
    // Takes the tint off the marked field, which would otherwise keep it after the throttle has
    // gone.
    markSpeedField(0);
    m_throttle.close();
    QDialog::closeEvent(event);
    Q_EMIT closed();
}

// ---------------------------------------------------------------- commands

void ThrottleWindow::speedMoved(int step)
{
    // setText does not emit textEdited, so this does not call speedTyped in turn.
    m_speed->setText(QString::number(step));
    m_throttle.speed = step;
    m_throttle.send(ThrottleController::SourceSpeed);
}

// Runs on each edit, not on Return: typing 2 and then 5 into an empty field sends step 2, then 25,
// if the slider reaches that far. An emptied field converts to 0 and so stops the loco.
void ThrottleWindow::speedTyped(const QString &text)
{
    // On the command station the field only shows the step.
    if (m_link.stationIsOrba())
        return;
    int step = text.toInt();
    if (step > 31) {
        step = 31;
        m_speed->setText(QStringLiteral("31"));
    }
    // Without the blocker the slider would call speedMoved, which sends the step a second time.
    const QSignalBlocker block(m_trackBar);
    m_trackBar->setValue(step);
    // Read back from the slider, which clamps the step to its range, so no step above topStep is
    // sent.
    m_throttle.speed = m_trackBar->value();
    m_throttle.send(ThrottleController::SourceSpeed);
}

// setValue emits only when the slider really moves; the direct call sends the step even if the
// slider already stands there. A step beyond the range goes out as the nearest end.
void ThrottleWindow::driveStep(int step)
{
    m_trackBar->setValue(step);
    speedMoved(m_trackBar->value());
}

void ThrottleWindow::stop()
{
    {
        // Blocked so that the stop goes out exactly once, through the call below, and also when
        // the slider already shows 0.
        const QSignalBlocker block(m_trackBar);
        m_trackBar->setValue(0);
    }
    speedMoved(0);
}

void ThrottleWindow::lightClicked()
{
    m_throttle.light = m_light->isChecked();
    m_throttle.send(ThrottleController::SourceLight);
}

void ThrottleWindow::hornClicked()
{
    m_throttle.horn = m_horn->isChecked();
    // The horn is sent under the speed's source; it has none of its own here.
    m_throttle.send(ThrottleController::SourceSpeed);
}

void ThrottleWindow::directionClicked(bool reverse)
{
    m_throttle.reverse = reverse;
    m_throttle.send(reverse ? ThrottleController::SourceReverse : ThrottleController::SourceForward);
    // The send may hold the new direction back for the pause. A further click during the pause
    // starts the timer's full 100 ms again.
    if (m_throttle.directionPending())
        m_directionTimer.start(kDirectionPauseMs);
}

void ThrottleWindow::sendDirectionLater()
{
    // The controller decides by its own clock whether the pause is over. If the timer came
    // slightly early, it asks again every 10 ms until the direction is sent or no longer pending.
    if (!m_throttle.sendDueDirection() && m_throttle.directionPending())
        m_directionTimer.start(10);
}

void ThrottleWindow::powerClicked(bool on)
{
    m_throttle.switchPower(on);
}

void ThrottleWindow::showFunctionKeys()
{
    const int count = m_throttle.functionKeyCount();
    if (count == 0)
        return;
    const bool show = m_keysBox->isChecked();
    // With a count of 8 only the upper row, F1..F8, appears; unchecking the box hides all 16.
    for (int n = 1; n <= 16; ++n)
        m_keys[size_t(n - 1)]->setVisible(show && n <= count);
    // Must be set before the reload below, since both display paths skip the keys while this is
    // false. For the same reason the keys may be out of date when they reappear, and are loaded in
    // full.
    m_throttle.keysShown = show;
    if (show) {
        if (m_throttle.slotPath())
            showSlotValues(m_link.currentSlot(), true);
        refresh(true);
    }
}

// Packs the buttons into two bytes, lowest bit first: F1 and F3 checked give keys1 = 1 + 4 = 5,
// and F9 alone gives keys2 = 1.
void ThrottleWindow::takeKeyStates()
{
    uint8_t k1 = 0, k2 = 0;
    for (int n = 0; n < 8; ++n) {
        k1 |= uint8_t(m_keys[size_t(n)]->isChecked() ? 1u << n : 0u);
        k2 |= uint8_t(m_keys[size_t(n + 8)]->isChecked() ? 1u << n : 0u);
    }
    m_throttle.keys1 = k1;
    m_throttle.keys2 = k2;
}

void ThrottleWindow::functionKeyClicked()
{
    // A checkable button has already changed its state when clicked arrives, so the new state is
    // read here.
    takeKeyStates();
    m_throttle.sendFunctions();
}

void ThrottleWindow::numberKey(int n)
{
    if (!m_link.stationIsOrba())
        return;
    takeKeyStates();
    // Key 3 sends SourceKey1 + 2. The shortcut does not toggle the button itself, so the buttons
    // are set afterwards from the bytes the throttle then holds.
    m_throttle.send(ThrottleController::SourceKey1 + n - 1);
    showKeys(m_throttle.keys1, m_throttle.keys2);
}

void ThrottleWindow::runHandshake()
{
    // Disabled only if the run really started, because the finished signal is what enables the
    // button again.
    if (m_handshake.run())
        m_handshakeButton->setEnabled(false);
}

// ---------------------------------------------------------------- display

void ThrottleWindow::showSpeed(int step)
{
    const QSignalBlocker block(m_trackBar);
    m_trackBar->setValue(step);
    // Field and throttle take the slider's clamped value, so all three agree even if the reported
    // step is beyond the range.
    m_speed->setText(QString::number(m_trackBar->value()));
    m_throttle.speed = m_trackBar->value();
}

// Tints the field that speedField supplies for the current step, one at a time: the former field
// turns white first. Step 0 just clears the mark, and an empty field is not marked.
void ThrottleWindow::markSpeedField(int step)
{
    if (m_marked)
        setBase(m_marked, QColor(Qt::white));
    m_marked = nullptr;
    if (step <= 0 || !speedField)
        return;
    QLineEdit *field = speedField(step);
    if (field && !field->text().trimmed().isEmpty()) {
        setBase(field, kMarkedStep);
        m_marked = field;
    }
}

// The reverse of takeKeyStates: keys1 = 5 checks F1 and F3 and unchecks the rest of the upper row.
void ThrottleWindow::showKeys(uint8_t keys1, uint8_t keys2)
{
    for (int n = 0; n < 8; ++n) {
        setChecked(m_keys[size_t(n)], keys1 & (1u << n));
        setChecked(m_keys[size_t(n + 8)], keys2 & (1u << n));
    }
    m_throttle.keys1 = keys1;
    m_throttle.keys2 = keys2;
}

// The SX path shows the loco byte, its functions and the track power as the bus image holds
// them; every path shows the power (address 127, bit 7).
void ThrottleWindow::refresh(bool force)
{
    const int power = (m_link.lineZeroValue(buslink::kStationPowerAddress) & 128) ? 1 : 0;
    // Only a change of the bus value moves the buttons, so a click the bus does not reflect yet is
    // not undone at the next tick.
    if (force || power != m_lastPower) {
        m_lastPower = power;
        // Checks the button that applies instead of unchecking the other, as an exclusive radio
        // button cannot be unchecked directly.
        setChecked(power ? m_powerOn : m_powerOff, true);
    }
    if (m_throttle.slotPath())
        return;
    const auto v = m_throttle.sxView();
    // Holds even for a forced refresh. m_lastSx stays as it was, so a change made during the lock
    // is noticed at the first tick after it.
    if (!v || m_link.lineZeroLocked(m_throttle.address()))
        return;
    // The test for no earlier view comes first and guards the comparisons that follow it.
    const bool changed = !m_lastSx || v->speed != m_lastSx->speed || v->reverse != m_lastSx->reverse ||
                         v->light != m_lastSx->light || v->horn != m_lastSx->horn;
    if (force || changed) {
        showSpeed(v->speed);
        markSpeedField(v->speed);
        setChecked(v->reverse ? m_reverse : m_forward, true);
        setChecked(m_light, v->light);
        setChecked(m_horn, v->horn);
        m_throttle.reverse = v->reverse;
        m_throttle.light = v->light;
        m_throttle.horn = v->horn;
    }
    // The view carries a single function byte, for F1..F8; the second byte is passed back
    // unchanged.
    if (m_throttle.keysShown && (force || !m_lastSx || v->functions != m_lastSx->functions))
        showKeys(v->functions, m_throttle.keys2);
    m_lastSx = v;
}

void ThrottleWindow::slotTablesChanged()
{
    const int slot = m_link.currentSlot();
    if (m_throttle.slotPath())
        showSlotValues(slot, false);
}

void ThrottleWindow::slotRegistered(int slot)
{
    if (!m_throttle.slotPath())
        return;
    showSystemFormat();
    // Shows everything, since a newly registered slot has values the controls have not displayed
    // yet.
    showSlotValues(slot, true);
}

// Unless all is set, only values that differ from the previous tables are shown. If the user has
// moved the slider from 10 to 14 while the tables still say 10, a change of the light updates the
// light and leaves the slider alone.
void ThrottleWindow::showSlotValues(int slot, bool all)
{
    // Fetched once, so that both views below are taken from the same state of the tables.
    const SlotTables tables = m_link.slotTables();
    const auto now = m_throttle.slotView(tables, slot);
    if (!now)
        return;
    const auto before = m_throttle.previousSlotView(tables, slot);
    if (all || now->speed != before->speed)
        showSpeed(now->speed);
    if (all || now->light != before->light) {
        setChecked(m_light, now->light);
        m_throttle.light = now->light;
    }
    if (all || now->reverse != before->reverse) {
        setChecked(now->reverse ? m_reverse : m_forward, true);
        m_throttle.reverse = now->reverse;
    }
    if (m_throttle.keysShown && (all || now->functions1 != before->functions1 || now->functions2 != before->functions2))
        showKeys(now->functions1, now->functions2);
}

} // namespace locobase::ui
