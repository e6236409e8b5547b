#include "ElementDialog.h"

#include "AddressLearning.h"
#include "DialogFields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace trackdraw {

ElementDialog::ElementDialog(Text text, QWidget *parent) : QDialog(parent), m_text(std::move(text)) {}

void ElementDialog::createBindingFields(int nameLength, int lastAddress)
{
    m_numberBox = new QComboBox;
    m_numberBox->setEditable(true);
    // The number stays as typed: a number in use can be typed to add a part to it.
    m_numberBox->setCompleter(nullptr);
    m_name = new QLineEdit;
    guardDiagramText(m_name, nameLength, m_text(kTextCharacterRefused));
    m_line = typeAheadCombo(0, 8);
    m_address = typeAheadCombo(1, lastAddress);
    m_bit = typeAheadCombo(1, 8);
    m_address->setCurrentText(QString());
    m_bit->setCurrentText(QString());
}

void ElementDialog::addBindingRows(QFormLayout *form, const BindingLabels &labels) const
{
    form->addRow(m_text(labels.number), m_numberBox);
    form->addRow(m_text(labels.name), m_name);
    form->addRow(m_text(labels.line), m_line);
    form->addRow(m_text(labels.address), m_address);
    form->addRow(m_text(labels.bit), m_bit);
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

QHBoxLayout *ElementDialog::makeButtons(EditorBusLink *link, const common::GeneralPreferences &general, Inform inform)
{
    const AddressLearning::DialogButtons buttons = AddressLearning::makeDialogButtons(
        this, link, general, m_text, std::move(inform), AddressLearning::comboFields(m_line, m_address, m_bit));
    m_ok = buttons.ok;
    m_learning = buttons.learning;
    return buttons.row;
}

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
