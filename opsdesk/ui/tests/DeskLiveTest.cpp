// The desk against the simulated command station: sxsim answers on a pseudo-terminal that
// the demo's COM 1 points at.
#include "kvtest/HeldFields.h"
#include "DeskTestSupport.h"
#include "buslinktest/LinkAccess.h"

#include "diagram/ui/DiagramPainter.h"

#include "diagram/HitGrid.h"
#include "diagram/SignalBits.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QComboBox>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace opsdesk {
namespace {

namespace fs = std::filesystem;

using test::waitFor;
using test::waitForWorkerState;
using test::whilePaused;

class DeskLiveTest : public test::SimulatorDeskTest {
protected:
    void startDesk()
    {
        makeDesk();
        ASSERT_TRUE(desk->start());
    }

    // A control line to the simulator and its answer.
    QString ask(const QString &line) { return common::ui::test::simulatorSays(sim, line); }
    int simValue(int bus, int address) { return common::ui::test::simulatorValue(sim, bus, address); }

    void requestRoute(int route)
    {
        QComboBox *field = desk->mainWindow()->routeField();
        const int index = field->findData(route);
        ASSERT_GE(index, 0);
        field->setCurrentIndex(index);
        ASSERT_EQ(desk->routeOfField(), route);
        desk->HandleMenuCommand(78);
    }
    int routeState(int route)
    {
        return whilePaused(*desk, [&] { return int(desk->core().layout().routes[size_t(route)].state); });
    }
    diagram::Signal signal(int number)
    {
        return whilePaused(*desk, [&] { return desk->core().layout().signals[size_t(number)]; });
    }
    // What the signal shows with the byte `value` on its address.
    static int shownBy(const diagram::Signal &s, int value)
    {
        return diagram::signalShown(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, value));
    }
    // A pixel of one lamp of a signal's symbol.
    std::pair<int, int> signalLampPixel(int number, int lamp)
    {
        for (int cx = 0; cx < 300; ++cx)
            for (int cy = 0; cy < 300; ++cy) {
                const auto hit = desk->diagram().hitTest(cx * 5 + 2, cy * 5 + 2);
                if (hit.kind == diagram::HitSignal && hit.number == number && hit.part == lamp)
                    return {cx * 5 + 2, cy * 5 + 2};
            }
        return {-1, -1};
    }
    // Waits until every write the desk decided has reached the station for the byte.
    bool stationCaughtUp(int line, int address)
    {
        return waitForWorkerState(*desk, [&] { return desk->core().link().writeQueue().empty(); }, 30000)
            && waitFor([&] { return simValue(line, address) == desk->core().link().image().get(line, address); }, 30000);
    }
};

// Turnout W3 of the demo: bus line 1, address 12, bit 3, feedback at address 13.
TEST_F(DeskLiveTest, ClickedTurnoutReachesTheStationAndItsFeedbackComesBack)
{
    startSimulator({QStringLiteral("--feedback"), QStringLiteral("1:12:3=!1:13:3@100")});
    startDesk();
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    // The status bar shows the port's state with its picture.
    EXPECT_TRUE(waitFor([&] { return !desk->mainWindow()->portImage()->pixmap().isNull(); }, 30000));
    EXPECT_FALSE(desk->mainWindow()->statusField(3)->text().isEmpty());
    const int before = simValue(1, 12);
    ASSERT_GE(before, 0);
    auto [x, y] = pixelOf(diagram::HitTurnout, 3);
    ASSERT_GE(x, 0);
    desk->diagramClicked(x, y, Qt::LeftButton, Qt::NoModifier, false);
    EXPECT_TRUE(waitFor([&] { return ((simValue(1, 12) ^ before) & 0x04) != 0; }, 30000));
    // The feedback contact (set = straight) follows, the desk's image takes it and the
    // turnout shows the position it was switched to.
    EXPECT_TRUE(waitFor([&] { return (desk->core().link().image().get(1, 13) & 0x04) != (simValue(1, 12) & 0x04); }, 30000));
    EXPECT_TRUE(waitForWorkerState(*desk, [&] {
        const auto &turnout = desk->core().layout().turnouts[3];
        return turnout.shownPosition == turnout.commandedPosition;
    }, 30000));
}

TEST_F(DeskLiveTest, WithheldFeedbackIsReportedAsASwitchingFailure)
{
    startSimulator({QStringLiteral("--no-feedback")});
    startDesk();
    desk->actions().action(77)->setChecked(true);
    desk->HandleMenuCommand(77);
    auto [x, y] = pixelOf(diagram::HitTurnout, 3);
    ASSERT_GE(x, 0);
    desk->diagramClicked(x, y, Qt::LeftButton, Qt::NoModifier, false);
    QLabel *field = desk->mainWindow()->statusField(5);
    EXPECT_TRUE(waitFor([&] { return field->text().contains(QStringLiteral("SCHALTFEHLER")); }, 30000))
        << field->text().toStdString();
}

// An occupancy bit set on the bus reaches the block's state and its colour on the diagram.
TEST_F(DeskLiveTest, OccupancyFromTheBusColoursTheBlock)
{
    startSimulator({});
    startDesk();
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    int block = 0;
    diagram::Block blk;
    whilePaused(*desk, [&] {
        const auto &layout = desk->core().layout();
        for (int b = 1; b <= diagram::BlockCount && !block; ++b)
            if (layout.blocks[size_t(b)].segmentCount > 0 && layout.blocks[size_t(b)].busLine == 1 &&
                layout.blocks[size_t(b)].address > 0)
                block = b;
        blk = layout.blocks[size_t(block)];
    });
    ASSERT_GT(block, 0);
    auto [x, y] = pixelOf(diagram::HitBlock, block);
    ASSERT_GE(x, 0);
    const QRgb occupied = diagram::ui::colourRef(desk->diagram().drawing().style().colour(diagram::ui::BlockBel)).rgb();

    EXPECT_EQ(ask(QStringLiteral("set 1 %1 %2 1").arg(int(blk.address)).arg(int(blk.bit))), QStringLiteral("ok"));
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().blocks[size_t(block)].state == 1; }, 30000));
    // The block is drawn in the occupied colour somewhere around the clicked cell.
    EXPECT_TRUE(waitFor([&] {
        QImage img = desk->diagram().surface().snapshot();
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -3; dy <= 3; ++dy)
                if (img.valid(x + dx, y + dy) && img.pixel(x + dx, y + dy) == occupied)
                    return true;
        return false;
    }, 30000));
}

// With "AutoEndeZE" the orderly exit switches the track power off at the station.
TEST_F(DeskLiveTest, ExitSwitchesTheStationPowerOffWhenSoConfigured)
{
    startSimulator({});
    startDesk();
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    EXPECT_EQ(ask(QStringLiteral("power on")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return desk->core().powerButtonPressed(); }, 30000));
    desk->core().generalPrefs().autoEndeZE = 1;
    desk->ExitDesk(3);
    EXPECT_TRUE(waitFor([&] { return ask(QStringLiteral("power")) == QStringLiteral("power off"); }, 30000));
}

// The event loop takes the changed bus bytes off the worker's queue on every turn and hands
// them, in order, to their consumer (the SX monitor window once it exists): the queue does
// not grow while the desk runs.
TEST_F(DeskLiveTest, ChangedBusBytesReachTheirConsumerAndTheQueueIsDrained)
{
    struct Recorder final : buslink::BusChangeConsumer {
        std::vector<buslink::BusChange> shown;
        void showBusChange(const buslink::BusChange &c) override { shown.push_back(c); }
        void busChangesDropped(uint64_t) override {}
        bool saw(int line, int address, int value) const
        {
            return std::find(shown.begin(), shown.end(),
                             buslink::BusChange{uint8_t(line), uint8_t(address), uint8_t(value)}) != shown.end();
        }
    } consumer;
    startSimulator({});
    makeDesk();
    desk->setBusChangeConsumer(&consumer);
    ASSERT_TRUE(desk->start());
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    EXPECT_EQ(ask(QStringLiteral("set 1 100 3 1")), QStringLiteral("ok"));
    EXPECT_TRUE(waitFor([&] { return consumer.saw(1, 100, 0x04); }, 30000));
    EXPECT_EQ(ask(QStringLiteral("set 1 100 3 0")), QStringLiteral("ok"));
    EXPECT_TRUE(waitFor([&] { return consumer.saw(1, 100, 0x00); }, 30000));
    EXPECT_TRUE(waitFor([&] { return desk->core().link().changeQueue().size() == 0; }, 30000));
    desk->setBusChangeConsumer(nullptr);
}

// "AutoLoadZe" switches the power on at start, never off: a station that already reports
// power on keeps it.
TEST_F(DeskLiveTest, PowerAtStartSwitchesOnAndNeverOff)
{
    {
        std::ifstream in(folder / "QX_PREF_Alle_V3.pref", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string prefs = text.str();
        const std::string key = "AutoLoadZe = 0";
        ASSERT_NE(prefs.find(key), std::string::npos);
        prefs.replace(prefs.find(key), key.size(), "AutoLoadZe = 1");
        std::ofstream(folder / "QX_PREF_Alle_V3.pref", std::ios::binary) << prefs;
    }
    startSimulator({});
    EXPECT_EQ(ask(QStringLiteral("power on")), QStringLiteral("ok"));
    startDesk();
    auto &core = desk->core();
    const std::string switchedOn = core.texts().uiText(130) + core.texts().uiText(220);
    QLabel *field = desk->mainWindow()->statusField(5);
    ASSERT_TRUE(waitFor([&] { return field->text().toStdString().find(switchedOn) != std::string::npos; }, 30000))
        << field->text().toStdString();
    ASSERT_TRUE(waitFor([&] { return core.link().writeQueue().empty(); }, 30000));
    EXPECT_EQ(ask(QStringLiteral("power")), QStringLiteral("power on"));
    EXPECT_TRUE(desk->actions().action(5)->isChecked());
}

// Route 4 of the demo sets turnout W3 (line 1, address 12, bit 3) diverging and signal Sh
// (line 1, address 21); the simulated station sees every bit the route writes.
TEST_F(DeskLiveTest, SettingARouteReachesTheStationWithItsTurnoutsAndSignals)
{
    startSimulator({QStringLiteral("--feedback"), QStringLiteral("1:12:3=!1:13:3@100")});
    startDesk();
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    QComboBox *field = desk->mainWindow()->routeField();
    const int index = field->findData(4);
    ASSERT_GE(index, 0);
    field->setCurrentIndex(index);
    ASSERT_EQ(desk->routeOfField(), 4);
    auto routeState = [&] { return int(desk->core().layout().routes[4].state); };
    desk->HandleMenuCommand(78);
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return routeState() == 5; }, 30000)) << whilePaused(*desk, routeState);
    EXPECT_TRUE(waitFor([&] { return (simValue(1, 12) & 0x04) != 0; }, 30000))
        << "sim " << simValue(1, 12) << " desk " << desk->core().link().image().get(1, 12);
    for (int address : {12, 21})
        EXPECT_TRUE(waitFor([&] { return simValue(1, address) == desk->core().link().image().get(1, address); }, 30000))
            << "address " << address;

    // Releasing it (the route field's release) ends the route.
    desk->HandleMenuCommand(80);
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return routeState() == 0; }, 30000)) << whilePaused(*desk, routeState);
}

// Route 2 of the demo reserves block 3 and throws turnout 1 (line 1, address 12, bit 1) in it.
// Here it waits before the turnout: a train that enters block 3 meanwhile (occupied on the
// simulator) is not the requester's, so the station never gets the throw and the route is
// taken back.
TEST_F(DeskLiveTest, RouteThrowsNoTurnoutUnderATrainThatEnteredAfterItsCheck)
{
    startSimulator({});
    startDesk();
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    whilePaused(*desk, [&] {
        diagram::Layout &layout = desk->core().layout();
        diagram::RouteElement &first = layout.activationElements[size_t(layout.routes[2].firstActivationElement) - 1];
        ASSERT_EQ(first.route, 2);
        ASSERT_EQ(layout.turnouts[1].block, 3);
        first = diagram::RouteElement{2, diagram::KindPause, 30000, ""};
    });
    ASSERT_EQ(simValue(1, 12) & 0x01, 0);
    QComboBox *field = desk->mainWindow()->routeField();
    const int index = field->findData(2);
    ASSERT_GE(index, 0);
    field->setCurrentIndex(index);
    ASSERT_EQ(desk->routeOfField(), 2);
    auto routeState = [&] { return int(desk->core().layout().routes[2].state); };
    desk->HandleMenuCommand(78);
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return routeState() == 3; }, 30000)) << whilePaused(*desk, routeState);

    EXPECT_EQ(ask(QStringLiteral("set 1 10 3 1")), QStringLiteral("ok"));
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().blocks[3].state == 5; }, 30000));
    whilePaused(*desk, [&] { kvtest::held(desk->core().layout().routes[2].dueTick) = 0; });   // the pause ends

    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return routeState() == 0; }, 30000)) << whilePaused(*desk, routeState);
    EXPECT_EQ(simValue(1, 12) & 0x01, 0);
    EXPECT_EQ(desk->core().link().image().get(1, 12) & 0x01, 0);
    EXPECT_EQ(whilePaused(*desk, [&] { return int(desk->core().layout().turnouts[1].commandedPosition); }), 0);
}

// Signals A1 and P1 of the demo lead into block 1, as signal E does with turnout 1 straight;
// all three share byte 1:20. Route 1 reserves blocks 3 and 1 and clears E.
constexpr int kSignalA1 = 1, kSignalP1 = 3, kSignalE = 4, kSignalByte = 20;

// A1 cleared by hand is put to stop on the station before route 1 clears E: no byte the
// station holds shows both at proceed.
TEST_F(DeskLiveTest, RouteStopsTheOtherSignalIntoItsBlockBeforeItsOwnClears)
{
    startSimulator({});
    startDesk();
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    const diagram::Signal a1 = signal(kSignalA1), e = signal(kSignalE);
    ASSERT_EQ(a1.name, "A1");
    ASSERT_EQ(e.name, "E");
    ASSERT_EQ(a1.address, kSignalByte);
    ASSERT_EQ(e.address, kSignalByte);
    ASSERT_EQ(a1.type, 1);   // its white lamp clears it
    auto [x, y] = signalLampPixel(kSignalA1, diagram::LampWhite);
    ASSERT_GE(x, 0);
    desk->diagramClicked(x, y, Qt::LeftButton, Qt::NoModifier, false);
    ASSERT_TRUE(waitFor([&] { return shownBy(a1, simValue(1, kSignalByte)) == diagram::ShownHp1; }, 30000))
        << simValue(1, kSignalByte);

    requestRoute(1);
    bool bothAtProceed = false;
    ASSERT_TRUE(waitFor([&] {
        const int value = simValue(1, kSignalByte);
        const bool eClear = shownBy(e, value) != diagram::ShownHp0;
        bothAtProceed = bothAtProceed || (eClear && shownBy(a1, value) != diagram::ShownHp0);
        return eClear;
    }, 30000)) << simValue(1, kSignalByte);
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[1].state == 5; }, 30000))
        << routeState(1);
    ASSERT_TRUE(stationCaughtUp(1, kSignalByte));
    EXPECT_FALSE(bothAtProceed);
    EXPECT_EQ(shownBy(a1, simValue(1, kSignalByte)), diagram::ShownHp0) << simValue(1, kSignalByte);
    EXPECT_EQ(shownBy(e, simValue(1, kSignalByte)), diagram::ShownHp1) << simValue(1, kSignalByte);
}

// With automatic signals, a train passing through route 1's block 1 does not bring A1 and P1
// back to proceed into it while the route holds it; released, they follow the block again.
TEST_F(DeskLiveTest, AutomaticSignalsStayAtStopIntoABlockARouteHolds)
{
    startSimulator({});
    startDesk();
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    const diagram::Signal a1 = signal(kSignalA1), p1 = signal(kSignalP1), e = signal(kSignalE);
    ASSERT_EQ(p1.name, "P1");
    ASSERT_EQ(p1.address, kSignalByte);
    const diagram::Block block1 = whilePaused(*desk, [&] { return desk->core().layout().blocks[1]; });
    desk->actions().action(18)->setChecked(true);
    desk->HandleMenuCommand(18);
    auto bothShow = [&](int shown) {
        const int value = simValue(1, kSignalByte);
        return shownBy(a1, value) == shown && shownBy(p1, value) == shown;
    };
    // A first train through block 1 leaves both at proceed behind it.
    const QString occupancy = QStringLiteral("set 1 %1 %2 ").arg(int(block1.address)).arg(int(block1.bit));
    auto trainPasses = [&] {
        EXPECT_EQ(ask(occupancy + QStringLiteral("1")), QStringLiteral("ok"));
        ASSERT_TRUE(waitForWorkerState(*desk, [&] { return diagram::blockStateOccupied(desk->core().layout().blocks[1].state); }, 30000));
        EXPECT_EQ(ask(occupancy + QStringLiteral("0")), QStringLiteral("ok"));
        ASSERT_TRUE(waitForWorkerState(*desk, [&] { return !diagram::blockStateOccupied(desk->core().layout().blocks[1].state); }, 30000));
    };
    trainPasses();
    ASSERT_TRUE(waitFor([&] { return bothShow(diagram::ShownHp1); }, 30000)) << simValue(1, kSignalByte);

    requestRoute(1);
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[1].state == 5; }, 30000))
        << routeState(1);
    ASSERT_TRUE(waitFor([&] { return shownBy(e, simValue(1, kSignalByte)) == diagram::ShownHp1; }, 30000));
    // E may show proceed from the saved state already: the station has the route's writes once
    // it holds what the desk sent.
    ASSERT_TRUE(stationCaughtUp(1, kSignalByte));
    EXPECT_TRUE(bothShow(diagram::ShownHp0)) << simValue(1, kSignalByte);

    // A train enters block 1 and leaves it while the route holds it.
    trainPasses();
    ASSERT_TRUE(stationCaughtUp(1, kSignalByte));
    EXPECT_EQ(routeState(1), 5);
    EXPECT_TRUE(bothShow(diagram::ShownHp0)) << simValue(1, kSignalByte);

    // Released, the block is free for them again: the next train leaves them at proceed.
    desk->HandleMenuCommand(80);
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[1].state == 0; }, 30000))
        << routeState(1);
    trainPasses();
    EXPECT_TRUE(waitFor([&] { return bothShow(diagram::ShownHp1); }, 30000)) << simValue(1, kSignalByte);
}

// Turnout W1 (line 1, address 12, bit 1) lies in block 3. Clicked while the block is free and
// writes wait ahead of it, its throw is judged again when it goes out: the train that entered
// block 3 meanwhile keeps the turnout as the station has it.
TEST_F(DeskLiveTest, ClickedThrowWaitingWhileATrainEntersItsBlockIsNotSent)
{
    startSimulator({});
    startDesk();
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    ASSERT_TRUE(waitFor([&] { return desk->core().link().writeQueue().empty(); }, 30000));
    const diagram::Block block3 = whilePaused(*desk, [&] { return desk->core().layout().blocks[3]; });
    ASSERT_EQ(whilePaused(*desk, [&] { return int(desk->core().layout().turnouts[1].block); }), 3);
    ASSERT_EQ(block3.state, 0);
    ASSERT_EQ(simValue(1, 12) & 0x01, 0);
    auto [x, y] = pixelOf(diagram::HitTurnout, 1);
    ASSERT_GE(x, 0);

    // Writes to bytes no object of the demo uses wait ahead of the click's.
    whilePaused(*desk, [&] {
        for (int address = 50; address < 100; ++address)
            buslink::BusLinkTestAccess::queueWrite(desk->core().link(), buslink::BusWrite{1, address, 0x55, 6});
    });
    desk->diagramClicked(x, y, Qt::LeftButton, Qt::NoModifier, false);
    auto throwWaits = [&] {
        const auto writes = desk->core().link().writeQueue().snapshot();
        return std::any_of(writes.begin(), writes.end(), [](const buslink::BusWrite &w) {
            return w.line == 1 && w.address == 12 && (w.value & 0x01) != 0;
        });
    };
    ASSERT_TRUE(waitForWorkerState(*desk, throwWaits, 30000));

    EXPECT_EQ(ask(QStringLiteral("set 1 %1 %2 1").arg(int(block3.address)).arg(int(block3.bit))), QStringLiteral("ok"));
    bool waitedWhileOccupied = false;
    ASSERT_TRUE(waitForWorkerState(*desk, [&] {
        if (!diagram::blockStateOccupied(desk->core().layout().blocks[3].state))
            return false;
        waitedWhileOccupied = throwWaits();
        return true;
    }, 30000));
    ASSERT_TRUE(waitedWhileOccupied) << "the throw went out before the train was seen";

    ASSERT_TRUE(stationCaughtUp(1, 12));
    EXPECT_EQ(simValue(1, 12) & 0x01, 0);
    EXPECT_EQ(simValue(1, 99), 0x55);
}

} // namespace
} // namespace opsdesk
