/*
 * Builds the dialog for one level crossing and passes its input to applyLevelCrossingDialog. The
 * constructor only reads the layout to fill the fields; the layout is handed over for the change
 * in accept(). Input that yields no crossing keeps the dialog open, while success stores the
 * outcome and closes it. The caller reads outcome() and withButton() after exec() and takes a
 * result of 0 as cancelled.
 */
#include "LevelCrossingDialog.h"

#include "DialogFields.h"

#include "trackdraw/BlockDialogApply.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackdraw {

namespace {
constexpr int kTextDialogTitle = 627;
constexpr int kCrossingTextNumber = 630;
constexpr int kTextWithButton = 631;
constexpr int kTextFirstSection = 634;
constexpr int kTextFurtherSection = 635;
constexpr int kTextSectionsFrame = 636;
// What the sections do: a sentence in two texts, and a paragraph below it.
constexpr int kTextSentenceStart = 637, kTextSentenceEnd = 638, kTextParagraph = 639;
} // namespace

LevelCrossingDialog::LevelCrossingDialog(diagram::Layout &layout, int opened, int newBar, Text text, Message message,
                                         QWidget *parent)
    : QDialog(parent), m_layout(layout), m_opened(opened), m_newBar(newBar), m_text(std::move(text)),
      m_message(std::move(message))
{
    setWindowTitle(QStringLiteral("   ") + m_text(kTextDialogTitle));
    m_number = new QComboBox;
    m_number->setObjectName(QStringLiteral("number"));
    // An existing crossing keeps its number: the box holds that one entry and is locked.
    if (opened > 0) {
        m_number->addItem(QString::number(opened));
        m_number->setEnabled(false);
    } else {
        // Counting starts at 1 because 0 stands for no crossing. With 1 and 3 taken, the list
        // begins 2, 4, 5.
        for (int n = 1; n < diagram::LevelCrossingEntries; ++n)
            if (!crossingExists(layout, n))
                m_number->addItem(QString::number(n));
    }
    m_withButton = new QCheckBox(m_text(kTextWithButton));
    m_withButton->setObjectName(QStringLiteral("withButton"));
    // The tick is set in both cases, but withButton() ignores it for an existing crossing.
    m_withButton->setChecked(true);
    m_withButton->setEnabled(opened == 0);

    auto *head = new QFormLayout;
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(m_number);
    numberRow->addWidget(new QLabel(QStringLiteral("( 1 - 32 )")));
    numberRow->addStretch();
    head->addRow(m_text(kCrossingTextNumber), numberRow);
    head->addRow(QString(), m_withButton);

    auto *frame = new QGroupBox(m_text(kTextSectionsFrame));
    auto *sections = new QFormLayout(frame);
    const diagram::LevelCrossing *crossing = opened > 0 ? &layout.crossings[size_t(opened)] : nullptr;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        m_sections[i] = new QLineEdit;
        m_sections[i]->setMaxLength(3);
        m_sections[i]->setObjectName(QStringLiteral("section%1").arg(i + 1));
        // Section 0 marks an unused place and appears as an empty field, not as a 0.
        if (crossing && crossing->blocks[i] != 0)
            m_sections[i]->setText(QString::number(crossing->blocks[i]));
        sections->addRow(m_text(i == 0 ? kTextFirstSection : kTextFurtherSection), m_sections[i]);
    }
    // Each paragraph one label, wrapped between words at the frame's width (the sentence's
    // two texts joined, never broken where one text ends).
    const QString paragraphs[] = {m_text(kTextSentenceStart).trimmed() + QLatin1Char(' ') + m_text(kTextSentenceEnd).trimmed(),
                                  m_text(kTextParagraph).trimmed()};
    for (int k = 0; k < 2; ++k) {
        auto *label = new QLabel(paragraphs[k]);
        label->setObjectName(QStringLiteral("explanation%1").arg(k + 1));
        label->setWordWrap(true);
        sections->addRow(label);
    }

    const OkCancelRow buttons = okCancelRow(this, m_text(121), m_text(124));
    // The widgets were made without a parent; they get one through this layout, and Qt then
    // deletes them with the dialog.
    auto *box = new QVBoxLayout(this);
    box->addLayout(head);
    box->addWidget(frame);
    box->addLayout(buttons.row);
    connect(buttons.ok, &QPushButton::clicked, this, &LevelCrossingDialog::accept);
    m_sections[0]->setFocus();
}

bool LevelCrossingDialog::withButton() const
{
    return m_opened == 0 && m_withButton->isChecked();
}

// Hands the fields over as plain text, since applyLevelCrossingDialog judges them, and closes the
// dialog only when it returns a crossing number.
void LevelCrossingDialog::accept()
{
    LevelCrossingValues v;
    v.number = m_number->currentText().toStdString();
    for (size_t i = 0; i < m_sections.size(); ++i)
        v.sections[i] = m_sections[i]->text().toStdString();
    v.withButton = withButton();
    const LevelCrossingOutcome out = applyLevelCrossingDialog(m_layout, m_opened, m_newBar, v);
    if (out.result == 0) {
        // A number outside 1..32 is ignored; a missing section is named.
        if (out.field >= 0) {
            // A badSection of 45 puts 45 into the message; the cursor then goes to the field
            // reported with it.
            m_message(m_text(kTextDialogTitle),
                      QString::fromStdString(fillTemplate(m_text(kTextCrossingSectionMissing).toStdString(),
                                                          {std::to_string(out.badSection)})));
            m_sections[size_t(out.field)]->setFocus();
        }
        // Returning without QDialog::accept() keeps the dialog and its entries on screen for
        // another try.
        return;
    }
    // Stored only on success, so after a failed try and a cancel the caller still finds the
    // initial outcome.
    m_outcome = out;
    QDialog::accept();
}

} // namespace trackdraw
