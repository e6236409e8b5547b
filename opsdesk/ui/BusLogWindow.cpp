/*
 * Shows the logged bus entries as a table with the newest on top. The vector holds them oldest
 * first and the model turns the order round when a row is read, so new entries are cheap additions
 * at the vector's end. Entries reach it from the feed: a notice starts a short one-shot timer, and
 * when that fires the waiting batch is taken and handed to the model in one insertion.
 */
#include "BusLogWindow.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>

namespace opsdesk {

namespace {
// Column headers (UI text, or 0 for the fixed "Bus") and widths; the eleventh column holds
// the last field of rows whose interface has two buses.
constexpr int kHeaderText[kBusLogColumns] = {451, 0, 452, 245, 453, 454, 455, 456, 457, 458, -1};
constexpr int kBusLogColumnWidth[kBusLogColumns] = {48, 58, 76, 60, 64, 64, 70, 70, 64, 64, 64};
} // namespace

BusLogModel::BusLogModel(const common::LanguageTexts &texts, QObject *parent)
    : QAbstractTableModel(parent), m_texts(texts)
{
}

int BusLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int BusLogModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kBusLogColumns; }

QVariant BusLogModel::data(const QModelIndex &index, int role) const
{
    // The row check matters because entryAt subtracts in unsigned arithmetic, so a row past the
    // end would wrap to a huge index.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() <= 8 ? QVariant(Qt::AlignCenter) : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    const BusLogEntry &e = entryAt(index.row());
    // Filler rows from reset give an empty text in each column and never reach busLogRow.
    if (e.empty())
        return QString();
    const BusLogRow row = busLogRow(e, [this](int n) { return m_texts.uiText(n); });
    return QString::fromStdString(row[size_t(index.column())]);
}

QVariant BusLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kBusLogColumns)
        return {};
    // Three cases: 0 gives the fixed "Bus", a positive number is looked up, and -1 leaves the
    // heading blank.
    const int text = kHeaderText[section];
    if (text == 0)
        return QStringLiteral("Bus");
    return text > 0 ? QString::fromStdString(m_texts.uiText(text)) : QString();
}

void BusLogModel::reset(int emptyRows)
{
    beginResetModel();
    m_entries.assign(size_t(emptyRows), BusLogEntry{});
    endResetModel();
}

void BusLogModel::append(const std::vector<BusLogEntry> &entries)
{
    // An empty batch must stop here, since the range below would otherwise run from 0 to -1.
    if (entries.empty())
        return;
    // Rows are announced at the top although the vector grows at its end. With 101 entries and 3
    // new ones, the new ones get indexes 101 to 103; row 0 then reads index 103, and the former
    // row 0, index 100, is row 3.
    beginInsertRows({}, 0, int(entries.size()) - 1);
    m_entries.insert(m_entries.end(), entries.begin(), entries.end());
    endInsertRows();
}

BusLogWindow::BusLogWindow(const common::LanguageTexts &texts, BusLogFeed &feed, QWidget *parent)
    : QTableView(parent), m_model(texts), m_feed(feed)
{
    m_takeTimer.setSingleShot(true);
    m_takeTimer.setInterval(50);
    connect(&m_takeTimer, &QTimer::timeout, this, &BusLogWindow::takeEntries);
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("busLog"));
    setWindowTitle(QString::fromStdString(texts.uiText(450)));
    // The model has to be set before the column widths below, because the header has no sections
    // to resize without it.
    setModel(&m_model);
    setShowGrid(true);
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setStyleSheet(QStringLiteral("QTableView { background: #FFFFE0; }"));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(false);
    // A heading longer in this language than its column widens the column.
    const QFontMetrics metrics(horizontalHeader()->font());
    for (int c = 0; c < kBusLogColumns; ++c) {
        const QString heading = m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        setColumnWidth(c, std::max(kBusLogColumnWidth[c], metrics.horizontalAdvance(heading) + 12));
    }
    // These blank rows are never removed; they move down as entries arrive above them.
    m_model.reset(101);
}

void BusLogWindow::entriesWaiting()
{
    // A running timer is left alone. Restarting it on each notice would let a steady stream put
    // off the taking again and again.
    if (!m_takeTimer.isActive())
        m_takeTimer.start();
}

void BusLogWindow::takeEntries()
{
    // The batch vector is a member, so its storage is reused from one taking to the next.
    m_taken.clear();
    m_feed.take(m_taken);
    m_model.append(m_taken);
}

void BusLogWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QTableView::closeEvent(event);
}

} // namespace opsdesk
