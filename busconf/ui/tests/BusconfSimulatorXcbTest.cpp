// busconf against sxsim on a pseudo-terminal, as the user meets it, with the clicks on its
// windows delivered by the X server.
#include "BusconfTexts.h"
#include "BusconfUiRig.h"

#include "common/ui/RealInput.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace busconf::ui;
using namespace busconf::ui::test;
namespace input = common::ui::test;

TEST(BusconfSimulator, StationAnswersAndTheManualWindowSetsAndClearsABit)
{
    SimulatorRig both;
    Sxsim &sim = both.sim;
    BusconfUiRig &rig = both.rig;
    ASSERT_TRUE(sim.start(5, rig.dir.file("sim")));
    rig.dir.write("QX_PREF_Alle_V3.pref", generalPrefs(1, 6, rig.dir.file("sim"), {0, 1}));
    rig.start(false);
    BusconfWindow *w = rig.program->window();
    ASSERT_TRUE(input::showFocused(*w));
    EXPECT_TRUE(waitFor([&] { return w->statusField(0)->text() == rig.text(text::PortAnswering); }));
    EXPECT_TRUE(waitFor([&] { return w->statusField(1)->text() == rig.text(text::PowerOff); }));
    EXPECT_EQ(w->statusField(2)->text(), rig.text(text::ModeOff));

    sim.say(QStringLiteral("power on"));
    EXPECT_TRUE(waitFor([&] { return w->statusField(1)->text() == rig.text(text::PowerOn); }));
    ASSERT_TRUE(input::clickAt(w->statusField(1)));   // switches the power off
    EXPECT_TRUE(waitFor([&] { return sim.say(QStringLiteral("power")) == QStringLiteral("power off"); }));

    w->manualWindowAction->trigger();
    StellerWindow *s = rig.program->stellerWindow();
    ASSERT_NE(s, nullptr);
    s->addressChoice(1)->setCurrentIndex(s->addressChoice(1)->findText(QStringLiteral("20")));
    s->followBox(1)->click();
    s->bitButton(1, 0)->click();
    EXPECT_TRUE(waitFor([&] { return sim.value(0, 20) == 1; }));
    // The row shows the byte as the station reports it back.
    EXPECT_TRUE(waitFor([&] { return rig.program->core().link().image().get(0, 20) == 1; }));
    EXPECT_TRUE(waitFor([&] { return s->bitButton(1, 0)->isChecked(); }));
    common::ui::test::waitFor([] { return false; }, 50);   // the mirror's queued updates are in
    s->bitButton(1, 0)->click();
    EXPECT_TRUE(waitFor([&] { return sim.value(0, 20) == 0; }));
    // A byte changed on the layout shows in the following row.
    sim.say(QStringLiteral("write 0 20 130"));
    EXPECT_TRUE(waitFor([&] { return s->bitButton(1, 7)->isChecked() && s->bitButton(1, 1)->isChecked(); }));
    EXPECT_FALSE(s->bitButton(1, 0)->isChecked());
}
