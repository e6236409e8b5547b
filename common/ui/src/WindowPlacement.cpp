/*
 * Places windows on the screen and moves their positions, sizes and frame widths to and from a
 * numbered WindowGeometryTable. Restoring works on a copy of the table entry, tries the stored
 * place first and the default place second, and moves the window only when one of them passes the
 * checks. Storing and restoring use the same measures, the frame's corner and the client size for
 * a top-level window, so a window does not creep from one run to the next. Other helpers keep tool
 * windows off the main window's bars and give the cursor's place in a gadget.
 */
#include "common/ui/WindowPlacement.h"

#include <algorithm>

#include <QCursor>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QWidget>

namespace common::ui
{

ScreenRect primaryScreenRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // The available area leaves out space the system keeps for itself, such as a task bar.
    const QRect r = screen->availableGeometry();
    return { r.x(), r.y(), r.width(), r.height() };
}

void centreOnScreen(QWidget *window)
{
    const ScreenRect screen = primaryScreenRect();
    // On a screen 1920 wide starting at x 0, a window 800 wide goes to x 560.
    window->move(screen.x + (screen.width - window->width()) / 2, screen.y + (screen.height - window->height()) / 2);
}

// Gives a y position on the screen, or -1 when the owner is not inside a visible main window. The
// owner may be a widget deep inside it. Hidden bars and tool bars docked at other sides do not
// count.
int mainWindowBarsBottom(const QWidget *owner)
{
    const auto *main = owner ? qobject_cast<const QMainWindow *>(owner->window()) : nullptr;
    if (!main || !main->isVisible())
        return -1;
    // The caption, the menu bar and the tool bars above the diagram, on the screen.
    int bottom = main->geometry().top();
    if (const QMenuBar *bar = main->menuBar(); bar && bar->isVisible())
        bottom = std::max(bottom, bar->mapToGlobal(QPoint(0, bar->height())).y());
    for (const QToolBar *tools : main->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        if (tools->isVisible() && main->toolBarArea(tools) == Qt::TopToolBarArea)
            bottom = std::max(bottom, tools->mapToGlobal(QPoint(0, tools->height())).y());
    return bottom;
}

void keepClearOfMenuBar(QWidget *tool, const QWidget *owner)
{
    const int barsBottom = mainWindowBarsBottom(owner);
    if (!tool || barsBottom < 0)
        return;
    // The owner cannot be null here, as a null one gives -1 above.
    const QRect frame = owner->window()->frameGeometry();
    const QRect covered(frame.left(), frame.top(), frame.width(), barsBottom - frame.top());
    const QRect place(tool->pos(), tool->frameGeometry().size());
    // Only a tool that touches the strip from the frame's top to the bars' bottom moves, and only
    // downwards: with the bars ending at 80, one at y 40 goes to 81 and keeps its x.
    if (place.intersects(covered))
        tool->move(tool->x(), barsBottom + 1);
}

// False means that the window was left untouched: it is null, the number has no entry, or neither
// place was usable.
bool restoreWindowGeometry(
    QWidget *window, const WindowGeometryTable &table, int windowNumber, const ScreenRect &screen)
{
    const WindowGeometry *entry = table.entry(windowNumber);
    if (!window || !entry)
        return false;
    WindowGeometry g = *entry;
    // Child windows are placed inside their parent, so only top-level windows are kept on the
    // screen; no window is larger than it. A place the check leaves unset counts as never stored.
    const bool onScreen = window->isWindow();
    auto check = [&] {
        // All 0 is the mark for no place, not a position to be corrected.
        if (neverStored(g))
            return;
        if (onScreen)
            checkWindowOnRead(g, screen);
        else
            unsetWhenLargerThanScreen(g, screen);
    };
    check();
    // A place stored as all 0 is no place: the default-positions file's place stands in.
    if (neverStored(g)) {
        g.x = g.defaultX;
        g.y = g.defaultY;
        g.width = g.defaultWidth;
        g.height = g.defaultHeight;
        // The default place may not fit this screen either, so it goes through the same check.
        check();
        if (neverStored(g))
            return false;
    }
    window->move(g.x, g.y);
    window->resize(g.width, g.height);
    return true;
}

bool restoreWindowGeometry(QWidget *window, const WindowGeometryTable &table, int windowNumber)
{
    return restoreWindowGeometry(window, table, windowNumber, primaryScreenRect());
}

bool StoreWindowGeometry(QWidget *window, WindowGeometryTable &table, int windowNumber)
{
    WindowGeometry *entry = table.entry(windowNumber);
    if (!window || !entry)
        return false;
    // pos() is the outer frame's corner for a top-level window; width and height the client's.
    entry->x = window->x();
    entry->y = window->y();
    entry->width = window->width();
    entry->height = window->height();
    return true;
}

std::optional<FrameRect> GetWindowFrameRect(const QWidget *window)
{
    if (!window)
        return std::nullopt;
    const QRect frame = window->frameGeometry();
    const QPoint client = window->mapToGlobal(QPoint(0, 0));
    const int32_t left = client.x() - frame.x();
    // Only the left and top borders are measured; right and bottom are taken to be as wide as the
    // left. A frame at (100, 100) with its client at (108, 131) gives 8, 31, 8, 8.
    return FrameRect { left, client.y() - frame.y(), left, left };
}

// Records the border widths only; the place and size in the entry are left to
// StoreWindowGeometry().
bool RememberWindowRect(const QWidget *window, WindowGeometryTable &table, int windowNumber)
{
    WindowGeometry *entry = table.entry(windowNumber);
    auto frame = GetWindowFrameRect(window);
    if (!entry || !frame)
        return false;
    entry->frameLeft = frame->left;
    entry->frameTop = frame->top;
    entry->frameRight = frame->right;
    entry->frameBottom = frame->bottom;
    return true;
}

// Counted from the gadget's left edge, so it is negative when the cursor is left of it and can
// exceed the width on the right.
int32_t GetCursorXInGadget(const QWidget *gadget)
{
    return gadget ? gadget->mapFromGlobal(QCursor::pos()).x() : 0;
}

int32_t GetCursorYInGadget(const QWidget *gadget)
{
    return gadget ? gadget->mapFromGlobal(QCursor::pos()).y() : 0;
}

} // namespace common::ui
