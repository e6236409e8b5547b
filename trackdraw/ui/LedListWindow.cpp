#include "LedListWindow.h"

#include "ListPrinting.h"

#include "common/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace trackdraw {

namespace {
constexpr int kTitle = 534;
constexpr int kTextNumber = 106;
constexpr int kTextName = 110;
constexpr int kTextLine = 188;
constexpr int kTextAddress = 192;
constexpr int kTextBit = 187;
constexpr int kTextPrint = 194;
constexpr int kTextPrintName = 705;
constexpr int kTextPrintLine = 706;
constexpr int kTextPageWord = 708;
const QColor kFirstRow(0xFF, 0xFF, 0xE1);   // COLORREF E1FFFF
const QColor kSecondRow(0xEC, 0xE9, 0xD8);  // COLORREF D8E9EC
const QColor kBackground(0xFD, 0xFE, 0xDA); // COLORREF DAFEFD

QStringList qcells(const std::vector<std::string> &cells)
{
    QStringList out;
    for (const std::string &c : cells)
        out << QString::fromStdString(c);
    return out;
}
} // namespace

LedListWindow::LedListWindow(const EditorDocument &document, std::function<QString(int)> text,
                             common::WindowGeometryTable &windows, std::function<bool(QPrinter &)> choosePrinter,
                             QWidget *parent)
    : QWidget(parent), m_document(document), m_text(std::move(text)), m_windows(windows),
      m_choosePrinter(std::move(choosePrinter))
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("ledListWindow"));
    m_table = new common::ui::ListTable(this);
    m_table->setRowColours(kFirstRow, kSecondRow);
    QPalette palette = m_table->palette();
    palette.setColor(QPalette::Base, kBackground);
    m_table->setPalette(palette);
    m_print = new QPushButton(this);
    m_print->setObjectName(QStringLiteral("printLeds"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_print);
    bottom->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(m_table);
    layout->addLayout(bottom);
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
    connect(m_table, &common::ui::ListTable::rowClicked, this, [this](int index) {
        if (index >= 0 && size_t(index) < m_rows.size())
            Q_EMIT ledChosen(m_rows[size_t(index)].number);
    });
}

void LedListWindow::open()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    setWindowTitle(m_text(kTitle));
    const Qt::Alignment centred = Qt::AlignCenter;
    m_table->setColumns({{m_text(kTextNumber), 58, centred},
                         {m_text(kTextName), 68},
                         {m_text(kTextLine), 68, centred},
                         {m_text(kTextAddress), 88, centred},
                         {m_text(kTextBit), 68, centred}});
    m_print->setText(m_text(kTextPrint));
    resize(380, 310);
    common::ui::restoreWindowGeometry(this, m_windows, kWindowNumber);
    show();
    refresh();
    // Opening sorts by number.
    m_table->sortByColumn(0, Qt::AscendingOrder);
}

void LedListWindow::refresh()
{
    if (!isVisible())
        return;
    m_rows = buildLedListRows(m_document.layout());
    std::vector<QStringList> cells;
    cells.reserve(m_rows.size());
    for (const LedListRow &r : m_rows)
        cells.push_back(qcells(ledTableCells(r)));
    m_table->setRows(cells);
}

bool LedListWindow::print()
{
    common::ui::ListPrintLayout layout;
    setEditorListFonts(layout);
    layout.titleYMm = 5;
    layout.columnTitleYMm = 13;
    layout.columns = {{10, QStringLiteral("LED"), 8, 0},
                      {20, QString(), 20, 0},
                      {45, m_text(kTextPrintName).trimmed(), 43, 0},
                      {83, m_text(kTextPrintLine).trimmed(), 79, 0}};
    // The rows in the order the table shows them.
    std::vector<QStringList> rows;
    for (int i = 0; i < m_table->topLevelItemCount(); ++i) {
        const int index = common::ui::ListTable::rowIndex(m_table->topLevelItem(i));
        if (index >= 0 && size_t(index) < m_rows.size())
            rows.push_back(qcells(ledPrintCells(m_rows[size_t(index)])));
    }
    return printEditorList(m_choosePrinter, m_document.path(), m_text(kTextPageWord), std::move(layout), rows);
}

void LedListWindow::closeEvent(QCloseEvent *event)
{
    common::ui::StoreWindowGeometry(this, m_windows, kWindowNumber);
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

} // namespace trackdraw
