/*
 * Fills a table with one row per loco category and lets the user rename a row through the field
 * below it. The table itself holds the edits: choosing a row copies its number and name down, the
 * button copies the name back up, and the rows are read out when the dialog closes. Both ways of
 * closing lead to one signal, and a shared flag lets it go out once.
 */
#include "CategoryWindow.h"

#include "common/Val.h"
#include "common/ui/Cp1252Guard.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace locobase::ui {

CategoryWindow::CategoryWindow(const LocoTexts &texts, QWidget *parent) : QDialog(parent)
{
    const auto t = [&texts](int n) { return QString::fromStdString(texts.text(n)); };
    setWindowTitle(t(300));
    m_table = new QTableWidget(kCategoryCount, 2);
    m_table->setHorizontalHeaderLabels({t(301), t(300)});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(true);
    m_table->verticalHeader()->hide();
    m_table->setColumnWidth(0, 60);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Categories count from 1 and rows from 0, so category 7 stands in row 6 as "07" after three
    // blanks. Index 0 of the array is not shown.
    for (int n = 1; n <= kCategoryCount; ++n) {
        m_table->setItem(n - 1, 0, new QTableWidgetItem(QStringLiteral("   %1").arg(n, 2, 10, QLatin1Char('0'))));
        m_table->setItem(n - 1, 1, new QTableWidgetItem(QString::fromStdString(texts.categories[size_t(n)])));
    }
    m_number = new QLabel;
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setFrameShape(QFrame::Box);
    m_number->setMinimumWidth(60);
    m_name = new QLineEdit;
    common::ui::guardCp1252Field(m_name, kCategoryNameLength,
                                 common::ui::showRefusalAtField(m_name, t(kCp1252RefusalText)));
    auto *applyButton = new QPushButton(t(302));
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_table, 0, 0, 1, 2);
    layout->addWidget(m_number, 1, 0);
    layout->addWidget(m_name, 1, 1);
    layout->addWidget(applyButton, 2, 0, 1, 2, Qt::AlignCenter);
    resize(220, 420);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &CategoryWindow::rowChosen);
    connect(applyButton, &QPushButton::clicked, this, &CategoryWindow::apply);
}

void CategoryWindow::rowChosen()
{
    const int row = m_table->currentRow();
    // A row can stay current after its selection is gone, so both are tested.
    if (row < 0 || m_table->selectedItems().isEmpty())
        return;
    m_number->setText(QString::number(row + 1));
    m_name->setText(m_table->item(row, 1)->text());
}

void CategoryWindow::apply()
{
    const int64_t number = common::Val(m_number->text().toStdString());
    // The label remembers which row is edited; the range test keeps a label without a row number
    // from reaching the table.
    if (number >= 1 && number <= kCategoryCount)
        m_table->item(int(number) - 1, 1)->setText(m_name->text());
    m_number->clear();
    m_name->clear();
}

std::array<std::string, kCategoryCount + 1> CategoryWindow::names() const
{
    std::array<std::string, kCategoryCount + 1> n{};
    for (int row = 0; row < kCategoryCount; ++row)
        n[size_t(row + 1)] = m_table->item(row, 1)->text().toStdString();
    return n;
}

void CategoryWindow::closeEvent(QCloseEvent *event)
{
    // On a visible dialog the base class calls reject(), which ends in done(), so the names may
    // already have been reported when the flag is tested.
    QDialog::closeEvent(event);
    if (event->isAccepted() && !m_reported) {
        m_reported = true;
        Q_EMIT closedWithNames(names());
    }
}

// Escape closes the dialog without a close event.
void CategoryWindow::done(int result)
{
    if (!m_reported) {
        m_reported = true;
        Q_EMIT closedWithNames(names());
    }
    QDialog::done(result);
}

} // namespace locobase::ui
