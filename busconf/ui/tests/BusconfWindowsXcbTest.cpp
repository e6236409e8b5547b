// Clicks on busconf's main window as the user's X server delivers them.
#include "buslinktest/LinkAccess.h"
#include "BusconfTexts.h"
#include "BusconfUiRig.h"

#include "common/ui/RealInput.h"
#include "common/ui/WindowPlacement.h"

#include <QLabel>
#include <QPushButton>

using namespace busconf;
using namespace busconf::ui;
using namespace busconf::ui::test;
namespace input = common::ui::test;

TEST(BusconfWindows, PowerFieldClickQueuesOneWriteOnlyWhilePowerIsOn)
{
    StoppedRig rig;
    ASSERT_TRUE(input::showFocused(*rig.program->window()));
    QLabel *field = rig.program->window()->statusField(1);
    // A click on the power field; on return the application has handled it.
    auto click = [field] {
        ASSERT_TRUE(input::clickAt(field));
        ASSERT_TRUE(input::settle());
    };
    rig.program->core().worker().runCycle();
    click();
    EXPECT_TRUE(rig.taken().empty());
    buslink::BusLinkTestAccess::image(rig.program->core().link().link()).set(0, 127, 0x80);
    rig.program->core().worker().runCycle();
    click();
    std::vector<ModuleWriteRequest> written;
    EXPECT_TRUE(input::waitFor([&] {
        for (const ModuleWriteRequest &r : rig.taken())
            written.push_back(r);
        return !written.empty();
    }));
    EXPECT_EQ(written, (std::vector<ModuleWriteRequest>{{2, 127, 0}}));
    EXPECT_TRUE(waitFor([&] { return rig.program->window()->statusField(1)->text() == rig.text(text::PowerOn); }));
}

// A quick user's Ctrl+click on the settings button: Ctrl is let go at once, before the program
// handles the click. The dialog still comes up in the middle of the screen, not at its
// remembered place, as Ctrl is taken from the click.
TEST(BusconfWindows, SettingsButtonWithCtrlLetGoAtOnceCentresTheDialog)
{
    BusconfUiRig rig;
    rig.realCtrl = true;
    rig.peer(1);
    rig.dir.write("QX_PREF_Alle_V3.pref", generalPrefs(1, 5, "/fake/com1", {0}));
    rig.start();
    ASSERT_TRUE(input::showFocused(*rig.program->window()));
    QPushButton *button = rig.program->window()->settingsButton();
    common::ui::SettingsWindow &settings = rig.program->settingsWindow();
    // Opened plainly and closed in the corner: that is its remembered place.
    ASSERT_TRUE(input::clickAt(button) && input::settle());
    ASSERT_TRUE(waitFor([&] { return settings.isOpen() && settings.dialog()->isVisible(); }));
    settings.dialog()->move(5, 5);
    ASSERT_TRUE(waitFor([&] { return settings.dialog()->pos() == QPoint(5, 5); }));
    settings.close();
    ASSERT_TRUE(waitFor([&] { return !settings.isOpen(); }));
    ASSERT_TRUE(input::showFocused(*rig.program->window()));

    ASSERT_TRUE(input::clickHolding(QStringLiteral("ctrl"), button) && input::settle());
    ASSERT_TRUE(waitFor([&] { return settings.isOpen() && settings.dialog()->isVisible(); }));
    const common::ScreenRect screen = common::ui::primaryScreenRect();
    const QPoint middle(screen.x + screen.width / 2, screen.y + screen.height / 2);
    const QWidget *dialog = settings.dialog();
    EXPECT_LE((dialog->geometry().center() - middle).manhattanLength(), 6)
        << dialog->x() << "," << dialog->y() << " " << dialog->width() << "x" << dialog->height();
    settings.close();
}
