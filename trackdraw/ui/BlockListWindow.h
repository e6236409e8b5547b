#pragma once

#include "ElementListWindow.h"

#include "trackdraw/BlockList.h"
#include "trackdraw/EditorDocument.h"

#include <QSizeF>

#include <functional>

class QPainter;

namespace trackdraw {

// Prints the rows in their order: head with the diagram's path and the column heads, one
// row per 5 mm, a foot with page number and date on every page. newPage starts the next
// page and may refuse. Returns the pages printed.
int printEditorBlockList(QPainter &painter, const std::vector<EditorBlockListRow> &rows, const QString &diagramPath,
                         const std::function<QString(int)> &text, const QSizeF &pageMm,
                         const std::function<bool()> &newPage);

// The track-section list (window 33): one row per section, sorted by a click on a column
// head, and its printout. A click on a row reports its section.
class BlockListWindow final : public ElementListWindow {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 33;

    BlockListWindow(const EditorDocument &document, std::function<QString(int)> text,
                    common::WindowGeometryTable &windows, std::function<bool(QPrinter &)> choosePrinter,
                    QWidget *parent);

    // Opens the window at its remembered place, sorted by number.
    void open();
    // Builds the rows anew in the current order; nothing while the window is closed.
    void refresh();
    // A click on the head of column 1..8 (1 the number ... 8 the description).
    void headClicked(int column);
    // Prints the rows as listed; false when no printer was chosen or it could not start.
    bool print() override;

    const std::vector<EditorBlockListRow> &rows() const { return m_rows; }
    const BlockListSortState &sortState() const { return m_sort; }

private:
    void showSortHead();

    BlockListSortState m_sort;
    std::vector<EditorBlockListRow> m_rows;
};

} // namespace trackdraw
