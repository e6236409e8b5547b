// busconf against sxsim on a pseudo-terminal, as the user meets it.
#include "BusconfTexts.h"
#include "BusconfUiRig.h"

#include <QLabel>

using namespace busconf::ui;
using namespace busconf::ui::test;

TEST(BusconfSimulator, PollingInterfaceOnTheSecondLineOfItsPort)
{
    SimulatorRig both;
    Sxsim &sim = both.sim;
    BusconfUiRig &rig = both.rig;
    ASSERT_TRUE(sim.start(1, rig.dir.file("sim")));
    rig.dir.write("QX_PREF_Alle_V3.pref", generalPrefs(2, 5, rig.dir.file("sim"), {1, 2}));
    rig.dir.write("QX_PREF_busconf_V3.pref", "[Bus]\r\nBus = 2\r\n");
    rig.start(false);
    auto &core = rig.program->core();
    ASSERT_EQ(core.currentLine(), 2);
    EXPECT_TRUE(waitFor([&] {
        return rig.program->window()->statusField(0)->text() == rig.text(text::PortAnswering);
    }));
    sim.say(QStringLiteral("write 0 40 66"));
    EXPECT_TRUE(waitFor([&] { return core.link().image().get(2, 40) == 66; }));
    EXPECT_EQ(core.link().image().get(1, 40), 0);
    // The other direction: the queued write must reach the simulator's bus 0.
    core.queueModuleWrite(busconf::ModuleWriteAddress, 0, 27);
    EXPECT_TRUE(waitFor([&] { return sim.value(0, 0) == 27; }));
}
