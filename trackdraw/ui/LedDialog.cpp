#include "LedDialog.h"

#include "AddressLearning.h"
#include "DialogFields.h"

#include "trackdraw/LedCircles.h"

#include "common/GeneralPreferences.h"
#include "diagram/ui/DiagramPainter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackdraw {

namespace {

constexpr int kTextNumber = 129;
constexpr int kTextName = 728;
constexpr int kTextLine = 424;
constexpr int kTextAddress = 1110;   // the address field's label
constexpr int kTextBit = 196;
constexpr int kTextOffColour = 516;
constexpr int kTextOnColour = 517;
constexpr int32_t kSampleBackground = 0xC0C0C0;

std::string text(const QComboBox *box)
{
    return box->currentText().toStdString();
}

int32_t colourRefOf(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// A push-button face on grey, off or on, in the LED's two colours.
QPixmap sample(bool on, int32_t offColour, int32_t onColour)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(diagram::ui::colourRef(kSampleBackground));
    QPainter p(&pixmap);
    diagram::ui::DrawBevelBox(p, 10, 10, on ? 1 : 0, offColour, onColour, 0, 0, 1, 14, kSampleBackground);
    return pixmap;
}

} // namespace

LedDialog::LedDialog(LedDialogContext &context, int opened, int circle, int32_t &offColour, int32_t &onColour,
                     EditorBusLink *link, common::GeneralPreferences &general, Text text, Inform inform,
                     ChooseColour chooseColour, QWidget *parent)
    : QDialog(parent), m_context(context), m_opened(opened), m_circle(circle), m_offColour(offColour),
      m_onColour(onColour), m_text(std::move(text)), m_chooseColour(std::move(chooseColour))
{
    setWindowTitle(QStringLiteral("   ") + m_text(kTextLedDialogTitle));
    m_numberBox = new QComboBox;
    m_numberBox->setEditable(true);
    m_name = new QLineEdit;
    m_name->setMaxLength(kLedNameLength);
    m_line = valueCombo(0, 8);
    m_address = valueCombo(1, 111);
    m_bit = valueCombo(1, 8);
    m_offSample = new QPushButton;
    m_onSample = new QPushButton;
    for (QPushButton *b : {m_offSample, m_onSample}) {
        b->setFlat(true);
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(60, 24);
    }

    auto *form = new QFormLayout;
    form->addRow(m_text(kTextNumber), m_numberBox);
    form->addRow(m_text(kTextName), m_name);
    form->addRow(m_text(kTextLine), m_line);
    form->addRow(m_text(kTextAddress), m_address);
    form->addRow(m_text(kTextBit), m_bit);
    form->addRow(m_text(kTextOffColour), m_offSample);
    form->addRow(m_text(kTextOnColour), m_onSample);

    const AddressLearning::DialogButtons buttons = AddressLearning::makeDialogButtons(
        this, link, general, m_text, std::move(inform), AddressLearning::comboFields(m_line, m_address, m_bit));
    m_learning = buttons.learning;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);

    connect(m_offSample, &QPushButton::clicked, this, [this] { chooseSample(false); });
    connect(m_onSample, &QPushButton::clicked, this, [this] { chooseSample(true); });
    m_numberBox->setObjectName(QStringLiteral("number"));
    m_name->setObjectName(QStringLiteral("name"));
    m_line->setObjectName(QStringLiteral("line"));
    m_address->setObjectName(QStringLiteral("address"));
    m_bit->setObjectName(QStringLiteral("bit"));
    m_offSample->setObjectName(QStringLiteral("offColour"));
    m_onSample->setObjectName(QStringLiteral("onColour"));
    fill();
    m_numberBox->setFocus();
}

void LedDialog::fill()
{
    const diagram::Layout &layout = m_context.layout;
    if (m_opened >= 1)
        m_numberBox->addItem(QString::number(m_opened));
    for (int n = 1; n <= kLastLed; ++n)
        if (!ledHasCircles(layout, n) && n != m_opened)
            m_numberBox->addItem(QString::number(n));
    m_numberBox->setCurrentIndex(0);
    if (m_opened < 1) {
        m_line->setCurrentText(m_context.rememberedLine > 0 ? QString::number(m_context.rememberedLine)
                                                            : QStringLiteral("0"));
        m_address->setCurrentText(QString());
        m_bit->setCurrentText(QString());
        drawSamples();
        return;
    }
    const diagram::Led &l = layout.leds[size_t(m_opened)];
    m_name->setText(QString::fromStdString(l.name));
    m_line->setCurrentText(QString::number(l.busLine));
    m_address->setCurrentText(l.address > 0 ? QString::number(l.address) : QString());
    m_bit->setCurrentText(l.address > 0 && l.bit > 0 ? QString::number(l.bit) : QString());
    // The samples show the clicked circle, and its colours become the current ones.
    if (m_circle >= 0 && m_circle < int(layout.ledParts.size())) {
        m_offColour = layout.ledParts[size_t(m_circle)].offColour;
        m_onColour = layout.ledParts[size_t(m_circle)].onColour;
    }
    drawSamples();
}

void LedDialog::drawSamples()
{
    m_offSample->setIcon(sample(false, m_offColour, m_onColour));
    m_onSample->setIcon(sample(true, m_offColour, m_onColour));
}

void LedDialog::chooseSample(bool on)
{
    int32_t &colour = on ? m_onColour : m_offColour;
    const QColor chosen = m_chooseColour ? m_chooseColour(diagram::ui::colourRef(colour)) : QColor();
    if (!chosen.isValid())
        return;
    colour = colourRefOf(chosen);
    drawSamples();
}

QWidget *LedDialog::field(LedDialogField f) const
{
    switch (f) {
    case LedDialogField::Number: return m_numberBox;
    case LedDialogField::Name: return m_name;
    case LedDialogField::Line: return m_line;
    case LedDialogField::Address: return m_address;
    case LedDialogField::Bit: return m_bit;
    case LedDialogField::None: break;
    }
    return nullptr;
}

void LedDialog::accept()
{
    LedDialogValues v;
    v.typed = {text(m_numberBox), text(m_line), text(m_address), text(m_bit)};
    v.name = m_name->text().toStdString();
    v.offColour = m_offColour;
    v.onColour = m_onColour;
    m_outcome = applyLedDialog(m_context, m_opened, m_circle, v);
    if (m_outcome.result == 0) {
        if (QWidget *w = field(m_outcome.focus))
            w->setFocus();
        return;
    }
    QDialog::accept();
}

void LedDialog::done(int r)
{
    // Learning ends on every way out: OK, Enter, Cancel and the close box.
    m_learning->stop();
    QDialog::done(r);
}

} // namespace trackdraw
