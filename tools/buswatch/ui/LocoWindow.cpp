/*
 * Runs the panel that registers one loco, drives it and releases it. Clicks and slider moves look
 * up the slot of the panel loco kept in LinkState and become PanelCommands handed to the
 * RequestGate; values come back through updateFromSlot(), which reads the slot from the station
 * image. Programmatic changes must not look like user input, so the slider and the system list are
 * set with their signals blocked, and the check boxes are wired to clicked, which setChecked()
 * does not emit. prepareLoco() has to set the panel loco before a slot can be searched for it.
 */
#include "LocoWindow.h"

#include "common/Val.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/WindowHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace buswatch {

namespace {
// Longest wait for the link to take one release; it applies per slot, so three registered locos
// can hold up the closing for six seconds.
constexpr int64_t kReleaseWaitMs = 2000;
// Pause between the stop and the change of direction of a Motorola loco.
constexpr int kMotorolaStopMs = 200;
} // namespace

LocoWindow::LocoWindow(LinkState &state, RequestGate &gate, platform::Clock &clock, PanelServices services,
                       bool large, QWidget *parent)
    : QDialog(parent), m_state(state), m_gate(gate), m_clock(clock), m_services(std::move(services))
{
    // Runs once per deferral: updateFromSlot() starts it during a freeze, and it calls back with
    // the slot remembered there.
    m_thaw.setSingleShot(true);
    connect(&m_thaw, &QTimer::timeout, this, [this] { updateFromSlot(m_deferredSlot); });
    setWindowTitle(QStringLiteral("  SX2 Lok  "));
    setModal(false);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QGridLayout;
    m_address = new QLineEdit(this);
    m_address->setMaxLength(4);
    m_address->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), this));
    m_address->setFixedWidth(60);
    m_systems = new QComboBox(this);
    for (const DecoderSystem &s : decoderSystems())
        m_systems->addItem(QString::fromUtf8(s.text));
    top->addWidget(new QLabel(QStringLiteral("Lok-Adresse:"), this), 0, 0);
    top->addWidget(m_address, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Lok-Decodersystem:"), this), 0, 2);
    top->addWidget(m_systems, 0, 3);
    m_speed = new QSlider(Qt::Horizontal, this);
    m_speed->setRange(0, 127);
    m_speedText = new QLabel(QStringLiteral("0"), this);
    m_speedText->setMinimumWidth(40);
    top->addWidget(new QLabel(QStringLiteral("Fahrsufe"), this), 1, 0);
    top->addWidget(m_speed, 1, 1, 1, 2);
    top->addWidget(m_speedText, 1, 3);
    layout->addLayout(top);

    auto *driving = new QHBoxLayout;
    m_light = new QCheckBox(QStringLiteral("Licht"), this);
    m_direction = new QCheckBox(QStringLiteral("Richtung"), this);
    m_stop = new QPushButton(QStringLiteral("Nothalt"), this);
    m_power = new QPushButton(QStringLiteral("ORBA ein/aus"), this);
    m_power->setCheckable(true);
    for (QWidget *w : {static_cast<QWidget *>(m_light), static_cast<QWidget *>(m_direction),
                       static_cast<QWidget *>(m_stop), static_cast<QWidget *>(m_power)})
        driving->addWidget(w);
    layout->addLayout(driving);

    auto *functions = new QGridLayout;
    for (int f = 1; f <= 16; ++f) {
        auto *box = new QCheckBox(QStringLiteral("F") + QString::fromStdString(common::zeroPadded(f, 2)), this);
        m_functions[size_t(f - 1)] = box;
        // Two rows of eight: F8 lands in row 0, column 7, and F9 in row 1, column 0.
        functions->addWidget(box, (f - 1) / 8, (f - 1) % 8);
        // A click sends the whole group of eight, F1 to F8 as group 0 and F9 to F16 as group 1.
        connect(box, &QCheckBox::clicked, this, [this, f] { functionsClicked(f <= 8 ? 0 : 1); });
    }
    layout->addLayout(functions);

    auto *buttons = new QHBoxLayout;
    m_register = new QPushButton(QStringLiteral("anmelden"), this);
    m_release = new QPushButton(QStringLiteral("abmelden"), this);
    buttons->addWidget(m_register);
    buttons->addWidget(m_release);
    layout->addLayout(buttons);
    resize(large ? 450 : 400, 260);

    connect(m_register, &QPushButton::clicked, this, &LocoWindow::registerLoco);
    connect(m_release, &QPushButton::clicked, this, &LocoWindow::releaseLoco);
    // This signal and valueChanged also fire on changes made by code, which is why the resets and
    // refreshes below use QSignalBlocker.
    connect(m_systems, &QComboBox::currentIndexChanged, this, &LocoWindow::systemChosen);
    connect(m_speed, &QSlider::valueChanged, this, &LocoWindow::speedChosen);
    // A stop is sent again when the slider is let go at 0 (the DCC and Motorola rule).
    connect(m_speed, &QSlider::sliderReleased, this, [this] {
        if (m_speed->value() == 0)
            speedChosen(0);
    });
    connect(m_light, &QCheckBox::clicked, this, &LocoWindow::lightClicked);
    connect(m_direction, &QCheckBox::clicked, this, &LocoWindow::directionClicked);
    connect(m_stop, &QPushButton::clicked, this, &LocoWindow::emergencyStop);
    connect(m_power, &QPushButton::clicked, this, &LocoWindow::powerClicked);
    // Return registers the loco typed; Esc closes as the close box does, asking about the
    // locos still registered.
    common::ui::answerKeys(this, m_register);
}

// Any slot outside 0 to 31 opens the panel with an empty address. The controls are reset first, so
// nothing of the previous loco remains if the slot yields no view.
void LocoWindow::toggleFor(int slot)
{
    if (isVisible()) {
        closeWithQuestion();
        return;
    }
    {
        // Without the blockers, setting the slider to 0 would run speedChosen() and could send a
        // stop to the loco driven last.
        const QSignalBlocker blockList(m_systems), blockSlider(m_speed);
        m_systems->setCurrentIndex(0);
        m_speed->setMaximum(127);
        m_speed->setValue(0);
    }
    m_speedText->setText(QStringLiteral("0"));
    setFunctionBoxes(FunctionBoxes::All);
    // No slider position equals -1, so the next speed chosen is not taken for a repeat.
    m_lastSpeedSent = -1;
    m_address->clear();
    if (slot >= 0 && slot < 32) {
        const ImageBytes image = m_state.image();
        const int address = DecodeLocoAddress(image[size_t(slotOffset(slot, ColAddressHigh))],
                                              image[size_t(slotOffset(slot, ColAddressLow))],
                                              image[size_t(slotOffset(slot, ColFormat))]);
        m_address->setText(QString::number(address));
        // Must come before updateFromSlot(), which ignores a slot that is not the current one.
        m_state.setCurrentSlot(slot);
    }
    // The window has to be visible before the refresh below, since updateFromSlot() returns at
    // once for a hidden panel.
    show();
    raise();
    if (slot >= 0 && slot < 32)
        updateFromSlot(slot);
    m_address->setFocus();
}

void LocoWindow::updateFromSlot(int slot)
{
    if (!isVisible() || slot != m_state.currentSlot())
        return;
    // While a command of the panel is on its way the slot's old values are not shown; the
    // newest values are shown once that time is over, so a change that came meanwhile (the
    // station's answer to an emergency stop) is not lost.
    if (const int64_t wait = m_state.panelFreezeUntil - m_clock.nowMs(); wait > 0) {
        m_deferredSlot = slot;
        // The extra millisecond puts the timer past the end of the freeze. A longer wait is
        // covered in stages: with 2500 ms left it fires after about 1001 ms, finds some 1499 ms
        // remaining and starts again.
        m_thaw.start(int(std::min<int64_t>(wait, 1000)) + 1);
        return;
    }
    bool correctionPending = false;
    {
        // The pending requests are shared under linkMutex; the lock covers just this read and is
        // released before the view is built.
        std::lock_guard<std::mutex> lock(m_state.linkMutex);
        correctionPending = m_state.requests.modeCorrection.set;
    }
    const auto view = panelViewOf(m_state.image(), slot, correctionPending);
    if (!view)
        return;
    {
        // Blocked so that values read from the slot are not sent back to the station as new
        // commands.
        const QSignalBlocker blockList(m_systems), blockSlider(m_speed);
        m_systems->setCurrentIndex(view->systemItem);
        // The maximum goes first, because setValue() clips to the range in force.
        m_speed->setMaximum(view->sliderMax);
        m_speed->setValue(view->slider);
    }
    setFunctionBoxes(view->functions);
    m_speedText->setText(QString::fromStdString(view->speedText));
    m_light->setChecked(view->light);
    m_direction->setChecked(view->direction);
    // Bit 0 stands for F1 and bit 15 for F16, so functionBits 0x0005 ticks F1 and F3.
    for (int f = 0; f < 16; ++f)
        m_functions[size_t(f)]->setChecked((view->functionBits >> f) & 1);
}

void LocoWindow::clearAddress()
{
    if (isVisible())
        m_address->clear();
}

void LocoWindow::setPowerPressed(bool on)
{
    if (m_power->isChecked() != on)
        m_power->setChecked(on);
}

// Asks nothing itself; the question comes from closeEvent(), which close() triggers.
void LocoWindow::closeWithQuestion()
{
    close();
}

// The tests run in order, so the question appears only with slots registered and the link up.
// After No the list stays as it is, and a close in progress goes on either way.
void LocoWindow::askToRelease()
{
    if (!m_state.registeredSlots().empty() && !m_state.linkDown &&
        m_services.ask(QStringLiteral("Abmelden"),
                       QStringLiteral("Es sind noch Loks angemeldet.\nSollen diese abgemeldet werden?   "))) {
        releaseAllSlots();
        m_state.clearRegisteredSlots();
    }
}

void LocoWindow::releaseAllSlots()
{
    for (int slot : m_state.registeredSlots()) {
        // Makes the slot being released the current one, so refreshes for other slots are ignored
        // meanwhile.
        m_state.setCurrentSlot(slot);
        const PanelCommand release{RequestKind::Release, uint8_t(slot)};
        if (!m_gate.make(release))
            continue;   // waits in the side list and goes out later
        // Once the session ends nobody waits: the releases stay queued and the link sends
        // what it can while it stops.
        const int64_t until = m_clock.nowMs() + kReleaseWaitMs;
        // Ends when the link has taken the release, after two seconds, or as soon as the session
        // ends. A timeout is not reported; the loop simply moves on to the next slot.
        while (!m_gate.taken(release) && m_clock.nowMs() < until && !common::ui::sessionEnding())
            m_services.pump(10);
    }
}

void LocoWindow::closeEvent(QCloseEvent *event)
{
    // Every way of closing (the loco button, the close box, Esc) asks about the registered
    // locos first. The question is asked within the close: a second close() from here would
    // be ignored while this one runs.
    askToRelease();
    QDialog::closeEvent(event);
}

// Encodes the address for the given format and makes the result the panel loco. If the address
// cannot be encoded it returns false and leaves the previous panel loco in place.
bool LocoWindow::prepareLoco(int address, uint8_t format)
{
    const auto bytes = encodeLocoAddress(address, format);
    if (!bytes)
        return false;
    m_state.setPanelLoco({true, *bytes, format});
    return true;
}

// The checks run from the link down to the address, and the first that fails shows its message.
// The focus returns to the address field in every case.
void LocoWindow::registerLoco()
{
    const QString title = QStringLiteral("Anmelden");
    if (m_state.linkDown) {
        m_services.message(title, QStringLiteral("Keine Verbindung zur Zentrale!  "));
    } else if (m_systems->currentIndex() < 0) {
        m_services.message(title, QStringLiteral("Bitte ein Decoder-System auswählen!   "));
    } else if (m_address->text().isEmpty()) {
        m_services.message(title, QStringLiteral("Zum Anmelden der Lok bitte eine Lok-Adresse eingeben!    "));
    } else if (m_address->text().toInt() < 1) {
        // The field takes at most four typed digits, so this catches entries such as 0 or 0000.
        m_services.message(title, QStringLiteral("Lok-Adressen beginnen mit 1!     "));
    } else {
        const DecoderSystem &system = decoderSystems()[size_t(m_systems->currentIndex())];
        if (prepareLoco(m_address->text().toInt(), system.format)) {
            const PanelLoco loco = m_state.panelLoco();
            const SlotSearch search = findSlotForLoco(m_state.image(), slotCount(m_state.frameLength), loco.address,
                                                      loco.format);
            // A loco that already holds a slot can be registered even when none is free; it is
            // refused only if both searches fail.
            if (search.holding < 0 && search.free < 0) {
                m_services.message(QStringLiteral("Lok anmelden"), QStringLiteral("Kein Slot mehr frei!   "));
            } else {
                PanelCommand command{RequestKind::Register};
                // Sends the address as encoded by prepareLoco(), not the number typed.
                command.address = loco.address;
                command.format = loco.format;
                command.modeFlagWanted = system.modeFlag;
                m_gate.make(command);
            }
        }
    }
    m_address->setFocus();
}

// Looks up the typed address in the format of the loco prepared last, not in the system now chosen
// in the list. With no loco prepared yet there is no format to search with, and the answer is that
// the loco is not registered.
void LocoWindow::releaseLoco()
{
    const QString title = QStringLiteral("Abmelden");
    if (m_state.linkDown) {
        m_services.message(title, QStringLiteral("Keine Verbindung zur Zentrale!  "));
        return;
    }
    if (m_address->text().isEmpty()) {
        m_services.message(title, QStringLiteral("Zum Abmelden der Lok bitte eine Lok-Adresse eingeben"));
        return;
    }
    const PanelLoco last = m_state.panelLoco();
    // This replaces the panel loco with the typed address, even if no slot is then found for it.
    if (last.prepared && prepareLoco(m_address->text().toInt(), last.format)) {
        if (const auto slot = m_state.findPanelLoco()) {
            request(RequestKind::Release, *slot, 0);
            return;
        }
    }
    m_services.message(title, QStringLiteral("Lok ist nicht angemeldet!"));
}

void LocoWindow::systemChosen(int item)
{
    // A combo box reports -1 when nothing is selected, which must not be used as an index.
    if (item < 0 || item >= kDecoderSystemCount)
        return;
    const DecoderSystem &system = decoderSystems()[size_t(item)];
    // If the slider stands above the new maximum, Qt pulls it down and emits valueChanged, so
    // speedChosen() runs with the reduced value.
    m_speed->setMaximum(system.sliderMax);
    setFunctionBoxes(system.functions);
}

void LocoWindow::setFunctionBoxes(FunctionBoxes boxes)
{
    // The start value All fits the freshly built boxes, which are enabled, so skipping an equal
    // setting is correct from the first call.
    if (boxes == m_boxes)
        return;
    m_boxes = boxes;
    // All enables the sixteen boxes, F1to4 just the first four, and any other value disables the
    // whole set.
    for (int f = 1; f <= 16; ++f)
        m_functions[size_t(f - 1)]->setEnabled(boxes == FunctionBoxes::All || (boxes == FunctionBoxes::F1to4 && f <= 4));
}

// Goes by the loco prepared last, not by the entry selected in the system list.
bool LocoWindow::isSx2() const
{
    return m_state.panelLoco().format == FormatSx2;
}

// Gives the slot the driving controls act on. The address text is only tested for being empty; the
// slot belongs to the panel loco in LinkState, so typing another number does not by itself
// redirect the commands.
std::optional<int> LocoWindow::knownLoco()
{
    // Without an address there is nothing to drive, so moving a control stays silent instead of
    // raising a message.
    if (m_address->text().isEmpty())
        return std::nullopt;
    if (auto slot = m_state.findPanelLoco())
        return slot;
    m_services.linkMessage(QStringLiteral("Lok"), QStringLiteral("Die Lok ist nicht angemeldet!     "));
    return std::nullopt;
}

void LocoWindow::request(RequestKind kind, int slot, int value)
{
    // Slot and value are cut to eight bits, so callers must keep both within 0 to 255.
    m_gate.make(PanelCommand{kind, uint8_t(slot), uint8_t(value)});
}

void LocoWindow::speedChosen(int v)
{
    m_speedText->setText(QString::number(v));
    // Drops a repeated value, except 0 for formats other than SX2. Letting the slider go at 0
    // after a 0 was sent thus sends a second stop for DCC, while for SX2 it returns here.
    if (v == m_lastSpeedSent && !(v == 0 && !isSx2()))
        return;
    if (const auto slot = knownLoco()) {
        // Remembered only once a slot was found, so a value chosen without a registered loco can
        // be tried again.
        m_lastSpeedSent = v;
        request(RequestKind::Speed, *slot, speedRequestValue(m_state.panelLoco().format, v));
    }
}

void LocoWindow::lightClicked()
{
    if (const auto slot = knownLoco()) {
        // The request carries bit 0 along with the light in bit 1, so the slot's present bit 0 is
        // read back and kept: with it set, light on gives 3 and light off gives 1.
        const int modeFlag = m_state.imageByte(slotOffset(*slot, ColAddressLow)) & 1;
        request(RequestKind::SlotFlags, *slot, (m_light->isChecked() ? 2 : 0) | modeFlag);
    }
}

void LocoWindow::emergencyStop()
{
    // Searches directly instead of through knownLoco(), so an empty address field does not block
    // the stop. SX2 gets speed 0, the other formats get 1.
    if (const auto slot = m_state.findPanelLoco())
        request(RequestKind::Speed, *slot, isSx2() ? 0 : 1);
    else
        m_services.linkMessage(QStringLiteral("Lok"), QStringLiteral("Die Lok ist nicht angemeldet!     "));
}

void LocoWindow::directionClicked()
{
    const auto slot = knownLoco();
    if (!slot)
        return;
    if (m_state.panelLoco().format == FormatMotorola && m_speed->value() > 1) {
        // A Motorola loco is stopped before it turns.
        m_gate.makeBlocking(PanelCommand{RequestKind::Speed, uint8_t(*slot), 0});
        // Lets the stop stand for 200 ms before the direction goes out; pumping instead of
        // sleeping keeps the windows responsive.
        const int64_t until = m_clock.nowMs() + kMotorolaStopMs;
        while (m_clock.nowMs() < until)
            m_services.pump(10);
    }
    // The direction travels in bit 7, so the value is either 0x80 or 0.
    request(RequestKind::Direction, *slot, m_direction->isChecked() ? 0x80 : 0);
}

void LocoWindow::functionsClicked(int group)
{
    const auto slot = knownLoco();
    if (!slot)
        return;
    // Built afresh from all eight boxes of the group, because one request sets them together: in
    // group 1, F9 and F11 ticked give bits 0 and 2, so 5.
    int value = 0;
    for (int k = 0; k < 8; ++k)
        if (m_functions[size_t(group * 8 + k)]->isChecked())
            value |= 1 << k;
    request(group == 0 ? RequestKind::F1to8 : RequestKind::F9to16, *slot, value);
}

} // namespace buswatch
