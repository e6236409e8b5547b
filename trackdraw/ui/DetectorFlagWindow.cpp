/*
 * Lists the addresses that track sections use in a table with check boxes and writes the ticks
 * into one of two flag tables of the layout. open picks the flag table, builds the rows from the
 * document's address index and ticks them from the flags; apply later writes to the table that
 * open picked last. Both find a row's line and address through m_places. The flags change directly
 * in the document, and flagsApplied tells the owner about it.
 */
#include "DetectorFlagWindow.h"

#include "trackdraw/EditorAddresses.h"

#include "common/ui/WindowHelpers.h"
#include "common/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackdraw {

// The document and the geometry table are kept as references, so both must outlive the window.
DetectorFlagWindow::DetectorFlagWindow(EditorDocument &document, std::function<QString(int)> text,
                                       common::WindowGeometryTable &windows, QWidget *parent)
    : QWidget(parent), m_document(document), m_text(std::move(text)), m_windows(windows)
{
    // With a parent a QWidget would be embedded in it; this flag makes it a window of its own.
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("detectorFlagWindow"));
    m_table = new common::ui::ListTable(this);
    m_table->setCheckable(true);
    m_apply = new QPushButton(this);
    m_apply->setObjectName(QStringLiteral("applyDetectorFlags"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_apply);
    bottom->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(m_table);
    layout->addLayout(bottom);
    connect(m_apply, &QPushButton::clicked, this, &DetectorFlagWindow::apply);
    common::ui::answerKeys(this, m_apply);
}

// Returns a writable reference into the chosen table, so open reads and apply writes through the
// same place. Nothing is checked here: line must be below BusLines and address below DrmAddresses.
uint8_t &DetectorFlagWindow::flag(int line, int address)
{
    diagram::Layout &layout = m_document.layout();
    return m_flagTable == 1 ? layout.drmFlags[size_t(line)][size_t(address)][0]
                            : layout.drmFlags2[size_t(line)][size_t(address)];
}

void DetectorFlagWindow::open(int table)
{
    // A value other than 1 selects the second table, so 0 is stored as 2.
    m_flagTable = table == 1 ? 1 : 2;
    const QString title = m_text(m_flagTable == 1 ? 716 : 717);
    setWindowTitle(title);
    m_table->setColumns({{m_text(m_flagTable == 1 ? 718 : 719), 41},
                         {m_text(192), 90, Qt::AlignCenter},
                         {m_text(706), 80, Qt::AlignCenter},
                         {m_text(720), 394}});
    m_apply->setText(m_text(721));

    m_places.clear();
    std::vector<QStringList> rows;
    for (const DetectorCandidate &c : detectorCandidates(m_document.addressIndex())) {
        QStringList blocks;
        for (int b : c.blocks)
            blocks << QString::number(b);
        rows.push_back({QString(), QString::number(c.address), QString::number(c.line), blocks.join(QStringLiteral(", "))});
        // Pushed in step with rows, so that a row's index is also its index in m_places.
        m_places.push_back({c.line, c.address});
    }
    m_table->setRows(rows);
    for (int i = 0; i < m_table->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_table->topLevelItem(i);
        const auto [line, address] = m_places[size_t(common::ui::ListTable::rowIndex(item))];
        item->setCheckState(0, flag(line, address) ? Qt::Checked : Qt::Unchecked);
    }
    // A window already on screen keeps its size and place when the other table is opened.
    if (!isVisible()) {
        resize(612, 310);
        common::ui::restoreWindowGeometry(this, m_windows, kWindowNumber);
    }
    show();
    raise();
    Q_EMIT statusMessage(title);
}

void DetectorFlagWindow::apply()
{
    // The whole table is cleared first, so a flag at an address without a row is dropped too.
    for (int line = 0; line < diagram::BusLines; ++line)
        for (int address = 0; address < diagram::DrmAddresses; ++address)
            flag(line, address) = 0;
    for (int i = 0; i < m_table->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_table->topLevelItem(i);
        const int row = common::ui::ListTable::rowIndex(item);
        if (row < 0 || size_t(row) >= m_places.size() || item->checkState(0) != Qt::Checked)
            continue;
        flag(m_places[size_t(row)].first, m_places[size_t(row)].second) = 1;
    }
    Q_EMIT flagsApplied();
}

void DetectorFlagWindow::closeEvent(QCloseEvent *event)
{
    common::ui::StoreWindowGeometry(this, m_windows, kWindowNumber);
    QWidget::closeEvent(event);
}

} // namespace trackdraw
