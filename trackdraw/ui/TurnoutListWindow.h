#pragma once

#include "ElementListWindow.h"

#include "trackdraw/EditorDocument.h"
#include "trackdraw/TurnoutList.h"

#include <array>
#include <functional>

namespace trackdraw {

// The turnout list (window 38): one row per turnout with parts, sorted by a clicked column
// head (each of the first six keeps its own direction), and its printout in that order. A
// click on a row reports its turnout.
class TurnoutListWindow final : public ElementListWindow {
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
    void selectTurnout(int number) { selectNumber(number); }
    // Prints the rows as listed; false when no printer was chosen or it could not start.
    bool print() override;

    const std::vector<TurnoutListRow> &rows() const { return m_rows; }

private:
    void fillRows();

    std::vector<TurnoutListRow> m_rows;
    int m_column = 1;
    std::array<bool, 7> m_descending{};   // per column 1..6
};

} // namespace trackdraw
