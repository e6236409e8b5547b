/*
 * Checks how bits read from the bus become the states a layout shows, and how a signal's aspect
 * becomes a choice of lit lamps. The first tests put bytes on a map-backed bus and ask one
 * function about one object. The ShownStates tests run a small layout through
 * TakeShownStatesFromBus, which writes its results into the layout's objects and returns the
 * turntables to be asked. The lamp tests need neither bus nor layout. Bits count from 1
 * throughout, so bit 3 is 0x04.
 */
#include "kvtest/HeldFields.h"
#include "diagram/DiagramState.h"
#include "diagram/SignalBits.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace diagram;

namespace {

// A sparse bus: an address that was not set reads as 0, so a test fills in just what it needs. It
// has no range check, so address 200 can hold 0xFF and the code under test has to turn it down
// itself.
class FakeBus : public BusValues {
public:
    int busValue(int line, int address) const override
    {
        // find() leaves the map unchanged; operator[] would insert missing entries and is not
        // available in a const method.
        auto it = values.find({line, address});
        return it == values.end() ? 0 : it->second;
    }
    // Keyed by {line, address}; the value is the whole byte, not a single bit.
    std::map<std::pair<int, int>, int> values;
};

// For type 3 the signal's bit and the next one count together. With bit 4, 0x08 (first alone) is
// aspect 1, 0x18 (both) is 2 and 0x10 (second alone) is 3. Type 6 gives 4, not 2, when both are
// set. Types 1 and 2 read one bit: 0x7F leaves bit 8 clear, and 0x02 does not touch bit 1, so both
// give 0.
TEST(SignalAspectFromBus, OneAndTwoBitSignals)
{
    struct Case {
        int type, bit, value, aspect;
    } cases[] = {
        {3, 4, 0x00, 0}, {3, 4, 0x08, 1}, {3, 4, 0x18, 2}, {3, 4, 0x10, 3},
        {6, 1, 0x03, 4}, {1, 8, 0x80, 1}, {1, 8, 0x7F, 0}, {2, 1, 0x02, 0},
    };
    for (const Case &c : cases) {
        auto l = std::make_unique<Layout>();
        Signal &s = l->signals[1];
        s.type = int8_t(c.type);
        s.busLine = 1;
        s.address = 20;
        s.bit = int8_t(c.bit);
        FakeBus bus;
        bus.values[{1, 20}] = c.value;
        EXPECT_EQ(signalAspectFromBus(*l, 1, bus), c.aspect) << c.type << " " << c.value;
    }
}

TEST(SignalAspectFromBus, PartnerOrNothing)
{
    auto l = std::make_unique<Layout>();
    l->signals[1].type = 1;
    l->signals[1].bit = 1;
    FakeBus bus;
    bus.values[{0, 12}] = 0x01;
    EXPECT_EQ(signalAspectFromBus(*l, 1, bus), 0) << "no address, no partner";

    // Signal 1 still has no address, so the aspect now has to come from bit 1 at the partner's
    // address 12.
    l->signals[1].partnerSignal = 2;
    l->signals[2].type = 1;
    l->signals[2].address = 12;
    l->signals[2].bit = 1;
    EXPECT_EQ(signalAspectFromBus(*l, 1, bus), 1) << "the partner's bit";

    // A partner number beyond the signals gives aspect 0, the same as having no partner.
    l->signals[1].partnerSignal = 900;
    EXPECT_EQ(signalAspectFromBus(*l, 1, bus), 0) << "partner out of range";
}

// A signal without bits of its own shows what its partner shows, whichever of the two is
// inverted: the partner's bits at stop never make it show proceed, nor the other way round.
TEST(SignalAspectFromBus, APartnersBitsMeanWhatThePartnerShows)
{
    // Pairs that differ in type, in inversion or in both, so copying the partner's raw aspect
    // would fail some of them.
    struct Case {
        int partnerType, partnerInverted, ownType, ownInverted;
    } cases[] = {
        {1, 0, 1, 0}, {1, 1, 1, 0}, {1, 0, 1, 1}, {2, 1, 2, 0}, {2, 0, 7, 1}, {3, 1, 2, 0}, {2, 1, 3, 0},
    };
    for (const Case &c : cases) {
        for (const int shown : {int(ShownHp0), int(ShownHp1)}) {
            auto l = std::make_unique<Layout>();
            Signal &own = l->signals[1];
            own.type = int8_t(c.ownType);
            own.inverted = int8_t(c.ownInverted);
            own.partnerSignal = 2;
            Signal &p = l->signals[2];
            p.type = int8_t(c.partnerType);
            p.inverted = int8_t(c.partnerInverted);
            p.busLine = 1;
            p.address = 20;
            p.bit = 3;
            FakeBus bus;
            // Encodes the wanted meaning as the partner's own bits, which are then read back
            // through the other signal. An inverted type 1 partner at stop has aspect 1, so bit 3
            // is set (0x04); a type 1 signal that is not inverted must still come out at stop,
            // with aspect 0.
            bus.values[{1, 20}] = withSignalBits(0, p, signalAspectFor(p.type, p.inverted != 0, shown));
            // Compares what is shown, not aspect numbers, because one number means different
            // things depending on type and inversion.
            EXPECT_EQ(signalShown(own.type, own.inverted != 0, signalAspectFromBus(*l, 1, bus)), shown)
                << "partner type " << c.partnerType << (c.partnerInverted ? " inverted" : "") << ", own type "
                << c.ownType << (c.ownInverted ? " inverted" : "") << ", partner shows " << shown;
        }
    }
}

// The feedback bit is used when there is a feedback address and rmAus is 0, and it counts as its
// complement: set means straight. Otherwise the switching bit decides. inverted and drehen each
// flip the result, so both together cancel out.
TEST(TurnoutPosition, FromSwitchingOrFeedbackBits)
{
    struct Case {
        int address, feedback, inverted, rmAus, drehen;
        int value, feedbackValue;
        // 0 is straight, 1 is diverging, and -1 says that the bus gives no position.
        int position;
        const char *what;
    } cases[] = {
        {10, 0, 0, 0, 0, 0x04, 0, 1, "bit set: diverging"},
        {10, 0, 0, 0, 0, 0x00, 0, 0, "bit clear: straight"},
        {10, 0, 1, 0, 0, 0x04, 0, 0, "inverted"},
        {10, 0, 1, 0, 1, 0x04, 0, 1, "inverted and Drehen cancel"},
        {10, 0, 0, 0, 1, 0x04, 0, 0, "Drehen alone inverts"},
        {10, 11, 0, 0, 0, 0x00, 0x04, 0, "feedback bit set: complement is clear, straight"},
        {10, 11, 0, 0, 0, 0x00, 0x00, 1, "feedback bit clear: diverging"},
        {10, 11, 0, 1, 0, 0x04, 0x00, 1, "RMAus: switching bit used"},
        {0, 0, 0, 0, 0, 0xFF, 0, -1, "address 0: not from the bus"},
        {200, 0, 0, 0, 0, 0xFF, 0, -1, "address 200: not from the bus"},
    };
    for (const Case &c : cases) {
        Turnout t;
        t.busLine = 1;
        t.address = int16_t(c.address);
        t.feedbackAddress = int16_t(c.feedback);
        t.bit = 3;
        t.inverted = int8_t(c.inverted);
        FakeBus bus;
        bus.values[{1, c.address}] = c.value;
        bus.values[{1, c.feedback}] = c.feedbackValue;
        EXPECT_EQ(turnoutPositionFromBus(t, bus, c.rmAus, c.drehen), c.position) << c.what;
    }
}

// A button with a bit turns on when that bit is set and keeps its stored state when it is clear.
// With bit 0 the mask decides, and the stored state does not count.
TEST(ButtonState, BitAndPatternButtons)
{
    struct Case {
        int bit;
        // The leftmost character belongs to bit 8. 1X0X1111 matches 0x8F (1000 1111): bit 8 is
        // set, bit 6 is clear, bits 4 to 1 are set, and bits 7 and 5 are not looked at. A mask
        // without a 1 stays off even when the value fits it.
        const char *mask;
        // stored is the state before the read, state the one expected after it.
        int stored, value, state;
        const char *what;
    } cases[] = {
        {2, "", 0, 0x02, 1, "bit set"},
        {2, "", 1, 0x00, 1, "clear bit keeps the state"},
        {2, "", 0, 0x00, 0, "clear bit keeps off"},
        {0, "10000001", 0, 0x81, 1, "pattern matches"},
        {0, "10000001", 0, 0x83, 0, "a 0 whose bit is set"},
        {0, "10000001", 1, 0x80, 0, "a 1 whose bit is clear"},
        {0, "00000000", 1, 0x00, 0, "no 1 in the mask: always off"},
        {0, "1X0X1111", 0, 0x8F, 1, "X is ignored"},
    };
    for (const Case &c : cases) {
        PushButton b;
        b.bit = int8_t(c.bit);
        b.stateMask = c.mask;
        b.state = int8_t(c.stored);
        EXPECT_EQ(buttonStateFromBus(b, c.value), c.state) << c.what;
    }
}

// With nothing on the bus the detector reads 0 and the block is free; 0x04 sets its bit 3.
TEST(BlockOccupancy, DetectorBit)
{
    Block b;
    b.busLine = 1;
    b.address = 10;
    b.bit = 3;
    FakeBus bus;
    EXPECT_FALSE(blockOccupied(b, bus));
    bus.values[{1, 10}] = 0x04;
    EXPECT_TRUE(blockOccupied(b, bus));
    b.busLine = -1;
    EXPECT_FALSE(blockOccupied(b, bus)) << "a negative bus line is never occupied";
}

// A layout with one drawn object of each kind the full redraw shows from the bus.
struct ShownStatesFixture {
    // Every object has number 1 in its array and an address of its own, so a test can set one
    // without touching the others.
    ShownStatesFixture()
    {
        Block &b = l->blocks[1];
        b.busLine = 1;
        b.address = 10;
        b.bit = 1;
        // A segment count above 0 is enough for the block to count as drawn; the segment list
        // itself stays empty.
        b.segmentCount = 1;
        Turnout &t = l->turnouts[1];
        t.busLine = 1;
        t.address = 12;
        t.bit = 1;
        // The part makes the turnout a drawn object. Without one its position would not be taken
        // from the bus.
        l->turnoutParts.push_back({.turnout = 1});
        Signal &s = l->signals[1];
        s.type = 1;
        s.busLine = 1;
        s.address = 20;
        s.bit = 1;
        l->signalParts.push_back({.signal = 1});
        PushButton &p = l->buttons[1];
        p.busLine = 1;
        p.address = 30;
        p.bit = 2;
        l->buttonParts.push_back({.button = 1});
        Turntable &tt = l->turntables[1];
        tt.busLine = 1;
        tt.address = 40;
        tt.x = 100;
    }
    // Member initialisers run before the constructor body, so the layout exists by the time the
    // body fills it.
    std::unique_ptr<Layout> l = std::make_unique<Layout>();
    FakeBus bus;
};

TEST(ShownStates, TakenFromTheBusForEveryDrawnObject)
{
    ShownStatesFixture f;
    f.bus.values[{1, 10}] = 0x01;
    f.bus.values[{1, 12}] = 0x01;
    f.bus.values[{1, 20}] = 0x01;
    f.bus.values[{1, 30}] = 0x02;
    // The returned list names the turntables that still have to be asked for their position.
    EXPECT_EQ(TakeShownStatesFromBus(*f.l, f.bus, {}), std::vector<int>{1});
    EXPECT_EQ(f.l->blocks[1].state, 1);
    EXPECT_EQ(f.l->turnouts[1].shownPosition, 1);
    EXPECT_EQ(f.l->signals[1].aspect, 1);
    EXPECT_EQ(f.l->buttons[1].state, 1);
    // This mark is what keeps the second call from listing the turntable again.
    EXPECT_EQ(f.l->turntables[1].polled, 1);
    EXPECT_TRUE(TakeShownStatesFromBus(*f.l, f.bus, {}).empty()) << "a turntable is asked once";
}

// Occupancy adds to the state: 0 becomes 1 and 2 becomes 3, while 3 and 4 stay as they are. A
// clear bit leaves a requested block at 2.
TEST(ShownStates, OccupiedBlocksAdvance)
{
    struct Case {
        int address, segments, state, value, after;
        const char *what;
    } cases[] = {
        {10, 1, 0, 0x01, 1, "free found occupied: occupied"},
        {10, 1, 2, 0x01, 3, "requested found occupied: requested and occupied"},
        {10, 1, 3, 0x01, 3, "already both"},
        {10, 1, 4, 0x01, 4, "other states stay"},
        {10, 1, 2, 0x00, 2, "not occupied"},
        {10, 0, 0, 0x01, 0, "not drawn"},
        {0, 1, 0, 0xFF, 0, "no detector address"},
    };
    for (const Case &c : cases) {
        ShownStatesFixture f;
        Block &b = f.l->blocks[1];
        // In the address 0 row 0xFF really is on the bus at that address, so the block stays free
        // because of its address, not for want of a set bit.
        b.address = int8_t(c.address);
        b.segmentCount = c.segments;
        kvtest::held(b.state) = int8_t(c.state);
        f.bus.values[{1, c.address}] = c.value;
        TakeShownStatesFromBus(*f.l, f.bus, {});
        EXPECT_EQ(b.state, c.after) << c.what;
        // The first call may have advanced the state, so it is put back before the run without the
        // block rule. In the first row it goes from 1 back to 0 and must then stay 0.
        kvtest::held(b.state) = int8_t(c.state);
        TakeShownStatesFromBus(*f.l, f.bus, {.occupiedBlocks = false});
        EXPECT_EQ(b.state, c.state) << c.what << ": without the block rule";
    }
}

// Gives each object a state that the bus does not confirm and checks that it survives.
TEST(ShownStates, WhatIsLeftAlone)
{
    ShownStatesFixture f;
    f.l->turnouts[1].address = 0;       // position not taken from the bus
    f.l->turnouts[1].shownPosition = 1;
    // The signal's byte is not set, so reading it would turn the 6 into 0.
    kvtest::held(f.l->signals[1].aspect) = 6;
    f.l->buttons[1].address = 0;        // no address: its state stays
    f.l->buttons[1].state = 1;
    f.l->turntables[1].address = 0;     // dropped by the reader: never asked
    // The copy has to come after the changes to turnout 1, because it brings along the shown
    // position 1. With address 12 and a clear bit it would change to 0 if it were taken.
    f.l->turnouts[2] = f.l->turnouts[1]; // no part: not drawn, not taken
    f.l->turnouts[2].address = 12;
    f.bus.values[{1, 12}] = 0x00;
    // The list is empty because the one turntable has lost its address.
    EXPECT_TRUE(TakeShownStatesFromBus(*f.l, f.bus, {.signalAspects = false}).empty());
    EXPECT_EQ(f.l->turnouts[1].shownPosition, 1);
    EXPECT_EQ(f.l->turnouts[2].shownPosition, 1);
    EXPECT_EQ(f.l->signals[1].aspect, 6) << "the editor shows every lamp: aspects stay";
    EXPECT_EQ(f.l->buttons[1].state, 1);
    EXPECT_EQ(f.l->turntables[1].polled, 0);
}

// Inversion flips both bits of a two-bit aspect. Type 3 at aspect 0 (both clear) becomes both set,
// which is aspect 2: green and the third lamp. A distant signal, type 6, at aspect 0 becomes 4:
// green A and yellow A. For type 6 the kind matters as well: aspect 3 has lamps in kind 1 but not
// in kind 2.
TEST(SignalLamps, PlansByTypeInversionAndAspect)
{
    struct Case {
        int type;
        bool inv;
        int aspect, kind;
        // False means that the body is drawn without lamps. True with nothing lit means that the
        // lamps are there but dark, as at aspect 6.
        bool lamps;
        uint8_t lit;
        // The third lamp is white for type 4 at shunting; for type 3 it is yellow.
        bool thirdWhite;
    } cases[] = {
        {1, false, 0, 1, true, LampRedBit, false},
        {1, false, 1, 1, true, LampWhiteBit, false},
        {1, true, 0, 1, true, LampWhiteBit, false},
        {1, true, 1, 1, true, LampRedBit, false},
        {1, false, 2, 1, false, 0, false},
        {1, false, 6, 3, true, 0, false},
        {2, false, 1, 2, true, LampGreenBit, false},
        {2, true, 0, 2, true, LampGreenBit, false},
        {2, false, 3, 2, false, 0, false},
        {3, false, 2, 1, true, LampGreenBit | LampThirdBit, false},
        {3, false, 3, 1, false, 0, false},
        {3, true, 1, 1, true, 0, false},
        {3, true, 0, 1, true, LampGreenBit | LampThirdBit, false},
        {4, false, 3, 4, true, LampRedBit | LampThirdBit, true},
        // Inverted type 4 shows what its reversed bits say: SH1 and HP1.
        {4, true, 1, 4, true, LampRedBit | LampThirdBit, true},
        {4, true, 3, 4, true, LampGreenBit, false},
        {6, false, 0, 2, true, LampYellowABit | LampYellowBBit, false},
        {6, false, 3, 1, true, LampGreenABit | LampYellowABit, false},
        {6, false, 3, 2, false, 0, false},
        {6, false, 4, 3, true, LampGreenABit | LampYellowABit, false},
        {6, true, 0, 1, true, LampGreenABit | LampYellowABit, false},
        {6, true, 0, 2, false, 0, false},
        {6, true, 6, 1, true, 0, false},
        {6, true, 6, 3, false, 0, false},
        {7, false, 2, 1, true, LampYellowABit | LampYellowBBit, false},
        {7, true, 0, 1, true, LampGreenABit | LampGreenBBit, false},
        {4, false, 5, 1, false, 0, false},
    };
    for (const Case &c : cases) {
        const LampPlan p = signalLampPlan(c.type, c.inv, c.aspect, c.kind);
        EXPECT_TRUE(p.body);
        EXPECT_EQ(p.lamps, c.lamps) << c.type << (c.inv ? " inv " : " ") << c.aspect << " kind " << c.kind;
        EXPECT_EQ(p.lit, c.lit) << c.type << (c.inv ? " inv " : " ") << c.aspect << " kind " << c.kind;
        EXPECT_EQ(p.thirdWhite, c.thirdWhite) << c.type << " " << c.aspect;
    }
    // Without a body there is no symbol at all, unlike the rows above that have a body but no
    // lamps.
    EXPECT_FALSE(signalLampPlan(5, false, 0, 1).body);
    EXPECT_FALSE(signalLampPlan(9, false, 0, 1).body);
}

// The compact symbol has room for one lamp. Type 3 at aspect 2 lights green and yellow in the full
// symbol, and yellow is the one kept here. None leaves the body alone.
TEST(SignalLamps, SingleLampOfTheCompactSymbol)
{
    EXPECT_EQ(signalSingleLamp(1, false, 0), SingleLamp::Red);
    EXPECT_EQ(signalSingleLamp(1, true, 0), SingleLamp::White);
    EXPECT_EQ(signalSingleLamp(2, true, 1), SingleLamp::Red);
    EXPECT_EQ(signalSingleLamp(3, true, 2), SingleLamp::Yellow);
    EXPECT_EQ(signalSingleLamp(7, false, 1), SingleLamp::SmallYellow);
    EXPECT_EQ(signalSingleLamp(7, true, 1), SingleLamp::Red);
    EXPECT_EQ(signalSingleLamp(4, false, 0), SingleLamp::None);
}

} // namespace
