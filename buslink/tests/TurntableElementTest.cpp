// A route's turntable element drives the demo's turntable through its "go" button; a
// turntable that cannot be driven (address dropped by the reader, not on the diagram) is left
// alone, since its command would go to the loco byte at address 0.
#include "RouteTestRig.h"

#include <gtest/gtest.h>

using namespace buslink;
using namespace buslink::test;

TEST(TurntableElement, DrivesOnlyAUsableTurntable)
{
    struct Case {
        const char *what;
        int address, x;
        bool driven;
    };
    for (const Case &c : {Case{"the demo's turntable", 40, 250, true}, Case{"address dropped", 0, 250, false},
                          Case{"not on the diagram", 40, 0, false}}) {
        SCOPED_TRACE(c.what);
        RouteRig rig;
        diagram::Turntable &t = rig.layout.turntables[1];
        ASSERT_EQ(t.address, 40);
        t.address = int8_t(c.address);
        t.x = c.x;
        t.targetPosition = 3;
        RouteStepTexts texts;
        rig.runner.RunRouteElement(RouteSet::Activation, 5, diagram::KindTurntable, 1, "07", "FS005", texts);
        EXPECT_EQ(rig.host.turntableInputs, c.driven ? std::vector<std::string>{"513"} : std::vector<std::string>{});
        EXPECT_EQ(t.targetPosition, c.driven ? 7 : 3);
    }
}
