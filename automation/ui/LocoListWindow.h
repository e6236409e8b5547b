#pragma once

#include "automation/LocoListServices.h"
#include "common/LanguageTexts.h"

#include <QWidget>

class QTableWidget;

namespace automation {

// The loco list window (window 63): one row per loco of the loco list with its SX1
// address, default delay, run time since maintenance, maintenance interval and whether
// its speed table is filled. A loco due for maintenance is shown in red.
class LocoListWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 63;
    // The list always shows at least this many rows, empty ones below the locos.
    static constexpr int kMinimumRows = 18;

    explicit LocoListWindow(const common::LanguageTexts &texts, QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    // With open set and the window closed: opens it centred on its parent with empty rows
    // and emits opened() so that the rows get filled. Otherwise closes it.
    void OpenLocoListWindow(bool open);
    void setRows(const std::vector<LocoListRow> &rows);

    QTableWidget *list() const { return m_list; }

Q_SIGNALS:
    void opened();
    void closed();
    // A row of a loco was clicked.
    void locoClicked(const QString &name);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const common::LanguageTexts &m_texts;
    QTableWidget *m_list = nullptr;
    bool m_open = false;
};

} // namespace automation
