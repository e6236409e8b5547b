#pragma once

#include "buslink/AddressIndex.h"
#include "buslink/RouteRunner.h"

#include "diagram/Layout.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// The safety rules of the interlocking as checks that tests call after any step. They judge
// on the station's bytes, the layout's data (the route file's check lists and elements, the
// blocks and turnouts a signal reads) and the records of who holds what, never through the
// interlocking's own predicates: what a route may let go behind its train, which signals guard
// a block and which route holds an object, the checker works out itself.
namespace buslink {

// The lines of the faults a check found, put together only once there is one: most checks of
// a run find none, and a string stream costs its locale's set-up every time it is made.
class FaultText {
public:
    template <typename T> FaultText &operator<<(const T &value)
    {
        if (!m_out)
            m_out.emplace();
        *m_out << value;
        return *this;
    }
    std::string str() const { return m_out ? m_out->str() : std::string(); }

private:
    std::optional<std::ostringstream> m_out;
};

// The station as a check reads it: the bytes it holds (turnout switching bits, signals) and
// the bytes the bus reported (detectors, turnout feedback; the station's bytes where not given).
struct StationView {
    std::function<int(int line, int address)> stationByte;
    std::function<int(int line, int address)> busByte;
    bool turnoutBitsInverted = false; // [Weiche] Drehen
    bool feedbackIgnored = false;     // [Weiche] RMAus
};

// Whether the track shows a train in the block: its detector bit on the bus, or the block's
// state where it has no detector (or no bus is given).
bool blockOccupiedOnTrack(const diagram::Layout &layout, int block, const StationView &station);
// Whether the turnout lies diverging as the bus shows it: by its feedback where it reports one
// and feedback counts, else by its switching bit at the station.
bool turnoutDivergingOnTrack(const diagram::Layout &layout, const diagram::Turnout &turnout, const StationView &station);
// The blocks a signal leads into, from the track: its block, or its second block where its
// turnout (types 1..5) lies diverging; both blocks for a signal that reads no turnout. Without
// a station, by the turnout's position the layout shows. 0 for none.
std::array<int, 2> blocksSignalLeadsInto(const diagram::Layout &layout, const diagram::Signal &signal,
                                         const StationView *station);

// The checker's own record of where each route's train went: the blocks of a route's check
// list in which the track showed a train while the route held what it names (its record in
// states 3..11) and that went free since. Only such a block, with the turnouts in it and the
// signals that name it, may a route give back behind its train. May, not must: a route keeps
// what it does not give back. What it gave back is read off the blocks' records: a block of its
// check list seen held for anyone but its requester (or for nobody) since its check is no longer
// the route's, even once its loco holds it again. Fed after every step and cycle.
class TrainPassage {
public:
    void observe(const diagram::Layout &layout, const StationView &station);
    // Whether the object lies behind the route's train: a block it passed, a turnout in such a
    // block, a signal that names such a block.
    bool behindTrain(const diagram::Layout &layout, int route, int kind, int number) const;
    // Whether the route gave the object up since its check: a block it was seen not to hold, a
    // turnout in such a block, a signal that names such a block.
    bool gaveUp(const diagram::Layout &layout, int route, int kind, int number) const;
    // The layout was loaded while the route was being set: its activation runs again from its
    // first element and may take for its requester again a block its train passed before.
    void activationRestarted(int route)
    {
        if (const auto it = m_routes.find(route); it != m_routes.end())
            it->second.restarted = true;
    }
    bool restarted(int route) const
    {
        const auto it = m_routes.find(route);
        return it != m_routes.end() && it->second.restarted;
    }

private:
    struct Seen {
        int state = 0;
        std::string requester;
        std::vector<int> occupied; // blocks of its check list the train was seen in
        std::vector<int> passed;   // of those, the ones that went free since
        std::vector<int> gaveUp;   // blocks of its check list seen not held for its requester
        bool restarted = false;    // its activation runs again after the layout was loaded
    };
    std::map<int, Seen> m_routes;
};

// Whether the signal may show proceed over its occupied block.
using ProceedOverOccupied = std::function<bool(int signal)>;

// - a route whose check passed and that is being set or is set (states 3..6) holds everything
//   its check list names for its requester, but for what lies behind its train (passage);
// - every turnout a set route names stays in the position the route set until the route
//   releases it;
// - a block a route holds is held for that route's requester;
// - no signal shows HP1 or HP2 while a block it leads into (its turnout as the layout shows it)
//   is occupied (as the track shows it: the station, where given), unless the caller says the signal may (another controller put it there on the
//   bus, or the train entered the block after the signal was set).
// One line per broken rule; empty when every rule holds.
std::string checkInterlocking(const diagram::Layout &layout, const TrainPassage &passage,
                              const ProceedOverOccupied &allowed = {}, const StationView *station = nullptr);

// While automatic signals are on, every signal that guards an occupied block shows stop (a
// block may have several such signals): neither HP1 nor HP2 (SH1, the shunting aspect, may let
// a move into the occupied track), in its record and, when busByte is given, by its bits on
// the bus (busByte(line, address)). A signal another controller wrote is exempt
// (writtenByOther); unlike checkInterlocking, a signal the train passed is not. Automatic
// signals on or off and with behindTrains, a signal a non-shunting route being set or set
// clears does not show proceed while the route's last block is occupied: it drops behind the
// train. One line per
// signal that shows proceed; empty when none does.
struct GuardedSignalsCheck {
    bool autoSignals = false;
    std::function<bool(int signal)> writtenByOther;
    std::function<int(int line, int address)> busByte;
    // Where the trains in the blocks a signal leads into are read (the blocks' states where not
    // given).
    const StationView *station = nullptr;
    // The route signals behind their trains are judged: after a worker cycle, which drops them
    // (a train entering a block is seen by the evaluation, the drop follows in the cycle).
    bool behindTrains = false;
    // Its aspect was last put there by another controller: not the desk's to drop.
    std::function<bool(int signal)> setByOther;
    // What the routes gave up behind their trains: a signal whose blocks its route gave up is
    // no longer the route's (the automatic signals decide it).
    const TrainPassage *passage = nullptr;
};
std::string checkGuardedSignalsStop(const diagram::Layout &layout, const GuardedSignalsCheck &check);

// The rules judged on what the station was sent (its bytes), not on the fields the desk set.
// stationByte(line, address): the byte the station holds; turnoutBitsInverted: [Weiche] Drehen.
// - a set route's turnouts show the route's positions in the station's bytes, and its SX-bit
//   elements their values (call it when no write waits: a waiting write is decided but not
//   sent yet);
// - no signal whose bits show proceed leads into a block a route holds that does not name the
//   signal, nor into a block held by hand for another requester than the one the signal is
//   held for. A signal another controller wrote is exempt (writtenByOther).
// One line per broken rule; empty when every rule holds.
struct StationImageCheck {
    std::function<int(int line, int address)> stationByte;
    bool turnoutBitsInverted = false;
    std::function<bool(int signal)> writtenByOther;
    // A signal a train passed at proceed: over its occupied blocks it is left to the automatic
    // signals (checkGuardedSignalsStop), not judged here.
    std::function<bool(int signal)> passedByTrain;
    // Off: signals at proceed are not judged.
    bool signalsIntoHeldBlocks = true;
    // What the routes passed behind their trains; nothing where not given.
    const TrainPassage *passage = nullptr;
    // What the bus reported (detectors, feedback); the station's bytes where not given.
    std::function<int(int line, int address)> busByte;
    bool feedbackIgnored = false;
};
std::string checkStationImage(const diagram::Layout &layout, const StationImageCheck &check);

// A route's signal reaches the station at proceed only after the route's earlier SX-bit
// elements: judged when the station takes a write of (line, address), with stationByte
// showing the station after it. For every route being set or set whose activation has run a
// signal element on that byte, with the signal at proceed there, each SX bit an earlier
// element of the route set shows its value. One line per broken rule; empty when none. The
// routes' run elements are gathered once, for a look at the writes that arrive while the
// routes stand still (the writes a step sent); each write looks only at the signals on its byte.
class RouteOrderAtStation {
public:
    explicit RouteOrderAtStation(const diagram::Layout &layout);
    std::string check(const std::function<int(int line, int address)> &stationByte, int line, int address) const;

private:
    struct Bit {
        int line, address, bit, value;
    };
    struct Entry {
        int route = 0;
        int signal = 0;
        std::vector<Bit> earlier; // the SX bits the route's elements set before the signal's
    };
    const diagram::Layout &m_layout;
    std::map<std::pair<int, int>, std::vector<Entry>> m_byByte; // the signal's (line, address)
};

// Rules judged on the station's bytes and the layout's records alone (route states and
// requesters, block states and holders, the signals' blocks and turnouts), never through the
// interlocking's own predicates, so that they see what a reviewer sees.
//
// RouteSignalWatch: a signal a route cleared stays at proceed at the station only while that
// route (or another holding route that clears it, to which it passes) holds the blocks the
// signal guards for its requester. Once the route is released, or those blocks are held for
// another or by nobody while it is set, the station shows it at stop,
// unless a train entered one of them (it passed the signal), the automatic signals are on and
// the blocks are free and held by nobody (they explain the proceed), or it is the partner of a
// signal at proceed (it repeats that one). Call it where no write waits. One line per signal
// left at proceed; each told once.
struct WriteAsker;

class RouteSignalWatch {
public:
    // A write reached the station: a signal on its byte that it shows at stop is no route's
    // proceed any more. With the askers of the bits the write decided (`decider(bit)`, null for
    // a bit it did not decide), a proceed another asker than a route decided for all of a
    // signal's bits is no route's either, also where the station showed it already (a stop lost
    // on the way, then the operator's or the timetable's proceed): the other watches judge it.
    void sent(const diagram::Layout &layout, int line, int address, int value,
              const std::function<const WriteAsker *(int bit)> &decider = {});
    // Another controller wrote the byte (the run knows it, and asked no route): a signal whose
    // bits it changed is no route's, at proceed or at stop.
    void fromOutside(const diagram::Layout &layout, int line, int address, int before, int value);
    std::string observe(const diagram::Layout &layout, const StationView &station, bool autoSignals,
                        const TrainPassage &passage);

private:
    struct Cleared {
        int route = 0; // 0: at proceed, but not by a route
        std::string requester;
    };
    std::map<int, Cleared> m_cleared; // signal at proceed -> the route that cleared it
};

// RouteReleaseWatch: a route set for a loco is released only by that loco, its own calling
// route (requested for the same loco) or the operator. Before a step or cycle, `before` takes
// the routes' states and requesters; `after` names each route set for a loco that the step or
// cycle released at once (without passing through a release state, as an element of another
// route releases it) while no route of the same loco that calls or releases it was on its way. The step's own release command (the operator's, the loco's) is told with `asked`.
class RouteReleaseWatch {
public:
    void before(const diagram::Layout &layout);
    void asked(int route) { m_asked.push_back(route); }
    std::string after(const diagram::Layout &layout);

private:
    struct Held {
        int route = 0;
        int state = 0;
        std::string requester;
    };
    std::vector<Held> m_before;   // the routes set for a loco
    std::vector<Held> m_onItsWay; // every route not idle
    std::vector<int> m_asked;
};

// SignalHoldEndWatch: the other side of a hold. With automatic signals on, a signal whose hold
// ended in a step or cycle (its holder's name went empty) and whose blocks are free and held by
// nobody, named by no route that holds what it names and repeating no other signal, is sent
// what the automatic rule gives: proceed. `before` takes the held signals; `after` judges what the station will hold once the
// waiting writes went out (stationByte). A signal an operator's byte write still waiting will
// set (setByOperator: a byte write that takes effect when sent, the bus monitor's, after the
// hold ended; the automatic rule decided on the record) is the operator's. One line per signal
// left at stop.
class SignalHoldEndWatch {
public:
    void before(const diagram::Layout &layout);
    std::string after(const diagram::Layout &layout, const std::function<int(int line, int address)> &stationByte,
                      bool autoSignals, const std::function<bool(int signal)> &setByOperator = {});

private:
    std::vector<int> m_held;
};

// HeldSignalWatch: a signal held for a loco or a route shows what its holder set. Over a cycle
// of the worker, or a step in which only the layout changed (a train moved, a turnout reported),
// a held signal the station had at stop goes to proceed only by an element of a route of its
// holder that is being set and clears it (never by the automatic signals, a partner or a
// batch). `before` and `after` take what the station will hold once the waiting writes went out.
class HeldSignalWatch {
public:
    void before(const diagram::Layout &layout, const std::function<int(int line, int address)> &stationByte);
    std::string after(const diagram::Layout &layout, const std::function<int(int line, int address)> &stationByte);

private:
    std::vector<std::pair<int, std::string>> m_heldAtStop;
};

// At rest (no route on its way or holding anything, no block requested, no signal held,
// nothing waiting, the automatic signals switched on and through with their work) every
// signal of a type and with a block shows what the automatic rule gives, judged on the bus and
// the layout's tables alone: stop while a block it leads into is occupied
// (blocksSignalLeadsInto, blockOccupiedOnTrack), else proceed (HP1). A signal with a bus
// address is judged by its bits at the station; one without by what the diagram shows. A
// signal that repeats another one (a partner) follows that one: one with a bus address is
// judged only for its stop over its own occupied block; one without shows, over free blocks,
// what the bits of the signal it repeats mean for it (its own type and inversion, mapped
// through that signal's). One line per signal; empty when every signal shows its aspect.
using RestCheck = StationView;
std::string checkSignalsAtRest(const diagram::Layout &layout, const RestCheck &check);

// Who asked for a write: the requester it carries (a loco, a route's requester, empty for the
// operator) and the route whose element queued it (0 none).
struct WriteAsker {
    std::string requester;
    int route = 0;
};

// The writes themselves, as the link decided them (queued, with the value a write got at its
// sending) and as they reached the station:
// - per byte, the station gets the values in the order they were decided (a value merged into
//   a later one may be skipped, never sent after it);
// - each turnout switching bit that changes at the station is judged for the asker of the
//   write that changed it (of the writes merged into the one sent, the last that changed the
//   bit):
//   - under an occupied block only for a requester whose own train stands there (ownTrain),
//     or for the operator's override (overridden); the operator alone never; whoever asked,
//     a throw to the position the route that holds the turnout sets it to, under that route's
//     requester's own train, is the route's own;
//   - a turnout a route holds (its requester holds it and the route names it in its check
//     list) only for that route; a turnout held for a loco, or lying in a block requested for
//     one, only for that loco's requester or a route of it, or for the operator's override.
//     The holds are judged as they were when the write was decided: a later reservation sets
//     the turnout by its own writes, queued after it.
class StationWriteWatch {
public:
    // A write accepted into the queue, in the order of acceptance; ownBits: the bits it sets
    // for its own object, which a change at an earlier write's sending leaves (BusWrite::ownBits).
    // Its turnout bits are not judged for holds.
    void decided(int line, int address, int value, int ownBits = 0, WriteAsker asker = {});
    // The same, decided over the byte `before` (the value the desk had for it then: the bits it
    // changes are the asker's), with the holds of the turnouts on the byte judged for the
    // asker as the layout shows them now (turnouts by the address index). `write`: the queue
    // order of the waiting write the decision went into (BusWrite::queuedOrder), 0 unknown.
    void decided(const diagram::Layout &layout, const AddressIndex &index, int line, int address, int before,
                 int value, int ownBits, WriteAsker asker, uint64_t write = 0);
    // A waiting write of `from` goes out as `to` (the link may change it at its sending); told
    // for every write at its sending, before it reaches the station. A byte's writes go out in
    // the order they were queued. With the write's queue order, it carries every decision made
    // into it or into a write merged into it (those of a write the link dropped, too); without
    // it, the oldest waiting one not gone out yet, or with `asker`, the one that asker decided
    // last.
    void goingOut(int line, int address, int from, int to, const WriteAsker *asker = nullptr, uint64_t write = 0);
    // The far side lost the write of the byte that went out last: it is on its way no more, so
    // a later write of the same value that reaches the station is not taken for it (its
    // decision stays pending, carried by the writes after it).
    void lost(int line, int address);
    // A byte reached the station, in order, replacing `before` there. Judged against the layout
    // as it is now (the turnouts on the byte by the address index).
    void sent(const diagram::Layout &layout, const AddressIndex &index, int line, int address, int before, int value);
    // The fault lines since the last call; empty when none.
    std::string takeFaults();
    // Of the byte that reached the station last (sent), the asker of the last decision merged
    // into it that changed the bit as the desk had it; null where none did.
    const WriteAsker *lastDecider(int bit) const
    {
        return bit >= 0 && bit < 8 && m_lastDecided[size_t(bit)] ? &m_lastDeciders[size_t(bit)] : nullptr;
    }

    // Whether the train in the occupied block is the requester's own: the loco the detection
    // identified there, or, with none identified, the requester's that stood there when a
    // route's check reserved the block for it.
    std::function<bool(const std::string &requester, int block)> ownTrain;
    // Whether the operator overrode the block and hold rules for this turnout (Shift).
    std::function<bool(int turnout)> overridden;
    // Whether the timetable sequence that asked (by its requester) marked the object (kind
    // diagram::KindTurnout or KindBlock) while marking: the holds it was granted so are its own.
    std::function<bool(const std::string &requester, int kind, int number)> marked;
    bool turnoutBitsInverted = false;
    // What the routes passed behind their trains: a route holds no turnout there.
    const TrainPassage *passage = nullptr;
    // Where a turnout's block shows its train (the block's state where not given).
    const StationView *station = nullptr;

private:
    // A turnout bit the asker was not entitled to by the holds when the write was decided.
    struct HeldBit {
        int bit = 0;
        int turnout = 0;
        std::string holder;
        int route = 0;          // the route that holds it, 0 for a hold without one
        bool overridable = false; // the operator's Shift lets it move
    };
    struct Decision {
        int value = 0;
        int own = 0;
        WriteAsker asker;
        std::vector<HeldBit> held;
        int changed = -1;   // the bits it changed when decided; -1: over the decision before it
        bool out = false;   // a write gone out as this decision, not seen at the station yet
        uint64_t write = 0; // the queue order of the write it went into, 0 unknown
    };
    struct Byte {
        std::deque<Decision> pending; // decided, not yet seen at the station, oldest first
        size_t goneOut = 0;           // the first of them claimed by writes gone out, not yet seen
    };
    void judgeTurnouts(const diagram::Layout &layout, const AddressIndex &index, int line, int address, int before,
                       int value, const std::vector<Decision> &merged);
    std::map<std::pair<int, int>, Byte> m_bytes;
    std::string m_faults;
    std::array<WriteAsker, 8> m_lastDeciders;
    std::array<bool, 8> m_lastDecided {};
};

// No block request made by hand or by the timetable is lost without a log line: once a
// request of loco L for block B was granted, B stays requested for L (states 2..5, requestLoco
// L; a route of L may take it over) until L's own release, or until a release the operation
// log tells (requestEndedHead of B and L in a line written since the last look). A told end
// ends the watch even when B is held for L again by then (not by request).
class BlockRequestWatch {
public:
    using TextLookup = std::function<std::string(int)>;
    // The texts the log lines may be written in (the desk's language; a rig's hosts may differ).
    explicit BlockRequestWatch(std::vector<TextLookup> texts) : m_texts(std::move(texts)) {}

    // The request of loco for block was granted (by hand, over the network, by the timetable).
    void granted(int block, const std::string &loco);
    // The step releases the block by its requester's own command (a release by hand or over the
    // network, the timetable's release): such a release is not logged.
    void releaseAsked(int block);
    // A line the operation log got.
    void logged(const std::string &line) { m_lines.push_back(line); }
    // Judges the blocks against the requests, after a step or a cycle; one line per request
    // lost without a log line (each told once), empty when none. Forgets the released blocks
    // and the lines.
    std::string check(const diagram::Layout &layout);

private:
    std::vector<TextLookup> m_texts;
    std::map<int, std::string> m_requests; // block -> loco
    std::vector<std::pair<int, std::string>> m_grants;
    std::vector<int> m_asked;
    std::vector<std::string> m_lines;
};

} // namespace buslink
