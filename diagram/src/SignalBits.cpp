/*
 * Converts between what a signal shows, the aspect number held for it, and the one or two bits it
 * has on the bus, taking its type and its inversion into account. On top of that it works out
 * which blocks a signal guards at the moment and replaces a proceed aspect by stop while one of
 * them is occupied. Nothing here changes the layout: each function computes its answer from its
 * arguments, and the lookups from a block or turnout to its signals go through layoutLinks.
 */
#include "diagram/SignalBits.h"
#include "diagram/LayoutLinks.h"

namespace diagram {

namespace {

bool oneBitType(int type) { return type == 1 || type == 2 || type == 5 || type == 7; }

} // namespace

bool signalCanShow(int type, int shown)
{
    if (type < 1 || type > 7)
        return false;
    switch (shown) {
    case ShownHp0:
    case ShownHp1: return true;
    case ShownHp2: return type == 3 || type == 4 || type == 6;
    case ShownSh1: return type == 4;
    default: return false;
    }
}

// Falls back to something the type can show: Hp2 becomes Hp1, which still means proceed, and
// anything else becomes Hp0. Sh1 asked of type 3 therefore gives stop.
int signalShownWithin(int type, int shown)
{
    if (signalCanShow(type, shown))
        return shown;
    return shown == ShownHp2 ? ShownHp1 : ShownHp0;
}

// The low digit is the signal's first bit on the bus, the high digit its second. Aspects 2 and 4
// share a pattern, so signalAspectFromPattern needs the type to tell them apart.
int signalAspectPattern(int aspect)
{
    switch (aspect) {
    case 1:
        return 0b01;
    case 2:
    case 4:
        return 0b11;
    case 3:
        return 0b10;
    default:
        return 0b00;
    }
}

int signalAspectFromPattern(int type, int pattern)
{
    if (!SignalUsesTwoBits(type))
        return pattern & 1;
    switch (pattern & 3) {
    case 0b01:
        return 1;
    case 0b11:
        return type == 6 ? 4 : 2;
    case 0b10:
        return 3;
    default:
        return 0;
    }
}

// Finds the aspect number that makes the signal show the wanted picture, or -1 if it cannot. It is
// the counterpart of signalShown, and a change to one needs the same change in the other.
int signalAspectFor(int type, bool inverted, int shown)
{
    if (!signalCanShow(type, shown))
        return -1;
    if (!inverted)
        return type == 6 && shown == ShownHp2 ? 4 : shown;
    if (oneBitType(type)) {
        if (shown == ShownHp0)
            return 1;
        return shown == ShownHp1 ? 0 : -1;
    }
    if (!SignalUsesTwoBits(type))
        return -1;
    // Both bits reversed.
    switch (shown) {
    case ShownHp0:
        return type == 6 ? 4 : 2;
    case ShownHp1:
        return 3;
    case ShownHp2:
        return 0;
    default:
        return type == 4 ? 1 : -1;
    }
}

int signalShown(int type, bool inverted, int aspect)
{
    if (aspect < 0 || aspect > 4)
        aspect = 0;
    if (!inverted)
        return aspect == 4 ? ShownHp2 : aspect;
    const int pattern = signalAspectPattern(aspect);
    if (!SignalUsesTwoBits(type))
        return (pattern & 1) ? ShownHp0 : ShownHp1;
    // Flipping the pattern undoes the inversion: aspect 3 is 10, which becomes 01 and so Hp1.
    switch (pattern ^ 0b11) {
    case 0b01:
        return ShownHp1;
    case 0b11:
        return ShownHp2;
    case 0b10:
        return ShownSh1;
    default:
        return ShownHp0;
    }
}

int signalBusPattern(int type, bool inverted, int shown)
{
    const int aspect = signalAspectFor(type, inverted, shown);
    return aspect < 0 ? -1 : signalAspectPattern(aspect);
}

bool signalShowsProceed(int type, bool inverted, int aspect)
{
    const int shown = signalShown(type, inverted, aspect);
    return shown == ShownHp1 || shown == ShownHp2;
}

// For types 1 to 5 with a valid turnout, its position selects one of the two blocks, so the second
// result is 0. Otherwise both blocks count.
GuardedBlocks signalGuardedBlocks(const Layout &layout, const Signal &signal)
{
    // A number outside the table becomes 0, meaning no block, which lets the callers index
    // layout.blocks with any result above 0 without a further check.
    auto valid = [&](int block) { return block >= 1 && size_t(block) < layout.blocks.size() ? block : 0; };
    const int t = signal.turnout;
    if (signal.type >= 1 && signal.type <= 5 && t >= 1 && size_t(t) < layout.turnouts.size())
        return {valid(layout.turnouts[size_t(t)].shownPosition == 1 ? signal.secondBlock : signal.block), 0};
    return {valid(signal.block), valid(signal.secondBlock)};
}

GuardedBlocks blocksGuardedBySignal(const Layout &layout, int signal)
{
    if (signal < 1 || size_t(signal) >= layout.signals.size())
        return {};
    return signalGuardedBlocks(layout, layout.signals[size_t(signal)]);
}

std::vector<int> signalsNamingBlock(const Layout &layout, int block)
{
    return layoutLinks(layout).signalsNamingBlock(block);
}

std::vector<int> signalsGuardingBlock(const Layout &layout, int block)
{
    std::vector<int> out;
    // The links name the candidates, and the present turnout position decides. A signal with block
    // 4 and second block 9 whose turnout has shownPosition 1 guards 9, so it is left out when
    // asked for 4.
    for (const int n : layoutLinks(layout).signalsNamingBlock(block))
        if (size_t(n) < layout.signals.size() && signalGuardedBlocks(layout, layout.signals[size_t(n)]).contains(block))
            out.push_back(n);
    return out;
}

std::vector<int> signalsReadingTurnout(const Layout &layout, int turnout)
{
    return layoutLinks(layout).signalsReadingTurnout(turnout);
}

// Reduces the guarded blocks to one: the second is chosen if it alone is occupied or there is no
// first. The result is 0 if the signal guards none.
int signalGuardedBlock(const Layout &layout, const Signal &signal)
{
    const GuardedBlocks g = signalGuardedBlocks(layout, signal);
    if (g.second > 0 && blockStateOccupied(layout.blocks[size_t(g.second)].state)
        && !(g.first > 0 && blockStateOccupied(layout.blocks[size_t(g.first)].state)))
        return g.second;
    return g.first > 0 ? g.first : g.second;
}

bool signalBlockOccupied(const Layout &layout, const Signal &signal)
{
    const GuardedBlocks g = signalGuardedBlocks(layout, signal);
    auto occupied = [&](int block) { return block > 0 && blockStateOccupied(layout.blocks[size_t(block)].state); };
    return occupied(g.first) || occupied(g.second);
}

// Sh1 does not count as proceed, so it is not held even over an occupied block.
bool signalHeldAtStop(const Layout &layout, const Signal &signal, int askedAspect)
{
    return signalShowsProceed(signal.type, signal.inverted != 0, askedAspect) && signalBlockOccupied(layout, signal);
}

int signalAspectToShow(const Layout &layout, const Signal &signal, int askedAspect)
{
    if (!signalHeldAtStop(layout, signal, askedAspect))
        return askedAspect;
    const int stop = signalAspectFor(signal.type, signal.inverted != 0, ShownHp0);
    // A type that has no stop aspect gives -1 here, and the asked aspect then passes unchanged.
    return stop < 0 ? askedAspect : stop;
}

// Carries over the picture, not the number, because the partner may differ in type and inversion.
// A plain type 3 signal at aspect 2 shows Hp2; an inverted type 1 partner can only follow with
// Hp1, which is aspect 0 for it.
int partnerAspect(const Signal &signal, int aspect, const Signal &partner)
{
    const bool inverted = partner.inverted != 0;
    const int shown = signalShownWithin(partner.type, signalShown(signal.type, signal.inverted != 0, aspect));
    const int result = signalAspectFor(partner.type, inverted, shown);
    return result < 0 ? 0 : result;
}

int signalBitMask(const Signal &signal)
{
    const int first = signal.bit - 1;
    if (first < 0 || first > 7)
        return 0;
    // Signal bits count from 1, so a two-bit signal at bit 3 gives 0b1100. At bit 8 the second bit
    // would leave the byte and is dropped.
    return (1 << first) | (SignalUsesTwoBits(signal.type) && first + 1 < 8 ? 1 << (first + 1) : 0);
}

int withSignalBits(int value, const Signal &signal, int aspect)
{
    const int pattern = signalAspectPattern(aspect);
    const int first = signal.bit - 1;
    if (first < 0 || first > 7)
        return value;
    // Only the signal's own bits change. A two-bit signal at bit 3 with aspect 3 turns 0x05 into
    // 0x09: bit index 2 is cleared and bit index 3 is set.
    value = (pattern & 1) ? value | (1 << first) : value & ~(1 << first);
    if (SignalUsesTwoBits(signal.type) && first + 1 < 8)
        value = (pattern & 2) ? value | (1 << (first + 1)) : value & ~(1 << (first + 1));
    return value;
}

int signalAspectFromByte(const Signal &signal, int value)
{
    const int first = signal.bit - 1;
    auto bit = [value](int n) { return n >= 0 && n < 8 && ((value >> n) & 1) != 0; };
    return signalAspectFromPattern(signal.type, (bit(first) ? 1 : 0) | (bit(first + 1) ? 2 : 0));
}

} // namespace diagram
