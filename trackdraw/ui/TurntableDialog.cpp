/*
 * Edits one turntable of the layout: bus line, address and colour, with the number of positions
 * shown but locked. The constructor fills the fields from the stored turntable, or from start
 * values for a new one, and OK hands their text to applyTurntableDialog, which decides whether the
 * dialog may close. The colour is shared by reference with the caller, so a choice made here
 * reaches the caller at once, whatever button ends the dialog.
 */
#include "TurntableDialog.h"

#include "DialogFields.h"

#include "diagram/ui/DiagramPainter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackdraw {

namespace {

constexpr int kTurntableTextOk = 121;
constexpr int kTurntableTextCancel = 124;
constexpr int kTurntableTextAddress = 131;
constexpr int kTurntableTextLine = 424;
constexpr int kTextLineHint = 425;
constexpr int kTurntableTextAtMost = 426;
constexpr int kTextTurntable = 551;
constexpr int kTextLabelPrefix = 556;
constexpr int kTurntableTextTitle = 561;
constexpr int kTextPositions = 567;
constexpr int kTextPositionsHint = 568;
constexpr int kTextColourTip = 569;
constexpr int kTurntableTextOkTip = 570;
constexpr int kTurntableTextCancelTip = 571;
constexpr int kTextLineTip = 1133;
constexpr int kTextAddressTip = 1134;
constexpr int kTextPositionsTip = 1135;
constexpr int kTurntableTextColourFrame = 1136;
constexpr int kTextColourButton = 1137;

} // namespace

// The context and currentColour are held as references and must outlive the dialog. t indexes the
// layout's turntables directly, without a range check, so the entry must exist even when isNew is
// set.
TurntableDialog::TurntableDialog(TurntableDialogContext &context, int t, bool isNew, int32_t &currentColour,
                                 int32_t background, Text text, ChooseColour chooseColour, Inform inform,
                                 QWidget *parent)
    : QDialog(parent), m_context(context), m_t(t), m_isNew(isNew), m_currentColour(currentColour),
      m_background(background),
      m_text(std::move(text)), m_chooseColour(std::move(chooseColour)), m_inform(std::move(inform))
{
    // The leading blanks belong to the window title alone; ok() trims them off before using the
    // title for a message.
    setWindowTitle(QStringLiteral("   ") + m_text(kTurntableTextTitle));
    const diagram::Turntable &tt = context.layout.turntables[size_t(t)];

    auto *number = new QLineEdit(m_text(kTextLabelPrefix) + QString::number(t));
    number->setReadOnly(true);
    number->setMaxLength(6);
    m_line = typeAheadCombo(0, 8);
    m_line->setToolTip(m_text(kTextLineTip));
    m_address = typeAheadCombo(1, kTurntableLastAddress);
    m_address->setToolTip(m_text(kTextAddressTip));
    m_positions = valueCombo(2, kTurntablePositions);
    m_positions->setEditable(false);
    m_positions->setToolTip(m_text(kTextPositionsTip));

    auto *form = new QFormLayout;
    form->addRow(m_text(kTextTurntable), number);
    form->addRow(m_text(kTurntableTextLine), withHint(m_line, m_text(kTextLineHint)));
    form->addRow(m_text(kTurntableTextAddress),
                 withHint(m_address, m_text(kTurntableTextAtMost) + QString::number(kTurntableLastAddress) +
                                         QStringLiteral(" )")));
    form->addRow(m_text(kTextPositions),
                 withHint(m_positions, m_text(kTextPositionsHint) + QString::number(kTurntablePositions) +
                                           QStringLiteral(" )")));

    m_preview = new QLabel;
    m_preview->setFixedSize(80, 55);
    m_preview->setAlignment(Qt::AlignCenter);
    m_colour = new QPushButton(m_text(kTextColourButton));
    m_colour->setToolTip(m_text(kTextColourTip));
    auto *frame = new QGroupBox(m_text(kTurntableTextColourFrame));
    auto *colours = new QHBoxLayout(frame);
    colours->addWidget(m_preview);
    colours->addWidget(m_colour);

    const OkCancelRow buttons = okCancelRow(this, m_text(kTurntableTextOk), m_text(kTurntableTextCancel));
    m_ok = buttons.ok;
    m_ok->setToolTip(m_text(kTurntableTextOkTip));
    buttons.cancel->setToolTip(m_text(kTurntableTextCancelTip));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(frame);
    layout->addLayout(buttons.row);

    if (isNew) {
        // A new turntable: line 1, no address yet, the current colour in the preview.
        m_line->setCurrentText(QStringLiteral("1"));
        // Index -1 deselects the list entry and the empty edit text clears the field, so the
        // address starts blank instead of showing a number nobody chose.
        m_address->setCurrentIndex(-1);
        m_address->setEditText(QString());
        m_positions->setCurrentText(QString::number(kTurntablePositions));
        showPreview(m_currentColour);
    } else {
        m_line->setCurrentText(QString::number(tt.busLine));
        m_address->setCurrentText(QString::number(tt.address));
        // The turntable's own number of positions, kept as it is stored (the field is not
        // edited here); a number outside the list is shown as well.
        const QString positions = QString::number(tt.extraValue);
        // The box is not editable, and setCurrentText on such a box selects an existing item or
        // does nothing. A stored number that the list lacks must therefore be added first, or the
        // box would show a different one.
        if (m_positions->findText(positions) < 0)
            m_positions->addItem(positions);
        m_positions->setCurrentText(positions);
        // An existing turntable shows its own stored colour, which may differ from m_currentColour
        // until the colour button is used.
        showPreview(tt.drawParam1);
    }
    m_positions->setEnabled(false);
    m_address->setFocus();

    connect(m_colour, &QPushButton::clicked, this, &TurntableDialog::chooseColour);
    // Return in any field reaches the default OK button, once.
    connect(m_ok, &QPushButton::clicked, this, &TurntableDialog::ok);
}

// The colour selection is preset with the current turntable colour, not with the stored colour of
// the turntable being edited. An invalid QColor means no choice was made, and then neither the
// current colour, the flag nor the preview changes.
void TurntableDialog::chooseColour()
{
    const QColor chosen = m_chooseColour(diagram::ui::colourRef(m_currentColour));
    if (!chosen.isValid())
        return;
    // The current turntable colour keeps the choice even when the dialog is cancelled.
    m_currentColour = diagram::ui::toColourRef(chosen);
    // Tells ok() that m_currentColour is a choice made in this dialog. Without the flag, an
    // existing turntable's own colour could not be told from one that was merely current.
    m_colourChosen = true;
    showPreview(m_currentColour);
}

void TurntableDialog::showPreview(int32_t colour)
{
    // A new QImage has undefined pixels, so the background box must cover all of it before the
    // disc is drawn. With centre 50 and radius 48 the outline runs from 2 to 98, which leaves a
    // small margin inside the 100 pixel square. Drawing large and scaling smoothly to 55 by 55
    // softens the edge and fits the label's height of 55.
    QImage image(100, 100, QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the image is read for scaling.
        QPainter p(&image);
        diagram::ui::fillBox(p, 0, 0, 100, 100, m_background);
        diagram::ui::fillCircle(p, 50, 50, 48, colour);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPoint(50, 50), 48, 48);
    }
    m_preview->setPixmap(QPixmap::fromImage(image.scaled(55, 55, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TurntableDialog::ok()
{
    // The fields go over as plain text, since both boxes can be typed into; reading and checking
    // the numbers is left to applyTurntableDialog.
    const TurntableDialogValues values{m_line->currentText().toStdString(), m_address->currentText().toStdString(),
                                       m_colourChosen, m_currentColour};
    const TurntableDialogOutcome outcome = applyTurntableDialog(m_context, m_t, m_isNew, values);
    if (outcome.accepted) {
        accept();
        return;
    }
    // A refusal keeps the dialog open with its entries untouched. Codes 0 and 787 bring up no
    // message here, but the focus still moves: to the line box for BindingField::Line, to the
    // address box for anything else.
    if (outcome.message != 0 && outcome.message != 787)
        m_inform(windowTitle().trimmed(), m_text(outcome.message));
    (outcome.focus == BindingField::Line ? m_line : m_address)->setFocus();
}

} // namespace trackdraw
