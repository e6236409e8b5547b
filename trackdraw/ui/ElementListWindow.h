#pragma once

#include "common/WindowGeometry.h"
#include "common/ui/ListTable.h"

#include <QColor>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QHBoxLayout;
class QPrinter;
class QPushButton;

namespace trackdraw {

class EditorDocument;

// The colours of the editor's lists: the rows alternate between the first two; the
// background stands under and around them.
inline const QColor kListFirstRow(0xFF, 0xFF, 0xE1);   // COLORREF E1FFFF
inline const QColor kListSecondRow(0xEC, 0xE9, 0xD8);  // COLORREF D8E9EC
inline const QColor kListBackground(0xFD, 0xFE, 0xDA); // COLORREF DAFEFD

// What the editor's element lists share: a table in the lists' row colours above a centred
// print button, the element number behind every row, the place remembered under the
// window's number (stored when it closes) and the printout on the printer the user
// chooses. A list adds its columns, rows, sort rules and printout.
class ElementListWindow : public QWidget {
    Q_OBJECT
public:
    common::ui::ListTable *table() const { return m_table; }
    QPushButton *printButton() const { return m_print; }

    // Prints the rows as listed; false when no printer was chosen or it could not start.
    virtual bool print() = 0;

    // An element hit on the sheet while the list is open: its family's highlight ends
    // (clearHighlight) and the first row whose number column reads as the element's number
    // is selected and scrolled into view. Nothing when the list is closed or number is 0.
    static void showPicked(ElementListWindow *list, int number, const std::function<void()> &clearHighlight);
    // Selects the first row whose number column reads as number and scrolls it into view.
    void selectNumber(int number);

Q_SIGNALS:
    // A row was clicked: the number of its element.
    void elementClicked(int number);
    void closed();

protected:
    // name and printName name the window and its print button; firstRow is the colour of
    // the first row.
    ElementListWindow(const QString &name, const QString &printName, int windowNumber, const EditorDocument &document,
                      std::function<QString(int)> text, common::WindowGeometryTable &windows,
                      std::function<bool(QPrinter &)> choosePrinter, QWidget *parent,
                      const QColor &firstRow = kListFirstRow);

    // The window's title, the table's columns and the print button's text.
    void setHeads(const QString &title, const std::vector<common::ui::ListColumn> &columns, const QString &print);
    // How showAtRememberedPlace treats the size it is given.
    enum class SizeRule { UntilRemembered, Always };
    // Shows the window at its remembered place; size is its size until one is remembered,
    // or always.
    void showAtRememberedPlace(const QSize &size, SizeRule rule = SizeRule::UntilRemembered);
    // Puts a widget into the bottom line, before the print button.
    void addBeforePrint(QWidget *widget);

    // Shows the rows: the cells cellsOf gives each (texts or a string list) and, for a
    // click, the row's element number.
    template <typename Row, typename CellsOf>
    void showRows(const std::vector<Row> &rows, CellsOf cellsOf)
    {
        std::vector<QStringList> cells;
        std::vector<int> numbers;
        cells.reserve(rows.size());
        numbers.reserve(rows.size());
        for (const Row &r : rows) {
            cells.push_back(toCells(cellsOf(r)));
            numbers.push_back(r.number);
        }
        setTableRows(cells, std::move(numbers));
    }
    // The cells cellsOf gives each row, in the order the table shows the rows.
    template <typename Row, typename CellsOf>
    std::vector<QStringList> rowsAsShown(const std::vector<Row> &rows, CellsOf cellsOf) const
    {
        std::vector<QStringList> out;
        for (size_t index : shownOrder())
            if (index < rows.size())
                out.push_back(toCells(cellsOf(rows[index])));
        return out;
    }
    // The element number of row index (as showRows gave it); -1 for none.
    int rowNumber(int index) const;
    // A row was clicked; reports its element.
    virtual void rowClicked(int index);

    // Prints the rows with the editor lists' head and foot (see printEditorList).
    bool printRows(const QString &pageWord, common::ui::ListPrintLayout layout,
                   const std::vector<QStringList> &rows) const;
    bool printRows(const QString &pageWord, const std::vector<common::ui::ListPrintColumn> &columns,
                   const std::vector<QStringList> &rows) const;

    void closeEvent(QCloseEvent *event) override;

    const EditorDocument &m_document;
    const std::function<QString(int)> m_text;
    const std::function<bool(QPrinter &)> m_choosePrinter;

private:
    static QStringList toCells(const std::vector<std::string> &texts);
    static QStringList toCells(QStringList cells) { return cells; }
    void setTableRows(const std::vector<QStringList> &cells, std::vector<int> numbers);
    // The indexes of the rows in the order the table shows them.
    std::vector<size_t> shownOrder() const;

    const int m_windowNumber;
    common::WindowGeometryTable &m_windows;
    common::ui::ListTable *m_table = nullptr;
    QPushButton *m_print = nullptr;
    QHBoxLayout *m_bottom = nullptr;
    std::vector<int> m_numbers;
};

} // namespace trackdraw
