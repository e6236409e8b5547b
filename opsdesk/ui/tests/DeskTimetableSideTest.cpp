// The timetable's side windows on the desk: the runnable-sequences panel hands its boxes to
// the worker with the Ctrl state of the click; the timers window's button makes a timer
// run out.
#include "DeskTestSupport.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using test::waitFor;
using test::waitForWorkerState;
using test::whilePaused;

class DeskTimetableSideTest : public test::DemoFolderTest {
protected:
    automation::TimetableRunner &runner() { return desk->core().timetable().runner(); }
};

TEST_F(DeskTimetableSideTest, RunnablePanelAndTimersWindow)
{
    makeDesk();
    ASSERT_TRUE(desk->start());
    EXPECT_TRUE(whilePaused(*desk, [&] { return runner().runnable[1]; }));
    desk->actions().action(61)->setChecked(true);
    desk->HandleMenuCommand(61);
    auto *panel = desk->timetable().runnablePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(desk->actions().action(61)->isChecked());
    panel->box(1)->setChecked(false);
    panel->applyButton()->click();
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return !runner().runnable[1]; }, 30000));
    EXPECT_EQ(desk->core().deskPrefs().runnableSequence[1], 0);
    desk->HandleMenuCommand(61);   // the toggle closes it
    EXPECT_TRUE(waitFor([&] { return desk->timetable().runnablePanel() == nullptr; }, 30000));
    EXPECT_FALSE(desk->actions().action(61)->isChecked());

    desk->HandleMenuCommand(73);
    ASSERT_NE(desk->timetable().timersWindow(), nullptr);
    EXPECT_EQ(desk->timetable().timersWindow()->button(17)->text(), QStringLiteral("017"));
}

} // namespace
} // namespace opsdesk
