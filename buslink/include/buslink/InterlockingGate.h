#pragma once

#include "buslink/AddressIndex.h"
#include "diagram/Layout.h"

#include <functional>
#include <string>
#include <vector>

// The interlocking gate: the one place that decides whether a requester may throw a turnout,
// let a signal leave stop, take or give back a block, and what a route's release frees.
// Every path asks it before it acts: clicks, batches, route activation and deactivation
// elements, the request check and the release, the timetable's object commands, network
// requests and the restore at start. It only reads the layout; the caller acts and reports a
// refusal (refusalText) in the operation log, which is also the desk's status bar.
//
// Every rule that refuses or holds, by the question that answers it:
//   mayThrowTurnout         a route (not the asking one) holds it: refused, or the asker waits
//                           where that route is its own and is being taken back or released;
//                           held for another (turnout or its block): refused; its block occupied
//                           by a train not the asker's own (or the operator's, without Shift)
//   maySignalLeaveStop      a route being set has yet to clear it (routeYetToClear); a guarded
//                           block occupied; for a route, a guarded block not reserved for it;
//                           for others, one a route of another requester holds; into a block
//                           a route holds that does not name it
//   mayOperatorSwitchSignal held for a loco or a route: clicks and the signal batch alike,
//                           unless with Shift (the batch has none); never a stop
//   mayLeadInto             a proceed, whoever set it, only into blocks its holds allow, and
//                           never behind the train it let pass (a guarded block occupied, or
//                           its route's last block)
//   automaticProceedAllowed an automatic proceed as a click's, and not into another's block
//   mayBlockChangeHands     a route's block, a tentative reservation, a proceed held for another
//   mayWriteByte            a raw byte: each turnout and signal bit it changes, as above
//   mayReserve              a route's check: nobody holds it, or its requester; guardHoldOnly:
//                           a guard held at stop is shared by every route that needs it at stop
//   namingHolds             a guard is not held at stop where another holding route of the
//                           same requester names and cleared it
//   partnerAspectToShow     a partner follows its signal only as far as the holds allow, and
//                           not at all while it is held or a holding route names it
//   releaseFrees            a release frees only what no other route of the holder names or
//                           holds at stop as a guard
namespace buslink {

// Who asks: the operator (clicks, batches, network clients), a route's element, the
// timetable, which handles the holds of its own requests itself, or the link sending a write
// that one of them was allowed when it was queued: its holds were asked then, only what a
// train can change since counts again.
enum class GateAsker { Operator, Route, Timetable, Sending };

// An object a timetable sequence was granted while it marks (kind 1 block, 4 turnout, 7 signal).
struct GateMark {
    int kind = 0;
    int number = 0;
};

struct GateRequester {
    GateAsker asker = GateAsker::Operator;
    std::string name; // the requester: a loco, "FS" + route, "SQ" + sequence; empty: the operator
    int route = 0;    // the route whose element asks (activation or deactivation), 0 for none
    // The operator held Shift: a turnout held without a route, or lying in a block that is not
    // free, may be thrown all the same. Nothing overrides a route's hold.
    bool shift = false;
    // The timetable: what its sequence was granted while marking counts as its own hold.
    std::vector<GateMark> marks;
    bool marked(int kind, int number) const
    {
        for (const GateMark &m : marks)
            if (m.kind == kind && m.number == number)
                return true;
        return false;
    }
};

inline GateRequester operatorRequest(bool shift = false) { return {GateAsker::Operator, {}, 0, shift, {}}; }
inline GateRequester routeRequest(int route, const std::string &requester)
{
    return {GateAsker::Route, requester, route, false, {}};
}
inline GateRequester timetableRequest(const std::string &requester, std::vector<GateMark> marks = {})
{
    return {GateAsker::Timetable, requester, 0, false, std::move(marks)};
}
// The link sending a write queued for requester (by a route's element when route is set).
inline GateRequester sendingRequest(const std::string &requester = {}, int route = 0)
{
    return {GateAsker::Sending, requester, route, false, {}};
}

enum class GateReason {
    None,
    HeldByRoute,       // a route of another requester holds the object
    HeldByOther,       // another requester holds the object (by hand, by the timetable)
    BlockOccupied,     // the turnout's block, or a block the signal guards, is occupied
    BlockNotReserved,  // a block the signal guards is not reserved for the route that sets it
    WriteRefused,      // the bus did not take the write (its lane is full)
    ReleaseUnderWay,   // the asker's own route is being released and still holds it: wait
};

struct GateAnswer {
    GateReason reason = GateReason::None;
    int kind = 0;       // diagram::KindTurnout, KindSignal or KindBlock: the object asked about
    int number = 0;
    int block = 0;      // the block that decided, for the block reasons
    int route = 0;      // the route that holds the object, for HeldByRoute (and whose last block is occupied)
    std::string holder; // who holds it
    bool allowed() const { return reason == GateReason::None; }
    // Not refused but not yet: the asker waits (on its timetable line, at its route element) and asks again.
    bool waits() const { return reason == GateReason::ReleaseUnderWay; }
    // A signal's proceed asked over a block it guards that is occupied: not refused, the
    // signal's record is held at stop by the rule of what it may show. A proceed into a route
    // whose last block is occupied (the answer names the route) is refused.
    bool heldAtStopByItsBlock() const { return reason == GateReason::BlockOccupied && route == 0; }
};

class InterlockingGate {
public:
    explicit InterlockingGate(const diagram::Layout &layout) : m_layout(layout) {}

    // Whether the route holds what its check list names (its check passed, it is being set,
    // is set or is being taken back, and it was not released since).
    bool routeHolds(int route) const;
    // The rights a decision taken earlier by `who` still carries: a route's end with its hold
    // for that requester (taken back, released, or asked for another loco since), leaving the
    // operator's.
    GateRequester rightsNow(const GateRequester &who) const;
    // A route other than exceptRoute that holds the object and names it (check list, and for a
    // turnout also its activation set); with holder non-empty only a route of that requester,
    // with otherThan non-empty only a route of another requester. 0 when none.
    int routeHolding(int kind, int number, int exceptRoute = 0, const std::string &holder = {},
                     const std::string &otherThan = {}) const;
    // Whether the route gave the object back behind its train: a block it let go after the
    // train was seen in it, or a turnout or signal in such a block. It no longer holds it.
    bool routeLetGo(int route, int kind, int number) const;
    // Whether the route names the object in its check list or its activation set.
    bool routeNames(int route, int kind, int number) const;
    // Whether the route's check list names the object.
    bool checkListNames(int route, int kind, int number) const;
    // The routes that name the object (routeNames), ascending: looked up in the layout's links,
    // not by asking every route.
    std::vector<int> routesNaming(int kind, int number) const;
    // Whether a route other than exceptRoute (of requester, where given) holds what it names,
    // names the object and has not let it go behind its train, and (where alsoSignal is given)
    // names that signal too: into such a route's block the signal leads by that route's right.
    bool namingHolds(int kind, int number, int exceptRoute = 0, const std::string &requester = {},
                     int alsoSignal = 0) const;
    // The signals the route names in its check list or activation set, ascending.
    std::vector<int> signalsOfRoute(int route) const;
    // Whether the route is being set and its activation has not yet run its element for the
    // signal: until then the signal is the route's to clear, after its earlier elements.
    bool routeYetToClear(int route, int signal) const;
    // The name a route holds its blocks for: its requester when set for a loco, "FS" + its number
    // (or its calling route's) when set by hand; empty while it is neither.
    std::string routeHolderName(int route) const;
    // Who holds the object: the turnout's or signal's holder, a block's holder while it is
    // requested (states 2..5). Empty for nobody or a number outside the tables.
    std::string holderOf(int kind, int number) const;

    // Whether the train in the block is requester's own: the loco the detection identified
    // there, or, with no loco identified, the requester's train that stood there when a route's
    // check reserved the block for it. A train that entered later is no one's own. False for an
    // empty requester.
    bool ownTrain(int block, const std::string &requester) const;
    // Whether the asker may move a turnout under the train in the block: the train is its
    // requester's own (ownTrain), and for a route the route is being set and holds the block
    // for that requester (a start block with its exit turnouts). The timetable for its loco;
    // never the operator without Shift, nor a route being taken back or released.
    bool mayMoveUnderTrain(int block, const GateRequester &who) const;
    // May the requester throw the turnout: no route but the asking one holds it, no other
    // requester holds it (for a route and the timetable: neither the turnout nor its block,
    // unless held for its requester or marked by its sequence; for the operator, without
    // Shift, its block is neither held nor occupied), and its block is not occupied but by the
    // requester's own train where it may move a turnout under it (mayMoveUnderTrain). While
    // it waits to be sent (Sending) a route's hold taken since counts (also against Shift)
    // and a train counts again, by the same rule (Shift at the queueing excepted).
    GateAnswer mayThrowTurnout(int turnout, const GateRequester &who) const;
    // May the signal leave stop: every block it guards is free; for a route, every one is
    // reserved for that route's requester; for the operator and the timetable, none is held by
    // a route of another requester; for all of them, none is held by a route that does not
    // name the signal (one signal leads into a route's block). guarded: the blocks the signal
    // guards.
    GateAnswer maySignalLeaveStop(int signal, const GateRequester &who, const std::vector<int> &guarded) const;
    // The same with the blocks the signal guards as the layout gives them.
    GateAnswer maySignalLeaveStop(int signal, const GateRequester &who) const;
    // The aspect a partner shows when it follows its signal: the asked one, but stop over its
    // occupied block and into a block held by a route that does not name it (a partner is not
    // asked of the gate by itself when its signal clears). A partner held for a loco or a
    // route, or named by a holding route, keeps what its holder set: the holder, not the other
    // signal, decides it until it lets go (as a click or the batch leaves it).
    int partnerAspectToShow(int partner, int askedAspect) const;
    // Whether a partner is held (for a loco, or named by a holding route): its holder decides it.
    bool partnerHeld(int partner) const;
    // Whether a partner asked to follow its signal to askedAspect is left as its bits are: a
    // held partner asked for a proceed (its holder decides it). A stop it always follows.
    bool partnerLeftAlone(int partner, int askedAspect) const;
    // Whether the signal at proceed leads only where the holds let it, whoever cleared it:
    // into a block a route holds only where a route holding that block names the signal, into
    // a block requested for a loco only where the signal is not held for another. Judged
    // again for a proceed sent after it was queued (a route's check may have reserved the
    // block meanwhile) and for an automatic proceed.
    GateAnswer mayLeadInto(int signal) const;
    // The route (activating or set, not shunting, holding) whose element clears the signal and
    // whose last block is occupied: its train has passed the signal. 0 for none.
    int routeWithTrainInLastBlock(int signal) const;
    // Whether an automatic signal may go to proceed: where the operator's click (without
    // Shift) may, so never while it is held for a loco or a route, and not into a block held
    // for another than the signal's holder.
    bool automaticProceedAllowed(int signal) const
    {
        return mayOperatorSwitchSignal(signal, false).allowed()
            && maySignalLeaveStop(signal, operatorRequest()).allowed() && mayLeadInto(signal).allowed();
    }
    // The aspect the automatic signals give the signal now: stop while a block it guards is
    // occupied, proceed while they are free and automaticProceedAllowed; -1 where they leave it
    // as it is (it cannot show the aspect, has no block, or may not clear). Every path of the
    // automatic signals asks this (a block's change, the delayed aspects, a hold's end).
    int automaticAspect(int signal) const;
    // The automatic rule (automaticAspect) by the record alone: stop while a guarded block is
    // occupied, else proceed; -1 where the type cannot show it or it guards no block.
    static int automaticTarget(const diagram::Layout &layout, const diagram::Signal &s);
    // Whether a proceed the signal shows has a cause that stands: a route that holds what it
    // names and names the signal, a holder the signal is held for who may clear it, or, with
    // the automatic signals on, the automatic rule over its free blocks; never over an occupied
    // guarded block, and only where it may lead (mayLeadInto). A proceed without one (taken
    // from the station after a reopen, left by a lost stop) goes to stop.
    bool proceedExplained(int signal, bool autoSignals) const;
    // May the block's reservation change hands: be given to newHolder (BN, a check, a
    // deactivation's request) or, with newHolder empty, be given back (BF, the request window's
    // release, the marking reset). Refused while a route of another requester holds it, or a
    // route's check reserved it tentatively (4, 5) for another; a release is refused while any
    // route holds it. A block held by hand for another loco may be renamed (BN) but a
    // reservation (newHolder non-empty with exclusive set) may not take it. Nor is a block given
    // to a new holder while a signal held for another shows proceed into it.
    GateAnswer mayBlockChangeHands(int block, const std::string &newHolder, bool exclusive = false) const;
    // May the requester write the byte (line, address) from before to after as it stands, a
    // network client's raw write: every turnout whose switching or feedback bit changes must be
    // one it may throw, every signal whose bits change to proceed one that may leave stop. The
    // objects come from the address index; bits of no turnout or signal are not asked about.
    // The first refusal, or allowed.
    GateAnswer mayWriteByte(const AddressIndex &index, int line, int address, int before, int after,
                            const GateRequester &who) const;
    // May the operator let the signal leave stop: not while it is held for a loco or a route,
    // unless with Shift; nothing but the operator asks this.
    // aspect: the aspect asked; a stop is never refused. -1 asks for any change (a proceed).
    GateAnswer mayOperatorSwitchSignal(int signal, bool shift, int aspect = -1) const;
    // Whether the signal's holder holds it only at stop, as the guard of a route's block (the
    // route holds, lists the signal among its guards and is its holder's), and no route of the
    // holder names it: another route that needs the signal at stop shares that hold.
    bool guardHoldOnly(int signal) const;
    // A holding route other than exceptRoute that holds the signal at stop as a guard for
    // holder; 0 for none.
    int routeGuarding(int signal, const std::string &holder, int exceptRoute = 0) const;
    // May a requester reserve a turnout or signal: nobody holds it, or the requester does.
    GateAnswer mayReserve(int kind, int number, const std::string &requester) const;
    // Whether the release of route frees the object: it is held by owner (any holder for the
    // global reset) and no other route of its holder still names it or, for a signal, holds it
    // at stop as a guard.
    bool releaseFrees(int kind, int number, int route, const std::string &owner, bool everyone) const;

private:
    // A refusal because the route holds the object, or a wait where the route is the asker's
    // own and is being released: what it frees is the asker's in a moment.
    GateAnswer heldByRoute(int kind, int number, int route, const GateRequester &who, int block = 0) const;
    // A route that holds the block when no route holding it names the signal (0 none): into
    // such a block the signal may not lead.
    int routeNotNamingSignal(int block, int signal) const;

    const diagram::Layout &m_layout;
};

// The refusal as the operation log shows it: "<object> <nnn> " and the reason, in the desk's
// language (UI texts 202/203/205/229 and 780..784).
std::string refusalText(const GateAnswer &answer, const std::function<std::string(int)> &uiText);

// An answer for a write the bus refused.
GateAnswer writeRefused(int kind, int number);

} // namespace buslink
