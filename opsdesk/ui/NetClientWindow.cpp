/*
 * Shows the network clients in a small fixed-size window and reports their ticks when it closes.
 * FillClientList keeps the latest rows whether or not the window is open; opening, or a new list
 * while open, rebuilds the view from them. CloseClientWindow is the common way out for the toggle
 * and the title bar, so ticks and position are saved on both.
 */
#include "NetClientWindow.h"

#include "common/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QTreeWidget>

namespace opsdesk {

namespace {

constexpr int kNetClientClientWidth = 216;
constexpr int kNetClientClientHeight = 164;
constexpr int kNetClientEmptyRows = 8;

} // namespace

NetClientWindow::NetClientWindow(const common::LanguageTexts &texts, common::WindowGeometryTable &geometry,
                                 QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_texts(texts),
      m_geometry(geometry)
{
    setFixedSize(kNetClientClientWidth, kNetClientClientHeight);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("netClients"));
    m_list->setGeometry(2, 2, 212, 160);
    m_list->setColumnCount(2);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
}

void NetClientWindow::OpenClientWindow(bool ctrl)
{
    if (m_open) {
        CloseClientWindow();
        return;
    }
    auto text = [this](int n) { return QString::fromStdString(m_texts.uiText(n)); };
    setWindowTitle(text(683));
    m_list->setHeaderLabels({text(684), text(685)});
    m_list->setColumnWidth(0, 110);
    m_list->setColumnWidth(1, 80);
    const common::ScreenRect screen = common::ui::primaryScreenRect();
    // With Ctrl held the stored place is not even read; without it, a failed restore also ends in
    // the centre. On a 1920 x 1080 screen at 0,0 that is x = (1920 - 216) / 2 = 852 and y = (1080
    // - 164) / 2 = 458.
    if (ctrl || !common::ui::restoreWindowGeometry(this, m_geometry, kWindowNumber))
        move(screen.x + (screen.width - kNetClientClientWidth) / 2,
            screen.y + (screen.height - kNetClientClientHeight) / 2);
    m_open = true;
    refill();
    show();
    Q_EMIT openChanged(true);
}

void NetClientWindow::CloseClientWindow()
{
    if (!m_open)
        return;
    // Cleared before the signals go out, so a receiver that calls back finds the window closed: a
    // second close returns at once, and FillClientList only stores its rows.
    m_open = false;
    Q_EMIT ticksTaken(ticks());
    common::ui::StoreWindowGeometry(this, m_geometry, kWindowNumber);
    hide();
    Q_EMIT openChanged(false);
}

void NetClientWindow::closeEvent(QCloseEvent *event)
{
    // Qt must not close the widget itself; CloseClientWindow hides it after taking the ticks and
    // the position.
    event->ignore();
    CloseClientWindow();
}

void NetClientWindow::FillClientList(const std::vector<NetClientRow> &rows)
{
    m_rows = rows;
    if (m_open)
        refill();
}

void NetClientWindow::refill()
{
    // The clients above eight empty rows, the last client of the list first.
    m_list->clear();
    // The rows are made anew, so the ticks again follow the clients' active flags.
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::fromStdString(it->name));
        item->setText(1, QString::number(it->handle));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, it->active ? Qt::Checked : Qt::Unchecked);
    }
    for (int i = 0; i < kNetClientEmptyRows; ++i)
        new QTreeWidgetItem(m_list);
}

std::vector<std::pair<std::string, bool>> NetClientWindow::ticks() const
{
    // The rows belong to the clients listed when the window was filled; clients of the
    // same name take the tick of the upper row.
    std::vector<std::pair<std::string, bool>> result;
    // With clients A (active), B, A (inactive) the view reads A, B, A from the last to the first,
    // so the upper A is the inactive one and both A entries in the result are false.
    for (const NetClientRow &client : m_rows) {
        if (client.name.empty())
            continue;
        const QString name = QString::fromStdString(client.name);
        // The range reaches one row into the empty ones, which cannot match because clients
        // without a name were skipped above.
        for (int r = 0; r <= int(m_rows.size()) && r < m_list->topLevelItemCount(); ++r) {
            const QTreeWidgetItem *item = m_list->topLevelItem(r);
            if (item->text(0) == name) {
                result.emplace_back(client.name, item->checkState(0) == Qt::Checked);
                break;
            }
        }
    }
    return result;
}

} // namespace opsdesk
