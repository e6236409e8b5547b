/*
 * Builds the form for one turnout, fills it from the layout and, on OK, gathers the fields and
 * passes them to applyTurnoutDialog, whose result decides whether the dialog may close. A number
 * below 1 stands for a new turnout throughout. The constructor creates the widgets, lays them out
 * and then calls fill, which needs them all; after a successful accept, m_outcome holds the result
 * for the caller to read.
 */
#include "TurnoutDialog.h"

#include "DialogFields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trackdraw {

namespace {

// Language lines of the dialog.
constexpr int kTurnoutTextNumber = 129, kTurnoutTextName = 728, kTurnoutTextLine = 230;
constexpr int kTurnoutTextAddress = 231, kTurnoutTextBit = 232;
constexpr int kTextFeedback = 233, kTextDrive = 197, kTextCoil = 244, kTextMotor = 245;
constexpr int kTextInversion = 196, kTurnoutTextNormal = 240, kTurnoutTextInverted = 239;
constexpr int kTurnoutTextSection = 267;

} // namespace

TurnoutDialog::TurnoutDialog(TurnoutDialogContext &context, int number, EditorBusLink *link,
                             const common::GeneralPreferences &general, Text text, Inform inform, QWidget *parent)
    : ElementDialog(std::move(text), parent), m_context(context), m_number(number)
{
    // The parameter text has been moved into the base class by now, so the strings come from
    // m_text.
    setWindowTitle(QStringLiteral("   ") + m_text(kTextTurnoutTitle));
    makeBindingFields(TurnoutDialogField::Name, "name", kTurnoutNameLength, 111);
    m_numberBox->lineEdit()->setMaxLength(3);
    m_feedback = typeAheadCombo(1, 103);
    m_coil = new QRadioButton(m_text(kTextCoil));
    m_motor = new QRadioButton(m_text(kTextMotor));
    m_normal = new QRadioButton(m_text(kTurnoutTextNormal));
    m_inverted = new QRadioButton(m_text(kTurnoutTextInverted));

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    addBindingRows(form,
                   {kTurnoutTextNumber, kTurnoutTextName, kTurnoutTextLine, kTurnoutTextAddress, kTurnoutTextBit});
    form->addRow(m_text(kTextFeedback), m_feedback);
    // The track section the turnout belongs to: the one under a new part.
    const int section = number >= 1 ? context.layout.turnouts[size_t(number)].block : context.clickedBlock;
    auto *sectionLabel = new QLabel(QString::number(section));
    sectionLabel->setObjectName(QStringLiteral("section"));
    form->addRow(m_text(kTurnoutTextSection), sectionLabel);
    auto *options = new QHBoxLayout;
    // Radio buttons under one parent widget exclude each other, so drive and inversion each get a
    // box of their own; in a shared one, choosing the motor would clear the choice of inversion.
    options->addWidget(choiceBox(m_text(kTextDrive), m_coil, m_motor));
    options->addWidget(choiceBox(m_text(kTextInversion), m_normal, m_inverted));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(options);
    layout->addLayout(makeButtons(link, general, std::move(inform)));

    // Return in any field reaches the default OK button, once, as in the other element dialogs.
    addField(m_feedback, "feedback", TurnoutDialogField::Feedback);
    m_motor->setObjectName(QStringLiteral("motor"));
    m_inverted->setObjectName(QStringLiteral("inverted"));
    fill();
    m_numberBox->setFocus();
}

void TurnoutDialog::fill()
{
    // The current number first, then every free one; a new turnout starts with the lowest.
    const auto &turnouts = m_context.layout.turnouts;
    // Turnout numbers start at 1, so the highest one is the array's size less one: 51 entries give
    // 50. A number is free while its turnout has no parts.
    fillNumberCombo(m_numberBox, m_number, int(turnouts.size()) - 1,
                    [&turnouts](int k) { return turnouts[size_t(k)].partCount <= 0; });
    // A new turnout has no entry to read, so this branch returns before the array is indexed with
    // m_number.
    if (m_number < 1) {
        const TurnoutDefaults &d = m_context.defaults;
        m_line->setCurrentText(QString::number(d.line));
        m_feedback->setCurrentText(QString());
        (d.motor ? m_motor : m_coil)->setChecked(true);
        (d.inverted ? m_inverted : m_normal)->setChecked(true);
        return;
    }
    const diagram::Turnout &t = turnouts[size_t(m_number)];
    m_name->setText(QString::fromStdString(t.name));
    showBinding(t.busLine, t.address, t.bit);
    // Below, a driveKind or inverted other than 1 shows as coil or normal, so one button of each
    // pair is checked in any case.
    m_feedback->setCurrentText(numberOrEmpty(t.feedbackAddress));
    (t.driveKind == 1 ? m_motor : m_coil)->setChecked(true);
    (t.inverted == 1 ? m_inverted : m_normal)->setChecked(true);
}

void TurnoutDialog::accept()
{
    if (m_outcome != 0)
        return;   // applied already
    TurnoutDialogValues v;
    v.typed = typedBinding();
    v.feedback = comboText(m_feedback);
    v.name = m_name->text().toStdString();
    v.motor = m_motor->isChecked();
    v.inverted = m_inverted->isChecked();
    const TurnoutDialogOutcome out = applyTurnoutDialog(m_context, m_number, v);
    // Refused values leave the dialog open for another try. m_outcome is set only past this point,
    // so it stays 0 after a refusal or a cancel.
    if (refused(out.result, out.focus))
        return;
    m_outcome = out.result;
    QDialog::accept();
}

} // namespace trackdraw
