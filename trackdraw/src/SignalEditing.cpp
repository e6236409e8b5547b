/*
 * Keeps signal records, their drawn parts, their couplings and their address index entries in
 * step. Parts live in one list sorted by signal number, and each record holds the start and length
 * of its run, so adding or deleting a part ends with RebuildSignalPartIndex. A signal may occupy
 * two bits; signalBits works them out for both rebinding and deletion. Couplings are stored on
 * both sides, in two independent slots, and are changed in pairs.
 */
#include "trackdraw/SignalEditing.h"

#include <algorithm>

namespace trackdraw {

using diagram::Layout;
using diagram::Signal;
using diagram::SignalPart;

namespace {

// Number 0 stands for no signal, so entry 0 is refused although it exists in the table.
bool validSignal(const Layout &layout, int n)
{
    return n >= 1 && size_t(n) < layout.signals.size();
}

} // namespace

int storedSignalType(int typeCode)
{
    switch (typeCode) {
    case 8: return 1;
    case 9: return 2;
    case 10: return 7;
    default: return typeCode;
    }
}

// Shifts a point by an amount that depends on type and orientation. Type 3 with orientation 2 at
// (100, 60) takes {25, 5} and gives (125, 65). An orientation outside 1..4 or a type without a
// row, such as 5, leaves the point alone.
SheetPoint signalPlacingPoint(int typeCode, int orientation, int x, int y)
{
    if (orientation < 1 || orientation > 4)
        return {x, y};
    // Rows: types 1 and 2, 3 and 4, 6 and 7; columns: orientation 1..4.
    static constexpr SheetPoint shifts[3][4] = {
        {{5, 5}, {15, 5}, {5, 15}, {5, 5}},
        {{5, 5}, {25, 5}, {5, 25}, {5, 5}},
        {{-10, 0}, {-10, 5}, {-10, 15}, {-25, 5}},
    };
    int row;
    switch (storedSignalType(typeCode)) {
    case 1: case 2: row = 0; break;
    case 3: case 4: row = 1; break;
    case 6: case 7: row = 2; break;
    default: return {x, y};
    }
    const SheetPoint d = shifts[row][orientation - 1];
    return {x + d.x, y + d.y};
}

std::optional<int> paletteStateForSignal(int type, int orientation)
{
    if (orientation < 1 || orientation > 4)
        return std::nullopt;
    // Each type has four consecutive states, but orientations 3 and 4 are swapped within them:
    // type 2 gives 35, 36, 38 and 37 for orientations 1 to 4. Entry 0 only fills the place of the
    // excluded orientation 0.
    static constexpr int k[5] = {0, 0, 1, 3, 2};
    int first;
    switch (type) {
    case 2: first = 35; break;
    case 3: first = 39; break;
    case 4: first = 43; break;
    case 7: first = 47; break;
    case 6: first = 51; break;
    case 1: first = 55; break;
    default: return std::nullopt;
    }
    return first + k[orientation];
}

// Must run after the part list or a part's signal number changes. Parts of signals 2, 5, 2 are
// sorted to 2, 2, 5; signal 2 then gets firstPart 1 and partCount 2, signal 5 gets 3 and 1.
// firstPart counts from 1 so that 0 can mean no parts. The stable sort keeps the order of parts
// within a signal.
void RebuildSignalPartIndex(Layout &layout)
{
    std::stable_sort(layout.signalParts.begin(), layout.signalParts.end(),
                     [](const SignalPart &a, const SignalPart &b) { return a.signal < b.signal; });
    for (Signal &s : layout.signals) {
        s.firstPart = 0;
        s.partCount = 0;
    }
    for (size_t i = 0; i < layout.signalParts.size(); ++i) {
        const int n = layout.signalParts[i].signal;
        // A part with an invalid number stays in the list but belongs to no run.
        if (!validSignal(layout, n))
            continue;
        Signal &s = layout.signals[size_t(n)];
        if (++s.partCount == 1)
            s.firstPart = int32_t(i) + 1;
    }
}

int signalPartPosition(const Layout &layout, int n, int ordinal)
{
    if (!validSignal(layout, n))
        return -1;
    const Signal &s = layout.signals[size_t(n)];
    if (s.firstPart <= 0 || ordinal < 0 || ordinal >= s.partCount)
        return -1;
    // Converts the 1-based start to a 0-based list position: firstPart 3 with ordinal 1 gives 3.
    // The wider type keeps the sum from overflowing before it is compared with the list size.
    const int64_t position = int64_t(s.firstPart) - 1 + ordinal;
    return position < int64_t(layout.signalParts.size()) ? int(position) : -1;
}

int addSignalPart(Layout &layout, int after, const SignalPart &part)
{
    const size_t at = std::min(size_t(std::max(after + 1, 0)), layout.signalParts.size());
    layout.signalParts.insert(layout.signalParts.begin() + ptrdiff_t(at), part);
    RebuildSignalPartIndex(layout);
    // The sort may have moved it: the first part of the signal at the same point.
    const Signal &s = layout.signals[size_t(part.signal)];
    for (int k = 0; k < s.partCount; ++k) {
        const SignalPart &p = layout.signalParts[size_t(s.firstPart - 1 + k)];
        if (p.x == part.x && p.y == part.y)
            return s.firstPart - 1 + k;
    }
    return -1;
}

void moveSignalPart(Layout &layout, int position, int x, int y)
{
    if (position < 0 || size_t(position) >= layout.signalParts.size())
        return;
    SignalPart &p = layout.signalParts[size_t(position)];
    // A part without a valid signal gets type 0, which has no shift, so it lands exactly on x, y.
    const int type = validSignal(layout, p.signal) ? layout.signals[size_t(p.signal)].type : 0;
    const SheetPoint to = signalPlacingPoint(type, p.kind, x, y);
    const int dx = to.x - p.x, dy = to.y - p.y;
    p.x = int16_t(to.x);
    p.y = int16_t(to.y);
    // A part without a label keeps none.
    if (p.labelX != 0 || p.labelY != 0) {
        // The label moves by the same distance as the part after the placing shift, which keeps
        // their offset.
        p.labelX = int16_t(p.labelX + dx);
        p.labelY = int16_t(p.labelY + dy);
    }
}

// Only the part goes: the record keeps its address and links even when its last part is removed.
// deleteWholeSignal clears those too.
void deleteSignalPart(Layout &layout, int position)
{
    if (position < 0 || size_t(position) >= layout.signalParts.size())
        return;
    layout.signalParts.erase(layout.signalParts.begin() + position);
    RebuildSignalPartIndex(layout);
}

SignalBits signalBits(int type, const Binding &bus)
{
    SignalBits out;
    if (!bus.bound())
        return out;
    out.first = bus;
    // A two-bit signal on bit 3 holds 3 and 4. On bit 8 there is no next bit, so only the first is
    // returned.
    if (diagram::SignalUsesTwoBits(type) && bus.bit < 8)
        out.second = {bus.line, bus.address, bus.bit + 1};
    return out;
}

bool rebindSignal(buslink::AddressIndex &index, const Layout &layout, const TextLookup &text,
                  const AddressCheckPrompts &prompts, int oldNumber, const Binding &from, int fromType,
                  int newNumber, const Binding &to, int toType, int errorOnly)
{
    const SignalBits before = signalBits(fromType, from), after = signalBits(toType, to);
    // The second bit is checked first, so a refusal of either leaves the index as it was.
    if (!(before.second == after.second) && after.second.bound() &&
        !CheckAddressInUse(index, layout, text, after.second.line, after.second.address, after.second.bit, errorOnly,
                           prompts))
        return false;
    if (!rebindElement(index, layout, text, prompts, buslink::KindSignal, oldNumber, before.first, newNumber,
                       after.first, errorOnly))
        return false;
    // The old second bit is removed before the new one is added; the other way round, an unchanged
    // bit would be dropped from the index. Bits count from 1 in a binding and from 0 in these
    // calls, so bit 4 is passed as 3.
    if (before.second.bound())
        index.RemoveAddressAssignment(buslink::KindSignal, oldNumber, before.second.line, before.second.address,
                                      before.second.bit - 1);
    if (after.second.bound())
        index.AddElementAssignment(buslink::KindSignal, newNumber, after.second.line, after.second.address,
                                   after.second.bit - 1);
    return true;
}

int16_t &partnerOf(Signal &signal, bool second)
{
    return second ? signal.partnerSignal2 : signal.partnerSignal;
}

void unlinkPartner(Layout &layout, int n, bool second)
{
    if (!validSignal(layout, n))
        return;
    int16_t &link = partnerOf(layout.signals[size_t(n)], second);
    if (validSignal(layout, link)) {
        int16_t &back = partnerOf(layout.signals[size_t(link)], second);
        // The other side is cleared only if it really names n, so a couple it has formed with a
        // third signal survives.
        if (back == n)
            back = 0;
    }
    link = 0;
}

void linkPartners(Layout &layout, int a, int b, bool second)
{
    if (!validSignal(layout, a) || !validSignal(layout, b) || a == b)
        return;
    // Both sides leave their former partners first. With 3-7 and 9-4 coupled, linking 3 and 9
    // frees 7 and 4.
    if (partnerOf(layout.signals[size_t(a)], second) != b)
        unlinkPartner(layout, a, second);
    if (partnerOf(layout.signals[size_t(b)], second) != a)
        unlinkPartner(layout, b, second);
    partnerOf(layout.signals[size_t(a)], second) = int16_t(b);
    partnerOf(layout.signals[size_t(b)], second) = int16_t(a);
}

void deleteWholeSignal(Layout &layout, buslink::AddressIndex &index, int n)
{
    if (!validSignal(layout, n))
        return;
    Signal &s = layout.signals[size_t(n)];
    // The bits have to be worked out before the record is reset, since they come from its type and
    // address.
    const SignalBits bits = signalBits(s.type, {s.busLine, s.address, s.bit});
    for (const Binding &b : {bits.first, bits.second})
        if (b.bound())
            index.RemoveAddressAssignment(buslink::KindSignal, n, b.line, b.address, b.bit - 1);
    unlinkPartner(layout, n, false);
    unlinkPartner(layout, n, true);
    // The type outlives the reset; everything else in the record returns to its defaults.
    const int8_t type = s.type;
    s = Signal{};
    s.type = type;
    std::erase_if(layout.signalParts, [n](const SignalPart &p) { return p.signal == n; });
    RebuildSignalPartIndex(layout);
}

// A number counts as in use by its parts alone, so a record with leftover fields but no parts is
// free to take.
bool signalHasParts(const Layout &layout, int n)
{
    return validSignal(layout, n) && layout.signals[size_t(n)].partCount > 0 &&
           layout.signals[size_t(n)].firstPart > 0;
}

// Both numbers must be valid, as they index the table unchecked. The first failing test decides
// the reason, and only the first partner slot is considered.
CoupleRefusal checkCouple(const Layout &layout, int s, int r)
{
    if (layout.signals[size_t(s)].partnerSignal > 0)
        return CoupleRefusal::AlreadyCoupled;
    if (r == s)
        return CoupleRefusal::Self;
    if (layout.signals[size_t(r)].partnerSignal > 0)
        return CoupleRefusal::PartnerCoupled;
    if (diagram::SignalUsesTwoBits(layout.signals[size_t(s)].type) !=
        diagram::SignalUsesTwoBits(layout.signals[size_t(r)].type))
        return CoupleRefusal::BitUsage;
    return CoupleRefusal::None;
}

} // namespace trackdraw
