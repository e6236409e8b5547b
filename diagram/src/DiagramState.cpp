/*
 * Turns raw bus values into what the diagram shows. shownStatesFromBus only reads the layout and
 * collects block, turnout, signal, button and turntable results; takeShownStates then writes them
 * into a layout, passing blocks and signals through the caller's setters. TakeShownStatesFromBus
 * joins the two steps for a layout whose held fields may be written directly. The lamp functions
 * at the end touch neither bus nor layout: they map a signal's type, inversion and aspect to the
 * lamps to light.
 */
#include "diagram/DiagramState.h"
#include "HeldAccess.h"
#include "diagram/SignalBits.h"
#include "diagram/TurntableLogic.h"

namespace diagram {

bool blockOccupied(const Block &block, const BusValues &bus)
{
    if (block.busLine < 0 || block.bit < 1)
        return false;
    return testBit(bus.busValue(block.busLine, block.address), block.bit - 1);
}

// Two neighbouring bits form the pattern, the lower one worth 1 and the next worth 2. With bit =
// 3, bits 2 and 3 of the value are read, and both set give pattern 3. A signal with its own
// address is read directly; otherwise the result is derived from its partner, and 0 is returned if
// that is impossible.
int signalAspectFromBus(const Layout &layout, int s, const BusValues &bus)
{
    if (s < 1 || s > SignalCount)
        return 0;
    const Signal &own = layout.signals[size_t(s)];
    auto fromBits = [&](const Signal &source) {
        const int value = bus.busValue(source.busLine, source.address);
        const int b = source.bit - 1;
        const int pattern = (testBit(value, b) ? 1 : 0) | (testBit(value, b + 1) ? 2 : 0);
        return signalAspectFromPattern(source.type, pattern);
    };
    if (own.address > 0)
        return fromBits(own);
    const int partner = own.partnerSignal;
    // The partner must have an address of its own, so the search goes one step and cannot run in a
    // circle between two signals without bits.
    if (partner < 1 || partner > SignalCount || partner == s || layout.signals[size_t(partner)].address <= 0)
        return 0;
    // The partner's bits give the partner's aspect; this signal shows what that aspect means,
    // the way the partner is made to repeat this signal (the same mapping, the other way).
    const Signal &p = layout.signals[size_t(partner)];
    return partnerAspect(p, fromBits(p), own);
}

// Returns 1 or 0 for the position, or -1 for an address outside 1..128. shownStatesFromBus drops
// the -1, so such a turnout keeps the position it had.
int turnoutPositionFromBus(const Turnout &t, const BusValues &bus, int rmAus, int drehen)
{
    if (t.address < 1 || t.address > 128)
        return -1;
    int value;
    // Feedback has the opposite sense to the output: the complement makes a clear feedback bit
    // count as set.
    if (turnoutShownByFeedback(t, rmAus))
        value = ~bus.busValue(t.busLine, t.feedbackAddress);
    else
        value = bus.busValue(t.busLine, t.address);
    // The complement also sets the bits above the byte; the mask clears them again, so only the
    // low eight bits can count as set.
    return turnoutPositionFromBit(t, testBit(value & 0xFF, t.bit - 1), drehen);
}

int turnoutPositionFromBit(const Turnout &t, bool set, int drehen)
{
    // The two flags reverse the bit and cancel each other. A set bit gives 1 with neither or both
    // flags, and 0 with just one of them.
    return set != ((t.inverted != 0) != (drehen != 0)) ? 1 : 0;
}

// A button with a bit number looks at that bit alone; otherwise its mask is compared with the
// whole byte.
int buttonStateFromBus(const PushButton &button, int value)
{
    // A clear bit does not release the button: the recorded state is returned, so only a set bit
    // changes what is shown.
    if (button.bit >= 1)
        return testBit(value, button.bit - 1) ? 1 : button.state;
    // A mask that demands no set bit would match an idle value of 0 and show the button as
    // pressed.
    if (button.stateMask.find('1') == std::string::npos)
        return 0;
    // The leftmost character stands for bit 7. Characters other than 1 and 0 are ignored:
    // "1xxxxxx0" accepts 0x80 but rejects 0x81, because bit 0 is set.
    for (size_t i = 0; i < 8 && i < button.stateMask.size(); ++i) {
        const bool set = testBit(value, int(7 - i));
        const char c = button.stateMask[i];
        if ((c == '1' && !set) || (c == '0' && set))
            return 0;
    }
    return 1;
}

// Turnouts, signals and buttons are found through their drawn parts, so one without a part is not
// reported and one with two parts is listed twice. Nothing is written here, not even the polled
// mark of a turntable.
ShownStates shownStatesFromBus(const Layout &layout, const BusValues &bus, const ShownStateRules &rules)
{
    ShownStates out;
    if (rules.occupiedBlocks) {
        for (int n = 1; n <= BlockCount; ++n) {
            const Block &b = layout.blocks[size_t(n)];
            if (b.segmentCount != 0 && b.address != 0 && blockOccupied(b, bus))
                out.occupiedBlocks.push_back(n);
        }
    }
    for (const TurnoutPart &part : layout.turnoutParts) {
        if (part.turnout < 1 || part.turnout > TurnoutCount)
            continue;
        const int position = turnoutPositionFromBus(layout.turnouts[size_t(part.turnout)], bus, rules.rmAus, rules.drehen);
        if (position >= 0)
            out.turnouts.emplace_back(part.turnout, position);
    }
    if (rules.signalAspects) {
        for (const SignalPart &part : layout.signalParts) {
            if (part.signal < 1 || part.signal > SignalCount)
                continue;
            // A signal whose aspect cannot be read is still entered, with aspect 0.
            out.signalAspects.emplace_back(part.signal, signalAspectFromBus(layout, part.signal, bus));
        }
    }
    for (const ButtonPart &part : layout.buttonParts) {
        if (part.button < 1 || part.button >= ButtonEntries)
            continue;
        const PushButton &b = layout.buttons[size_t(part.button)];
        if (b.address > 0)
            out.buttons.emplace_back(part.button, buttonStateFromBus(b, bus.busValue(b.busLine, b.address)));
    }
    // A turntable without an address (dropped by the reader) is never asked: the query would
    // go to address 0.
    for (int t = 1; t < TurntableEntries; ++t)
        if (turntableUsable(layout, t) && layout.turntables[size_t(t)].polled == 0)
            out.turntableQueries.push_back(t);
    return out;
}

// Each number is checked against this layout's tables before use. The returned turntables are
// marked as polled but not yet asked: the caller has to send the queries.
std::vector<int> takeShownStates(Layout &layout, const ShownStates &shown, const ShownStateSetters &set)
{
    auto inTable = [](const auto &table, int n) { return n >= 1 && size_t(n) < table.size(); };
    for (const int n : shown.occupiedBlocks) {
        if (!inTable(layout.blocks, n))
            continue;
        Block &b = layout.blocks[size_t(n)];
        // Adding 1 turns state 0 into 1 and 2 into 3. Other states stay, so an already occupied
        // block is not advanced again when the image is taken twice. Blocks missing from the list
        // are not set free.
        if (b.state == 0 || b.state == 2)
            set.blockState(b, b.state + 1);
    }
    for (const auto &[t, position] : shown.turnouts)
        if (inTable(layout.turnouts, t))
            layout.turnouts[size_t(t)].shownPosition = int8_t(position);
    // The signals once the blocks are taken: a signal without bits of its own, repeated by its
    // partner, shows stop over its own occupied block, as its switching holds it.
    for (const auto &[n, aspect] : shown.signalAspects) {
        if (!inTable(layout.signals, n))
            continue;
        Signal &s = layout.signals[size_t(n)];
        set.signalAspect(s, s.address <= 0 ? signalAspectToShow(layout, s, aspect) : aspect);
    }
    for (const auto &[n, state] : shown.buttons)
        if (inTable(layout.buttons, n))
            layout.buttons[size_t(n)].state = int8_t(state);
    std::vector<int> asked;
    for (const int t : shown.turntableQueries)
        if (inTable(layout.turntables, t)) {
            // shownStatesFromBus lists only turntables with polled at 0, so this keeps the next
            // pass from asking again.
            layout.turntables[size_t(t)].polled = 1;
            asked.push_back(t);
        }
    return asked;
}

// The image is read completely before the first record changes, so a button that falls back on its
// recorded state still sees the value from before the call.
std::vector<int> TakeShownStatesFromBus(Layout &layout, const BusValues &bus, const ShownStateRules &rules)
{
    // A layout shown at rest has no interlocking: its records take the image directly.
    return takeShownStates(layout, shownStatesFromBus(layout, bus, rules),
                           {[](Block &b, int state) { HeldAccess::of(b.state) = int8_t(state); },
                            [](Signal &s, int aspect) { HeldAccess::of(s.aspect) = int8_t(aspect); }});
}

namespace {
// none() and dark() both carry no lamp bits and differ in the second flag: none() answers a
// combination without a plan, dark() one whose lamps are all off.
LampPlan none() { return {true, false, 0, false}; }
LampPlan dark() { return {true, true, 0, false}; }
LampPlan lit(uint8_t bits, bool thirdWhite = false) { return {true, true, bits, thirdWhite}; }

constexpr uint8_t BothYellow = LampYellowABit | LampYellowBBit;
constexpr uint8_t BothGreen = LampGreenABit | LampGreenBBit;
constexpr uint8_t GreenAYellowA = LampGreenABit | LampYellowABit;
} // namespace

// Preview and the dark aspect 6 are settled before the table by type. Inside the table, inv mostly
// selects the lamps of the opposite aspect.
LampPlan signalLampPlan(int type, bool inv, int aspect, int kind)
{
    // The editors' preview: every lamp lit, the third lamp of type 4 white.
    if (aspect == SignalAspectPreview)
        return (type >= 1 && type <= 7 && type != 5) ? lit(0xF, type == 4) : none();
    // Type 6 is left to its own case, where an inverted signal of a kind other than 1 gets no plan
    // instead of a dark one.
    if (aspect == 6 && type != 6)
        return (type >= 1 && type <= 7 && type != 5) ? dark() : none();
    switch (type) {
    case 1:
        switch (aspect) {
        case 0: return lit(inv ? LampWhiteBit : LampRedBit);
        case 1: return lit(inv ? LampRedBit : LampWhiteBit);
        case 3: return lit(inv ? LampRedBit : LampWhiteBit);
        default: return none();
        }
    case 2:
        switch (aspect) {
        case 0: return lit(inv ? LampGreenBit : LampRedBit);
        case 1: return lit(inv ? LampRedBit : LampGreenBit);
        default: return none();
        }
    case 3:
        if (!inv) {
            switch (aspect) {
            case 0: return lit(LampRedBit);
            case 1: return lit(LampGreenBit);
            case 2: return lit(LampGreenBit | LampThirdBit);
            default: return none();
            }
        }
        // Inversion swaps aspects 0 with 2 and 1 with 3, so 2 gives the plain red and 3 the plain
        // green. Inverted 1 matches plain 3, but is dark where plain 3 has no plan.
        switch (aspect) {
        case 0: return lit(LampGreenBit | LampThirdBit);
        case 1: return dark();
        case 2: return lit(LampRedBit);
        case 3: return lit(LampGreenBit);
        default: return none();
        }
    case 4:
        if (!inv) {
            switch (aspect) {
            case 0: return lit(LampRedBit);
            case 1: return lit(LampGreenBit);
            case 2: return lit(LampGreenBit | LampThirdBit);
            case 3: return lit(LampRedBit | LampThirdBit, true);
            default: return none();
            }
        }
        // Inverted: both bits reversed, so 0 shows HP2, 1 SH1, 2 HP0 and 3 HP1.
        switch (aspect) {
        case 0: return lit(LampGreenBit | LampThirdBit);
        case 1: return lit(LampRedBit | LampThirdBit, true);
        case 2: return lit(LampRedBit);
        case 3: return lit(LampGreenBit);
        default: return none();
        }
    case 6:
        if (!inv) {
            switch (aspect) {
            case 0: return lit(BothYellow);
            case 1: return lit(BothGreen);
            // Only kind 1 has a plan for aspect 3; aspect 4 gives the same lamps for every kind.
            case 3: return kind == 1 ? lit(GreenAYellowA) : none();
            case 6: return dark();
            case 4: return lit(GreenAYellowA);
            default: return none();
            }
        }
        if (kind != 1)
            return none();
        // Aspects 0 and 1 both show the mixed pair here, while 3 and 4 show the pure pairs.
        switch (aspect) {
        case 0:
        case 1: return lit(GreenAYellowA);
        case 3: return lit(BothGreen);
        case 6: return dark();
        case 4: return lit(BothYellow);
        default: return none();
        }
    case 7:
        switch (aspect) {
        case 0: return lit(inv ? BothGreen : BothYellow);
        case 1: return lit(inv ? BothYellow : BothGreen);
        case 2: return lit(inv ? BothGreen : BothYellow);
        default: return none();
        }
    default:
        // The cleared first flag marks an unknown type. Preview and aspect 6 return earlier, so
        // there such a type yields none() with the flag set.
        return {false, false, 0, false};
    }
}

// The choice is not simply the first lamp of signalLampPlan: type 7 at aspect 0 gives red here but
// both yellows there. Types 4 and 6 have no single lamp, and type 3 ignores inv.
SingleLamp signalSingleLamp(int type, bool inv, int aspect)
{
    // Preview shows the lamp of aspect 0, except that type 2 stays red even when inverted.
    if (aspect == SignalAspectPreview) {
        switch (type) {
        case 1: return inv ? SingleLamp::White : SingleLamp::Red;
        case 2:
        case 3: return SingleLamp::Red;
        case 7: return inv ? SingleLamp::SmallYellow : SingleLamp::Red;
        default: return SingleLamp::None;
        }
    }
    switch (type) {
    case 1:
        if (aspect == 0) return inv ? SingleLamp::White : SingleLamp::Red;
        if (aspect == 1) return inv ? SingleLamp::Red : SingleLamp::White;
        return SingleLamp::None;
    case 2:
        if (aspect == 0) return inv ? SingleLamp::Green : SingleLamp::Red;
        if (aspect == 1) return inv ? SingleLamp::Red : SingleLamp::Green;
        return SingleLamp::None;
    case 3:
        if (aspect == 0) return SingleLamp::Red;
        if (aspect == 1) return SingleLamp::Green;
        if (aspect == 2) return SingleLamp::Yellow;
        return SingleLamp::None;
    case 7:
        if (aspect == 0) return inv ? SingleLamp::SmallYellow : SingleLamp::Red;
        if (aspect == 1) return inv ? SingleLamp::Red : SingleLamp::SmallYellow;
        return SingleLamp::None;
    default:
        return SingleLamp::None;
    }
}

} // namespace diagram
