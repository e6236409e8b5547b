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

int signalAspectFromBus(const Layout &layout, int s, const BusValues &bus)
{
    if (s < 1 || s > SignalCount)
        return 0;
    const Signal *source = &layout.signals[size_t(s)];
    if (source->address <= 0) {
        const int partner = source->partnerSignal;
        if (partner >= 1 && partner <= SignalCount && layout.signals[size_t(partner)].address > 0)
            source = &layout.signals[size_t(partner)];
        else
            return 0;
    }
    const int value = bus.busValue(source->busLine, source->address);
    const int b = source->bit - 1;
    const int pattern = (testBit(value, b) ? 1 : 0) | (testBit(value, b + 1) ? 2 : 0);
    return signalAspectFromPattern(source->type, pattern);
}

int turnoutPositionFromBus(const Turnout &t, const BusValues &bus, int rmAus, int drehen)
{
    if (t.address < 1 || t.address > 128)
        return -1;
    int value;
    if (turnoutShownByFeedback(t, rmAus))
        value = ~bus.busValue(t.busLine, t.feedbackAddress);
    else
        value = bus.busValue(t.busLine, t.address);
    return turnoutPositionFromBit(t, testBit(value & 0xFF, t.bit - 1), drehen);
}

int turnoutPositionFromBit(const Turnout &t, bool set, int drehen)
{
    return set != ((t.inverted != 0) != (drehen != 0)) ? 1 : 0;
}

int buttonStateFromBus(const PushButton &button, int value)
{
    if (button.bit >= 1)
        return testBit(value, button.bit - 1) ? 1 : button.state;
    if (button.stateMask.find('1') == std::string::npos)
        return 0;
    for (size_t i = 0; i < 8 && i < button.stateMask.size(); ++i) {
        const bool set = testBit(value, int(7 - i));
        const char c = button.stateMask[i];
        if ((c == '1' && !set) || (c == '0' && set))
            return 0;
    }
    return 1;
}

std::vector<int> TakeShownStatesFromBus(Layout &layout, const BusValues &bus, const ShownStateRules &rules)
{
    if (rules.occupiedBlocks) {
        for (int n = 1; n <= BlockCount; ++n) {
            Block &b = layout.blocks[size_t(n)];
            if (b.segmentCount == 0 || b.address == 0 || !blockOccupied(b, bus))
                continue;
            if (b.state == 0)
                HeldAccess::of(b.state) = 1;
            else if (b.state == 2)
                HeldAccess::of(b.state) = 3;
        }
    }
    for (const TurnoutPart &part : layout.turnoutParts) {
        if (part.turnout < 1 || part.turnout > TurnoutCount)
            continue;
        Turnout &t = layout.turnouts[size_t(part.turnout)];
        const int position = turnoutPositionFromBus(t, bus, rules.rmAus, rules.drehen);
        if (position >= 0)
            t.shownPosition = int8_t(position);
    }
    if (rules.signalAspects) {
        for (const SignalPart &part : layout.signalParts)
            if (part.signal >= 1 && part.signal <= SignalCount) {
                Signal &s = layout.signals[size_t(part.signal)];
                int aspect = signalAspectFromBus(layout, part.signal, bus);
                // A signal without bits of its own is read from its partner, which repeats it
                // for reasons of its own too: over its own occupied block it shows stop, as
                // its switching holds it.
                if (s.address <= 0)
                    aspect = signalAspectToShow(layout, s, aspect);
                HeldAccess::of(s.aspect) = int8_t(aspect);
            }
    }
    for (const ButtonPart &part : layout.buttonParts) {
        if (part.button < 1 || part.button >= ButtonEntries)
            continue;
        PushButton &b = layout.buttons[size_t(part.button)];
        if (b.address > 0)
            b.state = int8_t(buttonStateFromBus(b, bus.busValue(b.busLine, b.address)));
    }
    // A turntable without an address (dropped by the reader) is never asked: the query would
    // go to address 0.
    std::vector<int> queries;
    for (int t = 1; t < TurntableEntries; ++t) {
        Turntable &tt = layout.turntables[size_t(t)];
        if (turntableUsable(layout, t) && tt.polled == 0) {
            tt.polled = 1;
            queries.push_back(t);
        }
    }
    return queries;
}

namespace {
LampPlan none() { return {true, false, 0, false}; }
LampPlan dark() { return {true, true, 0, false}; }
LampPlan lit(uint8_t bits, bool thirdWhite = false) { return {true, true, bits, thirdWhite}; }

constexpr uint8_t BothYellow = LampYellowABit | LampYellowBBit;
constexpr uint8_t BothGreen = LampGreenABit | LampGreenBBit;
constexpr uint8_t GreenAYellowA = LampGreenABit | LampYellowABit;
} // namespace

LampPlan signalLampPlan(int type, bool inv, int aspect, int kind)
{
    // The editors' preview: every lamp lit, the third lamp of type 4 white.
    if (aspect == SignalAspectPreview)
        return (type >= 1 && type <= 7 && type != 5) ? lit(0xF, type == 4) : none();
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
            case 3: return kind == 1 ? lit(GreenAYellowA) : none();
            case 6: return dark();
            case 4: return lit(GreenAYellowA);
            default: return none();
            }
        }
        if (kind != 1)
            return none();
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
        return {false, false, 0, false};
    }
}

SingleLamp signalSingleLamp(int type, bool inv, int aspect)
{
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
