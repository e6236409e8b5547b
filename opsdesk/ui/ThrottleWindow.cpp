/*
 * Runs one throttle's window: operator actions go out as worker commands through post(), and the
 * worker's state comes back as a view through apply(), which stores it in m_view and refreshes the
 * controls. The button handlers consult that stored view to decide which key to send. Values set
 * by code are kept from being sent out again, either by blocking signals or by listening to
 * clicked, which code doesn't trigger. ShowLocoPicture() works out the layout and window height,
 * and drawNeedle() reads the displayed texts, so those must be set before it runs.
 */
#include "ThrottleWindow.h"
#include "common/ui/InputModifiers.h"
#include "common/ui/QtStrings.h"

#include <algorithm>

#include "ThrottleImages.h"
#include "common/Val.h"
#include "common/ui/ImageLoader.h"
#include "common/ui/WindowHelpers.h"
#include "opsdesk/ThrottleGauge.h"

#include <QCloseEvent>
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace opsdesk {

namespace {

using common::ui::qs;

// The order must match the picture and tooltip order in the constructor, since button() finds a
// button by subtracting Direction.
enum Button { Direction = 6, Light, Horn, Stop, Whistle };

// The message of an SX1 loco's function key when the byte after the loco's is taken.
constexpr int kSusiTitleText = 762;
constexpr int kSusiNotFreeText = 763;

} // namespace

// The language texts mark a line break with an at sign.
QString throttleMessage(const std::string &text)
{
    return qs(text).replace(QLatin1Char('@'), QLatin1Char('\n'));
}

ThrottleWindow::ThrottleWindow(int throttle, const TextLookup &uiText, PictureFinder pictures, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_throttle(throttle), m_text(uiText),
      m_pictures(std::move(pictures))
{
    setObjectName(QStringLiteral("throttle%1").arg(throttle));
    setTitleText(QString());
    auto text = [this](int n) { return qs(m_text(n)); };
    auto label = [this](const QString &t, int x, int y) {
        auto *l = new QLabel(t, this);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    QLabel *locoLabel = label(text(233), 2, 8);
    QLabel *actual = label(text(261), 4, 56);
    QLabel *setStep = label(text(262), 132, 8);
    QLabel *setSlider = label(text(262), 2, 30);
    QLabel *delayLabel = label(text(263), 84, 56);
    // A control starts right of its caption when the caption is longer than its place.
    const auto after = [](QLabel *caption, int x) { return std::max(x, caption->geometry().right() + 2); };

    m_loco = new QComboBox(this);
    // Typing selects the first matching name.
    common::ui::makeValueCombo(m_loco, common::ui::ComboTyping::CompleteTyped);
    // The right edge stays at 128: a caption that pushes the start from 24 to 32 narrows the list
    // from 104 to 96 pixels.
    m_loco->setGeometry(after(locoLabel, 24), 2, 128 - after(locoLabel, 24), 22);
    m_loco->view()->setMinimumWidth(180);
    m_loco->setToolTip(text(264));
    // Fires on Return and also when the field loses focus, so a name equal to the one last shown
    // must not count as a new choice.
    connect(m_loco->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString name = locoField();
        if (name.toStdString() != m_shownLoco)
            Q_EMIT locoChosen(name);
    });
    connect(m_loco, &QComboBox::activated, this, [this](int) {
        const QString name = locoField();
        if (name.toStdString() != m_shownLoco)
            Q_EMIT locoChosen(name);
    });

    m_stepBox = new QSpinBox(this);
    m_stepBox->setGeometry(after(setStep, 154), 2, 198 - after(setStep, 154), 22);
    m_stepBox->setRange(0, 31);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setGeometry(after(setSlider, 20), 26, 190 - after(setSlider, 20), 20);
    m_slider->setRange(0, 31);
    // Box and slider share one slot, which copies the value to both with their signals blocked.
    connect(m_stepBox, &QSpinBox::valueChanged, this, &ThrottleWindow::stepChosen);
    connect(m_slider, &QSlider::valueChanged, this, &ThrottleWindow::stepChosen);

    m_stepText = new QLabel(QStringLiteral("0"), this);
    m_stepText->setGeometry(after(actual, 18), 53, 26, 20);
    m_stepText->setAlignment(Qt::AlignCenter);
    m_kmhText = new QLabel(QStringLiteral("0.0"), this);
    // With a short caption the step display ends at pixel 43 and the speed starts at 44 with a
    // width of 40; a long caption moves it right and shrinks it to no less than 34.
    const int kmhX = std::max(44, m_stepText->geometry().right() + 1);
    m_kmhText->setGeometry(kmhX, 53, std::max(34, 84 - kmhX), 20);
    delayLabel->move(std::max(84, m_kmhText->geometry().right() + 2), 56);
    m_kmhText->setAlignment(Qt::AlignCenter);

    const int images[5] = {49, 52, 54, 55, 57};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QToolButton(this);
        b->setGeometry(5 + 35 * i, 82, 35, 24);
        b->setIcon(throttleIcon(images[i]));
        b->setIconSize(QSize(35, 24));
        b->setToolTip(text(270 + i));
        b->setAutoRaise(false);
        m_buttons[size_t(i)] = b;
    }
    m_buttons[4]->setEnabled(false);
    connect(button(Direction), &QToolButton::clicked, this, [this] { post(cmd::ThrottleDirection, m_throttle); });
    // Sends the opposite of the state in the last view, so the icon changes only when the worker
    // answers.
    connect(button(Light), &QToolButton::clicked, this,
            [this] { post(cmd::ThrottleKey, 0, m_throttle, m_view.light ? 52 : 51); });
    connect(button(Horn), &QToolButton::clicked, this, [this] {
        // A sounding horn is always switched off; Ctrl matters only when it is silent and then
        // selects key 138 instead of 53.
        const int key = m_view.horn ? 54 : common::ui::ctrlWithInput() ? 138 : 53;
        post(cmd::ThrottleKey, 0, m_throttle, key);
    });
    connect(button(Stop), &QToolButton::clicked, this, [this] {
        // Ctrl lets the loco run down to zero by a ramp. A plain click ends a running ramp and
        // sends the stop key.
        if (common::ui::ctrlWithInput()) {
            post(cmd::ThrottleRampToZero, m_throttle);
            return;
        }
        post(cmd::StopThrottleRamp, m_throttle);
        post(cmd::ThrottleKey, 0, m_throttle, 55);
        // Without the delay the controls drop to zero at once, and no step command follows because
        // setStepControls() blocks their signals. With the delay ticked they keep the requested
        // step.
        if (!m_delayActive->isChecked()) {
            setStepControls(0);
            m_stepText->setText(QStringLiteral("0"));
        }
    });
    connect(button(Whistle), &QToolButton::clicked, this, [this] { post(cmd::ThrottleWhistle, m_throttle); });

    m_delayActive = new QCheckBox(this);
    m_delayActive->setGeometry(176, 56, 14, 14);
    m_delayActive->setToolTip(text(265) + QLatin1Char('\n') + text(266) + QLatin1Char('\n') + text(267));
    // Connected to clicked, so setSettings() and speedometerClicked() can tick the box without
    // sending this command.
    connect(m_delayActive, &QCheckBox::clicked, this, [this](bool on) {
        post(cmd::ThrottleDelayActive, m_throttle, on ? 1 : 0, m_delay->value(), m_slider->value());
        colourDisplays();
    });
    m_delay = new QSpinBox(this);
    m_delay->setGeometry(after(delayLabel, 129), 55, std::clamp(174 - after(delayLabel, 129), 30, 42), 18);
    m_delay->setRange(0, 255);
    m_delay->setToolTip(text(268) + QLatin1Char('\n') + text(269));
    connect(m_delay, &QSpinBox::valueChanged, this, [this](int v) { post(cmd::ThrottleDelay, v, m_throttle); });

    // Each switch tells the worker its new state and lays the window out at once, without waiting
    // for a new view.
    auto box = [&](int x, int y, const QString &tip, int code) {
        auto *b = new QCheckBox(this);
        b->move(x, y);
        b->setToolTip(text(265) + QLatin1Char('\n') + tip);
        connect(b, &QCheckBox::clicked, this, [this, code](bool on) {
            post(code, m_throttle, on ? 1 : 0);
            ShowLocoPicture();
        });
        return b;
    };
    // The three switches one below the other, a pixel between them, the last one above the
    // window's bottom edge.
    m_keysBox = box(182, 73, text(275), cmd::ThrottleFunctionKeys);
    m_speedometerBox = box(182, 88, text(282), cmd::ThrottleSpeedometer);
    m_pictureBox = box(182, 103, text(276), cmd::ThrottlePicture);
    for (QCheckBox *b : {m_keysBox, m_speedometerBox, m_pictureBox})
        b->setFixedSize(14, 14);
    m_pictureBox->setEnabled(false);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("locoPicture"));
    m_picture->hide();
    for (int f = 1; f <= 16; ++f) {
        auto *k = new QToolButton(this);
        k->setText(QStringLiteral("F%1").arg(f));
        k->setCheckable(true);
        // Keys run from right to left: F1 stands at x 172 and F8 at 4, then F9 starts the second
        // row at 172 again.
        k->setGeometry(172 - 24 * ((f - 1) % 8), f <= 8 ? 118 : 140, 24, 20);
        k->setToolTip(text(277) + QStringLiteral(" %1 ").arg(f) + text(278));
        k->hide();
        connect(k, &QToolButton::clicked, this, [this, k, f](bool on) {
            // The button has already toggled itself when clicked arrives, so a refused press must
            // be undone here.
            if (!m_view.used) {
                k->setChecked(false);
                return;
            }
            // Only F1 to F8 of a loco without a slot need that byte; F9 to F16 pass this test.
            if (f <= 8 && !m_view.slotLoco && !m_view.susiFree) {
                // The functions of an SX1 loco go to the byte after its address.
                k->setChecked(false);
                QMessageBox::warning(this, throttleMessage(m_text(kSusiTitleText)),
                                     throttleMessage(m_text(kSusiNotFreeText)).arg(m_view.address));
                return;
            }
            // The first number is the new state and the last the key code: F1 sends 16, F16 sends
            // 31.
            post(cmd::ThrottleKey, on ? 1 : 0, m_throttle, 15 + f);
        });
        m_keys[size_t(f - 1)] = k;
    }
    m_speedometer = new QLabel(this);
    m_speedometer->setObjectName(QStringLiteral("speedometer"));
    m_speedometer->hide();
    // A QLabel has no click signal, so eventFilter() picks up the mouse presses.
    m_speedometer->installEventFilter(this);
    m_gauge = speedometerBase(179);

    colourDisplays();
    setFixedSize(throttle::kWindowWidth, 112);
}

// Null for a number outside Direction to Whistle.
QToolButton *ThrottleWindow::button(int k) const
{
    return k >= Direction && k <= Whistle ? m_buttons[size_t(k - Direction)] : nullptr;
}

QToolButton *ThrottleWindow::functionKey(int number) const
{
    return number >= 1 && number <= 16 ? m_keys[size_t(number - 1)] : nullptr;
}

void ThrottleWindow::setTitleText(const QString &title)
{
    // An empty title falls back to text 260 with the throttle number in two digits.
    setWindowTitle(title.isEmpty() ? QStringLiteral(" ") + qs(m_text(260)) + QStringLiteral(" ") +
                                         qs(common::zeroPadded(m_throttle, 2))
                                   : title);
}

void ThrottleWindow::setLocoNames(const QStringList &names)
{
    // Clearing the list also empties the edit field, so a name the operator has begun to type is
    // saved and put back.
    const QString field = locoField();
    const QSignalBlocker blocker(m_loco);
    m_loco->clear();
    m_loco->addItems(names);
    m_loco->setEditText(field);
}

void ThrottleWindow::setSettings(const std::string &loco, int delay, bool delayActive, bool picture, bool keys,
                                 bool speedometer)
{
    // The delay box reports valueChanged and needs the blocker; the check boxes report clicked and
    // don't.
    const QSignalBlocker b1(m_delay);
    m_delay->setValue(delay);
    m_delayActive->setChecked(delayActive);
    m_pictureBox->setChecked(picture);
    m_keysBox->setChecked(keys);
    m_speedometerBox->setChecked(speedometer);
    setLocoField(qs(loco));
    colourDisplays();
}

QString ThrottleWindow::locoField() const
{
    return m_loco->currentText().trimmed();
}

void ThrottleWindow::setLocoField(const QString &name)
{
    const QSignalBlocker blocker(m_loco);
    m_loco->setEditText(name);
    // Remembered trimmed, as locoField() returns it, so that leaving the field unchanged is not
    // taken for a choice.
    m_shownLoco = name.trimmed().toStdString();
}

void ThrottleWindow::post(int code, int a1, int a2, int a3, int a4, const std::string &s2)
{
    WorkerCommand c{code, a1, a2, a3, a4};
    c.s2 = s2;
    // Ctrl is read when the command is posted, so the receiver sees the key state that went with
    // the action.
    c.ctrl = common::ui::ctrlWithInput();
    Q_EMIT command(c);
}

void ThrottleWindow::setStepControls(int step)
{
    // Unblocked, each setValue() would enter stepChosen() again and post further commands. Both
    // controls clamp the step to their current maximum.
    const QSignalBlocker b1(m_stepBox);
    const QSignalBlocker b2(m_slider);
    m_stepBox->setValue(step);
    m_slider->setValue(step);
}

void ThrottleWindow::stepChosen(int step)
{
    setStepControls(step);
    // With the delay ticked, moving a control only sets the requested step; a click on the speed
    // display then sends it as the target. Without it the step goes out at once and is shown
    // before the needle is drawn, because the needle reads the step display.
    if (!m_delayActive->isChecked()) {
        post(cmd::ThrottleKey, step, m_throttle, 56);
        showStep(step);
    }
    drawNeedle();
}

void ThrottleWindow::showStep(int step)
{
    m_stepText->setText(QString::number(step));
    // The speed table is indexed by steps 0 to 31. A slot loco keeps its old speed text until the
    // next view brings one.
    if (!m_view.slotLoco && step >= 0 && step <= 31)
        m_kmhText->setText(QString::number(m_view.speeds[size_t(step)], 'f', 1));
}

void ThrottleWindow::apply(const ThrottleView &view)
{
    // Compared before m_view is overwritten, as the old values are gone afterwards.
    const bool locoChanged = view.locoName != m_view.locoName || view.decoderFormat != m_view.decoderFormat ||
                             view.pictureFile != m_view.pictureFile;
    m_view = view;
    setTitleText(qs(view.title));
    m_loco->setEnabled(view.comboEnabled);
    // A name is not replaced while the operator is in the field.
    if (view.used && !m_loco->hasFocus())
        setLocoField(qs(view.locoName));
    {
        const QSignalBlocker b1(m_stepBox);
        const QSignalBlocker b2(m_slider);
        // Lowering the maximum pulls a higher value down and would report it as a new step, hence
        // the blockers.
        m_stepBox->setMaximum(view.topStep);
        m_slider->setMaximum(view.topStep);
    }
    if (view.stepControls)
        setStepControls(view.shownStep);
    // In a halt the display holds no number, so drawNeedle() reads it as 0 and the thick needle
    // drops to zero.
    m_stepText->setText(view.halt ? QStringLiteral("Hlt") : QString::number(view.shownStep));
    m_kmhText->setText(qs(view.kmh));
    button(Direction)->setIcon(throttleIcon(view.direction ? 50 : 49));
    button(Light)->setIcon(throttleIcon(view.light ? 51 : 52));
    button(Horn)->setIcon(throttleIcon(view.horn ? (view.coupling ? 58 : 53) : 54));
    button(Whistle)->setEnabled(view.whistle);
    m_pictureBox->setEnabled(view.pictureEnabled);
    for (int f = 1; f <= 16; ++f) {
        // Each byte covers eight keys: F10 is bit 1 of the second one.
        const int bits = f <= 8 ? view.functions1 : view.functions2;
        const QSignalBlocker blocker(m_keys[size_t(f - 1)]);
        m_keys[size_t(f - 1)]->setChecked((bits >> ((f - 1) % 8)) & 1);
    }
    // The worker decides the delay (a loco brings its own when the throttle's is below 2);
    // the box shows it when a loco is assigned or the window is laid out, never while the
    // operator is typing in it.
    if ((view.relayout || locoChanged) && !m_delay->hasFocus() && m_delay->value() != view.delay) {
        const QSignalBlocker blocker(m_delay);
        m_delay->setValue(view.delay);
    }
    colourDisplays();
    // A full layout draws the needle itself if the speedometer is shown.
    if (view.relayout || locoChanged)
        ShowLocoPicture();
    else
        drawNeedle();
}

void ThrottleWindow::colourDisplays()
{
    // Light yellow with a loco, pink while a ramp runs, grey without a loco; the step in red
    // while the loco is braking below it.
    QString background = QStringLiteral("#f0f0f0");
    if (m_view.ramping)
        background = QStringLiteral("#ffd0d0");
    else if (m_view.used)
        background = QStringLiteral("#ffffd0");
    // A ramp from shown step 12 to target 5 turns both displays red; one from 5 to 12 leaves them
    // black.
    const bool braking = m_view.ramping && m_view.targetStep < m_view.shownStep;
    const QString style = QStringLiteral("background-color: %1; color: %2;")
                              .arg(background, braking ? QStringLiteral("red") : QStringLiteral("black"));
    m_stepText->setStyleSheet(style);
    m_kmhText->setStyleSheet(style);
}

void ThrottleWindow::drawNeedle()
{
    if (!m_speedometerBox->isChecked())
        return;
    // The base picture follows the step count; formats without one keep the picture there.
    const QImage base = speedometerBase(throttle::baseImageOf(m_view.decoderFormat));
    NeedleValues v;
    v.shownStep = m_stepText->text().toInt();
    v.requestedStep = m_stepBox->value();
    v.factor = m_view.factor;
    v.maxStep = m_view.maxStep;
    v.label = m_kmhText->text();
    m_gauge = drawSpeedometer(base, v);
    m_speedometer->setPixmap(QPixmap::fromImage(m_gauge));
    m_speedometer->resize(m_gauge.size());
}

void ThrottleWindow::ShowLocoPicture()
{
    const bool keys = m_keysBox->isChecked();
    const bool speedometer = m_speedometerBox->isChecked();
    // Stays null, with height 0, when the picture is switched off, can't be found or fails to
    // load; layoutOf() gets that height.
    QImage image;
    if (m_pictureBox->isChecked() && !m_view.pictureFile.empty()) {
        const QString path = m_pictures ? m_pictures(m_view.pictureFile) : QString();
        if (!path.isEmpty()) {
            common::ui::ImageResult loaded = common::ui::loadImageFile(path);
            if (loaded.ok())
                image = loaded.image;
        }
    }
    const throttle::Layout l = throttle::layoutOf(keys, speedometer, m_view.decoderFormat, image.height());
    // The second row of keys appears only if the layout asks for it.
    for (int f = 1; f <= 16; ++f)
        m_keys[size_t(f - 1)]->setVisible(keys && (f <= 8 || l.wideKeys));
    if (speedometer) {
        m_speedometer->move(1, l.speedometerTop);
        m_speedometer->show();
        drawNeedle();
    } else {
        m_speedometer->hide();
    }
    if (l.picture) {
        m_picture->setGeometry(2, l.pictureTop, 194, l.pictureHeight);
        m_picture->setPixmap(QPixmap::fromImage(
            image.scaled(194, l.pictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        m_picture->setAlignment(Qt::AlignCenter);
        m_picture->show();
    } else {
        m_picture->hide();
    }
    // The size is fixed, so the window grows or shrinks only by fixing it anew.
    setFixedSize(throttle::kWindowWidth, l.height);
}

void ThrottleWindow::speedometerClicked(QPoint at)
{
    const int mark = throttle::markAt(at.x(), at.y());
    if (mark < 0)
        return;
    // A mark can stand for more than the loco's top step, so the result is capped.
    const int step = std::min(throttle::stepOfMark(mark, m_view.decoderFormat), m_view.topStep);
    setStepControls(step);
    // A dial click asks for a ramp, so it turns the delay on. Ticking the box by code sends
    // nothing, and the command is therefore posted by hand, ahead of the target.
    m_delayActive->setChecked(true);
    post(cmd::ThrottleDelayActive, m_throttle, 1, m_delay->value(), step);
    drawNeedle();
    post(cmd::ThrottleSpeedTarget, m_throttle, step);
    colourDisplays();
}

bool ThrottleWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_speedometer && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            speedometerClicked(mouse->position().toPoint());
            // Consumes the press; otherwise it would travel on to the window and mousePressEvent()
            // would report a loco click. Other buttons still get there.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ThrottleWindow::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (event->button() == Qt::LeftButton) {
        // The area of the step and speed displays. A click there sends the requested step as
        // target, but only with the delay ticked and a step that differs from the shown one; any
        // other left click reports the loco name.
        const bool onDisplay = at.x() >= 22 && at.x() <= 82 && at.y() >= 54 && at.y() <= 74;
        if (onDisplay && m_delayActive->isChecked() && m_stepBox->value() != m_view.shownStep)
            post(cmd::ThrottleSpeedTarget, m_throttle, m_stepBox->value());
        else
            Q_EMIT locoClicked(locoField());
    } else if (event->button() == Qt::RightButton) {
        if (ctrl) {
            post(cmd::ThrottleRunTimes, m_throttle);
            Q_EMIT runTimesWanted(m_throttle, event->globalPosition().toPoint());
        } else if (!locoField().isEmpty()) {
            // The name travels in the command's text; an empty field sends nothing.
            post(cmd::ThrottleChooseLoco, 0, 0, 0, 0, locoField().toStdString());
        }
    }
    QWidget::mousePressEvent(event);
}

void ThrottleWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        m_delay->setFocus();
    QWidget::keyReleaseEvent(event);
}

void ThrottleWindow::closeEvent(QCloseEvent *event)
{
    // Announced by throttle number before the base class handles the event.
    Q_EMIT closing(m_throttle);
    QWidget::closeEvent(event);
}

} // namespace opsdesk
