/*
 * Shows one row per track section, sorts the rows by a clicked column and prints them. The rows
 * are built from the document in refresh(), ordered by the state in m_sort and then given to the
 * table, so the table itself does no sorting. Printing uses the same stored rows and therefore
 * follows the order on screen as of the last refresh.
 */
#include "BlockListWindow.h"
#include "ListPrinting.h"
#include "common/ui/QtStrings.h"

#include <QDate>
#include <QPainter>

namespace trackdraw {

namespace {
constexpr int kBlockListTitle = 709;
constexpr int kNoAddress = 241;
constexpr int kBlockListPrint = 194;
constexpr int kBlockListPageWord = 708;

using common::ui::qs;
} // namespace

// Fills a ListPrintLayout with positions in millimetres, turns each row into a list of cells and
// leaves paging to printList. The cells from blockPrintCells must match the seven columns in
// number and order; the second column, the short name, has no head text of its own.
int printEditorBlockList(QPainter &painter, const std::vector<EditorBlockListRow> &rows, const QString &diagramPath,
                         const std::function<QString(int)> &text, const QSizeF &pageMm,
                         const std::function<bool()> &newPage)
{
    common::ui::ListPrintLayout layout;
    layout.title = text(kListHeadText) + QLatin1Char(' ') + diagramPath;
    layout.titleXMm = 10;
    layout.titleYMm = 5;
    layout.columnTitleYMm = 13;
    // Row cells: number, short name, address / bit, line, the two numbers, description;
    // the heads stand a little left of their cells.
    layout.columns = {{10, text(146), 8, 0},  {18, {}, 18, 0},         {45, text(705), 38, 0},
                      {76, text(706), 72, 0}, {90, text(133), 86, 0}, {110, text(707), 105, 0},
                      {127, text(135), 125, 0}};
    layout.pageWord = text(kBlockListPageWord).trimmed();
    layout.date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    layout.titleFont = QFont(QStringLiteral("Verdana"), 9);
    layout.columnFont = QFont(QStringLiteral("Verdana"), 12);
    layout.rowFont = QFont(QStringLiteral("Verdana"), 11);
    std::vector<QStringList> cells;
    cells.reserve(rows.size());
    for (const EditorBlockListRow &row : rows) {
        QStringList line;
        for (const std::string &cell : blockPrintCells(row))
            line << qs(cell);
        cells.push_back(line);
    }
    return common::ui::printList(painter, layout, cells, pageMm, newPage);
}

BlockListWindow::BlockListWindow(const EditorDocument &document, std::function<QString(int)> text,
                                 common::WindowGeometryTable &windows, std::function<bool(QPrinter &)> choosePrinter,
                                 QWidget *parent)
    : ElementListWindow(QStringLiteral("blockListWindow"), QStringLiteral("printBlockList"), kWindowNumber, document,
                        std::move(text), windows, std::move(choosePrinter), parent)
{
    // The window sorts: every column keeps its own direction and ties have their order.
    table()->setSortedByOwner(true);
    // The palette is copied, changed and set back, so the viewport's other colours stay as they
    // were.
    QPalette p = table()->viewport()->palette();
    p.setColor(QPalette::Window, kListBackground);
    table()->viewport()->setPalette(p);
    // The table counts its sections from 0 and the sort state counts columns from 1, so a click on
    // section 2 sorts column 3.
    connect(table(), &common::ui::ListTable::headClicked, this, [this](int section) { headClicked(section + 1); });
}

void BlockListWindow::open()
{
    const Qt::Alignment centred = Qt::AlignCenter;
    setHeads(m_text(kBlockListTitle),
             {{m_text(106), 70, centred},
              {m_text(110), 80, centred},
              {m_text(192), 90, centred},
              {m_text(469), 90, centred},
              {m_text(188), 80, centred},
              {m_text(189), 60},
              {m_text(190), 60},
              {m_text(198), 200}},
             m_text(kBlockListPrint));
    // Each open() drops the chosen order, even when the window is already on screen.
    m_sort.reset();
    // The remembered place, always the same size.
    if (!isVisible())
        showAtRememberedPlace({617, 310}, SizeRule::Always);
    show();
    raise();
    // Must follow show(), because refresh() does nothing while the window is hidden.
    refresh();
}

void BlockListWindow::refresh()
{
    // A hidden window skips the work; the next open() builds the rows from the document anyway.
    if (!isVisible())
        return;
    m_rows = buildEditorBlockListRows(m_document.layout());
    // The rows come fresh in the builder's order, so the current sort has to be applied on each
    // refresh.
    FillEditorBlockListRows(m_rows, m_sort.column(), m_sort.direction());
    // The text for a missing address is fetched once for all rows. The lambda holds it by
    // reference, which is valid only during this showRows call.
    const std::string none = m_text(kNoAddress).toStdString();
    showRows(m_rows, [&none](const EditorBlockListRow &row) { return blockListCells(row, none); });
    showSortHead();
}

void BlockListWindow::headClicked(int column)
{
    // When the click changes nothing in the order, the rows stay and only the mark in the head is
    // set again.
    if (m_sort.headClicked(column))
        refresh();
    else
        showSortHead();
}

void BlockListWindow::showSortHead()
{
    // Both descending kinds, with and without regard to case, show the same mark. Column 3 with
    // DescendingNoCase marks section 2 as descending.
    const bool descending = m_sort.direction() == Descending || m_sort.direction() == DescendingNoCase;
    table()->setSortMark(m_sort.column() - 1, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool BlockListWindow::print()
{
    // The result tells whether printing started, not how many pages came out; the page count from
    // printEditorBlockList is dropped. The rows are not rebuilt first.
    return common::ui::printOnChosenPrinter(
        m_text(kListJobText), m_choosePrinter, [this](QPainter &painter, const QSizeF &page, const std::function<bool()> &newPage) {
            printEditorBlockList(painter, m_rows, qs(m_document.path()), m_text, page, newPage);
        });
}

} // namespace trackdraw
