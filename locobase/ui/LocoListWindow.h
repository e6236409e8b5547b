#pragma once

#include "locobase/LocoOverview.h"

#include <QDialog>

class QTableWidget;

namespace locobase::ui {

// The overview list of all locos: one striped row per loco (padded to 18 rows), the
// maintenance columns red when due. A header click asks for a sort, a row click for the loco.
class LocoListWindow : public QDialog {
    Q_OBJECT
public:
    LocoListWindow(const LocoTexts &texts, QWidget *parent);

    QTableWidget *table() const { return m_table; }
    void fill(const std::vector<LocoRecord> &locos);

Q_SIGNALS:
    void sortRequested(int column);
    // A row was clicked: the name in its first column (empty for a filler row).
    void locoChosen(const QString &name);
    void printRequested();

private:
    const LocoTexts &m_texts;
    QTableWidget *m_table = nullptr;
};

} // namespace locobase::ui
