#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

// The bus image, the echo locks and the two queues between producers, the worker and the GUI.
namespace buslink {

constexpr int kBusLines = 9;      // bus line 0 (loco line) .. 8
constexpr int kAddressSlots = 129; // SX address 0..128 (128 is a spare slot of the tables)
constexpr int kComPorts = 8;      // COM 1..8

constexpr int kStationPowerAddress = 127;
constexpr int kSystemFormatAddress = 110;
constexpr int64_t kEchoLockMs = 200;
// How long past its echo lock a write of a byte waits for the reading that shows whether the
// byte's last write's throws arrived.
constexpr int64_t kThrowShownWaitMs = 5000;

inline bool isValidLine(int line) { return line >= 0 && line < kBusLines; }
inline bool isValidAddress(int address) { return address >= 0 && address < kAddressSlots; }
inline bool isValidComPort(int port) { return port >= 1 && port <= kComPorts; }

// Who queued a write; shown by the single-address monitor.
enum OriginTag : int16_t {
    OriginRegisterHandshake = 0,
    OriginTimetable = 2,
    OriginRoute = 3,
    OriginStationPower = 6,
    OriginLocoByte = 11,
    OriginDecouplerReset = 19,
};

// The current value of every SX byte of every bus line. Entries are atomic so the GUI
// thread may read single values (and the power switch may write one) while the worker runs.
// Out-of-range addresses read as 0 and are never written.
class BusImage {
public:
    BusImage() { clear(); }
    int get(int line, int address) const
    {
        if (!isValidLine(line) || !isValidAddress(address))
            return 0;
        return m_values[line][address].load(std::memory_order_relaxed);
    }
    void set(int line, int address, int value)
    {
        if (!isValidLine(line) || !isValidAddress(address))
            return;
        m_values[line][address].store(int16_t(value & 0xFF), std::memory_order_relaxed);
    }
    void clear()
    {
        for (auto &row : m_values)
            for (auto &v : row)
                v.store(0, std::memory_order_relaxed);
    }

private:
    std::array<std::array<std::atomic<int16_t>, kAddressSlots>, kBusLines> m_values;
};

// Ticks until which a differing reading of a byte is taken as the echo of our own write.
// 0 = no lock. A lock is held while its tick lies above the current tick, and for as long as
// a write to the byte waits in the write queue (the lock's time counts from the sending).
class EchoLockTable {
public:
    EchoLockTable()
    {
        clear();
        for (auto &row : m_queued)
            for (auto &v : row)
                v.store(false, std::memory_order_relaxed);
    }
    int64_t get(int key, int address) const
    {
        if (!isValidLine(key) || !isValidAddress(address))
            return 0;
        return m_ticks[key][address].load(std::memory_order_relaxed);
    }
    void set(int key, int address, int64_t tick)
    {
        if (!isValidLine(key) || !isValidAddress(address))
            return;
        m_ticks[key][address].store(tick, std::memory_order_relaxed);
    }
    bool held(int key, int address, int64_t now) const
    {
        if (queued(key, address))
            return true;
        int64_t t = get(key, address);
        return t > 0 && t > now;
    }
    // Set by the write queue while a write to the byte waits there.
    void setQueued(int key, int address, bool waiting)
    {
        if (isValidLine(key) && isValidAddress(address))
            m_queued[key][address].store(waiting, std::memory_order_relaxed);
    }
    bool queued(int key, int address) const
    {
        return isValidLine(key) && isValidAddress(address) && m_queued[key][address].load(std::memory_order_relaxed);
    }
    // Drops the timed locks; the locks of waiting writes stay until they are sent or dropped.
    void clear()
    {
        for (auto &row : m_ticks)
            for (auto &v : row)
                v.store(0, std::memory_order_relaxed);
    }

private:
    std::array<std::array<std::atomic<int64_t>, kAddressSlots>, kBusLines> m_ticks;
    std::array<std::array<std::atomic<bool>, kAddressSlots>, kBusLines> m_queued;
};

struct BusWrite {
    int line = 0;
    int address = 0;
    int value = 0;           // only the low byte is sent
    int originTag = 0;
    int timetableSequence = 0;
    int timetableLine = 0;
    int objectKind = 0;      // AddressKind of the object that asked, 0 = none
    // A producer that does not evaluate its own write asks for it to be evaluated when the
    // write is sent; the link keeps the byte it replaces on the bus (waiting, else the image).
    bool evaluateWhenSent = false;
    int replacedValue = 0;
    // A network client's own write: the client shows the value already and such a write is
    // not passed on, so its evaluation tells the network clients nothing.
    bool fromClient = false;
    // Ctrl was held at the click that asked for the write: a turnout's coupled turnout stays.
    bool holdCoupled = false;
    // Who queued it: 0 the desk itself, kWriteSourceTimetable, or kWriteSourceNetwork plus a
    // network client's handle. 0 at queueing takes the thread's current source (WriteSourceScope).
    int source = 0;
    // Set by the link when it queues the write with an echo lock: the lock runs again from
    // the sending. A write appended to the queue directly has none.
    bool echoLock = false;
    // A write that takes a signal to stop: like power, a full lane never refuses it (at most
    // two writes wait per byte, so the queue stays bounded). It keeps its place in the queue
    // and is never dropped with its lane.
    bool stopsSignal = false;
    // The bits of the signal the write stops (with stopsSignal): the stop is the newest decision
    // for them, so every write of the byte still waiting ahead of it carries the stop too, and
    // no older write shows the station a proceed it has taken back.
    int stopBits = 0;
    // The bits of the objects whose records its producer set to this write's value itself (a
    // signal's aspect, a turnout's commanded position): those objects show the write already,
    // so an older write of the byte left to its sending has nothing left to evaluate there, even
    // where this write leaves the bits as that one set them.
    int shownBits = 0;
    // The speed bits of a loco's stop on a byte that also holds a turnout or signal: a stop is
    // never refused, so the sending does not put them back whatever it judges of the byte.
    int locoStopBits = 0;
    // Who asked for it (a loco, "FS" + route, empty for the operator) and the route whose
    // element queued it (0 none): a turnout it throws is judged again for them at the sending.
    std::string requester;
    int route = 0;
    // Set by the link when it queues the write: the byte the station holds before it, and the
    // bits of turnouts whose block was occupied then (a throw there without a requester was
    // allowed under that train; one with a requester, or in a block that fills later, only
    // under the requester's own).
    int valueBefore = 0;
    int occupiedTurnoutBits = 0;
    // Bits that waiting writes merged into this one changed and this one left as they were,
    // with who asked for them: each such bit is judged at the sending for its own requester
    // (a route's turnout under its own train stays thrown, an operator's is not taken for the
    // route's), with the occupied bits of its own queueing.
    struct EarlierDecision {
        int bits = 0;
        std::string requester;
        int route = 0;
        int occupiedTurnoutBits = 0;
        bool byRoute = false;   // a route's element decided them
    };
    std::vector<EarlierDecision> earlier;
    uint64_t queuedOrder = 0;   // set by the queue
    // Sent again by the link because the bus did not show the write before it: the tries of
    // its byte's check go on (a write of the desk starts them anew). Queued over the byte the
    // bus showed (valueBefore), with the occupied turnout bits and the askers (earlier) of the
    // writes that decided its bits, so the sending judges those bits again as their throws.
    bool resent = false;
    // The bits the write sets for its own object whatever waits before it (a route's signal
    // element clears its signal itself): a correction at an earlier write's sending leaves them.
    int ownBits = 0;
    // Stops of the byte's last write that the sending put back into this one while newer
    // writes of the byte wait, and this write's own value for those bits: the newer writes
    // carry that value and send it once the bus shows the stop, so this write is evaluated
    // with it (the objects show the latest waiting write).
    int sentAgainBits = 0;
    int sentAgainOwn = 0;

    // The write is queued over the byte `before` with the turnout bits `occupiedBits` occupied:
    // every bit it changes is its own requester's decision.
    void queuedOver(int before, int occupiedBits)
    {
        valueBefore = before;
        occupiedTurnoutBits = occupiedBits;
        earlier.clear();
    }
    // Whether a route's element queued this write, or a write merged into it (route 0: any
    // route); with bits, one that set some of those bits as its own (a route's signal).
    bool carriesRoute(int routeNumber = 0, int bits = 0) const
    {
        const auto is = [routeNumber](int r) { return r > 0 && (routeNumber == 0 || r == routeNumber); };
        if (originTag == OriginRoute && is(route) && (bits == 0 || (ownBits & bits)))
            return true;
        return std::any_of(earlier.begin(), earlier.end(),
                           [&](const EarlierDecision &d) { return d.byRoute && is(d.route) && (bits == 0 || (d.bits & bits)); });
    }
    // Who decided the bit `mask`: a write merged into this one, or null for this write's own
    // requester.
    const EarlierDecision *decisionOf(int mask) const
    {
        for (const EarlierDecision &d : earlier)
            if (d.bits & mask)
                return &d;
        return nullptr;
    }
};

constexpr int kWriteSourceTimetable = 1;
constexpr int kWriteSourceNetwork = 0x10000;

// The source a write queued on this thread is stamped with, while the scope lives (a network
// client's message, a timetable step). Scopes nest.
class WriteSourceScope {
public:
    explicit WriteSourceScope(int source);
    ~WriteSourceScope();
    WriteSourceScope(const WriteSourceScope &) = delete;
    WriteSourceScope &operator=(const WriteSourceScope &) = delete;
    static int current();

private:
    int m_previous;
};

// The writes waiting for the bus. No flood can hold back the stop or an operator's click:
// - a write to a byte that already has one waiting replaces it (the byte goes out once, with
//   the latest value), and never overtakes a write queued after the waiting one: it keeps the
//   waiting write's place only when that write is the last of the new write's lane, else the
//   waiting write is dropped and the new one goes to the end of its lane; but a waiting write
//   that stops a signal keeps its place and its mark: a new value that stops nothing waits
//   behind it (two per byte at most); so does a waiting route element (one per route);
// - a write goes in its producer's lane: a route's writes in the desk lane;
// - only the stop (station power off) goes before every other write, and it takes back every
//   power on still waiting (queued before it); power on waits in its producer's lane, so a
//   loco's stop queued before it reaches the station first, and it never takes a waiting
//   stop's place: it follows the stop;
// - the other writes wait in one lane per kind of producer (the desk, the timetable, the
//   network clients), first in first out within a lane, and the lanes take turns;
// - a lane holds at most kLaneCapacity writes: a further write is refused, nothing grows.
// Guarded by a mutex so producers on other threads may append while the worker sends.
class BusWriteQueue {
public:
    enum class Lane { Power, Desk, Timetable, Network };
    static constexpr int kLanes = 4;
    static constexpr size_t kLaneCapacity = 256;
    enum class Result { Queued, Merged, Full };

    // A write of the station power byte, and one that switches the power off.
    static bool isPowerWrite(const BusWrite &w) { return w.address == kStationPowerAddress; }
    static bool isStop(const BusWrite &w) { return isPowerWrite(w) && (w.value & 0x80) == 0; }

    static Lane laneOf(const BusWrite &w)
    {
        if (isStop(w))
            return Lane::Power;
        if (w.originTag == OriginRoute)
            return Lane::Desk;
        if (w.source >= kWriteSourceNetwork)
            return Lane::Network;
        if (w.source == kWriteSourceTimetable || w.timetableSequence != 0)
            return Lane::Timetable;
        return Lane::Desk;
    }

    // The echo locks of the bus lines: a waiting write holds its byte's lock.
    void setLocks(EchoLockTable *locks) { m_locks = locks; }

    Result append(const BusWrite &write)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        BusWrite w = write;
        w.queuedOrder = ++m_order;
        const size_t lane = size_t(laneOf(w));
        // Never refused: at most a stop and a power on wait for the power byte; a signal's or
        // a loco's stop merges into its byte's waiting write or waits behind it.
        const bool unbounded = isPowerWrite(w) || w.stopsSignal || w.locoStopBits != 0;
        if (isStop(w))
            dropWaitingPowerOn(w.line);
        if (w.stopsSignal && w.stopBits != 0 && isValidLine(w.line) && isValidAddress(w.address)
            && m_waiting[size_t(w.line)][size_t(w.address)] > 0)
            for (auto &items : m_lanes)
                for (BusWrite &o : items)
                    if (o.line == w.line && o.address == w.address)
                        o.value = (o.value & ~w.stopBits) | (w.value & w.stopBits);
        if (isValidLine(w.line) && isValidAddress(w.address) && m_waiting[size_t(w.line)][size_t(w.address)] > 0) {
            // The latest write waiting for the byte.
            size_t l = 0;
            std::deque<BusWrite>::iterator it;
            bool found = false;
            for (size_t k = 0; k < kLanes; ++k)
                for (auto i = m_lanes[k].begin(); i != m_lanes[k].end(); ++i)
                    if (i->line == w.line && i->address == w.address && (!found || i->queuedOrder > it->queuedOrder))
                        l = k, it = i, found = true;
            if (found) {
                const bool last = l == lane && std::next(it) == m_lanes[l].end();
                // A route's element keeps its place too: moved behind the route's later writes
                // (or into another lane) it would reach the station after the route's signal.
                if ((it->stopsSignal && !(last && w.stopsSignal)) || (!last && it->carriesRoute())
                    || (isStop(*it) && !isStop(w))) {
                    // Every stop goes out where it waits, as a stop; the new value follows it in
                    // its own place (a stop that is last in its lane takes only a later stop).
                    if (!unbounded && fullUnlocked(lane))
                        return Result::Full;
                    w.queuedOver(it->value, w.occupiedTurnoutBits);
                    leaveToTheLaterWrite(w, it->value);
                    m_lanes[lane].push_back(w);
                    mark(w, true);
                    return Result::Queued;
                }
                // Taking the waiting write's place would send the new value before the writes
                // queued after it (a signal's proceed before the turnout it waits for).
                if (!last && l != lane && !unbounded && fullUnlocked(lane))
                    return Result::Full;
                leaveToTheLaterWrite(w, it->value);
                BusWrite merged = mergedInto(*it, w);
                if (last) {
                    merged.queuedOrder = it->queuedOrder;
                    *it = merged;
                    return Result::Merged;
                }
                m_lanes[l].erase(it);
                m_lanes[lane].push_back(merged);
                return Result::Merged;
            }
        }
        if (!unbounded && fullUnlocked(lane))
            return Result::Full;
        m_lanes[lane].push_back(w);
        mark(w, true);
        return Result::Queued;
    }
    // A place in the order of the queued writes for something queued beside them (a loco
    // command), so that a power on queued after it waits for it.
    uint64_t nextOrder()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return ++m_order;
    }
    // The write that goes next.
    bool front(BusWrite &out) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int lane = nextLane();
        if (lane < 0)
            return false;
        out = m_lanes[size_t(lane)].front();
        return true;
    }
    // Takes the write that goes next if it satisfies take (one step under the lock, so a
    // value merged meanwhile is never lost).
    template <typename Predicate> bool takeFrontIf(Predicate take, BusWrite &out)
    {
        return takeFrontIf(take, out, [](const BusWrite &) { return false; });
    }
    // The same, passing over this turn a lane whose next write `waits` says must wait: the
    // other lanes go on meanwhile (a stop among them), the waiting lane keeps its order.
    template <typename Predicate, typename Waits> bool takeFrontIf(Predicate take, BusWrite &out, Waits waits)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int lane = nextLane(waits);
        if (lane < 0 || !take(m_lanes[size_t(lane)].front()))
            return false;
        out = m_lanes[size_t(lane)].front();
        popLane(size_t(lane));
        return true;
    }
    bool takeFront(BusWrite &out)
    {
        return takeFrontIf([](const BusWrite &) { return true; }, out);
    }
    void popFront()
    {
        BusWrite dropped;
        takeFront(dropped);
    }
    bool empty() const { return size() == 0; }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const auto &items : m_lanes)
            n += items.size();
        return n;
    }
    // Whether a waiting write satisfies `is`.
    template <typename Predicate> bool anyWaiting(Predicate is) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &items : m_lanes)
            if (std::any_of(items.begin(), items.end(), is))
                return true;
        return false;
    }
    // The waiting writes of one lane.
    size_t laneSize(Lane lane) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lanes[size_t(lane)].size();
    }
    // Whether a lane is full: it refuses a further write, save power and a signal's stop.
    bool laneFull(Lane lane) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return fullUnlocked(size_t(lane));
    }
    // The value of the write waiting for the byte, else `otherwise`: what the bus will hold
    // before any write queued now.
    int waitingValue(int line, int address, int otherwise) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!isValidLine(line) || !isValidAddress(address) || !m_waiting[size_t(line)][size_t(address)])
            return otherwise;
        const BusWrite *latest = nullptr;
        for (const auto &items : m_lanes)
            for (const BusWrite &w : items)
                if (w.line == line && w.address == address && (!latest || w.queuedOrder > latest->queuedOrder))
                    latest = &w;
        return latest ? latest->value : otherwise;
    }
    // What the objects of a byte show, given the image (which holds the latest waiting value):
    // on the bits a waiting write left to its sending has still to evaluate, the byte that
    // write replaced (the earliest such write's, for a bit several have pending).
    int objectsShown(int line, int address, int image) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!isValidLine(line) || !isValidAddress(address) || !m_waiting[size_t(line)][size_t(address)])
            return image;
        std::vector<const BusWrite *> byte;
        for (const auto &items : m_lanes)
            for (const BusWrite &w : items)
                if (w.evaluateWhenSent && w.line == line && w.address == address)
                    byte.push_back(&w);
        std::sort(byte.begin(), byte.end(), [](const BusWrite *a, const BusWrite *b) { return a->queuedOrder < b->queuedOrder; });
        int shown = image, taken = 0;
        for (const BusWrite *w : byte) {
            const int pending = (w->replacedValue ^ w->value) & 0xFF & ~taken;
            shown = (shown & ~pending) | (w->replacedValue & pending);
            taken |= pending;
        }
        return shown;
    }
    // A write of the byte went out with the bits `mask` changed at its sending from `decided`
    // to `sent` (a signal held at stop, a throw refused). The writes still waiting for the byte
    // were built on the decided bits: each that holds them holds the sent ones instead, so no
    // later write takes the stop back (one that holds a bit otherwise keeps it). Returns what
    // the byte's latest waiting write now holds, or -1 when none waits.
    int followSentCorrection(int line, int address, int mask, int decided, int sent)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!isValidLine(line) || !isValidAddress(address) || !m_waiting[size_t(line)][size_t(address)])
            return -1;
        std::vector<BusWrite *> byte;
        for (auto &items : m_lanes)
            for (BusWrite &w : items)
                if (w.line == line && w.address == address)
                    byte.push_back(&w);
        std::sort(byte.begin(), byte.end(), [](const BusWrite *a, const BusWrite *b) { return a->queuedOrder < b->queuedOrder; });
        // What the station holds on the bits before each of them: the sent bits before the
        // first, then what the one before it sends (also where it holds a bit otherwise: a
        // write that sets the bit the station already shows moves nothing).
        int held = sent & mask;
        for (BusWrite *w : byte) {
            const int carried = mask & ~(w->value ^ decided) & ~w->ownBits;
            const int kept = w->replacedValue;
            w->value = (w->value & ~carried) | (sent & carried);
            w->valueBefore = (w->valueBefore & ~mask) | held;
            held = w->value & mask;
            // Objects that showed the decided bits show the sent ones once the correction is
            // evaluated: a write left to its sending finds them so.
            if (w->evaluateWhenSent)
                w->replacedValue = (kept & ~(carried & ~(kept ^ decided))) | (sent & carried & ~(kept ^ decided));
        }
        return byte.back()->value & 0xFF;
    }
    // The waiting writes of one source.
    size_t waitingOf(int source) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const auto &items : m_lanes)
            n += size_t(std::count_if(items.begin(), items.end(), [&](const BusWrite &w) { return w.source == source; }));
        return n;
    }
    // The waiting writes in the order they go out (when nothing more is queued).
    std::vector<BusWrite> snapshot() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<BusWrite> out;
        std::array<size_t, kLanes> at{};
        size_t turn = m_turn;
        for (;;) {
            int lane = -1;
            if (at[0] < m_lanes[0].size())
                lane = 0;
            for (size_t k = 0; lane < 0 && k < kLanes - 1; ++k) {
                const size_t l = 1 + (turn + k) % (kLanes - 1);
                if (at[l] < m_lanes[l].size())
                    lane = int(l);
            }
            if (lane < 0)
                return out;
            out.push_back(m_lanes[size_t(lane)][at[size_t(lane)]++]);
            if (lane > 0)
                turn = size_t(lane) % (kLanes - 1);
        }
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &items : m_lanes) {
            for (const BusWrite &w : items)
                mark(w, false);
            items.clear();
        }
    }
    // The objects of a byte were evaluated to show value on the bits changed (a reading taken
    // while writes of the byte wait): a waiting write left to its sending evaluates those bits
    // from what its objects show now, not from the byte it replaced when it was queued. A write
    // its producer evaluated is left to its sending for those bits from now on: the reading
    // took its evaluation back there, and a newer write of the byte, evaluated from the value
    // the byte is to hold, leaves them alone, so the sending alone can put the objects back.
    void objectsShow(int line, int address, int changed, int value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        changed &= 0xFF;
        for (auto &items : m_lanes)
            for (BusWrite &x : items) {
                if (x.line != line || x.address != address)
                    continue;
                if (!x.evaluateWhenSent) {
                    x.evaluateWhenSent = true;
                    x.replacedValue = x.value & 0xFF;
                }
                x.replacedValue = (x.replacedValue & ~changed) | (value & changed);
            }
    }
    // Drops every waiting write but the stops (power off, a signal's or a loco's stop): a layout
    // switch forgets what the old layout still had to do, never a stop the station is owed.
    // A kept signal's stop keeps only its stop: its other bits go back to what the station held
    // before it, so no proceed decided for the old layout rides along with it.
    void clearAllButStops()
    {
        removeIf([](const BusWrite &w) { return !isStop(w) && !w.stopsSignal && w.locoStopBits == 0; });
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &items : m_lanes)
            for (BusWrite &w : items)
                if (w.stopsSignal && w.stopBits != 0 && !isStop(w) && w.locoStopBits == 0) {
                    w.value = (w.valueBefore & ~w.stopBits) | (w.value & w.stopBits);
                    w.earlier.clear();
                }
    }
    // Drops every waiting write of one lane (the timetable switched off) but those that stop a
    // signal; returns how many.
    size_t dropLane(Lane lane)
    {
        size_t dropped = 0;
        removeIf([&](const BusWrite &w) {
            const bool drop = laneOf(w) == lane && !w.stopsSignal && w.locoStopBits == 0;
            dropped += drop ? 1 : 0;
            return drop;
        });
        return dropped;
    }
    // Drops the waiting writes of one bus line and address (a newer value replaces them).
    void removeWritesTo(int line, int address)
    {
        removeIf([&](const BusWrite &w) { return w.line == line && w.address == address; });
    }
    // Drops the waiting writes of one producer (origin tag, no timetable line) to a byte.
    void removeWritesOf(int line, int address, int originTag)
    {
        removeIf([&](const BusWrite &w) {
            return w.line == line && w.address == address && w.originTag == originTag && w.timetableSequence == 0;
        });
    }

private:
    // A write left to its sending for its evaluation (evaluateWhenSent) changes bits whose
    // objects still show the byte it replaced until its sending evaluates them. A later write
    // of the byte that is not left to its sending was evaluated when it was queued, against
    // the value the byte was to hold (before), or was queued by a reaction that set its
    // objects itself: the bits it changes are done, and the sending of an earlier write must
    // not take them back.
    void leaveToTheLaterWrite(const BusWrite &later, int before)
    {
        if (later.evaluateWhenSent)
            return;   // evaluated in turn at its own sending
        // A signal's stop has set its bits in every write waiting for the byte already, and the
        // records its producer set show the later write on their bits.
        const int changed = ((before ^ later.value) | later.shownBits | (later.stopsSignal ? later.stopBits : 0)) & 0xFF;
        for (auto &items : m_lanes)
            for (BusWrite &x : items)
                if (x.evaluateWhenSent && x.line == later.line && x.address == later.address)
                    x.replacedValue = (x.replacedValue & ~changed) | (x.value & changed);
    }
    // A write merged into a waiting one is evaluated at its sending from the byte the waiting
    // write replaced, on the bits whose evaluation is still pending (those the later write
    // left alone); its own bits are its producer's as above.
    static void carryPendingEvaluation(const BusWrite &waiting, BusWrite &merged)
    {
        if (!waiting.evaluateWhenSent)
            return;   // the waiting value was evaluated: the merged write's own evaluation stands
        if (merged.evaluateWhenSent) {
            merged.replacedValue = waiting.replacedValue;
            return;
        }
        const int pending = (waiting.replacedValue ^ waiting.value) & 0xFF;
        merged.evaluateWhenSent = true;
        merged.replacedValue = (waiting.replacedValue & pending) | (merged.value & ~pending & 0xFF);
        merged.fromClient = waiting.fromClient;   // the pending evaluation is the waiting write's
    }
    // A write that takes the place of one waiting for its byte goes out as one write from the
    // byte the waiting one found: the bits whose turnouts were occupied at both queueings count
    // as occupied, and what the waiting one decided stays its requester's.
    static BusWrite mergedInto(const BusWrite &waiting, const BusWrite &later)
    {
        BusWrite merged = later;
        // A stop merged into a later stop stays a stop, unless the later write changed its bits.
        if (waiting.stopsSignal && later.stopsSignal)
            merged.stopBits |= waiting.stopBits & ~(later.value ^ waiting.value);
        carryPendingEvaluation(waiting, merged);
        merged.valueBefore = waiting.valueBefore;
        merged.occupiedTurnoutBits &= waiting.occupiedTurnoutBits;
        keepEarlierDecisions(waiting, merged);
        return merged;
    }
    // The bits the waiting write decided (or took from writes before it) that the merged one
    // leaves as they were stay theirs (a bit in several entries is judged for the first).
    static void keepEarlierDecisions(const BusWrite &waiting, BusWrite &merged)
    {
        const int changedNow = (merged.value ^ waiting.value) & 0xFF;
        int own = (waiting.value ^ waiting.valueBefore) & 0xFF;
        merged.earlier.clear();
        for (const BusWrite::EarlierDecision &d : waiting.earlier) {
            own &= ~d.bits;
            if (d.bits & ~changedNow) {
                merged.earlier.push_back(d);
                merged.earlier.back().bits &= ~changedNow;
            }
        }
        // A route's write that set its signal to the value already waiting changed no bit, but
        // stays the route's write of the signal (it keeps its place before later values).
        if (waiting.originTag == OriginRoute && waiting.route > 0)
            own |= waiting.ownBits & 0xFF;
        // A route's write stays one in the merged write even where no bit is left its own: it
        // keeps its place before the route's later elements.
        const bool byRoute = waiting.originTag == OriginRoute && waiting.route > 0;
        if ((own & ~changedNow) || byRoute)
            merged.earlier.push_back({own & ~changedNow, waiting.requester, waiting.route, waiting.occupiedTurnoutBits,
                                      waiting.originTag == OriginRoute});
    }
    bool fullUnlocked(size_t lane) const { return m_lanes[lane].size() >= kLaneCapacity; }
    // The lane whose first write goes next: power first, the others in turn; -1 when empty.
    int nextLane() const
    {
        return nextLane([](const BusWrite &) { return false; });
    }
    template <typename Waits> int nextLane(Waits waits) const
    {
        if (!m_lanes[0].empty() && !waits(m_lanes[0].front()))
            return 0;
        // Lanes take turns, but a byte's writes go out in the order they were queued: a lane
        // whose next write has an older one for its byte waiting in another lane waits. (The
        // oldest waiting write is the first of its lane and never waits.)
        for (size_t k = 0; k < kLanes - 1; ++k) {
            const size_t l = 1 + (m_turn + k) % (kLanes - 1);
            if (!m_lanes[l].empty() && !olderWaitsElsewhere(l) && !waits(m_lanes[l].front()))
                return int(l);
        }
        return -1;
    }
    bool olderWaitsElsewhere(size_t lane) const
    {
        const BusWrite &w = m_lanes[lane].front();
        if (!isValidLine(w.line) || !isValidAddress(w.address) || m_waiting[size_t(w.line)][size_t(w.address)] < 2)
            return false;
        for (size_t k = 1; k < kLanes; ++k)
            if (k != lane)
                for (const BusWrite &o : m_lanes[k])
                    if (o.line == w.line && o.address == w.address && o.queuedOrder < w.queuedOrder)
                        return true;
        return false;
    }
    void popLane(size_t lane)
    {
        mark(m_lanes[lane].front(), false);
        m_lanes[lane].pop_front();
        if (lane > 0)
            m_turn = lane % (kLanes - 1);   // the lane after it has the next turn
    }
    void mark(const BusWrite &w, bool waiting)
    {
        if (!isValidLine(w.line) || !isValidAddress(w.address))
            return;
        uint32_t &count = m_waiting[size_t(w.line)][size_t(w.address)];
        count = waiting ? count + 1 : count > 0 ? count - 1 : 0;
        if (m_locks)
            m_locks->setQueued(w.line, w.address, count > 0);
    }
    // A stop takes back the power on still waiting for its byte (under the lock).
    void dropWaitingPowerOn(int line)
    {
        for (auto &items : m_lanes)
            std::erase_if(items, [&](const BusWrite &x) {
                if (x.line != line || !isPowerWrite(x) || isStop(x))
                    return false;
                mark(x, false);
                return true;
            });
    }
    template <typename Predicate> void removeIf(Predicate drop)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &items : m_lanes)
            std::erase_if(items, [&](const BusWrite &w) {
                if (!drop(w))
                    return false;
                mark(w, false);
                return true;
            });
    }

    mutable std::mutex m_mutex;
    std::array<std::deque<BusWrite>, kLanes> m_lanes;
    size_t m_turn = 0;   // lanes 1..3 take turns from lane 1 + m_turn
    std::array<std::array<uint32_t, kAddressSlots>, kBusLines> m_waiting{};   // writes waiting per byte
    uint64_t m_order = 0;
    EchoLockTable *m_locks = nullptr;
};

struct BusChange {
    uint8_t line = 0;
    uint8_t address = 0;
    uint8_t value = 0;
    bool operator==(const BusChange &) const = default;
};

// Who takes the changed bytes from the queue (the SX monitor window, GUI thread).
class BusChangeConsumer {
public:
    virtual ~BusChangeConsumer() = default;
    virtual void showBusChange(const BusChange &change) = 0;
    // Changes dropped because the queue was full (the consumer lagged far behind).
    virtual void busChangesDropped(uint64_t count) = 0;
};

// Changed bytes for the SX monitor window. The worker appends with a blocking lock; the GUI
// drains with a try-lock only, so it never waits for the worker. The queue holds at most
// kCapacity changes: when nothing drains it for a long time the oldest are dropped and
// counted, so the memory stays bounded.
class BusChangeQueue {
public:
    static constexpr size_t kCapacity = 65536;

    void push(int line, int address, int value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_items.size() >= kCapacity) {
            m_items.pop_front();
            ++m_dropped;
        }
        m_items.push_back(BusChange{uint8_t(line), uint8_t(address), uint8_t(value & 0xFF)});
    }
    // Moves every waiting change into out (in order). False when the lock was busy.
    bool tryDrain(std::vector<BusChange> &out, uint64_t *dropped = nullptr)
    {
        std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
        out.insert(out.end(), m_items.begin(), m_items.end());
        m_items.clear();
        if (dropped)
            *dropped = m_dropped;
        m_dropped = 0;
        return true;
    }
    // One turn of the GUI: every waiting change to the consumer, in order, after the lock is
    // released. False when the lock was busy (tried again on a later turn).
    bool tryDrainTo(BusChangeConsumer &consumer)
    {
        m_drained.clear();
        uint64_t dropped = 0;
        if (!tryDrain(m_drained, &dropped))
            return false;
        if (dropped > 0)
            consumer.busChangesDropped(dropped);
        for (const BusChange &c : m_drained)
            consumer.showBusChange(c);
        m_drained.clear();
        return true;
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.size();
    }
    std::mutex &mutex() { return m_mutex; }   // lets a test hold the lock as the worker would

private:
    mutable std::mutex m_mutex;
    std::deque<BusChange> m_items;
    uint64_t m_dropped = 0;
    std::vector<BusChange> m_drained;   // the drainer's own buffer (GUI thread)
};

// Direction texts of the bus traffic lines of the trace file.
inline constexpr const char *kTraceFromBus = " -  Vom Bus.   Com: ";
inline constexpr const char *kTraceToBus = " -  Zum Bus.   Com: ";
inline constexpr const char *kTraceFromStation = " -  Von ZE.    Com: ";
inline constexpr const char *kTracePowerOnSuffix = "  --> ZE ein";
inline constexpr const char *kTracePowerOffSuffix = "  --> ZE aus";

// Tick right-aligned to 8 digits with "0" (more digits are kept), " - " and the time of day.
std::string traceLinePrefix(int64_t tick, const std::string &timeOfDay);
// One bus traffic line: prefix, direction, port, ", Bus: ", line, ", Adr: " (3 digits),
// ", Daten: " and the value as 8 binary digits, then the suffix.
std::string formatBusTraceLine(int64_t tick, const std::string &timeOfDay, const char *direction, int port,
                               int line, int address, int value, const std::string &suffix = {});
// The local time of day as hh:mm:ss.
std::string localTimeOfDay();

} // namespace buslink
