/*
 * Holds the common part of the element dialogs: it makes the binding fields, lays them out with
 * labels and hints, and hands back what was typed as plain text. The fields must be made before
 * the rows, the buttons or the binding are used, since those work on the stored widget pointers.
 * Each named field is also listed with its check number, so that a refused check can be turned
 * into a focus change.
 */
#include "ElementDialog.h"

#include "AddressLearning.h"
#include "DialogFields.h"

#include "common/ui/WindowHelpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace trackdraw {

namespace {
constexpr int kTextNameLength = 423;   // "( max. 6 )"
constexpr int kTextLineRange = 425;    // "( 0 - 8 )", also the bits' hint
constexpr int kTextUpTo = 426;         // "( 1 - ", the highest number and " )" follow
// Used for the wording of the hint; the range of the address list comes from lastAddress instead.
constexpr int kHighestObjectAddress = 103;
} // namespace

ElementDialog::ElementDialog(Text text, QWidget *parent) : QDialog(parent), m_text(std::move(text)) {}

// The widgets are made without a parent; they get one when their rows are added to the dialog's
// form.
void ElementDialog::createBindingFields(int nameLength, int lastAddress)
{
    m_numberBox = new QComboBox;
    // The number stays as typed: a number in use can be typed to add a part to it.
    common::ui::makeValueCombo(m_numberBox, common::ui::ComboTyping::KeepTyped);
    m_name = new QLineEdit;
    guardDiagramText(m_name, nameLength, m_text(kTextCharacterRefused));
    m_line = typeAheadCombo(0, 8);
    m_address = typeAheadCombo(1, lastAddress);
    m_bit = typeAheadCombo(1, 8);
    m_address->setCurrentText(QString());
    m_bit->setCurrentText(QString());
}

void ElementDialog::addBindingRows(QFormLayout *form, const BindingLabels &labels, const BindingHints &hints) const
{
    // A field without a hint keeps the whole row.
    auto field = [](QWidget *f, const QString &hint) { return hint.isEmpty() ? f : withHint(f, hint); };
    form->addRow(m_text(labels.number), field(m_numberBox, hints.number));
    form->addRow(m_text(labels.name), field(m_name, hints.name));
    form->addRow(m_text(labels.line), field(m_line, hints.line));
    form->addRow(m_text(labels.address), field(m_address, hints.address));
    form->addRow(m_text(labels.bit), field(m_bit, hints.bit));
}

// With the English-style texts noted above, a lastNumber of 64 gives "( 1 - 64 )". Line and bit
// share one hint.
ElementDialog::BindingHints ElementDialog::rangeHints(int lastNumber) const
{
    const QString upTo = m_text(kTextUpTo);
    return {upTo + QString::number(lastNumber) + QStringLiteral(" )"), m_text(kTextNameLength), m_text(kTextLineRange),
            upTo + QString::number(kHighestObjectAddress) + QStringLiteral(" )"), m_text(kTextLineRange)};
}

void ElementDialog::showBinding(int line, int address, int bit)
{
    m_line->setCurrentText(QString::number(line));
    m_address->setCurrentText(numberOrEmpty(address));
    m_bit->setCurrentText(numberOrEmpty(bit));
}

TypedBinding ElementDialog::typedBinding() const
{
    return {comboText(m_numberBox), comboText(m_line), comboText(m_address), comboText(m_bit)};
}

// Call after the binding fields exist: learning is given the line, address and bit boxes here.
QHBoxLayout *ElementDialog::makeButtons(EditorBusLink *link, const common::GeneralPreferences &general, Inform inform)
{
    const AddressLearning::DialogButtons buttons = AddressLearning::makeDialogButtons(
        this, link, general, m_text, std::move(inform), AddressLearning::comboFields(m_line, m_address, m_bit));
    m_ok = buttons.ok;
    m_learning = buttons.learning;
    return buttons.row;
}

// Any result other than 0 counts as accepted. A refusal returns true even if no widget is listed
// for the field; the focus then stays where it was. If a field is listed twice, the first widget
// gets the focus.
bool ElementDialog::refusedField(int result, int field)
{
    if (result != 0)
        return false;
    for (const auto &[checked, widget] : m_checked)
        if (checked == field) {
            widget->setFocus();
            break;
        }
    return true;
}

void ElementDialog::done(int r)
{
    // Learning ends on every way out: OK, Enter, Cancel and the close box.
    if (m_learning)
        m_learning->stop();
    QDialog::done(r);
}

} // namespace trackdraw
