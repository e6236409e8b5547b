// A route's turntable element drives the demo's turntable through its "go" button; a
// turntable that cannot be driven (address dropped by the reader, not on the diagram) is left
// alone, since its command would go to the loco byte at address 0.
#include "RouteTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// The demo's route 5 sends turntable 1 to position 5 as its last element. The route is set
// (an automatic run starts its loco then; a later element would run then) only once the
// turntable reports standing at that position; one that never does takes the route back
// after the wait, and the log names the turntable and the position.
TEST(TurntableElement, TheRouteGoesOnOnlyOnceTheTurntableStandsAtItsPosition)
{
    struct Case {
        const char *what;
        int answer; // the turntable's byte after turning; 0: none
    };
    for (const Case &c : {Case{"stands at 5", 0x45}, Case{"stands at 6", 0x46}, Case{"no answer", 0}}) {
        SCOPED_TRACE(c.what);
        RouteRig rig;
        const diagram::Turntable &t = rig.layout.turntables[1];
        ASSERT_EQ(rig.runner.RequestRouteActivation(5, 1, 0, "", 0), 1);
        ASSERT_TRUE(rig.cyclesUntil([&] { return !rig.host.turntableInputs.empty(); }));
        EXPECT_EQ(t.targetPosition, 5);
        // Turning (bits 7 and 6, position 5): seconds later the route is still being set.
        rig.fromBus(t.busLine, t.address, 0xC5);
        for (int i = 0; i < 300; ++i) {
            rig.routeCycle();
            rig.tick(10);
        }
        EXPECT_EQ(rig.state(5), RouteActivatingManual);
        if (c.answer != 0)
            rig.fromBus(t.busLine, t.address, c.answer);
        bool left = false;
        for (int i = 0; i < 3000 && !left; ++i) {
            rig.routeCycle();
            rig.tick(50);
            left = rig.state(5) != RouteActivatingManual;
        }
        ASSERT_TRUE(left);
        const bool standsThere = c.answer == 0x45;
        EXPECT_EQ(rig.state(5) == RouteSetManual, standsThere) << rig.state(5);
        const bool logged = std::any_of(rig.host.operationLog.begin(), rig.host.operationLog.end(),
                                        [](const std::string &l) { return l.find("<1291>") != std::string::npos; });
        EXPECT_EQ(logged, !standsThere);
    }
}

// A turntable still busy when the element runs (the query at start not yet answered) takes
// no command then: the route sends it once the turntable reports standing, and goes on once it
// stands at the route's position.
TEST(TurntableElement, ABusyTurntableGetsTheCommandOnceItStands)
{
    RouteRig rig;
    const diagram::Turntable &t = rig.layout.turntables[1];
    rig.fromBus(t.busLine, t.address, 0xF0);
    ASSERT_EQ(rig.runner.RequestRouteActivation(5, 1, 0, "", 0), 1);
    for (int i = 0; i < 300; ++i) {
        rig.routeCycle();
        rig.tick(10);
    }
    EXPECT_TRUE(rig.host.turntableInputs.empty());
    EXPECT_EQ(rig.state(5), RouteActivatingManual);
    rig.fromBus(t.busLine, t.address, 0x40);   // standing at 0
    ASSERT_TRUE(rig.cyclesUntil([&] { return !rig.host.turntableInputs.empty(); }));
    EXPECT_EQ(t.targetPosition, 5);
    EXPECT_EQ(rig.state(5), RouteActivatingManual);
    rig.turntableStands();
    EXPECT_TRUE(rig.setToState(5, RouteSetManual));
}

