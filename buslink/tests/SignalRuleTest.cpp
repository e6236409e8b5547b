// What a signal shows, on every path that sets it: partners with their own inversion and
// block, automatic signals with two blocks, turnouts moved by feedback; and dependent objects
// on a line the station cannot carry are not shown switched.
#include "kvtest/HeldFields.h"
#include "SwitchingTestFixture.h"

#include "diagram/SignalBits.h"

#include <gtest/gtest.h>

using namespace buslink;
using namespace buslink::switchtest;
using diagram::ShownHp0;
using diagram::ShownHp1;

namespace {

class SignalRule : public SwitchingFixture
{
protected:
    int shown(int n) const
    {
        const diagram::Signal &s = layout.signals[size_t(n)];
        return diagram::signalShown(s.type, s.inverted != 0, s.aspect);
    }
    int shownOnBus(int n) const
    {
        const diagram::Signal &s = layout.signals[size_t(n)];
        return diagram::signalShown(s.type, s.inverted != 0,
                                    diagram::signalAspectFromByte(s, bus.image.get(s.busLine, s.address)));
    }
    // A block on line 1, address 10, registered with the index like the diagram reader does.
    diagram::Block &block(int n)
    {
        layout.addressSources.push_back({10, int16_t(n - 1), diagram::AddrBlock, int16_t(n), 1});
        return addBlock(n, 1, 10, n);
    }
    void clearImage()
    {
        for (int address = 0; address < 128; ++address)
            bus.image.set(1, address, 0);
    }
    void occupy(int block, bool on) { fromBus(1, 10, on ? bus.image.get(1, 10) | (1 << (block - 1))
                                                        : bus.image.get(1, 10) & ~(1 << (block - 1))); }
};

} // namespace

TEST_F(SignalRule, PartnerShowsWhatItsMainShowsByItsOwnInversion)
{
    // Main 1 (one bit, address 20) and partner 2 elsewhere (address 21), inverted or not.
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted partner" : "plain partner");
        layout.clearDiagram();
        clearImage();
        addSignal(1, 1, 1, 20, 1).partnerSignal = 2;
        addSignal(2, 1, 1, 21, 1).inverted = inverted ? 0x80 : 0;
        buildIndex();
        fromBus(1, 20, 0x01); // main to HP1
        EXPECT_EQ(shownOnBus(2), ShownHp1);
        fromBus(1, 20, 0x00); // main to HP0
        EXPECT_EQ(shownOnBus(2), ShownHp0) << "the partner must not show proceed when its main stops";
        EXPECT_EQ(shown(2), ShownHp0);
    }
}

TEST_F(SignalRule, PartnerIsHeldAtStopOverItsOccupiedBlock)
{
    block(3).signal = 2;
    addSignal(1, 1, 1, 20, 1).partnerSignal = 2;
    addSignal(2, 2, 1, 21, 1).block = 3;
    buildIndex();
    occupy(3, true);
    fromBus(1, 20, 0x01); // main to HP1 from the bus
    EXPECT_EQ(shown(1), ShownHp1);
    EXPECT_EQ(shownOnBus(2), ShownHp0);

    // The same through the switching code: a main without an address hands its aspect on.
    for (const bool partnerAddress : {true, false}) {
        SCOPED_TRACE(partnerAddress ? "partner on the bus" : "partner without address");
        layout.signals[1].address = 0;
        layout.signals[2].address = partnerAddress ? 21 : 0;
        kvtest::held(layout.signals[2].aspect) = 0;
        kvtest::held(layout.signals[1].aspect) = 1;
        outputs.signals.SetSignalAspect(1, 6);
        EXPECT_EQ(shown(2), ShownHp0);
        if (partnerAddress)
            EXPECT_EQ(shownOnBus(2), ShownHp0);
    }
}

TEST_F(SignalRule, InvertedPartnerOfASignalWithoutAddressShowsStopWithIt)
{
    addSignal(1, 1, 1, 0, 1).partnerSignal = 2;
    addSignal(2, 1, 1, 21, 1).inverted = 0x80;
    buildIndex();
    kvtest::held(layout.signals[1].aspect) = 0; // HP0
    outputs.signals.SetSignalAspect(1, 6);
    EXPECT_EQ(shownOnBus(2), ShownHp0);
    kvtest::held(layout.signals[1].aspect) = 1; // HP1
    outputs.signals.SetSignalAspect(1, 6);
    EXPECT_EQ(shownOnBus(2), ShownHp1);
}

TEST_F(SignalRule, FreeingTheSecondBlockKeepsStopWhileTheFirstIsOccupied)
{
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "plain");
        layout.clearDiagram();
        clearImage();
        block(1).signal = 5;
        block(2).signal = 5;
        diagram::Signal &s = addSignal(5, 2, 1, 20, 1);
        s.block = 1;
        s.secondBlock = 2;
        s.inverted = inverted ? 0x80 : 0;
        kvtest::held(s.aspect) = int8_t(diagram::signalAspectFor(2, inverted, ShownHp1));
        buildIndex();
        setAutoSignals(true);
        occupy(1, true);
        occupy(2, true);
        EXPECT_EQ(shownOnBus(5), ShownHp0);
        occupy(2, false);
        EXPECT_EQ(shownOnBus(5), ShownHp0) << "block 1 is still occupied";
        EXPECT_EQ(shown(5), ShownHp0);
        occupy(1, false);
        EXPECT_EQ(shownOnBus(5), ShownHp1);
    }
}

TEST_F(SignalRule, TurnoutMovedByFeedbackPutsItsSignalAtStopOverAnOccupiedBlock)
{
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic signals" : "signals by hand");
        layout.clearDiagram();
        clearImage();
        block(1).signal = 5;
        block(2).signal = 5;
        addTurnout(7, 1, 30, 1, 31).signal = 5;
        diagram::Signal &s = addSignal(5, 2, 1, 20, 1);
        s.block = 1;
        s.secondBlock = 2;
        s.turnout = 7;
        buildIndex();
        setAutoSignals(automatic);
        fromBus(1, 31, 0x01); // feedback: straight
        ASSERT_EQ(layout.turnouts[7].shownPosition, 0);
        occupy(2, true);
        kvtest::held(layout.signals[5].aspect) = 1;
        outputs.signals.SetSignalAspect(5, 6);
        ASSERT_EQ(shownOnBus(5), ShownHp1); // block 1 ahead is free
        fromBus(1, 31, 0x00); // the turnout reports diverging: block 2 lies ahead
        ASSERT_EQ(layout.turnouts[7].shownPosition, 1);
        EXPECT_EQ(shownOnBus(5), ShownHp0);
        EXPECT_EQ(shown(5), ShownHp0);
    }
}

TEST_F(SignalRule, ObjectsOnALineTheStationCannotCarryAreNotShownSwitched)
{
    bus.refusedLines = {3};
    // An LED clicked by the operator.
    diagram::Led &led = layout.leds[4];
    led.busLine = 3;
    led.address = 40;
    led.bit = 1;
    outputs.buttons.ToggleLed(4, 6);
    EXPECT_EQ(led.state, 0);
    // An automatic signal set from its block.
    block(1).signal = 5;
    addSignal(5, 2, 3, 20, 1).block = 1;
    kvtest::held(layout.signals[5].aspect) = 1;
    // A partner and a coupled turnout on the refused line, following objects on line 1.
    addSignal(6, 2, 1, 21, 1).partnerSignal = 7;
    addSignal(7, 2, 3, 22, 1);
    addTurnout(8, 1, 30, 1).coupledTurnout = 9;
    addTurnout(9, 3, 31, 1);
    buildIndex();
    setAutoSignals(true);
    occupy(1, true);
    EXPECT_EQ(layout.signals[5].aspect, 1);
    fromBus(1, 21, 0x01);
    EXPECT_EQ(layout.signals[7].aspect, 0);
    fromBus(1, 30, 0x01);
    EXPECT_EQ(layout.turnouts[8].shownPosition, 1);
    EXPECT_EQ(layout.turnouts[9].shownPosition, 0);
    EXPECT_TRUE(bus.writes.empty());
}
