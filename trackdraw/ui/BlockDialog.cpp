/*
 * Edits one track section, or collects the values for a new one. The constructor builds the fields
 * and fills them from the layout; OK gathers the raw texts and ticks into one value set and passes
 * it to applyBlockDialog, which decides whether they are accepted. A refusal leaves the dialog
 * open with its fields as typed, and only an accepted set updates the outcome and closes it.
 */
#include "BlockDialog.h"

#include "DialogFields.h"
#include "SignalDialogTips.h"

#include "diagram/DiagramLimits.h"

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
    makeBindingFields(BlockDialogField::ShortName, "shortName",
                      diagram::maxCharacters(diagram::TextField::BlockShortName), 103);
    m_first = new QLineEdit;
    // The first number takes at most six characters and the second four. These guards limit the
    // typing only; the texts are passed on unconverted in accept().
    guardDiagramText(m_first, 6, m_text(kTextCharacterRefused));
    m_second = new QLineEdit;
    guardDiagramText(m_second, 4, m_text(kTextCharacterRefused));
    m_description = new QLineEdit;
    guardDiagramText(m_description, diagram::maxCharacters(diagram::TextField::BlockDescription),
                     m_text(kTextCharacterRefused));
    m_firstOption = new QCheckBox(m_text(710));
    m_secondOption = new QCheckBox(m_text(712));

    auto *form = new QFormLayout;
    addBindingRows(form, {129, 728, 141, 131, 132});
    form->addRow(m_text(133), m_first);
    form->addRow(m_text(134), m_second);
    form->addRow(m_text(135), m_description);
    auto *options = new QHBoxLayout;
    options->addWidget(m_firstOption);
    options->addWidget(m_secondOption);

    // Fields made without a parent above become children of the dialog through this layout, which
    // then also takes care of their deletion.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(options);
    layout->addLayout(makeButtons(link, general, std::move(inform)));

    addField(m_description, "description", BlockDialogField::Description);
    m_first->setObjectName(QStringLiteral("firstNumber"));
    m_second->setObjectName(QStringLiteral("secondNumber"));
    m_firstOption->setObjectName(QStringLiteral("firstOption"));
    m_secondOption->setObjectName(QStringLiteral("secondOption"));
    setBlockDialogToolTips(*this, m_text);
    // Needs all the widgets above, since it writes into them without checking the pointers.
    fill();
    m_numberBox->setFocus();
}

void BlockDialog::fill()
{
    const auto &blocks = m_context.layout.blocks;
    // The highest number passed is the last index of the block table, so five entries give 4. The
    // predicate tells which numbers have no segments, meaning no section is drawn under them.
    fillNumberCombo(m_numberBox, m_number, int(blocks.size()) - 1,
                    [&blocks](int k) { return blocks[size_t(k)].segmentCount <= 0; });
    // A number below 1 stands for a new section. Only the bus line is preset, from the one
    // remembered in the context, and the other fields stay blank.
    if (m_number < 1) {
        m_line->setCurrentText(QString::number(m_context.rememberedLine));
        return;
    }
    // The index is not checked here, so the caller must pass a number below the size of the block
    // table.
    const diagram::Block &b = blocks[size_t(m_number)];
    m_name->setText(QString::fromStdString(b.shortName));
    showBinding(b.busLine, b.address, b.bit);
    // The first field shows extraValue and the second speedStep; accept() sends them back in the
    // same order as firstNumber and secondNumber.
    m_first->setText(numberOrEmpty(b.extraValue));
    m_second->setText(numberOrEmpty(b.speedStep));
    m_description->setText(QString::fromStdString(b.description));
    // The options are stored as numbers, and anything other than 0 shows as ticked.
    m_firstOption->setChecked(b.locoDetection != 0);
    m_secondOption->setChecked(b.showLocoMarker != 0);
}

void BlockDialog::accept()
{
    BlockDialogValues v;
    v.typed = typedBinding();
    v.shortName = m_name->text().toStdString();
    v.firstNumber = m_first->text().toStdString();
    v.secondNumber = m_second->text().toStdString();
    v.description = m_description->text().toStdString();
    v.firstOption = m_firstOption->isChecked();
    v.secondOption = m_secondOption->isChecked();
    // The pending segments go along by reference, because a new section is made of them.
    const BlockDialogOutcome out = applyBlockDialog(m_context, m_number, v, m_pending);
    // After a refusal m_outcome keeps its old value, which is 0 if nothing was ever applied.
    if (refused(out.result, out.focus))
        return;
    // Set before the dialog closes, so code that runs on its closing already reads the right
    // outcome().
    m_outcome = out.result;
    QDialog::accept();
}

} // namespace trackdraw
