#pragma once

// What the randomized interlocking runs share, on the bus side's rig and on the desk's core:
// the demo's extension, the model of who holds what, the signals a train passed, whose train
// stands in a block, and the link's decisions, with who asked for them, handed to the station
// watch.

#include "buslink/AddressIndex.h"
#include "buslink/BusEvaluator.h"
#include "buslinktest/InterlockingCheck.h"
#include "buslink/InterlockingGate.h"
#include "buslink/LayoutOutputs.h"
#include "buslink/RouteRunner.h"
#include "buslink/Interlocking.h"
#include "diagram/Layout.h"
#include "diagram/LayoutLinks.h"
#include "diagram/SignalBits.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace buslink::test {

inline constexpr int kRoutes = 7; // 1..5 defined (6 too in the bus run: callingRoutes), 7 not
inline constexpr int kBlocks = 14;

inline bool holding(int state) { return state >= RouteActivatingManual && state <= RouteReleaseTimetable; }
inline bool isSet(int state) { return state == RouteSetManual || state == RouteSetTimetable; }

// The layout and routes a run looks at.
struct RunView {
    const diagram::Layout &layout;
    const RouteRunner &runner;
    int state(int route) const { return layout.routes[size_t(route)].state; }
    // The objects of a route's check list.
    std::vector<diagram::RouteCheckEntry> checkList(int route) const
    {
        std::vector<diagram::RouteCheckEntry> list;
        for (const diagram::RouteCheckEntry &e : layout.checkEntries)
            if (e.route == route)
                list.push_back(e);
        return list;
    }
};

// What the random run knows besides the layout: which route reserved what since its check
// passed (an object leaves that set once it is released), and which block was requested by
// hand for which loco.
class InterlockingModel
{
public:
    InterlockingModel(RunView rig, const TrainPassage &passage)
        : m_rig(rig), m_passage(passage)
    {
        for (int r = 1; r <= kRoutes; ++r) {
            m_checkLists[size_t(r)] = rig.checkList(r);
            for (const auto &e : m_checkLists[size_t(r)])
                m_objects.insert({ e.kind, e.element });
        }
        for (int r = 1; r <= kRoutes; ++r)
            m_state[size_t(r)] = rig.state(r);
        for (int n = 1; n <= kBlocks; ++n)
            m_blockRoute[size_t(n)] = rig.layout.blocks[size_t(n)].route;
    }

    void requestedByHand(int block, const std::string &loco) { m_manual[{diagram::KindBlock, block}] = loco; }
    // A turnout or signal held for a loco outside a route (the timetable's request of a turnout).
    void heldOutsideRoutes(int kind, int number, const std::string &loco) { m_manual[{kind, number}] = loco; }

    // Checks the layout against the model and brings the model up to date; empty when the
    // interlocking holds, else what is wrong.
    std::string observe()
    {
        FaultText out;
        const diagram::Layout &l = m_rig.layout;
        for (int r = 1; r <= kRoutes; ++r) {
            const diagram::Route &route = l.routes[size_t(r)];
            const int before = m_state[size_t(r)];
            m_state[size_t(r)] = route.state;
            auto &owned = m_owned[size_t(r)];
            // A released route (its requester gone) that runs its deactivation holds nothing: what
            // it held is its requester's by other means, or free.
            // Nor one taken back before its check passed (a called route whose caller gave up).
            if (!holding(route.state) || !route.holdsObjects
                || (route.requester.empty() && route.state >= RouteDeactivatingManual)) {
                owned.clear();
                continue;
            }
            // (Requested and checked within one look: a route another route's element asked for.)
            if ((before < RouteActivatingManual || before > RouteSetTimetable)
                && (route.state == RouteActivatingManual || route.state == RouteActivatingTimetable)) {
                // A passed check holds everything the route names for its requester.
                owned.clear();
                for (const auto &e : m_checkLists[size_t(r)]) {
                    if (holder(e.kind, e.element) != route.requester)
                        out << "route " << r << " passed its check without holding " << name(e.kind, e.element)
                            << " (held for '" << holder(e.kind, e.element) << "')\n";
                    owned.insert({ e.kind, e.element });
                }
            } else if (before < RouteActivatingManual && route.state >= RouteDeactivatingManual) {
                // Checked and already being taken back within one look (its first write was
                // refused while routes took steps between two cycles): it holds what it took
                // for its requester until the take-back frees it, not what was held before.
                owned.clear();
                for (const auto &e : m_checkLists[size_t(r)])
                    if (holder(e.kind, e.element) == route.requester && !m_manual.count({e.kind, e.element})
                        && (e.kind != diagram::KindBlock || l.blocks[size_t(e.element)].route == r))
                        owned.insert({ e.kind, e.element });
            }
            // And the other signals into its blocks, held at stop for it: any signal that names
            // one of its blocks, whichever way its turnout lies (a turnout's move may make it
            // lead into them).
            for (const int s : guardsOf(r))
                if (holder(diagram::KindSignal, s) == route.requester)
                    owned.insert({ diagram::KindSignal, s });
            for (auto it = owned.begin(); it != owned.end();) {
                const std::string &h = holder(it->first, it->second);
                // Released; given back by its release or deactivation (the blocks' records show
                // it gave them up); or, while being set or set, let go behind the train (a guard
                // whose block the train left, which another route may take at once).
                const bool givenBack = route.state >= RouteDeactivatingManual
                    ? m_passage.gaveUp(l, r, it->first, it->second)
                    : m_passage.behindTrain(l, r, it->first, it->second);
                if (h.empty() || (h != route.requester && givenBack)) {
                    it = owned.erase(it);
                    continue;
                }
                if (h != route.requester)
                    out << "route " << r << (isSet(route.state) ? " (set)" : "") << " lost "
                        << name(it->first, it->second) << " to '" << h << "' without releasing it\n";
                ++it;
            }
            // Taken again for the same requester (a block freed by hand meanwhile), or a block
            // handed on to it by another route of the requester that was released, also while
            // it is being released itself; not what the route gave back behind its train, which
            // is its requester's by other means, unless its activation runs again after the
            // layout was loaded (it takes its blocks anew from its first element).
            for (const auto &e : m_checkLists[size_t(r)])
                if (holder(e.kind, e.element) == route.requester
                    && (!m_passage.behindTrain(l, r, e.kind, e.element) || m_passage.restarted(r))
                    && (route.state <= RouteSetTimetable
                        || (e.kind == diagram::KindBlock && l.blocks[size_t(e.element)].route == r)))
                    owned.insert({ e.kind, e.element });
        }
        for (int r1 = 1; r1 <= kRoutes; ++r1)
            for (int r2 = r1 + 1; r2 <= kRoutes && !m_owned[size_t(r1)].empty(); ++r2) {
                if (m_owned[size_t(r2)].empty() || l.routes[size_t(r1)].requester == l.routes[size_t(r2)].requester)
                    continue; // one loco's routes may share its own reservations
                for (const auto &o : m_owned[size_t(r1)])
                    if (m_owned[size_t(r2)].count(o))
                        out << name(o.first, o.second) << " held by routes " << r1 << " and " << r2
                            << " of two requesters\n";
            }
        // A block taken by a route is taken for that route's requester.
        for (int n = 1; n <= kBlocks; ++n) {
            const diagram::Block &b = l.blocks[size_t(n)];
            if (b.route != m_blockRoute[size_t(n)] && b.route > 0 && b.state >= 2 && b.state <= 5
                && b.requestLoco != l.routes[size_t(b.route)].requester)
                out << "route " << b.route << " took block " << n << " held for '" << b.requestLoco << "'\n";
            m_blockRoute[size_t(n)] = b.route;
        }
        // Whatever is held has an owner: a route that reserved it, or a request by hand.
        for (auto it = m_manual.begin(); it != m_manual.end();)
            it = holder(it->first.first, it->first.second) != it->second ? m_manual.erase(it) : std::next(it);
        for (const auto &[kind, number] : m_objects) {
            const std::string &h = holder(kind, number);
            if (h.empty() || m_manual.count({kind, number}))
                continue;
            bool owner = false;
            for (int r = 1; r <= kRoutes && !owner; ++r)
                owner = l.routes[size_t(r)].requester == h && m_owned[size_t(r)].count({ kind, number });
            if (!owner)
                out << name(kind, number) << " held for '" << h << "' by nobody\n";
        }
        return out.str();
    }

private:
    // The signals that name a block of the route's check list (as its block or second block) and
    // that the route's file does not name itself.
    std::vector<int> guardsOf(int route) const
    {
        const diagram::Layout &l = m_rig.layout;
        std::vector<int> guards;
        auto named = [&](int s) {
            for (const auto &e : m_checkLists[size_t(route)])
                if (e.kind == diagram::KindSignal && e.element == s)
                    return true;
            for (const auto &e : l.activationElements)
                if (e.route == route && e.kind == diagram::KindSignal && e.element == s)
                    return true;
            return false;
        };
        for (const auto &e : m_checkLists[size_t(route)]) {
            if (e.kind != diagram::KindBlock)
                continue;
            for (const int s : diagram::layoutLinks(l).signalsInUse()) {
                const diagram::Signal &sg = l.signals[size_t(s)];
                if (sg.type >= 1 && (sg.block == e.element || sg.secondBlock == e.element) && !named(int(s))
                    && std::find(guards.begin(), guards.end(), int(s)) == guards.end())
                    guards.push_back(int(s));
            }
        }
        return guards;
    }
    // Who holds the object: a block only while requested (states 2..5).
    const std::string &holder(int kind, int n) const
    {
        static const std::string nobody;
        const diagram::Layout &l = m_rig.layout;
        if (kind == diagram::KindBlock) {
            const diagram::Block &b = l.blocks[size_t(n)];
            return b.state >= 2 && b.state <= 5 ? b.requestLoco : nobody;
        }
        return kind == diagram::KindTurnout ? l.turnouts[size_t(n)].requestLoco : l.signals[size_t(n)].requestLoco;
    }
    static std::string name(int kind, int n)
    {
        return (kind == diagram::KindBlock ? "block " : kind == diagram::KindTurnout ? "turnout " : "signal ")
            + std::to_string(n);
    }

    RunView m_rig;
    const TrainPassage &m_passage;
    std::array<std::vector<diagram::RouteCheckEntry>, kRoutes + 1> m_checkLists;
    std::set<std::pair<int, int>> m_objects; // every object some check list names
    std::array<int, kRoutes + 1> m_state {};
    std::array<std::set<std::pair<int, int>>, kRoutes + 1> m_owned;
    std::array<int, kBlocks + 1> m_blockRoute {};
    std::map<std::pair<int, int>, std::string> m_manual;
};


inline constexpr int kSignals = 7;

// The demo with what the random run needs besides: signal 4 reads block 3 or, with turnout 1
// diverging, block 2 (as routes 1 and 2 lead), and turnout 1 reports its position by feedback
// (address 13, bit 1), as turnout 3 does (bit 3);
// turnouts 1 and 3 are coupled (routes 1 and 2 name turnout 1, route 4 turnout 3); signal 2
// guards blocks 2 and 5 without a turnout; distant signal 5 has the inverted partner 6,
// signal 7 the inverted one-bit partner 1. Route 1 sets SX bit 8 of the signals' byte 21 before
// it clears its signal and takes the bit back after its first deactivation element (kRouteSxAddress, kRouteSxBit: the
// run's other writers leave that bit alone, so that the station shows what the route set).
// Routes 2 and 4 pause before their turnout (kRoutePauseMs): a train may enter the turnout's
// block after the check and before the throw.
inline constexpr int kRouteSxAddress = 21;
inline constexpr int kRouteSxBit = 8;
inline constexpr int kRoutePauseMs = 600;

// Puts an element into a route's list of activation or deactivation elements at `at` (0 is the
// route's first), moving the later routes' first elements along.
inline void insertRouteElement(diagram::Layout &l, bool activation, int route, size_t at, diagram::RouteElement e)
{
    auto &list = activation ? l.activationElements : l.deactivationElements;
    const int first = activation ? l.routes[size_t(route)].firstActivationElement
                                 : l.routes[size_t(route)].firstDeactivationElement;
    const size_t index = size_t(first) - 1 + at;
    list.insert(list.begin() + std::ptrdiff_t(index), e);
    for (diagram::Route &r : l.routes) {
        int &f = activation ? r.firstActivationElement : r.firstDeactivationElement;
        if (&r != &l.routes[size_t(route)] && f >= 1 && size_t(f) - 1 >= index)
            ++f;
    }
}

inline void extendDemo(diagram::Layout &l, AddressIndex &index)
{
    l.signals[4].secondBlock = 2;
    l.blocks[2].signal = 4;
    l.turnouts[1].feedbackAddress = 13;
    index.AddElementAssignment(diagram::AddrTurnoutFeedback, 1, 1, 13, 0);
    l.turnouts[1].coupledTurnout = 3;
    l.turnouts[3].coupledTurnout = 1;
    l.signals[2].secondBlock = 5;
    l.blocks[5].signal = 2;
    l.signals[5].partnerSignal = 6;
    l.signals[6].inverted = 0x80;
    l.signals[7].partnerSignal = 1;
    l.signals[1].inverted = 0x80;
    index.rebuildSignalLinks(l);
    // Route 1: block 3, turnout 1, block 1, the SX bit, signal 4.
    const std::string set = std::to_string(kRouteSxBit) + "%1%1", clear = std::to_string(kRouteSxBit) + "%1%0";
    insertRouteElement(l, true, 1, 3, diagram::RouteElement{1, diagram::KindSxBit, kRouteSxAddress, set});
    insertRouteElement(l, false, 1, 1, diagram::RouteElement{1, diagram::KindSxBit, kRouteSxAddress, clear});
    for (const int route : {2, 4})
        insertRouteElement(l, true, route, 1, diagram::RouteElement{int16_t(route), diagram::KindPause, kRoutePauseMs, ""});
}

// The free blocks a train may enter while the route is being set: those of the turnouts its
// activation has still to throw (and of their coupled turnouts), where the throw would go under
// the train; with none left, the free blocks of its check list.
inline std::vector<int> blocksToEnter(const RunView &view, int route)
{
    const diagram::Layout &l = view.layout;
    std::vector<int> ahead, checked;
    auto add = [&](std::vector<int> &to, int block) {
        if (block >= 1 && block <= kBlocks && !diagram::blockStateOccupied(l.blocks[size_t(block)].state)
            && std::find(to.begin(), to.end(), block) == to.end())
            to.push_back(block);
    };
    auto turnoutBlock = [&](int n) { return n >= 1 && size_t(n) < l.turnouts.size() ? l.turnouts[size_t(n)].block : 0; };
    const auto &list = l.activationElements;
    const int cursor = l.routes[size_t(route)].activationCursor;
    if (cursor >= 1)
        for (size_t i = size_t(cursor) - 1; i < list.size() && list[i].route == route; ++i)
            if (list[i].kind == diagram::KindTurnout) {
                add(ahead, turnoutBlock(list[i].element));
                if (list[i].element >= 1 && size_t(list[i].element) < l.turnouts.size())
                    add(ahead, turnoutBlock(l.turnouts[size_t(list[i].element)].coupledTurnout));
            }
    if (!ahead.empty())
        return ahead;
    for (const auto &e : view.checkList(route))
        if (e.kind == diagram::KindBlock)
            add(checked, e.element);
    return checked;
}

// A turnout the timetable's commands switch (1..3): now and then one whose block is held for a
// loco with a train in it, which a sequence asking as itself must leave where it lies.
template <typename Pick> int turnoutForTimetable(const diagram::Layout &l, Pick pick)
{
    std::vector<int> underHeldTrain;
    for (int n = 1; n <= 3; ++n) {
        const int block = l.turnouts[size_t(n)].block;
        if (block >= 1 && block <= kBlocks && (l.blocks[size_t(block)].state == 3 || l.blocks[size_t(block)].state == 5))
            underHeldTrain.push_back(n);
    }
    if (!underHeldTrain.empty() && pick(0, 1))
        return underHeldTrain[size_t(pick(0, int(underHeldTrain.size()) - 1))];
    return pick(1, 3);
}

// A signal a click or the timetable asks to show an aspect: now and then one that leads into a
// block a route holds without naming the signal, which must stay at stop; else `signal`.
template <typename Pick> int signalToSwitch(const diagram::Layout &l, int signal, Pick pick)
{
    const buslink::InterlockingGate gate(l);
    std::vector<int> intoRouteBlock;
    for (int n = 1; n <= kSignals; ++n) {
        const diagram::GuardedBlocks g = diagram::signalGuardedBlocks(l, l.signals[size_t(n)]);
        for (const int block : {g.first, g.second})
            if (const int route = block >= 1 && block <= kBlocks ? gate.routeHolding(diagram::KindBlock, block) : 0;
                route != 0 && !gate.routeNames(route, diagram::KindSignal, n)) {
                intoRouteBlock.push_back(n);
                break;
            }
    }
    if (!intoRouteBlock.empty() && pick(0, 1))
        return intoRouteBlock[size_t(pick(0, int(intoRouteBlock.size()) - 1))];
    return signal;
}

// A value the run's other writers put on a byte: the bit route 1 sets stays as it was.
inline int keepRouteSxBit(int address, int value, int before)
{
    const int mask = 1 << (kRouteSxBit - 1);
    return address == kRouteSxAddress ? (value & ~mask) | (before & mask) : value;
}

// Which signals may show proceed over an occupied block: those another controller put there,
// and those the train passed (the signal showed proceed towards the same blocks, free, before
// the train entered). Anything the desk sets is held at stop.
class SignalWatch
{
public:
    explicit SignalWatch(RunView rig) : m_rig(rig) { observe(false, 0); }

    // After a step: external tells that the step was another controller's write of signal
    // bytes, targeted names a signal the step set.
    void observe(bool external, int targeted)
    {
        const diagram::Layout &l = m_rig.layout;
        for (int n = 1; n <= kSignals; ++n) {
            const diagram::Signal &s = l.signals[size_t(n)];
            Seen now;
            now.aspect = s.aspect;
            now.proceed = diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect);
            now.guarded = blocksSignalLeadsInto(l, s, nullptr);
            now.occupied = false;
            for (const int b : now.guarded)
                now.occupied = now.occupied
                    || (b > 0 && (station ? blockOccupiedOnTrack(l, b, *station) : diagram::blockStateOccupied(l.blocks[size_t(b)].state)));
            const Seen &before = m_seen[size_t(n)];
            const bool changed = now.aspect != before.aspect;
            now.external = external && changed ? true : (changed || n == targeted) ? false : before.external;
            const bool same = !changed && n != targeted && now.guarded == before.guarded;
            const bool passed = before.proceed && same && (before.allowed || !before.occupied);
            now.allowed = now.proceed && (now.external || passed);
            // Proceed over an occupied block that no block change has met since: put there by
            // another controller, or already so when automatic signals went on.
            now.stays = now.proceed && now.occupied && ((external && changed) || (before.stays && same));
            m_seen[size_t(n)] = now;
        }
    }
    bool allowed(int n) const { return n >= 1 && n <= kSignals && m_seen[size_t(n)].allowed; }
    // Its aspect was last set by another controller.
    bool external(int n) const { return n >= 1 && n <= kSignals && m_seen[size_t(n)].external; }
    // Automatic signals went on: what shows proceed over an occupied block stays until its
    // blocks change.
    void automaticSignalsOn()
    {
        // As the layout is now: a train may have entered a block since the last look.
        observe(false, 0);
        for (Seen &s : m_seen)
            s.stays = s.proceed && s.occupied;
    }
    // Exempt from the automatic-signal rule (checkGuardedSignalsStop).
    bool stays(int n) const { return n >= 1 && n <= kSignals && m_seen[size_t(n)].stays; }

    // Where the trains in a signal's blocks are read (the blocks' states where not given): the
    // track the run's checks read.
    const StationView *station = nullptr;

private:
    struct Seen {
        int aspect = -1;
        bool proceed = false, occupied = false, external = false, allowed = false, stays = false;
        std::array<int, 2> guarded {};
    };
    RunView m_rig;
    std::array<Seen, kSignals + 1> m_seen {};
};

// Deactivation sets that throw turnouts: route 1 puts turnout 1 straight, route 3 turnout 2
// diverging, so that deactivations (also of routes released before their check) meet
// turnouts other routes hold.
inline void turnoutsInDeactivationSets(diagram::Layout &layout)
{
    auto &list = layout.deactivationElements;
    list[size_t(layout.routes[1].firstDeactivationElement) - 1] = diagram::RouteElement{1, diagram::KindTurnout, 1, "0"};
    list[size_t(layout.routes[3].firstDeactivationElement) - 1] = diagram::RouteElement{3, diagram::KindTurnout, 2, "1"};
}

// The link's evaluator with the station watch looking on: every write the link accepts is a
// decision, in that order; a value the link changes at the sending replaces its decision.
class DecisionRecorder final : public BusChangeEvaluator
{
public:
    DecisionRecorder(BusEvaluator &inner, StationWriteWatch &watch, const diagram::Layout &layout,
                     const AddressIndex &index, const BusWriteQueue &queue)
        : m_inner(inner), m_watch(watch), m_layout(layout), m_index(index), m_queue(queue)
    {
    }
    void evaluateBusChange(int line, int address, int oldValue, int newValue) override
    {
        m_inner.evaluateBusChange(line, address, oldValue, newValue);
    }
    void evaluateClientWrite(int line, int address, int oldValue, int newValue) override
    {
        m_inner.evaluateClientWrite(line, address, oldValue, newValue);
    }
    void ownWriteQueued(const BusWrite &write) override
    {
        // The write the decision went into: the byte's latest waiting one, just queued or merged.
        uint64_t into = 0;
        m_queue.anyWaiting([&](const BusWrite &w) {
            if (w.line == write.line && w.address == write.address)
                into = std::max(into, w.queuedOrder);
            return false;
        });
        // A write the link sends again because the bus did not show it decides nothing: its
        // bits are the decisions of the writes it repeats.
        m_watch.decided(m_layout, m_index, write.line, write.address, write.resent ? write.value : write.valueBefore,
                        write.value & 0xFF, write.ownBits, {write.requester, write.route}, into);
        if (queued)
            queued(write);
        m_inner.ownWriteQueued(write);
    }
    int valueToSend(const BusWrite &write, std::vector<GateAnswer> &refused) override
    {
        const int value = m_inner.valueToSend(write, refused);
        const WriteAsker asker{write.requester, write.route};
        m_watch.goingOut(write.line, write.address, write.value, value, &asker, write.queuedOrder);
        return value;
    }
    int refusedThrowBits(const BusWrite &write, int bits) const override { return m_inner.refusedThrowBits(write, bits); }
    int refusedProceedBits(const BusWrite &write, int value, int bits) const override
    {
        return m_inner.refusedProceedBits(write, value, bits);
    }
    int occupiedTurnoutBits(int line, int address) const override { return m_inner.occupiedTurnoutBits(line, address); }
    int signalBitsSharing(int line, int address, int bits) const override { return m_inner.signalBitsSharing(line, address, bits); }
    int turnoutBits(int line, int address) const override { return m_inner.turnoutBits(line, address); }
    int signalBitsAtStop(int line, int address, int value) const override
    {
        return m_inner.signalBitsAtStop(line, address, value);
    }

    // Told of every write the link queues, after the watch.
    std::function<void(const BusWrite &)> queued;

private:
    BusEvaluator &m_inner;
    StationWriteWatch &m_watch;
    const diagram::Layout &m_layout;
    const AddressIndex &m_index;
    const BusWriteQueue &m_queue;
};

// Whose train stands in a block: the loco the detection identified there, or the requester whose
// route's check reserved the block while it was occupied (its start block), until the block
// is free again.
class TrainOwners
{
public:
    explicit TrainOwners(RunView rig) : m_rig(rig) {}
    // After a step or a cycle: routes whose check passed since (from `before`) note the occupied
    // blocks of their check lists; blocks that became free forget their owner.
    void observe(const std::array<int, kRoutes + 1> &before)
    {
        const diagram::Layout &l = m_rig.layout;
        for (int r = 1; r <= kRoutes; ++r) {
            const int was = before[size_t(r)], now = m_rig.state(r);
            const bool checked = (now == RouteActivatingManual || now == RouteActivatingTimetable)
                && (was < RouteActivatingManual || was > RouteSetTimetable);
            if (!checked)
                continue;
            for (const auto &e : m_rig.checkList(r))
                if (e.kind == diagram::KindBlock && diagram::blockStateOccupied(l.blocks[size_t(e.element)].state))
                    m_started.insert({l.routes[size_t(r)].requester, e.element});
        }
        for (auto it = m_started.begin(); it != m_started.end();)
            it = diagram::blockStateOccupied(l.blocks[size_t(it->second)].state) ? std::next(it) : m_started.erase(it);
    }
    // Whether the train in the occupied block is the requester's: the loco the detection
    // identified there, or, with none identified, the requester's train that stood there when
    // a route of it passed its check.
    bool own(const std::string &requester, int block) const
    {
        const std::string &detected = m_rig.layout.blocks[size_t(block)].detectedLoco;
        return !requester.empty() && (detected.empty() ? m_started.count({requester, block}) > 0 : detected == requester);
    }
    std::array<int, kRoutes + 1> states() const
    {
        std::array<int, kRoutes + 1> s{};
        for (int r = 1; r <= kRoutes; ++r)
            s[size_t(r)] = m_rig.state(r);
        return s;
    }

private:
    RunView m_rig;
    std::set<std::pair<std::string, int>> m_started;
};

// Pattern buttons on the byte of turnouts 1..3 (12) and on a byte of signals (20).
inline void patternButtons(diagram::Layout &layout)
{
    struct Pattern {
        int button, address;
        const char *on, *off;
    };
    for (const Pattern &p : {Pattern{1, 12, "XXXXX1X1", "XXXXX0X0"}, Pattern{2, 20, "XXXXXX11", "XXXXXX00"}}) {
        diagram::PushButton &b = layout.buttons[size_t(p.button)];
        b.busLine = 1;
        b.address = int16_t(p.address);
        b.bit = 0;
        b.onPattern = p.on;
        b.offPattern = p.off;
        b.stateMask = "XXXXXXXX";
        b.resetTime = 0;
        b.group = 0;
    }
}

// The timetable's markings as a run made them: whether each sequence marks (MS, MF, MZ) and
// the blocks its block requests took for a loco while it marked. MZ gives back what the
// sequence marked: a block still held for the loco it was requested for is that loco's own
// release (no log line); any other block MZ frees lost its request.
class TimetableMarks
{
public:
    // MS (47), MF (46) or MZ (48) of the sequence.
    void markingCommand(int sequence, int id)
    {
        m_on[size_t(sequence)] = id == 47;
        if (id == 48)
            m_blocks[size_t(sequence)].clear();
    }
    // A block request of the sequence for loco, with the block's state before it: granted
    // from free, it is marked while the sequence marks.
    void requested(const diagram::Layout &l, int sequence, int block, const std::string &loco, int stateBefore)
    {
        const diagram::Block &b = l.blocks[size_t(block)];
        if (m_on[size_t(sequence)] && stateBefore == 0 && (b.state == 2 || b.state == 3) && b.requestLoco == loco)
            m_blocks[size_t(sequence)].emplace_back(block, loco);
    }
    // Before MZ of the sequence: the blocks it gives back as their requester's own release.
    std::vector<int> ownReleases(const diagram::Layout &l, int sequence) const
    {
        std::vector<int> blocks;
        for (const auto &[n, loco] : m_blocks[size_t(sequence)])
            if ((l.blocks[size_t(n)].state == 2 || l.blocks[size_t(n)].state == 3) && l.blocks[size_t(n)].requestLoco == loco)
                blocks.push_back(n);
        return blocks;
    }
    // Whether the sequence marked anything MZ would give back.
    bool holds(int sequence) const { return !m_blocks[size_t(sequence)].empty(); }

private:
    std::array<bool, 3> m_on {};
    std::array<std::vector<std::pair<int, std::string>>, 3> m_blocks;
};

// Blocks requested (states 2..5) for any loco: how many a step gave back.
inline int heldBlocks(const diagram::Layout &l)
{
    int n = 0;
    for (int b = 1; b <= kBlocks; ++b)
        n += l.blocks[size_t(b)].state >= 2 && l.blocks[size_t(b)].state <= 5;
    return n;
}

// What a run's timetable holds steps changed: block requests granted and refused, give-backs
// (MZ) of a sequence that held blocks and of one that held none, and the blocks they freed.
struct TimetableHoldCounts {
    int requestsGranted = 0, requestsRefused = 0, turnoutsHeld = 0, giveBacksHolding = 0, giveBacksEmpty = 0,
        blocksGivenBack = 0;
    std::string text() const
    {
        return "BA " + std::to_string(requestsGranted) + "/" + std::to_string(requestsRefused) + " WA "
            + std::to_string(turnoutsHeld) + " MZ " + std::to_string(giveBacksHolding) + "/"
            + std::to_string(giveBacksEmpty) + " freed " + std::to_string(blocksGivenBack);
    }
};

// A block request of the timetable (BA) for loco, run by run(id, p1, p2, sequence) through the
// real command: the model and the request watch learn what it was granted, the marks what it
// marked.
template <typename Run>
void timetableBlockRequest(const diagram::Layout &l, Run run, int sequence, int block, const std::string &loco,
                           InterlockingModel &model, BlockRequestWatch &requests, TimetableMarks &marks,
                           TimetableHoldCounts &counts)
{
    const diagram::Block &b = l.blocks[size_t(block)];
    const int before = b.state;
    run(5, std::to_string(block), loco, sequence);
    if ((b.state == 2 || b.state == 3) && b.requestLoco == loco) {
        model.requestedByHand(block, loco);
        requests.granted(block, loco);
        counts.requestsGranted += before == 0;
    } else {
        ++counts.requestsRefused;
    }
    marks.requested(l, sequence, block, loco, before);
}

// One step of a sequence's holds through the timetable's real commands: a block requested
// (BA) or a turnout held (WA) for loco, marking switched on or off (MS, MF), or everything
// the sequence marked given back (MZ), by a sequence that holds something or by one that
// holds nothing.
template <typename Run, typename Pick>
void timetableHoldStep(const diagram::Layout &l, Run run, Pick pick, const std::string &loco, InterlockingModel &model,
                       BlockRequestWatch &requests, TimetableMarks &marks, TimetableHoldCounts &counts)
{
    const int sequence = pick(1, 2);
    const int kind = pick(0, 10);
    if (kind < 4) {
        timetableBlockRequest(l, run, sequence, pick(1, kBlocks), loco, model, requests, marks, counts);
    } else if (kind < 5) {
        const int turnout = pick(1, 3);
        run(88, std::to_string(turnout), loco, sequence);
        if (l.turnouts[size_t(turnout)].requestLoco == loco) {
            model.heldOutsideRoutes(diagram::KindTurnout, turnout, loco);
            ++counts.turnoutsHeld;
        }
    } else if (kind < 8) {
        const int id = pick(0, 3) ? 47 : 46;
        run(id, std::string(), std::string(), sequence);
        marks.markingCommand(sequence, id);
    } else {
        // Only the blocks still held for the loco the sequence requested them for are given
        // back as that loco's own release.
        const std::vector<int> own = marks.ownReleases(l, sequence);
        for (const int n : own)
            requests.releaseAsked(n);
        const int held = heldBlocks(l);
        run(48, std::string(), std::string(), sequence);
        marks.markingCommand(sequence, 48);
        ++(own.empty() ? counts.giveBacksEmpty : counts.giveBacksHolding);
        counts.blocksGivenBack += held - heldBlocks(l);
    }
}

// Whether the timetable sequence named by requester (as the timetable names its asker) marked
// the object: what it was granted while marking counts as its own hold.
template <typename Objects>
bool sequenceMarked(const Objects &objects, const std::string &requester, int kind, int number)
{
    for (const auto &m : objects.markings())
        if (m.kind == kind && m.number == number && objects.sequenceRequester(m.sequence).name == requester)
            return true;
    return false;
}

// A route element that waits for a release of its requester's own route waits its time
// (kWaitMs) before the route gives up on it: a wait begins with the request it belongs to,
// not with one of an activation taken back earlier. Judged on the routes' records, the clock
// and the operation log: an activation abandoned because a releasing route of its requester
// held an object ("<604>rrr, <233> loco: ... <780>yyy (loco)<605>") must have stood at its
// element for kWaitMs. Since when it stood there is taken from the look in which its cursor was
// first seen there in this activation (no later than the element's first run).
class ReleaseWaitWatch
{
public:
    static constexpr int64_t kWaitMs = 5000;
    using Text = std::function<std::string(int)>;
    explicit ReleaseWaitWatch(Text uiText) : m_text(std::move(uiText)) {}

    // Before a step or a cycle, at the clock's time then.
    void before(const diagram::Layout &l, int64_t nowMs)
    {
        m_beforeMs = nowMs;
        for (int r = 1; r <= kRoutes; ++r)
            m_stateBefore[size_t(r)] = l.routes[size_t(r)].state;
    }
    // As a line is written: a route's abandonment line keeps the routes' states of that moment,
    // so that its holder counts as being released only when it was at the refusal, not when it
    // began its release later in the same step.
    void lineWritten(const diagram::Layout &l, size_t index, const std::string &line)
    {
        if (line.find(m_text(604)) == std::string::npos || line.find(m_text(780)) == std::string::npos)
            return;
        std::array<int, kRoutes + 1> states {};
        for (int r = 1; r <= kRoutes; ++r)
            states[size_t(r)] = l.routes[size_t(r)].state;
        m_statesAtLine[index] = states;
    }
    // After it: the operation log's lines since the last look, and the clock's time now.
    std::string after(const diagram::Layout &l, int64_t nowMs, const std::vector<std::string> &log, size_t &seen)
    {
        std::string out;
        // The texts are looked up only when there are lines to read.
        std::string abandoned, held;
        if (seen < log.size()) {
            abandoned = m_text(604);
            held = m_text(780);
        }
        for (; seen < log.size(); ++seen) {
            const std::string &line = log[seen];
            const size_t at = line.find(abandoned);
            const size_t by = line.find(held);
            if (at == std::string::npos || by == std::string::npos || by < at)
                continue;
            const int route = std::atoi(line.c_str() + at + abandoned.size());
            const int holder = std::atoi(line.c_str() + by + held.size());
            if (route < 1 || route > kRoutes || holder < 1 || holder > kRoutes || holder == route)
                continue;
            const std::string &requester = l.routes[size_t(route)].requester;
            const auto stateAt = m_statesAtLine.find(seen);
            const bool releasing = stateAt != m_statesAtLine.end()
                ? isReleasing(stateAt->second[size_t(holder)])
                : isReleasing(m_stateBefore[size_t(holder)]) || isReleasing(l.routes[size_t(holder)].state);
            if (requester.empty() || !releasing || line.find("(" + requester + ")", by) == std::string::npos)
                continue;
            ++m_refusals;
            if (!m_seen[size_t(route)] || nowMs - m_since[size_t(route)] < kWaitMs)
                out += "route " + std::to_string(route) + " for '" + requester + "' gave up waiting for the release of route "
                    + std::to_string(holder) + " after " + (m_seen[size_t(route)] ? std::to_string(nowMs - m_since[size_t(route)]) : std::string("no"))
                    + " ms at its element (it waits " + std::to_string(kWaitMs) + " ms): " + line + "\n";
        }
        m_statesAtLine.clear();
        for (int r = 1; r <= kRoutes; ++r) {
            const diagram::Route &route = l.routes[size_t(r)];
            const bool activating = route.state == 3 || route.state == 4;
            if (!activating) {
                m_seen[size_t(r)] = false;
                continue;
            }
            if (!m_seen[size_t(r)] || m_cursor[size_t(r)] != route.activationCursor) {
                m_seen[size_t(r)] = true;
                m_cursor[size_t(r)] = route.activationCursor;
                m_since[size_t(r)] = m_beforeMs;
            }
        }
        return out;
    }
    // Activations given up on after a release wait.
    int refusals() const { return m_refusals; }

private:
    static bool isReleasing(int state) { return state >= 7 && state <= 11; }
    Text m_text;
    int64_t m_beforeMs = 0;
    std::array<int, kRoutes + 1> m_stateBefore {};
    std::array<bool, kRoutes + 1> m_seen {};
    std::array<int32_t, kRoutes + 1> m_cursor {};
    std::array<int64_t, kRoutes + 1> m_since {};
    std::map<size_t, std::array<int, kRoutes + 1>> m_statesAtLine;
    int m_refusals = 0;
};

// The timetable's signal commands of a sequence (1 or 2) on signals 1..count (partners and
// those without a bus address among them), while the automatic signals may be on: kind 0 SA
// holds the signal for a loco, 1 SF gives one back (mostly a held one by its holder, so that
// holds come and go and keep routes back only for a while), 2 S0..SS sets an aspect for the
// signal's holder or another loco. A hold SA took is noted for the model (heldCount counts
// it); returns the signal whose aspect S0..SS changed (0 none).
template <typename Run, typename Pick, typename AnyLoco>
int timetableSignalStep(const diagram::Layout &l, Run run, Pick pick, AnyLoco anyLoco, int kind, int count,
                        InterlockingModel &model, int &heldCount)
{
    if (kind == 0) {
        const int n = pick(1, count);
        const std::string loco = anyLoco();
        run(62, std::to_string(n), loco, pick(1, 2));
        if (l.signals[size_t(n)].requestLoco == loco) {
            model.heldOutsideRoutes(diagram::KindSignal, n, loco);
            ++heldCount;
        }
        return 0;
    }
    if (kind == 1) {
        std::vector<int> held;
        for (int m = 1; m <= count; ++m)
            if (!l.signals[size_t(m)].requestLoco.empty())
                held.push_back(m);
        const int n = !held.empty() && pick(0, 3) ? held[size_t(pick(0, int(held.size()) - 1))] : pick(1, count);
        const std::string &holder = l.signals[size_t(n)].requestLoco;
        run(63, std::to_string(n), !holder.empty() && pick(0, 3) ? std::string(holder) : anyLoco(), pick(1, 2));
        return 0;
    }
    const int n = pick(1, count);
    const std::string &holder = l.signals[size_t(n)].requestLoco;
    const int aspect = l.signals[size_t(n)].aspect;
    run(58 + pick(0, 3), std::to_string(n), !holder.empty() && pick(0, 2) ? std::string(holder) : anyLoco(), 1);
    return l.signals[size_t(n)].aspect != aspect ? n : 0;
}

// Every few thousand steps a run comes to rest through its callers: every route and block
// request reset, the sequences' marks given back (MZ) and the signals' holds by their holder
// (the timetable's SF), trains standing where they are, the automatic signals switched off and
// on again with "SigSchalten" set, and time passing until nothing waits. Then every signal
// shows what the automatic rule gives (checkSignalsAtRest). The automatic route switch is off
// meanwhile, so that no trigger sets a route again; the settings are as before afterwards.
struct RestCallers {
    // Every route and every block request reset, as the desk's "reset all routes" does.
    std::function<void()> resetAll;
    // A timetable line (id, p1, p2) of a sequence through the timetable's command path.
    std::function<void(int id, const std::string &p1, const std::string &p2, int sequence)> runLine;
    // The "SigSchalten" preference taken over.
    std::function<void(bool on)> sigSchalten;
    // The automatic signals switched, as the toolbar button does; whether they are on.
    std::function<void(bool on)> automaticSignals;
    std::function<bool()> automaticSignalsOn;
    // Time passes in the run's cycles, with its checks after each, until done() holds; false
    // when it did not within the run's deadline or a check failed (which the run reported).
    std::function<bool(const std::function<bool()> &done)> cycles;
};

// What went wrong coming to rest; empty when every signal showed what the rule gives.
inline std::string comeToRest(const diagram::Layout &l, RouteRunner &runner, const LayoutOutputs &outputs,
                              const BusWriteQueue &queue, TimetableMarks &marks, const RestCallers &callers,
                              const RestCheck &check)
{
    runner.StoreAutoRouteSwitch(false);
    struct AutoRoutesBack {
        RouteRunner &runner;
        ~AutoRoutesBack() { runner.StoreAutoRouteSwitch(true); }
    } back{runner};
    auto settled = [&] {
        for (int r = 1; r <= kRoutes; ++r)
            if (const int st = l.routes[size_t(r)].state; st >= 1 && st <= 11)
                return false;
        return !outputs.signals.batch().active && !outputs.turnouts.batch().active;
    };
    callers.resetAll();
    // What was asked before goes out first: the automatic signals decide on the signals'
    // records, which a write still waiting (the bus monitor's byte, say) changes only when it
    // is sent, as an operator's switch after them would.
    if (!callers.cycles([&] { return settled() && queue.empty(); }))
        return "the routes did not come to rest\n";
    for (const int sequence : {1, 2}) {
        callers.runLine(48, {}, {}, sequence);
        marks.markingCommand(sequence, 48);
    }
    // Signals still held for a loco: their holder gives them back.
    for (size_t n = 1; n < l.signals.size(); ++n)
        if (const std::string holder = l.signals[n].requestLoco; !holder.empty())
            callers.runLine(63, std::to_string(n), holder, 1);
    const bool wasOn = callers.automaticSignalsOn();
    callers.sigSchalten(true);
    callers.automaticSignals(false);
    callers.automaticSignals(true);
    int cycles = 0;
    std::string faults;
    if (!callers.cycles([&] { return ++cycles > 20 && settled() && outputs.signals.delayedAspects().empty() && queue.empty(); }))
        faults = "the automatic signals did not finish\n";
    else
        faults = checkSignalsAtRest(l, check);
    callers.sigSchalten(false);
    if (!wasOn)
        callers.automaticSignals(false);
    return faults;
}

// A number from the environment, else the given one.
inline unsigned long fromEnvironment(const char *name, unsigned long otherwise)
{
    const char *text = std::getenv(name);
    return text && *text ? std::strtoul(text, nullptr, 10) : otherwise;
}

} // namespace buslink::test
