// Queued writes: the evaluation of a write left to its sending, and writes for a bus line
// that its port cannot carry.
#include "FakeStation.h"

#include "buslink/BusEvaluator.h"
#include "buslink/LayoutOutputs.h"

#include <gtest/gtest.h>

using namespace buslink;
using namespace buslink::test;

namespace {

BusWrite leftToTheSending(int line, int address, int value)
{
    BusWrite w{line, address, value, OriginRoute};
    w.evaluateWhenSent = true;
    return w;
}

} // namespace

// A write queued without evaluation (a route's SX bit, a decoupler reset) is evaluated when it
// is sent, from the byte it replaced: the image already holds the new value by then.
TEST(QueuedWrite, LeftToTheSendingIsEvaluatedFromTheByteItReplaced)
{
    LinkRig rig;
    rig.mapLine(2, 2, kRowStandard);
    rig.mapLine(3, 2, kRowStandard);   // a mirror of the same bus
    rig.link.OpenAllSerialPorts();
    rig.link.image().set(2, 40, 0x01);
    rig.link.image().set(3, 40, 0x01);
    ASSERT_TRUE(rig.link.queueWrite(leftToTheSending(2, 40, 0x05)));
    EXPECT_EQ(rig.link.image().get(2, 40), 0x05);
    EXPECT_TRUE(rig.evaluator.changes.empty());
    rig.link.SendQueuedBusWrite();
    EXPECT_EQ(rig.evaluator.changes, (std::vector<Change>{{2, 40, 0x01, 0x05}, {3, 40, 0x01, 0x05}}));
}

// A producer that evaluated its own write leaves nothing to evaluate when it is sent.
TEST(QueuedWrite, EvaluatedByItsProducerIsNotEvaluatedAgain)
{
    LinkRig rig;
    rig.mapLine(2, 2, kRowStandard);
    rig.link.OpenAllSerialPorts();
    rig.link.image().set(2, 40, 0x01);
    ASSERT_TRUE(rig.link.queueWrite(BusWrite{2, 40, 0x05, 6}));
    rig.link.SendQueuedBusWrite();
    ASSERT_EQ(rig.evaluator.changes.size(), 1u);
    EXPECT_EQ(rig.evaluator.changes[0].oldValue, rig.evaluator.changes[0].newValue);
}

// The command station takes a write after its next frame; the write is evaluated then.
TEST(QueuedWrite, LeftToTheSendingIsEvaluatedWhenTheStationTakesIt)
{
    StationRig rig;
    rig.evaluator.changes.clear();
    rig.link.image().set(1, 30, 0x10);
    rig.station.sx[113 + 30] = 0x10;
    ASSERT_TRUE(rig.link.queueWrite(leftToTheSending(1, 30, 0x18)));
    rig.link.SendQueuedBusWrite();   // left for the station pass
    EXPECT_TRUE(rig.evaluator.changes.empty());
    rig.link.PollSerialPorts();      // frame, then the write goes out
    ASSERT_EQ(rig.station.commands.size(), 1u);
    EXPECT_EQ(rig.station.commands[0], (std::vector<uint8_t>{1, 0x80 + 30, 0x18}));
    EXPECT_EQ(rig.evaluator.changes, (std::vector<Change>{{1, 30, 0x10, 0x18}}));
}

// Lines 2..8 mapped to the command station's port never reach the bus: such a write is
// refused with one log line per line naming line and port, and changes nothing.
TEST(QueuedWrite, LineTheStationDoesNotCarryIsRefusedAndLoggedOncePerLine)
{
    StationRig rig;
    rig.mapLine(3, 1, kRowStation);
    rig.mapLine(5, 1, kRowStation);
    rig.reporter.logLines.clear();
    EXPECT_FALSE(rig.link.lineCarried(3));
    EXPECT_TRUE(rig.link.lineCarried(1));
    EXPECT_FALSE(rig.link.queueWrite(BusWrite{3, 12, 4, 6}));
    EXPECT_FALSE(rig.link.queueWrite(BusWrite{3, 12, 8, 6}));
    EXPECT_FALSE(rig.link.queueWrite(BusWrite{5, 1, 1, 6}));
    EXPECT_TRUE(rig.link.writeQueue().empty());
    EXPECT_EQ(rig.link.image().get(3, 12), 0);
    EXPECT_EQ(rig.link.lineLocks().get(3, 12), 0);
    ASSERT_EQ(rig.reporter.logLines.size(), 2u);
    EXPECT_NE(rig.reporter.logLines[0].find("Bus 3 an Com 1"), std::string::npos) << rig.reporter.logLines[0];
    EXPECT_NE(rig.reporter.logLines[1].find("Bus 5 an Com 1"), std::string::npos) << rig.reporter.logLines[1];
    // Lines 0 and 1 of the station are written as ever.
    EXPECT_TRUE(rig.link.queueWrite(BusWrite{1, 12, 4, 6}));
}

// A turnout on such a line is not shown switched: the switching code's own write is refused,
// so its evaluation never sees the new position.
TEST(QueuedWrite, TurnoutOnALineTheStationDoesNotCarryIsNotShownSwitched)
{
    StationRig rig;
    rig.mapLine(3, 1, kRowStation);
    diagram::Layout layout;
    diagram::Turnout &t = layout.turnouts[5];
    t.busLine = 3;
    t.address = 20;
    t.bit = 3;
    t.firstPart = 5;
    layout.addressSources.push_back({20, 2, diagram::AddrTurnout, 5, 3});
    AddressIndex index;
    index.RebuildLocoAddressIndex(layout, {});
    EvaluationSettings evalSettings;
    SwitchingSettings settings;
    BusLinkAccess access(rig.link);
    BusEvaluator evaluator(layout, index, rig.clock, evalSettings, BusEvaluator::Hosts{&access});
    EvaluatedSwitchBus bus(access, evaluator);
    ObjectDrawer drawer;
    DeskServices desk;
    SwitchingHost host;
    LayoutOutputs outputs(SwitchingContext{layout, index, rig.clock, settings, bus, drawer, desk, host});
    evaluator.setSwitching(&outputs);
    rig.link.setEvaluator(&evaluator);
    rig.reporter.logLines.clear();

    outputs.turnouts.SwitchTurnout(5, 1, 6);
    EXPECT_EQ(layout.turnouts[5].shownPosition, 0);
    EXPECT_EQ(layout.turnouts[5].commandedPosition, 0);
    EXPECT_EQ(rig.link.image().get(3, 20), 0);
    EXPECT_TRUE(rig.link.writeQueue().empty());
    EXPECT_EQ(rig.link.changeQueue().size(), 0u);
    ASSERT_EQ(rig.reporter.logLines.size(), 1u);
    // A momentary push button on that line stays off and schedules no reset.
    diagram::PushButton &button = layout.buttons[7];
    button.busLine = 3;
    button.address = 21;
    button.bit = 1;
    button.resetTime = 500;
    outputs.buttons.SwitchButtonOutput(7, ButtonOn, 6, 0);
    EXPECT_EQ(button.state, 0);
    EXPECT_TRUE(outputs.buttons.momentaryResets().empty());
    EXPECT_EQ(rig.link.image().get(3, 21), 0);
    // A signal on that line keeps the aspect its bits give, whatever path asked for another.
    diagram::Signal &signal = layout.signals[4];
    signal.busLine = 3;
    signal.address = 22;
    signal.bit = 2;
    signal.type = 1;
    signal.aspect = 0;
    outputs.signals.SetSignalAspectForRoute(4, 1);
    EXPECT_EQ(signal.aspect, 0);
    EXPECT_EQ(rig.link.image().get(3, 22), 0);
    // The same turnout on line 1, which the station carries, is switched and shown so.
    layout.turnouts[5].busLine = 1;
    layout.addressSources.assign({{20, 2, diagram::AddrTurnout, 5, 1}});
    index.clear();
    index.RebuildLocoAddressIndex(layout, {});
    outputs.turnouts.SwitchTurnout(5, 1, 6);
    EXPECT_EQ(layout.turnouts[5].shownPosition, 1);
}
