/*
 * Builds the common frame of the element lists and ties each table row to an element number. Rows
 * enter through setTableRows, which keeps the numbers in step with the cells. A click comes back
 * as a row index, rowNumber turns it into an element number and elementClicked reports it. The
 * index counts the rows as they were given, not as they stand on the screen, so shownOrder
 * supplies the screen order for the printout. The geometry that closeEvent stores is the one
 * showAtRememberedPlace restores, under the same window number.
 */
#include "ElementListWindow.h"

#include "ListPrinting.h"

#include "trackdraw/EditorDocument.h"

#include "common/ui/WindowHelpers.h"
#include "common/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackdraw {

ElementListWindow::ElementListWindow(const QString &name, const QString &printName, int windowNumber,
                                     const EditorDocument &document, std::function<QString(int)> text,
                                     common::WindowGeometryTable &windows,
                                     std::function<bool(QPrinter &)> choosePrinter, QWidget *parent,
                                     const QColor &firstRow)
    : QWidget(parent), m_document(document), m_text(std::move(text)), m_choosePrinter(std::move(choosePrinter)),
      m_windowNumber(windowNumber), m_windows(windows)
{
    // The widget has a parent; without this flag it would be embedded in the parent instead of
    // standing as a window of its own.
    setWindowFlag(Qt::Window);
    setObjectName(name);
    m_table = new common::ui::ListTable(this);
    m_table->setRowColours(firstRow, kListSecondRow);
    m_print = new QPushButton(this);
    m_print->setObjectName(printName);

    // The stretches at both ends keep the line centred, also after addBeforePrint has put more
    // widgets between them.
    m_bottom = new QHBoxLayout;
    m_bottom->addStretch();
    m_bottom->addWidget(m_print);
    m_bottom->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(m_table);
    layout->addLayout(m_bottom);

    // print() is virtual and is called through a lambda only on a click, so the override of the
    // finished list runs.
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
    connect(m_table, &common::ui::ListTable::rowClicked, this, [this](int index) { rowClicked(index); });
    // A list has no default button: Return prints nothing, Esc closes the list.
    common::ui::answerKeys(this, nullptr);
}

void ElementListWindow::setHeads(const QString &title, const std::vector<common::ui::ListColumn> &columns,
                                 const QString &print)
{
    setWindowTitle(title);
    m_table->setColumns(columns);
    m_print->setText(print);
}

void ElementListWindow::showAtRememberedPlace(const QSize &size, SizeRule rule)
{
    // Set before the restore, so a remembered geometry replaces this size.
    if (rule == SizeRule::UntilRemembered)
        resize(size);
    common::ui::restoreWindowGeometry(this, m_windows, m_windowNumber);
    // Set after the restore, so the given size wins and the restore decides only the place.
    if (rule == SizeRule::Always)
        resize(size);
    show();
}

void ElementListWindow::addBeforePrint(QWidget *widget)
{
    // The new widget takes the print button's position and pushes it to the right, so several
    // widgets stand in the order they were added.
    m_bottom->insertWidget(m_bottom->indexOf(m_print), widget);
    setTabOrder(widget, m_print);
}

QStringList ElementListWindow::toCells(const std::vector<std::string> &texts)
{
    QStringList out;
    for (const std::string &t : texts)
        out << QString::fromStdString(t);
    return out;
}

void ElementListWindow::setTableRows(const std::vector<QStringList> &cells, std::vector<int> numbers)
{
    // Entry i belongs to cells[i], whatever order the table shows the rows in; replace both
    // together, or clicks report the wrong elements.
    m_numbers = std::move(numbers);
    m_table->setRows(cells);
}

std::vector<size_t> ElementListWindow::shownOrder() const
{
    std::vector<size_t> order;
    // Walks the table from top to bottom and collects each item's original index: three rows shown
    // with the last one first give 2, 0, 1. Items with a negative index are left out.
    for (int i = 0; i < m_table->topLevelItemCount(); ++i) {
        const int index = common::ui::ListTable::rowIndex(m_table->topLevelItem(i));
        if (index >= 0)
            order.push_back(size_t(index));
    }
    return order;
}

int ElementListWindow::rowNumber(int index) const
{
    // The sign is tested before the cast, because -1 as size_t would be a huge index.
    return index >= 0 && size_t(index) < m_numbers.size() ? m_numbers[size_t(index)] : -1;
}

void ElementListWindow::rowClicked(int index)
{
    const int number = rowNumber(index);
    if (number >= 0)
        Q_EMIT elementClicked(number);
}

bool ElementListWindow::printRows(const QString &pageWord, common::ui::ListPrintLayout layout,
                                  const std::vector<QStringList> &rows) const
{
    return printEditorList(m_choosePrinter, m_text(kListJobText), m_document.path(), m_text(kListHeadText), pageWord,
                           std::move(layout), rows);
}

bool ElementListWindow::printRows(const QString &pageWord, const std::vector<common::ui::ListPrintColumn> &columns,
                                  const std::vector<QStringList> &rows) const
{
    return printEditorList(m_choosePrinter, m_text(kListJobText), m_document.path(), m_text(kListHeadText), pageWord,
                           columns, rows);
}

void ElementListWindow::closeEvent(QCloseEvent *event)
{
    // The place is stored and closed() is sent before the base class handles the event, so
    // receivers run before this close hides the window.
    common::ui::StoreWindowGeometry(this, m_windows, m_windowNumber);
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

void ElementListWindow::showPicked(ElementListWindow *list, int number, const std::function<void()> &clearHighlight)
{
    // A pick that does not concern this list arrives as 0 and ends here, before clearHighlight, so
    // an existing highlight stays.
    if (!list || !list->isVisible() || number <= 0)
        return;
    clearHighlight();
    list->selectNumber(number);
}

void ElementListWindow::selectNumber(int number)
{
    common::ui::ListTable *table = m_table;
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = table->topLevelItem(i);
        // Compares the text of column 0, so a list that uses this must show its element number
        // there. Text that is no number reads as 0.
        if (item->text(0).trimmed().toInt() == number) {
            table->setCurrentItem(item);
            table->scrollToItem(item);
            return;
        }
    }
}

} // namespace trackdraw
