#include "common/ui/WindowPlacement.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace common;
using namespace common::ui;

namespace
{

const ScreenRect kScreen { 0, 0, 1920, 1080 };

WindowGeometry placed(int32_t x, int32_t y, int32_t w, int32_t h)
{
    WindowGeometry g;
    g.x = x;
    g.y = y;
    g.width = w;
    g.height = h;
    return g;
}

} // namespace

TEST(WindowPlacement, RestoreThenStoreGivesTheSameGeometry)
{
    WindowGeometryTable table;
    *table.entry(13) = placed(140, 90, 640, 480);
    QWidget window;
    ASSERT_TRUE(restoreWindowGeometry(&window, table, 13, kScreen));
    EXPECT_EQ(window.pos(), QPoint(140, 90));
    EXPECT_EQ(window.size(), QSize(640, 480));

    window.move(200, 120);
    window.resize(500, 300);
    ASSERT_TRUE(StoreWindowGeometry(&window, table, 13));
    const WindowGeometry &g = *table.entry(13);
    EXPECT_EQ(g.x, 200);
    EXPECT_EQ(g.y, 120);
    EXPECT_EQ(g.width, 500);
    EXPECT_EQ(g.height, 300);
}

TEST(WindowPlacement, OffScreenEntryOpensAtTheFallBackPlace)
{
    WindowGeometryTable table;
    *table.entry(2) = placed(2500, 100, 400, 300);
    QWidget window;
    ASSERT_TRUE(restoreWindowGeometry(&window, table, 2, kScreen));
    EXPECT_EQ(window.pos(), QPoint(20, 50));
    EXPECT_EQ(window.size(), QSize(1000, 700));
    // The table keeps what it had; the next store writes the real place.
    EXPECT_EQ(table.entry(2)->x, 2500);
}

// A place never stored (all 0) leaves the window at its own default size and place.
TEST(WindowPlacement, NeverStoredEntryKeepsTheWindowsOwnDefault)
{
    WindowGeometryTable table;
    QWidget window;
    window.move(123, 45);
    window.resize(430, 425);
    EXPECT_FALSE(restoreWindowGeometry(&window, table, 13, kScreen));
    EXPECT_EQ(window.pos(), QPoint(123, 45));
    EXPECT_EQ(window.size(), QSize(430, 425));
    *table.entry(13) = placed(0, 0, 1, 1);   // stored, however small
    EXPECT_TRUE(restoreWindowGeometry(&window, table, 13, kScreen));
    EXPECT_EQ(window.size(), QSize(1, 1));
}

// A place stored as all 0 opens at the default-positions file's place, not at the
// toolkit's own size.
TEST(WindowPlacement, AnAllZeroPlaceTakesTheDefaultPositionsFilesPlace)
{
    WindowGeometryTable table;
    WindowGeometry &g = *table.entry(2);
    g.defaultX = 40;
    g.defaultY = 60;
    g.defaultWidth = 700;
    g.defaultHeight = 220;
    QWidget window;
    ASSERT_TRUE(restoreWindowGeometry(&window, table, 2, kScreen));
    EXPECT_EQ(window.pos(), QPoint(40, 60));
    EXPECT_EQ(window.size(), QSize(700, 220));
}

// A size larger than the screen is never restored, on a window or a child window: the
// default-positions file's place stands in, and without one the window keeps its own.
TEST(WindowPlacement, ASizeLargerThanTheScreenCountsAsNeverStored)
{
    struct Case {
        WindowGeometry stored;
        bool withDefaults;
        bool child;
        QRect expected;
    };
    const Case cases[] = {
        { placed(100, 100, 100000, 100000), false, false, QRect(123, 45, 430, 425) },
        { placed(100, 100, 100000, 100000), true, false, QRect(40, 60, 700, 220) },
        { placed(100, 100, 1921, 300), true, false, QRect(40, 60, 700, 220) },
        { placed(0, 0, 0, 0), false, false, QRect(123, 45, 430, 425) },
        { placed(10, 10, 400, 5000), false, true, QRect(123, 45, 430, 425) },
        { placed(-30, 10, 400, 300), false, true, QRect(-30, 10, 400, 300) },
    };
    for (const Case &c : cases) {
        WindowGeometryTable table;
        WindowGeometry &g = *table.entry(2);
        g = c.stored;
        if (c.withDefaults) {
            g.defaultX = 40;
            g.defaultY = 60;
            g.defaultWidth = 700;
            g.defaultHeight = 220;
        }
        QWidget parent;
        QWidget own;
        QWidget child(&parent);
        QWidget &window = c.child ? child : own;
        window.move(123, 45);
        window.resize(430, 425);
        EXPECT_EQ(restoreWindowGeometry(&window, table, 2, kScreen), c.expected != QRect(123, 45, 430, 425));
        EXPECT_EQ(QRect(window.pos(), window.size()), c.expected) << c.stored.width << "x" << c.stored.height;
    }
    // Defaults larger than the screen are no place either.
    WindowGeometryTable table;
    WindowGeometry &g = *table.entry(2);
    g.defaultX = 40;
    g.defaultY = 60;
    g.defaultWidth = 100000;
    g.defaultHeight = 220;
    QWidget window;
    window.resize(430, 425);
    EXPECT_FALSE(restoreWindowGeometry(&window, table, 2, kScreen));
    EXPECT_EQ(window.size(), QSize(430, 425));
}

TEST(WindowPlacement, ChildWindowsArePlacedInsideTheirParentUnchecked)
{
    WindowGeometryTable table;
    *table.entry(7) = placed(-30, 10, 120, 80); // partly left of the parent's client area
    QWidget parent;
    QWidget child(&parent);
    ASSERT_TRUE(restoreWindowGeometry(&child, table, 7, kScreen));
    EXPECT_EQ(child.pos(), QPoint(-30, 10));
    EXPECT_EQ(child.size(), QSize(120, 80));
}

TEST(WindowPlacement, NumbersOutsideTheTableStoreAndRestoreNothing)
{
    WindowGeometryTable table;
    *table.entry(0) = placed(10, 20, 800, 600);
    QWidget window;
    window.move(300, 200);
    window.resize(123, 45);
    for (int n : { -1, 51, 66 }) {
        EXPECT_FALSE(restoreWindowGeometry(&window, table, n, kScreen)) << n;
        EXPECT_FALSE(StoreWindowGeometry(&window, table, n)) << n;
        EXPECT_FALSE(RememberWindowRect(&window, table, n)) << n;
    }
    EXPECT_EQ(window.pos(), QPoint(300, 200));
    EXPECT_EQ(window.size(), QSize(123, 45));
    // The main window's entry is not overwritten by a window the table does not know.
    EXPECT_EQ(table.entry(0)->x, 10);
    EXPECT_EQ(table.entry(0)->width, 800);
}

TEST(WindowPlacement, FrameSizesAreRememberedForAWindowOnly)
{
    WindowGeometryTable table;
    table.entry(0)->frameLeft = 99;
    EXPECT_FALSE(GetWindowFrameRect(nullptr).has_value());
    EXPECT_FALSE(RememberWindowRect(nullptr, table, 0));
    EXPECT_EQ(table.entry(0)->frameLeft, 99);

    QWidget window;
    window.show();
    auto frame = GetWindowFrameRect(&window);
    ASSERT_TRUE(frame.has_value());
    EXPECT_GE(frame->left, 0);
    EXPECT_GE(frame->top, frame->left); // the caption and menu lie above the client area
    ASSERT_TRUE(RememberWindowRect(&window, table, 0));
    EXPECT_EQ(table.entry(0)->frameLeft, frame->left);
    EXPECT_EQ(table.entry(0)->frameRight, frame->left);
    EXPECT_EQ(table.entry(0)->frameBottom, frame->left);
    EXPECT_EQ(table.entry(0)->frameTop, frame->top);
}

TEST(WindowPlacement, PrimaryScreenHasAnArea)
{
    const ScreenRect r = primaryScreenRect();
    EXPECT_GT(r.width, 0);
    EXPECT_GT(r.height, 0);
}
