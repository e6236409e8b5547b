#include "TurnoutListWindow.h"

#include "DialogFields.h"
#include "ListPrinting.h"

#include "common/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>


namespace trackdraw {

namespace {
constexpr int kTitle = 242;
constexpr int kPrint = 194;
constexpr int kPageWord = 708;
const QColor kFirstRow(0xFF, 0xFF, 0xE1);   // COLORREF E1FFFF
const QColor kSecondRow(0xEC, 0xE9, 0xD8);  // COLORREF D8E9EC
const QColor kBackground(0xFD, 0xFE, 0xDA); // COLORREF DAFEFD

// Column heads and widths.
constexpr std::array<std::pair<int, int>, 11> kColumns{{{106, 58}, {110, 68}, {188, 68}, {192, 88}, {187, 88},
                                                         {199, 68}, {197, 74}, {196, 62}, {255, 60}, {254, 70},
                                                         {267, 70}}};
QStringList cells(const std::vector<std::string> &texts)
{
    QStringList out;
    for (const std::string &t : texts)
        out << QString::fromStdString(t);
    return out;
}
} // namespace

TurnoutListWindow::TurnoutListWindow(const EditorDocument &document, std::function<QString(int)> text,
                                     common::WindowGeometryTable &windows,
                                     std::function<bool(QPrinter &)> choosePrinter, QWidget *parent)
    : QWidget(parent), m_document(document), m_text(std::move(text)), m_windows(windows),
      m_choosePrinter(std::move(choosePrinter))
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("turnoutListWindow"));
    m_table = new common::ui::ListTable(this);
    m_table->setRowColours(kFirstRow, kSecondRow);
    m_table->setSortingEnabled(false);   // the columns sort with their own directions
    m_print = new QPushButton(this);
    m_print->setObjectName(QStringLiteral("printTurnouts"));
    QPalette p = palette();
    p.setColor(QPalette::Window, kBackground);
    setPalette(p);
    setAutoFillBackground(true);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_print);
    bottom->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(m_table);
    layout->addLayout(bottom);

    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
    connect(m_table->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < 6)
            sortBy(section + 1);
    });
    connect(m_table, &common::ui::ListTable::rowClicked, this, [this](int index) {
        if (index >= 0 && size_t(index) < m_rows.size())
            Q_EMIT turnoutClicked(m_rows[size_t(index)].number);
    });
}

void TurnoutListWindow::open()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    setWindowTitle(m_text(kTitle));
    std::vector<common::ui::ListColumn> columns;
    for (const auto &[head, width] : kColumns)
        columns.push_back({m_text(head), width, Qt::AlignCenter});
    columns[1].alignment = Qt::AlignLeft | Qt::AlignVCenter;
    m_table->setColumns(columns);
    m_print->setText(m_text(kPrint));
    m_column = 1;
    m_descending = {};
    resize(617, 310);
    common::ui::restoreWindowGeometry(this, m_windows, kWindowNumber);
    show();
    fillRows();
}

void TurnoutListWindow::refresh()
{
    if (isVisible())
        fillRows();
}

void TurnoutListWindow::sortBy(int column)
{
    m_descending[size_t(column)] = !m_descending[size_t(column)];
    m_column = column;
    fillRows();
}

void TurnoutListWindow::fillRows()
{
    m_rows = turnoutListRows(m_document.layout());
    const bool descending = m_descending[size_t(m_column)];
    sortTurnoutRows(m_rows, m_column, descending);
    std::vector<QStringList> shown;
    shown.reserve(m_rows.size());
    for (const TurnoutListRow &r : m_rows)
        shown.push_back(cells(turnoutListCells(r, [this](int n) { return m_text(n).toStdString(); })));
    m_table->setRows(shown);
    m_table->header()->setSortIndicator(m_column - 1, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TurnoutListWindow::selectTurnout(int number)
{
    const QList<QTreeWidgetItem *> found = m_table->findItems(QString::number(number), Qt::MatchExactly, 0);
    if (found.isEmpty())
        return;
    m_table->setCurrentItem(found.front());
    m_table->scrollToItem(found.front());
}

bool TurnoutListWindow::print()
{
    std::vector<QStringList> rows;
    for (const TurnoutListRow &r : m_rows)
        rows.push_back(cells(turnoutPrintCells(r, [this](int n) { return m_text(n).toStdString(); })));
    return printEditorList(m_choosePrinter, m_document.path(), m_text(kPageWord),
                           {{10, m_text(288), 8, 0},
                            {17, QString(), 17, 0},
                            {40, m_text(705), 38, 0},
                            {74, m_text(706), 70, 0},
                            {84, m_text(197), 84, 0},
                            {111, m_text(196), 111, 0},
                            {143, QStringLiteral("in Block"), 140, 0},
                            {169, QStringLiteral("verbunden"), 165, 0}},
                           rows);
}

void TurnoutListWindow::closeEvent(QCloseEvent *event)
{
    common::ui::StoreWindowGeometry(this, m_windows, kWindowNumber);
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

} // namespace trackdraw
