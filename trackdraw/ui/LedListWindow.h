#pragma once

#include "trackdraw/EditorDocument.h"
#include "trackdraw/LedList.h"

#include "common/WindowGeometry.h"
#include "common/ui/ListTable.h"

#include <QWidget>

#include <functional>

class QPrinter;
class QPushButton;

namespace trackdraw {

// The LED list (window 41): number, name, bus line, address and bit of every LED, sorted by
// a click on a column title, and its printout in the order shown.
class LedListWindow final : public QWidget {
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
    bool print();

    common::ui::ListTable *table() const { return m_table; }
    const std::vector<LedListRow> &rows() const { return m_rows; }

Q_SIGNALS:
    // A row was clicked: its LED.
    void ledChosen(int n);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const EditorDocument &m_document;
    std::function<QString(int)> m_text;
    common::WindowGeometryTable &m_windows;
    std::function<bool(QPrinter &)> m_choosePrinter;
    common::ui::ListTable *m_table = nullptr;
    QPushButton *m_print = nullptr;
    std::vector<LedListRow> m_rows;
};

} // namespace trackdraw
