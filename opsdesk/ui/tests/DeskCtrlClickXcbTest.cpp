// Ctrl held with a click or key that opens one of the desk's windows brings it up in the
// middle of the screen, even when Ctrl is let go at once: the desk takes Ctrl from the click or
// key, which the X server has already seen released by the time the desk handles it.
#include "DeskTestSupport.h"

#include "common/ui/RealInput.h"
#include "common/ui/WindowPlacement.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace opsdesk {
namespace {

using common::ui::test::clickAt;
using common::ui::test::clickHolding;
using common::ui::test::pressKeys;
using common::ui::test::settle;
using common::ui::test::showFocused;
using test::waitFor;

class DeskCtrlClickXcbTest : public test::StartedDeskTest {
protected:
    void SetUp() override
    {
        StartedDeskTest::SetUp();
        ASSERT_TRUE(showFocused(*window));
    }
    // The toolbar button of a command.
    QWidget *button(int id)
    {
        for (QToolBar *bar : window->findChildren<QToolBar *>())
            if (QWidget *w = bar->widgetForAction(desk->actions().action(id)); w && w->isVisible())
                return w;
        return nullptr;
    }
    // The shown windows of the program, pop-ups and tool tips left out.
    static QSet<QWidget *> shownWindows()
    {
        QSet<QWidget *> shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup)
                shown.insert(w);
        return shown;
    }
    // Does what opens a window and returns the window that came up; null when none did.
    QWidget *opening(const std::function<bool()> &act)
    {
        const QSet<QWidget *> before = shownWindows();
        if (!act() || !settle())
            return nullptr;
        QWidget *opened = nullptr;
        waitFor([&] {
            for (QWidget *w : shownWindows())
                if (!before.contains(w))
                    opened = w;
            return opened != nullptr;
        }, 10000);
        return opened;
    }
    // Whether the window stands in the middle of the screen.
    static bool centred(const QWidget *w)
    {
        const common::ScreenRect screen = common::ui::primaryScreenRect();
        const QPoint middle(screen.x + screen.width / 2, screen.y + screen.height / 2);
        return (w->geometry().center() - middle).manhattanLength() <= 6;
    }
};

// Every command that opens a window centred when Ctrl is held, by its toolbar button, its menu
// item or its key. Each window is first opened plainly, moved to the corner and closed, so that
// its remembered place is not the middle.
TEST_F(DeskCtrlClickXcbTest, CtrlLetGoAtOnceStillCentresTheWindow)
{
    auto byButton = [this](int id) {
        return [this, id] { return clickHolding(QStringLiteral("ctrl"), button(id)); };
    };
    // The menu item: its menu opened by a plain click on the menu bar, the item clicked with Ctrl.
    auto byMenuItem = [this](int id) {
        return [this, id] {
            QAction *item = desk->actions().action(id);
            for (QAction *title : window->menuBar()->actions()) {
                QMenu *menu = title->menu();
                if (!menu || !menu->actions().contains(item))
                    continue;
                if (!clickAt(window->menuBar(), window->menuBar()->actionGeometry(title).center()) ||
                    !waitFor([menu] { return menu->isVisible(); }, 10000))
                    return false;
                return clickHolding(QStringLiteral("ctrl"), menu, menu->actionGeometry(item).center());
            }
            ADD_FAILURE() << "no menu holds item " << id;
            return false;
        };
    };
    struct Case {
        const char *name;
        int id;   // the command, whose toolbar button opens and closes the window plainly
        std::function<bool()> withCtrl;
    };
    const Case cases[] = {
        {"address usage button", 59, byButton(59)},
        {"route trace button", 60, byButton(60)},
        {"client window button", 62, byButton(62)},
        {"block request button", 75, byButton(75)},
        {"log window button", 63, byButton(63)},
        {"log window menu item", 63, byMenuItem(63)},
        {"traction button", 66, byButton(66)},
        {"bus log button", 64, byButton(64)},
        {"bus log key Ctrl+X", 64, [] { return pressKeys(QStringLiteral("ctrl+x")); }},
        {"bus monitor button", 65, byButton(65)},
        {"settings button", 27, byButton(27)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(button(c.id), nullptr);
        QWidget *plain = opening([&] { return clickAt(button(c.id)); });
        ASSERT_NE(plain, nullptr);
        plain->move(5, 5);
        ASSERT_TRUE(waitFor([&] { return plain->pos() == QPoint(5, 5); }, 10000));
        // Closed by its command (the window may cover the toolbar now).
        desk->actions().action(c.id)->trigger();
        ASSERT_TRUE(waitFor([&] { return !shownWindows().contains(plain); }, 10000));
        ASSERT_TRUE(showFocused(*window));

        QWidget *withCtrl = opening(c.withCtrl);
        ASSERT_NE(withCtrl, nullptr);
        EXPECT_TRUE(waitFor([&] { return centred(withCtrl); }, 3000))
            << withCtrl->x() << "," << withCtrl->y() << " " << withCtrl->width() << "x" << withCtrl->height();
        desk->actions().action(c.id)->trigger();
        ASSERT_TRUE(waitFor([&] { return !shownWindows().contains(withCtrl); }, 10000));
        ASSERT_TRUE(showFocused(*window));
    }
}

} // namespace
} // namespace opsdesk
