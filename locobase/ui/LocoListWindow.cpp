/*
 * Shows the loco records as a striped table and reports clicks to its owner. The constructor
 * builds the table and the two buttons and forwards header, row and print clicks as signals,
 * without sorting or printing anything itself. fill() has overviewRows() turn the records into
 * cell texts and replaces the whole content, so a new sort order reaches the table through another
 * call of fill().
 */
#include "LocoListWindow.h"

#include "common/ui/WindowHelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace locobase::ui {

namespace {

const QColor kOddRow(255, 255, 225), kEvenRow(236, 233, 216), kDue(255, 0, 0);
constexpr int kRowHeight = 18;

} // namespace

LocoListWindow::LocoListWindow(const LocoTexts &texts, QWidget *parent) : QDialog(parent), m_texts(texts)
{
    const auto t = [&texts](int n) { return QString::fromStdString(texts.text(n)); };
    // Drops the final character so that another text can be joined on: a text of 12 characters
    // keeps 11. An empty text stays empty, since left() with a negative count returns the whole
    // string.
    const auto withoutLast = [&t](int n) { return t(n).left(t(n).size() - 1); };
    setWindowTitle(t(156));
    m_table = new QTableWidget(0, kOverviewColumns);
    m_table->setHorizontalHeaderLabels({t(99), t(110), t(111), t(100), t(291), t(290), t(102), t(101),
                                        withoutLast(104) + t(63), withoutLast(98) + t(61), t(149), QString()});
    // The widths add up to 1130 pixels, more than the 800 of the window, so the last columns are
    // reached by scrolling.
    const int widths[kOverviewColumns] = {100, 120, 60, 60, 60, 120, 70, 80, 80, 100, 80, 200};
    for (int c = 0; c < kOverviewColumns; ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    auto *print = new QPushButton(t(150));
    auto *close = new QPushButton(t(90));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addSpacing(30);
    buttons->addWidget(close);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    resize(800, 316 + 60);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &LocoListWindow::sortRequested);
    // The whole row counts as the click target: the name is read from column 0 whichever cell was
    // hit.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row) {
        const QTableWidgetItem *item = m_table->item(row, 0);
        Q_EMIT locoChosen(item ? item->text() : QString());
    });
    connect(print, &QPushButton::clicked, this, &LocoListWindow::printRequested);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // A list has no default button: Return neither prints nor closes; Esc closes the list.
    common::ui::answerKeys(this, nullptr);
}

void LocoListWindow::fill(const std::vector<LocoRecord> &locos)
{
    const std::vector<OverviewRow> rows = overviewRows(locos, m_texts);
    // Deletes the old items but leaves the headers and the column widths alone.
    m_table->clearContents();
    m_table->setRowCount(int(rows.size()));
    const Qt::Alignment align[kOverviewColumns] = {
        Qt::AlignLeft,  Qt::AlignLeft,  Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft,
        Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,   Qt::AlignHCenter, Qt::AlignLeft,    Qt::AlignLeft};
    for (int r = 0; r < int(rows.size()); ++r) {
        const OverviewRow &row = rows[size_t(r)];
        for (int c = 0; c < kOverviewColumns; ++c) {
            auto *item = new QTableWidgetItem(QString::fromStdString(row.cells[size_t(c)]));
            // r counts from 0, so the first visible row, r = 0, takes kOddRow.
            item->setBackground(r % 2 == 0 ? kOddRow : kEvenRow);
            item->setTextAlignment(align[c] | Qt::AlignVCenter);
            // Columns 8 and 9, counted from 0, are the two whose headers are joined from two
            // texts.
            if (row.maintenanceDue && (c == 8 || c == 9))
                item->setForeground(kDue);
            m_table->setItem(r, c, item);
        }
    }
}

} // namespace locobase::ui
