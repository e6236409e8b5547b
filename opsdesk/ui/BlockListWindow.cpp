/*
 * Shows a fixed number of three-column rows whose contents are kept in a separate row table, with
 * the tree only mirroring it. Opening empties the table, redraws each row and emits opened so that
 * the list can be filled. Updates change the table first and then redraw the one row it names;
 * while the window is closed they are dropped, so nothing is carried over to the next opening.
 */
#include "BlockListWindow.h"

#include "ListColumns.h"

#include "common/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QTreeWidget>

namespace opsdesk {

namespace {

constexpr int kBlockListClientWidth = 398;
constexpr int kBlockListClientHeight = 400;
const QColor kAlternateRowColour(255, 255, 223);

} // namespace

BlockListWindow::BlockListWindow(const common::LanguageTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_texts(texts)
{
    resize(kBlockListClientWidth, kBlockListClientHeight);

    m_list = new QTreeWidget(this);
    m_list->setGeometry(5, 5, 388, 390);
    m_list->setColumnCount(3);
    m_list->header()->setStretchLastSection(false);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setAlternatingRowColors(true);
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, kAlternateRowColour);
    m_list->setPalette(palette);
    // The items are made once and belong to the tree. Their position equals the row number in the
    // table, which showRow relies on.
    for (int r = 0; r < BlockListRows::kRowCount; ++r)
        new QTreeWidgetItem(m_list);
}

bool BlockListWindow::OpenBlockListWindow()
{
    if (m_open)
        return false;
    auto text = [this](int n) { return QString::fromStdString(m_texts.uiText(n)); };
    setWindowTitle(text(720));
    m_list->setHeaderLabels({text(721), text(722), text(723)});
    m_list->setColumnWidth(0, 96);
    m_list->setColumnWidth(1, 90);
    m_list->setColumnWidth(2, 180);
    widenColumnsToHeadings(m_list);

    m_rows.clear();
    // Clearing the table does not touch the tree, so each row is redrawn; otherwise texts of the
    // last opening would stay visible.
    for (int r = 0; r < BlockListRows::kRowCount; ++r)
        showRow(r);

    resize(kBlockListClientWidth, kBlockListClientHeight);
    const common::ScreenRect screen = common::ui::primaryScreenRect();
    move(screen.x + (screen.width - kBlockListClientWidth) / 2,
        screen.y + (screen.height - kBlockListClientHeight) / 2);
    show();
    // Set before opened() is emitted, because UpdateBlockListRow ignores rows while the flag is
    // false and a direct fill would be lost.
    m_open = true;
    Q_EMIT opened();
    return true;
}

void BlockListWindow::UpdateBlockListRow(int section, const BlockListColumns &columns, int mode)
{
    if (!m_open)
        return;
    // The table decides which row the section gets; a negative result means there is no row to
    // redraw.
    const int row = m_rows.UpdateBlockListRow(section, columns, mode);
    if (row >= 0)
        showRow(row);
}

void BlockListWindow::showRow(int row)
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    if (!item)
        return;
    const BlockListColumns &columns = m_rows.row(row);
    for (int c = 0; c < 3; ++c)
        item->setText(c, QString::fromStdString(columns[size_t(c)]));
}

void BlockListWindow::closeEvent(QCloseEvent *event)
{
    // The rows keep their contents on closing; the next opening clears them.
    event->accept();
    m_open = false;
}

} // namespace opsdesk
