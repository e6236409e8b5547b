// A quick user's Ctrl+click on the settings command: Ctrl is let go at once, before the editor
// handles the click. The dialog still comes up in the middle of the screen, not at its
// remembered place, as the editor takes Ctrl from the click.
#include "EditorFixture.h"

#include "common/ui/RealInput.h"
#include "common/ui/SettingsDialog.h"
#include "common/ui/WindowPlacement.h"

#include <QMenu>
#include <QMenuBar>

namespace editor_ctrl_click_xcb_test {

using namespace trackdraw;
using namespace trackdraw::test;
using namespace common::ui::test;

using CtrlClick = Editor;

TEST_F(CtrlClick, SettingsWithCtrlLetGoAtOnceCentreTheDialog)
{
    EditorController &e = start();
    ASSERT_TRUE(showFocused(*e.window()));
    QAction *item = e.actions().action(CmdSettings);
    QMenu *menu = nullptr;
    QAction *title = nullptr;
    for (QAction *t : e.window()->menuBar()->actions())
        if (t->menu() && t->menu()->actions().contains(item))
            menu = t->menu(), title = t;
    ASSERT_NE(menu, nullptr);
    // The menu opened by a plain click on its title, the item clicked with Ctrl or without.
    const auto choose = [&](bool ctrl) {
        QMenuBar *bar = e.window()->menuBar();
        if (!clickAt(bar, bar->actionGeometry(title).center()) || !waitFor([&] { return menu->isVisible(); }))
            return false;
        const QPoint at = menu->actionGeometry(item).center();
        return (ctrl ? clickHolding(QStringLiteral("ctrl"), menu, at) : clickAt(menu, at)) && settle();
    };
    common::ui::SettingsWindow &settings = e.settingsWindow();
    // Opened plainly and closed in the corner: that is its remembered place.
    ASSERT_TRUE(choose(false));
    ASSERT_TRUE(waitFor([&] { return settings.isOpen() && settings.dialog()->isVisible(); }));
    settings.dialog()->move(5, 5);
    ASSERT_TRUE(waitFor([&] { return settings.dialog()->pos() == QPoint(5, 5); }));
    settings.close();
    ASSERT_TRUE(waitFor([&] { return !settings.isOpen(); }));
    ASSERT_TRUE(showFocused(*e.window()));

    ASSERT_TRUE(choose(true));
    ASSERT_TRUE(waitFor([&] { return settings.isOpen() && settings.dialog()->isVisible(); }));
    const common::ScreenRect screen = common::ui::primaryScreenRect();
    const QPoint middle(screen.x + screen.width / 2, screen.y + screen.height / 2);
    const QWidget *dialog = settings.dialog();
    EXPECT_LE((dialog->geometry().center() - middle).manhattanLength(), 6)
        << dialog->x() << "," << dialog->y() << " " << dialog->width() << "x" << dialog->height();
    settings.close();
}

} // namespace editor_ctrl_click_xcb_test
