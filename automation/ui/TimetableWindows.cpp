/*
 * Builds the windows for following and editing a running timetable: a monitor list for one
 * sequence, an editor for one field of a line, and a grid of flags. None of them changes the
 * timetable or the flags itself. A user action leaves as a signal, and the results come back
 * through addRows, showField and setFlag. Where the program sets a control that would report a
 * change, signal blockers keep the update from returning as a user action. Each window emits
 * closed from its closeEvent and is deleted after closing.
 */
#include "TimetableWindows.h"
#include "common/ui/QtStrings.h"

#include "common/TextLines.h"
#include "common/Val.h"
#include "common/ui/WindowHelpers.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace automation {

namespace {

// Naming the title-bar hints one by one asks for a title, a system menu and a close button, but
// for no minimise or maximise button.
constexpr Qt::WindowFlags kWindowFlags =
    Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
// Text numbers of the ten monitor columns; the widths below run in the same order, so a change to
// one array needs the same change in the other.
constexpr int kTimetableColumnTexts[10] = {295, 408, 409, 410, 411, 233, 412, 413, 414, 415};
constexpr int kTimetableColumnWidths[10] = {70, 40, 40, 160, 96, 100, 78, 40, 44, 300};
// The same texts as monitor columns 4 to 8. Their order is the field index that
// TimetableWindow::field reports, so reordering them changes what a request means.
constexpr int kFieldTexts[5] = {411, 233, 412, 413, 414};

using common::ui::qs;

// Gives "03   Title" for sequence 3, or just "03" when the title is blank. The trimming serves
// only that test; the title itself is appended untrimmed.
QString sequenceItem(int s, const std::string &title)
{
    QString item = QString::number(s).rightJustified(2, QLatin1Char('0'));
    if (!common::trim(title).empty())
        item += QStringLiteral("   ") + qs(title);
    return item;
}

} // namespace

// ---------------------------------------------------------------- sequence monitor

SequenceMonitorWindow::SequenceMonitorWindow(const common::LanguageTexts &texts, const QString &timetablePath,
                                             const std::array<std::string, kSequenceCount + 1> &titles,
                                             int sequence, QWidget *parent)
    : QWidget(parent, kWindowFlags)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qs(texts.uiText(407)) + timetablePath);
    resize(1000, 400);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(qs(texts.uiText(416))));
    m_spin = new QSpinBox;
    m_spin->setRange(1, kSequenceCount);
    // A sequence outside the range is pulled to the nearest end, so 0 becomes 1. The combo index
    // below relies on it. No signals are connected yet, so filling the controls announces no
    // choice.
    m_spin->setValue(std::clamp(sequence, 1, kSequenceCount));
    top->addWidget(m_spin);
    m_combo = new QComboBox;
    m_combo->setMinimumWidth(300);
    for (int s = 1; s <= kSequenceCount; ++s)
        m_combo->addItem(sequenceItem(s, titles[size_t(s)]), s);
    m_combo->setCurrentIndex(m_spin->value() - 1);
    top->addWidget(m_combo);
    m_open = new QPushButton(qs(texts.uiText(417)));
    top->addWidget(m_open);
    m_log = new QCheckBox(qs(texts.uiText(666)));
    m_log->setToolTip(qs(texts.uiText(667)));
    top->addWidget(m_log);
    top->addStretch();
    top->addWidget(new QLabel(qs(texts.uiText(668))));
    m_line = new QLineEdit;
    m_line->setMaxLength(4);
    m_line->setFixedWidth(50);
    // The validator still lets unfinished input such as an empty field stand, which is why the
    // click handler checks the range again.
    m_line->setValidator(new QIntValidator(1, kLastLine - 1, m_line));
    m_line->setToolTip(qs(texts.uiText(669)));
    top->addWidget(m_line);
    m_setLine = new QPushButton(qs(texts.uiText(670)));
    top->addWidget(m_setLine);

    m_list = new QTableWidget(0, 10);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(18);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    QStringList headers;
    for (int c = 0; c < 10; ++c) {
        headers << qs(texts.uiText(kTimetableColumnTexts[c]));
        m_list->setColumnWidth(c, kTimetableColumnWidths[c]);
    }
    m_list->setHorizontalHeaderLabels(headers);
    // The list starts with blank rows that hold no items; new rows push them down.
    m_list->setRowCount(kEmptyRows);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(m_list);

    // Both ways of choosing a sequence end here, and the other control is brought into line.
    // Without the block on the spin box, a choice in the combo would change the spin value, run
    // this a second time and emit sequenceChosen twice.
    auto choose = [this](int s) {
        const QSignalBlocker spinBlock(m_spin);
        const QSignalBlocker comboBlock(m_combo);
        m_spin->setValue(s);
        m_combo->setCurrentIndex(s - 1);
        Q_EMIT sequenceChosen(s);
    };
    connect(m_spin, &QSpinBox::valueChanged, this, choose);
    // activated fires only for a choice by the user. Index 0 is sequence 1, hence the added one.
    connect(m_combo, &QComboBox::activated, this, [choose](int index) { choose(index + 1); });
    connect(m_open, &QPushButton::clicked, this, &SequenceMonitorWindow::openTimetableWindow);
    connect(m_log, &QCheckBox::toggled, this, &SequenceMonitorWindow::logSwitched);
    connect(m_setLine, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const int line = m_line->text().trimmed().toInt(&ok);
        // Text that is no number, or a line outside 1..kLastLine - 1, is dropped without a
        // message. The line applies to the sequence currently in the spin box.
        if (ok && line >= 1 && line <= kLastLine - 1)
            Q_EMIT programCounterSet(m_spin->value(), line);
    });
    // Return opens the sequence chosen; in the line field it sets the line.
    common::ui::answerKeys(this, m_open);
    common::ui::returnPresses(m_line, m_setLine);
}

void SequenceMonitorWindow::addRows(const std::vector<TimetableHost::MonitorRow> &rows)
{
    for (const auto &row : rows) {
        // Each row goes in at the top, so the last one of the batch ends up first: A, then B,
        // leaves B in row 0 and A in row 1. Empty columns get no item, so readers of the list must
        // expect null cells.
        m_list->insertRow(0);
        for (int c = 0; c < 10; ++c)
            if (!row.columns[size_t(c)].empty())
                m_list->setItem(0, c, new QTableWidgetItem(qs(row.columns[size_t(c)])));
    }
    // Shrinking the row count removes rows from the bottom, which are the oldest. It runs once per
    // batch, so the list may exceed the limit for a moment.
    if (m_list->rowCount() > kMaxRows)
        m_list->setRowCount(kMaxRows);
}

int SequenceMonitorWindow::sequence() const { return m_spin->value(); }

int SequenceMonitorWindow::selectedLine() const
{
    // currentRow is -1 when no row is current, and a blank row has no item in column 2. Both give
    // 0, as does text that is no number.
    const int row = m_list->currentRow();
    const QTableWidgetItem *item = row >= 0 ? m_list->item(row, 2) : nullptr;
    if (!item)
        return 0;
    bool ok = false;
    const int line = item->text().toInt(&ok);
    return ok ? line : 0;
}

void SequenceMonitorWindow::setLogChecked(bool on)
{
    // Keeps the program's own change from going out as logSwitched.
    const QSignalBlocker block(m_log);
    m_log->setChecked(on);
}

void SequenceMonitorWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    event->accept();
}

// ---------------------------------------------------------------- timetable window

TimetableWindow::TimetableWindow(const common::LanguageTexts &texts, const QString &timetablePath, int sequence,
                                 int line, QWidget *parent)
    : QWidget(parent, kWindowFlags), m_texts(texts)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qs(texts.uiText(418)));
    const QFileInfo file(timetablePath);
    auto *where = new QFormLayout;
    where->addRow(qs(texts.uiText(447)), new QLabel(file.path()));
    where->addRow(qs(texts.uiText(448)), new QLabel(file.fileName()));

    auto *choice = new QGroupBox;
    auto *choiceForm = new QFormLayout;
    m_sequence = new QComboBox;
    common::ui::makeValueCombo(m_sequence, common::ui::ComboTyping::KeepTyped);
    for (int s = 1; s <= kSequenceCount; ++s)
        m_sequence->addItem(QString::number(s));
    m_sequence->setCurrentText(QString::number(sequence));
    m_line = new QComboBox;
    common::ui::makeValueCombo(m_line, common::ui::ComboTyping::KeepTyped);
    for (int l = 1; l <= kLastLine; ++l)
        m_line->addItem(QString::number(l));
    m_line->setCurrentText(QString::number(line > 0 ? line : 1));
    m_field = new QComboBox;
    for (int t : kFieldTexts)
        m_field->addItem(qs(texts.uiText(t)));
    choiceForm->addRow(qs(texts.uiText(433)), m_sequence);
    choiceForm->addRow(qs(texts.uiText(434)), m_line);
    choiceForm->addRow(qs(texts.uiText(435)), m_field);
    m_show = new QPushButton(qs(texts.uiText(436)));
    auto *choiceRow = new QHBoxLayout(choice);
    choiceRow->addLayout(choiceForm);
    choiceRow->addWidget(m_show);

    auto *edit = new QGroupBox;
    auto *editGrid = new QGridLayout(edit);
    m_status = new QLabel(qs(texts.uiText(437)));
    m_status->setAlignment(Qt::AlignCenter);
    m_command = new QLabel;
    m_command->setAlignment(Qt::AlignCenter);
    m_label = new QLabel;
    m_current = new QLabel;
    m_newLabel = new QLabel;
    m_value = new QLineEdit;
    editGrid->addWidget(m_status, 0, 0, 1, 3);
    editGrid->addWidget(m_command, 1, 0, 1, 3);
    editGrid->addWidget(new QLabel(qs(texts.uiText(438))), 2, 0, Qt::AlignRight);
    editGrid->addWidget(m_label, 2, 1);
    editGrid->addWidget(m_current, 2, 2);
    editGrid->addWidget(new QLabel(qs(texts.uiText(439))), 3, 0, Qt::AlignRight);
    editGrid->addWidget(m_newLabel, 3, 1);
    editGrid->addWidget(m_value, 3, 2);
    m_apply = new QPushButton(qs(texts.uiText(417)));
    // Stays off until showField brings an answer with canApply set, so a field has to be shown
    // before it can be written.
    m_apply->setEnabled(false);
    auto *close = new QPushButton(qs(texts.uiText(236)));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_apply);
    buttons->addWidget(close);
    buttons->addStretch();
    editGrid->addLayout(buttons, 4, 0, 1, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(where);
    layout->addWidget(choice);
    layout->addWidget(edit);

    // Inside the constructor the parameters sequence and line hide the methods of the same name,
    // so this-> is needed to read the boxes at the click and not the starting values.
    connect(m_show, &QPushButton::clicked, this,
            [this] { Q_EMIT fieldRequested(this->sequence(), this->line(), field(), false, QString()); });
    connect(m_apply, &QPushButton::clicked, this,
            [this] { Q_EMIT fieldRequested(this->sequence(), this->line(), field(), true, value()); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Return shows the field chosen; in the value field it applies the new value.
    common::ui::answerKeys(this, m_show);
    common::ui::returnPresses(m_value, m_apply);
}

// Both numbers come from the text in the box, not from its index, and get no range check here;
// whoever receives fieldRequested must expect other values than those listed.
int TimetableWindow::sequence() const { return int(common::Val(m_sequence->currentText().toStdString())); }
int TimetableWindow::line() const { return int(common::Val(m_line->currentText().toStdString())); }
int TimetableWindow::field() const { return m_field->currentIndex(); }
QString TimetableWindow::value() const { return m_value->text(); }

// Takes the answer to fieldRequested. The status, the current value and the Apply state are
// renewed each time, the rest depending on valueOnly.
void TimetableWindow::showField(const TimetableHost::FieldView &view)
{
    // A sequence of 0 leaves the box alone, and an equal one does not rewrite its text.
    if (view.sequence > 0 && view.sequence != sequence())
        m_sequence->setCurrentText(QString::number(view.sequence));
    m_status->setText(qs(view.status));
    m_current->setText(qs(view.value));
    // With valueOnly the command and labels stay from the earlier answer and the input is emptied
    // for the next value. Otherwise the command and labels are replaced and the typed text stays.
    if (view.valueOnly) {
        m_value->clear();
    } else {
        m_command->setText(qs(view.command));
        m_label->setText(qs(view.label));
        m_newLabel->setText(qs(view.label));
    }
    m_apply->setEnabled(view.canApply);
    // Puts the cursor where Return triggers Apply; without canApply the focus stays where it was.
    if (view.canApply)
        m_value->setFocus();
}

void TimetableWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    event->accept();
}

// ---------------------------------------------------------------- flags window

FlagsWindow::FlagsWindow(const common::LanguageTexts &texts, const std::array<int, 256> &flags, QWidget *parent)
    : QWidget(parent, kWindowFlags)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qs(texts.uiText(681)));
    resize(486, 280);
    auto *inner = new QWidget;
    auto *grid = new QGridLayout(inner);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    for (int n = 1; n <= 255; ++n) {
        auto *box = new QCheckBox(QString::number(n).rightJustified(3, QLatin1Char('0')));
        // Any value other than 0 shows as set. setChecked does not emit clicked, so neither this
        // nor a later setFlag reports a click.
        box->setChecked(flags[size_t(n)] != 0);
        // Ten flags to a row: flag 37 lands in row 3, column 6.
        grid->addWidget(box, (n - 1) / 10, (n - 1) % 10);
        connect(box, &QCheckBox::clicked, this, [this, n](bool on) { Q_EMIT flagClicked(n, on); });
        m_boxes[size_t(n)] = box;
    }
    auto *scroll = new QScrollArea;
    scroll->setWidget(inner);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(scroll);
    // Wide enough for all ten columns beside the vertical scroll bar: the window scrolls
    // down through the flags, never sideways.
    const int needed = inner->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() +
                       2 * scroll->frameWidth() + layout->contentsMargins().left() + layout->contentsMargins().right();
    // Replaces the size set at the start, now that the grid's width is known. If the sum came to
    // 560 the window would be 560 wide; at 450 it would stay at 486.
    resize(std::max(486, needed), 280);
    common::ui::answerKeys(this, nullptr);
}

// A flag outside 1..255 gets null from box and is ignored. The blocker silences the box's other
// signals too, such as toggled.
void FlagsWindow::setFlag(int flag, bool set)
{
    if (QCheckBox *b = box(flag)) {
        const QSignalBlocker block(b);
        b->setChecked(set);
    }
}

void FlagsWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    event->accept();
}

} // namespace automation
