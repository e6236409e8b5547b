#include "BlockDialog.h"

#include "AddressLearning.h"

#include "trackdraw/EditorBusLink.h"

#include "common/GeneralPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackdraw {

namespace {

std::string text(const QComboBox *box)
{
    return box->currentText().toStdString();
}

} // namespace

BlockDialog::BlockDialog(BlockDialogContext &context, int number, std::vector<PendingSegment> &pending,
                         EditorBusLink *link, const common::GeneralPreferences &general, Text text, Inform inform,
                         QWidget *parent)
    : QDialog(parent), m_context(context), m_number(number), m_pending(pending), m_link(link), m_general(general),
      m_text(std::move(text)), m_inform(std::move(inform))
{
    setWindowTitle(m_text(kTextBlockDialogTitle));
    m_numberBox = new QComboBox;
    m_numberBox->setEditable(true);
    m_shortName = new QLineEdit;
    m_shortName->setMaxLength(3);
    m_line = numberCombo(0, 8);
    m_address = numberCombo(1, 103);
    m_bit = numberCombo(1, 8);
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

    const AddressLearning::DialogButtons buttons = AddressLearning::makeDialogButtons(
        this, m_link, m_general, m_text, m_inform, AddressLearning::comboFields(m_line, m_address, m_bit));
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    m_learn = buttons.learn;
    m_learning = buttons.learning;

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(options);
    layout->addLayout(buttons.row);

    m_numberBox->setObjectName(QStringLiteral("number"));
    m_shortName->setObjectName(QStringLiteral("shortName"));
    m_line->setObjectName(QStringLiteral("line"));
    m_address->setObjectName(QStringLiteral("address"));
    m_bit->setObjectName(QStringLiteral("bit"));
    m_description->setObjectName(QStringLiteral("description"));
    fill();
    m_numberBox->setFocus();
}

void BlockDialog::fill()
{
    const auto &blocks = m_context.layout.blocks;
    if (m_number >= 1)
        m_numberBox->addItem(QString::number(m_number));
    for (size_t k = 1; k < blocks.size(); ++k)
        if (blocks[k].segmentCount <= 0 && int(k) != m_number)
            m_numberBox->addItem(QString::number(k));
    m_numberBox->setCurrentIndex(0);
    if (m_number < 1) {
        m_line->setCurrentText(QString::number(m_context.rememberedLine));
        m_address->setCurrentText(QString());
        m_bit->setCurrentText(QString());
        return;
    }
    const diagram::Block &b = blocks[size_t(m_number)];
    m_shortName->setText(QString::fromStdString(b.shortName));
    m_line->setCurrentText(QString::number(b.busLine));
    m_address->setCurrentText(b.address > 0 ? QString::number(b.address) : QString());
    m_bit->setCurrentText(b.bit > 0 ? QString::number(b.bit) : QString());
    if (b.extraValue > 0)
        m_first->setText(QString::number(b.extraValue));
    if (b.speedStep > 0)
        m_second->setText(QString::number(b.speedStep));
    m_description->setText(QString::fromStdString(b.description));
    m_firstOption->setChecked(b.locoDetection != 0);
    m_secondOption->setChecked(b.showLocoMarker != 0);
}

QWidget *BlockDialog::field(BlockDialogField f) const
{
    switch (f) {
    case BlockDialogField::Number: return m_numberBox;
    case BlockDialogField::ShortName: return m_shortName;
    case BlockDialogField::Line: return m_line;
    case BlockDialogField::Address: return m_address;
    case BlockDialogField::Bit: return m_bit;
    case BlockDialogField::Description: return m_description;
    case BlockDialogField::None: break;
    }
    return nullptr;
}

void BlockDialog::accept()
{
    BlockDialogValues v;
    v.typed = {text(m_numberBox), text(m_line), text(m_address), text(m_bit)};
    v.shortName = m_shortName->text().toStdString();
    v.firstNumber = m_first->text().toStdString();
    v.secondNumber = m_second->text().toStdString();
    v.description = m_description->text().toStdString();
    v.firstOption = m_firstOption->isChecked();
    v.secondOption = m_secondOption->isChecked();
    const BlockDialogOutcome out = applyBlockDialog(m_context, m_number, v, m_pending);
    if (out.result == 0) {
        if (QWidget *w = field(out.focus))
            w->setFocus();
        return;
    }
    m_outcome = out.result;
    QDialog::accept();
}

void BlockDialog::done(int r)
{
    // Learning ends on every way out: OK, Enter, Cancel and the close box.
    m_learning->stop();
    QDialog::done(r);
}

} // namespace trackdraw
