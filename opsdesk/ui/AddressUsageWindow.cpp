/*
 * Shows rows of six text columns in a window that is opened and closed by the same call. Opening
 * sets headings, widths and place, empties the list and emits rowsWanted; the rows come back
 * through showRows, now or later. The m_open flag steers all of this: rows that arrive after
 * closing are dropped.
 */
#include "AddressUsageWindow.h"

#include "ListColumns.h"

#include "common/ui/WindowHelpers.h"
#include "common/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QHeaderView>

namespace opsdesk {

namespace {
constexpr int kAddressUsageWidth = 490;
// The height the first time, before any is remembered (that of the default window places).
constexpr int kFirstHeight = 500;
// Columns: bus line, address, bit, object, number, name (text number, width).
constexpr int kColumns[6][2] = {{210, 46}, {211, 46}, {212, 70}, {213, 150}, {214, 70}, {215, 80}};
} // namespace

AddressUsageWindow::AddressUsageWindow(const common::LanguageTexts &texts, common::WindowGeometryTable &windows,
                                       QWidget *parent)
    : QTreeWidget(parent), m_texts(texts), m_windows(windows)
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("addressUsage"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setColumnCount(6);
    setStyleSheet(QStringLiteral("QTreeWidget { background: #FFFFE0; }"));
    header()->setStretchLastSection(true);
}

void AddressUsageWindow::toggle(bool centred)
{
    if (m_open) {
        close();
        return;
    }
    QStringList titles;
    for (int c = 0; c < 6; ++c)
        titles << QString::fromStdString(m_texts.uiText(kColumns[c][0]));
    setHeaderLabels(titles);
    for (int c = 0; c < 6; ++c)
        setColumnWidth(c, kColumns[c][1]);
    // Has to follow the fixed widths, which would otherwise overwrite the widened ones.
    widenColumnsToHeadings(this);
    setWindowTitle(QStringLiteral("   ") + QString::fromStdString(m_texts.uiText(200)));
    if (!common::ui::restoreWindowGeometry(this, m_windows, kWindowNumber))
        resize(kAddressUsageWidth, kFirstHeight);
    // Only the height is taken from the remembered geometry: a stored 700 by 620 opens as 490 by
    // 620.
    resize(kAddressUsageWidth, height());
    if (centred) {
        // Comes after the sizes are settled, because the centre is worked out from them, and
        // replaces a restored position.
        const common::ScreenRect screen = common::ui::primaryScreenRect();
        move(screen.x + (screen.width - width()) / 2, screen.y + (screen.height - height()) / 2);
    }
    clear();
    // Must be set before rowsWanted: a receiver that answers at once calls showRows, which ignores
    // rows while the flag is false.
    m_open = true;
    Q_EMIT rowsWanted();
    show();
}

void AddressUsageWindow::showRows(const std::vector<buslink::AddressUsageRow> &rows)
{
    if (!m_open)
        return;
    clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(rows.size()));
    for (const auto &r : rows) {
        QStringList columns;
        // The order has to match kColumns, which supplies the headings and widths.
        for (const std::string *text : {&r.line, &r.address, &r.bit, &r.object, &r.number, &r.name})
            columns << QString::fromStdString(*text);
        items << new QTreeWidgetItem(columns);
    }
    addTopLevelItems(items);
}

void AddressUsageWindow::closeEvent(QCloseEvent *event)
{
    // A further close event on a closed window neither stores the geometry again nor emits closed
    // twice.
    if (m_open) {
        common::ui::StoreWindowGeometry(this, m_windows, kWindowNumber);
        m_open = false;
        Q_EMIT closed();
    }
    QTreeWidget::closeEvent(event);
}

} // namespace opsdesk
