#pragma once

#include "trackdraw/EditorDocument.h"
#include "trackdraw/TurnoutList.h"

#include "common/WindowGeometry.h"
#include "common/ui/ListTable.h"

#include <QWidget>

#include <array>
#include <functional>

class QPrinter;
class QPushButton;

namespace trackdraw {

// The turnout list (window 38): one row per turnout with parts, sorted by a clicked column
// head (each of the first six keeps its own direction), and its printout in that order.
class TurnoutListWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 38;

    TurnoutListWindow(const EditorDocument &document, std::function<QString(int)> text,
                      common::WindowGeometryTable &windows, std::function<bool(QPrinter &)> choosePrinter,
                      QWidget *parent);

    // Opens the window at its remembered place, sorted by number.
    void open();
    // The rows anew in the current order, when the window is open.
    void refresh();
    // A click on the head of column 1..6: that column's direction turns and it sorts.
    void sortBy(int column);
    // Selects the first row of turnout n and scrolls it into view.
    void selectTurnout(int number);
    // Prints the rows as listed; false when no printer was chosen or it could not start.
    bool print();

    common::ui::ListTable *table() const { return m_table; }
    const std::vector<TurnoutListRow> &rows() const { return m_rows; }

Q_SIGNALS:
    void turnoutClicked(int number);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fillRows();

    const EditorDocument &m_document;
    std::function<QString(int)> m_text;
    common::WindowGeometryTable &m_windows;
    std::function<bool(QPrinter &)> m_choosePrinter;
    common::ui::ListTable *m_table = nullptr;
    QPushButton *m_print = nullptr;
    std::vector<TurnoutListRow> m_rows;
    int m_column = 1;
    std::array<bool, 7> m_descending{};   // per column 1..6
};

} // namespace trackdraw
