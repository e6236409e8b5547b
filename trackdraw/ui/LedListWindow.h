#pragma once

#include "ElementListWindow.h"

#include "trackdraw/EditorDocument.h"
#include "trackdraw/LedList.h"

#include <functional>

namespace trackdraw {

// The LED list (window 41): number, name, bus line, address and bit of every LED, sorted by
// a click on a column title, and its printout in the order shown. A click on a row reports
// its LED.
class LedListWindow final : public ElementListWindow {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 41;

    LedListWindow(const EditorDocument &document, std::function<QString(int)> text,
                  common::WindowGeometryTable &windows, std::function<bool(QPrinter &)> choosePrinter,
                  QWidget *parent);

    // Opens the window at its remembered place, sorted by number.
    void open();
    // Builds the rows anew from the diagram when the window is open.
    void refresh();
    // Prints the rows in the order shown; false when no printer was chosen or it could not start.
    bool print() override;

    const std::vector<LedListRow> &rows() const { return m_rows; }

private:
    std::vector<LedListRow> m_rows;
};

} // namespace trackdraw
