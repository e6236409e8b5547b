#include "ElementDialog.h"

#include "AddressLearning.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace trackdraw {

ElementDialog::ElementDialog(Text text, QWidget *parent) : QDialog(parent), m_text(std::move(text)) {}

QHBoxLayout *ElementDialog::makeButtons(EditorBusLink *link, const common::GeneralPreferences &general,
                                        Inform inform, QComboBox *line, QComboBox *address, QComboBox *bit)
{
    const AddressLearning::DialogButtons buttons = AddressLearning::makeDialogButtons(
        this, link, general, m_text, std::move(inform), AddressLearning::comboFields(line, address, bit));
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
