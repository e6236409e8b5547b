#include "buslink/InterlockingGate.h"
#include "buslink/LayoutEntries.h"

#include "common/Val.h"
#include "diagram/LayoutLinks.h"
#include "diagram/SignalBits.h"

#include <algorithm>
#include <iterator>

namespace buslink {

namespace {

bool requested(int state) { return state >= 2 && state <= 5; }

GateAnswer refuse(GateReason reason, int kind, int number, int block = 0, int route = 0, std::string holder = {})
{
    return GateAnswer{reason, kind, number, block, route, std::move(holder)};
}

} // namespace

bool InterlockingGate::routeHolds(int route) const
{
    const diagram::Route *r = entryAt(m_layout.routes, route);
    return r && r->holdsObjects && r->state >= 3 && r->state <= 11;
}

GateRequester InterlockingGate::rightsNow(const GateRequester &who) const
{
    const diagram::Route *r = entryAt(m_layout.routes, who.route);
    if (who.route == 0 || (r && r->requester == who.name && routeHolds(who.route)))
        return who;
    return who.asker == GateAsker::Sending ? sendingRequest() : operatorRequest();
}

int InterlockingGate::routeHolding(int kind, int number, int exceptRoute, const std::string &holder,
                                   const std::string &otherThan) const
{
    for (const int n : diagram::layoutLinks(m_layout).routesChecking(kind, number)) {
        const diagram::Route *r = entryAt(m_layout.routes, n);
        if (!r || n == exceptRoute || !routeHolds(n) || (!holder.empty() && r->requester != holder)
            || (!otherThan.empty() && r->requester == otherThan))
            continue;
        if (checkListNames(n, kind, number) && !routeLetGo(n, kind, number))
            return n;
    }
    return 0;
}

bool InterlockingGate::checkListNames(int route, int kind, int number) const
{
    const diagram::Route *r = entryAt(m_layout.routes, route);
    if (!r || r->firstCheckEntry < 1)
        return false;
    const auto &checks = m_layout.checkEntries;
    for (size_t i = size_t(r->firstCheckEntry) - 1; i < checks.size() && checks[i].route == route; ++i)
        if (checks[i].kind == kind && checks[i].element == number)
            return true;
    return false;
}

bool InterlockingGate::routeLetGo(int route, int kind, int number) const
{
    const diagram::Route *r = entryAt(m_layout.routes, route);
    if (!r || r->letGo.empty())
        return false;
    auto gone = [&](int block) { return block >= 1 && std::find(r->letGo.begin(), r->letGo.end(), block) != r->letGo.end(); };
    if (kind == diagram::KindBlock)
        return gone(number);
    if (kind == diagram::KindTurnout) {
        const diagram::Turnout *t = entryAt(m_layout.turnouts, number);
        return t && gone(t->block);
    }
    if (kind == diagram::KindSignal) {
        const diagram::Signal *s = entryAt(m_layout.signals, number);
        return s && (gone(s->block) || gone(s->secondBlock));
    }
    return false;
}

bool InterlockingGate::routeNames(int route, int kind, int number) const
{
    const diagram::Route *r = entryAt(m_layout.routes, route);
    if (!r)
        return false;
    if (checkListNames(route, kind, number))
        return true;
    const auto &elements = m_layout.activationElements;
    if (r->firstActivationElement >= 1)
        for (size_t i = size_t(r->firstActivationElement) - 1; i < elements.size() && elements[i].route == route; ++i)
            if (elements[i].kind == kind && elements[i].element == number)
                return true;
    return false;
}

std::vector<int> InterlockingGate::routesNaming(int kind, int number) const
{
    const diagram::LayoutLinks &links = diagram::layoutLinks(m_layout);
    const std::vector<int16_t> &checking = links.routesChecking(kind, number);
    const std::vector<int16_t> &activating = links.routesActivating(kind, number);
    std::vector<int> out;
    out.reserve(checking.size() + activating.size());
    std::set_union(checking.begin(), checking.end(), activating.begin(), activating.end(), std::back_inserter(out));
    std::erase_if(out, [&](int n) { return !routeNames(n, kind, number); });
    return out;
}

bool InterlockingGate::routeYetToClear(int route, int signal) const
{
    const diagram::Route *r = entryAt(m_layout.routes, route);
    if (!r || (r->state != 3 && r->state != 4) || r->firstActivationElement < 1)   // being set
        return false;
    const auto &elements = m_layout.activationElements;
    // The cursor names the element the activation runs next (those before it have run).
    const size_t next = std::max(size_t(r->firstActivationElement), size_t(std::max(r->activationCursor.get(), 1))) - 1;
    for (size_t i = next; i < elements.size() && elements[i].route == route; ++i)
        if (elements[i].kind == diagram::KindSignal && int(int16_t(elements[i].element)) == signal)
            return true;
    return false;
}

std::string InterlockingGate::holderOf(int kind, int number) const
{
    const std::string *holder = objectHolder(m_layout, kind, number);
    return holder ? *holder : std::string();
}

bool InterlockingGate::ownTrain(int block, const std::string &requester) const
{
    const diagram::Block *b = entryAt(m_layout.blocks, block);
    if (!b || requester.empty())
        return false;
    // A loco the detection identified there decides: a train marked as the requester's when
    // the check reserved the block is not its own once the detection names another loco.
    if (!b->detectedLoco.empty())
        return b->detectedLoco == requester;
    return b->standingLoco == requester;
}

bool InterlockingGate::mayMoveUnderTrain(int block, const GateRequester &who) const
{
    if (!ownTrain(block, who.name))
        return false;
    // The timetable for its loco (also its write at the sending); the operator never.
    if (who.route == 0)
        return who.asker == GateAsker::Timetable || who.asker == GateAsker::Sending;
    // A route only while it is being set and holds the block for that requester: its start
    // block with the exit turnouts. A block it does not hold (one of another route's, one it
    // let go behind its train) is not on its way: the train there may be moving. A route
    // being taken back, or released since, moves nothing under a train.
    const diagram::Route *r = entryAt(m_layout.routes, who.route);
    const diagram::Block *b = entryAt(m_layout.blocks, block);
    return r && b && (r->state == 3 || r->state == 4) && r->requester == who.name && routeHolds(who.route)
        && routeNames(who.route, diagram::KindBlock, block) && !routeLetGo(who.route, diagram::KindBlock, block)
        && requested(b->state) && b->requestLoco == who.name;
}

GateAnswer InterlockingGate::heldByRoute(int kind, int number, int route, const GateRequester &who, int block) const
{
    const diagram::Route &r = m_layout.routes[size_t(route)];
    // Being taken back or released (7..11): the requester's next command waits for what the
    // release frees instead of being refused and passed over.
    const bool releasing = r.state >= 7 && r.state <= 11;
    if (releasing && !who.name.empty() && r.requester == who.name
        && (who.asker == GateAsker::Timetable || who.asker == GateAsker::Route))
        return refuse(GateReason::ReleaseUnderWay, kind, number, block, route, r.requester);
    return refuse(GateReason::HeldByRoute, kind, number, block, route, r.requester);
}

GateAnswer InterlockingGate::mayOperatorSwitchSignal(int signal, bool shift, int aspect) const
{
    const diagram::Signal *s = entryAt(m_layout.signals, signal);
    if (!s || shift || s->requestLoco.empty())
        return {};
    // A stop is never refused.
    if (aspect >= 0 && !diagram::signalShowsProceed(s->type, s->inverted != 0, aspect))
        return {};
    if (const int route = routeHolding(diagram::KindSignal, signal, 0, s->requestLoco))
        return refuse(GateReason::HeldByRoute, diagram::KindSignal, signal, 0, route, s->requestLoco);
    return refuse(GateReason::HeldByOther, diagram::KindSignal, signal, 0, 0, s->requestLoco);
}

GateAnswer InterlockingGate::mayThrowTurnout(int turnout, const GateRequester &who) const
{
    const diagram::Turnout *t = entryAt(m_layout.turnouts, turnout);
    if (!t)
        return {};
    const int kind = diagram::KindTurnout;
    const std::string &holder = t->requestLoco;
    const diagram::Block *b = entryAt(m_layout.blocks, t->block);
    const bool occupied = b && diagram::blockStateOccupied(b->state);
    if (who.asker == GateAsker::Sending) {
        // Its holds were asked when it was queued; a route that took the turnout since holds it
        // against every earlier decision (Shift's too), and a train in its block since is asked
        // again, as at the queueing (a route's write: the route may have been released
        // meanwhile). Shift at the queueing let it move under the train that stood there.
        if (!holder.empty())
            if (const int route = routeHolding(kind, turnout, who.route, holder))
                return heldByRoute(kind, turnout, route, who);
        if (who.shift)
            return {};
        if (occupied && !mayMoveUnderTrain(t->block, who))
            return refuse(GateReason::BlockOccupied, kind, turnout, t->block);
        return {};
    }
    // A route holds the turnout while its requester holds it and its check list names it: no
    // one but that route throws it, not even another route of the same requester (its train may
    // still be on it).
    if (!holder.empty())
        if (const int route = routeHolding(kind, turnout, who.route, holder))
            return heldByRoute(kind, turnout, route, who);
    if (who.shift)
        return {};
    const bool timetable = who.asker == GateAsker::Timetable;
    auto ownHold = [&](const std::string &h, int objectKind, int number) {
        return h.empty() || h == who.name || (timetable && who.marked(objectKind, number));
    };
    if (b) {
        if (who.asker == GateAsker::Operator) {
            // By hand only in a free block.
            if (occupied)
                return refuse(GateReason::BlockOccupied, kind, turnout, t->block);
            if (b->state != 0)
                return refuse(GateReason::HeldByOther, kind, turnout, t->block, 0, b->requestLoco);
        } else {
            // A route or the timetable, as a click, not in a block held for another loco.
            if (requested(b->state) && !ownHold(b->requestLoco, diagram::KindBlock, t->block))
                return refuse(GateReason::HeldByOther, kind, turnout, t->block, 0, b->requestLoco);
            // Under a train only the asker's own, where it may move a turnout under it.
            if (occupied && !mayMoveUnderTrain(t->block, who))
                return refuse(GateReason::BlockOccupied, kind, turnout, t->block);
        }
    }
    if (!ownHold(holder, kind, turnout))
        return refuse(GateReason::HeldByOther, kind, turnout, 0, 0, holder);
    return {};
}

GateAnswer InterlockingGate::maySignalLeaveStop(int signal, const GateRequester &who,
                                                const std::vector<int> &guarded) const
{
    const int kind = diagram::KindSignal;
    // A signal held for a loco leaves stop for its holder only (its routes, the timetable
    // sequence that marked it), or by the operator's Shift where no route holds it, as a
    // click does: no raw write, timetable command or element of another's route clears it.
    // (A write's holds were asked when it was queued.)
    if (const diagram::Signal *s = entryAt(m_layout.signals, signal);
        s && !s->requestLoco.empty() && who.asker != GateAsker::Sending && s->requestLoco != who.name
        && !(who.asker == GateAsker::Timetable && who.marked(kind, signal))) {
        if (const int route = routeHolding(kind, signal, 0, s->requestLoco))
            return refuse(GateReason::HeldByRoute, kind, signal, 0, route, s->requestLoco);
        if (!who.shift)
            return refuse(GateReason::HeldByOther, kind, signal, 0, 0, s->requestLoco);
    }
    // A route being set holds its signal at stop until its own element clears it, after its
    // earlier elements: no click (Shift or not), timetable command, raw write or automatic
    // signal clears it before.
    if (who.asker == GateAsker::Operator || who.asker == GateAsker::Timetable)
        for (const int r : diagram::layoutLinks(m_layout).routesActivating(kind, signal))
            if (routeYetToClear(r, signal))
                return refuse(GateReason::HeldByRoute, kind, signal, 0, r, m_layout.routes[size_t(r)].requester);
    // Nor into a route whose last block a train occupies (also one that entered while the
    // route was being set): the proceed would drop behind a train it never let pass.
    if (const int route = routeWithTrainInLastBlock(signal))
        return refuse(GateReason::BlockOccupied, kind, signal, m_layout.routes[size_t(route)].lastBlock, route,
                      m_layout.routes[size_t(route)].requester);
    for (const int n : guarded) {
        const diagram::Block *b = entryAt(m_layout.blocks, n);
        if (!b)
            continue;
        if (diagram::blockStateOccupied(b->state))
            return refuse(GateReason::BlockOccupied, kind, signal, n);
        if (who.asker == GateAsker::Route) {
            if (!requested(b->state) || b->requestLoco != who.name)
                return refuse(GateReason::BlockNotReserved, kind, signal, n, who.route, b->requestLoco);
        } else if (who.asker != GateAsker::Sending && requested(b->state)) {
            if (const int route = routeHolding(diagram::KindBlock, n, 0, b->requestLoco, who.name))
                return refuse(GateReason::HeldByRoute, kind, signal, n, route, b->requestLoco);
        }
        // Into a route's block leads only the signal the route names; also for a write decided
        // before the route reserved the block and sent after (the route found the signal's
        // record at stop and held it there).
        if (const int route = routeNotNamingSignal(n, signal);
            route != 0 && route != who.route && !(who.route != 0 && routeNames(who.route, diagram::KindBlock, n)))
            return refuse(GateReason::HeldByRoute, kind, signal, n, route, b->requestLoco);
    }
    return {};
}

int InterlockingGate::routeNotNamingSignal(int block, int signal) const
{
    const diagram::Block *b = entryAt(m_layout.blocks, block);
    if (!b || !requested(b->state))
        return 0;
    const int route = routeHolding(diagram::KindBlock, block);
    if (route == 0)
        return 0;
    // Routes of one requester may share the block: the one naming the signal cleared it.
    return namingHolds(diagram::KindBlock, block, 0, {}, signal) ? 0 : route;
}

bool InterlockingGate::namingHolds(int kind, int number, int exceptRoute, const std::string &requester, int alsoSignal) const
{
    for (const int r : routesNaming(kind, number))
        if (r != exceptRoute && routeHolds(r) && !routeLetGo(r, kind, number)
            && (requester.empty() || m_layout.routes[size_t(r)].requester == requester)
            && (alsoSignal == 0 || routeNames(r, diagram::KindSignal, alsoSignal)))
            return true;
    return false;
}

std::vector<int> InterlockingGate::signalsOfRoute(int route) const
{
    std::vector<int> out;
    const diagram::Route *r = entryAt(m_layout.routes, route);
    if (!r)
        return out;
    auto add = [&](int kind, int number) {
        if (kind == diagram::KindSignal && number >= 1 && size_t(number) < m_layout.signals.size())
            out.push_back(number);
    };
    const auto &checks = m_layout.checkEntries;
    if (r->firstCheckEntry >= 1)
        for (size_t i = size_t(r->firstCheckEntry) - 1; i < checks.size() && checks[i].route == route; ++i)
            add(checks[i].kind, checks[i].element);
    const auto &elements = m_layout.activationElements;
    if (r->firstActivationElement >= 1)
        for (size_t i = size_t(r->firstActivationElement) - 1; i < elements.size() && elements[i].route == route; ++i)
            add(elements[i].kind, elements[i].element);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string InterlockingGate::routeHolderName(int route) const
{
    const diagram::Route *r = entryAt(m_layout.routes, route);
    if (!r)
        return {};
    const int st = r->state;
    // By hand the route is its own requester, but a route another route called by hand is
    // that route's ("FS" + its number): the two hold their shared blocks as one.
    if (st == 1 || st == 3 || st == 5 || st == 7 || st == 10)
        return r->requester.starts_with("FS") && r->requester.size() == 5 ? r->requester.get()
                                                                           : "FS" + common::zeroPadded(route, 3);
    if (st == 2 || st == 4 || st == 6 || st == 8 || st == 11)
        return r->requester;
    return {};
}

GateAnswer InterlockingGate::mayLeadInto(int signal) const
{
    const diagram::Signal *s = entryAt(m_layout.signals, signal);
    if (!s)
        return {};
    const diagram::GuardedBlocks g = diagram::signalGuardedBlocks(m_layout, *s);
    // Behind the train it let pass a proceed does not stand: a block it guards is occupied, or
    // the route that cleared it has its train in its last block.
    for (const int n : {g.first, g.second})
        if (const diagram::Block *b = entryAt(m_layout.blocks, n); b && diagram::blockStateOccupied(b->state))
            return refuse(GateReason::BlockOccupied, diagram::KindSignal, signal, n);
    if (const int route = routeWithTrainInLastBlock(signal))
        return refuse(GateReason::BlockOccupied, diagram::KindSignal, signal, m_layout.routes[size_t(route)].lastBlock,
                      route, m_layout.routes[size_t(route)].requester);
    for (const int n : {g.first, g.second}) {
        const diagram::Block *b = entryAt(m_layout.blocks, n);
        if (!b || !requested(b->state))
            continue;
        if (const int route = routeNotNamingSignal(n, signal))
            return refuse(GateReason::HeldByRoute, diagram::KindSignal, signal, n, route, b->requestLoco);
        if (routeHolding(diagram::KindBlock, n) == 0 && !s->requestLoco.empty() && s->requestLoco != b->requestLoco)
            return refuse(GateReason::HeldByOther, diagram::KindSignal, signal, n, 0, b->requestLoco);
    }
    // A signal a holding route names leads only into blocks a holding route of that route's
    // requester holds: where its turnout's reported position leads it anywhere else (a turnout
    // moved from outside), into a free block or one only requested, the route's proceed does
    // not stand.
    if (const int route = routeHolding(diagram::KindSignal, signal)) {
        const std::string holder = routeHolderName(route);
        for (const int n : {g.first, g.second}) {
            const diagram::Block *b = entryAt(m_layout.blocks, n);
            if (b && (!requested(b->state) || b->requestLoco != holder || !routeHolds(b->route)
                      || routeHolderName(b->route) != holder))
                return refuse(GateReason::BlockNotReserved, diagram::KindSignal, signal, n, route, holder);
        }
    }
    return {};
}

int InterlockingGate::routeWithTrainInLastBlock(int signal) const
{
    for (const int r : diagram::layoutLinks(m_layout).routesWithEntries()) {
        const diagram::Route &route = m_layout.routes[size_t(r)];
        // A shunting route leads into its occupied last block by design; a signal whose blocks
        // the route let go behind its train is no longer the route's.
        if (route.shuntingFlag || !routeHolds(r) || route.state > 6 || routeLetGo(r, diagram::KindSignal, signal))
            continue;
        const diagram::Block *last = entryAt(m_layout.blocks, route.lastBlock);
        if (!last || !diagram::blockStateOccupied(last->state))
            continue;
        const auto &elements = m_layout.activationElements;
        if (route.firstActivationElement >= 1)
            for (size_t i = size_t(route.firstActivationElement) - 1; i < elements.size() && elements[i].route == r; ++i)
                if (elements[i].kind == diagram::KindSignal && int16_t(elements[i].element) == signal
                    && elements[i].state != "0")
                    return r;
    }
    return 0;
}

int InterlockingGate::automaticTarget(const diagram::Layout &layout, const diagram::Signal &s)
{
    const diagram::GuardedBlocks g = diagram::signalGuardedBlocks(layout, s);
    if (s.type <= 0 || (g.first <= 0 && g.second <= 0))
        return -1;
    const bool occupied = diagram::signalBlockOccupied(layout, s);
    const int asked = diagram::signalAspectFor(s.type, s.inverted != 0, occupied ? diagram::ShownHp0 : diagram::ShownHp1);
    return asked < 0 ? -1 : diagram::signalAspectToShow(layout, s, asked);
}

int InterlockingGate::automaticAspect(int signal) const
{
    const diagram::Signal *s = entryAt(m_layout.signals, signal);
    if (!s)
        return -1;
    const int aspect = automaticTarget(m_layout, *s);
    if (aspect < 0 || (diagram::signalShowsProceed(s->type, s->inverted != 0, aspect) && !automaticProceedAllowed(signal)))
        return -1;
    return aspect;
}

bool InterlockingGate::proceedExplained(int signal, bool autoSignals) const
{
    const diagram::Signal *s = entryAt(m_layout.signals, signal);
    if (!s || diagram::signalBlockOccupied(m_layout, *s) || !mayLeadInto(signal).allowed())
        return false;
    if (namingHolds(diagram::KindSignal, signal))
        return true;
    if (!s->requestLoco.empty() && maySignalLeaveStop(signal, timetableRequest(s->requestLoco)).allowed())
        return true;
    if (!autoSignals)
        return false;
    const int aspect = automaticAspect(signal);
    return aspect >= 0 && diagram::signalShowsProceed(s->type, s->inverted != 0, aspect);
}

bool InterlockingGate::partnerHeld(int partner) const
{
    const diagram::Signal *p = entryAt(m_layout.signals, partner);
    return p && (!p->requestLoco.empty() || namingHolds(diagram::KindSignal, partner));
}

bool InterlockingGate::partnerLeftAlone(int partner, int askedAspect) const
{
    const diagram::Signal *p = entryAt(m_layout.signals, partner);
    return p && diagram::signalShowsProceed(p->type, p->inverted != 0, askedAspect) && partnerHeld(partner);
}

int InterlockingGate::partnerAspectToShow(int partner, int askedAspect) const
{
    const diagram::Signal *p = entryAt(m_layout.signals, partner);
    if (!p)
        return askedAspect;
    // A stop is never refused: a partner follows its signal to stop whoever holds it.
    if (!diagram::signalShowsProceed(p->type, p->inverted != 0, askedAspect))
        return askedAspect;
    if (partnerHeld(partner))
        return p->aspect;
    const int aspect = diagram::signalAspectToShow(m_layout, *p, askedAspect);
    if (!diagram::signalShowsProceed(p->type, p->inverted != 0, aspect))
        return aspect;
    const diagram::GuardedBlocks g = diagram::signalGuardedBlocks(m_layout, *p);
    for (const int n : {g.first, g.second})
        if (routeNotNamingSignal(n, partner) != 0) {
            const int stop = diagram::signalAspectFor(p->type, p->inverted != 0, diagram::ShownHp0);
            return stop < 0 ? aspect : stop;
        }
    return aspect;
}

GateAnswer InterlockingGate::maySignalLeaveStop(int signal, const GateRequester &who) const
{
    const diagram::Signal *s = entryAt(m_layout.signals, signal);
    if (!s)
        return {};
    const diagram::GuardedBlocks g = diagram::signalGuardedBlocks(m_layout, *s);
    std::vector<int> guarded;
    for (const int n : {g.first, g.second})
        if (n > 0)
            guarded.push_back(n);
    return maySignalLeaveStop(signal, who, guarded);
}

GateAnswer InterlockingGate::mayBlockChangeHands(int block, const std::string &newHolder, bool exclusive) const
{
    const diagram::Block *b = entryAt(m_layout.blocks, block);
    if (!b)
        return {};
    // Not to a new holder while a signal held for another shows proceed into the block.
    if (!newHolder.empty())
        for (const int n : diagram::signalsGuardingBlock(m_layout, block)) {
            const diagram::Signal &s = m_layout.signals[size_t(n)];
            if (!s.requestLoco.empty() && s.requestLoco != newHolder
                && diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect))
                return refuse(GateReason::HeldByOther, diagram::KindSignal, n, block, 0, s.requestLoco);
        }
    if (!requested(b->state))
        return {};
    const int kind = diagram::KindBlock;
    const bool sameHolder = !newHolder.empty() && b->requestLoco == newHolder;
    // Reserved tentatively by a route's check: the route's until its activation reaches it.
    if ((b->state == 4 || b->state == 5) && !sameHolder)
        return refuse(GateReason::HeldByRoute, kind, block, block, b->route, b->requestLoco);
    if (const int route = routeHolding(kind, block, 0, b->requestLoco)) {
        if (!sameHolder)
            return refuse(GateReason::HeldByRoute, kind, block, block, route, b->requestLoco);
    }
    if (exclusive && !b->requestLoco.empty() && !sameHolder)
        return refuse(GateReason::HeldByOther, kind, block, block, 0, b->requestLoco);
    return {};
}

GateAnswer InterlockingGate::mayWriteByte(const AddressIndex &index, int line, int address, int before, int after,
                                         const GateRequester &who) const
{
    const int changed = (before ^ after) & 0xFF;
    for (int bit = 0; bit < AddressIndex::Bits; ++bit) {
        if (!((changed >> bit) & 1))
            continue;
        for (const AddressAssignment &e : index.cell(line, address, bit)) {
            GateAnswer answer;
            if (e.kind == KindTurnout || e.kind == KindTurnoutFeedback) {
                answer = mayThrowTurnout(e.number, who);
            } else if (e.kind == KindSignal) {
                const diagram::Signal *s = entryAt(m_layout.signals, e.number);
                if (s && diagram::signalShowsProceed(s->type, s->inverted != 0, diagram::signalAspectFromByte(*s, after)))
                    answer = maySignalLeaveStop(e.number, who);
            }
            if (!answer.allowed())
                return answer;
        }
    }
    return {};
}

bool InterlockingGate::guardHoldOnly(int signal) const
{
    const diagram::Signal *s = entryAt(m_layout.signals, signal);
    if (!s || s->requestLoco.empty() || routeHolding(diagram::KindSignal, signal, 0, s->requestLoco) != 0)
        return false;
    return routeGuarding(signal, s->requestLoco) != 0;
}

int InterlockingGate::routeGuarding(int signal, const std::string &holder, int exceptRoute) const
{
    const diagram::Signal *s = entryAt(m_layout.signals, signal);
    if (!s || holder.empty())
        return 0;
    const diagram::LayoutLinks &links = diagram::layoutLinks(m_layout);
    for (const int block : {int(s->block), int(s->secondBlock)})
        for (const int n : links.routesChecking(diagram::KindBlock, block)) {
            const diagram::Route &r = m_layout.routes[size_t(n)];
            if (n != exceptRoute && routeHolds(n) && r.requester == holder
                && std::find(r.guarded.begin(), r.guarded.end(), signal) != r.guarded.end()
                && !routeLetGo(n, diagram::KindSignal, signal))
                return n;
        }
    return 0;
}

GateAnswer InterlockingGate::mayReserve(int kind, int number, const std::string &requester) const
{
    const std::string holder = holderOf(kind, number);
    if (holder.empty() || holder == requester)
        return {};
    if (const int route = routeHolding(kind, number, 0, holder))
        return refuse(GateReason::HeldByRoute, kind, number, 0, route, holder);
    return refuse(GateReason::HeldByOther, kind, number, 0, 0, holder);
}

bool InterlockingGate::releaseFrees(int kind, int number, int route, const std::string &owner, bool everyone) const
{
    const std::string holder = holderOf(kind, number);
    if (!everyone && holder != owner)
        return false;
    // Another route of the holder still names it, or holds it at stop as a guard: it stays
    // that route's.
    return holder.empty()
        || (routeHolding(kind, number, route, holder) == 0
            && (kind != diagram::KindSignal || routeGuarding(number, holder, route) == 0));
}

GateAnswer writeRefused(int kind, int number) { return refuse(GateReason::WriteRefused, kind, number); }

std::string refusalText(const GateAnswer &a, const std::function<std::string(int)> &uiText)
{
    const int label = a.kind == diagram::KindBlock     ? 202
        : a.kind == diagram::KindTurnout                 ? 203
        : a.kind == diagram::KindSxBit                   ? 229
                                                         : 205;
    std::string line = uiText(label) + " " + common::zeroPadded(a.number, 3) + " ";
    switch (a.reason) {
    case GateReason::None:
        return {};
    case GateReason::HeldByRoute:
    case GateReason::ReleaseUnderWay:
        line += uiText(780) + common::zeroPadded(a.route, 3) + " (" + a.holder + ")";
        break;
    case GateReason::HeldByOther:
        line += uiText(781) + a.holder;
        if (a.block > 0 && a.kind != diagram::KindBlock)
            line += " (" + uiText(202) + " " + common::zeroPadded(a.block, 3) + ")";
        break;
    case GateReason::BlockOccupied:
        line += uiText(782) + common::zeroPadded(a.block, 3);
        break;
    case GateReason::BlockNotReserved:
        line += uiText(783) + common::zeroPadded(a.block, 3);
        break;
    case GateReason::WriteRefused:
        line += uiText(784);
        break;
    }
    return line;
}

} // namespace buslink
