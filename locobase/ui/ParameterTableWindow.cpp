/*
 * Builds two windows and one modal dialog in which decoder parameters are shown and entered. The
 * table window gets its rows through showRows and answers buttons and double clicks by emitting
 * actionRequested, so the work itself is done by whoever is connected to that signal. The function
 * map window instead works directly on the parameter table it is given by reference: a click flips
 * a bit there, and its button only emits writeRequested. That table therefore has to outlive the
 * window. The entry dialog blocks until it is answered and returns the digits as text.
 */
#include "ParameterTableWindow.h"
#include "common/ui/QtStrings.h"

#include "common/ui/WindowHelpers.h"
#include "common/Val.h"
#include "locobase/ProgrammingActions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace locobase::ui {

namespace {

using common::ui::qs;

// Even rows, counted from 0, take the yellow and odd rows the grey, in both windows.
const QColor kLightYellow(255, 255, 225);
const QColor kLightGrey(239, 239, 239);
// For map cells where functionMapBit gives a negative number.
const QColor kNoBit(224, 224, 224);
const QColor kCaption(248, 248, 248);

// A list whose right double click asks for the edit dialog.
class ParameterList final : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // While this is empty, a right double click does no more than select the row.
    std::function<void()> rightDoubleClick;

protected:
    // The right button is handled here and not passed on, because the base class can emit
    // cellDoubleClicked for it as well, which the window takes as a request to read.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton) {
            // The clicked row becomes the selection before the callback runs, so a handler that
            // asks selectedRow gets this row. A click below the last row keeps the old selection.
            if (QTableWidgetItem *item = itemAt(event->position().toPoint()))
                selectRow(item->row());
            if (rightDoubleClick)
                rightDoubleClick();
            return;
        }
        QTableWidget::mouseDoubleClickEvent(event);
    }
};

// A window centred on its owner.
void centreOnOwner(QWidget *window)
{
    // Without a parent the window stays where it is. The position depends on the window's own
    // size, so the size has to be final before this is called: 800 by 630 puts the corner 400 left
    // of and 315 above the owner's centre.
    if (QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        window->move(owner->geometry().center() - QPoint(window->width() / 2, window->height() / 2));
}

// Any colour other than blue and red is drawn black.
QColor textColour(ReadColour colour)
{
    switch (colour) {
    case ReadColour::Blue: return QColor(0, 0, 255);
    case ReadColour::Red: return QColor(255, 0, 0);
    default: return QColor(0, 0, 0);
    }
}

} // namespace

// The list starts with no rows; showRows creates them. Resizing comes before centring because the
// position is worked out from the size.
ParameterTableWindow::ParameterTableWindow(const LocoTexts &ui, const ProgTexts &prog, QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setWindowTitle(qs(prog.text(470)));
    setObjectName(QStringLiteral("ParameterTableWindow"));
    // The derived pointer is kept beside m_list because rightDoubleClick is no member of
    // QTableWidget.
    auto *list = new ParameterList(0, 6, this);
    m_list = list;
    m_list->setObjectName(QStringLiteral("ParameterList"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    const int widths[] = {90, 320, 90, 90, 90, 90};
    for (int c = 0; c < 6; ++c) {
        // Columns 0 to 5 take the texts 471 to 476 as headings.
        m_list->setHorizontalHeaderItem(c, new QTableWidgetItem(qs(prog.text(471 + c))));
        m_list->setColumnWidth(c, widths[c]);
    }
    // The name column fills whatever the five others leave, so its width of 320 gives way to the
    // stretching.
    m_list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    list->rightDoubleClick = [this] { Q_EMIT actionRequested(ProgrammingActions::EditParameter, false); };
    // The clicked cell is not passed on; the receiver has to ask selectedRow which row is meant.
    connect(m_list, &QTableWidget::cellDoubleClicked, this,
            [this] { Q_EMIT actionRequested(ProgrammingActions::ReadParameter, true); });

    struct ButtonDef {
        int action;
        int text;
        int tip;
        // Sent as the second argument of actionRequested; only the read button sets it, just as
        // the left double click does.
        bool fromList;
    };
    const ButtonDef defs[] = {
        {ProgrammingActions::ReadAll, 477, 330, false},       {ProgrammingActions::ToggleFunctionMap, 478, 331, false},
        {ProgrammingActions::ReadParameter, 480, 323, true},  {ProgrammingActions::TakeOver, 479, 332, false},
        {ProgrammingActions::EditParameter, 481, 324, false}, {ProgrammingActions::ResetDecoder, 483, 329, false},
        {ProgrammingActions::WriteAll, 482, 328, false},
    };
    auto *buttons = new QHBoxLayout;
    for (const ButtonDef &d : defs) {
        auto *b = new QPushButton(qs(prog.text(d.text)), this);
        b->setMinimumSize(88, 30);
        common::ui::SetGadgetToolTip(this, b, qs(ui.text(d.tip)));
        // The definition is copied into the lambda, since the array is gone by the time the button
        // is clicked.
        connect(b, &QPushButton::clicked, this, [this, d] { Q_EMIT actionRequested(d.action, d.fromList); });
        buttons->addWidget(b);
        m_buttons.push_back({d.action, b});
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(800, 630);
    centreOnOwner(this);
    // Each button asks the decoder for something of its own, so none takes Return; Esc closes.
    common::ui::answerKeys(this, nullptr);
}

// Gives nullptr for an action that has no button here, such as ToggleTable, so the result needs a
// check.
QPushButton *ParameterTableWindow::button(int action) const
{
    for (const auto &[a, b] : m_buttons)
        if (a == action)
            return b;
    return nullptr;
}

// Refills the list in place and puts the selection back by row number, not by content. If 20 rows
// shrink to 5, a selected row 3 is selected again, while row 12 no longer exists and is not
// restored.
void ParameterTableWindow::showRows(const std::vector<Sx2TableRow> &rows)
{
    const int selected = selectedRow();
    m_list->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const Sx2TableRow &row = rows[size_t(r)];
        const QString texts[] = {qs(row.label), qs(row.name), qs(row.stored), qs(row.read),
                                 qs(row.defaultValue), qs(row.maximum)};
        for (int c = 0; c < 6; ++c) {
            // Cells that setRowCount has just added have no item yet; items from an earlier call
            // are reused. The list owns them once setItem has taken them.
            QTableWidgetItem *item = m_list->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_list->setItem(r, c, item);
            }
            item->setText(texts[c]);
            if (c != 1)
                item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(r % 2 == 0 ? kLightYellow : kLightGrey);
        }
        // Only the read value is coloured. The colour is set at every refill, so none is left over
        // from the previous value.
        m_list->item(r, 3)->setForeground(textColour(row.colour));
    }
    if (selected >= 0 && selected < m_list->rowCount())
        m_list->selectRow(selected);
}

// With single selection of whole rows the list holds at most one entry; -1 means that nothing is
// selected.
int ParameterTableWindow::selectedRow() const
{
    const auto rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Creates an item for every cell before showBits runs at the end, because showBits and cellClicked
// use the items without checking for null.
FunctionMapWindow::FunctionMapWindow(const LocoTexts &ui, const ProgTexts &prog, Sx2ParameterTable &table,
                                     QWidget *owner)
    : QWidget(owner, Qt::Window), m_table(table)
{
    setWindowTitle(qs(prog.text(500)));
    setObjectName(QStringLiteral("FunctionMapWindow"));
    m_grid = new QTableWidget(kFunctionMapRows, kFunctionMapColumns, this);
    m_grid->setObjectName(QStringLiteral("FunctionMapGrid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral(" ")));
    for (int c = 0; c < kFunctionMapColumns; ++c) {
        // The bit columns are headed by the texts from 501 on; column 0 keeps its blank heading.
        if (c > 0)
            m_grid->setHorizontalHeaderItem(c, new QTableWidgetItem(qs(prog.text(500 + c))));
        m_grid->setColumnWidth(c, c == 0 ? 100 : 46);
    }
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    // With both scroll bars off, a cell outside the view could not be reached; the minimum size
    // set below keeps the whole grid visible.
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < kFunctionMapRows; ++r) {
        for (int c = 0; c < kFunctionMapColumns; ++c) {
            auto *item = new QTableWidgetItem(c == 0 ? qs(prog.text(510 + r)) : QString());
            item->setTextAlignment(Qt::AlignCenter);
            // Column 0 is decided first, so functionMapBit is asked about bit columns only.
            item->setBackground(c == 0                        ? kCaption
                                : functionMapBit(r, c) < 0    ? kNoBit
                                : r % 2 == 0                  ? kLightYellow
                                                              : kLightGrey);
            m_grid->setItem(r, c, item);
        }
    }
    m_write = new QPushButton(qs(ui.text(317)), this);
    common::ui::SetGadgetToolTip(this, m_write, qs(ui.text(333)));
    connect(m_write, &QPushButton::clicked, this, &FunctionMapWindow::writeRequested);
    connect(m_grid, &QTableWidget::cellClicked, this, &FunctionMapWindow::cellClicked);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_write, 0, Qt::AlignHCenter);
    // Every cell in sight: the caption column, nine bit columns and fourteen rows.
    m_grid->setMinimumSize(100 + 9 * 46 + 4, m_grid->horizontalHeader()->sizeHint().height() + kFunctionMapRows * 22 + 4);
    adjustSize();
    centreOnOwner(this);
    showBits();
    // Writing to the decoder is for its button only: Return writes nothing; Esc closes.
    common::ui::answerKeys(this, nullptr);
}

// Reads the whole grid again from the table. It is needed whenever the buffer changes other than
// by a click, since a click refreshes just its own cell.
void FunctionMapWindow::showBits()
{
    for (int r = 0; r < kFunctionMapRows; ++r)
        for (int c = 1; c < kFunctionMapColumns; ++c)
            m_grid->item(r, c)->setText(m_table.cellSet(r, c) ? QStringLiteral("X") : QString());
}

void FunctionMapWindow::cellClicked(int row, int column)
{
    // The text is read back from the table instead of being flipped here, so the cell shows what
    // the buffer holds. If toggleCell refuses, the cell stays as it is.
    if (m_table.toggleCell(row, column))
        m_grid->item(row, column)->setText(m_table.cellSet(row, column) ? QStringLiteral("X") : QString());
}

// Ok with nothing typed returns an empty string, which is not the same as nullopt for cancel. The
// digits come back as typed, so 007 stays 007 and the caller has to convert it.
std::optional<QString> askParameterEntry(QWidget *owner, const LocoTexts &ui, const ProgTexts &prog, int parameter,
                                         const ParameterDef &row)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(qs(prog.text(490)));
    auto *grid = new QGridLayout(&dialog);
    const int maximum = int(common::Val(row[kColumnMaximum]));
    grid->addWidget(new QLabel(qs(ui.text(310)) + qs(common::zeroPadded(parameter, 3)) + qs(ui.text(313))), 0, 0);
    auto *entry = new QLineEdit;
    entry->setObjectName(QStringLiteral("ParameterEntry"));
    entry->setMaxLength(3);
    // Restricts typing to digits; the limit of the parameter itself is checked separately on each
    // edit.
    entry->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), entry));
    grid->addWidget(entry, 0, 1);
    // Stored, default and highest value of the parameter.
    const int captions[] = {393, 394, 395};
    const int columns[] = {kColumnStored, kColumnDefault, kColumnMaximum};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(qs(ui.text(captions[i]))), 1, i);
        auto *shown = new QLineEdit(qs(common::zeroPadded(common::Val(row[size_t(columns[i])]), 3)));
        shown->setReadOnly(true);
        grid->addWidget(shown, 2, i);
    }
    auto *ok = new QPushButton(QStringLiteral("Ok"));
    auto *cancel = new QPushButton(qs(ui.text(kCancelText)));
    grid->addWidget(ok, 3, 1);
    grid->addWidget(cancel, 3, 2);
    // 200 + P beyond the text table reads empty.
    auto *description = new QLabel(qs(prog.text(200 + parameter)));
    description->setWordWrap(true);
    grid->addWidget(description, 4, 0, 1, 3);
    // textEdited reports the user's typing but not clear(), so emptying the field does not call
    // this again. With a maximum of 127, typing 128 brings the message at the third digit and
    // empties the field.
    QObject::connect(entry, &QLineEdit::textEdited, &dialog, [&] {
        if (common::Val(entry->text().toStdString()) > maximum) {
            QMessageBox::information(&dialog, qs(prog.text(490)), qs(ui.text(339)));
            entry->clear();
            entry->setFocus();
        }
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Unlike in the two windows above, Return has a button to press here.
    common::ui::answerKeys(&dialog, ok);
    entry->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return entry->text();
}

} // namespace locobase::ui
