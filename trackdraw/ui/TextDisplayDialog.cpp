/*
 * Edits one text display box: the number of its display, that display's name, text and timer, and
 * the box's three colours. The constructor fills and connects the fields, and a change of number
 * swaps the three texts through showDisplayTexts(). m_ownTexts remembers what to show when the
 * number names no display in use, so it has to be set before the number is connected. Colours are
 * collected in m_colours, and ok() hands everything to applyTextDisplayDialog(), whose outcome
 * decides whether the dialog closes.
 */
#include "TextDisplayDialog.h"

#include "DialogFields.h"

#include "common/ui/WindowHelpers.h"

#include "diagram/ui/DiagramFonts.h"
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

constexpr int kDisplayTextOk = 121;
constexpr int kDisplayTextCancel = 124;
constexpr int kDisplayTextNumber = 129;
constexpr int kDisplayTextAtMost = 426;
constexpr int kTextNameHint = 423;
constexpr int kTextLabelButton = 670;
constexpr int kTextTextHint = 682;
constexpr int kDisplayTextOkTip = 676;
constexpr int kDisplayTextCancelTip = 677;
constexpr int kTextText = 681;
constexpr int kTextSampleLabel = 688;
constexpr int kTextSampleText = 689;
constexpr int kTextNumberTip = 691;
constexpr int kTextNumberTipTitle = 692;
constexpr int kTextNameTip = 693;
constexpr int kTextTextTip = 694;
constexpr int kDisplayTextName = 728;
constexpr int kTextTimer = 776;
constexpr int kDisplayTextColourFrame = 1136;
constexpr int kDisplayTextTitle = 1140;

} // namespace

TextDisplayDialog::TextDisplayDialog(diagram::Layout &layout, int box, bool isNew, DisplayColours &defaults,
                                     int32_t background, const diagram::ui::TextMetrics &metrics, Text text,
                                     ChooseColour chooseColour, Inform inform, QWidget *parent)
    : QDialog(parent), m_layout(layout), m_box(box), m_defaults(defaults), m_background(background),
      m_metrics(metrics), m_say(std::move(text)), m_chooseColour(std::move(chooseColour)), m_inform(std::move(inform))
{
    setWindowTitle(QStringLiteral("   ") + m_say(kDisplayTextTitle));
    const diagram::DisplayPart &part = layout.displayParts[size_t(box)];
    // A working copy: choosing a colour changes this and the sample, while the part keeps its
    // colours until OK.
    m_colours = {part.boxColour, part.labelColour, part.textColour};

    // The box's own number first, then every free one.
    m_number = new QComboBox;
    // The number stays as typed: "1" names display 1 even where a free 10 follows in the list.
    common::ui::makeValueCombo(m_number, common::ui::ComboTyping::KeepTyped);
    const int own = part.display;
    // A display without parts counts as free. Numbers in use by other boxes are not offered, but
    // can be typed to join that display.
    fillNumberCombo(m_number, own, diagram::TextDisplayEntries - 1,
                    [&layout](int n) { return layout.displays[size_t(n)].partCount <= 0; });
    m_number->setToolTip(m_say(kTextNumberTipTitle) + QLatin1Char('\n') + m_say(kTextNumberTip));
    m_name = new QLineEdit;
    guardDiagramText(m_name, kDisplayNameChars, m_say(kTextCharacterRefused));
    m_name->setToolTip(m_say(kTextNameTip));
    m_text = new QLineEdit;
    guardDiagramText(m_text, kDisplayTextChars, m_say(kTextCharacterRefused));
    m_text->setToolTip(m_say(kTextTextTip));
    m_timer = new QLineEdit;
    guardDigits(m_timer, kDisplayTimerDigits);

    auto *form = new QFormLayout;
    form->addRow(m_say(kDisplayTextNumber),
                 withHint(m_number, m_say(kDisplayTextAtMost) + QString::number(diagram::TextDisplayEntries - 1) +
                                        QStringLiteral(" )")));
    form->addRow(m_say(kDisplayTextName), withHint(m_name, m_say(kTextNameHint)));
    form->addRow(m_say(kTextText), withHint(m_text, m_say(kTextTextHint)));
    form->addRow(m_say(kTextTimer), withHint(m_timer, QString()));

    m_sample = new QLabel;
    m_sample->setFixedSize(80, 55);
    m_sample->setAlignment(Qt::AlignCenter);
    auto *frame = new QGroupBox(m_say(kDisplayTextColourFrame));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_sample, 0, Qt::AlignHCenter);
    auto *colourRow = new QHBoxLayout;
    for (int which = 0; which < 3; ++which) {
        // Label, text and background colour, with their tool tips.
        auto *button = new QPushButton(m_say(kTextLabelButton + 2 * which));
        // The texts lie in pairs from 670 on: which = 1 gives 672 for the button and 673 for its
        // tip.
        button->setToolTip(m_say(kTextLabelButton + 2 * which + 1));
        // The this-> is needed, since the constructor's parameter chooseColour hides the method of
        // the same name.
        connect(button, &QPushButton::clicked, this, [this, which] { this->chooseColour(which); });
        m_colourButtons[size_t(which)] = button;
        colourRow->addWidget(button);
    }
    frameLayout->addLayout(colourRow);

    const OkCancelRow buttons = okCancelRow(this, m_say(kDisplayTextOk), m_say(kDisplayTextCancel));
    m_ok = buttons.ok;
    m_ok->setToolTip(m_say(kDisplayTextOkTip));
    buttons.cancel->setToolTip(m_say(kDisplayTextCancelTip));

    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(frame);
    main->addLayout(buttons.row);

    // Runs before the number is connected. A new box starts with empty texts, and whatever stands
    // in the fields now becomes the fallback in m_ownTexts.
    if (!isNew)
        showDisplayTexts(own);
    m_ownTexts = shownTexts();
    // A number that names a display shows that display's texts: OK stores what is shown,
    // so a box joining a display keeps the display's name, text and timer. Any other
    // number shows the box's own texts again (or what the user typed), never the texts of
    // a display named on the way.
    connect(m_number, &QComboBox::currentTextChanged, this,
            [this](const QString &number) { showDisplayTexts(number.trimmed().toInt()); });
    // textEdited comes only from the user's typing, not from setText(), so texts filled in from
    // another display do not replace m_ownTexts. A single edit takes over all three fields as they
    // stand.
    for (QLineEdit *field : {m_name, m_text, m_timer})
        connect(field, &QLineEdit::textEdited, this, [this] { m_ownTexts = shownTexts(); });
    m_number->setFocus();
    showSample();

    // Return in any field reaches the default OK button, once.
    connect(m_ok, &QPushButton::clicked, this, &TextDisplayDialog::ok);
}

TextDisplayDialog::Texts TextDisplayDialog::shownTexts() const
{
    return {m_name->text(), m_text->text(), m_timer->text()};
}

// Text that is no number arrives as 0 and brings back m_ownTexts. Typing 12 passes through 1: if
// display 1 is in use its texts appear for a moment, and with 12 free the own ones return.
void TextDisplayDialog::showDisplayTexts(int number)
{
    Texts shown = m_ownTexts;
    if (number >= 1 && number < diagram::TextDisplayEntries && m_layout.displays[size_t(number)].partCount > 0) {
        const diagram::TextDisplay &d = m_layout.displays[size_t(number)];
        shown = {QString::fromStdString(d.text1), QString::fromStdString(d.text2), QString::number(d.timer)};
    }
    m_name->setText(shown.name);
    m_text->setText(shown.text);
    m_timer->setText(shown.timer);
}

void TextDisplayDialog::chooseColour(int which)
{
    // The requester starts with the default colour of its kind.
    const int32_t preset = which == 0 ? m_defaults.label : which == 1 ? m_defaults.text : m_defaults.background;
    const QColor chosen = m_chooseColour(diagram::ui::colourRef(preset));
    // An invalid colour means that none was chosen; the colours and the sample stay as they were.
    if (!chosen.isValid())
        return;
    const int32_t colour = diagram::ui::toColourRef(chosen);
    (which == 0 ? m_colours.label : which == 1 ? m_colours.text : m_colours.background) = colour;
    showSample();
}

void TextDisplayDialog::showSample()
{
    QImage image(73, 30, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image becomes a pixmap. A new QImage has
        // undefined content, so the whole area is filled first.
        QPainter p(&image);
        diagram::ui::fillBox(p, 0, 0, 73, 30, m_background);
        diagram::ui::DrawTextDisplayBox(p, 3, 15, 66, 12, m_colours.background, m_say(kTextSampleText),
                                        m_colours.text, m_metrics);
        diagram::ui::textAt(p, 4, 1, m_say(kTextSampleLabel), diagram::ui::deskFont(4), m_colours.label);
    }
    m_sample->setPixmap(QPixmap::fromImage(image));
}

void TextDisplayDialog::ok()
{
    const TextDisplayDialogValues values{m_number->currentText().toStdString(), m_name->text().toStdString(),
                                         m_text->text().toStdString(), m_timer->text().toStdString(), m_colours};
    const TextDisplayDialogOutcome outcome = applyTextDisplayDialog(m_layout, m_box, values, m_defaults);
    // A number other than 0 means the values were accepted. Otherwise the dialog stays open with
    // the input kept, reports the reason and puts the focus on the field concerned, or on the
    // number if it is neither name nor text.
    if (outcome.number != 0) {
        m_result = outcome.number;
        accept();
        return;
    }
    // Trimming removes the three blanks the constructor puts before the title.
    m_inform(windowTitle().trimmed(), m_say(outcome.message));
    switch (outcome.focus) {
    case TextDisplayField::Name: m_name->setFocus(); break;
    case TextDisplayField::Text: m_text->setFocus(); break;
    default: m_number->setFocus(); break;
    }
}

} // namespace trackdraw
