// The route field's release with Ctrl, the object protocol's long rows and where a second
// throttle opens, typed and clicked through the X server into the shown, focused windows.
#include "DeskTestSupport.h"

#include "DeskMonitorsUi.h"
#include "ObjectProtocolWindow.h"
#include "ThrottleWindow.h"

#include "common/ui/RealInput.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace opsdesk {
namespace {

using common::ui::test::clickAt;
using common::ui::test::pressKeys;
using common::ui::test::settle;
using common::ui::test::showFocused;
using common::ui::test::xdotool;
using test::waitFor;
using test::waitForWorkerState;
using test::whilePaused;

class DeskRouteFieldXcbTest : public test::ThrottleDeskTest {
protected:
    void SetUp() override
    {
        ThrottleDeskTest::SetUp();
        startDesk();
        if (HasFatalFailure())
            return;
        main = desk->mainWindow();
        desk->actions().action(63)->setChecked(true);
        desk->HandleMenuCommand(63);   // the operation log window: the refusals show there
        ASSERT_TRUE(showFocused(*main));
    }
    int routeState(int route)
    {
        return whilePaused(*desk, [&] { return int(desk->core().layout().routes[size_t(route)].state); });
    }
    // The route set for a loco, as the timetable's request sets it.
    void setForLoco(int route)
    {
        ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[size_t(route)].state == 0; }))
            << routeState(route);
        WorkerCommand c{cmd::RequestRoute, route, 1, 0, 1};
        c.s1 = "E 94";
        desk->core().post(c);
        ASSERT_TRUE(waitForWorkerState(*desk, [&] {
            return desk->core().layout().routes[size_t(route)].state == buslink::RouteSetTimetable;
        })) << routeState(route) << "\n" << logWindowLines();
    }
    size_t refusals()
    {
        const std::string refusal = desk->core().texts().uiText(327);
        const std::string lines = logWindowLines();
        size_t count = 0;
        for (size_t at = lines.find(refusal); at != std::string::npos; at = lines.find(refusal, at + 1))
            ++count;
        return count;
    }
    DeskMainWindow *main = nullptr;
};

// A route set for a loco is released by hand only with Ctrl held, on every way the desk
// releases: F6, a click on the release button and Return in the route field. Without Ctrl
// each is refused and says why.
TEST_F(DeskRouteFieldXcbTest, CtrlReleasesALocosRouteOnEveryPath)
{
    QComboBox *field = main->routeField();
    ASSERT_NE(field, nullptr);
    QWidget *releaseButton = main->toolbar()->widgetForAction(desk->actions().action(80));
    ASSERT_NE(releaseButton, nullptr);
    struct Case {
        const char *name;
        std::function<bool(bool ctrl)> release;
    };
    auto withCtrl = [](bool ctrl, const std::function<bool()> &act) {
        if (!ctrl)
            return act();
        const bool done = xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")}) && act();
        return xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}) && done && settle();
    };
    const Case cases[] = {
        {"F6", [&](bool ctrl) { return pressKeys(ctrl ? QStringLiteral("ctrl+F6") : QStringLiteral("F6")) && settle(); }},
        {"release button", [&](bool ctrl) { return withCtrl(ctrl, [&] { return clickAt(releaseButton) && settle(); }); }},
        {"Return in the field", [&](bool ctrl) {
             return clickAt(field->lineEdit()) && waitFor([&] { return field->lineEdit()->hasFocus(); })
                 && pressKeys(ctrl ? QStringLiteral("ctrl+Return") : QStringLiteral("Return")) && settle();
         }},
    };
    field->setEditText(QStringLiteral("001"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setForLoco(1);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showFocused(*main));
        const size_t before = refusals();
        ASSERT_TRUE(c.release(false));
        EXPECT_TRUE(waitFor([&] { return refusals() > before; })) << logWindowLines();
        EXPECT_EQ(routeState(1), buslink::RouteSetTimetable);
        ASSERT_TRUE(showFocused(*main));
        ASSERT_TRUE(c.release(true));
        EXPECT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[1].state == 0; }))
            << routeState(1) << "\n" << logWindowLines();
    }
}

// The desk's help page names Ctrl for the release of a loco's route, in each language.
TEST_F(DeskRouteFieldXcbTest, TheHelpPageNamesCtrlForTheRelease)
{
    const struct {
        const char *page, *words;
    } pages[] = {{"opsdeskV3.html", "Strg+F6"}, {"opsdeskV3_EN.html", "Ctrl+F6"},
                 {"opsdeskV3_IT.html", "Ctrl+F6"}, {"opsdeskV3_FR.html", "Ctrl+F6"}};
    for (const auto &p : pages) {
        QFile page(QStringLiteral(KV_RESOURCE_DIR "/Help/") + QLatin1String(p.page));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << p.page;
        EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(QString::fromUtf8(p.words))) << p.page;
    }
}

// The object protocol's rows are read up to their end: the list scrolls sideways as far as the
// longest row, and the window can be made larger with the list following it.
TEST_F(DeskRouteFieldXcbTest, TheObjectProtocolShowsWholeRows)
{
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+o")) && settle());
    ObjectProtocolWindow *protocol = nullptr;
    ASSERT_TRUE(waitFor([&] { return (protocol = desk->monitors().objectProtocol()) && protocol->isVisible(); }));
    QListWidget *list = protocol->list();
    const std::string outcome = "cannot be requested, state: is set (loco)";
    desk->core().monitors().objectProtocol().logEvent(
        "Route 001 activate" + std::string(55, ' ') + "short");
    desk->core().monitors().objectProtocol().logEvent(
        "Route 001 activate" + std::string(55, ' ') + outcome);
    ASSERT_TRUE(waitFor([&] { return list->count() >= 2; }));
    QListWidgetItem *row = list->item(0);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->text().endsWith(QString::fromStdString(outcome)));
    const int textWidth = list->fontMetrics().horizontalAdvance(row->text());
    ASSERT_GT(textWidth, list->viewport()->width()) << "the row is longer than the list";
    EXPECT_GE(list->visualItemRect(row).width(), textWidth) << "the row is not cut to another's width";
    EXPECT_TRUE(waitFor([&] { return list->horizontalScrollBar()->maximum() > 0; }));
    EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), textWidth);
    EXPECT_LT(protocol->minimumWidth(), protocol->maximumWidth());
    protocol->resize(1200, 500);
    EXPECT_TRUE(waitFor([&] { return list->width() > 1100; })) << list->width();
}

// The second throttle opens beside the first, not over it, and on the screen, even where both
// remember the same place.
TEST_F(DeskRouteFieldXcbTest, TheSecondThrottleOpensBesideTheFirst)
{
    desk->core().deskPrefs().throttle[1].x = 0;
    desk->core().deskPrefs().throttle[1].y = 300;
    desk->core().deskPrefs().throttle[2].x = 0;
    desk->core().deskPrefs().throttle[2].y = 300;
    desk->HandleMenuCommand(6);
    desk->HandleMenuCommand(6);
    ThrottleWindow *first = desk->throttles().window(1);
    ThrottleWindow *second = desk->throttles().window(2);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(waitFor([&] { return first->isVisible() && second->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return !first->frameGeometry().intersects(second->frameGeometry()); }))
        << first->frameGeometry().x() << "," << first->frameGeometry().y() << " / " << second->frameGeometry().x()
        << "," << second->frameGeometry().y();
    const QRect screen = main->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(second->frameGeometry())) << second->frameGeometry().x() << "," << second->frameGeometry().y();
}

} // namespace
} // namespace opsdesk
