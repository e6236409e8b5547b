// The demo timetable drives locos through the simulated command station: the SX1 loco ramps
// byte by byte, the DCC loco's slot takes its speeds, and an automatic run starts when its
// route is set and brakes when the target block reports occupancy.
#include "DeskTestSupport.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

namespace opsdesk {
namespace {

using test::waitFor;
using test::waitForWorkerState;
using test::whilePaused;

class DeskLocoControlTest : public test::SimulatorDeskTest {
protected:
    automation::TimetableRunner &runner() { return desk->core().timetable().runner(); }
    int image(int line, int address) { return desk->core().link().image().get(line, address); }
    // The operation log window's lines, newest first.
    std::string logLines() { return logWindowLines(); }
    // The simulator's own value of a byte: its answer "bus B address A value V" to "get".
    int simValue(int bus, int address)
    {
        sim.readAll();
        sim.write(QStringLiteral("get %1 %2\n").arg(bus).arg(address).toUtf8());
        const QByteArray head = QStringLiteral("bus %1 address %2 value ").arg(bus).arg(address).toUtf8();
        QByteArray reply;
        int value = -1;
        waitFor([&] {
            reply += sim.readAll();
            QList<QByteArray> lines = reply.split('\n');
            lines.removeLast();   // not ended yet
            for (const QByteArray &line : lines)
                if (line.trimmed().startsWith(head))
                    value = line.trimmed().mid(head.size()).toInt();
            return value >= 0;
        }, 2000);
        return value;
    }
};

TEST_F(DeskLocoControlTest, DemoTimetableDrivesItsLocos)
{
    startSimulator({});
    makeDesk();
    ASSERT_TRUE(desk->start());
    ASSERT_TRUE(whilePaused(*desk, [&] { return runner().loaded(); }));
    desk->actions().action(63)->setChecked(true);
    desk->HandleMenuCommand(63);   // the operation log window, for the failure messages
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().link().portState(1).state == buslink::PortAnswering; }, 30000));
    desk->actions().action(7)->setChecked(true);
    desk->HandleMenuCommand(7);
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return runner().running(); }, 30000));

    // Sequence 2 logs its DCC loco on and ramps it to step 20: the slot shows 21 (step 1 is
    // the emergency halt of a DCC decoder).
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return runner().model().sequences[2].slot <= 31; }, 30000));
    const int slot = whilePaused(*desk, [&] { return runner().model().sequences[2].slot; });
    EXPECT_TRUE(waitForWorkerState(*desk, [&] {
        const auto &table = desk->core().link().currentSlotTable(slot / 16);
        return (table[size_t(buslink::slotByte(3, slot % 16))] & 0x7F) == 21;
    }, 30000));

    // Sequence 1 waits for contact 90.1, then puts its light on and ramps the SX1 loco at
    // address 37 up to step 10, one step every 126 ms. A busy machine may hide single steps
    // from this poll, so the steps seen must rise, never fall or pass 10.
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return runner().model().sequences[1].programCounter == 3; }, 30000));
    sim.write("set 1 90 1 1\n");
    std::vector<int> steps;
    waitFor([&] {
        const int step = image(0, 37) & 0x1F;
        if (steps.empty() || steps.back() != step)
            steps.push_back(step);
        return step == 10;
    }, 30000);
    EXPECT_EQ(steps.back(), 10);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_GT(steps[i], steps[i - 1]);
    EXPECT_TRUE(waitFor([&] { return simValue(0, 37) == 0x4A; }, 30000));

    // Sequence 2's automatic run of E 94 (address 12) over route 1 to block 1 (1:10.1).
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[1].state == 6; }, 30000)) << logLines();
    ASSERT_TRUE(waitFor([&] { return (image(0, 12) & 0x1F) >= 2; }, 30000)) << logLines();
    sim.write("set 1 10 1 1\n");
    EXPECT_TRUE(waitFor([&] { return (image(0, 12) & 0x1F) == 0; }, 30000));
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[1].state == 0; }, 30000));
    EXPECT_TRUE(waitFor([&] { return simValue(0, 12) == 0; }, 30000));
}

} // namespace
} // namespace opsdesk

namespace opsdesk {
namespace {

TEST_F(DeskLocoControlTest, DemoTimetableSetsItsRouteAndWaitsForItsBlock)
{
    startSimulator({});
    makeDesk();
    ASSERT_TRUE(desk->start());
    desk->actions().action(63)->setChecked(true);
    desk->HandleMenuCommand(63);   // the operation log window, for the failure messages
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().link().portState(1).state == buslink::PortAnswering; }, 30000));
    // The simulator holds block 9 (1:11.1) occupied; sequence 1 starts at its route request.
    sim.write("set 1 11 1 1\n");
    desk->core().post(WorkerCommand{cmd::TimetableCounter, 8, 1});
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return runner().model().sequences[1].programCounter == 8; }, 30000));
    // Sequence 1 alone: sequence 2's automatic run would race it for block 9, and which one
    // gets there first depends on the machine's speed.
    desk->core().post(WorkerCommand{cmd::RunnableSequences, 1 << 1});
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return !runner().runnable[2]; }, 30000));
    desk->actions().action(7)->setChecked(true);
    desk->HandleMenuCommand(7);
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return runner().running(); }, 30000));

    // Route 4 is set for the loco, and released three seconds later.
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[4].state == 6; }, 30000)) << logLines();
    EXPECT_EQ(whilePaused(*desk, [&] { return desk->core().layout().routes[4].requester; }), "BR 218");
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[4].state != 6; }, 30000)) << logLines();
    // The turnout lines run, and the block request stands on its line. The release of route 4
    // frees W3 for the loco's next lines: they wait for it instead of being refused and passed
    // over, so the log has no refusal.
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return runner().model().sequences[1].programCounter >= 13; }, 30000)) << logLines();
    EXPECT_EQ(logLines().find("gesperrt"), std::string::npos) << logLines();
    // The block request waits while the block is occupied, and goes on once it is free: the
    // next line puts LED 1 (1:32.1) on.
    ASSERT_TRUE(waitFor([&] { return logLines().find("Block9 ist nicht frei - Lok BR 218") != std::string::npos; },
                        30000))
        << logLines();
    EXPECT_EQ(whilePaused(*desk, [&] { return runner().model().sequences[1].programCounter; }), 13);
    EXPECT_EQ(simValue(1, 32) & 0x01, 0);
    sim.write("set 1 11 1 0\n");
    EXPECT_TRUE(waitFor([&] { return (simValue(1, 32) & 0x01) != 0; }, 30000)) << logLines();
}

} // namespace
} // namespace opsdesk

namespace opsdesk {
namespace {

// A demo evening: the desk with the simulator and the demo train runs the demo timetable for
// three cycles of its shuttle (sequence 1, counter 1) with automatic signals on, the contact
// the shuttle waits for given each cycle. Before them, route 5 is asked by hand while E 94's
// automatic run holds route 1, which must keep route 1 for E 94 until its run ends. The
// operation log has no refusal the model does not
// expect: the routes its sequences request are set unless the train stands in their way, the
// turnout lines after a release wait for it, and the automatic signals refuse nothing. The timetable's own waits take most of a
// minute, so the run is left to the optimized build.
TEST_F(DeskLocoControlTest, DemoEveningRunsThreeCyclesWithoutAnUnexplainedRefusal)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "three timetable cycles take about a minute of the timetable's own waits: run in the optimized build";
#endif
    startSimulator({QStringLiteral("--feedback"), QStringLiteral("1:12:3=!1:13:3"), QStringLiteral("--script"),
                    QString::fromStdString((folder / "Demo_Zug.sxs").string())});
    makeDesk();
    ASSERT_TRUE(desk->start());
    ASSERT_TRUE(whilePaused(*desk, [&] { return runner().loaded(); }));
    desk->actions().action(63)->setChecked(true);
    desk->HandleMenuCommand(63);   // the operation log window
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().link().portState(1).state == buslink::PortAnswering; }, 30000));
    desk->core().post(WorkerCommand{cmd::AutomaticSignals, 1});
    desk->actions().action(7)->setChecked(true);
    desk->HandleMenuCommand(7);
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return runner().running(); }, 30000));
    const int start = whilePaused(*desk, [&] { return runner().counter(1); });

    // Sequence 2's automatic run of E 94 over route 1 (blocks 3 and 1, turnout 1, signal 4) to
    // block 1. The demo train occupies block 3 or 1 for about ten seconds of its forty-second
    // round, and E 94's line is refused then, so it is run at a moment the train is in blocks 4
    // to 7, far from both: the operator sets sequence 2 onto the line from the sequence monitor.
    const auto &layout = desk->core().layout();
    struct Holds {
        int state = 0;
        std::string requester, block3, block1, turnout1, signal4;
        bool letGo = false;
    };
    auto holds = [&] {
        return whilePaused(*desk, [&] {
            return Holds{layout.routes[1].state,        layout.routes[1].requester,   layout.blocks[3].requestLoco,
                         layout.blocks[1].requestLoco,  layout.turnouts[1].requestLoco, layout.signals[4].requestLoco,
                         !layout.routes[1].letGo.empty()};
        });
    };
    auto e94HoldsRoute1 = [&] {
        return layout.routes[1].state == buslink::RouteSetTimetable && layout.routes[1].requester == "E 94";
    };
    ASSERT_TRUE(waitFor([&] {
        const int blocks = image(1, 10);
        return (blocks & 0x05) == 0 && (blocks & 0x78) != 0;
    }, 60000)) << "the demo train never left blocks 1 and 3";
    // Unless E 94's own line has just asked for route 1 with the train away.
    if (whilePaused(*desk, [&] { return layout.routes[1].state == buslink::RouteIdle; }))
        desk->core().post(WorkerCommand{cmd::TimetableCounter, 6, 2});
    ASSERT_TRUE(waitForWorkerState(*desk, e94HoldsRoute1, 10000)) << logLines();
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return runner().model().sequences[2].programCounter != 6; }, 10000));

    // Route 5 calls route 1 and releases it in its deactivation set. Asked by hand while E 94's
    // run holds route 1, its call is refused and it is taken back: route 1 keeps its blocks,
    // turnout and signal for E 94.
    desk->core().post(WorkerCommand{cmd::RequestRoute, 5, 1});
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return layout.routes[5].state != buslink::RouteIdle; }, 10000));
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return layout.routes[5].state == buslink::RouteIdle; }, 30000))
        << logLines();
    const Holds kept = holds();
    EXPECT_EQ(kept.state, buslink::RouteSetTimetable) << logLines();
    EXPECT_FALSE(kept.letGo);
    EXPECT_EQ(kept.requester, "E 94");
    EXPECT_EQ(kept.block3, "E 94");
    EXPECT_EQ(kept.block1, "E 94");
    EXPECT_EQ(kept.turnout1, "E 94");
    EXPECT_EQ(kept.signal4, "E 94");
    EXPECT_NE(logLines().find("Fahrstrasse 001 wird nicht freigegeben von Fahrstrasse 005: angefordert für E 94"),
              std::string::npos)
        << logLines();

    // E 94 (address 12) reaches block 1: its run brakes and lets route 1 go, and nothing of the
    // route is left for E 94.
    ASSERT_TRUE(waitFor([&] { return (image(0, 12) & 0x1F) >= 2; }, 30000)) << logLines();
    sim.write("set 1 10 1 1\n");
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return layout.routes[1].state == buslink::RouteIdle; }, 30000))
        << logLines();
    const Holds released = holds();
    EXPECT_EQ(released.state, buslink::RouteIdle);
    EXPECT_NE(released.requester, "E 94");
    EXPECT_NE(released.block3, "E 94");
    EXPECT_NE(released.block1, "E 94");
    EXPECT_NE(released.turnout1, "E 94");
    EXPECT_NE(released.signal4, "E 94");
    EXPECT_TRUE(waitFor([&] { return (image(0, 12) & 0x1F) == 0; }, 30000));
    sim.write("set 1 10 1 0\n");

    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        // The shuttle waits for contact 90.1 on its line 3, and is let go.
        ASSERT_TRUE(waitForWorkerState(*desk, [&] { return runner().model().sequences[1].programCounter == 3; }, 60000))
            << logLines();
        sim.write("set 1 90 1 1\n");
        ASSERT_TRUE(waitForWorkerState(*desk, [&] { return runner().model().sequences[1].programCounter > 3; }, 30000));
        sim.write("set 1 90 1 0\n");
        ASSERT_TRUE(waitForWorkerState(*desk, [&] { return runner().counter(1) >= start + cycle; }, 90000))
            << logLines();
    }
    // The model: the demo train is the only cause a refusal may have, by occupying a block of
    // its round (1:10 bits 1 and 3..8, 1:11 bits 1..3: blocks 1, 3..11). A refusal for any other
    // cause (a route's or a loco's hold, a full write lane, a block off its round) is a fault.
    const std::set<int> round{1, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::regex occupied("(gesperrt: belegt ist Block (\\d+)$)|(nicht gestellt: Block (\\d+) belegt)");
    std::istringstream lines(logLines());
    int refusals = 0;
    bool callRefused = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("gesperrt") == std::string::npos && line.find("nicht gestellt") == std::string::npos
            && line.find("nicht geschaltet") == std::string::npos)
            continue;
        // Route 5 asked by hand above, its call of E 94's route 1 refused once: expected.
        if (line.find("Fahrstrasse 005") != std::string::npos)
            continue;
        if (!callRefused
            && line.find("Fahrstraße 001 nicht gestellt: nicht anforderbar, Zustand: ist gestellt (Lok)")
                   != std::string::npos) {
            callRefused = true;
            continue;
        }
        ++refusals;
        std::smatch m;
        const bool byTrain = std::regex_search(line, m, occupied)
            && round.count(std::stoi(m[2].matched ? m[2].str() : m[4].str())) > 0;
        EXPECT_TRUE(byTrain) << "a refusal the demo train does not explain: " << line;
    }
    EXPECT_TRUE(callRefused) << logLines();
    std::printf("demo evening: %d refusals, each for a block the demo train occupied\n", refusals);
}

} // namespace
} // namespace opsdesk
