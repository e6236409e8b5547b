/*
 * Lists the bus bits used by the diagram's elements in a table, narrowed by a combo to one bus
 * line or showing all of them. Opening the window refills the combo, restores the last filter and
 * forces a build of the rows; after that a changed combo text rebuilds them. Printing takes its
 * rows from the table, not from the document.
 */
#include "AddressUsageWindow.h"
#include "ListPrinting.h"
#include "common/ui/QtStrings.h"

#include <QComboBox>
#include <QLabel>

namespace trackdraw {

namespace {
constexpr int kAddressUsageTitle = 727;
constexpr int kAllLines = 774;
constexpr int kAddressUsagePrint = 194;
constexpr int kAddressUsagePageWord = 708;

using common::ui::qs;
} // namespace

AddressUsageWindow::AddressUsageWindow(const EditorDocument &document, std::function<QString(int)> text,
                                       common::WindowGeometryTable &windows,
                                       std::function<bool(QPrinter &)> choosePrinter, QWidget *parent)
    : ElementListWindow(QStringLiteral("addressUsageWindow"), QStringLiteral("printUsage"), kWindowNumber, document,
                        std::move(text), windows, std::move(choosePrinter), parent)
{
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("busFilter"));
    auto *bus = new QLabel(QStringLiteral("Bus"), this);
    bus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addBeforePrint(bus);
    addBeforePrint(m_filter);
    connect(m_filter, &QComboBox::currentTextChanged, this, [this] { applyFilter(false); });
}

void AddressUsageWindow::open()
{
    // A window already open is only brought to the front; its rows are not built again.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    const Qt::Alignment centred = Qt::AlignCenter;
    // The six heads must keep the order of the cells made in applyFilter: line, address, bit,
    // kind, number, name.
    setHeads(m_text(kAddressUsageTitle),
             {{m_text(188), 70, centred},
              {m_text(192), 90, centred},
              {m_text(187), 90, centred},
              {m_text(343), 130},
              {m_text(129), 68, centred},
              {m_text(130), 150}},
             m_text(kAddressUsagePrint));
    {
        // Clearing and refilling the combo changes its current text. Unblocked, that would run
        // applyFilter and overwrite m_lastFilter before it is looked up below.
        const QSignalBlocker quiet(m_filter);
        m_filter->clear();
        m_filter->addItem(m_text(kAllLines));
        for (int line = 0; line <= 8; ++line)
            m_filter->addItem(QString::number(line));
        // The entry for all lines comes first, so a last filter of "3" is found at index 4. A text
        // no longer in the list gives -1 and falls back to all lines.
        const int last = m_lastFilter.isEmpty() ? 0 : m_filter->findText(m_lastFilter);
        m_filter->setCurrentIndex(last < 0 ? 0 : last);
    }
    showAtRememberedPlace({620, 350});
    // Forced, because the restored text usually equals m_lastFilter and the rows would otherwise
    // stay as they were at the last build.
    applyFilter(true);
}

void AddressUsageWindow::applyFilter(bool force)
{
    const QString text = m_filter->currentText();
    if (text == m_lastFilter && !force)
        return;
    // The text is remembered before it is known to name a line, so an unusable text is not tried
    // again until it changes or force is set.
    m_lastFilter = text;
    const std::optional<int> line = addressUsageFilter(text.toStdString(), uiText(kAllLines));
    if (!line)
        return;
    m_rows = BuildAddressUsageTable(m_document.addressIndex(), m_document.layout(),
                                    [this](int n) { return uiText(n); }, *line);
    showRows(m_rows, [](const AddressUsageEntry &r) {
        // The number is padded with zeros to three digits: 7 is shown as 007, while 1234 keeps its
        // four.
        return QStringList{QString::number(r.line), QString::number(r.address), qs(r.shownBit()), qs(r.kindText),
                           QStringLiteral("%1").arg(r.number, 3, 10, QLatin1Char('0')), qs(r.name)};
    });
}

bool AddressUsageWindow::print()
{
    // Five columns are described for paper, without one for the name. The rows come from the table
    // as it shows them.
    return printRows(m_text(kAddressUsagePageWord),
                     {{10, QStringLiteral("Bus"), 8, 0},
                      {38, m_text(kListHeadAddress), 38, 3},
                      {68, QStringLiteral("Bit"), 68, 0},
                      {108, m_text(kListHeadKind), 108, 0},
                      {156, m_text(kListHeadNumber), 156, 3}},
                     table()->shownRows());
}

} // namespace trackdraw
