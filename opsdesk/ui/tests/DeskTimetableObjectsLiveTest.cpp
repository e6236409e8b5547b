// The demo timetable's object lines through the simulated command station: route 4 with
// its turnout and signal, turnout 3 diverging with its feedback awaited and then straight;
// the station sees every bit the desk writes.
#include "DeskTestSupport.h"

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using test::waitFor;
using test::waitForWorkerState;
using test::whilePaused;

class DeskTimetableObjectsLiveTest : public test::SimulatorDeskTest {
protected:
    automation::TimetableRunner &runner() { return desk->core().timetable().runner(); }
    // A sequence's program counter, read with the worker paused.
    int pc(int s)
    {
        return whilePaused(*desk, [&] { return runner().model().sequences[size_t(s)].programCounter; });
    }
    int image(int line, int address) { return desk->core().link().image().get(line, address); }
    int simValue(int bus, int address) { return common::ui::test::simulatorValue(sim, bus, address); }
};

// Turnout 3 is bus line 1, address 12, bit 3 with its feedback at 1:13.3; route 4 sets it
// diverging and signal Sh at 1:21.
TEST_F(DeskTimetableObjectsLiveTest, DemoTimetableSetsItsRouteAndSwitchesTurnout3)
{
    startSimulator({QStringLiteral("--feedback"), QStringLiteral("1:12:3=!1:13:3@100")});
    makeDesk();
    ASSERT_TRUE(desk->start());
    desk->actions().action(63)->setChecked(true);
    desk->HandleMenuCommand(63);   // the operation log window, for the failure messages
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().link().portState(1).state == buslink::PortAnswering; }, 30000));
    ASSERT_EQ(simValue(1, 12) & 0x04, 0);
    // Sequence 1 starts at its route request.
    desk->core().post(WorkerCommand{cmd::TimetableCounter, 8, 1});
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) == 8; }, 30000));
    desk->actions().action(7)->setChecked(true);
    desk->HandleMenuCommand(7);

    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[4].state == 6; }, 30000)) << logWindowLines();
    EXPECT_TRUE(waitFor([&] { return (simValue(1, 12) & 0x04) != 0; }, 30000)) << logWindowLines();
    for (int address : {12, 21})
        EXPECT_TRUE(waitFor([&] { return simValue(1, address) == image(1, address); }, 30000)) << address;

    // Line 10 releases route 4; WR with "T" and then WG wait on their lines for the release of
    // the loco's own route instead of being refused, and then switch turnout 3: diverging (the
    // feedback arrives within 2 s) and back to straight. Nothing is refused.
    // (Past line 12 the sequence runs on to its end and starts again at line 1.)
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) >= 13 || pc(1) < 8; }, 30000)) << logWindowLines();
    EXPECT_TRUE(waitFor([&] { return (simValue(1, 12) & 0x04) == 0; }, 30000)) << logWindowLines();
    // The feedback (inverted) reports the turnout straight.
    EXPECT_TRUE(waitFor([&] { return (simValue(1, 13) & 0x04) != 0; }, 30000));
    EXPECT_EQ(logWindowLines().find("gesperrt"), std::string::npos) << logWindowLines();
    for (int address : {12, 13, 21})
        EXPECT_TRUE(waitFor([&] { return simValue(1, address) == image(1, address); }, 30000)) << address;
    // The free block lets the loco on: LED 1 (1:32.1) comes on in the station.
    EXPECT_TRUE(waitFor([&] { return (simValue(1, 32) & 0x01) != 0; }, 30000)) << logWindowLines();
}

} // namespace
} // namespace opsdesk
