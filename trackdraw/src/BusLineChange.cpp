/*
 * Moves a range of elements of one kind from one bus line to another, keeping their addresses and
 * bits. The work is split in two: planBusLineChange only reads, collecting the numbers to move and
 * the target cells already taken, and applyBusLineChange then changes the address index and the
 * layout from that plan. Both find the index entries through plannedEntries, so kind, request and
 * plan must belong together, and layout and index must not change in between. Element numbers
 * start at 1; entry 0 of a table never counts as an element.
 */
#include "trackdraw/BusLineChange.h"

#include "trackdraw/BlockDialogApply.h"

#include <algorithm>
#include <set>

namespace trackdraw {

namespace {

using namespace buslink;

constexpr int kLastPlainNumber = 511;   // push buttons and LEDs
constexpr int kTextConflicts = 1020;
constexpr int kTextMoreConflicts = 1021;

// The index kinds an element of the kind holds.
std::vector<int> entryKinds(BusLineChangeKind kind)
{
    switch (kind) {
    case BusLineChangeKind::Blocks: return {buslink::KindBlock};
    // A turnout can hold entries of two kinds, and both have to move with it; without the feedback
    // kind those entries would stay behind on the old line.
    case BusLineChangeKind::Turnouts: return {buslink::KindTurnout, buslink::KindTurnoutFeedback};
    case BusLineChangeKind::Signals: return {buslink::KindSignal};
    case BusLineChangeKind::PushButtons: return {buslink::KindPushButton, buslink::KindMultiButton};
    case BusLineChangeKind::Leds: return {buslink::KindLed};
    }
    return {};
}

// Whether element n exists: a section with segments, another element with parts.
bool exists(const diagram::Layout &layout, BusLineChangeKind kind, int n)
{
    auto has = [n](const auto &table, auto count) {
        // The range is tested before the count is read, so a number beyond the end of the table
        // simply counts as absent.
        return n >= 1 && size_t(n) < table.size() && count(table[size_t(n)]) > 0;
    };
    switch (kind) {
    case BusLineChangeKind::Blocks: return has(layout.blocks, [](const auto &b) { return b.segmentCount; });
    case BusLineChangeKind::Turnouts: return has(layout.turnouts, [](const auto &t) { return t.partCount; });
    case BusLineChangeKind::Signals: return has(layout.signals, [](const auto &s) { return s.partCount; });
    case BusLineChangeKind::PushButtons:
        return n <= kLastPlainNumber && has(layout.buttons, [](const auto &b) { return b.partCount; });
    case BusLineChangeKind::Leds:
        return n <= kLastPlainNumber && has(layout.leds, [](const auto &l) { return l.partCount; });
    }
    return false;
}

// Reads the table without a range test, so n must have passed exists() first, as it has in both
// callers.
int busLineOf(const diagram::Layout &layout, BusLineChangeKind kind, int n)
{
    switch (kind) {
    case BusLineChangeKind::Blocks: return layout.blocks[size_t(n)].busLine;
    case BusLineChangeKind::Turnouts: return layout.turnouts[size_t(n)].busLine;
    case BusLineChangeKind::Signals: return layout.signals[size_t(n)].busLine;
    case BusLineChangeKind::PushButtons: return layout.buttons[size_t(n)].busLine;
    case BusLineChangeKind::Leds: return layout.leds[size_t(n)].busLine;
    }
    return -1;
}

// No range test here either: the numbers come from a plan, so the tables must not have shrunk
// since it was made.
void setBusLine(diagram::Layout &layout, BusLineChangeKind kind, int n, int line)
{
    switch (kind) {
    case BusLineChangeKind::Blocks: layout.blocks[size_t(n)].busLine = int8_t(line); break;
    case BusLineChangeKind::Turnouts: layout.turnouts[size_t(n)].busLine = int8_t(line); break;
    case BusLineChangeKind::Signals: layout.signals[size_t(n)].busLine = int8_t(line); break;
    case BusLineChangeKind::PushButtons: layout.buttons[size_t(n)].busLine = int8_t(line); break;
    case BusLineChangeKind::Leds: layout.leds[size_t(n)].busLine = int16_t(line); break;
    }
}

// The entries of the planned elements on the source line, in index order.
std::vector<AddressAssignment> plannedEntries(const AddressIndex &index, BusLineChangeKind kind, int source,
                                              const std::vector<int> &numbers)
{
    const std::vector<int> kinds = entryKinds(kind);
    const std::set<int> planned(numbers.begin(), numbers.end());
    // The result holds copies, which lets applyBusLineChange remove and add index entries while it
    // walks the list.
    std::vector<AddressAssignment> entries;
    for (int address = 0; address < AddressIndex::Addresses; ++address)
        for (int bit = 0; bit < AddressIndex::Bits; ++bit)
            for (const AddressAssignment &e : index.cell(source, address, bit))
                if (std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end() && planned.count(e.number))
                    entries.push_back(e);
    return entries;
}

} // namespace

BusLineChangeWords busLineChangeWords(BusLineChangeKind kind)
{
    switch (kind) {
    // The second number of each pair is also the one BuildAddressUsageTable uses for the kind's
    // word, such as 146 for blocks.
    case BusLineChangeKind::Blocks: return {720, 146};
    case BusLineChangeKind::Turnouts: return {206, 218};
    case BusLineChangeKind::Signals: return {207, 342};
    case BusLineChangeKind::PushButtons: return {415, 415};
    case BusLineChangeKind::Leds: return {535, 515};
    }
    return {};
}

// Gives the highest number a request may name, not how many elements there are: with only turnouts
// 2 and 5 present the result is 5. Buttons and LEDs give 511 even when their tables are shorter,
// and exists() then skips the gaps.
int busLineChangeCount(const diagram::Layout &layout, BusLineChangeKind kind)
{
    if (kind == BusLineChangeKind::PushButtons || kind == BusLineChangeKind::Leds)
        return kLastPlainNumber;
    const size_t size = kind == BusLineChangeKind::Blocks     ? layout.blocks.size()
                        : kind == BusLineChangeKind::Turnouts ? layout.turnouts.size()
                                                              : layout.signals.size();
    for (int n = int(size) - 1; n >= 1; --n)
        if (exists(layout, kind, n))
            return n;
    return 0;
}

// Searches downwards, so the line is that of the element with the highest number. A result of 0
// can also mean that there is no element at all.
int lastBusLine(const diagram::Layout &layout, BusLineChangeKind kind)
{
    for (int n = busLineChangeCount(layout, kind); n >= 1; --n)
        if (exists(layout, kind, n))
            return busLineOf(layout, kind, n);
    return 0;
}

bool busLineChangeAccepted(const BusLineChangeRequest &r)
{
    return r.source >= 0 && r.source < AddressIndex::Lines && r.target >= 0 && r.target < AddressIndex::Lines &&
           r.first >= 1 && r.last >= r.first && r.source != r.target;
}

BusLineChangePlan planBusLineChange(const diagram::Layout &layout, const AddressIndex &index, BusLineChangeKind kind,
                                    const BusLineChangeRequest &request)
{
    BusLineChangePlan plan;
    if (!busLineChangeAccepted(request) || request.last > busLineChangeCount(layout, kind))
        return plan;
    for (int n = request.first; n <= request.last; ++n)
        if (exists(layout, kind, n) && busLineOf(layout, kind, n) == request.source)
            plan.numbers.push_back(n);
    for (const AddressAssignment &e : plannedEntries(index, kind, request.source, plan.numbers)) {
        const AddressIndex::Cell &there = index.cell(request.target, e.address, e.bit);
        // Only the first holder of a taken cell is reported, and the element stays in plan.numbers
        // all the same. The index counts bits from 0 and the conflict from 1, so bit 0 is reported
        // as 1.
        if (!there.empty())
            plan.conflicts.push_back({e.kind, e.number, e.address, e.bit + 1, there.front().kind, there.front().number});
    }
    return plan;
}

int applyBusLineChange(diagram::Layout &layout, AddressIndex &index, BusLineChangeKind kind,
                       const BusLineChangeRequest &request, const BusLineChangePlan &plan)
{
    // plan.conflicts is not consulted here, so whether to go on in spite of them has to be settled
    // before this call.
    for (const AddressAssignment &e : plannedEntries(index, kind, request.source, plan.numbers)) {
        index.RemoveAddressAssignment(e.kind, e.number, request.source, e.address, e.bit);
        index.AddElementAssignment(e.kind, e.number, request.target, e.address, e.bit);
    }
    // Layout and index have to name the same line afterwards, because a later plan filters by the
    // layout's line and then reads the index on that line.
    for (int n : plan.numbers)
        setBusLine(layout, kind, n, request.target);
    return int(plan.numbers.size());
}

std::string busLineConflictText(const diagram::Layout &layout, const TextLookup &text, int target,
                                const std::vector<BusLineConflict> &conflicts, size_t limit)
{
    if (conflicts.empty())
        return {};
    auto say = [&](int n) { return text ? text(n) : std::string(); };
    std::string s = say(kTextConflicts);
    // With 5 conflicts and a limit of 3, three lines are written and the closing line gets the
    // remaining 2. The bit in a conflict already counts from 1.
    for (size_t i = 0; i < conflicts.size() && i < limit; ++i) {
        const BusLineConflict &c = conflicts[i];
        s += "\n" + describeAddressHolder(layout, text, c.kind, c.number) + " - " + std::to_string(target) + ":" +
             std::to_string(c.address) + ":" + std::to_string(c.bit) + " - " +
             describeAddressHolder(layout, text, c.otherKind, c.otherNumber);
    }
    if (conflicts.size() > limit)
        s += "\n" + fillTemplate(say(kTextMoreConflicts), {std::to_string(conflicts.size() - limit)});
    return s;
}

} // namespace trackdraw
