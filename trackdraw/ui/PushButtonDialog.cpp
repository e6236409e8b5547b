/*
 * Builds the dialog for one push button, fills it from the layout and hands the entries over when
 * OK is pressed. The constructor makes the fields and then calls fill(), which tells a new button,
 * a plain one and a barrier button apart by m_opened. The two colours are kept twice, in the
 * dialog context and in the general preferences, and each change writes both before showColours()
 * redraws the two colour buttons. accept() passes the fields on as text and closes the dialog when
 * nothing was refused.
 */
#include "PushButtonDialog.h"

#include "DialogFields.h"

#include "trackdraw/LevelCrossings.h"
#include "diagram/DiagramLimits.h"

#include "common/GeneralPreferences.h"
#include "diagram/ui/DiagramPainter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackdraw {

namespace {

// Seconds with two decimals, three where the milliseconds need them: a stored time is
// shown whole, so OK keeps it.
QString seconds(int ms)
{
    // Three decimals keep each millisecond and one trailing zero is dropped: 9500 gives "9.50",
    // 32767 gives "32.767" and 0 gives "0.00".
    QString s = QString::number(ms / 1000.0, 'f', 3);
    if (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    return s;
}

} // namespace

PushButtonDialog::PushButtonDialog(PushButtonDialogContext &context, int opened, EditorBusLink *link,
                                   common::GeneralPreferences &general, Text text, Inform inform,
                                   ChooseColour colourRequester, QWidget *parent)
    : ElementDialog(std::move(text), parent), m_context(context), m_opened(opened), m_general(general),
      m_chooseColour(std::move(colourRequester))
{
    const bool barrier = opened >= diagram::FirstBarrierButton && opened <= diagram::LastBarrierButton;
    setWindowTitle(QStringLiteral("   ") + m_text(barrier ? kTextBarrierDialogTitle : kTextButtonDialogTitle));
    makeBindingFields(PushButtonField::Text, "text", diagram::maxCharacters(diagram::TextField::ButtonName), 111);
    for (QLineEdit *&p : m_patterns) {
        p = new QLineEdit;
        guardDiagramText(p, diagram::maxCharacters(diagram::TextField::ButtonPattern), m_text(kTextCharacterRefused));
    }
    // The list offers 0.50 to 9.50 in steps of half a second; fill() may show a stored time that
    // lies between or beyond them.
    QStringList times;
    for (int half = 1; half <= 19; ++half)
        times << seconds(half * 500);
    m_time = valueCombo(times);
    // Room for the longest time a button holds, "32.767", beside the items' "9.50".
    m_time->setMinimumContentsLength(6);
    m_group = valueCombo(1, kLastButtonGroup);
    m_offColour = new QPushButton;
    m_onColour = new QPushButton;

    // A barrier button is named by its level crossing's number.
    const BindingHints hints =
        rangeHints(barrier ? diagram::numberLimit(diagram::NumberField::LevelCrossing).highest : diagram::LastPlainButton);
    auto *form = new QFormLayout;
    form->addRow(barrier ? m_text(kTextCrossingTitle) : m_text(129), withHint(m_numberBox, hints.number));
    form->addRow(m_text(728), withHint(m_name, hints.name));
    auto *addressBox = new QGroupBox(m_text(462));
    auto *addressForm = new QFormLayout(addressBox);
    addressForm->addRow(m_text(424), withHint(m_line, hints.line));
    addressForm->addRow(m_text(192), withHint(m_address, hints.address));
    auto *bitBox = new QGroupBox(m_text(463));
    auto *bitForm = new QFormLayout(bitBox);
    bitForm->addRow(m_text(196), withHint(m_bit, hints.bit));
    auto *patternBox = new QGroupBox(m_text(464));
    auto *patternForm = new QFormLayout(patternBox);
    patternForm->addRow(m_text(427), withHint(m_patterns[0], m_text(428)));
    patternForm->addRow(m_text(429), withHint(m_patterns[1], m_text(428)));
    patternForm->addRow(m_text(430), withHint(m_patterns[2], m_text(428)));
    auto *rest = new QFormLayout;
    rest->addRow(m_text(431), withHint(m_time, m_text(432)));
    rest->addRow(m_text(433), withHint(m_group, m_text(426) + QStringLiteral("99 )")));
    rest->addRow(m_text(434), m_offColour);
    rest->addRow(m_text(435), m_onColour);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(addressBox);
    layout->addWidget(bitBox);
    layout->addWidget(patternBox);
    layout->addLayout(rest);
    layout->addLayout(makeButtons(link, general, std::move(inform)));

    connect(m_offColour, &QPushButton::clicked, this, [this] { chooseColour(false); });
    connect(m_onColour, &QPushButton::clicked, this, [this] { chooseColour(true); });

    addField(m_patterns[0], "onPattern", PushButtonField::OnPattern);
    addField(m_patterns[1], "offPattern", PushButtonField::OffPattern);
    addField(m_patterns[2], "statePattern", PushButtonField::StatePattern);
    addField(m_time, "time", PushButtonField::Time);
    addField(m_group, "group", PushButtonField::Group);
    m_offColour->setObjectName(QStringLiteral("offColour"));
    m_onColour->setObjectName(QStringLiteral("onColour"));
    // Runs after all widgets exist, because it also draws the colour buttons, and before the focus
    // is set, because it disables the number box of a barrier button.
    fill();
    // A barrier button's number and text are fixed: the bus line comes first.
    if (m_numberBox->isEnabled())
        m_numberBox->setFocus();
    else
        m_line->setFocus();
}

void PushButtonDialog::fill()
{
    const auto &layout = m_context.layout;
    // The current preferences are the starting colours; they stay unless the dialog was opened on
    // an existing box, whose own colours replace them below.
    m_context.offColour = m_general.tasterAus;
    m_context.onColour = m_general.tasterEin;
    const bool barrier = m_opened >= diagram::FirstBarrierButton;
    if (barrier) {
        // The crossing number is the distance from FirstBarrierButton, so the button three places
        // after it shows 3.
        m_numberBox->setCurrentText(QString::number(m_opened - diagram::FirstBarrierButton));
        m_numberBox->setEnabled(false);
        m_name->setEnabled(false);
    } else {
        fillNumberCombo(m_numberBox, m_opened, diagram::LastPlainButton,
                        [&layout](int n) { return layout.buttons[size_t(n)].partCount == 0; });
    }
    m_group->setCurrentText(QString());
    m_time->setCurrentText(seconds(0));
    // A new button has no stored data: it starts with the remembered bus line, time 0.00 and no
    // group, and the layout is not read for it.
    if (m_opened < 1) {
        m_line->setCurrentText(numberOrEmpty(m_context.rememberedLine));
        showColours();
        return;
    }
    const diagram::PushButton &b = layout.buttons[size_t(m_opened)];
    m_name->setText(QString::fromStdString(b.name));
    m_line->setCurrentText(QString::number(b.busLine));
    // Without an address the address, bit and pattern fields stay empty, while line, time and
    // group are still shown.
    if (b.address > 0) {
        m_address->setCurrentText(QString::number(b.address));
        // A button works either with one bit or with patterns. A bit above 0 leaves the pattern
        // fields empty; bit 0 marks the pattern form and fills all three.
        if (b.bit > 0) {
            m_bit->setCurrentText(QString::number(b.bit));
        } else {
            m_bit->setCurrentText(QStringLiteral("0"));
            m_patterns[0]->setText(QString::fromStdString(b.onPattern));
            m_patterns[1]->setText(QString::fromStdString(b.offPattern));
            m_patterns[2]->setText(QString::fromStdString(b.stateMask));
        }
    }
    m_time->setCurrentText(seconds(b.resetTime));
    if (b.group > 0)
        m_group->setCurrentText(QString::number(b.group));
    // The index is tested before use, since a caller without a box passes -1.
    if (m_context.currentPart >= 0 && size_t(m_context.currentPart) < layout.buttonParts.size()) {
        const diagram::ButtonPart &part = layout.buttonParts[size_t(m_context.currentPart)];
        // Opening the dialog on a box already makes that box's colours the current ones in the
        // preferences, before anything is chosen.
        m_context.offColour = m_general.tasterAus = part.offColour;
        m_context.onColour = m_general.tasterEin = part.onColour;
    }
    showColours();
}

void PushButtonDialog::showColours()
{
    // A box of the button size in its off and on state, as the sheet shows it.
    for (bool on : {false, true}) {
        const QPixmap picture = buttonFace(on, m_context.offColour, m_context.onColour, m_general.tasterSize);
        QPushButton *button = on ? m_onColour : m_offColour;
        button->setIcon(QIcon(picture));
        // The icon size follows the picture, because a button shrinks an icon that is larger than
        // its icon size.
        button->setIconSize(picture.size());
    }
}

void PushButtonDialog::chooseColour(bool on)
{
    if (!m_chooseColour)
        return;
    const int32_t current = on ? m_context.onColour : m_context.offColour;
    const QColor chosen = m_chooseColour(diagram::ui::colourRef(current));
    // An invalid colour means that the choice was cancelled, and both stored values stay as they
    // are.
    if (!chosen.isValid())
        return;
    const int32_t value = diagram::ui::toColourRef(chosen);
    (on ? m_context.onColour : m_context.offColour) = value;
    (on ? m_general.tasterEin : m_general.tasterAus) = value;
    showColours();
}

void PushButtonDialog::accept()
{
    // The entries travel as raw text; numbers are neither parsed nor checked in this method.
    PushButtonDialogValues v;
    v.number = comboText(m_numberBox);
    v.text = m_name->text().toStdString();
    v.line = comboText(m_line);
    v.address = comboText(m_address);
    v.bit = comboText(m_bit);
    v.onPattern = m_patterns[0]->text().toStdString();
    v.offPattern = m_patterns[1]->text().toStdString();
    v.statePattern = m_patterns[2]->text().toStdString();
    v.time = comboText(m_time);
    v.group = comboText(m_group);
    const PushButtonDialogOutcome out = applyPushButtonDialog(m_context, m_opened, v);
    // On a refusal the dialog stays open with its entries, and m_outcome keeps its earlier value.
    if (refused(out.result, out.focus))
        return;
    // Set before the dialog closes, because the caller reads outcome() as soon as exec() returns.
    m_outcome = out;
    QDialog::accept();
}

} // namespace trackdraw
