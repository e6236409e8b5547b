#pragma once

#include "buslink/AddressIndex.h"
#include "common/LanguageTexts.h"
#include "common/WindowGeometry.h"

#include <QTreeWidget>

#include <vector>

namespace opsdesk {

// The address-usage list (window 1): which objects of the layout sit on which bus bits, as
// the worker's address index lists them. It toggles open and closed, keeps its geometry
// however it closes, and asks the worker for its rows when it opens.
class AddressUsageWindow final : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 1;

    AddressUsageWindow(const common::LanguageTexts &texts, common::WindowGeometryTable &windows, QWidget *parent);

    bool isOpen() const { return m_open; }
    // Opens the window (centred when Ctrl is held), or closes it when it is open.
    void toggle(bool centred);
    void showRows(const std::vector<buslink::AddressUsageRow> &rows);

Q_SIGNALS:
    // The window opened and wants its rows; it closed.
    void rowsWanted();
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const common::LanguageTexts &m_texts;
    common::WindowGeometryTable &m_windows;
    bool m_open = false;
};

} // namespace opsdesk
