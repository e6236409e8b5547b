// A write is done when the bus shows it: a signal's stop or a turnout's throw that the far
// side lost is sent again until the bus shows it, and the records never take the old byte
// meanwhile; a stop that never arrives is logged and the signals stay at stop; another
// controller's change after the write arrived is taken as before. On every kind of port that
// carries signals: the command station's frames, a polled PC interface and a pushing one.
#include "FakeStation.h"
#include "RouteTestRig.h"

#include "diagram/SignalBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace buslink;
using namespace buslink::test;

namespace {

enum class Kind { Station, Polled, Pushing };

const char *kindName(Kind k)
{
    return k == Kind::Station ? "station" : k == Kind::Polled ? "polled interface" : "pushing interface";
}

constexpr int kSignalAddress = 20;
constexpr int kTurnoutAddress = 12;
constexpr int kBlockAddress = 14;
// Signal 2's block where it guards one: on its signal's page, read just before the signal.
constexpr int kGuardedBlockAddress = 19;
constexpr int kSignal2Bit = 0b00001000;
// Signal 1 (two bits, 1:20 bits 1-2) at HP1 and signal 2 (one bit, 1:20 bit 4) at proceed.
constexpr int kBothProceed = 0b00001001;
constexpr int kSignalBits = 0b00001011;

// Bus line 1 of a small layout (two signals on one byte, a turnout) on a port of the kind,
// whose far side loses the writes `drop` says.
struct LossRig : RouteRig {
    const Kind kind;
    FakeStation station;
    std::array<uint8_t, 128> pushingBus{};
    int dropAddress = -1;
    int drop = 0;   // writes to dropAddress still to lose; -1 every one
    std::map<int, std::vector<int>> received;   // address -> values the far side got, lost ones too
    std::map<int, std::vector<int>> taken;      // address -> values the far side took, in order

    // guarded: signal 2 guards block 2, and the automatic signals are on.
    explicit LossRig(Kind k, bool guarded = false) : RouteRig(false), kind(k)
    {
        Fixture f;
        f.signal(1, 3, 1, kSignalAddress, 1, "A");
        f.signal(2, 1, 1, kSignalAddress, 4, "B");
        if (guarded) {
            f.block(2, 1, kGuardedBlockAddress, 1, "B2");
            f.layout.signals[2].block = 2;
            settings.autoSignals = true;
            switchSettings.autoSignals = true;
        }
        // W1 lies in block 1; W2, on W1's byte, in no block.
        f.block(1, 1, kBlockAddress, 1, "B1");
        f.turnout(1, 1, kTurnoutAddress, 1, "W1").block = 1;
        f.turnout(2, 1, kTurnoutAddress, 2, "W2");
        load(f.layout);
        auto loses = [this](int address, int value) {
            received[address].push_back(value);
            if (address != dropAddress || drop == 0) {
                taken[address].push_back(value);
                return false;
            }
            if (drop > 0)
                --drop;
            return true;
        };
        switch (kind) {
        case Kind::Station:
            link.busLine(0) = BusLineEntry{1, 1, 0};
            link.busLine(1) = BusLineEntry{1, 1, 1};
            link.comPortInfo(1).row = int8_t(kRowStation);
            station.fate = [loses](int b, int a, int v) { return b == 1 && loses(a, v) ? -1 : 0; };
            station.attach(*peers["/fake/com1"]);
            break;
        case Kind::Polled:   // the harness's bus line 1 on COM 2
            bus.drops = [loses](int line, int a, int v) { return line == 1 && loses(a, v); };
            break;
        case Kind::Pushing:
            link.comPortInfo(2).row = int8_t(kRowMc2004);
            peers["/fake/com2"]->onWrite = [this, loses](FakePeer &, const std::vector<uint8_t> &b) {
                if (b.size() == 3 && b[0] == 0xF0 && b[1] >= 0x80 && !loses(b[1] - 0x80, b[2]))
                    pushingBus[size_t(b[1] - 0x80)] = b[2];
            };
            break;
        }
        link.OpenAllSerialPorts();
        passes(40);
    }
    int farByte(int address) const
    {
        return kind == Kind::Station ? station.sx[size_t(113 + address)]
            : kind == Kind::Polled   ? bus.bytes[1][size_t(address)]
                                     : pushingBus[size_t(address)];
    }
    // Another controller writes the byte at the far side (a pushing interface reports it).
    void otherController(int address, int value)
    {
        if (kind == Kind::Station)
            station.sx[size_t(113 + address)] = uint8_t(value);
        else if (kind == Kind::Polled)
            bus.bytes[1][size_t(address)] = uint8_t(value);
        else
            report(address, value, true);
    }
    // A pushing interface reports the byte; taken: its bus holds it now.
    void report(int address, int value, bool taken)
    {
        if (taken)
            pushingBus[size_t(address)] = uint8_t(value);
        peers["/fake/com2"]->say({0x80, uint8_t(address), uint8_t(value)});
    }
    // Worker passes 10 ms apart; after each, check() (false ends them). False when it did.
    template <typename Check> bool passes(int n, Check check)
    {
        for (int i = 0; i < n; ++i) {
            link.PollSerialPorts();
            cycle();
            tick(10);
            if (!check())
                return false;
        }
        return true;
    }
    void passes(int n) { passes(n, [] { return true; }); }
    bool proceed(int n) const
    {
        const diagram::Signal &s = layout.signals[size_t(n)];
        return diagram::signalShowsProceed(s.type, s.inverted != 0, s.aspect);
    }
    // Both signals at proceed, as another controller put them, in the records too.
    void bothAtProceed()
    {
        otherController(kSignalAddress, kBothProceed);
        passes(40);
        ASSERT_TRUE(proceed(1) && proceed(2)) << "the records did not take the proceed";
    }
    void stopBoth()
    {
        outputs.signals.HandleSignalClick(1, 0, false, false);
        outputs.signals.HandleSignalClick(2, 0, false, false);
        ASSERT_FALSE(proceed(1) || proceed(2));
    }
    int lossLines() const
    {
        return int(std::count_if(reporter.logLines.begin(), reporter.logLines.end(),
                                 [](const std::string &l) { return l.rfind("T1460", 0) == 0; }));
    }
};

struct LossCase {
    Kind kind;
    int lost;   // stops the far side loses: 1 once, -1 every one
};

} // namespace

// The stop of two signals on one byte is lost once, or every time. Sent again, it arrives and
// the records show stop throughout; never arriving, the records stay at stop, the stop went
// out with five more tries, and one line tells of the loss.
TEST(WriteShown, ALostStopIsSentAgainAndNeverTakenAsProceed)
{
    for (const LossCase c : {LossCase{Kind::Station, 1}, LossCase{Kind::Polled, 1}, LossCase{Kind::Station, -1},
                             LossCase{Kind::Polled, -1}}) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + (c.lost < 0 ? ", every stop lost" : ", one stop lost"));
        LossRig rig(c.kind);
        rig.bothAtProceed();
        rig.dropAddress = kSignalAddress;
        rig.drop = c.lost;
        rig.received.clear();
        rig.stopBoth();
        auto atStop = [&] { return !rig.proceed(1) && !rig.proceed(2); };
        EXPECT_TRUE(rig.passes(400, atStop)) << "a record took the bus's proceed";
        const std::vector<int> &stops = rig.received[kSignalAddress];
        ASSERT_FALSE(stops.empty());
        for (const int v : stops)
            EXPECT_EQ(v & kSignalBits, 0) << "a write that was no stop: " << v;
        if (c.lost > 0) {
            EXPECT_EQ(rig.farByte(kSignalAddress) & kSignalBits, 0) << "the stop did not arrive";
            EXPECT_GE(stops.size(), 2u);
            EXPECT_EQ(rig.lossLines(), 0);
        } else {
            EXPECT_EQ(rig.farByte(kSignalAddress), kBothProceed);
            EXPECT_EQ(stops.size(), 6u) << "the stop and five more tries";
            EXPECT_EQ(rig.lossLines(), 1);
        }
    }
}

// A pushing interface never echoes the desk's write: a report of the byte's old proceed that
// crosses the stop (or undoes it) within its lock is not taken, and the stop goes again.
TEST(WriteShown, APushingInterfacesReportAgainstAStopSendsItAgain)
{
    LossRig rig(Kind::Pushing);
    rig.bothAtProceed();
    rig.received.clear();
    rig.stopBoth();
    auto atStop = [&] { return !rig.proceed(1) && !rig.proceed(2); };
    ASSERT_TRUE(rig.passes(2, atStop));
    ASSERT_EQ(rig.received[kSignalAddress].size(), 1u);
    rig.report(kSignalAddress, kBothProceed, false);
    EXPECT_TRUE(rig.passes(40, atStop)) << "a record took the crossing report's proceed";
    EXPECT_EQ(rig.received[kSignalAddress].size(), 2u);
    EXPECT_EQ(rig.farByte(kSignalAddress) & kSignalBits, 0);
}

// Once the stop arrived, another controller's proceed is taken as before.
TEST(WriteShown, AnotherControllersChangeAfterTheStopArrivedIsTaken)
{
    for (const Kind kind : {Kind::Station, Kind::Polled, Kind::Pushing}) {
        SCOPED_TRACE(kindName(kind));
        LossRig rig(kind);
        rig.bothAtProceed();
        rig.stopBoth();
        rig.passes(40);
        ASSERT_EQ(rig.farByte(kSignalAddress) & kSignalBits, 0);
        rig.otherController(kSignalAddress, kBothProceed);
        EXPECT_FALSE(rig.passes(40, [&] { return !(rig.proceed(1) && rig.proceed(2)); }))
            << "the other controller's proceed was not taken";
        EXPECT_EQ(rig.received[kSignalAddress].size(), 1u) << "the stop went again over the other controller";
    }
}

// Signal 2 at proceed; the far side loses the operator's stop, and the operator clears the
// signal again before the bus could show the loss: once the stop went out, or while it still
// waits. The far side shows the stop before the new proceed, which arrives all the same.
// Otherwise the proceed goes out over the lost stop and the station never shows the stop (a
// route's proceed would run on into the next one).
TEST(WriteShown, AStopTheFarSideLostIsShownBeforeTheNextProceed)
{
    for (const Kind kind : {Kind::Station, Kind::Polled})
        for (const bool stopSent : {true, false}) {
            SCOPED_TRACE(std::string(kindName(kind)) + (stopSent ? ", cleared once the stop went out"
                                                                 : ", cleared while the stop waits"));
            LossRig rig(kind);
            rig.outputs.signals.HandleSignalClick(2, 1, false, false);
            rig.passes(40);
            ASSERT_EQ(rig.farByte(kSignalAddress) & kSignal2Bit, kSignal2Bit);
            rig.dropAddress = kSignalAddress;
            rig.drop = 1;
            rig.received.clear();
            rig.taken.clear();
            rig.outputs.signals.HandleSignalClick(2, 0, false, false);
            ASSERT_FALSE(rig.proceed(2));
            if (stopSent)
                ASSERT_FALSE(rig.passes(5, [&] { return rig.received[kSignalAddress].empty(); })) << "the stop went out";
            rig.outputs.signals.HandleSignalClick(2, 1, false, false);
            ASSERT_TRUE(rig.proceed(2));
            rig.passes(100);
            const std::vector<int> &taken = rig.taken[kSignalAddress];
            const auto stop = std::find_if(taken.begin(), taken.end(), [](int v) { return (v & kSignal2Bit) == 0; });
            EXPECT_NE(stop, taken.end()) << "the station never showed the stop";
            EXPECT_TRUE(stop != taken.end() && std::any_of(stop, taken.end(), [](int v) { return v & kSignal2Bit; }))
                << "the proceed did not follow the stop";
            EXPECT_EQ(rig.farByte(kSignalAddress) & kSignal2Bit, kSignal2Bit) << "the proceed did not arrive";
            EXPECT_TRUE(rig.proceed(2));
            EXPECT_EQ(rig.lossLines(), 0);
        }
}

// As above, once the stop went out: before the bus could show the loss, the operator clears
// signal 2, stops signal 1 on the same byte and clears it again. The write that stops signal 1
// never waits; it takes signal 2's lost stop back, which goes out again in it, and signal 2's
// proceed follows in the newer write once the bus shows the stop. Signal 2's record and the
// far side agree throughout, and both proceeds arrive.
TEST(WriteShown, AStopOfAnotherSignalThatTakesBackAnUnshownStopSendsItFirst)
{
    for (const Kind kind : {Kind::Station, Kind::Polled}) {
        SCOPED_TRACE(kindName(kind));
        LossRig rig(kind);
        rig.bothAtProceed();
        rig.dropAddress = kSignalAddress;
        rig.drop = 1;
        rig.received.clear();
        rig.taken.clear();
        rig.outputs.signals.HandleSignalClick(2, 0, false, false);
        ASSERT_FALSE(rig.passes(5, [&] { return rig.received[kSignalAddress].empty(); })) << "the stop went out";
        // Signal 2 cleared and signal 1 stopped wait as one write, a stop; signal 1 cleared
        // again waits behind it.
        rig.outputs.signals.HandleSignalClick(2, 1, false, false);
        rig.outputs.signals.HandleSignalClick(1, 0, false, false);
        rig.outputs.signals.HandleSignalClick(1, 1, false, false);
        ASSERT_TRUE(rig.proceed(1) && rig.proceed(2));
        // Once the byte's writes are out, the record shows what the far side shows.
        auto agree = [&] {
            return rig.link.lineLocks().queued(1, kSignalAddress)
                || rig.proceed(2) == ((rig.farByte(kSignalAddress) & kSignal2Bit) != 0);
        };
        EXPECT_TRUE(rig.passes(150, agree)) << "signal 2's record shows " << (rig.proceed(2) ? "proceed" : "stop")
                                            << ", the far side " << rig.farByte(kSignalAddress);
        const std::vector<int> &taken = rig.taken[kSignalAddress];
        const auto stop = std::find_if(taken.begin(), taken.end(), [](int v) { return (v & kSignal2Bit) == 0; });
        EXPECT_NE(stop, taken.end()) << "the far side never showed the stop";
        EXPECT_TRUE(rig.proceed(1) && rig.proceed(2)) << "an aspect asked for was lost";
        EXPECT_EQ(rig.farByte(kSignalAddress), kBothProceed) << "an aspect asked for did not arrive";
        EXPECT_EQ(rig.lossLines(), 0);
    }
}

// A turnout's throw the far side loses once is sent again while the bus shows the old
// position, and its record keeps the thrown position meanwhile.
TEST(WriteShown, ALostThrowIsSentAgainWhileTheBusShowsTheOldPosition)
{
    for (const Kind kind : {Kind::Station, Kind::Polled}) {
        SCOPED_TRACE(kindName(kind));
        LossRig rig(kind);
        const diagram::Turnout &t = rig.layout.turnouts[1];
        ASSERT_EQ(t.shownPosition, 0);
        rig.dropAddress = kTurnoutAddress;
        rig.drop = 1;
        ASSERT_TRUE(rig.outputs.turnouts.SwitchTurnout(1, 1, OriginClick));
        ASSERT_EQ(t.shownPosition, 1);
        EXPECT_TRUE(rig.passes(100, [&] { return t.shownPosition == 1; })) << "the record took the old position";
        EXPECT_EQ(rig.received[kTurnoutAddress].size(), 2u);
        EXPECT_EQ(rig.farByte(kTurnoutAddress) & 1, 1) << "the throw did not arrive";
    }
}

// The operator's throw of W1 is lost; a train enters W1's block before the bus could show the
// loss; then W2, on the same byte, is thrown. W2's write carries W1's lost throw: it goes out
// only once the bus shows where W1 lies, and never moves W1 under the train, neither does the
// lost throw's own repetition. W2 is thrown all the same.
TEST(WriteShown, ALostThrowCarriedByALaterWriteNeverMovesTheTurnoutUnderATrain)
{
    for (const Kind kind : {Kind::Station, Kind::Polled}) {
        SCOPED_TRACE(kindName(kind));
        LossRig rig(kind);
        ASSERT_EQ(rig.layout.turnouts[1].shownPosition, 0);
        rig.dropAddress = kTurnoutAddress;
        rig.drop = 1;
        ASSERT_TRUE(rig.outputs.turnouts.SwitchTurnout(1, 1, OriginClick));
        rig.passes(1);
        ASSERT_EQ(rig.received[kTurnoutAddress].size(), 1u) << "the throw went out";
        // The train: the desk takes the occupancy within the throw's echo lock.
        rig.otherController(kBlockAddress, 1);
        ASSERT_FALSE(rig.passes(15, [&] { return !diagram::blockStateOccupied(rig.layout.blocks[1].state); }))
            << "the occupancy was not taken";
        ASSERT_TRUE(rig.outputs.turnouts.SwitchTurnout(2, 1, OriginClick));
        rig.passes(100);
        for (const int v : rig.received[kTurnoutAddress])
            if (v != rig.received[kTurnoutAddress].front())
                EXPECT_EQ(v & 1, 0) << "W1 thrown under the train by " << v;
        EXPECT_EQ(rig.farByte(kTurnoutAddress) & 1, 0) << "W1 moved under the train";
        EXPECT_EQ(rig.farByte(kTurnoutAddress) & 2, 2) << "W2 was not thrown";
    }
}

// The far side holds W1's throw back until the second frame asked for after it; a train enters
// W1's block; the worker is held up past the echo lock before it takes the first frame. That
// frame was asked for within the lock: it shows the bus from before the throw could show, not
// a lost throw. The throw is never sent again nor taken back under the train.
TEST(WriteShown, AFrameAskedForWithinTheEchoLockButTakenLateDoesNotLoseTheThrow)
{
    LossRig rig(Kind::Station);
    int heldBack = 0;
    std::vector<int> sent;
    rig.station.fate = [&](int b, int a, int v) {
        if (b != 1 || a != kTurnoutAddress)
            return 0;
        sent.push_back(v);
        return heldBack++ == 0 ? 2 : 0;
    };
    ASSERT_TRUE(rig.outputs.turnouts.SwitchTurnout(1, 1, OriginClick));
    // The throw goes out after a frame; the train enters; the throw's answer comes, and the next
    // frame is asked for at once. The worker takes that frame only after the lock.
    rig.link.PollSerialPorts();
    rig.cycle();
    ASSERT_EQ(sent.size(), 1u) << "the throw went out";
    rig.otherController(kBlockAddress, 1);
    rig.link.PollSerialPorts();
    rig.cycle();
    rig.tick(300);
    rig.passes(100);
    EXPECT_TRUE(diagram::blockStateOccupied(rig.layout.blocks[1].state)) << "the occupancy was not taken";
    for (const int v : sent)
        EXPECT_EQ(v & 1, 1) << "W1 taken back under the train by " << v;
    EXPECT_EQ(rig.farByte(kTurnoutAddress) & 1, 1) << "W1 moved under the train";
    EXPECT_EQ(rig.layout.turnouts[1].shownPosition, 1);
}

// The same for a signal's proceed: the frame asked for within the lock and taken after it shows
// the old stop, which the record must not take; it shows the proceed throughout, as the bus
// does once the far side lets the write through.
TEST(WriteShown, AFrameAskedForWithinTheEchoLockButTakenLateIsNotTakenAsTheByte)
{
    LossRig rig(Kind::Station);
    int heldBack = 0;
    rig.station.fate = [&](int b, int a, int) { return b == 1 && a == kSignalAddress && heldBack++ == 0 ? 2 : 0; };
    rig.outputs.signals.HandleSignalClick(2, 1, false, false);
    ASSERT_TRUE(rig.proceed(2));
    for (int i = 0; i < 2; ++i) {
        rig.link.PollSerialPorts();
        rig.cycle();
    }
    ASSERT_EQ(heldBack, 1) << "the proceed went out";
    rig.tick(300);
    EXPECT_TRUE(rig.passes(100, [&] { return rig.proceed(2); })) << "the record took the old stop";
    EXPECT_EQ(rig.farByte(kSignalAddress) & 0b1000, 0b1000);
}

// The operator clears signal 2; the far side loses that write once. Until the bus shows the
// proceed the record keeps it (the bus's old stop is no change of the signal), and the proceed
// goes again and arrives. Once it arrived, another controller's stop is taken as before.
TEST(WriteShown, ALostProceedIsSentAgainWhileTheBusShowsTheOldStop)
{
    for (const Kind kind : {Kind::Station, Kind::Polled}) {
        SCOPED_TRACE(kindName(kind));
        LossRig rig(kind);
        ASSERT_FALSE(rig.proceed(2));
        rig.dropAddress = kSignalAddress;
        rig.drop = 1;
        rig.outputs.signals.HandleSignalClick(2, 1, false, false);
        ASSERT_TRUE(rig.proceed(2));
        EXPECT_TRUE(rig.passes(100, [&] { return rig.proceed(2); })) << "the record took the bus's old stop";
        EXPECT_EQ(rig.received[kSignalAddress].size(), 2u) << "the proceed did not go again";
        EXPECT_EQ(rig.farByte(kSignalAddress) & kSignal2Bit, kSignal2Bit) << "the proceed did not arrive";
        EXPECT_EQ(rig.lossLines(), 0);
        rig.otherController(kSignalAddress, rig.farByte(kSignalAddress) & ~kSignal2Bit);
        EXPECT_FALSE(rig.passes(40, [&] { return rig.proceed(2); })) << "the other controller's stop was not taken";
        EXPECT_EQ(rig.received[kSignalAddress].size(), 2u) << "the proceed went again over the other controller";
    }
}

// A polled interface holds the operator's proceed of signal 2 back: its pages show the old
// stop well after the echo lock, then the proceed reaches its bus. A train enters the block
// the signal guards, read just before the signal's byte; with automatic signals on, the
// signal goes to stop at the far side, and the record shows stop.
TEST(WriteShown, AProceedTheInterfaceHeldBackIsStoppedWhenATrainPassesIt)
{
    LossRig rig(Kind::Polled, true);
    ASSERT_FALSE(rig.proceed(2));
    rig.dropAddress = kSignalAddress;
    rig.drop = 1;
    rig.outputs.signals.HandleSignalClick(2, 1, false, false);
    ASSERT_TRUE(rig.proceed(2));
    ASSERT_EQ(rig.received[kSignalAddress].size(), 0u);
    rig.passes(60);
    ASSERT_GE(rig.received[kSignalAddress].size(), 1u);
    const int held = rig.received[kSignalAddress].front();
    ASSERT_EQ(held & kSignal2Bit, kSignal2Bit);
    // The held proceed reaches the bus, and the train enters.
    rig.otherController(kSignalAddress, held);
    rig.otherController(kGuardedBlockAddress, 1);
    EXPECT_FALSE(rig.passes(100, [&] { return !diagram::blockStateOccupied(rig.layout.blocks[2].state); }))
        << "the occupancy was not taken";
    rig.passes(100);
    EXPECT_EQ(rig.farByte(kSignalAddress) & kSignal2Bit, 0) << "signal 2 stays at proceed behind the train";
    EXPECT_FALSE(rig.proceed(2));
}

