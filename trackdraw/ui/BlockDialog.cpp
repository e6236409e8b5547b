#include "BlockDialog.h"

#include "DialogFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace trackdraw {

BlockDialog::BlockDialog(BlockDialogContext &context, int number, std::vector<PendingSegment> &pending,
                         EditorBusLink *link, const common::GeneralPreferences &general, Text text, Inform inform,
                         QWidget *parent)
    : ElementDialog(std::move(text), parent), m_context(context), m_number(number), m_pending(pending)
{
    setWindowTitle(m_text(kTextBlockDialogTitle));
    m_numberBox = new QComboBox;
    m_numberBox->setEditable(true);
    m_shortName = new QLineEdit;
    m_shortName->setMaxLength(3);
    m_line = valueCombo(0, 8);
    m_address = valueCombo(1, 103);
    m_bit = valueCombo(1, 8);
    m_first = new QLineEdit;
    m_first->setMaxLength(6);
    m_second = new QLineEdit;
    m_second->setMaxLength(4);
    m_description = new QLineEdit;
    m_description->setMaxLength(30);
    m_firstOption = new QCheckBox(m_text(710));
    m_secondOption = new QCheckBox(m_text(712));

    auto *form = new QFormLayout;
    form->addRow(m_text(129), m_numberBox);
    form->addRow(m_text(728), m_shortName);
    form->addRow(m_text(141), m_line);
    form->addRow(m_text(131), m_address);
    form->addRow(m_text(132), m_bit);
    form->addRow(m_text(133), m_first);
    form->addRow(m_text(134), m_second);
    form->addRow(m_text(135), m_description);
    auto *options = new QHBoxLayout;
    options->addWidget(m_firstOption);
    options->addWidget(m_secondOption);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(options);
    layout->addLayout(makeButtons(link, general, std::move(inform), m_line, m_address, m_bit));

    addField(m_numberBox, "number", BlockDialogField::Number);
    addField(m_shortName, "shortName", BlockDialogField::ShortName);
    addField(m_line, "line", BlockDialogField::Line);
    addField(m_address, "address", BlockDialogField::Address);
    addField(m_bit, "bit", BlockDialogField::Bit);
    addField(m_description, "description", BlockDialogField::Description);
    fill();
    m_numberBox->setFocus();
}

void BlockDialog::fill()
{
    const auto &blocks = m_context.layout.blocks;
    fillNumberCombo(m_numberBox, m_number, int(blocks.size()) - 1,
                    [&blocks](int k) { return blocks[size_t(k)].segmentCount <= 0; });
    if (m_number < 1) {
        m_line->setCurrentText(QString::number(m_context.rememberedLine));
        m_address->setCurrentText(QString());
        m_bit->setCurrentText(QString());
        return;
    }
    const diagram::Block &b = blocks[size_t(m_number)];
    m_shortName->setText(QString::fromStdString(b.shortName));
    m_line->setCurrentText(QString::number(b.busLine));
    m_address->setCurrentText(numberOrEmpty(b.address));
    m_bit->setCurrentText(numberOrEmpty(b.bit));
    if (b.extraValue > 0)
        m_first->setText(QString::number(b.extraValue));
    if (b.speedStep > 0)
        m_second->setText(QString::number(b.speedStep));
    m_description->setText(QString::fromStdString(b.description));
    m_firstOption->setChecked(b.locoDetection != 0);
    m_secondOption->setChecked(b.showLocoMarker != 0);
}

void BlockDialog::accept()
{
    BlockDialogValues v;
    v.typed = {comboText(m_numberBox), comboText(m_line), comboText(m_address), comboText(m_bit)};
    v.shortName = m_shortName->text().toStdString();
    v.firstNumber = m_first->text().toStdString();
    v.secondNumber = m_second->text().toStdString();
    v.description = m_description->text().toStdString();
    v.firstOption = m_firstOption->isChecked();
    v.secondOption = m_secondOption->isChecked();
    const BlockDialogOutcome out = applyBlockDialog(m_context, m_number, v, m_pending);
    if (refused(out.result, out.focus))
        return;
    m_outcome = out.result;
    QDialog::accept();
}

} // namespace trackdraw
