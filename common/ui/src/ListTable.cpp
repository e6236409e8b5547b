/*
 * Shows rows in a sortable table and prints rows as a paged list. Every row item carries the index
 * it had in setRows; clicks report that index and sorting breaks ties with it, so it holds
 * whatever order is shown. Either the view sorts, or the owner does, who then gets the title
 * clicks and sets the sort mark. For printing, printOnChosenPrinter opens the painter and passes
 * on the page size and a page-turning function, which are what printList needs.
 */
#include "common/ui/ListTable.h"

#include <QHeaderView>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QPrinter>

namespace common::ui {

namespace {

constexpr int kIndexRole = Qt::UserRole + 1;

// Numbers sort as numbers, everything else as text.
class ListItem final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Numbers come before texts, so "9", "10", "abc" is the ascending order. Equal numbers written
    // differently, such as "1" and "1.0", are ordered by their text.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        bool a = false, b = false;
        const double x = text(column).trimmed().toDouble(&a);
        const double y = other.text(column).trimmed().toDouble(&b);
        if (a && b && x != y)
            return x < y;
        if (a != b)
            return a;
        const int byText = QString::compare(text(column), other.text(column), Qt::CaseInsensitive);
        if (byText != 0)
            return byText < 0;
        // Equal cells fall back to the order given to setRows, so rows that look alike keep a
        // fixed order.
        const int index = data(0, kIndexRole).toInt(), otherIndex = other.data(0, kIndexRole).toInt();
        // A descending sort asks "other < this": answering it reversed keeps ties as given.
        const auto *table = qobject_cast<const ListTable *>(treeWidget());
        if (table && table->tiesInGivenOrder() && table->header()->sortIndicatorOrder() == Qt::DescendingOrder)
            return index > otherIndex;
        return index < otherIndex;
    }
};

QString zeroPadded(const QString &cell, int digits)
{
    bool ok = false;
    const int n = cell.trimmed().toInt(&ok);
    // Cells that are not whole numbers stay as they are, and so does every cell of a column with
    // no padding. With 3 digits "7" becomes "007", while "1234" is not cut.
    if (!ok || digits <= 0)
        return cell;
    return QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
}

} // namespace

ListTable::ListTable(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    setSortingEnabled(true);
    sortByColumn(-1, Qt::AscendingOrder);   // the order given until a title is clicked
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) {
        const int index = rowIndex(item);
        if (index >= 0)
            Q_EMIT rowClicked(index);
    });
    // Connected once for good; the flag is read at each click, so switching the sorting mode needs
    // no reconnecting.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_ownerSorts)
            Q_EMIT headClicked(column);
    });
}

void ListTable::setSortedByOwner(bool owner)
{
    m_ownerSorts = owner;
    setSortingEnabled(!owner);
    keepTitlesClickable();
}

void ListTable::setSortMark(int column, Qt::SortOrder order)
{
    // While the view sorts by itself, changing the mark also sorts the rows again; with the
    // owner's sorting it only moves the arrow.
    header()->setSortIndicator(column, order);
}

// Without the view's own sorting the titles would stop taking clicks.
void ListTable::keepTitlesClickable()
{
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
}

void ListTable::setColumns(const std::vector<ListColumn> &columns)
{
    m_columns = columns;
    setColumnCount(int(columns.size()));
    QStringList titles;
    for (const ListColumn &c : columns)
        titles << c.title;
    setHeaderLabels(titles);
    for (int i = 0; i < int(columns.size()); ++i) {
        setColumnWidth(i, columns[size_t(i)].width);
        headerItem()->setTextAlignment(i, columns[size_t(i)].alignment);
    }
}

void ListTable::setRowColours(const QColor &first, const QColor &second)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, first);
    p.setColor(QPalette::AlternateBase, second);
    setPalette(p);
}

void ListTable::setRows(const std::vector<QStringList> &rows)
{
    // With sorting on, items would be moved while they are added. It is switched off for the
    // filling, and switching it back on sorts the finished list by the current mark.
    const bool sorting = isSortingEnabled();
    setSortingEnabled(false);
    clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        auto *item = new ListItem(rows[r]);
        item->setData(0, kIndexRole, int(r));
        // Alignments come from the columns known now, so setColumns has to be called before
        // setRows.
        for (int c = 0; c < int(m_columns.size()); ++c)
            item->setTextAlignment(c, m_columns[size_t(c)].alignment);
        if (m_checkable)
            item->setCheckState(0, Qt::Unchecked);
        items << item;
    }
    addTopLevelItems(items);
    setSortingEnabled(sorting);
    if (m_ownerSorts)
        keepTitlesClickable();
}

int ListTable::rowIndex(const QTreeWidgetItem *item)
{
    // The index given to setRows, not the place on the screen; -1 for no item.
    return item ? item->data(0, kIndexRole).toInt() : -1;
}

// Rows come in the order shown, so after sorting a position here need not equal rowIndex.
std::vector<QStringList> ListTable::shownRows() const
{
    std::vector<QStringList> rows;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < columnCount(); ++c)
            cells << item->text(c);
        rows.push_back(cells);
    }
    return rows;
}

// Returns the number of pages finished. An empty list still prints one page with its header and
// foot.
int printList(QPainter &painter, const ListPrintLayout &layout, const std::vector<QStringList> &rows,
              const QSizeF &pageMm, const std::function<bool()> &newPage)
{
    const QPaintDevice *device = painter.device();
    // Layout positions are in millimetres, 25.4 to the inch: at 1200 dpi, 10 mm are about 472
    // dots.
    const double dotsPerMm = (device ? device->logicalDpiY() : 96) / 25.4;
    auto px = [&](double mm) { return mm * dotsPerMm; };
    const double ruleWidth = px(0.3);
    auto rule = [&](double yMm) {
        painter.save();
        painter.setPen(QPen(Qt::black, ruleWidth));
        // The pen is centred on its line, so half its width is added to put the upper edge at yMm.
        painter.drawLine(QPointF(px(layout.ruleFromMm), px(yMm) + ruleWidth / 2),
                         QPointF(px(layout.ruleToMm), px(yMm) + ruleWidth / 2));
        painter.restore();
    };
    auto textAt = [&](double xMm, double yMm, const QString &text) {
        painter.drawText(QRectF(px(xMm), px(yMm), px(pageMm.width()), px(20)), Qt::AlignLeft | Qt::AlignTop, text);
    };
    auto header = [&] {
        painter.setFont(layout.titleFont);
        textAt(layout.titleXMm, layout.titleYMm, layout.title);
        rule(layout.firstRuleMm + 0.8);
        painter.setFont(layout.columnFont);
        for (const ListPrintColumn &c : layout.columns)
            textAt(c.titleXMm, layout.columnTitleYMm, c.title);
        rule(layout.secondRuleMm + 0.8);
        // Rows are drawn without setting a font, so the header has to leave the row font behind.
        painter.setFont(layout.rowFont);
    };
    int page = 1;
    auto foot = [&](double ruleMm) {
        rule(ruleMm);
        painter.setFont(layout.rowFont);
        const double lineMm = ruleMm + 2.5;
        textAt(pageMm.width() / 2 - 6, lineMm, layout.pageWord + QLatin1Char(' ') + QString::number(page));
        textAt(3, lineMm, layout.date);
    };

    header();
    double y = layout.firstRowMm;
    for (size_t r = 0; r < rows.size(); ++r) {
        const QStringList &cells = rows[r];
        // A row shorter than the columns leaves the rest blank; cells beyond the columns are not
        // printed.
        for (size_t c = 0; c < layout.columns.size() && int(c) < cells.size(); ++c) {
            const ListPrintColumn &column = layout.columns[c];
            textAt(column.xMm, y, zeroPadded(cells[int(c)], column.zeroPadDigits));
        }
        y += layout.rowStepMm;
        // Tested after each row, but not after the last, so no page holds a header alone. With a
        // 297 mm page, margin 20, first row at 40 and step 5, the 48th row takes y to 280, past
        // 277, and the page turns.
        if (y + layout.breakMarginMm > pageMm.height() && r + 1 < rows.size()) {
            // The foot prints the page number, so it must come before the count goes up.
            foot(y + 2);
            ++page;
            // The page was counted already but could not be started, so the finished one before it
            // is returned.
            if (!newPage || !newPage())
                return page - 1;
            header();
            y = layout.firstRowMm;
        }
    }
    // The last foot sits at a fixed distance from the paper's lower edge, while earlier ones
    // follow their last row.
    foot(pageMm.height() - layout.lastFootMm);
    return page;
}

// False means nothing was printed: no printer was chosen or the painter could not start. True says
// only that print was run.
bool printOnChosenPrinter(const QString &jobName, const std::function<bool(QPrinter &)> &choosePrinter,
                          const std::function<void(QPainter &, const QSizeF &, const std::function<bool()> &)> &print)
{
    QPrinter printer(QPrinter::HighResolution);
    // Named before the print dialog, which shows the job's name.
    printer.setDocName(jobName);
    if (!choosePrinter || !choosePrinter(printer))
        return false;
    // Puts the origin at the paper's corner instead of the printable area's, which matches the
    // full page size passed to print.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QSizeF page = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    print(painter, page, [&] { return printer.newPage(); });
    painter.end();
    return true;
}

} // namespace common::ui
