#pragma once

#include "trackdraw/EditorAddresses.h"
#include "trackdraw/EditorDocument.h"

#include "common/WindowGeometry.h"
#include "common/ui/ListTable.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QPainter;
class QPrinter;
class QPushButton;

namespace trackdraw {

// The address-usage window (window 42): every bus bit the diagram's elements use, for one
// bus line or all, and its printout.
class AddressUsageWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 42;

    AddressUsageWindow(const EditorDocument &document, std::function<QString(int)> text,
                       common::WindowGeometryTable &windows, std::function<bool(QPrinter &)> choosePrinter,
                       QWidget *parent);

    // Opens the window at its remembered place with the rows of the current filter.
    void open();
    // Builds the rows anew when the filter text changed (or force is set); a filter text
    // that names no line leaves the rows as they are.
    void applyFilter(bool force);
    // Prints the rows as listed; false when no printer was chosen or it could not start.
    bool print();

    common::ui::ListTable *table() const { return m_table; }
    QComboBox *filter() const { return m_filter; }
    const std::vector<AddressUsageEntry> &rows() const { return m_rows; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::string uiText(int n) const { return m_text(n).toStdString(); }

    const EditorDocument &m_document;
    std::function<QString(int)> m_text;
    common::WindowGeometryTable &m_windows;
    std::function<bool(QPrinter &)> m_choosePrinter;
    common::ui::ListTable *m_table = nullptr;
    QComboBox *m_filter = nullptr;
    QPushButton *m_print = nullptr;
    QString m_lastFilter;
    std::vector<AddressUsageEntry> m_rows;
};

} // namespace trackdraw
