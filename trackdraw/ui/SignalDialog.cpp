/*
 * Builds the signal dialog, fills it from the layout and hands what was entered to
 * applySignalDialog(). The constructor creates the fields, registers them under object names, sets
 * the tooltips and then calls fill(). Number 0 stands for a new part, which takes its type from
 * the palette code and keeps the starting values; a number from 1 up is an index into the layout's
 * signals. accept() closes the dialog only when the values were not refused, and outcome() then
 * holds the result.
 */
#include "SignalDialog.h"

#include "DialogFields.h"
#include "SignalDialogTips.h"

#include "diagram/DiagramLimits.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trackdraw {

namespace {

// Texts of the dialog.
constexpr int kSignalTextNumber = 129, kSignalTextName = 728, kSignalTextLine = 230;
constexpr int kSignalTextAddress = 231, kSignalTextBit = 232;
constexpr int kTextSection1 = 300, kTextTurnout = 301, kTextSection2 = 302;
constexpr int kTextPartners = 355, kTextPartner1 = 356, kTextPartner2 = 357;
constexpr int kTextPolarity = 1160, kSignalTextNormal = 240, kSignalTextInverted = 239;

} // namespace

// Maps a type to the number of its language text. Several codes share a name: 1 and 8 both give
// 334, and 7 and 10 both give 216. An unknown code gives 0, for which the dialog shows an empty
// label.
int signalTypeNameText(int typeCode)
{
    switch (typeCode) {
    case 1: case 8: return 334;
    case 2: case 9: return 213;
    case 3: return 214;
    case 4: return 215;
    case 5: return 335;
    case 6: return 217;
    case 7: case 10: return 216;
    default: return 0;
    }
}

SignalDialog::SignalDialog(SignalDialogContext &context, int n, int typeCode, int line, EditorBusLink *link,
                           const common::GeneralPreferences &general, Text text, Inform inform, QWidget *parent)
    : ElementDialog(std::move(text), parent), m_context(context), m_number(n), m_typeCode(typeCode)
{
    setWindowTitle(QStringLiteral("   ") + m_text(kTextSignalDialogTitle));
    // An existing signal shows its stored type and the palette code is not looked at; n must then
    // be a valid index into signals.
    const int type = n >= 1 ? context.layout.signals[size_t(n)].type : typeCode;
    auto *typeName = new QLabel(signalTypeNameText(type) ? m_text(signalTypeNameText(type)) : QString());
    typeName->setAlignment(Qt::AlignCenter);
    typeName->setObjectName(QStringLiteral("typeName"));

    makeBindingFields(SignalDialogField::Name, "name", diagram::maxCharacters(diagram::TextField::SignalName), 111);
    m_section1 = valueCombo(1, diagram::BlockCount);
    m_turnout = valueCombo(1, diagram::TurnoutCount);
    m_section2 = valueCombo(1, diagram::BlockCount);
    m_line->setCurrentText(QString::number(line));
    // Clears the three boxes for a new part, since fill() returns before it reaches them. For an
    // existing signal fill() sets them afterwards.
    for (QComboBox *box : {m_section1, m_turnout, m_section2})
        box->setCurrentText(QString());

    auto *form = new QFormLayout;
    addBindingRows(form, {kSignalTextNumber, kSignalTextName, kSignalTextLine, kSignalTextAddress, kSignalTextBit});
    form->addRow(m_text(kTextSection1), m_section1);
    form->addRow(m_text(kTextTurnout), m_turnout);
    form->addRow(m_text(kTextSection2), m_section2);

    auto *partners = new QGroupBox(m_text(kTextPartners));
    auto *partnerForm = new QFormLayout(partners);
    m_partner1 = new QLineEdit;
    m_partner2 = new QLineEdit;
    for (QLineEdit *e : {m_partner1, m_partner2}) {
        // Limits typing to three characters and to 0 to 999. Whether a signal of that number
        // exists is not checked here. The validator belongs to its field and is deleted with it.
        e->setMaxLength(3);
        e->setValidator(new QIntValidator(0, 999, e));
    }
    partnerForm->addRow(m_text(kTextPartner1), m_partner1);
    partnerForm->addRow(m_text(kTextPartner2), m_partner2);
    // For other types the group is greyed out, yet fill() still writes the partner fields and
    // accept() still reads them, so stored partner numbers are passed on unchanged.
    partners->setEnabled(signalTakesPartners(type));

    m_normal = new QRadioButton(m_text(kSignalTextNormal));
    m_inverted = new QRadioButton(m_text(kSignalTextInverted));
    // fill() touches only the inverted button, so this default is what shows normal polarity for a
    // new part and for a signal that is not inverted.
    m_normal->setChecked(true);
    auto *groups = new QHBoxLayout;
    groups->addWidget(partners);
    groups->addWidget(choiceBox(m_text(kTextPolarity), m_normal, m_inverted));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(typeName);
    layout->addLayout(form);
    layout->addLayout(groups);
    layout->addLayout(makeButtons(link, general, std::move(inform)));

    addField(m_section1, "section1", SignalDialogField::Section1);
    addField(m_turnout, "turnout", SignalDialogField::Turnout);
    addField(m_section2, "section2", SignalDialogField::Section2);
    addField(m_partner1, "partner1", SignalDialogField::Partner1);
    addField(m_partner2, "partner2", SignalDialogField::Partner2);
    m_inverted->setObjectName(QStringLiteral("inverted"));
    // The tooltips are found by object name among the dialog's children, so this has to follow the
    // naming of the fields and their insertion into the dialog's layout.
    setSignalDialogToolTips(*this, m_text);
    fill();
    m_numberBox->setFocus();
}

void SignalDialog::fill()
{
    // Numbers are indexes into signals, so the highest one offered is the size less one: 100
    // entries give 99. A number counts as free when its signal has no parts.
    const auto &signals_ = m_context.layout.signals;
    // The signal's own number first, then the free numbers.
    fillNumberCombo(m_numberBox, m_number, int(signals_.size()) - 1,
                    [&signals_](int k) { return signals_[size_t(k)].partCount <= 0; });
    // A new part has no stored values; only the number box is filled.
    if (m_number < 1)
        return;
    const diagram::Signal &s = signals_[size_t(m_number)];
    m_name->setText(QString::fromStdString(s.name));
    showBinding(s.busLine, s.address, s.bit);
    m_section1->setCurrentText(numberOrEmpty(s.block));
    // Types above 5 keep their turnout in another member: type 6 shows turnoutField, type 5 shows
    // turnout.
    m_turnout->setCurrentText(numberOrEmpty(s.type > 5 ? s.turnoutField : s.turnout));
    m_section2->setCurrentText(numberOrEmpty(s.secondBlock));
    m_partner1->setText(numberOrEmpty(s.partnerSignal));
    m_partner2->setText(numberOrEmpty(s.partnerSignal2));
    m_inverted->setChecked(s.inverted != 0);
}

// Collects the fields as typed, mostly as text, and leaves checking and storing to
// applySignalDialog().
void SignalDialog::accept()
{
    SignalDialogValues v;
    v.typed = typedBinding();
    v.name = m_name->text().toStdString();
    v.section1 = comboText(m_section1);
    v.turnout = comboText(m_turnout);
    v.section2 = comboText(m_section2);
    v.partner1 = m_partner1->text().toStdString();
    v.partner2 = m_partner2->text().toStdString();
    v.inverted = m_inverted->isChecked();
    const SignalDialogOutcome out = applySignalDialog(m_context, m_number, m_typeCode, v);
    // After a refusal the dialog stays open with its entries, and m_outcome keeps its earlier
    // value.
    if (refused(out.result, out.focus))
        return;
    // Stored before closing, because QDialog::accept() emits signals whose receivers may already
    // ask for outcome().
    m_outcome = out;
    QDialog::accept();
}

} // namespace trackdraw
