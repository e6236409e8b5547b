/*
 * Builds four small windows whose user input reaches their owner only through signals. The
 * constructors create the widgets from numbered language texts and wire the buttons: ticks go out
 * as a bit mask, a timer as its number, a display entry as number, name and value. The counters
 * window works the other way round and shows the values handed to setCounter. Numbered widgets sit
 * in arrays indexed by their own number, so slot 0 stays null and the accessors return null
 * outside the range. Each window emits closed from its closeEvent and is deleted after closing.
 */
#include "TimetableSideWindows.h"
#include "common/ui/QtStrings.h"
#include "common/ui/WindowHelpers.h"


#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace automation {

namespace {
constexpr int kNotANumberText = 1226;   // the display number field holds no number
using common::ui::qs;
} // namespace

RunnableSequencesWindow::RunnableSequencesWindow(const common::LanguageTexts &texts, const QString &timetableFile,
                                                 const std::array<bool, kSequenceCount + 1> &runnable,
                                                 int withLineOne, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Must be set before setTimetableFile runs, since that method puts the window title together
    // from m_title and the file name.
    m_title = qs(texts.uiText(390));
    setTimetableFile(timetableFile);
    resize(498, 170);
    auto *title = new QLabel(qs(texts.uiText(390)));
    title->setStyleSheet(QStringLiteral("color: red"));
    auto *grid = new QGridLayout;
    for (int s = 1; s <= kSequenceCount; ++s) {
        grid->addWidget(new QLabel(QString::number(s).rightJustified(2, QLatin1Char('0'))), 0, s - 1);
        m_boxes[size_t(s)] = new QCheckBox;
        m_boxes[size_t(s)]->setChecked(runnable[size_t(s)]);
        // Bit s of the mask decides for sequence s. The tick above is set regardless, so a
        // disabled box still shows the state passed in.
        m_boxes[size_t(s)]->setEnabled((withLineOne >> s) & 1);
        grid->addWidget(m_boxes[size_t(s)], 1, s - 1);
    }
    // The empty column after the last box takes the spare width, which keeps the boxes together at
    // the left.
    grid->setColumnStretch(kSequenceCount, 1);
    m_allOff = new QPushButton(qs(texts.uiText(257)));
    m_allOn = new QPushButton(qs(texts.uiText(258)));
    m_apply = new QPushButton(qs(texts.uiText(254)));
    auto *close = new QPushButton(qs(texts.uiText(236)));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_allOff);
    buttons->addWidget(m_allOn);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(m_allOff, &QPushButton::clicked, this, [this] { setAll(false); });
    connect(m_allOn, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // Bit s stands for sequence s and bit 0 stays clear: ticks on 1 and 3 give 2 + 8 = 10.
        // Only the tick is read, not whether the box is enabled.
        int boxes = 0;
        for (int s = 1; s <= kSequenceCount; ++s)
            if (m_boxes[size_t(s)]->isChecked())
                boxes |= 1 << s;
        Q_EMIT applied(boxes, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    common::ui::answerKeys(this, m_apply);
}

void RunnableSequencesWindow::setTimetableFile(const QString &timetableFile)
{
    setWindowTitle(m_title + QStringLiteral("    ") + timetableFile);
}

void RunnableSequencesWindow::setAll(bool on)
{
    for (int s = 1; s <= kSequenceCount; ++s)
        if (m_boxes[size_t(s)]->isEnabled())
            m_boxes[size_t(s)]->setChecked(on);
}

QCheckBox *RunnableSequencesWindow::box(int sequence) const
{
    return sequence >= 1 && sequence <= kSequenceCount ? m_boxes[size_t(sequence)] : nullptr;
}

// The signal goes out while the window still exists; WA_DeleteOnClose disposes of it only after
// the close was accepted.
void RunnableSequencesWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

TimersWindow::TimersWindow(const common::LanguageTexts &texts, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qs(texts.uiText(680)));
    resize(296, 280);
    auto *inner = new QWidget;
    auto *grid = new QGridLayout(inner);
    grid->setSpacing(1);
    for (int t = 1; t <= 255; ++t) {
        auto *b = new QPushButton(QString::number(t).rightJustified(3, QLatin1Char('0')));
        b->setFixedSize(25, 18);
        // Ten buttons to a row: timer 11 lands in row 1, column 0, and timer 255 in row 25, column
        // 4.
        grid->addWidget(b, (t - 1) / 10, (t - 1) % 10);
        connect(b, &QPushButton::clicked, this, [this, t] { Q_EMIT timerClicked(t); });
        m_buttons[size_t(t)] = b;
    }
    auto *scroll = new QScrollArea;
    // The grid has to be filled by now: the scroll area gives the widget its size hint when it
    // takes it over, and does not resize it later.
    scroll->setWidget(inner);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(scroll);
    common::ui::answerKeys(this, nullptr);
}

QPushButton *TimersWindow::button(int timer) const
{
    return timer >= 1 && timer <= 255 ? m_buttons[size_t(timer)] : nullptr;
}

void TimersWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

DisplayEntryWindow::DisplayEntryWindow(const common::LanguageTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("   ") + qs(texts.uiText(250)));
    resize(210, 140);
    m_number = new QLineEdit;
    m_number->setMaxLength(3);
    m_number->setFixedWidth(60);
    m_name = new QLineEdit;
    m_name->setMaxLength(6);
    m_name->setFixedWidth(60);
    m_value = new QLineEdit;
    m_value->setMinimumWidth(100);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(qs(texts.uiText(251)), m_number);
    form->addRow(qs(texts.uiText(252)), m_name);
    form->addRow(qs(texts.uiText(253)), m_value);
    m_ok = new QPushButton(qs(texts.uiText(254)));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(qs(texts.uiText(236)));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, [this, notANumber = qs(texts.uiText(kNotANumberText))] {
        // An empty number field leaves the display to its name; a text that is no number is
        // refused and stays in the field for the user to mend.
        const QString typed = m_number->text().trimmed();
        // An empty field counts as valid and skips the conversion, giving 0. Otherwise toUInt sets
        // the flag, and it refuses a sign as in "-5" as well as trailing letters as in "1x".
        bool isNumber = typed.isEmpty();
        const uint n = isNumber ? 0 : typed.toUInt(&isNumber);
        if (!isNumber) {
            // The message shows the text as typed, not trimmed. notANumber is copied before the
            // replacement because replace works in place and the captured text must serve again.
            auto *box = new QMessageBox(QMessageBox::Warning, windowTitle().trimmed(),
                                        QString(notANumber).replace(QStringLiteral("%1"), m_number->text()), QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // With the field as context the connection ends with it, so a box closed late cannot
            // reach a deleted field.
            connect(box, &QMessageBox::finished, m_number, [this] { m_number->setFocus(); });
            // open returns at once instead of waiting for the answer, so the handler ends here
            // without emitting entered.
            box->open();
            return;
        }
        // The field takes at most three characters, so the number stays within 999 and fits an
        // int.
        Q_EMIT entered(int(n), m_name->text(), m_value->text());
    });
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    common::ui::answerKeys(this, m_ok);
}

void DisplayEntryWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

CountersWindow::CountersWindow(const common::LanguageTexts &texts, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qs(texts.uiText(682)));
    resize(486, 280);
    auto *inner = new QWidget;
    auto *grid = new QGridLayout(inner);
    grid->setVerticalSpacing(0);
    for (int c = 1; c <= 255; ++c) {
        // Five counters to a row, each taking a label column and a field column: counter 7 has its
        // label in row 1, column 2 and its field in column 3.
        const int row = (c - 1) / 5, column = (c - 1) % 5 * 2;
        auto *label = new QLabel(QString::number(c).rightJustified(3, QLatin1Char('0')));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *field = new QLineEdit;
        field->setReadOnly(true);
        field->setMaxLength(3);
        field->setFixedWidth(36);
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1);
        m_fields[size_t(c)] = field;
    }
    auto *scroll = new QScrollArea;
    scroll->setWidget(inner);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(scroll);
    common::ui::answerKeys(this, nullptr);
}

// A counter outside 1..255 gets null from field and is ignored.
void CountersWindow::setCounter(int counter, int value)
{
    if (QLineEdit *f = field(counter))
        f->setText(QString::number(value));
}

QLineEdit *CountersWindow::field(int counter) const
{
    return counter >= 1 && counter <= 255 ? m_fields[size_t(counter)] : nullptr;
}

void CountersWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

} // namespace automation
