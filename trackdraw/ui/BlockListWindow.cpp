#include "BlockListWindow.h"

#include "common/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackdraw {

namespace {
constexpr int kTitle = 709;
constexpr int kNoAddress = 241;
constexpr int kPrint = 194;
constexpr int kPageWord = 708;
const QColor kBackground(0xFD, 0xFE, 0xDA);  // COLORREF DAFEFD
const QColor kFirstRow(0xFF, 0xFF, 0xE1);    // COLORREF E1FFFF
const QColor kSecondRow(0xEC, 0xE9, 0xD8);   // COLORREF D8E9EC

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}
} // namespace

int printEditorBlockList(QPainter &painter, const std::vector<EditorBlockListRow> &rows, const QString &diagramPath,
                         const std::function<QString(int)> &text, const QSizeF &pageMm,
                         const std::function<bool()> &newPage)
{
    common::ui::ListPrintLayout layout;
    layout.title = QStringLiteral("Stellwerk: ") + diagramPath;
    layout.titleXMm = 10;
    layout.titleYMm = 5;
    layout.columnTitleYMm = 13;
    // Row cells: number, short name, address / bit, line, the two numbers, description;
    // the heads stand a little left of their cells.
    layout.columns = {{10, text(146), 8, 0},  {18, {}, 18, 0},         {45, text(705), 38, 0},
                      {76, text(706), 72, 0}, {90, text(133), 86, 0}, {110, text(707), 105, 0},
                      {127, text(135), 125, 0}};
    layout.pageWord = text(kPageWord).trimmed();
    layout.date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    layout.titleFont = QFont(QStringLiteral("Verdana"), 9);
    layout.columnFont = QFont(QStringLiteral("Verdana"), 12);
    layout.rowFont = QFont(QStringLiteral("Verdana"), 11);
    std::vector<QStringList> cells;
    cells.reserve(rows.size());
    for (const EditorBlockListRow &row : rows) {
        QStringList line;
        for (const std::string &cell : blockPrintCells(row))
            line << qs(cell);
        cells.push_back(line);
    }
    return common::ui::printList(painter, layout, cells, pageMm, newPage);
}

BlockListWindow::BlockListWindow(const EditorDocument &document, std::function<QString(int)> text,
                                 common::WindowGeometryTable &windows, std::function<bool(QPrinter &)> choosePrinter,
                                 QWidget *parent)
    : QWidget(parent), m_document(document), m_text(std::move(text)), m_windows(windows),
      m_choosePrinter(std::move(choosePrinter))
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("blockListWindow"));
    m_table = new common::ui::ListTable(this);
    // The window sorts: every column keeps its own direction and ties have their order.
    m_table->setSortedByOwner(true);
    m_table->setRowColours(kFirstRow, kSecondRow);
    QPalette p = m_table->viewport()->palette();
    p.setColor(QPalette::Window, kBackground);
    m_table->viewport()->setPalette(p);
    m_print = new QPushButton(this);
    m_print->setObjectName(QStringLiteral("printBlockList"));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_print);
    bottom->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(m_table);
    layout->addLayout(bottom);

    connect(m_table, &common::ui::ListTable::headClicked, this, [this](int section) { headClicked(section + 1); });
    connect(m_table, &common::ui::ListTable::rowClicked, this, [this](int index) {
        if (index >= 0 && size_t(index) < m_rows.size())
            Q_EMIT sectionClicked(m_rows[size_t(index)].number);
    });
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
}

void BlockListWindow::open()
{
    setWindowTitle(m_text(kTitle));
    const Qt::Alignment centred = Qt::AlignCenter;
    m_table->setColumns({{m_text(106), 70, centred},
                         {m_text(110), 80, centred},
                         {m_text(192), 90, centred},
                         {m_text(469), 90, centred},
                         {m_text(188), 80, centred},
                         {m_text(189), 60},
                         {m_text(190), 60},
                         {m_text(198), 200}});
    m_print->setText(m_text(kPrint));
    m_sort.reset();
    if (!isVisible()) {
        // The remembered place, always the same size.
        common::ui::restoreWindowGeometry(this, m_windows, kWindowNumber);
        resize(617, 310);
    }
    show();
    raise();
    refresh();
}

void BlockListWindow::refresh()
{
    if (!isVisible())
        return;
    m_rows = buildEditorBlockListRows(m_document.layout());
    FillEditorBlockListRows(m_rows, m_sort.column(), m_sort.direction());
    std::vector<QStringList> cells;
    cells.reserve(m_rows.size());
    const std::string none = m_text(kNoAddress).toStdString();
    for (const EditorBlockListRow &row : m_rows) {
        QStringList line;
        for (const std::string &cell : blockListCells(row, none))
            line << qs(cell);
        cells.push_back(line);
    }
    m_table->setRows(cells);
    showSortHead();
}

void BlockListWindow::headClicked(int column)
{
    if (m_sort.headClicked(column))
        refresh();
    else
        showSortHead();
}

void BlockListWindow::showSortHead()
{
    const bool descending = m_sort.direction() == Descending || m_sort.direction() == DescendingNoCase;
    m_table->setSortMark(m_sort.column() - 1, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool BlockListWindow::print()
{
    return common::ui::printOnChosenPrinter(
        m_choosePrinter, [this](QPainter &painter, const QSizeF &page, const std::function<bool()> &newPage) {
            printEditorBlockList(painter, m_rows, qs(m_document.path()), m_text, page, newPage);
        });
}

void BlockListWindow::closeEvent(QCloseEvent *event)
{
    common::ui::StoreWindowGeometry(this, m_windows, kWindowNumber);
    QWidget::closeEvent(event);
}

} // namespace trackdraw
