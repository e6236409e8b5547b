/*
 * Shows a six-column table of locos that cannot be edited and reports a click on a loco by its
 * name. The constructor only lays out the table; titles, headings and position are worked out at
 * each opening. OpenLocoListWindow shows blank rows and then emits opened(), whose receiver
 * supplies the content through setRows. m_open ties the two ends together: it is set after show()
 * and cleared in closeEvent, so each opening is answered by one closed().
 */
#include "LocoListWindow.h"

#include "common/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

namespace automation {

namespace {

constexpr int kClientWidth = 560;
constexpr int kClientHeight = 312;
constexpr int kRowHeight = 18;
// Together 535 of the 560 client pixels, which leaves 25 for the frame and a vertical scroll bar.
constexpr int kColumnWidths[6] = {100, 95, 80, 80, 100, 80};
constexpr int kColumnTexts[6] = {641, 642, 643, 644, 645, 646};
const QColor kFirstRowColour(255, 255, 225);
const QColor kSecondRowColour(236, 233, 216);
const QColor kDueColour(255, 0, 0);

Qt::Alignment columnAlignment(int column)
{
    switch (column) {
    case 1: case 4: case 5: return Qt::AlignCenter;
    case 2: case 3: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

// texts is kept by reference and read again at every opening, so it must outlive the window.
LocoListWindow::LocoListWindow(const common::LanguageTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_texts(texts)
{
    resize(kClientWidth, kClientHeight);
    m_list = new QTableWidget(0, 6, this);
    m_list->setGeometry(0, 0, kClientWidth, kClientHeight - 2);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->setShowGrid(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAlternatingRowColors(true);
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, kFirstRowColour);
    palette.setColor(QPalette::AlternateBase, kSecondRowColour);
    m_list->setPalette(palette);
    for (int c = 0; c < 6; ++c)
        m_list->setColumnWidth(c, kColumnWidths[c]);
    // Filler rows have items too, but with empty text, so a click on them emits nothing.
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) {
        const QTableWidgetItem *item = m_list->item(row, 0);
        if (item && !item->text().isEmpty())
            Q_EMIT locoClicked(item->text());
    });
}

void LocoListWindow::OpenLocoListWindow(bool open)
{
    // A call with open set while the window is showing closes it, so the same call works as a
    // toggle.
    if (!open || m_open) {
        close();
        return;
    }
    auto text = [this](int n) { return QString::fromStdString(m_texts.uiText(n)); };
    setWindowTitle(text(640));
    QStringList headers;
    for (int n : kColumnTexts)
        headers << text(n);
    m_list->setHorizontalHeaderLabels(headers);
    // A heading longer in this language than its column widens the column.
    const QFontMetrics metrics(m_list->horizontalHeader()->font());
    // Starts from kColumnWidths each time, so a column widened for one language shrinks again for
    // another. A heading 110 pixels wide turns the 100 of column 0 into 122.
    for (int c = 0; c < 6; ++c)
        m_list->setColumnWidth(c, std::max(kColumnWidths[c], metrics.horizontalAdvance(headers[c]) + 12));
    setRows({});
    resize(kClientWidth, kClientHeight);
    const QWidget *owner = parentWidget();
    const QRect area = owner ? owner->frameGeometry() : QRect();
    if (area.isValid()) {
        move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    } else {
        const common::ScreenRect screen = common::ui::primaryScreenRect();
        move(screen.x + (screen.width - kClientWidth) / 2, screen.y + (screen.height - kClientHeight) / 2);
    }
    show();
    // Set before opened() so that a slot asking isOpen() gets true.
    m_open = true;
    Q_EMIT opened();
}

void LocoListWindow::setRows(const std::vector<LocoListRow> &rows)
{
    // 3 locos give 18 rows, 15 of them blank; 25 locos give 25.
    const int count = std::max(int(rows.size()), kMinimumRows);
    m_list->clearContents();
    m_list->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < 6; ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(columnAlignment(c));
            if (r < int(rows.size())) {
                item->setText(QString::fromStdString(rows[size_t(r)].columns[size_t(c)]));
                if (rows[size_t(r)].due)
                    item->setForeground(kDueColour);
            }
            // The table takes ownership of the item.
            m_list->setItem(r, c, item);
        }
    }
}

void LocoListWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    // close() can also arrive when the window is not open; closed() must not be emitted then.
    if (m_open) {
        m_open = false;
        Q_EMIT closed();
    }
}

} // namespace automation
