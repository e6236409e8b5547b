// The write path under load: writes to one byte merge, the queue is bounded, the station
// power goes first on every port kind, the producers' lanes take turns, and the echo lock of
// a write counts from its sending.
#include "buslinktest/LinkAccess.h"
#include "ShippedTexts.h"
#include "FakeStation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace buslink;
using namespace buslink::test;

namespace {

BusWrite deskWrite(int line, int address, int value)
{
    return BusWrite{line, address, value, 6};
}

BusWrite timetableWrite(int line, int address, int value)
{
    return BusWrite{line, address, value, OriginTimetable, 1, 10};
}

BusWrite networkWrite(int line, int address, int value)
{
    BusWrite w{line, address, value, 0};
    w.source = kWriteSourceNetwork + 7;
    return w;
}

std::vector<std::pair<int, int>> addressesAndValues(const std::vector<BusWrite> &writes)
{
    std::vector<std::pair<int, int>> out;
    for (const BusWrite &w : writes)
        out.emplace_back(w.address, w.value);
    return out;
}

// The station's bus writes (line, address, value) in the order it received them.
std::vector<std::vector<int>> stationWrites(const FakeStation &station)
{
    std::vector<std::vector<int>> out;
    for (const auto &c : station.commands)
        if (c[0] == 0 || c[0] == 1)
            out.push_back({c[0], c[1] - 0x80, c[2]});
    return out;
}

// Every waiting write sent in turn: what byte 21 (a route's element) held when byte 20 (its
// signal) first went out (-1: never), and what it holds at the end.
struct SentOrder {
    int elementByteWhenSignal = -1;
    int elementByte = 0;
};

SentOrder sendAll(BusWriteQueue &q)
{
    SentOrder order;
    BusWrite sent;
    while (q.takeFront(sent)) {
        if (sent.address == 21)
            order.elementByte = sent.value;
        else if (sent.address == 20 && order.elementByteWhenSignal < 0)
            order.elementByteWhenSignal = order.elementByte;
    }
    return order;
}

} // namespace

// Writes to one byte that wait together go out once, with the latest value; the latest value
// never overtakes a write queued after the waiting one: it takes the waiting write's place only
// when that is the last of its lane, else the waiting write is dropped and it goes to the end.
TEST(WritePath, WritesToOneByteMergeIntoTheLatestValueWithoutOvertaking)
{
    BusWriteQueue q;
    EXPECT_EQ(q.append(deskWrite(2, 10, 1)), BusWriteQueue::Result::Queued);
    EXPECT_EQ(q.append(deskWrite(2, 10, 2)), BusWriteQueue::Result::Merged);   // the last one: in place
    EXPECT_EQ(addressesAndValues(q.snapshot()), (std::vector<std::pair<int, int>>{{10, 2}}));
    EXPECT_EQ(q.append(deskWrite(2, 11, 3)), BusWriteQueue::Result::Queued);
    EXPECT_EQ(q.append(deskWrite(2, 10, 4)), BusWriteQueue::Result::Merged);
    EXPECT_EQ(q.append(deskWrite(3, 10, 5)), BusWriteQueue::Result::Queued);   // another line, another byte
    EXPECT_EQ(q.append(deskWrite(2, 10, 6)), BusWriteQueue::Result::Merged);
    EXPECT_EQ(addressesAndValues(q.snapshot()), (std::vector<std::pair<int, int>>{{11, 3}, {10, 5}, {10, 6}}));
    EXPECT_EQ(q.size(), 3u);
    BusWrite w;
    ASSERT_TRUE(q.takeFront(w));
    ASSERT_TRUE(q.takeFront(w));
    ASSERT_TRUE(q.takeFront(w));
    EXPECT_EQ(w.value, 6);
    // Sent: the next write to that byte waits again.
    EXPECT_EQ(q.append(deskWrite(2, 10, 7)), BusWriteQueue::Result::Queued);
    EXPECT_EQ(q.size(), 1u);
}

// A route's signal byte: stop, the turnout, then proceed. The proceed never reaches the bus
// before the turnout, whether the writes wait in one lane or the proceed comes from another
// producer; the byte still waits only once.
TEST(WritePath, SignalProceedQueuedAfterATurnoutGoesOutAfterIt)
{
    const BusWrite stop = deskWrite(1, 20, 0x00), turnout = deskWrite(1, 30, 0x01);
    for (const BusWrite &proceed : {deskWrite(1, 20, 0x05), timetableWrite(1, 20, 0x05), networkWrite(1, 20, 0x05)}) {
        SCOPED_TRACE(int(BusWriteQueue::laneOf(proceed)));
        LinkRig rig;
        rig.mapLine(1, 2, kRowStandard);
        rig.link.OpenAllSerialPorts();
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, stop));
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, turnout));
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, proceed));
        EXPECT_EQ(rig.link.writeQueue().size(), 2u);
        rig.peer(2).take();
        for (int i = 0; i < 3; ++i)
            rig.link.SendQueuedBusWrite();
        EXPECT_EQ(rig.peer(2).take(), (std::vector<uint8_t>{0x80 + 30, 0x01, 0x80 + 20, 0x05}));
        EXPECT_EQ(rig.link.image().get(1, 20), 0x05);
    }
}

// The timetable's lane is dropped whole (the timetable switched off): the other lanes and the
// power keep their writes, and the dropped bytes no longer count as waiting.
TEST(WritePath, DroppingTheTimetableLaneKeepsTheOtherLanes)
{
    BusWriteQueue q;
    EchoLockTable locks;
    q.setLocks(&locks);
    ASSERT_EQ(q.append(timetableWrite(1, 10, 1)), BusWriteQueue::Result::Queued);
    ASSERT_EQ(q.append(deskWrite(1, 11, 2)), BusWriteQueue::Result::Queued);
    ASSERT_EQ(q.append(timetableWrite(1, 12, 3)), BusWriteQueue::Result::Queued);
    ASSERT_EQ(q.append(networkWrite(1, 13, 4)), BusWriteQueue::Result::Queued);
    ASSERT_EQ(q.append(deskWrite(0, 127, 0)), BusWriteQueue::Result::Queued);
    EXPECT_EQ(q.dropLane(BusWriteQueue::Lane::Timetable), 2u);
    EXPECT_EQ(addressesAndValues(q.snapshot()), (std::vector<std::pair<int, int>>{{127, 0}, {11, 2}, {13, 4}}));
    EXPECT_FALSE(locks.queued(1, 10));
    EXPECT_FALSE(locks.queued(1, 12));
    EXPECT_TRUE(locks.queued(1, 11));
    EXPECT_EQ(q.append(timetableWrite(1, 10, 5)), BusWriteQueue::Result::Queued);
    EXPECT_EQ(q.dropLane(BusWriteQueue::Lane::Timetable), 1u);
    EXPECT_EQ(q.dropLane(BusWriteQueue::Lane::Timetable), 0u);
}

// A waiting write that stops a signal keeps its place: a later value for its byte waits
// behind the writes queued after it (and further values merge into that one), and switching
// the timetable off does not drop it with the timetable's lane.
TEST(WritePath, WaitingSignalStopKeepsItsPlaceAndOutlivesItsLane)
{
    BusWriteQueue q;
    BusWrite stop = deskWrite(1, 20, 0x00);
    stop.stopsSignal = true;
    ASSERT_EQ(q.append(stop), BusWriteQueue::Result::Queued);
    ASSERT_EQ(q.append(deskWrite(1, 30, 0x01)), BusWriteQueue::Result::Queued);
    q.append(deskWrite(1, 20, 0x04));
    EXPECT_EQ(addressesAndValues(q.snapshot()), (std::vector<std::pair<int, int>>{{20, 0x00}, {30, 0x01}, {20, 0x04}}));
    EXPECT_EQ(q.append(deskWrite(1, 20, 0x06)), BusWriteQueue::Result::Merged);
    EXPECT_EQ(addressesAndValues(q.snapshot()), (std::vector<std::pair<int, int>>{{20, 0x00}, {30, 0x01}, {20, 0x06}}));
    EXPECT_EQ(q.waitingValue(1, 20, -1), 0x06);

    BusWriteQueue timetable;
    BusWrite timetableStop = timetableWrite(1, 40, 0x00);
    timetableStop.stopsSignal = true;
    ASSERT_EQ(timetable.append(timetableStop), BusWriteQueue::Result::Queued);
    ASSERT_EQ(timetable.append(timetableWrite(1, 41, 0x01)), BusWriteQueue::Result::Queued);
    EXPECT_EQ(timetable.dropLane(BusWriteQueue::Lane::Timetable), 1u);
    EXPECT_EQ(addressesAndValues(timetable.snapshot()), (std::vector<std::pair<int, int>>{{40, 0x00}}));
}

// A route's proceed of a signal waits (behind it another byte); then the route goes and the
// signal's stop is queued. The stop is the newest decision for the signal's bits: the route's
// waiting write carries it too, so the station never gets the proceed after the stop was
// decided. The write's other bits stay as they were decided.
TEST(WritePath, AStopTakesItsBitsOutOfTheOlderWritesOfItsByte)
{
    BusWriteQueue q;
    BusWrite proceed = deskWrite(1, 20, 0x24);
    proceed.originTag = OriginRoute;
    proceed.route = 1;
    proceed.ownBits = 0x20;
    ASSERT_EQ(q.append(proceed), BusWriteQueue::Result::Queued);
    ASSERT_EQ(q.append(deskWrite(1, 30, 0x01)), BusWriteQueue::Result::Queued);
    BusWrite stop = deskWrite(1, 20, 0x04);
    stop.stopsSignal = true;
    stop.stopBits = 0x20;
    q.append(stop);
    for (const auto &[address, value] : addressesAndValues(q.snapshot()))
        if (address == 20)
            EXPECT_EQ(value, 0x04);
    EXPECT_EQ(q.waitingValue(1, 20, -1), 0x04);
}

// The layout is switched while a signal's stop waits. Kept, it carries only stops: a proceed of
// another signal it took over when it joined that signal's waiting write (decided for the old
// layout) is not sent; two stops joined into one both go out. (A set bit is a proceed here.)
TEST(WritePath, AStopKeptAtALayoutSwitchCarriesOnlyItsStops)
{
    struct Write {
        int value, before, stopBits;
    };
    const struct {
        const char *what;
        std::vector<Write> writes;
        int sent;
    } cases[] = {
        {"a stop joined a waiting proceed", {{0x05, 0x01, 0}, {0x04, 0x05, 0x01}}, 0x00},
        {"two stops joined", {{0x20, 0x21, 0x01}, {0x00, 0x20, 0x20}}, 0x00},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        BusWriteQueue q;
        for (const Write &w : c.writes) {
            BusWrite b = deskWrite(1, 20, w.value);
            b.valueBefore = w.before;
            b.stopsSignal = w.stopBits != 0;
            b.stopBits = w.stopBits;
            q.append(b);
        }
        ASSERT_EQ(q.append(deskWrite(1, 21, 0x08)), BusWriteQueue::Result::Queued);
        q.clearAllButStops();
        EXPECT_EQ(addressesAndValues(q.snapshot()), (std::vector<std::pair<int, int>>{{20, c.sent}}));
    }
}

// A value queued by the timetable behind a waiting stop of the desk for the same byte goes out
// after the stop, whichever lane has the turn: the station ends with the latest value.
TEST(WritePath, ALaterValueInAnotherLaneNeverOvertakesAWaitingStopOfItsByte)
{
    for (const bool timetableAfterStop : {true, false}) {
        SCOPED_TRACE(timetableAfterStop);
        BusWriteQueue q;
        // A desk write sent gives the timetable's lane the next turn.
        ASSERT_EQ(q.append(deskWrite(1, 50, 0x01)), BusWriteQueue::Result::Queued);
        BusWrite sent;
        ASSERT_TRUE(q.takeFront(sent));
        BusWrite stop = deskWrite(1, 21, 0x00);
        stop.stopsSignal = true;
        ASSERT_EQ(q.append(stop), BusWriteQueue::Result::Queued);
        ASSERT_EQ(q.append(deskWrite(1, 30, 0x01)), BusWriteQueue::Result::Queued);
        if (!timetableAfterStop)
            ASSERT_EQ(q.append(timetableWrite(1, 40, 0x01)), BusWriteQueue::Result::Queued);
        ASSERT_EQ(q.append(timetableWrite(1, 21, 0x02)), BusWriteQueue::Result::Queued);
        std::vector<int> byte21;
        while (q.takeFront(sent))
            if (sent.address == 21)
                byte21.push_back(sent.value);
        EXPECT_EQ(byte21, (std::vector<int>{0x00, 0x02}));
    }
}

// Every waiting stop keeps its place, the second one for a byte as the first: a further
// value waits behind the writes queued after the last stop.
TEST(WritePath, EveryWaitingSignalStopKeepsItsPlace)
{
    BusWriteQueue q;
    BusWrite firstStop = deskWrite(1, 20, 0x00);
    firstStop.stopsSignal = true;
    BusWrite secondStop = deskWrite(1, 20, 0x02);
    secondStop.stopsSignal = true;
    ASSERT_EQ(q.append(firstStop), BusWriteQueue::Result::Queued);
    ASSERT_EQ(q.append(deskWrite(1, 30, 0x01)), BusWriteQueue::Result::Queued);
    ASSERT_EQ(q.append(secondStop), BusWriteQueue::Result::Queued);
    ASSERT_EQ(q.append(deskWrite(1, 31, 0x01)), BusWriteQueue::Result::Queued);
    EXPECT_EQ(q.append(deskWrite(1, 20, 0x06)), BusWriteQueue::Result::Queued);
    EXPECT_EQ(addressesAndValues(q.snapshot()),
              (std::vector<std::pair<int, int>>{{20, 0x00}, {30, 0x01}, {20, 0x02}, {31, 0x01}, {20, 0x06}}));
    // A value after that merges into the last one, which stops nothing.
    EXPECT_EQ(q.append(deskWrite(1, 20, 0x07)), BusWriteQueue::Result::Merged);
    EXPECT_EQ(addressesAndValues(q.snapshot()),
              (std::vector<std::pair<int, int>>{{20, 0x00}, {30, 0x01}, {20, 0x02}, {31, 0x01}, {20, 0x07}}));
    EXPECT_EQ(q.waitingValue(1, 20, -1), 0x07);
    BusWrite sent;
    while (q.takeFront(sent)) {
    }
    EXPECT_EQ(q.waitingValue(1, 20, -1), -1);
}

// A stop that is the last write of its lane is not merged away by a later value that stops
// nothing: the value waits behind it, and the stop still goes out when its lane is dropped.
TEST(WritePath, AStopLastInItsLaneKeepsItsMarkWhenALaterValueComes)
{
    for (const bool timetableLane : {false, true}) {
        SCOPED_TRACE(timetableLane ? "timetable lane" : "desk lane");
        auto write = [&](int address, int value) {
            return timetableLane ? timetableWrite(1, address, value) : deskWrite(1, address, value);
        };
        BusWriteQueue q;
        BusWrite stop = write(20, 0x00);
        stop.stopsSignal = true;
        ASSERT_EQ(q.append(stop), BusWriteQueue::Result::Queued);
        EXPECT_EQ(q.append(write(20, 0x40)), BusWriteQueue::Result::Queued);
        EXPECT_EQ(addressesAndValues(q.snapshot()), (std::vector<std::pair<int, int>>{{20, 0x00}, {20, 0x40}}));
        EXPECT_EQ(q.waitingValue(1, 20, -1), 0x40);
        // A further value merges into the one that stops nothing; a later stop into a stop.
        EXPECT_EQ(q.append(write(20, 0x41)), BusWriteQueue::Result::Merged);
        EXPECT_EQ(addressesAndValues(q.snapshot()), (std::vector<std::pair<int, int>>{{20, 0x00}, {20, 0x41}}));
        if (timetableLane) {
            EXPECT_EQ(q.dropLane(BusWriteQueue::Lane::Timetable), 1u);
            EXPECT_EQ(addressesAndValues(q.snapshot()), (std::vector<std::pair<int, int>>{{20, 0x00}}));
        }
        BusWriteQueue stops;
        ASSERT_EQ(stops.append(stop), BusWriteQueue::Result::Queued);
        BusWrite laterStop = write(20, 0x02);
        laterStop.stopsSignal = true;
        EXPECT_EQ(stops.append(laterStop), BusWriteQueue::Result::Merged);
        EXPECT_EQ(addressesAndValues(stops.snapshot()), (std::vector<std::pair<int, int>>{{20, 0x02}}));
    }
}

// Writes of several requesters merged into one keep, bit by bit, who changed the bit from the
// byte the first found: the sending judges each turnout bit for its own requester. A later
// write that changes a bit again makes it its own; a write queued behind a waiting stop starts
// from the stop's value with no decisions but its own, whatever the write handed in carried.
TEST(WritePath, EachBitOfAMergedWriteKeepsTheRequesterThatChangedIt)
{
    auto write = [](int value, int before, const std::string &requester, int route, bool timetable) {
        BusWrite w = timetable ? timetableWrite(1, 20, value) : deskWrite(1, 20, value);
        w.echoLock = true;
        w.valueBefore = before;
        w.requester = requester;
        w.route = route;
        w.occupiedTurnoutBits = route ? 0x01 : 0x00;
        return w;
    };
    struct Expected {
        int mask;
        const char *requester;   // nullptr: the write's own
        int route;
    };
    auto check = [](const BusWrite &w, std::initializer_list<Expected> bits) {
        for (const Expected &e : bits) {
            SCOPED_TRACE(e.mask);
            const BusWrite::EarlierDecision *d = w.decisionOf(e.mask);
            ASSERT_EQ(d != nullptr, e.requester != nullptr);
            if (d) {
                EXPECT_EQ(d->requester, e.requester);
                EXPECT_EQ(d->route, e.route);
                EXPECT_EQ(d->occupiedTurnoutBits, e.route ? 0x01 : 0x00);
            }
        }
    };

    BusWriteQueue q;
    ASSERT_EQ(q.append(deskWrite(1, 30, 0x01)), BusWriteQueue::Result::Queued);
    ASSERT_EQ(q.append(write(0x01, 0x00, "BR01", 4, false)), BusWriteQueue::Result::Queued);
    // The operator's bit 1, from the timetable's lane: the merged write moves there.
    ASSERT_EQ(q.append(write(0x03, 0x01, "", 0, true)), BusWriteQueue::Result::Merged);
    std::vector<BusWrite> waiting = q.snapshot();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[1].valueBefore, 0x00);
    EXPECT_EQ(waiting[1].requester, "");
    check(waiting[1], {{0x01, "BR01", 4}, {0x02, nullptr, 0}});
    // V200's write takes bit 0 back and sets bit 2; bit 1 stays the operator's.
    ASSERT_EQ(q.append(write(0x06, 0x03, "V200", 0, false)), BusWriteQueue::Result::Merged);
    waiting = q.snapshot();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[1].value, 0x06);
    EXPECT_EQ(waiting[1].requester, "V200");
    check(waiting[1], {{0x01, nullptr, 0}, {0x02, "", 0}, {0x04, nullptr, 0}});
    // A further write of BR01's route: bit 1 is still the operator's, bit 2 V200's.
    ASSERT_EQ(q.append(write(0x07, 0x06, "BR01", 4, false)), BusWriteQueue::Result::Merged);
    waiting = q.snapshot();
    check(waiting.back(), {{0x01, nullptr, 0}, {0x02, "", 0}, {0x04, "V200", 0}});

    BusWriteQueue stops;
    BusWrite stop = write(0x00, 0x10, "", 0, false);
    stop.stopsSignal = true;
    ASSERT_EQ(stops.append(stop), BusWriteQueue::Result::Queued);
    BusWrite behind = write(0x01, 0x10, "BR01", 4, false);
    behind.earlier.push_back({0x01, "V200", 0, 0});
    ASSERT_EQ(stops.append(behind), BusWriteQueue::Result::Queued);
    waiting = stops.snapshot();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[1].valueBefore, 0x00);
    check(waiting[1], {{0x01, nullptr, 0}});
}

// A route's writes go in the desk's lane, whatever its sequence field holds (an SX-bit
// element puts the route's number there).
TEST(WritePath, RouteWritesGoInTheDeskLane)
{
    BusWrite sxBit{1, 33, 0x04, OriginRoute, 5};
    EXPECT_EQ(BusWriteQueue::laneOf(sxBit), BusWriteQueue::Lane::Desk);
    sxBit.source = kWriteSourceTimetable;
    EXPECT_EQ(BusWriteQueue::laneOf(sxBit), BusWriteQueue::Lane::Desk);
    EXPECT_EQ(BusWriteQueue::laneOf(timetableWrite(1, 33, 0x04)), BusWriteQueue::Lane::Timetable);
}

// A route's element keeps its place when a later value of its byte comes from another lane or
// behind other writes (the timetable's byte write, a write merged into the route's one): moved
// to the end it would reach the station after the route's later writes (its signal).
TEST(WritePath, ARoutesElementKeepsItsPlaceBeforeTheRoutesLaterWrites)
{
    struct Case {
        const char *name;
        bool laterFromTimetable; // else a desk write after the route's signal write
        bool mergedFirst;        // a desk write merged into the route's element in its place first
    };
    for (const Case &c : {Case{"timetable", true, false}, Case{"desk", false, false}, Case{"merged, then timetable", true, true}}) {
        SCOPED_TRACE(c.name);
        BusWriteQueue q;
        BusWrite element{1, 21, 0x80, OriginRoute};
        element.route = 1;
        ASSERT_EQ(q.append(element), BusWriteQueue::Result::Queued);
        if (c.mergedFirst)
            ASSERT_EQ(q.append(deskWrite(1, 21, 0x81)), BusWriteQueue::Result::Merged);
        BusWrite signal{1, 20, 0x20, OriginRoute};
        signal.route = 1;
        ASSERT_EQ(q.append(signal), BusWriteQueue::Result::Queued);
        const int later = c.mergedFirst ? 0x83 : 0x82;
        q.append(c.laterFromTimetable ? timetableWrite(1, 21, later) : deskWrite(1, 21, later));
        const SentOrder sent = sendAll(q);
        EXPECT_EQ(sent.elementByteWhenSignal & 0x80, 0x80);
        EXPECT_EQ(sent.elementByte, later);
    }
}

// A route's signal write that merges into a waiting write already holding its proceed (a
// click's) changes no bit itself; it stays the route's write when later values of its byte
// merge in, so a timetable write of the byte cannot carry the proceed out before the route's
// earlier element.
TEST(WritePath, ARoutesSignalWriteMergedIntoAnEqualValueStaysTheRoutesAfterLaterMerges)
{
    BusWriteQueue q;
    ASSERT_EQ(q.append(deskWrite(1, 30, 1)), BusWriteQueue::Result::Queued);
    BusWrite element{1, 21, 0x80, OriginRoute};
    element.route = 1;
    ASSERT_EQ(q.append(element), BusWriteQueue::Result::Queued);
    ASSERT_EQ(q.append(deskWrite(1, 20, 0x20)), BusWriteQueue::Result::Queued);
    BusWrite signal{1, 20, 0x20, OriginRoute};
    signal.route = 1;
    signal.ownBits = 0x60;
    ASSERT_EQ(q.append(signal), BusWriteQueue::Result::Merged);
    ASSERT_EQ(q.append(deskWrite(1, 20, 0x21)), BusWriteQueue::Result::Merged);
    q.append(timetableWrite(1, 20, 0x23));
    EXPECT_EQ(sendAll(q).elementByteWhenSignal, 0x80);
}

// A route's SX-bit element whose bit a waiting write of the byte set already (the timetable's
// byte write, still waiting in its lane) changes no bit itself: it stays the route's element
// when later values of its byte merge in, so neither carries the byte out after the route's
// signal.
TEST(WritePath, ARoutesElementWhoseBitAWaitingWriteSetKeepsItsPlace)
{
    for (const int ownBits : {0x80, 0}) {
        SCOPED_TRACE(ownBits ? "the element names its bit" : "the element names no bit");
        BusWriteQueue q;
        ASSERT_EQ(q.append(timetableWrite(1, 21, 0xA0)), BusWriteQueue::Result::Queued);
        BusWrite element{1, 21, 0xA0, OriginRoute};
        element.route = 1;
        element.ownBits = ownBits;
        ASSERT_EQ(q.append(element), BusWriteQueue::Result::Merged);
        ASSERT_EQ(q.append(deskWrite(1, 21, 0xA1)), BusWriteQueue::Result::Merged);
        BusWrite signal{1, 20, 0x20, OriginRoute};
        signal.route = 1;
        ASSERT_EQ(q.append(signal), BusWriteQueue::Result::Queued);
        q.append(deskWrite(1, 21, 0x81));
        q.append(timetableWrite(1, 21, 0x83));
        const SentOrder sent = sendAll(q);
        EXPECT_EQ(sent.elementByteWhenSignal & 0x80, 0x80);
        EXPECT_EQ(sent.elementByte, 0x83);
    }
}

// A write of a byte that went out changed at its sending (a throw refused) leaves the station
// holding the sent bits: each later waiting write counts from them, so one that sets the bit
// the station already shows is no throw of its own (judged at its sending as one, it would be
// refused back to the decided position and move the turnout it was to leave).
TEST(WritePath, ACorrectionAtSendingIsWhatTheLaterWritesOfTheByteCountFrom)
{
    BusWriteQueue q;
    BusWrite throwIt = deskWrite(1, 12, 0x88);
    throwIt.queuedOver(0x89, 0);
    ASSERT_EQ(q.append(throwIt), BusWriteQueue::Result::Queued);
    BusWrite sent;
    ASSERT_TRUE(q.takeFront(sent));
    // Decided over the throw: sets bit 1 again.
    BusWrite back = timetableWrite(1, 12, 0x89);
    back.queuedOver(0x88, 0);
    ASSERT_EQ(q.append(back), BusWriteQueue::Result::Queued);
    // The throw went out refused: bit 1 stays 1 at the station.
    q.followSentCorrection(1, 12, 0x01, 0x88, 0x89);
    std::vector<std::pair<int, int>> byte12; // value, the byte before it
    while (q.takeFront(sent))
        if (sent.address == 12)
            byte12.emplace_back(sent.value, sent.valueBefore);
    EXPECT_EQ(byte12, (std::vector<std::pair<int, int>>{{0x89, 0x89}}));
}

// A write left to the sending for its evaluation, merged, is evaluated from the byte the
// first one replaced, so the objects see the whole change.
TEST(WritePath, MergedWriteIsEvaluatedFromTheByteTheFirstReplaced)
{
    LinkRig rig;
    rig.mapLine(2, 2, kRowStandard);
    rig.link.OpenAllSerialPorts();
    buslink::BusLinkTestAccess::image(rig.link).set(2, 40, 0x01);
    for (int v : {0x03, 0x07, 0x0F}) {
        BusWrite w{2, 40, v, 3};
        w.evaluateWhenSent = true;
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, w));
    }
    EXPECT_EQ(rig.link.writeQueue().size(), 1u);
    rig.peer(2).take();
    rig.link.SendQueuedBusWrite();
    EXPECT_EQ(rig.evaluator.changes, (std::vector<Change>{{2, 40, 0x01, 0x0F}}));
    EXPECT_EQ(rig.peer(2).take(), (std::vector<uint8_t>{0x80 + 40, 0x0F}));
}

// A signal's stop keeps its place, so an older write of a byte may go out while a newer one of
// the same byte waits behind it. The image and the objects follow the newer value already:
// the older one, on the bus until the newer follows, is not evaluated backwards and does not
// take the image back (a partner or an automatic signal switched meanwhile would build its
// byte on the older value and undo the newer one's stop).
TEST(WritePath, OlderWriteSentWhileANewerOfItsByteWaitsTakesNothingBack)
{
    LinkRig rig;
    rig.mapLine(2, 2, kRowStandard);
    rig.link.OpenAllSerialPorts();
    BusWrite stop = deskWrite(2, 40, 0x01);
    stop.stopsSignal = true;
    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, stop));
    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(2, 41, 0x01)));
    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(2, 40, 0x03)));
    ASSERT_EQ(addressesAndValues(rig.link.writeQueue().snapshot()),
              (std::vector<std::pair<int, int>>{{40, 0x01}, {41, 0x01}, {40, 0x03}}));
    rig.peer(2).take();
    for (int sent = 0; sent < 3; ++sent) {
        SCOPED_TRACE(sent);
        rig.link.SendQueuedBusWrite();
        EXPECT_EQ(rig.link.image().get(2, 40), 0x03);
    }
    EXPECT_EQ(rig.peer(2).take(), (std::vector<uint8_t>{0x80 + 40, 0x01, 0x80 + 41, 0x01, 0x80 + 40, 0x03}));
    for (const Change &c : rig.evaluator.changes)
        EXPECT_EQ(c.oldValue, c.newValue) << "address " << c.address << " evaluated from " << c.oldValue << " to "
                                          << c.newValue;
}

// A full lane refuses: nothing changes for the refused write, one log line for the run of
// refusals, and the count is logged when a write is taken again.
TEST(WritePath, FullLaneRefusesWithOneLogLineAndNeverGrows)
{
    LinkRig rig;
    rig.reporter.texts = &shippedDeskTexts();
    rig.mapLine(2, 2, kRowStandard);
    rig.mapLine(3, 2, kRowStandard, 1);
    rig.link.OpenAllSerialPorts();
    size_t taken = 0;
    for (int line = 2; line <= 3; ++line)
        for (int a = 0; a < 127; ++a)
            taken += BusLinkTestAccess::queueWrite(rig.link, deskWrite(line, a, 1)) ? 1 : 0;
    ASSERT_EQ(taken, 254u);
    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(4, 0, 1)));
    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(4, 1, 1)));
    rig.reporter.logLines.clear();
    EXPECT_FALSE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(4, 2, 9)));
    EXPECT_FALSE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(4, 3, 9)));
    EXPECT_EQ(rig.link.image().get(4, 2), 0);
    EXPECT_FALSE(rig.link.lineLocks().held(4, 2, rig.clock.nowMs()));
    EXPECT_EQ(rig.link.writeQueue().size(), BusWriteQueue::kLaneCapacity);
    ASSERT_EQ(rig.reporter.logLines.size(), 1u);
    EXPECT_NE(rig.reporter.logLines[0].find("Bus 4 Adr 2"), std::string::npos) << rig.reporter.logLines[0];
    // A byte already waiting still takes a new value, and the other lanes are not full.
    EXPECT_TRUE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(2, 5, 3)));
    EXPECT_TRUE(BusLinkTestAccess::queueWrite(rig.link, timetableWrite(4, 2, 9)));
    ASSERT_EQ(rig.reporter.logLines.size(), 2u);
    EXPECT_NE(rig.reporter.logLines[1].find("2 Schreibauftr"), std::string::npos) << rig.reporter.logLines[1];
    // A write that takes a signal to stop is never refused by the full lane.
    BusWrite stop = deskWrite(4, 20, 0);
    stop.stopsSignal = true;
    EXPECT_TRUE(BusLinkTestAccess::queueWrite(rig.link, stop));
    EXPECT_FALSE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(4, 21, 9)));
}

// The station power goes out after the very next frame, before a long queue of writes and
// before the loco commands waiting for the station.
TEST(WritePath, StopJumpsTheQueueOnTheCommandStation)
{
    StationRig rig;
    for (int a = 0; a < 100; ++a) {
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(a % 2, a / 2, 1)));
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, timetableWrite(a % 2, 50 + a / 2, 1)));
    }
    OrbaCommandEntry speed;
    speed.code = 3;
    speed.slot = 2;
    speed.value = 20;
    rig.link.queueOrbaCommand(speed);
    rig.link.SwitchStationPower(false, BusLink::PowerRequest::Off);
    rig.station.commands.clear();
    rig.cycle();
    ASSERT_FALSE(rig.station.commands.empty());
    EXPECT_EQ(rig.station.commands[0], (std::vector<uint8_t>{0, 0x80 + 127, 0}));
}

// Only the stop goes ahead: power on takes its place in its sender's order (a loco's stop
// queued before it reaches the station first), from the desk, the timetable and a network
// client alike, through the station and a PC interface. A stop takes back a power on still
// waiting, and a power on given after a stop follows it.
TEST(WritePath, PowerOnKeepsItsPlaceInItsSendersOrder)
{
    struct Sender {
        const char *name;
        int source;
    };
    for (const Sender sender : {Sender{"desk", 0}, Sender{"timetable", kWriteSourceTimetable},
                                Sender{"network client", kWriteSourceNetwork + 7}}) {
        for (const bool station : {true, false}) {
            SCOPED_TRACE(std::string(sender.name) + (station ? " on the station" : " on a PC interface"));
            std::unique_ptr<StationRig> stationRig;
            std::unique_ptr<LinkRig> interfaceRig;
            LinkRig *rig = nullptr;
            std::vector<std::vector<int>> sent;   // (line, address, value) as the bus takes them
            std::function<void()> cycle;
            if (station) {
                stationRig = std::make_unique<StationRig>();
                StationRig *sr = stationRig.get();
                rig = sr;
                cycle = [sr, &sent] {
                    sr->station.commands.clear();
                    sr->cycle();
                    for (const auto &w : stationWrites(sr->station))
                        sent.push_back(w);
                };
            } else {
                interfaceRig = std::make_unique<LinkRig>();
                rig = interfaceRig.get();
                rig->mapLine(0, 2, kRowStandard);
                rig->mapLine(1, 3, kRowStandard);
                rig->link.OpenAllSerialPorts();
                rig->peer(2).take();
                rig->peer(3).take();
                LinkRig *lr = rig;
                cycle = [lr, &sent] {
                    lr->link.SendQueuedBusWrite();
                    for (int port : {2, 3}) {
                        const std::vector<uint8_t> bytes = lr->peer(port).take();
                        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
                            sent.push_back({port - 2, bytes[i] - 0x80, bytes[i + 1]});
                    }
                };
            }
            auto sendAll = [&] {
                for (int n = 0; n < 400 && !rig->link.writeQueue().empty(); ++n)
                    cycle();
                ASSERT_TRUE(rig->link.writeQueue().empty());
            };
            const std::vector<int> powerOn{0, 127, 0x80}, powerOff{0, 127, 0};
            auto at = [&](const std::vector<int> &w) { return std::find(sent.begin(), sent.end(), w) - sent.begin(); };
            {
                const WriteSourceScope scope(sender.source);
                for (int a = 1; a <= 40; ++a)
                    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig->link, BusWrite{1, a, 0x11, 0}));
                ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig->link, BusWrite{0, 37, 0, OriginLocoByte}));   // loco 37 stops
                rig->link.SwitchStationPower(false, BusLink::PowerRequest::On);
            }
            sendAll();
            ASSERT_LT(at({0, 37, 0}), std::ptrdiff_t(sent.size()));
            ASSERT_LT(at(powerOn), std::ptrdiff_t(sent.size()));
            EXPECT_LT(at({0, 37, 0}), at(powerOn)) << "the power went on before the loco's stop";
            EXPECT_LT(at({1, 40, 0x11}), at(powerOn));

            // A power on still waiting behind its sender's writes is taken back by a stop.
            sent.clear();
            {
                const WriteSourceScope scope(sender.source);
                for (int a = 1; a <= 40; ++a)
                    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig->link, BusWrite{1, a, 0x22, 0}));
                rig->link.SwitchStationPower(false, BusLink::PowerRequest::On);
            }
            rig->link.SwitchStationPower(false, BusLink::PowerRequest::Off);
            cycle();
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.front(), powerOff);
            sendAll();
            EXPECT_EQ(std::count(sent.begin(), sent.end(), powerOn), 0) << "a stop was undone";
            EXPECT_EQ(rig->link.image().get(0, 127), 0);

            // A power on given after a stop that still waits follows it, in its own place.
            sent.clear();
            {
                const WriteSourceScope scope(sender.source);
                for (int a = 1; a <= 10; ++a)
                    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig->link, BusWrite{1, a, 0x33, 0}));
            }
            rig->link.SwitchStationPower(false, BusLink::PowerRequest::Off);
            {
                const WriteSourceScope scope(sender.source);
                rig->link.SwitchStationPower(false, BusLink::PowerRequest::On);
            }
            sendAll();
            EXPECT_EQ(at(powerOff), 0);
            EXPECT_LT(at({1, 10, 0x33}), at(powerOn));
            EXPECT_EQ(rig->link.image().get(0, 127), 0x80);
        }
    }
}

// On the command station a loco's stop may be a slot command: power on waits for the loco
// commands queued before it, also where it is a bus write's turn after the frame; a command
// queued after it waits its turn.
TEST(WritePath, PowerOnWaitsForTheLocoCommandsQueuedBeforeIt)
{
    StationRig rig;
    auto speed = [](int slot, int value) {
        OrbaCommandEntry e;
        e.code = 3;
        e.slot = uint8_t(slot);
        e.value = uint8_t(value);
        return e;
    };
    rig.link.queueOrbaCommand(speed(1, 10));
    rig.cycle();   // a command went last: a bus write has the next turn
    rig.link.queueOrbaCommand(speed(2, 0));   // the loco in slot 2 stops
    rig.link.SwitchStationPower(false, BusLink::PowerRequest::On);
    rig.link.queueOrbaCommand(speed(3, 20));
    rig.station.commands.clear();
    for (int frame = 0; frame < 6; ++frame)
        rig.cycle();
    const auto &sent = rig.station.commands;
    const auto stop = std::find(sent.begin(), sent.end(), std::vector<uint8_t>{0x79, 3, 2, 0, 0});
    const auto on = std::find(sent.begin(), sent.end(), std::vector<uint8_t>{0, 0x80 + 127, 0x80});
    ASSERT_NE(stop, sent.end());
    ASSERT_NE(on, sent.end());
    EXPECT_LT(stop, on) << "the power went on before the loco's stop";
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::vector<uint8_t>{0x79, 3, 3, 20, 20}), sent.end());
}

// Through a PC interface the power write is the next write sent, whatever waits.
TEST(WritePath, StopJumpsTheQueueOnAPcInterface)
{
    for (int row : {kRowStandard, kRowMc2004, kRowSlx852, kRowTesmar3}) {
        SCOPED_TRACE(row);
        LinkRig rig;
        rig.mapLine(0, 2, row);
        rig.link.OpenAllSerialPorts();
        for (int a = 0; a < 100; ++a)
            ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(0, a, 1)));
        rig.link.SwitchStationPower(false, BusLink::PowerRequest::Off);
        rig.peer(2).take();
        rig.link.SendQueuedBusWrite();
        const std::vector<uint8_t> sent = rig.peer(2).take();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(std::vector<uint8_t>(sent.end() - 2, sent.end()), (std::vector<uint8_t>{0x80 + 127, 0}));
    }
}

// A click of the desk waits for no flood: the desk, the timetable and the network clients
// take turns, so it reaches the station within three frames.
TEST(WritePath, DeskClickGoesOutWithinThreeFramesOfAFlood)
{
    StationRig rig;
    for (int a = 0; a < 100; ++a) {
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, timetableWrite(a % 2, a / 2, a)));
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, networkWrite(a % 2, 50 + a / 2, a)));
    }
    rig.cycle();   // the flood has started
    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(1, 100, 0x04)));
    rig.station.commands.clear();
    for (int frame = 0; frame < 3; ++frame)
        rig.cycle();
    const auto writes = stationWrites(rig.station);
    EXPECT_NE(std::find(writes.begin(), writes.end(), std::vector<int>{1, 100, 0x04}), writes.end());
    // Within one lane the order is kept.
    std::vector<int> timetableAddresses;
    for (int frame = 0; frame < 40; ++frame)
        rig.cycle();
    for (const auto &w : stationWrites(rig.station))
        if (w[0] == 0 && w[1] < 50)
            timetableAddresses.push_back(w[1]);
    EXPECT_TRUE(std::is_sorted(timetableAddresses.begin(), timetableAddresses.end()));
    EXPECT_GE(timetableAddresses.size(), 5u);
}

// A write that waits longer than the echo lock keeps its byte locked: the station's older
// reading does not switch the turnout back on the desk. The lock runs from the sending.
TEST(WritePath, EchoLockCountsFromTheSending)
{
    StationRig rig;
    rig.station.clock = &rig.clock;
    for (int a = 0; a < 60; ++a)
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(1, a, 1)));
    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(1, 70, 0x02)));
    rig.station.sx[113 + 80] = 0x01;   // an occupancy above the waiting byte
    rig.evaluator.changes.clear();
    for (int frame = 0; frame < 30; ++frame)
        rig.cycle();   // 20 ms a frame: 600 ms, far past the 200 ms of the lock
    EXPECT_EQ(rig.link.image().get(1, 70), 0x02);
    for (const Change &c : rig.evaluator.changes)
        EXPECT_FALSE(c.line == 1 && c.address == 70) << "the waiting write was taken back";
    // The bytes above a waiting or just sent write are still taken, frame by frame.
    EXPECT_NE(std::find(rig.evaluator.changes.begin(), rig.evaluator.changes.end(), Change{1, 80, 0, 1}),
              rig.evaluator.changes.end());
    EXPECT_TRUE(rig.link.lineLocks().held(1, 70, rig.clock.nowMs()));
    for (int frame = 0; frame < 40; ++frame)
        rig.cycle();
    EXPECT_FALSE(rig.link.lineLocks().queued(1, 70));
    EXPECT_EQ(rig.station.sx[113 + 70], 0x02);
}

// Loco commands: a value command to a slot whose last waiting command is of its kind takes
// its place; different commands to one slot keep their order.
TEST(WritePath, LocoCommandsToOneSlotMergeAndKeepTheirOrder)
{
    StationRig rig;
    auto command = [](int code, int slot, int value) {
        OrbaCommandEntry e;
        e.code = uint8_t(code);
        e.slot = uint8_t(slot);
        e.value = uint8_t(value);
        return e;
    };
    rig.link.queueOrbaCommand(command(3, 2, 10));
    rig.link.queueOrbaCommand(command(3, 4, 11));
    rig.link.queueOrbaCommand(command(3, 2, 20));
    rig.link.queueOrbaCommand(command(4, 2, 1));
    rig.link.queueOrbaCommand(command(3, 2, 30));
    rig.link.queueOrbaCommand(command(3, 2, 40));
    std::vector<std::vector<int>> waiting;
    for (const OrbaCommandEntry &e : rig.link.orbaCommands())
        waiting.push_back({e.code, e.slot, e.value});
    EXPECT_EQ(waiting, (std::vector<std::vector<int>>{{3, 2, 20}, {3, 4, 11}, {4, 2, 1}, {3, 2, 40}}));
}

// A timetable that keeps the loco commands coming holds back no bus write: commands and
// writes take turns after the frames.
TEST(WritePath, LocoCommandsAndBusWritesTakeTurns)
{
    StationRig rig;
    for (int slot = 0; slot < 32; ++slot) {
        OrbaCommandEntry e;
        e.code = 3;
        e.slot = uint8_t(slot);
        e.value = 5;
        rig.link.queueOrbaCommand(e);
    }
    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, deskWrite(1, 20, 0x08)));
    rig.station.commands.clear();
    rig.cycle();
    rig.cycle();
    EXPECT_EQ(stationWrites(rig.station), (std::vector<std::vector<int>>{{1, 20, 0x08}}));
}
