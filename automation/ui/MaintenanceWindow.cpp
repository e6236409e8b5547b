/*
 * Modal dialog that lists the locos due for maintenance and returns the one picked. run() centres
 * it and blocks in exec(); meanwhile a click on a row stores its first column in m_chosen, and the
 * button ends the dialog through buttonPressed. The outcome depends on the programFound callback:
 * accepted if it returns true, otherwise rejected after a warning.
 */
#include "MaintenanceWindow.h"

#include "common/ui/WindowPlacement.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

namespace automation {

namespace {

constexpr int kMaintenanceClientWidth = 320;
constexpr int kMaintenanceClientHeight = 330;
constexpr int kMaintenanceErrorTitleText = 1193;   // "Fehler"
constexpr int kLocobaseMissingText = 1194;         // "locobase-Programm nicht gefunden!"

} // namespace

MaintenanceWindow::MaintenanceWindow(const common::LanguageTexts &texts, const std::vector<MaintenanceNote> &due,
                                     std::function<bool()> programFound, QWidget *parent)
    : QDialog(parent), m_programFound(std::move(programFound))
{
    auto text = [&texts](int n) { return QString::fromStdString(texts.uiText(n)); };
    setWindowTitle(text(623));
    // The texts parameter is in scope only here, so the strings for the later warning are looked
    // up now.
    m_missingTitle = text(kMaintenanceErrorTitleText);
    m_missingText = text(kLocobaseMissingText);
    setFixedSize(kMaintenanceClientWidth, kMaintenanceClientHeight);

    m_list = new QTableWidget(int(due.size()), 4, this);
    m_list->setGeometry(10, 10, 300, 280);
    m_list->setHorizontalHeaderLabels({text(624), text(625), text(626), text(627)});
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setColumnWidth(0, 110);
    // 110 + 3 * 60 makes 290 of the table's 300 pixels.
    for (int c = 1; c < 4; ++c)
        m_list->setColumnWidth(c, 60);
    for (size_t r = 0; r < due.size(); ++r) {
        const auto columns = maintenanceColumns(due[r]);
        for (size_t c = 0; c < columns.size(); ++c)
            m_list->setItem(int(r), int(c), new QTableWidgetItem(QString::fromStdString(columns[c])));
    }
    // A later click replaces the earlier choice.
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (const QTableWidgetItem *item = m_list->item(row, 0))
            m_chosen = item->text().toStdString();
    });

    m_button = new QPushButton(text(628), this);
    m_button->setGeometry(100, 300, 120, 24);
    connect(m_button, &QPushButton::clicked, this, &MaintenanceWindow::buttonPressed);
}

void MaintenanceWindow::buttonPressed()
{
    // Calling an empty std::function would throw, so it is tested first and counts as program not
    // found.
    if (m_programFound && m_programFound()) {
        accept();
        return;
    }
    QMessageBox::warning(this, m_missingTitle, m_missingText);
    reject();
}

std::optional<std::string> MaintenanceWindow::run()
{
    // On a 1920 x 1080 screen at 0, 0 this gives 800, 375.
    const common::ScreenRect screen = common::ui::primaryScreenRect();
    move(screen.x + (screen.width - kMaintenanceClientWidth) / 2,
         screen.y + (screen.height - kMaintenanceClientHeight) / 2);
    // Closing the dialog by Escape or its close box also ends here, and any row clicked before is
    // dropped.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // If no row was clicked, this is still the initial value of m_chosen.
    return m_chosen;
}

} // namespace automation
