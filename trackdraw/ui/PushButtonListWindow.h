#pragma once

#include "trackdraw/PushButtonList.h"

#include "common/WindowGeometry.h"
#include "common/ui/ListTable.h"

#include <QWidget>

#include <functional>

class QPrinter;
class QPushButton;

namespace trackdraw {

class EditorDocument;

// The push-button list (window 40): one sortable row per button 1..511 with its text, bus
// bit or patterns, time and group, and its printout.
class PushButtonListWindow final : public QWidget {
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
    bool print();

    common::ui::ListTable *table() const { return m_table; }
    const std::vector<PushButtonListRow> &rows() const { return m_rows; }

Q_SIGNALS:
    // A row was clicked: its button.
    void buttonClicked(int number);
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
    std::vector<PushButtonListRow> m_rows;
};

} // namespace trackdraw
