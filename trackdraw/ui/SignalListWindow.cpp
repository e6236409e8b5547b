#include "SignalListWindow.h"

#include "EditorController.h"
#include "EditorWindow.h"
#include "ListPrinting.h"
#include "SignalTools.h"

#include "common/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace trackdraw {

namespace {
constexpr int kTitle = 330, kPrint = 194, kPageWord = 708;
const QColor kFirstRow(0xFF, 0xFF, 0xE1);   // COLORREF E1FFFF
const QColor kSecondRow(0xEC, 0xE9, 0xD8);  // COLORREF D8E9EC
const QColor kBackground(0xFD, 0xFE, 0xDA); // COLORREF DAFEFD
} // namespace

SignalListWindow::SignalListWindow(EditorController &editor, SignalTools &tools,
                                   std::function<bool(QPrinter &)> choosePrinter, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_tools(tools), m_choosePrinter(std::move(choosePrinter))
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("signalListWindow"));
    m_table = new common::ui::ListTable(this);
    m_table->setRowColours(kFirstRow, kSecondRow);
    m_print = new QPushButton(this);
    m_print->setObjectName(QStringLiteral("printSignals"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_print);
    bottom->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(m_table);
    layout->addLayout(bottom);
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
    connect(m_table, &common::ui::ListTable::rowClicked, this, &SignalListWindow::rowClicked);
    // A new sort drops the mark of the last row clicked.
    connect(m_table->header(), &QHeaderView::sectionClicked, this, [this] { m_tools.clearHighlight(); });
}

void SignalListWindow::open()
{
    auto text = [this](int n) { return QString::fromStdString(m_editor.texts().text(n)); };
    setWindowTitle(text(kTitle));
    const Qt::Alignment centred = Qt::AlignCenter;
    m_table->setColumns({{text(106), 58, centred}, {text(110), 68}, {text(188), 68, centred},
                         {text(186), 78, centred}, {text(187), 68, centred}, {text(331), 100},
                         {text(1160), 62}, {text(255), 60, centred}, {text(254), 70, centred},
                         {text(357), 62, centred}});
    m_print->setText(text(kPrint));
    QPalette p = m_table->palette();
    p.setColor(QPalette::Window, kBackground);
    m_table->setPalette(p);
    resize(720, 310);
    common::ui::restoreWindowGeometry(this, m_editor.generalPreferences().windows, kWindowNumber);
    refresh();
    // Sorted by number after opening.
    m_table->sortByColumn(0, Qt::AscendingOrder);
    show();
    raise();
}

void SignalListWindow::refresh()
{
    m_rows = signalListRows(m_editor.document().layout());
    // Rows of one bus line or address keep the order of address, bit and bus line when a
    // column sorts.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const SignalListRow &a, const SignalListRow &b) {
        return std::tie(a.address, a.bit, a.line) < std::tie(b.address, b.bit, b.line);
    });
    const TextLookup text = [this](int n) { return m_editor.texts().text(n); };
    std::vector<QStringList> cells;
    cells.reserve(m_rows.size());
    for (const SignalListRow &r : m_rows) {
        QStringList row;
        for (const std::string &c : signalListCells(r, text))
            row << QString::fromStdString(c);
        cells.push_back(row);
    }
    m_table->setRows(cells);
}

void SignalListWindow::rowClicked(int index)
{
    m_tools.clearHighlight();
    if (index < 0 || size_t(index) >= m_rows.size())
        return;
    const int n = m_rows[size_t(index)].number;
    const diagram::Layout &layout = m_editor.document().layout();
    if (layout.signals[size_t(n)].partCount <= 0 || layout.signals[size_t(n)].firstPart <= 0)
        return;
    const diagram::SignalPart &p = layout.signalParts[size_t(layout.signals[size_t(n)].firstPart - 1)];
    m_tools.centreOn(p.x, p.y - 1);
    m_tools.highlight(n, layout.signals[size_t(n)].firstPart - 1, true);
}

bool SignalListWindow::print()
{
    const TextLookup text = [this](int n) { return m_editor.texts().text(n); };
    auto qtext = [&](int n) { return QString::fromStdString(text(n)); };
    const std::vector<common::ui::ListPrintColumn> columns = {{10, qtext(342), 8, 0},  {20, QString(), 20, 0},  {45, qtext(705), 43, 0},
                      {83, qtext(706), 79, 0}, {96, qtext(343), 96, 0}, {156, qtext(1160), 156, 0}};
    // The rows in the order shown.
    std::vector<QStringList> rows;
    for (const QStringList &shown : m_table->shownRows()) {
        const int n = shown.value(0).toInt();
        for (const SignalListRow &r : m_rows)
            if (r.number == n) {
                QStringList cells;
                for (const std::string &c : signalPrintCells(r, text))
                    cells << QString::fromStdString(c);
                rows.push_back(cells);
            }
    }
    return printEditorList(m_choosePrinter, m_editor.document().path(), qtext(kPageWord), columns, rows);
}

void SignalListWindow::closeEvent(QCloseEvent *event)
{
    m_tools.clearHighlight();
    common::ui::StoreWindowGeometry(this, m_editor.generalPreferences().windows, kWindowNumber);
    QWidget::closeEvent(event);
}

} // namespace trackdraw
