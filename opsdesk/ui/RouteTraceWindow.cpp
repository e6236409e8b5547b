/*
 * Shows the route trace as a list with the newest line on top, and steers the trace by filter,
 * hold, file and condition controls. Lines and colours arrive queued from the bridge once
 * connectBridge has run; the user's choices go straight to the RouteTrace. OpenRouteTraceWindow
 * and CloseRouteTraceFile keep m_open and the trace's own open flag in step. The condition window
 * belongs to this one and closes with it.
 */
#include "RouteTraceWindow.h"

#include "ListColumns.h"
#include "RouteListWindow.h"

#include "common/ui/WindowPlacement.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

namespace opsdesk {

namespace {

constexpr int kRouteTraceWidth = 730;
constexpr int kDefaultHeight = 400;

} // namespace

RouteTraceWindow::RouteTraceWindow(
    const common::LanguageTexts &texts, buslink::RouteTrace &trace, std::string traceFilePath, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_texts(texts)
    , m_trace(trace)
    , m_traceFilePath(std::move(traceFilePath))
{
    auto text = [this](int n) { return QString::fromStdString(m_texts.uiText(n)); };
    setWindowTitle(QStringLiteral("   ") + text(290));
    // The resize event waits until the window is shown, when m_list has been made.
    resize(kRouteTraceWidth, kDefaultHeight);

    (new QLabel(text(291), this))->setGeometry(10, 10, 115, 20);
    m_filter = new QComboBox(this);
    m_filter->setGeometry(130, 6, 250, 24);
    m_hold = new QPushButton(text(389), this);
    m_hold->setCheckable(true);
    m_hold->setGeometry(400, 5, 60, 22);
    m_clear = new QPushButton(text(249), this);
    m_clear->setGeometry(500, 5, 60, 22);
    m_fileBox = new QCheckBox(text(294), this);
    m_fileBox->setGeometry(130, 30, 150, 20);
    m_conditionBox = new QCheckBox(text(293), this);
    m_conditionBox->setGeometry(300, 30, 370, 20);

    m_list = new QTreeWidget(this);
    m_list->setGeometry(2, 52, 727, kDefaultHeight - 50);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setColumnCount(6);
    m_list->setHeaderLabels({ text(295), text(296), text(297), text(213), text(296), text(298) });
    // Together 705 pixels, which fits the list's 727 unless a long heading widens its column.
    const int widths[6] = { 65, 50, 140, 100, 50, 300 };
    for (int c = 0; c < 6; ++c)
        m_list->setColumnWidth(c, widths[c]);
    widenColumnsToHeadings(m_list);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft);
    m_list->setFont(QFont(QStringLiteral("Arial"), 9));
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE0)); // 0xE0FFFF, red in the low byte
    m_list->setPalette(palette);

    // Must exist before setRoutes, which hands the routes on to it.
    m_condition = new RouteListWindow(texts, trace, this);
    // Puts the fixed first entry into the filter. No connection is made yet; setRoutes calls
    // filterChanged itself, so the trace starts with filter 0.
    setRoutes({});

    connect(m_filter, &QComboBox::currentTextChanged, this, [this] { filterChanged(); });
    connect(m_hold, &QPushButton::toggled, this, [this](bool on) { m_trace.setHold(on); });
    connect(m_clear, &QPushButton::clicked, this, &RouteTraceWindow::clearList);
    connect(m_fileBox, &QCheckBox::toggled, this, [this](bool on) { fileBoxChanged(on); });
    connect(m_conditionBox, &QCheckBox::toggled, this, [this](bool on) { conditionBoxChanged(on); });
    connect(m_condition, &RouteListWindow::closed, this, [this] {
        // Closing the condition window by its own button must untick the box, but without the
        // block that would call close() again from within the closing.
        QSignalBlocker block(m_conditionBox);
        m_conditionBox->setChecked(false);
    });
}

// The list fills the window below the controls, whatever size the window is given.
void RouteTraceWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At the opening size of 730 x 400 the list gets 727 x 348. In a window lower than 52 pixels
    // the height stays at 0 instead of going negative.
    m_list->setGeometry(2, 52, std::max(0, width() - 3), std::max(0, height() - 52));
}

RouteTraceWindow::~RouteTraceWindow()
{
    // Deleting a widget sends no close event, so both reports to the trace are ended here; the
    // trace must therefore outlive this window.
    m_trace.setWindowOpen(false);
    m_trace.setConditionWindow(false, 0);
}

void RouteTraceWindow::connectBridge(RouteTraceBridge &bridge)
{
    // Queued even within one thread, so the slots run from the event loop and not inside the
    // trace's call. A line and its colour go to the same receiver and keep the order in which one
    // thread sent them, which colourTop relies on.
    connect(&bridge, &RouteTraceBridge::traceLine, this, &RouteTraceWindow::insertLine, Qt::QueuedConnection);
    connect(&bridge, &RouteTraceBridge::traceTopColour, this, &RouteTraceWindow::colourTop, Qt::QueuedConnection);
    connect(&bridge, &RouteTraceBridge::conditionRowsCleared, m_condition, &RouteListWindow::clearRows,
        Qt::QueuedConnection);
    connect(&bridge, &RouteTraceBridge::conditionRow, m_condition, &RouteListWindow::setRow, Qt::QueuedConnection);
    connect(&bridge, &RouteTraceBridge::conditionStatus, m_condition, &RouteListWindow::setStatus,
        Qt::QueuedConnection);
}

void RouteTraceWindow::setRoutes(const std::vector<std::string> &items)
{
    {
        // Without the block each step of the refill would set a passing filter; the one call after
        // the block sets the final one. The selection returns to the first entry, whatever was
        // chosen before.
        QSignalBlocker block(m_filter);
        m_filter->clear();
        m_filter->addItem(QString::fromStdString(m_texts.uiText(292)));
        for (const std::string &item : items)
            m_filter->addItem(QString::fromStdString(item));
        m_filter->setCurrentIndex(0);
    }
    filterChanged();
    m_condition->setRoutes(items);
}

void RouteTraceWindow::filterChanged()
{
    const std::string shown = m_filter->currentText().toStdString();
    // Compares the text, not the index, with the fixed first entry, which stands for filter 0.
    if (shown == m_texts.uiText(292)) {
        m_trace.setFilter(0);
        return;
    }
    const int route = buslink::chooserRoute(shown);
    // A text without a positive route number gives -1, so it is not mistaken for the 0 of the
    // first entry. Route 12 passes as 12.
    m_trace.setFilter(route > 0 ? route : -1);
}

void RouteTraceWindow::OpenRouteTraceWindow(bool centred)
{
    if (m_open) {
        CloseRouteTraceFile();
        return;
    }
    // Otherwise the window stays where it was last, or where the caller has put it.
    if (centred) {
        const common::ScreenRect screen = common::ui::primaryScreenRect();
        move(screen.x + (screen.width - width()) / 2, screen.y + (screen.height - height()) / 2);
    }
    // Lines from the previous opening go away; the list begins with its empty rows.
    clearList();
    show();
    // Set before the trace is told, because insertLine drops lines while it is false.
    m_open = true;
    m_trace.setWindowOpen(true);
    Q_EMIT openChanged(true);
}

void RouteTraceWindow::CloseRouteTraceFile()
{
    // Its closed signal also unticks the condition box.
    if (m_condition->isVisible())
        m_condition->close();
    m_trace.setWindowOpen(false);
    // Only the hiding and the signal depend on m_open; the file is closed and its box unticked on
    // each call.
    if (m_open) {
        m_open = false;
        hide();
        Q_EMIT openChanged(false);
    }
    const std::string log = m_trace.closeFile(traceTexts());
    {
        // Unticking would otherwise run fileBoxChanged and close the file a second time.
        QSignalBlocker block(m_fileBox);
        m_fileBox->setChecked(false);
    }
    if (!log.empty())
        Q_EMIT logText(QString::fromStdString(log));
}

void RouteTraceWindow::fileBoxChanged(bool checked)
{
    // Both calls return a text for the log; an empty one means there is nothing to report.
    const std::string log = checked ? m_trace.openFile(m_traceFilePath, traceTexts()) : m_trace.closeFile(traceTexts());
    if (!log.empty())
        Q_EMIT logText(QString::fromStdString(log));
}

void RouteTraceWindow::conditionBoxChanged(bool checked)
{
    if (checked)
        m_condition->show();
    else
        m_condition->close();
}

void RouteTraceWindow::insertLine(const QString &line)
{
    // Queued lines can still arrive after closing and are dropped here.
    if (!m_open)
        return;
    const auto columns = buslink::routeTraceColumns(line.toStdString());
    auto *item = new QTreeWidgetItem();
    for (int c = 0; c < 6; ++c) {
        item->setText(c, QString::fromStdString(columns[size_t(c)]));
        if (c == 0 || c == 3)
            item->setTextAlignment(c, Qt::AlignHCenter);
    }
    // New lines push the empty rows down; the top row is also the one colourTop colours next.
    m_list->insertTopLevelItem(0, item);
}

void RouteTraceWindow::colourTop(quint32 colour)
{
    // Before the first opening the list has no rows, so there may be nothing to colour.
    QTreeWidgetItem *top = m_list->topLevelItem(0);
    if (!top)
        return;
    for (int c = 0; c < 6; ++c)
        top->setForeground(c, deskColour(colour));
}

void RouteTraceWindow::clearList()
{
    m_list->clear();
    for (int i = 0; i < kEmptyRows; ++i)
        m_list->addTopLevelItem(new QTreeWidgetItem());
}

void RouteTraceWindow::closeEvent(QCloseEvent *event)
{
    // This hides the window, which sends no further close event, so the handler is not entered
    // again.
    CloseRouteTraceFile();
    event->accept();
}

} // namespace opsdesk
