// Clicks on busconf's main window as the user's X server delivers them.
#include "BusconfTexts.h"
#include "BusconfUiRig.h"

#include "common/ui/RealInput.h"

#include <QLabel>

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
    rig.program->core().link().link().image().set(0, 127, 0x80);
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
