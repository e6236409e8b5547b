// The throttle windows on the desk with the simulated command station, clicked with the X
// server's mouse.
#include "DeskTestSupport.h"

#include "common/ui/RealInput.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using common::ui::test::clickAt;
using common::ui::test::showFocused;
using test::waitForWorkerState;

using DeskThrottlesXcbTest = test::ThrottleDeskTest;

TEST_F(DeskThrottlesXcbTest, RightClickChoosesTheLocoForTheRouteSelection)
{
    startDesk();
    ThrottleWindow *w = throttleWith(QStringLiteral("E 94"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(showFocused(*w));
    ASSERT_TRUE(clickAt(w, QPoint(10, 76), Qt::RightButton));
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().routeByMouse().chosenLoco() == "E 94"; }, 30000));
}

// A throttle placed at 0, 0 (as a new folder places throttle 1, where the main window stands
// too) opens below the main window's menu bar, and a new throttle shows its function keys.
TEST_F(DeskThrottlesXcbTest, ANewThrottleOpensBelowTheMenuBarWithItsFunctionKeys)
{
    startDesk();
    desk->core().deskPrefs().throttle[1] = {};
    desk->core().deskPrefs().throttle[1].functionsShown = 1;   // as a folder without the throttle gives
    QMainWindow *main = desk->mainWindow();
    ASSERT_TRUE(showFocused(*main));
    main->move(0, 0);
    ASSERT_TRUE(common::ui::test::waitFor([&] { return main->frameGeometry().topLeft() == QPoint(0, 0); }));
    desk->HandleMenuCommand(6);
    ThrottleWindow *w = desk->throttles().window(1);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(common::ui::test::waitFor([&] { return w->isVisible(); }));
    const int barBottom = main->menuBar()->mapToGlobal(QPoint(0, main->menuBar()->height())).y();
    EXPECT_GT(w->frameGeometry().top(), barBottom) << "the menus stay within reach";
    QToolButton *f1 = nullptr;
    for (QToolButton *b : w->findChildren<QToolButton *>())
        if (b->text() == QStringLiteral("F1"))
            f1 = b;
    ASSERT_NE(f1, nullptr);
    EXPECT_TRUE(f1->isVisible());
    EXPECT_TRUE(w->rect().contains(f1->geometry())) << "the window shows its keys whole";
}

} // namespace
} // namespace opsdesk
