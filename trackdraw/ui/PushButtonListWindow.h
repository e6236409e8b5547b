#pragma once

#include "ElementListWindow.h"

#include "trackdraw/PushButtonList.h"

#include <functional>

namespace trackdraw {

class EditorDocument;

// The push-button list (window 40): one sortable row per button 1..511 with its text, bus
// bit or patterns, time and group, and its printout. A click on a row reports its button.
class PushButtonListWindow final : public ElementListWindow {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 40;

    PushButtonListWindow(const EditorDocument &document, std::function<QString(int)> text,
                         common::WindowGeometryTable &windows, std::function<bool(QPrinter &)> choosePrinter,
                         QWidget *parent);

    // Opens the window at its remembered place with fresh rows.
    void open();
    // Builds the rows anew while the window is open.
    void refresh();
    // Prints the rows in the order shown; false when no printer was chosen.
    bool print() override;

    const std::vector<PushButtonListRow> &rows() const { return m_rows; }

private:
    std::vector<PushButtonListRow> m_rows;
};

} // namespace trackdraw
