#include "PushButtonListWindow.h"

#include "ListPrinting.h"

#include "trackdraw/EditorDocument.h"

#include "common/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackdraw {

namespace {
constexpr int kTitle = 465;
constexpr int kPrint = 194;
constexpr int kPageWord = 708;
const QColor kFirstRow(0xFD, 0xFE, 0xDA);   // COLORREF DAFEFD: the list's background
const QColor kOddRow(0xFF, 0xFF, 0xE1);     // COLORREF E1FFFF
const QColor kEvenRow(0xEC, 0xE9, 0xD8);    // COLORREF D8E9EC

QStringList qcells(const std::vector<std::string> &cells)
{
    QStringList out;
    for (const std::string &c : cells)
        out << QString::fromStdString(c);
    return out;
}
} // namespace

PushButtonListWindow::PushButtonListWindow(const EditorDocument &document, std::function<QString(int)> text,
                                           common::WindowGeometryTable &windows,
                                           std::function<bool(QPrinter &)> choosePrinter, QWidget *parent)
    : QWidget(parent), m_document(document), m_text(std::move(text)), m_windows(windows),
      m_choosePrinter(std::move(choosePrinter))
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("pushButtonListWindow"));
    m_table = new common::ui::ListTable(this);
    m_table->setRowColours(kOddRow, kEvenRow);
    QPalette palette = m_table->palette();
    palette.setColor(QPalette::Base, kFirstRow);
    m_table->setPalette(palette);
    m_print = new QPushButton(this);
    m_print->setObjectName(QStringLiteral("printButtons"));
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
            Q_EMIT buttonClicked(m_rows[size_t(index)].number);
    });
}

void PushButtonListWindow::open()
{
    if (!isVisible()) {
        setWindowTitle(m_text(kTitle));
        const Qt::Alignment centred = Qt::AlignCenter;
        m_table->setColumns({{m_text(106), 58, centred},
                             {m_text(110), 68},
                             {m_text(188), 68, centred},
                             {m_text(192), 88, centred},
                             {m_text(187), 68, centred},
                             {m_text(439), 68, centred},
                             {m_text(440), 68, centred},
                             {m_text(441), 68, centred},
                             {m_text(442), 68, centred},
                             {m_text(443).trimmed(), 50, centred}});
        m_print->setText(m_text(kPrint));
        resize(700, 310);
        common::ui::restoreWindowGeometry(this, m_windows, kWindowNumber);
        show();
    }
    raise();
    refresh();
}

void PushButtonListWindow::refresh()
{
    if (!isVisible())
        return;
    m_rows = pushButtonListRows(m_document.layout());
    std::vector<QStringList> cells;
    cells.reserve(m_rows.size());
    for (const PushButtonListRow &r : m_rows)
        cells.push_back(qcells(pushButtonListCells(r)));
    m_table->setRows(cells);
}

bool PushButtonListWindow::print()
{
    common::ui::ListPrintLayout layout;
    auto head = [this](int n) { return m_text(n).remove(QLatin1Char(':')).trimmed(); };
    layout.columns = {{10, QStringLiteral("Taster"), 8, 0}, {17, {}, 17, 0},       {45, head(705), 43, 0},
                      {123, head(706), 119, 0},             {150, head(419), 138, 0}, {169, head(418), 161, 0}};
    layout.titleFont = QFont(QStringLiteral("Verdana"), 9);
    layout.columnFont = QFont(QStringLiteral("Verdana"), 12);
    layout.rowFont = QFont(QStringLiteral("Verdana"), 11);
    // The rows in the order the list shows them.
    std::vector<QStringList> rows;
    for (const QStringList &shown : m_table->shownRows())
        for (const PushButtonListRow &r : m_rows)
            if (QString::number(r.number) == shown.value(0))
                rows.push_back(qcells(pushButtonPrintCells(r)));
    return printEditorList(m_choosePrinter, m_document.path(), m_text(kPageWord), std::move(layout), rows);
}

void PushButtonListWindow::closeEvent(QCloseEvent *event)
{
    common::ui::StoreWindowGeometry(this, m_windows, kWindowNumber);
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

} // namespace trackdraw
