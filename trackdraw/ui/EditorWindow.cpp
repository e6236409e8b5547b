#include "EditorWindow.h"
#include "common/ui/Pictures.h"

#include "EditorActions.h"
#include "FigurePainter.h"
#include "common/ui/WindowHelpers.h"
#include "diagram/ui/DiagramPainter.h"
#include "trackdraw/EditorMenus.h"
#include "trackdraw/SectionMarkers.h"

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
} // namespace

EditorWindow::EditorWindow(diagram::Layout &layout, EditorActions &actions, QWidget *parent)
    : QMainWindow(parent), m_layout(layout), m_actions(actions), m_drawing(layout, m_surface, m_bus, m_metrics)
{
    setObjectName(QStringLiteral("trackdrawWindow"));
    m_drawing.setFreeGraphicDrawer(drawFreeGraphicInEditor);
    m_drawing.setWholeTurnoutFigures(true);
    m_drawing.setBlockColourRule(sectionColours);
    m_drawing.setBlockSecondLine([this](int block) {
        return QString::fromStdString(sectionAddressLine(m_layout.blocks[size_t(block)]));
    });
    m_drawing.setFixedSignalAspect(diagram::SignalAspectPreview); // every lamp lit
    m_drawing.setBackgroundDrawer([this](QPainter &p) {
        if (m_gridDots)
            DrawGridDots(p, m_surface.width(), m_surface.height());
    });
    setProperty("kvMainWindow", true);
    createToolbar();
    createStatusBar();
    for (QAction *a : m_actions.shortcutActions())
        addAction(a);
    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &EditorWindow::updateClock);
    m_clock->start(200);
    updateClock();
}

EditorWindow::~EditorWindow() = default;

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
    static const int widths[7] = {74, 26, 26, 26, 140, 60, 0};
    for (int n = 0; n < 7; ++n) {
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
    m_fields[PageField]->installEventFilter(this);
    m_pageMenu = new QMenu(this);
    m_pageMenu->setObjectName(QStringLiteral("menu366"));
}

bool EditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fields[PageField] && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->position().x() <= kPageMenuRight)
            m_pageMenu->popup(me->globalPosition().toPoint());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void EditorWindow::updateClock()
{
    const QString now = QStringLiteral(" ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    if (now != m_clockText) {
        m_clockText = now;
        m_fields[ClockField]->setText(now);
    }
}

bool EditorWindow::createSheet(int screenWidth, int screenHeight, const diagram::ui::DiagramStyle &style)
{
    m_pages.BuildPageFormatTable(screenWidth, screenHeight, kSheetPageFormat);
    const diagram::PageFormat &format = m_pages.current();
    if (format.width <= 0 || format.height <= 0)
        return false;
    m_drawing.setStyle(style);
    if (!m_surface.create(format.width, format.height, diagram::ui::colourRef(style.colour(diagram::ui::Hintergrund)),
                          QImage::Format_RGB16))
        return false;
    if (!m_view) {
        m_view = new diagram::ui::DiagramView(m_surface, m_pages, this);
        m_view->setObjectName(QStringLiteral("sheet"));
        m_view->horizontalScrollBar()->setSingleStep(10);
        m_view->verticalScrollBar()->setSingleStep(10);
        setCentralWidget(m_view);
        connect(m_view, &diagram::ui::DiagramView::pageShown, this, [this](int page, int count) {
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
    m_drawing.setStyle(style);
}

void EditorWindow::drawBlock(int block, int32_t colour)
{
    m_drawing.DrawBlock(block, colour != 0 ? colour : m_drawing.blockStateColour(block), 1);
    if (m_view)
        m_view->surfaceChanged();
}

void EditorWindow::showSectionOccupancy(int block)
{
    if (block < 1 || block > diagram::BlockCount || m_surface.width() == 0)
        return;
    if (m_busImage)
        m_bus.take(*m_busImage);
    diagram::Block &b = m_layout.blocks[size_t(block)];
    for (int colour : sectionColours(b, diagram::blockOccupied(b, m_bus)))
        m_drawing.DrawBlock(block, m_drawing.style().colour(colour), 1);
    if (m_view)
        m_view->surfaceChanged();
}

void EditorWindow::redrawSheet()
{
    if (m_surface.width() == 0)
        return;
    m_surface.deferred().clear();
    if (m_busImage)
        m_bus.take(*m_busImage);
    m_grid.BuildHitGrid(m_layout, m_surface.width(), m_surface.height(), m_drawing.style().buttonSize);
    m_drawing.setHitGrid(&m_grid);
    m_cellMap.RebuildBlockCellMap(m_layout);
    m_drawing.ClearAndRedrawDiagram();
    if (m_view)
        m_view->surfaceChanged();
}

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
    for (int page = 1; page <= m_pages.PageCount(); ++page) {
        QAction *a = m_pageMenu->addAction(
            QString::fromStdString(text(29).toStdString() + "  " + (page < 10 ? "0" : "") + std::to_string(page)));
        a->setData(CmdFirstPage + page - 1);
        connect(a, &QAction::triggered, this, [this, page] { showPage(page); });
    }
    m_fields[PageField]->setText(QString::fromStdString(diagram::pageStatusText(
        text(29).toStdString(), 1, text(30).toStdString(), m_pages.PageCount())));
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

QImage EditorWindow::visibleSheet()
{
    if (!m_view)
        return {};
    const QRect visible(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value(),
                        m_view->viewport()->width(), m_view->viewport()->height());
    return m_surface.snapshot().copy(visible.intersected(QRect(0, 0, m_surface.width(), m_surface.height())));
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    // The window stays until the owner's quit closes it for good.
    if (!common::ui::acceptCloseFromOwner(this, event))
        Q_EMIT closeRequested();
}

} // namespace trackdraw
