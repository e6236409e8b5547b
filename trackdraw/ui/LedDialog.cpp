/*
 * Edits one LED's number, name and bus binding together with the two current LED colours. The
 * constructor builds the fields and fill() loads them; accept() gathers them into LedDialogValues
 * and passes these to applyLedDialog, whose outcome stays readable after the dialog has ended. The
 * colours take another path: they are references to the caller's values and change as soon as one
 * is chosen, without waiting for accept().
 */
#include "LedDialog.h"

#include "DialogFields.h"

#include "trackdraw/LedCircles.h"

#include "diagram/ui/DiagramPainter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackdraw {

namespace {

constexpr int kLedTextNumber = 129;
constexpr int kLedTextName = 728;
constexpr int kLedTextLine = 424;
constexpr int kLedTextAddress = 1110;   // the address field's label
constexpr int kLedTextBit = 196;
constexpr int kTextOffColour = 516;
constexpr int kTextOnColour = 517;
constexpr int kSampleSize = 14;

} // namespace

LedDialog::LedDialog(LedDialogContext &context, int opened, int circle, int32_t &offColour, int32_t &onColour,
                     EditorBusLink *link, common::GeneralPreferences &general, Text text, Inform inform,
                     ChooseColour chooseColour, QWidget *parent)
    : ElementDialog(std::move(text), parent), m_context(context), m_opened(opened), m_circle(circle),
      m_offColour(offColour), m_onColour(onColour), m_chooseColour(std::move(chooseColour))
{
    setWindowTitle(QStringLiteral("   ") + m_text(kTextLedDialogTitle));
    makeBindingFields(LedDialogField::Name, "name", kLedNameLength, 111);
    m_offSample = new QPushButton;
    m_onSample = new QPushButton;
    for (QPushButton *b : {m_offSample, m_onSample}) {
        b->setFlat(true);
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(60, 24);
    }

    auto *form = new QFormLayout;
    addBindingRows(form, {kLedTextNumber, kLedTextName, kLedTextLine, kLedTextAddress, kLedTextBit},
                   rangeHints(kLastLed));
    form->addRow(m_text(kTextOffColour), m_offSample);
    form->addRow(m_text(kTextOnColour), m_onSample);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(makeButtons(link, general, std::move(inform)));

    connect(m_offSample, &QPushButton::clicked, this, [this] { chooseSample(false); });
    connect(m_onSample, &QPushButton::clicked, this, [this] { chooseSample(true); });
    m_offSample->setObjectName(QStringLiteral("offColour"));
    m_onSample->setObjectName(QStringLiteral("onColour"));
    // Has to follow the setup above, since it writes into the binding fields and the samples.
    fill();
    m_numberBox->setFocus();
}

void LedDialog::fill()
{
    const diagram::Layout &layout = m_context.layout;
    // The condition holds for LED numbers that have no circles in the layout.
    fillNumberCombo(m_numberBox, m_opened, kLastLed, [&layout](int n) { return !ledHasCircles(layout, n); });
    // A new LED has no entry to read: it starts with the remembered bus line, or 0 when there is
    // none, and with the current colours. Returning here keeps m_opened from being used as an
    // index below.
    if (m_opened < 1) {
        m_line->setCurrentText(m_context.rememberedLine > 0 ? QString::number(m_context.rememberedLine)
                                                            : QStringLiteral("0"));
        drawSamples();
        return;
    }
    const diagram::Led &l = layout.leds[size_t(m_opened)];
    m_name->setText(QString::fromStdString(l.name));
    // Without an address the bit means nothing and shows as 0, even if the LED has another one
    // stored.
    showBinding(l.busLine, l.address, l.address > 0 ? l.bit : 0);
    // The samples show the clicked circle, and its colours become the current ones.
    if (m_circle >= 0 && m_circle < int(layout.ledParts.size())) {
        m_offColour = layout.ledParts[size_t(m_circle)].offColour;
        m_onColour = layout.ledParts[size_t(m_circle)].onColour;
    }
    // Drawn after the colours were taken over, as the icons are made from them. A circle of -1
    // leaves the current colours as they were.
    drawSamples();
}

void LedDialog::drawSamples()
{
    // Each face is given both colours and the flag tells which state it shows, so both are drawn
    // anew after any change.
    m_offSample->setIcon(buttonFace(false, m_offColour, m_onColour, kSampleSize));
    m_onSample->setIcon(buttonFace(true, m_offColour, m_onColour, kSampleSize));
}

void LedDialog::chooseSample(bool on)
{
    // A reference, so the assignment below writes through to the caller's colour.
    int32_t &colour = on ? m_onColour : m_offColour;
    // An invalid colour stands for no choice, whether the chooser is unset or returned none; the
    // old colour then stays.
    const QColor chosen = m_chooseColour ? m_chooseColour(diagram::ui::colourRef(colour)) : QColor();
    if (!chosen.isValid())
        return;
    colour = diagram::ui::toColourRef(chosen);
    drawSamples();
}

void LedDialog::accept()
{
    LedDialogValues v;
    v.typed = typedBinding();
    v.name = m_name->text().toStdString();
    v.offColour = m_offColour;
    v.onColour = m_onColour;
    m_outcome = applyLedDialog(m_context, m_opened, m_circle, v);
    // A refused entry does not reach QDialog::accept(), so the dialog stays open and the next OK
    // reads the fields afresh and replaces m_outcome.
    if (refused(m_outcome.result, m_outcome.focus))
        return;
    QDialog::accept();
}

} // namespace trackdraw
