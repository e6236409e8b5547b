/*
 * Shows the turnouts as a sortable table and prints them in the same order. Rows are rebuilt from
 * the document's layout on opening, on refresh while visible and on a head click, and they are
 * kept in m_rows together with the sort column and one direction per column. Printing takes its
 * rows from m_rows, so it follows the last fill rather than reading the layout again.
 */
#include "TurnoutListWindow.h"
#include "ListPrinting.h"

#include "DialogFields.h"


namespace trackdraw {

namespace {
constexpr int kTurnoutListTitle = 242;
constexpr int kTurnoutListPrint = 194;
constexpr int kTurnoutListPageWord = 708;

// Column heads and widths.
constexpr std::array<std::pair<int, int>, 11> kColumns{{{106, 58}, {110, 68}, {188, 68}, {192, 88}, {187, 88},
                                                         {199, 68}, {197, 74}, {196, 62}, {255, 60}, {254, 70},
                                                         {267, 70}}};
} // namespace

TurnoutListWindow::TurnoutListWindow(const EditorDocument &document, std::function<QString(int)> text,
                                     common::WindowGeometryTable &windows,
                                     std::function<bool(QPrinter &)> choosePrinter, QWidget *parent)
    : ElementListWindow(QStringLiteral("turnoutListWindow"), QStringLiteral("printTurnouts"), kWindowNumber, document,
                        std::move(text), windows, std::move(choosePrinter), parent)
{
    // The columns sort with their own directions: the window sorts, the titles stay clickable.
    table()->setSortedByOwner(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kListBackground);
    setPalette(p);
    setAutoFillBackground(true);
    // Sections count from 0 and sort columns from 1, so a click on section 2 sorts column 3. The
    // upper bound keeps the column within m_descending, which ends at index 6; heads 7 to 11 do
    // not sort.
    connect(table(), &common::ui::ListTable::headClicked, this, [this](int section) {
        if (section >= 0 && section < 6)
            sortBy(section + 1);
    });
}

void TurnoutListWindow::open()
{
    // A window already open is just brought to the front and keeps its order; the reset to column
    // 1 ascending is for a fresh opening.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    std::vector<common::ui::ListColumn> columns;
    for (const auto &[head, width] : kColumns)
        columns.push_back({m_text(head), width, Qt::AlignCenter});
    columns[1].alignment = Qt::AlignLeft | Qt::AlignVCenter;
    setHeads(m_text(kTurnoutListTitle), columns, m_text(kTurnoutListPrint));
    m_column = 1;
    m_descending = {};
    showAtRememberedPlace({617, 310});
    fillRows();
}

void TurnoutListWindow::refresh()
{
    if (isVisible())
        fillRows();
}

// The direction turns before sorting. After open() has cleared all directions, the first click on
// column 3 therefore sorts it descending and the second ascending.
void TurnoutListWindow::sortBy(int column)
{
    m_descending[size_t(column)] = !m_descending[size_t(column)];
    m_column = column;
    fillRows();
}

void TurnoutListWindow::fillRows()
{
    m_rows = turnoutListRows(m_document.layout());
    const bool descending = m_descending[size_t(m_column)];
    sortTurnoutRows(m_rows, m_column, descending);
    showRows(m_rows, [this](const TurnoutListRow &r) {
        return turnoutListCells(r, [this](int n) { return m_text(n).toStdString(); });
    });
    // The sort mark wants the table's section counted from 0, hence the minus one.
    table()->setSortMark(m_column - 1, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool TurnoutListWindow::print()
{
    const std::vector<QStringList> rows = rowsAsShown(m_rows, [this](const TurnoutListRow &r) {
        return turnoutPrintCells(r, [this](int n) { return m_text(n).toStdString(); });
    });
    return printRows(m_text(kTurnoutListPageWord),
                     {{10, m_text(288), 8, 0},
                      {17, QString(), 17, 0},
                      {40, m_text(705), 38, 0},
                      {74, m_text(706), 70, 0},
                      {84, m_text(197), 84, 0},
                      {111, m_text(196), 111, 0},
                      {143, m_text(kListHeadSection), 140, 0},
                      {169, m_text(kListHeadCoupled), 165, 0}},
                     rows);
}

} // namespace trackdraw
