#pragma once

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

namespace opsdesk {

// A list's column is never narrower than its heading: a heading longer in another language
// or font than the width chosen for it widens its column instead of being cut.
inline void widenColumnsToHeadings(QTreeWidget *list)
{
    const QFontMetrics metrics(list->header()->font());
    QTreeWidgetItem *headings = list->headerItem();
    for (int c = 0; c < list->columnCount(); ++c) {
        // The header's own margins and the sort indicator's place.
        const int needed = metrics.horizontalAdvance(headings->text(c)) + 2 * metrics.averageCharWidth() + 12;
        list->setColumnWidth(c, std::max(list->columnWidth(c), needed));
    }
}

} // namespace opsdesk
