#pragma once

#include "ElementListWindow.h"

#include "trackdraw/SignalList.h"

#include <functional>

namespace trackdraw {

class EditorToolHost;
class SignalTools;

// The signal list (window 39): one row per signal with parts, sorted by a click on a column
// title; a click on a row centres the sheet on the signal and marks all its parts. Its
// printout lists the rows in the order shown.
class SignalListWindow final : public ElementListWindow {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 39;

    SignalListWindow(EditorToolHost &editor, SignalTools &tools, std::function<bool(QPrinter &)> choosePrinter,
                     QWidget *parent);

    // Opens the window at its remembered place with fresh rows.
    void open();
    // The rows anew, in the current order.
    void refresh();
    // Prints the rows as listed; false when no printer was chosen or it could not start.
    bool print() override;

    const std::vector<SignalListRow> &rows() const { return m_rows; }

private:
    void rowClicked(int index) override;

    EditorToolHost &m_editor;
    SignalTools &m_tools;
    std::vector<SignalListRow> m_rows;
};

} // namespace trackdraw
