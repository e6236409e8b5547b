/*
 * Builds the main window around a sheet that is drawn off screen and shown by a scrolling view.
 * The constructor makes the toolbar, status bar and clock, but the menus stay empty until
 * retranslate fills them, and there is no view until createSheet succeeds. Drawing calls change
 * the sheet first and then tell the view, if there is one, that the surface has changed. The text
 * function given to retranslate is kept, because the page field is written again whenever the view
 * reports another page.
 */
#include "EditorWindow.h"
#include "common/ui/Pictures.h"

#include "EditorActions.h"
#include "common/ui/WindowHelpers.h"
#include "trackdraw/EditorMenus.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace trackdraw {

namespace {
// The x range of the status bar that shows the page menu.
constexpr int kPageMenuRight = 78;
// How long after the second's change the clock looks, so that it never looks just before.
constexpr int kClockLagMs = 5;
// The legend of the five port states (closed, cannot be opened, no answer, open,
// interface answering): items 398..402 with texts 780..784.
constexpr int kFirstLegendItem = 398;
constexpr int kFirstLegendText = 780;
// Items and texts run in step: the third entry, k = 2, is item 400 with text 782.
constexpr int kLegendItems = 5;
} // namespace

// The status bar must exist before the first updateClock, which writes into the clock field, and
// so must the timer, which that call starts.
EditorWindow::EditorWindow(diagram::Layout &layout, EditorActions &actions, QWidget *parent)
    : QMainWindow(parent), m_actions(actions), m_sheet(layout)
{
    setObjectName(QStringLiteral("trackdrawWindow"));
    setProperty("kvMainWindow", true);
    createToolbar();
    createStatusBar();
    // A shortcut acts only when its action belongs to a widget, so these are added to the window
    // itself and do not depend on a menu holding them.
    for (QAction *a : m_actions.shortcutActions())
        addAction(a);
    m_clock = new QTimer(this);
    // Single shot, because updateClock works out a new waiting time on each run and starts the
    // timer again itself.
    m_clock->setSingleShot(true);
    m_clock->setTimerType(Qt::PreciseTimer);
    connect(m_clock, &QTimer::timeout, this, &EditorWindow::updateClock);
    updateClock();
}

EditorWindow::~EditorWindow() = default;

// Creates the buttons and their drop-down menus in the order of toolbarButtons. The menus are only
// collected here; retranslate fills them.
void EditorWindow::createToolbar()
{
    m_toolbar = addToolBar(QString());
    m_toolbar->setObjectName(QStringLiteral("mainToolbar"));
    m_toolbar->setIconSize(QSize(19, 19));
    m_toolbar->setMovable(false);
    for (const ToolButtonSpec &b : toolbarButtons()) {
        if (b.separatorBefore)
            m_toolbar->addSeparator();
        QAction *a = m_actions.action(b.id);
        m_toolbar->addAction(a);
        if (b.menu == 0)
            continue;
        // The drop-down arrow shows the button's menu; the button itself runs its command.
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("menu%1").arg(b.menu));
        // retranslate reads this number back to find the menu's layout.
        menu->setProperty("kvMenuNumber", b.menu);
        m_dropMenus.push_back(menu);
        if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(a))) {
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

void EditorWindow::createStatusBar()
{
    // The last width is never used: the message field takes the remaining space through its
    // stretch of 1.
    static const int widths[7] = {74, 26, 26, 26, 140, 60, 0};
    for (int n = 0; n < 7; ++n) {
        // The picture is added before its field and so stands to its left. The other entries of
        // m_pictures stay null, which setStatusPicture and statusPicture check for.
        if (n == CursorField || n == PortField) {
            m_pictures[size_t(n)] = new QLabel(this);
            m_pictures[size_t(n)]->setObjectName(QStringLiteral("statusPicture%1").arg(n));
            m_pictures[size_t(n)]->setFixedSize(16, 16);
            statusBar()->addWidget(m_pictures[size_t(n)]);
        }
        m_fields[size_t(n)] = new QLabel(this);
        m_fields[size_t(n)]->setObjectName(QStringLiteral("statusField%1").arg(n));
        if (n < MessageField) {
            m_fields[size_t(n)]->setAlignment(Qt::AlignCenter);
            // Never narrower than their text in the fonts at hand.
            m_fields[size_t(n)]->setMinimumWidth(widths[n]);
        }
        statusBar()->addWidget(m_fields[size_t(n)], n == MessageField ? 1 : 0);
        // A long message is cut at the window's edge rather than squeezing the fields.
        if (n == MessageField)
            m_fields[size_t(n)]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // Labels have no click signal, so presses on them are caught in eventFilter.
    m_fields[PageField]->installEventFilter(this);
    m_pageMenu = new QMenu(this);
    m_pageMenu->setObjectName(QStringLiteral("menu366"));
    for (QLabel *field : {m_pictures[PortField], m_fields[PortField], m_fields[ClockField]})
        field->installEventFilter(this);
    m_portLegendMenu = new QMenu(this);
    m_portLegendMenu->setObjectName(QStringLiteral("menu397"));
}

// Opens the pop-up menus of the status bar. A press on the page field is consumed whatever the
// button or place, but the menu opens only up to x = 78, measured from the label's left edge. The
// port and clock fields react to the left button alone; other presses there go on to the base
// class.
bool EditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fields[PageField] && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->position().x() <= kPageMenuRight)
            m_pageMenu->popup(me->globalPosition().toPoint());
        return true;
    }
    if ((watched == m_pictures[PortField] || watched == m_fields[PortField] || watched == m_fields[ClockField]) &&
        event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        m_portLegendMenu->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The clock wakes once a second, just after the second changes.
void EditorWindow::updateClock()
{
    const QTime time = QTime::currentTime();
    const QString now = QStringLiteral(" ") + time.toString(QStringLiteral("hh:mm:ss"));
    // The label is set only when the text differs, so a wake-up within the same second causes no
    // repaint.
    if (now != m_clockText) {
        m_clockText = now;
        m_fields[ClockField]->setText(now);
    }
    // At 12:00:00.250 this waits 1000 - 250 + 5 = 755 ms and wakes at about 12:00:01.005.
    // Measuring from the current time on each run keeps delays from adding up.
    m_clock->start(1000 - time.msec() + kClockLagMs);
}

// May be called again for another size or style: the view is made once, on the first success, and
// later calls just tell it that the surface was resized. On failure the view is left as it is.
bool EditorWindow::createSheet(int screenWidth, int screenHeight, const diagram::ui::DiagramStyle &style)
{
    if (!m_sheet.create(screenWidth, screenHeight, style))
        return false;
    if (!m_view) {
        m_view = new diagram::ui::DiagramView(m_sheet.surface(), m_sheet.pages(), this);
        m_view->setObjectName(QStringLiteral("sheet"));
        m_view->horizontalScrollBar()->setSingleStep(10);
        m_view->verticalScrollBar()->setSingleStep(10);
        setCentralWidget(m_view);
        connect(m_view, &diagram::ui::DiagramView::pageShown, this, [this](int page, int count) {
            // Before the first retranslate there are no texts, so the field is left alone;
            // retranslate writes it itself.
            if (m_text)
                m_fields[PageField]->setText(QString::fromStdString(
                    diagram::pageStatusText(m_text(29).toStdString(), page, m_text(30).toStdString(), count)));
        });
    }
    m_view->surfaceResized();
    return true;
}

void EditorWindow::setStyle(const diagram::ui::DiagramStyle &style)
{
    m_sheet.setStyle(style);
}

// The block is drawn into the sheet even when there is no view yet to show it.
void EditorWindow::drawBlock(int block, int32_t colour)
{
    m_sheet.drawBlock(block, colour);
    if (m_view)
        m_view->surfaceChanged();
}

void EditorWindow::showSectionOccupancy(int block)
{
    if (m_sheet.showSectionOccupancy(block) && m_view)
        m_view->surfaceChanged();
}

void EditorWindow::redrawSheet()
{
    if (m_sheet.redraw() && m_view)
        m_view->surfaceChanged();
}

// Rebuilds everything that carries text, so it can be called for each change of language. The page
// menu is built nowhere else, so its entries match the page count at the time of the last call.
void EditorWindow::retranslate(const std::function<QString(int)> &text)
{
    m_text = text;
    menuBar()->clear();
    for (const MenuLayout &m : menuBarMenus()) {
        QMenu *menu = menuBar()->addMenu(text(m.title));
        menu->setObjectName(QStringLiteral("menuTitle%1").arg(m.title));
        m_actions.fillMenu(menu, m.items, text);
    }
    for (QMenu *menu : m_dropMenus) {
        menu->clear();
        if (const MenuLayout *setup = toolbarMenu(menu->property("kvMenuNumber").toInt()))
            m_actions.fillMenu(menu, setup->items, text);
    }
    m_pageMenu->clear();
    // Page 7 is listed with the number 07 and carries CmdFirstPage + 6 as its data; the click
    // itself goes straight to showPage.
    for (int page = 1; page <= m_sheet.pages().PageCount(); ++page) {
        QAction *a = m_pageMenu->addAction(
            QString::fromStdString(text(29).toStdString() + "  " + (page < 10 ? "0" : "") + std::to_string(page)));
        a->setData(CmdFirstPage + page - 1);
        connect(a, &QAction::triggered, this, [this, page] { showPage(page); });
    }
    m_fields[PageField]->setText(QString::fromStdString(diagram::pageStatusText(
        text(29).toStdString(), 1, text(30).toStdString(), m_sheet.pages().PageCount())));
    // The legend follows the language like the page menu.
    m_portLegendMenu->clear();
    for (int k = 0; k < kLegendItems; ++k)
        m_portLegendMenu->addAction(text(kFirstLegendText + k))->setData(kFirstLegendItem + k);
    // Sent last, so that receivers find the menus and fields already in the new language.
    Q_EMIT retranslated();
}

bool EditorWindow::showPage(int page)
{
    return m_view && m_view->scrollToPage(page);
}

void EditorWindow::showStatusMessage(const QString &message)
{
    m_fields[MessageField]->setText(message);
}

void EditorWindow::setStatusText(StatusField field, const QString &text)
{
    m_fields[size_t(field)]->setText(text);
}

// The name is remembered as a property of the label, so setting the same picture again loads
// nothing. Fields without a picture label are ignored.
void EditorWindow::setStatusPicture(StatusField field, const QString &name)
{
    QLabel *label = m_pictures[size_t(field)];
    if (!label || label->property("pictureName").toString() == name)
        return;
    label->setProperty("pictureName", name);
    label->setPixmap(name.isEmpty() ? QPixmap() : common::ui::picture(name, label->size()));
}

QString EditorWindow::statusPicture(StatusField field) const
{
    const QLabel *label = m_pictures[size_t(field)];
    return label ? label->property("pictureName").toString() : QString();
}

QString EditorWindow::statusText(StatusField field) const
{
    return m_fields[size_t(field)]->text();
}

// The scroll bar values serve as the top left corner within the surface. A viewport larger than
// the sheet is cut to it: with a sheet 800 wide and a view 1000 wide, the image is 800 wide.
// Before the sheet is made the image is null.
QImage EditorWindow::visibleSheet()
{
    if (!m_view)
        return {};
    const QRect visible(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value(),
                        m_view->viewport()->width(), m_view->viewport()->height());
    diagram::ui::DiagramSurface &surface = m_sheet.surface();
    return surface.snapshot().copy(visible.intersected(QRect(0, 0, surface.width(), surface.height())));
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    // The window stays until the owner's quit closes it for good.
    if (!common::ui::acceptCloseFromOwner(this, event))
        Q_EMIT closeRequested();
}

} // namespace trackdraw
