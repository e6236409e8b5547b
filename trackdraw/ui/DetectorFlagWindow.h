#pragma once

#include "trackdraw/EditorDocument.h"

#include "common/WindowGeometry.h"
#include "common/ui/ListTable.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace trackdraw {

// The detector-flag window (window 35): every address whose bits track sections use, ticked
// where the chosen flag table marks it. Apply writes the ticks into that table.
class DetectorFlagWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 35;

    DetectorFlagWindow(EditorDocument &document, std::function<QString(int)> text,
                       common::WindowGeometryTable &windows, QWidget *parent);

    // table 1: the flags that reserve addresses; 0: the second table.
    void open(int table);
    // Clears the chosen table and marks every ticked address.
    void apply();

    common::ui::ListTable *table() const { return m_table; }
    QPushButton *applyButton() const { return m_apply; }

Q_SIGNALS:
    void statusMessage(const QString &text);
    // The flags changed: the document has changes to save.
    void flagsApplied();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    uint8_t &flag(int line, int address);

    EditorDocument &m_document;
    std::function<QString(int)> m_text;
    common::WindowGeometryTable &m_windows;
    common::ui::ListTable *m_table = nullptr;
    QPushButton *m_apply = nullptr;
    int m_flagTable = 1;
    std::vector<std::pair<int, int>> m_places;   // (line, address) per row
};

} // namespace trackdraw
