#include "buslinktest/InterlockingCheck.h"
#include "buslink/BlockRelease.h"
#include "buslink/LayoutEntries.h"

#include "diagram/DiagramState.h"
#include "diagram/LayoutLinks.h"
#include "diagram/SignalBits.h"
#include "diagram/SxBitElement.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>
#include <vector>

namespace buslink {

// ---------------------------------------------------------------- what the checker works out itself

namespace {

bool validLine(int line) { return line >= 0 && line <= 8; }
bool bitOf(int value, int bit) { return bit >= 1 && bit <= 8 && ((value >> (bit - 1)) & 1) != 0; }
int validBlock(const diagram::Layout &l, int n) { return n >= 1 && size_t(n) < l.blocks.size() ? n : 0; }

// What the bus reported for the byte: busByte, else the station's byte; -1 for neither.
int reported(const StationView &station, int line, int address)
{
    if (station.busByte)
        return station.busByte(line, address);
    return station.stationByte ? station.stationByte(line, address) : -1;
}

// The route's record says its check passed and it was not released since: it holds what its
// check list names (but for what lies behind its train).
bool routeHoldsByRecord(const diagram::Layout &l, int r)
{
    const diagram::Route &route = l.routes[size_t(r)];
    return route.holdsObjects != 0 && route.state >= RouteActivatingManual && route.state <= RouteReleaseTimetable;
}

// A route being set or set, holding what it names.
bool settingOrSet(const diagram::Layout &l, int r)
{
    return routeHoldsByRecord(l, r) && l.routes[size_t(r)].state <= RouteSetTimetable;
}

// The route's check list as a span of the layout's check entries (empty for none).
std::pair<size_t, size_t> checkListOf(const diagram::Layout &l, int r)
{
    const diagram::Route &route = l.routes[size_t(r)];
    if (route.firstCheckEntry < 1)
        return {0, 0};
    const size_t first = std::min(size_t(route.firstCheckEntry) - 1, l.checkEntries.size());
    size_t end = first;
    while (end < l.checkEntries.size() && l.checkEntries[end].route == r)
        ++end;
    return {first, end};
}

// The route's activation set as a span of the layout's activation elements.
std::pair<size_t, size_t> activationSetOf(const diagram::Layout &l, int r)
{
    const diagram::Route &route = l.routes[size_t(r)];
    if (route.firstActivationElement < 1)
        return {0, 0};
    const auto &list = l.activationElements;
    const size_t first = std::min(size_t(route.firstActivationElement) - 1, list.size());
    size_t end = first;
    while (end < list.size() && list[end].route == r)
        ++end;
    return {first, end};
}

bool checkListNames(const diagram::Layout &l, int r, int kind, int number)
{
    const auto [first, end] = checkListOf(l, r);
    for (size_t i = first; i < end; ++i)
        if (l.checkEntries[i].kind == kind && l.checkEntries[i].element == number)
            return true;
    return false;
}

// Whether the route file names the object for the route: its check list or its activation set.
bool routeFileNames(const diagram::Layout &l, int r, int kind, int number)
{
    if (checkListNames(l, r, kind, number))
        return true;
    const auto [first, end] = activationSetOf(l, r);
    for (size_t i = first; i < end; ++i)
        if (l.activationElements[i].kind == kind && int(int16_t(l.activationElements[i].element)) == number)
            return true;
    return false;
}

const TrainPassage &noPassage()
{
    static const TrainPassage none;
    return none;
}

// Whether the route holds the object: its record holds what it names, its check list names the
// object and it has not given the object up since its check (a train that passed a block lets
// the route give it back, it does not take it from the route).
bool routeHoldsObject(const diagram::Layout &l, const TrainPassage &passage, int r, int kind, int number)
{
    return routeHoldsByRecord(l, r) && checkListNames(l, r, kind, number) && !passage.gaveUp(l, r, kind, number);
}

// A route that holds the object, of that requester where holder is given. 0 when none.
int routeHoldingObject(const diagram::Layout &l, const TrainPassage &passage, int kind, int number,
                       const std::string &holder = {})
{
    for (const int r : diagram::layoutLinks(l).routesWithEntries())
        if ((holder.empty() || l.routes[size_t(r)].requester == holder) && routeHoldsObject(l, passage, r, kind, number))
            return r;
    return 0;
}

// The activation elements of a route that is set and holds what it names, as a span of the
// list; empty for any other route.
std::pair<size_t, size_t> elementsOfSetRoute(const diagram::Layout &l, int r)
{
    const diagram::Route &route = l.routes[size_t(r)];
    if ((route.state != RouteSetManual && route.state != RouteSetTimetable) || !routeHoldsByRecord(l, r))
        return {0, 0};
    return activationSetOf(l, r);
}

// The turnout positions a set route put (turnout, position; the last element naming a turnout
// counts); empty for a route that is not set and holding what it names. Filled into `wanted`,
// which is kept between calls.
void positionsOfSetRoute(const diagram::Layout &l, int r, std::vector<std::pair<int, int>> &wanted)
{
    wanted.clear();
    const auto [first, end] = elementsOfSetRoute(l, r);
    for (size_t i = first; i < end; ++i) {
        const diagram::RouteElement &e = l.activationElements[i];
        if (e.kind != diagram::KindTurnout || (e.state != "0" && e.state != "1"))
            continue;
        const int n = int(int16_t(e.element)), position = e.state == "1" ? 1 : 0;
        const auto it = std::find_if(wanted.begin(), wanted.end(), [&](const auto &w) { return w.first == n; });
        if (it != wanted.end())
            it->second = position;
        else
            wanted.emplace_back(n, position);
    }
}

const char *kindName(int kind)
{
    return kind == diagram::KindBlock ? "block " : kind == diagram::KindTurnout ? "turnout " : "signal ";
}

} // namespace

bool blockOccupiedOnTrack(const diagram::Layout &l, int n, const StationView &station)
{
    const diagram::Block &b = l.blocks[size_t(n)];
    if (b.address >= 1 && b.bit >= 1 && validLine(b.busLine))
        if (const int byte = reported(station, b.busLine, b.address); byte >= 0)
            return bitOf(byte, b.bit);
    return diagram::blockStateOccupied(b.state);
}

bool turnoutDivergingOnTrack(const diagram::Layout &l, const diagram::Turnout &t, const StationView &station)
{
    if (!diagram::turnoutHasBusAddress(t) || !validLine(t.busLine) || !station.stationByte)
        return t.shownPosition == 1; // never switched: it lies as the layout shows it
    const bool inverted = (t.inverted != 0) != station.turnoutBitsInverted;
    if (t.feedbackAddress >= 1 && !station.feedbackIgnored)
        if (const int byte = reported(station, t.busLine, t.feedbackAddress); byte >= 0)
            return bitOf(byte, t.bit) == inverted; // set: straight
    return bitOf(station.stationByte(t.busLine, t.address), t.bit) != inverted;
}

std::array<int, 2> blocksSignalLeadsInto(const diagram::Layout &l, const diagram::Signal &s, const StationView *station)
{
    if (s.type >= 1 && s.type <= 5 && s.turnout >= 1 && size_t(s.turnout) < l.turnouts.size()) {
        const diagram::Turnout &t = l.turnouts[size_t(s.turnout)];
        const bool diverging = station ? turnoutDivergingOnTrack(l, t, *station) : t.shownPosition == 1;
        return {validBlock(l, diverging ? s.secondBlock : s.block), 0};
    }
    return {validBlock(l, s.block), validBlock(l, s.secondBlock)};
}

void TrainPassage::observe(const diagram::Layout &l, const StationView &station)
{
    for (auto it = m_routes.begin(); it != m_routes.end();)
        it = size_t(it->first) < l.routes.size() && routeHoldsByRecord(l, it->first) ? std::next(it) : m_routes.erase(it);
    for (const int r : diagram::layoutLinks(l).routesWithEntries()) {
        if (!routeHoldsByRecord(l, r))
            continue;
        const diagram::Route &route = l.routes[size_t(r)];
        Seen &seen = m_routes[r];
        // Checked anew (set again after a take-back, or for another requester): a new passage.
        if (seen.requester != route.requester || (seen.state >= RouteDeactivatingManual && route.state <= RouteSetTimetable))
            seen = Seen{};
        seen.state = route.state;
        seen.requester = route.requester;
        const auto [first, end] = checkListOf(l, r);
        for (size_t i = first; i < end; ++i) {
            const diagram::RouteCheckEntry &e = l.checkEntries[i];
            const int b = e.kind == diagram::KindBlock ? validBlock(l, e.element) : 0;
            if (b == 0)
                continue;
            const diagram::Block &block = l.blocks[size_t(b)];
            if ((block.state < 2 || block.state > 5 || block.requestLoco != route.requester)
                && std::find(seen.gaveUp.begin(), seen.gaveUp.end(), b) == seen.gaveUp.end())
                seen.gaveUp.push_back(b);
            const bool wasSeen = std::find(seen.occupied.begin(), seen.occupied.end(), b) != seen.occupied.end();
            if (blockOccupiedOnTrack(l, b, station)) {
                if (!wasSeen)
                    seen.occupied.push_back(b);
            } else if (wasSeen && std::find(seen.passed.begin(), seen.passed.end(), b) == seen.passed.end()) {
                seen.passed.push_back(b);
            }
        }
    }
}

namespace {

// Whether the object lies in one of the blocks: a block among them, a turnout in one, a signal
// that names one.
bool inBlocks(const diagram::Layout &l, const std::vector<int> &blocks, int kind, int number)
{
    if (blocks.empty())
        return false;
    auto in = [&](int block) { return block >= 1 && std::find(blocks.begin(), blocks.end(), block) != blocks.end(); };
    if (kind == diagram::KindBlock)
        return in(number);
    if (kind == diagram::KindTurnout)
        return number >= 1 && size_t(number) < l.turnouts.size() && in(l.turnouts[size_t(number)].block);
    if (kind == diagram::KindSignal)
        return number >= 1 && size_t(number) < l.signals.size()
            && (in(l.signals[size_t(number)].block) || in(l.signals[size_t(number)].secondBlock));
    return false;
}

} // namespace

bool TrainPassage::behindTrain(const diagram::Layout &l, int route, int kind, int number) const
{
    const auto it = m_routes.find(route);
    return it != m_routes.end() && inBlocks(l, it->second.passed, kind, number);
}

bool TrainPassage::gaveUp(const diagram::Layout &l, int route, int kind, int number) const
{
    const auto it = m_routes.find(route);
    return it != m_routes.end() && inBlocks(l, it->second.gaveUp, kind, number);
}

namespace {

// Every turnout a set route names stays where the route put it until the route releases it
// (or let it go behind the train): the desk never commands it elsewhere.
// Each turnout a set route names with the position the route put it in, save those it let go
// behind its train: f(route, turnout, position).
template <typename F> void forEachHeldTurnoutPosition(const diagram::Layout &l, const TrainPassage &passage, F &&f)
{
    std::vector<std::pair<int, int>> wanted;
    for (const int r : diagram::layoutLinks(l).routesWithEntries()) {
        positionsOfSetRoute(l, r, wanted);
        for (const auto &[n, position] : wanted)
            if (n >= 1 && size_t(n) < l.turnouts.size() && !passage.behindTrain(l, r, diagram::KindTurnout, n))
                f(r, n, position);
    }
}

void checkTurnoutPositions(const diagram::Layout &l, const TrainPassage &passage, FaultText &out)
{
    forEachHeldTurnoutPosition(l, passage, [&](int r, int n, int position) {
        const diagram::Turnout &t = l.turnouts[size_t(n)];
        if (!diagram::turnoutHasBusAddress(t))
            return; // never switched: nothing to hold
        if (t.commandedPosition != position)
            out << "turnout " << n << " of set route " << r << " (for '" << l.routes[size_t(r)].requester << "') lies "
                << int(t.commandedPosition) << ", the route set it " << position << "\n";
    });
}

// The block a signal's record leads into (its turnout as the layout shows it: the record's
// aspect was decided on that) that the track shows occupied; 0 when none.
int occupiedBlockAhead(const diagram::Layout &l, const diagram::Signal &s, const StationView *station)
{
    for (const int b : blocksSignalLeadsInto(l, s, nullptr))
        if (b > 0 && (station ? blockOccupiedOnTrack(l, b, *station) : diagram::blockStateOccupied(l.blocks[size_t(b)].state)))
            return b;
    return 0;
}

} // namespace

std::string checkInterlocking(const diagram::Layout &l, const TrainPassage &passage, const ProceedOverOccupied &allowed,
                              const StationView *station)
{
    FaultText out;
    const int routeCount = int(l.routes.size());
    for (const int r : diagram::layoutLinks(l).routesWithEntries()) {
        const diagram::Route &route = l.routes[size_t(r)];
        if (!settingOrSet(l, r))
            continue;
        const auto [first, end] = checkListOf(l, r);
        for (size_t i = first; i < end; ++i) {
            const diagram::RouteCheckEntry &e = l.checkEntries[i];
            const std::string *h = objectHolder(l, e.kind, e.element);
            if (h && *h != route.requester && !passage.behindTrain(l, r, e.kind, e.element))
                out << "route " << r << " (state " << int(route.state) << ", for '" << route.requester << "') names "
                    << kindName(e.kind) << e.element << ", held for '" << *h << "'\n";
        }
    }
    // A route reserves only the blocks its check list names.
    for (const int n : diagram::layoutLinks(l).checkedBlocks()) {
        const diagram::Block &b = l.blocks[size_t(n)];
        if (b.state < 2 || b.state > 5 || b.route < 1 || b.route >= routeCount)
            continue;
        const diagram::Route &route = l.routes[size_t(b.route)];
        if (settingOrSet(l, b.route) && b.requestLoco != route.requester)
            out << "block " << n << " of route " << b.route << " is held for '" << b.requestLoco
                << "', the route for '" << route.requester << "'\n";
    }
    for (const int n : diagram::layoutLinks(l).signalsInUse()) {
        const diagram::Signal &s = l.signals[size_t(n)];
        if (s.type < 1 || !diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect))
            continue;
        const int block = occupiedBlockAhead(l, s, station);
        if (block == 0 || (allowed && allowed(n)))
            continue;
        out << "signal " << n << " shows proceed over occupied block " << block << "\n";
    }
    checkTurnoutPositions(l, passage, out);
    return out.str();
}

std::string checkStationImage(const diagram::Layout &l, const StationImageCheck &check)
{
    if (!check.stationByte)
        return {};
    FaultText out;
    const TrainPassage &passage = check.passage ? *check.passage : noPassage();
    const StationView station{check.stationByte, check.busByte, check.turnoutBitsInverted, check.feedbackIgnored};
    auto bitAt = [&](int line, int address, int bit) { return (check.stationByte(line, address) >> (bit - 1)) & 1; };
    // A set route's turnouts lie where it put them, at the station.
    forEachHeldTurnoutPosition(l, passage, [&](int r, int n, int position) {
        const diagram::Turnout &t = l.turnouts[size_t(n)];
        if (!diagram::turnoutHasBusAddress(t) || t.bit < 1 || t.bit > 8 || !validLine(t.busLine))
            return; // never switched: nothing to hold
        const bool set = bitAt(t.busLine, t.address, t.bit) != 0;
        const int shown = diagram::turnoutPositionFromBit(t, set, check.turnoutBitsInverted);
        if (shown != position)
            out << "turnout " << n << " of set route " << r << " (for '" << l.routes[size_t(r)].requester
                << "') lies " << shown << " at the station, the route set it " << position << "\n";
    });
    // A set route's SX bits show at the station as its elements set them (the last element
    // naming a bit counts).
    for (const int r : diagram::layoutLinks(l).routesWithEntries()) {
        const auto [first, end] = elementsOfSetRoute(l, r);
        if (first == end)
            continue;
        std::map<std::tuple<int, int, int>, int> wanted; // (line, address, bit) -> value
        for (size_t i = first; i < end; ++i) {
            const diagram::RouteElement *e = &l.activationElements[i];
            if (e->kind != diagram::KindSxBit)
                continue;
            const diagram::routefile::SxBitReading sx = diagram::routefile::readSxBitText(e->state);
            const int address = int(int16_t(e->element));
            if (!sx.usable() || sx.target.busLine > 8 || address < 0 || address > 127 || sx.target.bit < 1
                || sx.target.bit > 8)
                continue; // sets nothing
            wanted[{sx.target.busLine, address, sx.target.bit}] = sx.target.value != 0 ? 1 : 0;
        }
        for (const auto &[target, value] : wanted) {
            const auto [line, address, bit] = target;
            const int shown = bitAt(line, address, bit);
            if (shown != value)
                out << "SX bit " << bit << " of " << line << ":" << address << " of set route " << r << " (for '"
                    << l.routes[size_t(r)].requester << "') is " << shown << " at the station, the route set it "
                    << value << "\n";
        }
    }
    // A signal at proceed at the station leads only into blocks held for it: into a block a
    // route holds, only where a route that holds the block names the signal too (where routes of
    // one requester share the block, the one that names the signal cleared it; the others'
    // signals into it were held at stop by its check).
    auto namedByHolder = [&](int block, int signal) {
        for (const int r : diagram::layoutLinks(l).routesWithEntries())
            if (routeHoldsByRecord(l, r) && routeFileNames(l, r, diagram::KindBlock, block)
                && !passage.gaveUp(l, r, diagram::KindBlock, block) && routeFileNames(l, r, diagram::KindSignal, signal))
                return true;
        return false;
    };
    for (const int n : check.signalsIntoHeldBlocks ? diagram::layoutLinks(l).signalsInUse() : std::vector<int>()) {
        const diagram::Signal &s = l.signals[size_t(n)];
        if (s.type < 1 || !diagram::signalHasBusAddress(s) || !validLine(s.busLine)
            || !diagram::signalShowsProceed(s.type, s.inverted != 0,
                                            diagram::signalAspectFromByte(s, check.stationByte(s.busLine, s.address))))
            continue;
        if (check.writtenByOther && check.writtenByOther(n))
            continue;
        for (const int b : blocksSignalLeadsInto(l, s, &station)) {
            if (b < 1)
                continue;
            const diagram::Block &block = l.blocks[size_t(b)];
            if (block.state < 2 || block.state > 5)
                continue;
            if (blockOccupiedOnTrack(l, b, station) && check.passedByTrain && check.passedByTrain(int(n)))
                continue;
            if (const int route = routeHoldingObject(l, passage, diagram::KindBlock, b)) {
                if (!namedByHolder(b, n))
                    out << "signal " << n << " shows proceed at the station into block " << b << " of route " << route
                        << " (for '" << block.requestLoco << "'), which does not name it\n";
            } else if (!s.requestLoco.empty() && s.requestLoco != block.requestLoco) {
                out << "signal " << n << " held for '" << s.requestLoco << "' shows proceed at the station into block "
                    << b << " held for '" << block.requestLoco << "'\n";
            }
        }
    }
    return out.str();
}

std::string checkSignalsAtRest(const diagram::Layout &l, const RestCheck &check)
{
    FaultText out;
    const int signalCount = int(l.signals.size()) - 1;
    // What the signal shows: by its bits at the station where it has a bus address, else on the diagram.
    auto shownBy = [&](const diagram::Signal &s) {
        const bool onBus = diagram::signalHasBusAddress(s) && validLine(s.busLine);
        const int aspect = onBus ? diagram::signalAspectFromByte(s, check.stationByte(s.busLine, s.address)) : int(s.aspect);
        return std::pair{onBus, aspect};
    };
    for (int n = 1; n <= signalCount; ++n) {
        const diagram::Signal &s = l.signals[size_t(n)];
        if (s.type < 1 || s.type > 7 || s.block <= 0)
            continue;
        const std::array<int, 2> guarded = blocksSignalLeadsInto(l, s, &check);
        if (guarded[0] == 0 && guarded[1] == 0)
            continue;
        bool stop = false, reserved = false;
        for (const int b : guarded)
            if (b > 0) {
                stop = stop || blockOccupiedOnTrack(l, b, check);
                reserved = reserved || l.blocks[size_t(b)].state >= 2 || !l.blocks[size_t(b)].requestLoco.empty();
            }
        // The signals it repeats (it is their partner).
        std::vector<int> repeats;
        for (int m = 1; m <= signalCount; ++m)
            if (m != n && l.signals[size_t(m)].type >= 1
                && (l.signals[size_t(m)].partnerSignal == n || l.signals[size_t(m)].partnerSignal2 == n))
                repeats.push_back(m);
        const auto [onBus, aspect] = shownBy(s);
        const int shown = diagram::signalShown(s.type, s.inverted != 0, aspect);
        const char *where = onBus ? " at the station" : " on the diagram";
        if (stop) {
            if (shown != diagram::ShownHp0)
                out << "signal " << n << " shows " << shown << where << " at rest over its occupied block\n";
            continue;
        }
        if (!repeats.empty() && !onBus) {
            // Drawn only: it shows what the bits of a signal it repeats mean for it.
            bool follows = false;
            std::string wanted;
            for (const int m : repeats) {
                const diagram::Signal &main = l.signals[size_t(m)];
                const int mainAspect = shownBy(main).second;
                const int expected = diagram::signalShown(s.type, s.inverted != 0, diagram::partnerAspect(main, mainAspect, s));
                follows = follows || expected == shown;
                wanted += (wanted.empty() ? "" : " or ") + std::to_string(expected) + " (signal " + std::to_string(m)
                    + " shows " + std::to_string(diagram::signalShown(main.type, main.inverted != 0, mainAspect)) + ")";
            }
            if (!follows)
                out << "signal " << n << " shows " << shown << where << " at rest, where the signal it repeats gives "
                    << wanted << "\n";
            continue;
        }
        if (repeats.empty() && !reserved && shown != diagram::ShownHp1
            && diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1) >= 0)
            out << "signal " << n << " shows " << shown << where
                << " at rest with the blocks it guards free, where the automatic signals give proceed\n";
    }
    return out.str();
}

RouteOrderAtStation::RouteOrderAtStation(const diagram::Layout &l) : m_layout(l)
{
    const auto &list = l.activationElements;
    for (const int r : diagram::layoutLinks(l).routesWithEntries()) {
        const diagram::Route &route = l.routes[size_t(r)];
        if (route.state < RouteActivatingManual || route.state > RouteSetTimetable || route.firstActivationElement < 1)
            continue;
        // The elements the activation has run: all of a set route's, those before the cursor
        // of one being set.
        const size_t first = size_t(route.firstActivationElement) - 1;
        size_t end = first;
        while (end < list.size() && list[end].route == r)
            ++end;
        if (route.state == RouteActivatingManual || route.state == RouteActivatingTimetable)
            end = route.activationCursor >= 1 ? std::min(end, size_t(route.activationCursor) - 1) : first;
        std::map<std::tuple<int, int, int>, int> earlier; // (line, address, bit) -> value
        for (size_t i = first; i < end; ++i) {
            const diagram::RouteElement &e = list[i];
            const int n = int(int16_t(e.element));
            if (e.kind == diagram::KindSxBit) {
                const diagram::routefile::SxBitReading sx = diagram::routefile::readSxBitText(e.state);
                if (sx.usable() && sx.target.busLine <= 8 && n >= 0 && n <= 127 && sx.target.bit >= 1 && sx.target.bit <= 8)
                    earlier[{sx.target.busLine, n, sx.target.bit}] = sx.target.value != 0 ? 1 : 0;
                continue;
            }
            if (e.kind != diagram::KindSignal || n < 1 || size_t(n) >= l.signals.size() || l.signals[size_t(n)].type < 1)
                continue;
            Entry entry{r, n, {}};
            for (const auto &[target, value] : earlier) {
                const auto [sxLine, sxAddress, bit] = target;
                entry.earlier.push_back({sxLine, sxAddress, bit, value});
            }
            const diagram::Signal &s = l.signals[size_t(n)];
            m_byByte[{s.busLine, s.address}].push_back(std::move(entry));
        }
    }
}

std::string RouteOrderAtStation::check(const std::function<int(int line, int address)> &stationByte, int line,
                                       int address) const
{
    const auto found = m_byByte.find({line, address});
    if (found == m_byByte.end())
        return {};
    FaultText out;
    for (const Entry &e : found->second) {
        const diagram::Signal &s = m_layout.signals[size_t(e.signal)];
        if (!diagram::signalShowsProceed(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, stationByte(line, address))))
            continue;
        for (const Bit &b : e.earlier) {
            const int shown = (stationByte(b.line, b.address) >> (b.bit - 1)) & 1;
            if (shown != b.value)
                out << "signal " << e.signal << " of route " << e.route << " (for '" << m_layout.routes[size_t(e.route)].requester
                    << "') shows proceed at the station before SX bit " << b.bit << " of " << b.line << ":" << b.address
                    << " shows " << b.value << ", which an earlier element set\n";
        }
    }
    return out.str();
}

void StationWriteWatch::decided(int line, int address, int value, int ownBits, WriteAsker asker)
{
    m_bytes[{line, address}].pending.push_back(Decision{value & 0xFF, ownBits & 0xFF, std::move(asker), {}, -1, false});
}

namespace {

// A route that holds the turnout: its requester holds the turnout, and the route holds what it
// names (its check passed, it was not released since) and names the turnout in its check
// list, without having given it up since. 0 when none.
int routeHoldingTurnout(const diagram::Layout &l, const TrainPassage *passage, int turnout)
{
    const std::string &holder = l.turnouts[size_t(turnout)].requestLoco;
    return holder.empty() ? 0
                          : routeHoldingObject(l, passage ? *passage : noPassage(), diagram::KindTurnout, turnout, holder);
}

// The turnout positions the route's activation sets (turnout -> position, the last element
// naming it).
std::map<int, int> positionsOfRoute(const diagram::Layout &l, int route)
{
    std::map<int, int> wanted;
    const diagram::Route &r = l.routes[size_t(route)];
    const auto &list = l.activationElements;
    if (r.firstActivationElement >= 1)
        for (size_t i = size_t(r.firstActivationElement) - 1; i < list.size() && list[i].route == route; ++i)
            if (list[i].kind == diagram::KindTurnout && (list[i].state == "0" || list[i].state == "1"))
                wanted[int(int16_t(list[i].element))] = list[i].state == "1" ? 1 : 0;
    return wanted;
}

std::string askerText(const WriteAsker &asker)
{
    std::string text = "'" + asker.requester + "'";
    if (asker.route > 0)
        text += " (route " + std::to_string(asker.route) + ")";
    return text;
}

} // namespace

void StationWriteWatch::decided(const diagram::Layout &l, const AddressIndex &index, int line, int address, int before,
                                int value, int ownBits, WriteAsker asker, uint64_t write)
{
    Decision d{value & 0xFF, ownBits & 0xFF, std::move(asker), {}, (before ^ value) & 0xFF, false, write};
    // Who holds each turnout on the byte, as the asker found it: only the route that holds a
    // turnout moves it; a hold for a loco (the turnout's, or its block's request) only that
    // loco's requester, or the operator with Shift.
    for (int bit = 0; isValidLine(line) && address >= 0 && address <= 127 && bit < AddressIndex::Bits; ++bit) {
        for (const AddressAssignment &e : index.cell(line, address, bit)) {
            if (e.kind != KindTurnout || e.number < 1 || size_t(e.number) >= l.turnouts.size())
                continue;
            const diagram::Turnout &t = l.turnouts[size_t(e.number)];
            const diagram::Block *b =
                t.block >= 1 && size_t(t.block) < l.blocks.size() ? &l.blocks[size_t(t.block)] : nullptr;
            const std::string &requested = b && b->state >= 2 && b->state <= 5 ? b->requestLoco : std::string();
            auto ownMark = [&](int kind, int number) { return marked && marked(d.asker.requester, kind, number); };
            if (const int route = routeHoldingTurnout(l, passage, e.number); route > 0) {
                if (route != d.asker.route)
                    d.held.push_back({bit, e.number, t.requestLoco, route, false});
            } else if (!t.requestLoco.empty() && t.requestLoco != d.asker.requester && !ownMark(diagram::KindTurnout, e.number)) {
                d.held.push_back({bit, e.number, t.requestLoco, 0, d.asker.requester.empty()});
            } else if (!requested.empty() && requested != d.asker.requester && !ownMark(diagram::KindBlock, t.block)) {
                d.held.push_back({bit, e.number, requested, 0, d.asker.requester.empty()});
            }
        }
    }
    m_bytes[{line, address}].pending.push_back(std::move(d));
}

void StationWriteWatch::goingOut(int line, int address, int from, int to, const WriteAsker *asker, uint64_t write)
{
    auto it = m_bytes.find({line, address});
    if (it == m_bytes.end())
        return;
    // A byte's writes go out in the order they were queued: the one going out is the oldest
    // waiting, and its value is the first decision with that value after those the writes gone
    // out before it carry (the ones between were merged into it). Several may go out before
    // the first is seen at the station.
    Byte &byte = it->second;
    auto &pending = byte.pending;
    const auto first = pending.begin() + std::ptrdiff_t(std::min(byte.goneOut, pending.size()));
    auto at = std::find_if(first, pending.end(), [&](const Decision &d) { return d.value == (from & 0xFF); });
    // By its queue order: the last decision made into it or into an earlier write of the byte
    // (a later decision is made into the latest waiting write, so the orders never fall). A
    // value decided twice in a row is one write, whose decisions go out together.
    const auto byOrder = std::find_if(std::make_reverse_iterator(pending.end()), std::make_reverse_iterator(first),
                                      [&](const Decision &d) { return d.write > 0 && d.write <= write; });
    if (write > 0 && byOrder != std::make_reverse_iterator(first))
        at = std::prev(byOrder.base());
    else if (asker) {
        // The latest decision merged into the write is its asker's: one of that value by
        // another asker before it was dropped, or merged into it.
        const auto byAsker = std::find_if(at, pending.end(), [&](const Decision &d) {
            return d.value == (from & 0xFF) && d.asker.requester == asker->requester && d.asker.route == asker->route;
        });
        if (byAsker != pending.end())
            at = byAsker;
    }
    if (at == pending.end())
        return;
    // The decisions after it were built on its value: where they hold the bits it changed at
    // its sending as decided, they go out with the bits it was sent with.
    const int mask = (from ^ to) & 0xFF;
    for (auto later = std::next(at); later != pending.end(); ++later) {
        const int carried = mask & ~(later->value ^ from) & ~later->own;
        later->value = (later->value & ~carried) | (to & carried);
    }
    at->value = to & 0xFF;
    at->out = true;
    byte.goneOut = size_t(at - pending.begin()) + 1;
}

void StationWriteWatch::lost(int line, int address)
{
    const auto it = m_bytes.find({line, address});
    if (it == m_bytes.end())
        return;
    Byte &byte = it->second;
    if (byte.goneOut > 0 && byte.goneOut <= byte.pending.size())
        byte.pending[byte.goneOut - 1].out = false;
}

void StationWriteWatch::sent(const diagram::Layout &l, const AddressIndex &index, int line, int address, int before,
                             int value)
{
    value &= 0xFF;
    before &= 0xFF;
    // In the order decided: the value is one decided since the last one sent; those decided
    // before it were merged into it.
    std::vector<Decision> merged;
    if (auto it = m_bytes.find({line, address}); it != m_bytes.end()) {
        auto &pending = it->second.pending;
        // The write gone out as a decision of that value, else the first decision of it.
        auto at = std::find_if(pending.begin(), pending.end(), [&](const Decision &d) { return d.out && d.value == value; });
        if (at == pending.end())
            at = std::find_if(pending.begin(), pending.end(), [&](const Decision &d) { return d.value == value; });
        if (at != pending.end()) {
            const size_t seen = size_t(at - pending.begin()) + 1;
            merged.assign(std::make_move_iterator(pending.begin()), std::make_move_iterator(std::next(at)));
            pending.erase(pending.begin(), std::next(at));
            size_t &goneOut = it->second.goneOut;
            goneOut = goneOut > seen ? goneOut - seen : 0;
        } else {
            FaultText out;
            out << "bus " << line << " address " << address << " got " << value << ", which was not decided after the "
                << "value it had (waiting:";
            for (const Decision &d : pending)
                out << " " << d.value;
            out << ")\n";
            m_faults += out.str();
        }
    }
    // The asker of each bit as the desk had it: the last merged decision that changed it.
    m_lastDecided = {};
    for (size_t i = 0; i < merged.size(); ++i) {
        const int changedHere = merged[i].changed >= 0 ? merged[i].changed
                                                       : merged[i].value ^ (i == 0 ? before : merged[i - 1].value);
        for (int bit = 0; bit < 8; ++bit)
            if ((changedHere >> bit) & 1) {
                m_lastDecided[size_t(bit)] = true;
                m_lastDeciders[size_t(bit)] = merged[i].asker;
            }
    }
    judgeTurnouts(l, index, line, address, before, value, merged);
}

void StationWriteWatch::judgeTurnouts(const diagram::Layout &l, const AddressIndex &index, int line, int address,
                                      int before, int value, const std::vector<Decision> &merged)
{
    static const Decision unknown; // a change no decision of the link made: nobody asked for it
    const int changed = before ^ value;
    for (int bit = 0; bit < AddressIndex::Bits; ++bit) {
        if (!((changed >> bit) & 1))
            continue;
        // The bit as the station has it came from the last merged decision that changed it.
        const Decision *decider = &unknown;
        for (size_t i = 0; i < merged.size(); ++i) {
            const int changedHere = merged[i].changed >= 0 ? merged[i].changed
                                                           : merged[i].value ^ (i == 0 ? before : merged[i - 1].value);
            if ((changedHere >> bit) & 1)
                decider = &merged[i];
        }
        const WriteAsker &asker = decider->asker;
        for (const AddressAssignment &e : index.cell(line, address, bit)) {
            if (e.kind != KindTurnout || e.number < 1 || size_t(e.number) >= l.turnouts.size())
                continue;
            const bool overriddenHere = asker.requester.empty() && overridden && overridden(e.number);
            for (const HeldBit &h : decider->held) {
                if (h.bit != bit || h.turnout != e.number || (h.overridable && overriddenHere))
                    continue;
                FaultText out;
                out << "turnout " << e.number << " held for '" << h.holder << "'";
                if (h.route > 0)
                    out << " by route " << h.route;
                out << " moved at the station by a write asked by " << askerText(asker) << "\n";
                m_faults += out.str();
            }
            const int block = l.turnouts[size_t(e.number)].block;
            if (block < 1 || size_t(block) >= l.blocks.size()
                || !(station ? blockOccupiedOnTrack(l, block, *station)
                             : diagram::blockStateOccupied(l.blocks[size_t(block)].state)))
                continue;
            if (asker.requester.empty() ? overriddenHere : ownTrain && ownTrain(asker.requester, block))
                continue;
            // A throw to where the route that holds the turnout sets it, under that route's
            // requester's own train, is the one the route would make itself.
            if (const int route = routeHoldingTurnout(l, passage, e.number); route > 0 && ownTrain
                && ownTrain(l.routes[size_t(route)].requester, block)
                && positionsOfRoute(l, route).count(e.number) > 0) {
                const diagram::Turnout &t = l.turnouts[size_t(e.number)];
                const bool set = ((value >> bit) & 1) != 0;
                if (diagram::turnoutPositionFromBit(t, set, turnoutBitsInverted) == positionsOfRoute(l, route).at(e.number))
                    continue;
            }
            FaultText out;
            out << "turnout " << e.number << " (held for '" << l.turnouts[size_t(e.number)].requestLoco
                << "') moved at the station under the train in block " << block << " (detected '"
                << l.blocks[size_t(block)].detectedLoco << "', block held for '" << l.blocks[size_t(block)].requestLoco
                << "') by a write asked by " << askerText(asker) << "\n";
            m_faults += out.str();
        }
    }
}

std::string StationWriteWatch::takeFaults()
{
    std::string faults;
    faults.swap(m_faults);
    return faults;
}

std::string checkGuardedSignalsStop(const diagram::Layout &l, const GuardedSignalsCheck &check)
{
    FaultText out;
    auto passes = [](int shown) { return shown == diagram::ShownHp1 || shown == diagram::ShownHp2; };
    // Automatic signals or not: a set route's signal drops behind its train once the train
    // stands in the route's last block (a shunting route leads into its occupied last block).
    static const std::vector<int16_t> none;
    for (const int r : check.behindTrains ? diagram::layoutLinks(l).routesWithEntries() : none) {
        const diagram::Route &route = l.routes[size_t(r)];
        const int last = validBlock(l, route.lastBlock);
        if (route.shuntingFlag || !settingOrSet(l, r) || last == 0
            || !(check.station ? blockOccupiedOnTrack(l, last, *check.station)
                               : diagram::blockStateOccupied(l.blocks[size_t(last)].state)))
            continue;
        const auto [first, end] = activationSetOf(l, r);
        for (size_t i = first; i < end; ++i) {
            const diagram::RouteElement &e = l.activationElements[i];
            const int n = int(e.element);
            if (e.kind != diagram::KindSignal || e.state == "0" || n < 1 || size_t(n) >= l.signals.size()
                || (check.setByOther && check.setByOther(n))
                || (check.passage && check.passage->gaveUp(l, r, diagram::KindSignal, n)))
                continue;
            const diagram::Signal &s = l.signals[size_t(n)];
            if (s.type < 1)
                continue;
            const int shown = diagram::signalShown(s.type, s.inverted != 0, s.aspect);
            if (passes(shown))
                out << "signal " << n << " of route " << r << " (for '" << route.requester << "') shows " << shown
                    << " behind its train in the route's last block " << last << "\n";
            if (check.busByte && diagram::signalHasBusAddress(s)) {
                const int onBus = diagram::signalShown(
                    s.type, s.inverted != 0, diagram::signalAspectFromByte(s, check.busByte(s.busLine, s.address)));
                if (passes(onBus))
                    out << "signal " << n << " of route " << r << " (for '" << route.requester << "') shows " << onBus
                        << " on the bus behind its train in the route's last block " << last << "\n";
            }
        }
    }
    if (!check.autoSignals)
        return out.str();
    for (const int n : diagram::layoutLinks(l).signalsInUse()) {
        const diagram::Signal &s = l.signals[size_t(n)];
        if (s.type < 1 || (check.writtenByOther && check.writtenByOther(n)))
            continue;
        const int b = occupiedBlockAhead(l, s, check.station);
        if (b == 0)
            continue;
        const bool inverted = s.inverted != 0;
        // SH1 lets a shunting move into the occupied track; HP1 and HP2 let a train pass.
        const int shown = diagram::signalShown(s.type, inverted, s.aspect);
        if (passes(shown))
            out << "signal " << n << " shows " << shown << " over occupied block " << b << " with automatic signals on\n";
        if (check.busByte && diagram::signalHasBusAddress(s)) {
            const int onBus = diagram::signalShown(s.type, inverted,
                                                   diagram::signalAspectFromByte(s, check.busByte(s.busLine, s.address)));
            if (passes(onBus))
                out << "signal " << n << " shows " << onBus << " on the bus over occupied block " << b
                    << " with automatic signals on\n";
        }
    }
    return out.str();
}

void BlockRequestWatch::granted(int block, const std::string &loco)
{
    if (!loco.empty())
        m_grants.emplace_back(block, loco);
}

void BlockRequestWatch::releaseAsked(int block) { m_asked.push_back(block); }

std::string BlockRequestWatch::check(const diagram::Layout &l)
{
    FaultText out;
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        const auto &[n, loco] = *it;
        const diagram::Block *b = n >= 1 && size_t(n) < l.blocks.size() ? &l.blocks[size_t(n)] : nullptr;
        bool told = false;
        // Without a line written since the last look nothing was told (no head to build).
        for (size_t t = 0; !told && !m_lines.empty() && t < m_texts.size(); ++t) {
            const std::string head = requestEndedHead(m_texts[t], n, loco);
            told = std::any_of(m_lines.begin(), m_lines.end(), [&](const std::string &line) {
                       return line.find(head) != std::string::npos;
                   });
        }
        // A request the log told ended is over, even when the block is held for its loco again
        // at the end of the step (a route of the loco reserved it anew after its forced
        // release): that reservation is no request, and its end needs no line.
        if (!told && b && b->state >= 2 && b->state <= 5 && b->requestLoco == loco) {
            ++it;
            continue;
        }
        const bool asked = std::find(m_asked.begin(), m_asked.end(), n) != m_asked.end();
        if (!asked && !told) {
            out << "block " << n << " requested for '" << loco << "' by hand or by the timetable lost its request without a "
                << "log line (state " << (b ? int(b->state) : -1) << ", held for '" << (b ? b->requestLoco.get() : "")
                << "', route " << (b ? b->route : 0) << ")\n";
        }
        it = m_requests.erase(it);
    }
    // Requests granted in the step are watched from here on, once the requests they may have
    // replaced were judged.
    for (const auto &[n, loco] : m_grants)
        if (n >= 1 && size_t(n) < l.blocks.size() && l.blocks[size_t(n)].state >= 2 && l.blocks[size_t(n)].state <= 5
            && l.blocks[size_t(n)].requestLoco == loco)
            m_requests[n] = loco;
    m_grants.clear();
    m_asked.clear();
    m_lines.clear();
    return out.str();
}

// ---------------------------------------------------------------- the station alone

namespace {

// Route states in which a route holds what its check reserved (3..8, 10, 11), read off the
// record: the checker does not ask the route runner.
bool stationCheckHolding(int state) { return (state >= 3 && state <= 8) || state == 10 || state == 11; }
bool stationCheckSetForLoco(int state) { return state == 4 || state == 6; }

// The name a route's blocks are held under: its requester, or "FS" and its number by hand.
std::string stationCheckHolderName(int route, const diagram::Route &r)
{
    if (!r.requester.empty())
        return r.requester;
    std::string n = std::to_string(route);
    return "FS" + std::string(n.size() < 3 ? 3 - n.size() : 0, '0') + n;
}

bool stationCheckShowsProceed(const diagram::Signal &s, int byte)
{
    return diagram::signalShowsProceed(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, byte));
}

// Whether the route's activation set has an element that clears the signal.
bool stationCheckRouteNamesClear(const diagram::Layout &l, int route, int signal)
{
    const diagram::Route &r = l.routes[size_t(route)];
    for (size_t i = size_t(std::max(r.firstActivationElement, 1)) - 1; i < l.activationElements.size(); ++i) {
        const diagram::RouteElement &e = l.activationElements[i];
        if (e.route != route)
            break;
        if (e.kind == diagram::KindSignal && e.element == signal && e.state != "0")
            return true;
    }
    return false;
}

// Whether the route's activation has run an element that clears the signal: the route is set,
// or being set with its cursor past that element.
bool stationCheckRouteCleared(const diagram::Layout &l, int route, int signal)
{
    const diagram::Route &r = l.routes[size_t(route)];
    if (r.state < 3 || r.state > 6)
        return false;
    for (size_t i = size_t(std::max(r.firstActivationElement, 1)) - 1; i < l.activationElements.size(); ++i) {
        const diagram::RouteElement &e = l.activationElements[i];
        if (e.route != route)
            break;
        if (e.kind == diagram::KindSignal && e.element == signal && e.state != "0")
            return r.state >= 5 || size_t(r.activationCursor) > i + 1;
    }
    return false;
}

} // namespace

void RouteSignalWatch::sent(const diagram::Layout &l, int line, int address, int value,
                            const std::function<const WriteAsker *(int bit)> &decider)
{
    for (auto it = m_cleared.begin(); it != m_cleared.end();) {
        const diagram::Signal &s = l.signals[size_t(it->first)];
        if (s.busLine != line || s.address != address) {
            ++it;
            continue;
        }
        if (!stationCheckShowsProceed(s, value)) {
            it = m_cleared.erase(it);
            continue;
        }
        // Decided anew, for all its bits, by an asker that is no route: no route's proceed now.
        bool byOther = bool(decider) && it->second.route > 0;
        const int bits = diagram::signalBitMask(s);
        for (int bit = 0; bit < 8 && byOther; ++bit)
            if ((bits >> bit) & 1) {
                const WriteAsker *a = decider(bit);
                byOther = a && a->route == 0;
            }
        if (byOther)
            it->second = {};
        ++it;
    }
}

void RouteSignalWatch::fromOutside(const diagram::Layout &l, int line, int address, int before, int value)
{
    for (const int n : diagram::layoutLinks(l).signalsInUse()) {
        const diagram::Signal &s = l.signals[size_t(n)];
        if (s.type < 1 || !diagram::signalHasBusAddress(s) || s.busLine != line || s.address != address
            || !((before ^ value) & diagram::signalBitMask(s)))
            continue;
        if (stationCheckShowsProceed(s, value))
            m_cleared[n] = {};
        else
            m_cleared.erase(n);
    }
}

std::string RouteSignalWatch::observe(const diagram::Layout &l, const StationView &station, bool autoSignals,
                                      const TrainPassage &passage)
{
    const auto &stationByte = station.stationByte;
    FaultText out;
    // The routes being set or set, gathered once for the signals newly at proceed.
    std::optional<std::vector<int>> setting;
    for (const int sn : diagram::layoutLinks(l).signalsInUse()) {
        const size_t n = size_t(sn);
        const diagram::Signal &s = l.signals[n];
        if (s.type < 1 || !diagram::signalHasBusAddress(s) || s.busLine < 0 || s.busLine > 8
            || !stationCheckShowsProceed(s, stationByte(s.busLine, s.address))) {
            if (!m_cleared.empty())
                m_cleared.erase(int(n));
            continue;
        }
        const auto it = m_cleared.find(int(n));
        if (it != m_cleared.end() && it->second.route == 0)
            continue; // at proceed by no route: not this watch's to judge
        const std::array<int, 2> ahead = blocksSignalLeadsInto(l, s, &station);
        std::vector<const diagram::Block *> blocks;
        for (const int b : ahead)
            if (b >= 1)
                blocks.push_back(&l.blocks[size_t(b)]);
        if (blocks.empty())
            continue;
        auto heldFor = [&](const std::string &holder) {
            return std::all_of(blocks.begin(), blocks.end(), [&](const diagram::Block *b) {
                return b->state >= 2 && b->state <= 5 && b->requestLoco == holder;
            });
        };
        // Held by a holding route of that holder (not only requested for it by hand): a route's
        // proceed is the route's only into the blocks it holds.
        auto routeHeldFor = [&](const std::string &holder) {
            return std::all_of(blocks.begin(), blocks.end(), [&](const diagram::Block *b) {
                if (!(b->state >= 2 && b->state <= 5 && b->requestLoco == holder) || b->route < 1
                    || size_t(b->route) >= l.routes.size())
                    return false;
                const diagram::Route &by = l.routes[size_t(b->route)];
                return stationCheckHolding(by.state) && stationCheckHolderName(b->route, by) == holder;
            });
        };
        if (it == m_cleared.end()) {
            // Newly at proceed: a route being set or set that ran its element clearing it, holding
            // its blocks, cleared it; else no route did.
            if (!setting) {
                setting.emplace();
                for (const diagram::RouteStep &step : l.routeSteps)
                    if (step.route >= 1 && size_t(step.route) < l.routes.size()
                        && l.routes[size_t(step.route)].state >= 3 && l.routes[size_t(step.route)].state <= 6)
                        setting->push_back(step.route);
            }
            Cleared by;
            for (const int r : *setting) {
                const diagram::Route &route = l.routes[size_t(r)];
                if (stationCheckRouteCleared(l, r, int(n)) && routeHeldFor(stationCheckHolderName(r, route))) {
                    by = {r, route.requester};
                    break;
                }
            }
            m_cleared[int(n)] = by;
            continue;
        }
        const Cleared c = it->second;
        const diagram::Route &route = l.routes[size_t(c.route)];
        if (stationCheckHolding(route.state) && route.requester == c.requester
            && heldFor(stationCheckHolderName(c.route, route)))
            continue;
        // Being taken back or released (the global reset's release among them): its deactivation
        // or its release lets go of the signals it cleared.
        if (route.state >= 7 && route.state <= 11 && route.requester == c.requester)
            continue;
        // Another route that holds the blocks and clears the signal (one of the same loco set
        // over the same signal) has it now.
        bool handedOn = false;
        for (const diagram::RouteStep &step : l.routeSteps) {
            const int r = step.route;
            if (r < 1 || size_t(r) >= l.routes.size() || r == c.route)
                continue;
            const diagram::Route &other = l.routes[size_t(r)];
            if (stationCheckHolding(other.state) && heldFor(stationCheckHolderName(r, other))
                && stationCheckRouteNamesClear(l, r, int(n))) {
                it->second = {r, other.requester};
                handedOn = true;
                break;
            }
        }
        if (handedOn)
            continue;
        // A train in a guarded block, or one the route gave back behind its train, passed it.
        const bool passed = std::any_of(ahead.begin(), ahead.end(), [&](int b) {
            return b >= 1
                && (blockOccupiedOnTrack(l, b, station) || passage.behindTrain(l, c.route, diagram::KindBlock, b));
        });
        const bool automatic = autoSignals && std::all_of(blocks.begin(), blocks.end(), [](const diagram::Block *b) {
            return b->state == 0 && b->requestLoco.empty();
        });
        // A partner repeats the signal it follows: that signal at proceed explains it.
        bool follows = false;
        for (size_t m = 1; m < l.signals.size() && !follows; ++m) {
            const diagram::Signal &main = l.signals[m];
            if (m == n || main.type < 1 || (main.partnerSignal != int(n) && main.partnerSignal2 != int(n)))
                continue;
            follows = diagram::signalHasBusAddress(main)
                ? stationCheckShowsProceed(main, stationByte(main.busLine, main.address))
                : diagram::signalShowsProceed(main.type, main.inverted != 0, main.aspect);
        }
        it->second = {};
        if (passed || automatic || follows)
            continue;
        out << "signal " << n << " shows proceed at the station, cleared by route " << c.route << " for '"
            << c.requester << "', which no longer holds its blocks (route state " << int(route.state)
            << ", requester '" << route.requester << "')\n";
    }
    return out.str();
}

void SignalHoldEndWatch::before(const diagram::Layout &l)
{
    m_held.clear();
    for (const int n : diagram::layoutLinks(l).signalsInUse())
        if (!l.signals[size_t(n)].requestLoco.empty())
            m_held.push_back(n);
}

std::string SignalHoldEndWatch::after(const diagram::Layout &l, const std::function<int(int, int)> &stationByte,
                                      bool autoSignals, const std::function<bool(int)> &setByOperator)
{
    std::string out;
    if (!autoSignals)
        return out;
    for (const int n : m_held) {
        const diagram::Signal &s = l.signals[size_t(n)];
        if (!s.requestLoco.empty() || !diagram::signalHasBusAddress(s) || s.busLine < 0 || s.busLine > 8
            || diagram::signalAspectFor(s.type, s.inverted != 0, diagram::ShownHp1) < 0)
            continue;
        // A partner repeats its signal as well: the automatic rule is not all that decides it.
        bool partner = false;
        for (const int m : diagram::layoutLinks(l).signalsInUse())
            partner = partner || l.signals[size_t(m)].partnerSignal == n || l.signals[size_t(m)].partnerSignal2 == n;
        if (partner)
            continue;
        const std::array<int, 2> ahead = blocksSignalLeadsInto(l, s, nullptr);
        bool free = ahead[0] > 0 || ahead[1] > 0;
        for (const int b : ahead)
            if (b > 0)
                free = free && l.blocks[size_t(b)].state == 0 && l.blocks[size_t(b)].requestLoco.empty();
        if (!free)
            continue;
        // A route that holds what it names and names the signal decides it.
        bool named = false;
        for (const diagram::RouteStep &step : l.routeSteps) {
            const int r = step.route;
            if (r < 1 || size_t(r) >= l.routes.size() || !stationCheckHolding(l.routes[size_t(r)].state))
                continue;
            for (const diagram::RouteCheckEntry &e : l.checkEntries)
                named = named || (e.route == r && e.kind == diagram::KindSignal && e.element == n);
            for (const diagram::RouteElement &e : l.activationElements)
                named = named || (e.route == r && e.kind == diagram::KindSignal && e.element == n);
        }
        if (named || stationCheckShowsProceed(s, stationByte(s.busLine, s.address)) || (setByOperator && setByOperator(n)))
            continue;
        out += "signal " + std::to_string(n) + " was let go with its blocks free and held by nobody, and the "
               "automatic signals left it at stop\n";
    }
    return out;
}

void HeldSignalWatch::before(const diagram::Layout &l, const std::function<int(int, int)> &stationByte)
{
    m_heldAtStop.clear();
    for (const int n : diagram::layoutLinks(l).signalsInUse()) {
        const diagram::Signal &s = l.signals[size_t(n)];
        if (!s.requestLoco.empty() && diagram::signalHasBusAddress(s) && s.busLine >= 0 && s.busLine <= 8
            && !stationCheckShowsProceed(s, stationByte(s.busLine, s.address)))
            m_heldAtStop.emplace_back(n, s.requestLoco);
    }
}

std::string HeldSignalWatch::after(const diagram::Layout &l, const std::function<int(int, int)> &stationByte)
{
    std::string out;
    for (const auto &[n, holder] : m_heldAtStop) {
        const diagram::Signal &s = l.signals[size_t(n)];
        if (s.requestLoco != holder || !stationCheckShowsProceed(s, stationByte(s.busLine, s.address)))
            continue;
        bool byHolder = false;
        for (const diagram::RouteStep &step : l.routeSteps) {
            const int r = step.route;
            if (r >= 1 && size_t(r) < l.routes.size() && l.routes[size_t(r)].state >= 3 && l.routes[size_t(r)].state <= 6
                && stationCheckHolderName(r, l.routes[size_t(r)]) == holder && stationCheckRouteCleared(l, r, n))
                byHolder = true;
        }
        if (!byHolder)
            out += "signal " + std::to_string(n) + ", held for '" + holder
                + "' at stop, was sent a proceed by none of its holder's routes\n";
    }
    return out;
}

void RouteReleaseWatch::before(const diagram::Layout &l)
{
    // Only the routes set for a loco, and who is on its way for that loco.
    m_before.clear();
    m_onItsWay.clear();
    // Only a route with activation elements (in the step queue) can be set.
    for (const diagram::RouteStep &step : l.routeSteps) {
        const size_t r = size_t(step.route);
        if (r < 1 || r >= l.routes.size())
            continue;
        const diagram::Route &route = l.routes[r];
        if (route.state == 0 || route.state == 12 || route.state == 13)
            continue;
        if (stationCheckSetForLoco(route.state) && !route.requester.empty() && !route.requester.starts_with("FS"))
            m_before.push_back({int(r), route.state, route.requester});
        m_onItsWay.push_back({int(r), route.state, route.requester});
    }
    m_asked.clear();
}

std::string RouteReleaseWatch::after(const diagram::Layout &l)
{
    FaultText out;
    for (const Held &was : m_before) {
        const int r = was.route;
        const int now = l.routes[size_t(r)].state;
        if (now != 0 && now != 12 && now != 13)
            continue; // still held, or on its way through a release state
        if (std::find(m_asked.begin(), m_asked.end(), r) != m_asked.end())
            continue;
        // Released at once: by an element of a route of the same loco on its way that calls or
        // releases it (a caller taken back takes back what it called).
        bool byOwnCaller = false;
        for (const Held &c : m_onItsWay) {
            if (c.route == r || c.requester != was.requester)
                continue;
            for (const auto *list : {&l.activationElements, &l.deactivationElements})
                for (const diagram::RouteElement &e : *list)
                    byOwnCaller = byOwnCaller
                        || (e.route == c.route && e.kind == diagram::KindOtherRoute && e.element == r);
        }
        if (!byOwnCaller)
            out << "route " << r << " set for '" << was.requester << "' (state " << was.state
                << ") was released by none of that loco's routes, nor asked to be\n";
    }
    return out.str();
}

} // namespace buslink
