#include "AddressUsageWindow.h"

#include "ListPrinting.h"

#include "common/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace trackdraw {

namespace {
constexpr int kTitle = 727;
constexpr int kAllLines = 774;
constexpr int kPrint = 194;
constexpr int kPageWord = 708;
const QColor kFirstRow(0xFF, 0xFF, 0xE1);   // COLORREF E1FFFF
const QColor kSecondRow(0xEC, 0xE9, 0xD8);  // COLORREF D8E9EC

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}
} // namespace

AddressUsageWindow::AddressUsageWindow(const EditorDocument &document, std::function<QString(int)> text,
                                       common::WindowGeometryTable &windows,
                                       std::function<bool(QPrinter &)> choosePrinter, QWidget *parent)
    : QWidget(parent), m_document(document), m_text(std::move(text)), m_windows(windows),
      m_choosePrinter(std::move(choosePrinter))
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("addressUsageWindow"));
    m_table = new common::ui::ListTable(this);
    m_table->setRowColours(kFirstRow, kSecondRow);
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("busFilter"));
    m_print = new QPushButton(this);
    m_print->setObjectName(QStringLiteral("printUsage"));
    auto *bus = new QLabel(QStringLiteral("Bus"), this);
    bus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(bus);
    bottom->addWidget(m_filter);
    bottom->addWidget(m_print);
    bottom->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(m_table);
    layout->addLayout(bottom);

    connect(m_filter, &QComboBox::currentTextChanged, this, [this] { applyFilter(false); });
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
}

void AddressUsageWindow::open()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    setWindowTitle(m_text(kTitle));
    const Qt::Alignment centred = Qt::AlignCenter;
    m_table->setColumns({{m_text(188), 70, centred},
                         {m_text(192), 90, centred},
                         {m_text(187), 90, centred},
                         {m_text(343), 130},
                         {m_text(129), 68, centred},
                         {m_text(130), 150}});
    {
        const QSignalBlocker quiet(m_filter);
        m_filter->clear();
        m_filter->addItem(m_text(kAllLines));
        for (int line = 0; line <= 8; ++line)
            m_filter->addItem(QString::number(line));
        const int last = m_lastFilter.isEmpty() ? 0 : m_filter->findText(m_lastFilter);
        m_filter->setCurrentIndex(last < 0 ? 0 : last);
    }
    m_print->setText(m_text(kPrint));
    resize(620, 350);
    common::ui::restoreWindowGeometry(this, m_windows, kWindowNumber);
    applyFilter(true);
    show();
}

void AddressUsageWindow::applyFilter(bool force)
{
    const QString text = m_filter->currentText();
    if (text == m_lastFilter && !force)
        return;
    m_lastFilter = text;
    const std::optional<int> line = addressUsageFilter(text.toStdString(), uiText(kAllLines));
    if (!line)
        return;
    m_rows = BuildAddressUsageTable(m_document.addressIndex(), m_document.layout(),
                                    [this](int n) { return uiText(n); }, *line);
    std::vector<QStringList> cells;
    cells.reserve(m_rows.size());
    for (const AddressUsageEntry &r : m_rows)
        cells.push_back({QString::number(r.line), QString::number(r.address), qs(r.shownBit()), qs(r.kindText),
                         QStringLiteral("%1").arg(r.number, 3, 10, QLatin1Char('0')), qs(r.name)});
    m_table->setRows(cells);
}

bool AddressUsageWindow::print()
{
    return printEditorList(m_choosePrinter, m_document.path(), m_text(kPageWord),
                           {{10, QStringLiteral("Bus"), 8, 0},
                            {38, QStringLiteral("Adr"), 38, 3},
                            {68, QStringLiteral("Bit"), 68, 0},
                            {108, QStringLiteral("Typ"), 108, 0},
                            {156, QStringLiteral("Nr"), 156, 3}},
                           m_table->shownRows());
}

void AddressUsageWindow::closeEvent(QCloseEvent *event)
{
    common::ui::StoreWindowGeometry(this, m_windows, kWindowNumber);
    QWidget::closeEvent(event);
}

} // namespace trackdraw
