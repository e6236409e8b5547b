/*
 * Builds reverse lookups from a layout's tables: which routes check or activate a block, turnout
 * or signal, and which signals name a block or read a turnout. The constructor computes the lists
 * in one pass over the route entries and signals, and the query methods then just index into them.
 * layoutLinks keeps one built object in the layout and replaces it when builtFrom finds other
 * tables or another version. Code that edits a route or signal table in place must therefore call
 * linksChanged().
 */
#include "diagram/LayoutLinks.h"

#include "diagram/Layout.h"
#include "diagram/SignalBits.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace diagram {

namespace {

// The kinds the links keep, by their slot in the per-kind tables.
int slotOf(int kind)
{
    return kind == KindBlock ? 0 : kind == KindTurnout ? 1 : kind == KindSignal ? 2 : -1;
}

// One more than the number of objects, so that an object's number is its index and entry 0 stays
// empty.
size_t countOf(int slot)
{
    return size_t(slot == 0 ? BlockCount : slot == 1 ? TurnoutCount : SignalCount) + 1;
}

// Appends the route to the object's list, once: a route's entries are consecutive, so a
// repeat of the same object in one route comes right after its first.
template <typename Entry> void addRoutes(std::vector<std::vector<std::vector<int16_t>>> &byKind, const std::vector<Entry> &entries)
{
    byKind.assign(3, {});
    for (int slot = 0; slot < 3; ++slot)
        byKind[size_t(slot)].assign(countOf(slot), {});
    for (const Entry &e : entries) {
        const int slot = slotOf(e.kind);
        const int number = int(int16_t(e.element));
        // Kinds without a slot and numbers outside the tables are passed over. The slot is tested
        // first because countOf would take -1 for the signal slot.
        if (slot < 0 || e.route < 1 || number < 1 || size_t(number) >= countOf(slot))
            continue;
        std::vector<int16_t> &list = byKind[size_t(slot)][size_t(number)];
        if (std::find(list.begin(), list.end(), e.route) == list.end()) {
            // Inserting at the upper bound keeps the list ascending whatever the order of the
            // entries: route 5 added to {3, 9} gives {3, 5, 9}.
            list.insert(std::upper_bound(list.begin(), list.end(), e.route), e.route);
        }
    }
}

} // namespace

LayoutLinks::LayoutLinks(const Layout &layout)
{
    addRoutes(m_checking, layout.checkEntries);
    addRoutes(m_activating, layout.activationElements);
    // From the entries' own route numbers, as the lists above.
    std::vector<char> seen(layout.routes.size(), 0);
    auto mark = [&](int route) {
        // Route 0 and numbers past the end of the routes table leave no mark.
        if (route >= 1 && size_t(route) < seen.size())
            seen[size_t(route)] = 1;
    };
    for (const RouteCheckEntry &e : layout.checkEntries)
        mark(e.route);
    for (const RouteElement &e : layout.activationElements)
        mark(e.route);
    // Walking the marks by number yields the routes in ascending order, one time apiece, however
    // many entries they have.
    for (size_t n = 1; n < seen.size(); ++n)
        if (seen[n])
            m_withEntries.push_back(int16_t(n));
    m_namingBlock.assign(layout.blocks.size(), {});
    m_readingTurnout.assign(layout.turnouts.size(), {});
    // Comparing with the last entry is enough to avoid duplicates, because signals are added in
    // ascending order. If signal 5 names block 12 both as its block and as its second block, list
    // 12 gets a single 5.
    auto add = [](std::vector<std::vector<int>> &lists, int at, int signal) {
        if (at >= 1 && size_t(at) < lists.size() && (lists[size_t(at)].empty() || lists[size_t(at)].back() != signal))
            lists[size_t(at)].push_back(signal);
    };
    for (size_t n = 1; n < layout.signals.size(); ++n) {
        const Signal &s = layout.signals[n];
        if (signalNamesBlock(s, s.block))
            add(m_namingBlock, s.block, int(n));
        if (signalNamesBlock(s, s.secondBlock))
            add(m_namingBlock, s.secondBlock, int(n));
        if (signalReadsTurnout(s, s.turnout))
            add(m_readingTurnout, s.turnout, int(n));
    }
    // Slot 0 is the block table, so this collects the blocks that at least one route checks.
    for (size_t n = 1; n < m_checking[0].size(); ++n)
        if (!m_checking[0][n].empty())
            m_checkedBlocks.push_back(int16_t(n));
    for (size_t n = 1; n < layout.signals.size(); ++n)
        if (layout.signals[n].type >= 1)
            m_signalsInUse.push_back(int(n));
    for (size_t n = 1; n < m_namingBlock.size(); ++n)
        if (!m_namingBlock[n].empty())
            m_blocksWithSignals.push_back(int(n));
    // Remembers which tables the lists came from. builtFrom compares these pointers and does not
    // follow them, so they may point at storage the layout has since given up.
    m_routes = layout.routes.data();
    m_checks = layout.checkEntries.data();
    m_elements = layout.activationElements.data();
    m_signals = layout.signals.data();
    m_routeCount = layout.routes.size();
    m_checkCount = layout.checkEntries.size();
    m_elementCount = layout.activationElements.size();
    m_signalCount = layout.signals.size();
    m_version = layout.linksVersion();
}

// Pointers and sizes reveal a table that was reallocated, swapped or resized. A value overwritten
// in place changes neither, so that case rests on the version number alone.
bool LayoutLinks::builtFrom(const Layout &layout, uint64_t version) const
{
    return m_version == version && m_routes == layout.routes.data() && m_checks == layout.checkEntries.data()
        && m_elements == layout.activationElements.data() && m_signals == layout.signals.data()
        && m_routeCount == layout.routes.size() && m_checkCount == layout.checkEntries.size()
        && m_elementCount == layout.activationElements.size() && m_signalCount == layout.signals.size();
}

// An unknown kind or an out-of-range number yields a shared empty list, so callers can loop over
// the result without checking first.
const std::vector<int16_t> &LayoutLinks::listOf(const std::vector<Lists> &byKind, int kind, int number)
{
    static const std::vector<int16_t> none;
    const int slot = slotOf(kind);
    if (slot < 0 || size_t(slot) >= byKind.size() || number < 1 || size_t(number) >= byKind[size_t(slot)].size())
        return none;
    return byKind[size_t(slot)][size_t(number)];
}

const std::vector<int16_t> &LayoutLinks::routesChecking(int kind, int number) const
{
    return listOf(m_checking, kind, number);
}

const std::vector<int16_t> &LayoutLinks::routesActivating(int kind, int number) const
{
    return listOf(m_activating, kind, number);
}

const std::vector<int> &LayoutLinks::signalsNamingBlock(int block) const
{
    static const std::vector<int> none;
    return block >= 1 && size_t(block) < m_namingBlock.size() ? m_namingBlock[size_t(block)] : none;
}

const std::vector<int> &LayoutLinks::signalsReadingTurnout(int turnout) const
{
    static const std::vector<int> none;
    return turnout >= 1 && size_t(turnout) < m_readingTurnout.size() ? m_readingTurnout[size_t(turnout)] : none;
}

// Compares the contents of the lists and leaves out the pointers and version, so a freshly built
// object can be held against a cached one.
bool LayoutLinks::sameLists(const LayoutLinks &other) const
{
    return m_checking == other.m_checking && m_activating == other.m_activating && m_withEntries == other.m_withEntries
        && m_checkedBlocks == other.m_checkedBlocks && m_signalsInUse == other.m_signalsInUse && m_namingBlock == other.m_namingBlock
        && m_readingTurnout == other.m_readingTurnout;
}

// Returns the layout's links, rebuilding them first if they are absent or out of date. The
// reference points into the object held by the layout, so do not keep it across a table change
// followed by another call, which replaces that object.
const LayoutLinks &layoutLinks(const Layout &layout)
{
    if (!layout.m_links || !layout.m_links->builtFrom(layout, layout.linksVersion()))
        layout.m_links = std::make_shared<const LayoutLinks>(layout);
#ifndef NDEBUG
    // A table changed in place without linksChanged() leaves the links stale: the debug build
    // (the tests') compares them with fresh ones now and then.
    static std::atomic<unsigned> calls{0};
    // The counter is shared between layouts, so the costly rebuild for comparison runs on calls
    // 4096, 8192 and so on, for whichever layout is asked about then.
    if (++calls % 4096 == 0 && !layout.m_links->sameLists(LayoutLinks(layout))) {
        std::fprintf(stderr, "LayoutLinks: a route or signal table changed without Layout::linksChanged()\n");
        std::abort();
    }
#endif
    return *layout.m_links;
}

} // namespace diagram
