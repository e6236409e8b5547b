#pragma once

#include "ElementListWindow.h"

#include "trackdraw/EditorAddresses.h"
#include "trackdraw/EditorDocument.h"

#include <functional>

class QComboBox;

namespace trackdraw {

// The address-usage window (window 42): every bus bit the diagram's elements use, for one
// bus line or all, and its printout.
class AddressUsageWindow final : public ElementListWindow {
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
    bool print() override;

    QComboBox *filter() const { return m_filter; }
    const std::vector<AddressUsageEntry> &rows() const { return m_rows; }

private:
    std::string uiText(int n) const { return m_text(n).toStdString(); }

    QComboBox *m_filter = nullptr;
    QString m_lastFilter;
    std::vector<AddressUsageEntry> m_rows;
};

} // namespace trackdraw
