/*
 * Changes who holds the blocks, turnouts, signals and routes of a layout, and what they show.
 * Operations that can be refused ask InterlockingGate before they write; the plain setters write
 * at once and leave the judging to their caller. Block states 0 and 1 are free and occupied
 * without a reservation, 2 and 3 the same with one, while 4 and 5 fall back to 0 and 1 on release.
 * Each reservation and each release advances the block's counter, so a late release meant for an
 * earlier reservation can be recognised.
 */
#include "buslink/Interlocking.h"

#include "buslink/RouteRunner.h"
#include "diagram/LayoutLinks.h"
#include "diagram/SignalBits.h"

#include <algorithm>

namespace buslink {

using diagram::Block;
using diagram::Route;



// Reserves the block and, if a route takes it, strikes it from that route's list of blocks let go,
// since the route holds it again.
void Interlocking::reserveBlock(Block &b, int state, const std::string &holder, int route, bool releaseWhenFree)
{
    reserve(b, state, holder, route, releaseWhenFree);
    const auto &blocks = m_layout.blocks;
    // The block's number is its distance from the start of the table, which has a meaning only for
    // an element of that table; a Block from elsewhere skips this step.
    if (route >= 1 && size_t(route) < m_layout.routes.size() && &b >= blocks.data() && &b < blocks.data() + blocks.size()) {
        auto &letGo = heldField(m_layout.routes[size_t(route)].letGo);
        const auto number = int16_t(&b - blocks.data());
        letGo.erase(std::remove(letGo.begin(), letGo.end(), number), letGo.end());
    }
}

void Interlocking::reserve(Block &b, int state, const std::string &holder, int route, bool releaseWhenFree)
{
    // Worked out before the fields it reads are overwritten. If "A" requested the block and a
    // route now reserves it for "A", the mark of the request survives; for holder "B" it is
    // cleared.
    const bool sameRequest = b.byRequest != 0 && b.state >= 2 && b.state <= 5 && b.requestLoco == holder;
    heldField(b.byRequest) = sameRequest ? 1 : 0;
    heldField(b.state) = int8_t(state);
    heldField(b.requestLoco) = holder;
    heldField(b.route) = int16_t(route);
    heldField(b.releaseWhenFree) = releaseWhenFree ? 1 : 0;
    // The counter moves before the next line uses it, so a block reserved while occupied is marked
    // as seen for the new reservation, not the old one.
    ++heldField(b.reservation);
    // A train standing in the block is seen in it for this reservation.
    heldField(b.seenOccupiedIn) = state == 3 || state == 5 ? int64_t(b.reservation) : -1;
}

// A request belongs to no route, hence route 0. The mark is set after reserve, which would clear
// it for a new holder.
void Interlocking::requestBlock(Block &b, int state, const std::string &holder, bool releaseWhenFree)
{
    reserve(b, state, holder, 0, releaseWhenFree);
    heldField(b.byRequest) = 1;
}

// Ends the reservation and reports what it was. The holder, route and request mark are copied
// first because they are wiped below. In state 0 or 1 nothing counts as released, yet the holder
// is still cleared and the counter still advances.
BlockRelease Interlocking::releaseBlock(Block &b)
{
    BlockRelease r;
    r.holder = b.requestLoco;
    r.route = b.route;
    r.byRequest = b.byRequest != 0 && b.state >= 2 && b.state <= 5;
    switch (b.state) {
    case 2:
    case 4:
        r.released = true;
        heldField(b.state) = 0;
        b.occupantLoco.clear();
        break;
    case 3:
        r.released = true;
        heldField(b.state) = 1;
        // The train in the block stays there, so the holder becomes its occupant before the holder
        // is cleared.
        b.occupantLoco = b.requestLoco.get();
        break;
    case 5:
        r.released = true;
        heldField(b.state) = 1;
        break;
    default:
        break;
    }
    // Taken after the switch, so it tells whether the block is occupied once released: 3 gives
    // true, 2 gives false.
    r.occupied = b.state == 1;
    heldField(b.requestLoco).clear();
    heldField(b.route) = 0;
    heldField(b.releaseWhenFree) = 0;
    b.autoStop = 0;
    heldField(b.byRequest) = 0;
    ++heldField(b.reservation);
    // The counter is never negative, so -1 matches no reservation.
    heldField(b.seenOccupiedIn) = -1;
    return r;
}

// Changes the state alone; the holder, the route and the counter stay as they are.
void Interlocking::blockDetected(Block &b, int state)
{
    heldField(b.state) = int8_t(state);
}

// Stamps the block with the current reservation. releaseBehindTrain demands this stamp, and a
// later reservation makes it out of date.
void Interlocking::trainSeenIn(Block &b)
{
    heldField(b.seenOccupiedIn) = int64_t(b.reservation);
}

void Interlocking::trainStanding(Block &b, const std::string &requester)
{
    heldField(b.standingLoco) = requester;
}

void Interlocking::blockHeldForRoute(Block &b, int route)
{
    heldField(b.route) = int16_t(route);
}

void Interlocking::putBlockBack(Block &b, const BlockBefore &before)
{
    heldField(b.state) = int8_t(before.state);
    heldField(b.route) = int16_t(before.route);
    heldField(b.requestLoco) = before.holder;
    // The old counter value comes back too, so a release that was waiting for that reservation
    // matches again.
    heldField(b.reservation) = before.reservation;
    heldField(b.standingLoco) = before.standing;
    heldField(b.releaseWhenFree) = int8_t(before.releaseWhenFree);
}

void Interlocking::continueRequest(Block &b)
{
    heldField(b.byRequest) = 1;
}


// Keeps the occupied half of the state: 1, 3 and 5 become 3, the others 2. A holder already
// entered is not replaced, and the counter does not move.
void Interlocking::markBlockRequested(Block &b, const std::string &requester)
{
    heldField(b.state) = b.state == 1 || b.state == 3 || b.state == 5 ? 3 : 2;
    if (b.requestLoco.empty())
        heldField(b.requestLoco) = requester;
}

void Interlocking::restoreBlock(Block &b, int state, const std::string &holder)
{
    heldField(b.state) = int8_t(state);
    heldField(b.requestLoco) = holder;
}

// The station's states are applied through the two callbacks, so blocks and signals still change
// by way of this class.
void Interlocking::takeStationImage(const diagram::ShownStates &shown)
{
    diagram::takeShownStates(m_layout, shown,
                             {[this](Block &b, int state) { blockDetected(b, state); },
                              [this](diagram::Signal &s, int aspect) { showAspect(s, aspect); }});
}

void Interlocking::holdTurnout(diagram::Turnout &t, const std::string &holder)
{
    heldField(t.requestLoco) = holder;
}

void Interlocking::holdSignal(diagram::Signal &s, const std::string &holder)
{
    heldField(s.requestLoco) = holder;
}

// Sets or, with an empty holder, clears the hold without asking the gate. Numbers start at 1. Only
// turnouts and signals are handled; for other kinds, blocks included, it returns false.
bool Interlocking::hold(int kind, int number, const std::string &holder)
{
    if (kind == diagram::KindTurnout && number >= 1 && size_t(number) < m_layout.turnouts.size()) {
        holdTurnout(m_layout.turnouts[size_t(number)], holder);
        return true;
    }
    if (kind == diagram::KindSignal && number >= 1 && size_t(number) < m_layout.signals.size()) {
        holdSignal(m_layout.signals[size_t(number)], holder);
        return true;
    }
    return false;
}

GateAnswer Interlocking::takeHold(int kind, int number, const std::string &holder)
{
    GateAnswer answer = InterlockingGate(m_layout).mayReserve(kind, number, holder);
    if (!answer.allowed())
        return answer;
    const std::string held = InterlockingGate(m_layout).holderOf(kind, number);
    // An object that is already held is refused even to the same holder, so an allowed answer
    // never rests on an older hold.
    if (!held.empty()) {
        answer.reason = GateReason::HeldByOther;
        answer.kind = kind;
        answer.number = number;
        answer.holder = held;
        return answer;
    }
    hold(kind, number, holder);
    return answer;
}

// The gate is asked first, and only its consent lets endHold run.
bool Interlocking::giveBackHold(int kind, int number, int route, const std::string &owner, bool everyone)
{
    return InterlockingGate(m_layout).releaseFrees(kind, number, route, owner, everyone) && endHold(kind, number);
}

bool Interlocking::releaseHoldBehindTrain(int kind, int number, const std::string &loco, int releasingRoute)
{
    const InterlockingGate gate(m_layout);
    // An empty name is turned away first, because it would equal the empty holder of an object
    // nobody holds. An object that another route still holds for the same loco also stays held.
    if (loco.empty() || gate.holderOf(kind, number) != loco || gate.routeHolding(kind, number, releasingRoute, loco))
        return false;
    return endHold(kind, number);
}

void Interlocking::restoreHold(int kind, int number, const std::string &holder)
{
    hold(kind, number, holder);
}

bool Interlocking::endHold(int kind, int number)
{
    return hold(kind, number, {});
}

void Interlocking::showAspect(diagram::Signal &s, int aspect)
{
    heldField(s.aspect) = int8_t(aspect);
}

diagram::Signal *Interlocking::signalAt(int n)
{
    return n >= 1 && size_t(n) < m_layout.signals.size() ? &m_layout.signals[size_t(n)] : nullptr;
}

// Sets the aspect as far as the gate permits. An unknown signal or a negative aspect gives an
// allowed answer with nothing changed, so the answer alone does not prove that the signal
// switched.
GateAnswer Interlocking::switchSignal(int n, int aspect, const GateRequester &who)
{
    diagram::Signal *s = signalAt(n);
    if (!s || aspect < 0)
        return {};
    // An aspect that does not show proceed is taken over without asking, so a signal can go to
    // stop whatever is held.
    if (!diagram::signalShowsProceed(s->type, s->inverted != 0, aspect)) {
        showAspect(*s, aspect);
        return {};
    }
    const InterlockingGate gate(m_layout);
    if (who.asker == GateAsker::Operator)
        if (GateAnswer held = gate.mayOperatorSwitchSignal(n, who.shift, aspect); !held.allowed())
            return held;
    const GateAnswer answer = gate.maySignalLeaveStop(n, who);
    // A refusal normally leaves the signal as it was. If its own block is the reason, the signal
    // takes the aspect signalAspectToShow gives instead, and the caller still gets the refusal.
    if (answer.allowed())
        showAspect(*s, aspect);
    else if (answer.heldAtStopByItsBlock())
        showAspect(*s, diagram::signalAspectToShow(m_layout, *s, aspect));
    return answer;
}

// Returns false, with nothing changed, when the number is unknown or the signal type has no such
// stop aspect.
bool Interlocking::stopSignal(int n)
{
    diagram::Signal *s = signalAt(n);
    const int stop = s ? diagram::signalAspectFor(s->type, s->inverted != 0, diagram::ShownHp0) : -1;
    if (stop < 0)
        return false;
    showAspect(*s, stop);
    return true;
}

bool Interlocking::showAutomaticAspect(int n, int aspect)
{
    diagram::Signal *s = signalAt(n);
    if (!s || aspect < 0)
        return false;
    // A proceed aspect is taken only if it is exactly the one the gate works out for this signal
    // now; an aspect that does not show proceed needs no such check.
    if (diagram::signalShowsProceed(s->type, s->inverted != 0, aspect)
        && InterlockingGate(m_layout).automaticAspect(n) != aspect)
        return false;
    showAspect(*s, aspect);
    return true;
}

void Interlocking::partnerFollows(int partner, int asked)
{
    if (diagram::Signal *p = signalAt(partner))
        showAspect(*p, InterlockingGate(m_layout).partnerAspectToShow(partner, asked));
}

// Returns true only if the signal had to be held and its aspect was set anew, so a caller can tell
// whether there is anything to pass on.
bool Interlocking::holdAtStopOverItsBlock(int n)
{
    diagram::Signal *s = signalAt(n);
    if (!s || !diagram::signalHeldAtStop(m_layout, *s, s->aspect))
        return false;
    showAspect(*s, diagram::signalAspectToShow(m_layout, *s, s->aspect));
    return true;
}

void Interlocking::showBusAspect(diagram::Signal &s, int aspect)
{
    showAspect(s, aspect);
}

// An allowed answer does not mean that the block was requested; that is what *requested tells. A
// block in state 2 stays as it is with *requested false, while one in state 1 becomes 3 if
// occupiedAllowed is set.
GateAnswer Interlocking::requestBlockFor(int n, const std::string &holder, bool occupiedAllowed, bool releaseWhenFree,
                                         bool exclusive, bool *requested)
{
    if (requested)
        *requested = false;
    if (n < 1 || size_t(n) >= m_layout.blocks.size() || holder.empty())
        return {};
    const GateAnswer answer = InterlockingGate(m_layout).mayBlockChangeHands(n, holder, exclusive);
    if (!answer.allowed())
        return answer;
    Block &b = m_layout.blocks[size_t(n)];
    if (b.state != 0 && !(b.state == 1 && occupiedAllowed))
        return answer;
    requestBlock(b, b.state == 0 ? 2 : 3, holder, releaseWhenFree);
    if (requested)
        *requested = true;
    return answer;
}

GateAnswer Interlocking::releaseBlockByRequest(int n, BlockRelease *released)
{
    if (released)
        *released = {};
    if (n < 1 || size_t(n) >= m_layout.blocks.size())
        return {};
    const GateAnswer answer = InterlockingGate(m_layout).mayBlockChangeHands(n, {});
    if (!answer.allowed())
        return answer;
    const BlockRelease r = releaseBlock(m_layout.blocks[size_t(n)]);
    if (released)
        *released = r;
    return answer;
}

BlockRelease Interlocking::releaseBehindTrain(int n, uint32_t reservation)
{
    if (n < 1 || size_t(n) >= m_layout.blocks.size())
        return {};
    Block &b = m_layout.blocks[size_t(n)];
    // State 2 means reserved and no longer occupied. The number passed in must still be the
    // current one, or a release waiting from an earlier reservation would end a newer one.
    if (b.state != 2 || !b.releaseWhenFree || b.reservation != reservation)
        return {};
    // Only behind a train: a block its train was never seen in (a reading that was never the
    // train's, such as a bus image copied from another line) stays reserved.
    if (b.seenOccupiedIn != int64_t(b.reservation))
        return {};
    // Another route of the same holder still names the block: it stays that route's.
    if (const int other = InterlockingGate(m_layout).routeHolding(diagram::KindBlock, n, b.route, b.requestLoco)) {
        // Reserving anew gives a new counter value and, in state 2, removes the mark of the train.
        // The train must be seen in the block again before a later call can release it.
        reserveBlock(b, b.state, b.requestLoco, other, m_layout.routes[size_t(other)].releaseWhenFree != 0);
        return {};
    }
    return releaseBlock(b);
}

GateAnswer Interlocking::nameBlock(int n, const std::string &loco, std::string *endedRequestOf)
{
    if (endedRequestOf)
        endedRequestOf->clear();
    if (n < 1 || size_t(n) >= m_layout.blocks.size())
        return {};
    // A block a route holds keeps its holder: naming another loco would hand the route's block
    // to it.
    const GateAnswer answer = InterlockingGate(m_layout).mayBlockChangeHands(n, loco);
    if (!answer.allowed())
        return answer;
    Block &b = m_layout.blocks[size_t(n)];
    if (b.state == 0) {
        requestBlock(b, 2, loco, false);
    } else if ((b.state == 2 || b.state == 3) && b.requestLoco != loco) {
        // The old holder is copied out before requestBlock overwrites it: if "A" held the block
        // and "B" is named, the caller gets "A".
        if (endedRequestOf)
            *endedRequestOf = b.requestLoco;
        requestBlock(b, b.state, loco, false);
    } else if (b.state == 2 || b.state == 3) {
        // For the same loco only the request mark is set. A new reservation would advance the
        // counter and forget that the train has been seen.
        continueRequest(b);
    }
    // In states 1, 4 and 5 this is the only change: the block gets the name and keeps its state.
    heldField(b.requestLoco) = loco;
    return answer;
}

void Interlocking::restoreRequest(Block &b, int state, const std::string &holder)
{
    requestBlock(b, state, holder, false);
}

bool Interlocking::acknowledgeRefusal(Route &r)
{
    if (r.state != RouteRefused)
        return false;
    endRoute(r, RouteIdle);
    return true;
}

// True only for the first call, since the state moves on; this way an undefined route is reported
// once.
bool Interlocking::reportUndefined(Route &r)
{
    if (r.state != RouteUndefined)
        return false;
    heldField(r.state) = int8_t(RouteUndefinedReported);
    return true;
}

// Ends a reservation in state 2 or 3 and records the block as let go in the routes concerned,
// until reserveBlock takes it for them again.
BlockRelease Interlocking::resetRequest(int n)
{
    if (n < 1 || size_t(n) >= m_layout.blocks.size())
        return {};
    Block &b = m_layout.blocks[size_t(n)];
    if (b.state != 2 && b.state != 3)
        return {};
    const BlockRelease r = releaseBlock(b);
    const InterlockingGate gate(m_layout);
    for (const int route : diagram::layoutLinks(m_layout).routesChecking(diagram::KindBlock, n))
        if (route == r.route || gate.routeHolds(route))
            letGo(m_layout.routes[size_t(route)], n);
    return r;
}

void Interlocking::setRouteState(Route &r, int state)
{
    heldField(r.state) = int8_t(state);
}

void Interlocking::requestRoute(Route &r, int state, const std::string &requester)
{
    heldField(r.state) = int8_t(state);
    heldField(r.requestedFlag) = 1;
    heldField(r.dueTick) = 0;
    heldField(r.requester) = requester;
}

// Starts at the first activation element and empties both lists, so nothing let go or guarded in
// an earlier run carries over.
void Interlocking::startActivation(Route &r, int state, const std::string &requester)
{
    heldField(r.state) = int8_t(state);
    heldField(r.activationCursor) = r.firstActivationElement;
    heldField(r.requester) = requester;
    heldField(r.holdsObjects) = 1;
    heldField(r.letGo).clear();
    heldField(r.guarded).clear();
}

// The requester and the hold mark stay during deactivation; endRoute clears them.
void Interlocking::startDeactivation(Route &r, int state)
{
    heldField(r.state) = int8_t(state);
    heldField(r.dueTick) = 0;
    heldField(r.deactivationCursor) = r.firstDeactivationElement;
}

void Interlocking::setRequester(Route &r, const std::string &requester)
{
    heldField(r.requester) = requester;
}

// The lists of blocks let go and signals guarded have a meaning only while the route holds
// objects, so they are emptied along with the mark.
void Interlocking::setHoldsObjects(Route &r, bool holds)
{
    heldField(r.holdsObjects) = holds ? 1 : 0;
    if (!holds) {
        heldField(r.letGo).clear();
        heldField(r.guarded).clear();
    }
}

void Interlocking::letGo(Route &r, int block)
{
    heldField(r.letGo).push_back(int16_t(block));
}

void Interlocking::addGuard(Route &r, int signal)
{
    auto &guarded = heldField(r.guarded);
    // A signal is entered once, however many elements ask for it.
    if (std::find(guarded.begin(), guarded.end(), signal) == guarded.end())
        guarded.push_back(int16_t(signal));
}

void Interlocking::setActivationCursor(Route &r, int cursor)
{
    heldField(r.activationCursor) = cursor;
}

void Interlocking::setDeactivationCursor(Route &r, int cursor)
{
    heldField(r.deactivationCursor) = cursor;
}

void Interlocking::setDue(Route &r, int64_t tick)
{
    heldField(r.dueTick) = tick;
}

void Interlocking::setReleaseWhenFree(Route &r, bool release)
{
    heldField(r.releaseWhenFree) = release ? 1 : 0;
}

void Interlocking::setRequestedFlag(Route &r, int flag)
{
    heldField(r.requestedFlag) = int8_t(flag);
}

// Sets the final state and drops the requester, the hold mark and both lists. The cursors, the due
// tick and the requested flag stay as they are.
void Interlocking::endRoute(Route &r, int state)
{
    heldField(r.state) = int8_t(state);
    heldField(r.requester).clear();
    setHoldsObjects(r, false);
}

// Puts back only these two fields; the requester and the hold mark are left untouched.
void Interlocking::restoreRoute(Route &r, int state, int requestedFlag)
{
    heldField(r.state) = int8_t(state);
    heldField(r.requestedFlag) = int8_t(requestedFlag);
}

} // namespace buslink
