#pragma once

#include "buslink/AddressIndex.h"
#include "buslink/RouteRunner.h"

#include "diagram/Layout.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The safety rules of the interlocking as one check that tests call after any step:
// - a route whose check passed and that is being set or is set (states 3..6) holds everything
//   it names for its requester, unless it let it go behind the train (a block the train was
//   seen in, with the turnouts and signal in it);
// - every turnout a set route names stays in the position the route set until the route
//   releases it;
// - a block a route holds is held for that route's requester;
// - no signal shows HP1 or HP2 while a block it guards is occupied, unless the caller says
//   the signal may (another controller put it there on the bus, or the train entered the
//   block after the signal was set).
namespace buslink {

// Whether the signal may show proceed over its occupied block.
using ProceedOverOccupied = std::function<bool(int signal)>;

// One line per broken rule; empty when every rule holds.
std::string checkInterlocking(const diagram::Layout &layout, const RouteRunner &routes,
                              const ProceedOverOccupied &allowed = {});

// While automatic signals are on, every signal that guards an occupied block shows stop (a
// block may have several such signals): neither HP1 nor HP2 (SH1, the shunting aspect, may let
// a move into the occupied track), in its record and, when busByte is given, by its bits on
// the bus (busByte(line, address)). A signal another controller wrote is exempt
// (writtenByOther); unlike checkInterlocking, a signal the train passed is not. One line per
// signal that shows proceed; empty when none does.
struct GuardedSignalsCheck {
    bool autoSignals = false;
    std::function<bool(int signal)> writtenByOther;
    std::function<int(int line, int address)> busByte;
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
};
std::string checkStationImage(const diagram::Layout &layout, const RouteRunner &routes, const StationImageCheck &check);

// A route's signal reaches the station at proceed only after the route's earlier SX-bit
// elements: judged when the station takes a write of (line, address), with stationByte
// showing the station after it. For every route being set or set whose activation has run a
// signal element on that byte, with the signal at proceed there, each SX bit an earlier
// element of the route set shows its value. One line per broken rule; empty when none.
std::string checkRouteOrderAtStation(const diagram::Layout &layout, const std::function<int(int line, int address)> &stationByte,
                                     int line, int address);

// The writes themselves, as the link decided them (queued, with the value a write got at its
// sending) and as they reached the station:
// - per byte, the station gets the values in the order they were decided (a value merged into
//   a later one may be skipped, never sent after it);
// - no turnout's switching bit changes at the station while the turnout's block is occupied,
//   unless its train is the turnout holder's own (ownTrain) or the change was an override the
//   operator asked for (overridden).
class StationWriteWatch {
public:
    // A write accepted into the queue, in the order of acceptance; ownBits: the bits it sets
    // for its own object, which a change at an earlier write's sending leaves (BusWrite::ownBits).
    void decided(int line, int address, int value, int ownBits = 0);
    // A waiting write of `from` goes out as `to` (the link may change it at its sending); told
    // for every write at its sending, before it reaches the station. A byte's writes go out in
    // the order they were queued, so it is the oldest waiting one not gone out yet.
    void goingOut(int line, int address, int from, int to);
    // A byte reached the station, in order, replacing `before` there. Judged against the layout
    // as it is now (the turnouts on the byte by the address index).
    void sent(const diagram::Layout &layout, const AddressIndex &index, int line, int address, int before, int value);
    // The fault lines since the last call; empty when none.
    std::string takeFaults();

    // Whether a train in the turnout's occupied block is its holder's own.
    std::function<bool(int turnout, int block)> ownTrain;
    // Whether the operator overrode the block rule for this turnout (Shift).
    std::function<bool(int turnout)> overridden;
    bool turnoutBitsInverted = false;

private:
    struct Byte {
        std::deque<int> pending; // decided, not yet seen at the station, oldest first
        std::deque<int> own;     // the own bits of each of them
        size_t goneOut = 0;      // the first of them claimed by writes gone out, not yet seen
    };
    std::map<std::pair<int, int>, Byte> m_bytes;
    std::string m_faults;
};

// No block request made by hand or by the timetable is lost without a log line: once a
// request of loco L for block B was granted, B stays requested for L (states 2..5, requestLoco
// L; a route of L may take it over) until L's own release, or until a release the operation
// log tells (requestEndedHead of B and L in a line written since the last look).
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
