#pragma once

#include "buslink/InterlockingGate.h"
#include "diagram/DiagramState.h"
#include "diagram/Layout.h"

#include <cstdint>
#include <string>

// The one owner of what the interlocking protects: route states and their waits, block
// reservations, the holds of turnouts and signals, and what a signal shows. These fields are
// diagram::Held: everyone reads them, only this class changes them. Outside it only the
// diagram's file readers, the editors' previews and the tests' set-ups write them
// (diagram::HeldAccess, diagram/EditorPreview.h, kvtest::held, buslinktest/LinkAccess.h).
//
// Its public operations are the requests the system has, each asking its rule
// (InterlockingGate) inside, and the reports of the station, which no rule refuses:
//   blocks     requestBlockFor, releaseBlockByRequest, nameBlock (mayBlockChangeHands), the
//              release behind the train (releaseBehindTrain: the train seen in it, another
//              route of its holder), the reset of every request; the detection (blockDetected,
//              trainSeenIn, trainStanding)
//   holds      takeHold (mayReserve, the present holder), giveBackHold (releaseFrees), the
//              release behind the train (releaseHoldBehindTrain: another route of the loco)
//   signals    switchSignal (mayOperatorSwitchSignal, maySignalLeaveStop, the hold at stop
//              over an occupied block), stopSignal (never refused), showAutomaticAspect
//              (automaticAspect), partnerFollows (partnerAspectToShow), holdAtStopOverItsBlock;
//              what the station's bits give (showBusAspect, takeStationImage)
//   routes     the acknowledgement of a refused or undefined route (checks the state), the
//              release-when-free asked with a request
//   restore    the operating state read at start (restoreBlock, restoreRequest, restoreHold,
//              restoreRoute: checked by the route runner's restore, a conflict releases the
//              route at once)
// The route runner's state machine (request, set, take back and release a route; its check
// reserving blocks and holding objects, its guards, its release handing blocks on) is the
// other part of the owner: it alone reaches the private steps below.
namespace opsdesk {
class DeskCore;
}

namespace buslink {

struct BlockRelease {
    bool released = false; // false: the block held no reservation (states 0 and 1)
    std::string holder;    // who held it
    int route = 0;         // the route it was held for
    bool occupied = false; // the block is occupied (state 1 now)
    bool byRequest = false; // the reservation held a request by hand or by the timetable
};

class Interlocking {
public:
    // One per layout: the desk's core makes it with the layout and hands it to everyone who
    // asks for a change (the route runner, the switching, the evaluation, the timetable, the
    // requests by hand, the operating state); a second one would be a second owner.
    Interlocking(const Interlocking &) = delete;
    Interlocking &operator=(const Interlocking &) = delete;

    // The layout it guards. Its protected fields stay read-only through it (diagram::Held).
    const diagram::Layout &layout() const { return m_layout; }
    diagram::Layout &layout() { return m_layout; }

    // --- Blocks -------------------------------------------------------------------------
    // A request by hand, over the network or by the timetable for holder (no route): a free
    // block becomes requested (2), an occupied one (3) where occupiedAllowed; only where
    // mayBlockChangeHands lets the block change hands (exclusive: the request by hand's own
    // rule). Refused or in another state, it stays as it is; requested says whether it was
    // requested now.
    GateAnswer requestBlockFor(int block, const std::string &holder, bool occupiedAllowed, bool releaseWhenFree,
                               bool exclusive, bool *requested = nullptr);
    // The release by hand, over the network or by the timetable: never of a block a route
    // holds or has reserved (mayBlockChangeHands). released: what the release ended.
    GateAnswer releaseBlockByRequest(int block, BlockRelease *released = nullptr);
    // The release behind the train of a block reserved with release-when-free, for the
    // reservation it was queued for: only a requested free block (2) a train was seen in during
    // that reservation; where another route of the same holder still names the block it is
    // handed on to that route instead. released says whether the block was freed.
    BlockRelease releaseBehindTrain(int block, uint32_t reservation);
    // The timetable names loco for the block (its BN): never a block a route holds. A free block
    // becomes requested for loco, a request of another loco ends (endedRequestOf names it).
    GateAnswer nameBlock(int block, const std::string &loco, std::string *endedRequestOf);
    // A request by hand or by the timetable goes on in the block's present reservation (its
    // requester asked again for a block it holds): its end by anything else is logged.
    void continueRequest(diagram::Block &block);
    // The reset of every request by hand or by the timetable: a requested block (2, 3) is
    // released, and every route that held it has let it go (nothing hands it back to a route
    // being taken back). Other states are left alone.
    BlockRelease resetRequest(int block);
    // The operating state read at start: a block's state and holder as they were saved, or a
    // request (2, 3) for a loco (no route holds anything at a start).
    void restoreBlock(diagram::Block &block, int state, const std::string &holder);
    void restoreRequest(diagram::Block &block, int state, const std::string &holder);

    // The detection (a train came or left): the station tells, no rule asks.
    // The block's state as the detection reports it: 0 <-> 1, 2 <-> 3, 4 <-> 5 (a train came
    // or left). The reservation stays as it is.
    void blockDetected(diagram::Block &block, int state);
    // A train is seen in the block during its present reservation: the release behind it may
    // now give the block back.
    void trainSeenIn(diagram::Block &block);
    // The requester whose train stands in the block when a route's check reserves it (empty:
    // none; cleared when the block becomes free).
    void trainStanding(diagram::Block &block, const std::string &requester);
    // What a route's check put back when it was refused.
    struct BlockBefore {
        int state = 0;
        int route = 0;
        std::string holder;
        uint32_t reservation = 0;
        std::string standing;
        int releaseWhenFree = 0;
    };

    // The station's image taken up at start and at a reopen (what diagram::shownStatesFromBus
    // read): a free block its detector reports occupied becomes occupied (0 -> 1, 2 -> 3), each
    // turnout shows the position its bits give, each signal the aspect its bits give (one
    // without bits of its own what its partner's bits mean for it, stop over its own occupied
    // block), each push button its state; the turntables read are marked asked. What the
    // signals show is judged after it by the rules (SignalSwitching::stopUnexplainedProceeds).
    void takeStationImage(const diagram::ShownStates &shown);

    // --- Turnouts and signals -------------------------------------------------------------
    // The holder of a turnout or signal (a loco, "FS" + route, "SQ" + sequence; empty: nobody),
    // kind diagram::KindTurnout or KindSignal. Outside the tables nothing is held.
    // A requester (the timetable's marks and requests) takes the object where mayReserve lets
    // it and nobody holds it; refused, it stays as it is (HeldByOther names its holder).
    GateAnswer takeHold(int kind, int number, const std::string &holder);
    // Its holder gives it back where releaseFrees lets it (route: the route that releases, 0
    // for none; everyone: the release of every hold). False: it stays held.
    bool giveBackHold(int kind, int number, int route, const std::string &owner, bool everyone);
    // The block behind the train is free: the object loco holds is given back unless another
    // route of loco (not releasingRoute) still holds it. False: it stays held.
    bool releaseHoldBehindTrain(int kind, int number, const std::string &loco, int releasingRoute);
    // The operating state read at start: the holder as it was saved (no route holds anything
    // at a start; the route runner's restore checks the routes).
    void restoreHold(int kind, int number, const std::string &holder);

    // What a signal shows. Each request asks its rule here; a stop is never refused.
    // A click, the batch, a route's element or the timetable asks for aspect: the operator's
    // proceed not where another holds the signal (mayOperatorSwitchSignal), every proceed only
    // where the signal may leave stop for who (maySignalLeaveStop); over a block it guards
    // that is occupied it shows stop (the answer is heldAtStopByItsBlock). Refused: the signal
    // keeps what it shows.
    GateAnswer switchSignal(int signal, int aspect, const GateRequester &who);
    // A stop (a route's stop element, a hold's end, a proceed the holds no longer let lead, the
    // batch): false where the signal's type cannot show stop.
    bool stopSignal(int signal);
    // The automatic signals: the signal shows aspect where it is a stop or what the automatic
    // rule gives it now (InterlockingGate::automaticAspect); false where it was not shown.
    bool showAutomaticAspect(int signal, int aspect);
    // A partner repeats the signal it follows: it shows what it may of asked
    // (partnerAspectToShow: held at stop over its own occupied block).
    void partnerFollows(int partner, int asked);
    // The one rule of a signal over its own occupied block: a proceed it shows goes to stop.
    // True where it did.
    bool holdAtStopOverItsBlock(int signal);
    // What the station's bits give the signal (a reading evaluated, a write the bus refused,
    // a partner's bits carried by its signal's write): the station tells, no rule asks.
    void showBusAspect(diagram::Signal &signal, int aspect);

    // --- Routes ---------------------------------------------------------------------------
    // A route's state changes in the route runner's state machine (its requests: request,
    // set, take back, release by requester, restore), which the interlocking lets alone change
    // it. Outside it, the requesters acknowledge what the runner left them:
    // A refused route acknowledged by its requester (the timetable, an automatic run) is at rest
    // again; false where the route was not refused.
    bool acknowledgeRefusal(diagram::Route &route);
    // A request for a route that is not defined was reported: it is not reported again. False
    // where the route is not undefined.
    bool reportUndefined(diagram::Route &route);
    // Whether the route gives its blocks back behind its train (asked with the request, or by the
    // timetable's command for its next request); taken back and released routes keep none.
    void setReleaseWhenFree(diagram::Route &route, bool release);
    // The operating state read at start: a route's state and its requested flag.
    void restoreRoute(diagram::Route &route, int state, int requestedFlag);

private:
    // The desk's core makes the one of its layout; the tests' rigs and the benches make theirs.
    friend class ::opsdesk::DeskCore;
    explicit Interlocking(diagram::Layout &layout) : m_layout(layout) {}

    // The route runner's state machine: the only one to change a route's state and what it holds.
    friend class RouteRunner;
    friend struct InterlockingTestAccess;
    // The route's state in its state machine (RouteRunner's RouteState values).
    void setRouteState(diagram::Route &route, int state);
    // A request: its state, who asked, and its wait starts afresh.
    void requestRoute(diagram::Route &route, int state, const std::string &requester);
    // Its check passed: it is set from its first element for requester and holds what its
    // check list names; nothing let go or guarded yet.
    void startActivation(diagram::Route &route, int state, const std::string &requester);
    // Taken back or released: its deactivation set runs from its first element.
    void startDeactivation(diagram::Route &route, int state);
    // The route's requester (a restored route takes its own or its blocks' holder).
    void setRequester(diagram::Route &route, const std::string &requester);
    // Whether the route holds what its check list names; its let-go blocks and guards end with
    // the hold.
    void setHoldsObjects(diagram::Route &route, bool holds);
    // A block the route gave back behind its train.
    void letGo(diagram::Route &route, int block);
    // A signal held at stop for the route as a guard of its blocks.
    void addGuard(diagram::Route &route, int signal);
    // The element its activation or deactivation set runs next.
    void setActivationCursor(diagram::Route &route, int cursor);
    void setDeactivationCursor(diagram::Route &route, int cursor);
    // When the route's step is due next (0: at once), a wait of its element or its time.
    void setDue(diagram::Route &route, int64_t tick);
    void setRequestedFlag(diagram::Route &route, int flag);
    // The route is at rest again: idle (or undefined), no requester, holding nothing.
    void endRoute(diagram::Route &route, int state);

    // A route's check and release (the route runner) reserve, hand on, put back and release
    // blocks.
    // Reserves the block for holder in one of the requested states (2..5). route 0: no route.
    // A request by hand or by the timetable that the block held for the same holder goes on
    // inside the new reservation (byRequest stays); for another holder it is gone. Every
    // reservation made or ended counts up the block's reservation number, so that what was
    // queued for one reservation (a timed release) can tell that its reservation has ended.
    // A block reserved for a route is that route's again, also one it gave back behind its
    // train before (an activation step takes such a block again).
    void reserveBlock(diagram::Block &block, int state, const std::string &holder, int route, bool releaseWhenFree);
    // A request by hand, over the network or by the timetable (2 or 3, no route): reserveBlock
    // marking the reservation as made by request.
    static void requestBlock(diagram::Block &block, int state, const std::string &holder, bool releaseWhenFree);
    // Ends the block's reservation: 2 and 4 become free (0), 3 and 5 occupied (1). The holder,
    // the route and the release-when-free go with it; a block left occupied from state 3 names
    // its holder as the loco standing in it, a freed block names nobody. A block in state 0 or
    // 1 only loses a holder name left over.
    static BlockRelease releaseBlock(diagram::Block &block);

    // A block held for a route's requester is held for that route (a restored route takes over
    // its blocks; a release hands a block on to another holding route of the same requester).
    void blockHeldForRoute(diagram::Block &block, int route);
    // A route's check was refused: the block is put back as it was before the check, its
    // reservation number too, so that what was queued for it stands.
    void putBlockBack(diagram::Block &block, const BlockBefore &before);
    // A deactivation set's block element: the block shows requested (2, or 3 while occupied)
    // and names requester where it named nobody; its reservation is left as it is.
    void markBlockRequested(diagram::Block &block, const std::string &requester);

    // A route's check, its guards and its release (the route runner) hold and end holds.
    void holdTurnout(diagram::Turnout &turnout, const std::string &holder);
    void holdSignal(diagram::Signal &signal, const std::string &holder);
    // The same by kind (diagram::KindTurnout or KindSignal) and number; false outside the tables.
    bool hold(int kind, int number, const std::string &holder);
    // The hold of the object (kind diagram::KindTurnout or KindSignal) ends; false outside the tables.
    bool endHold(int kind, int number);
    void showAspect(diagram::Signal &signal, int aspect);
    diagram::Signal *signalAt(int signal);
    // The block's part of reserveBlock and requestBlock.
    static void reserve(diagram::Block &block, int state, const std::string &holder, int route, bool releaseWhenFree);

    template <typename T, long long I> static T &heldField(diagram::Held<T, I> &h) { return h.m_value; }

    diagram::Layout &m_layout;
};

} // namespace buslink
