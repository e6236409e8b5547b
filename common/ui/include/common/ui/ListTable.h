#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <functional>
#include <vector>

class QPainter;
class QPrinter;

// The element and address lists of the programs: a table whose column titles sort it, with
// rows in two alternating colours, and its printout on any painter, laid out in millimetres.
namespace common::ui {

struct ListColumn {
    QString title;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class ListTable : public QTreeWidget {
    Q_OBJECT
public:
    explicit ListTable(QWidget *parent = nullptr);

    void setColumns(const std::vector<ListColumn> &columns);
    // Row colours from the top of the view down, whatever the order.
    void setRowColours(const QColor &first, const QColor &second);
    // Replaces the rows (cells by column). A row remembers its index in this list, so that
    // a click finds its entry after sorting.
    void setRows(const std::vector<QStringList> &rows);
    // The index setRows gave the item; -1 for none.
    static int rowIndex(const QTreeWidgetItem *item);
    // The cells in the order shown.
    std::vector<QStringList> shownRows() const;
    // Check boxes in the first column.
    void setCheckable(bool checkable) { m_checkable = checkable; }
    // The owner sorts: a click on a column title only reports headClicked, and the rows
    // stay in the order setRows gave; setSortMark shows which column sorts and how.
    void setSortedByOwner(bool owner);
    void setSortMark(int column, Qt::SortOrder order);
    // Rows whose sort column is equal keep the order setRows gave them in both directions
    // (by default a descending sort reverses them too).
    void setTiesInGivenOrder(bool given) { m_tiesInGivenOrder = given; }
    bool tiesInGivenOrder() const { return m_tiesInGivenOrder; }

Q_SIGNALS:
    // A row was clicked: its index in the list setRows was given.
    void rowClicked(int index);
    // A column title was clicked while the owner sorts.
    void headClicked(int column);

private:
    void keepTitlesClickable();

    std::vector<ListColumn> m_columns;
    bool m_checkable = false;
    bool m_ownerSorts = false;
    bool m_tiesInGivenOrder = false;
};

// Where a printout puts its texts, in millimetres from the page's top left.
struct ListPrintColumn {
    double xMm = 0;
    QString title;
    double titleXMm = 0;
    int zeroPadDigits = 0;   // a number cell shown with this many digits ("007"); 0: as it is
};

struct ListPrintLayout {
    QString title;             // the header's first line
    std::vector<ListPrintColumn> columns;
    QString pageWord;          // before the page number in the foot line
    QString date;              // at the left of the foot line
    QFont titleFont, columnFont, rowFont;
    double titleXMm = 10, titleYMm = 6;
    double firstRuleMm = 11, columnTitleYMm = 12, secondRuleMm = 18;
    double ruleFromMm = 1, ruleToMm = 190;
    double firstRowMm = 19, rowStepMm = 5;
    double breakMarginMm = 15;     // a new page when the next row would come closer to the bottom
    double lastFootMm = 13;        // the last page's foot rule above the bottom
};

// Prints the rows on the painter's device (page size in millimetres) page by page; newPage
// starts the next page and may refuse (the printout ends). Returns the pages printed.
int printList(QPainter &painter, const ListPrintLayout &layout, const std::vector<QStringList> &rows,
              const QSizeF &pageMm, const std::function<bool()> &newPage);

// Asks for a printer for the job jobName (choosePrinter false: nothing printed) and lets print
// lay its pages out on the whole page: the painter, the page size in millimetres and the call
// that starts the next page. False when no printer was chosen or it could not start.
bool printOnChosenPrinter(const QString &jobName, const std::function<bool(QPrinter &)> &choosePrinter,
                          const std::function<void(QPainter &, const QSizeF &, const std::function<bool()> &)> &print);

} // namespace common::ui
