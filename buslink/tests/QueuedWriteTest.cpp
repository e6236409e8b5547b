// Queued writes: the evaluation of a write left to its sending, and writes for a bus line
// that its port cannot carry.
#include "buslinktest/LinkAccess.h"
#include "ShippedTexts.h"
#include "kvtest/HeldFields.h"
#include "FakeStation.h"
#include "RouteTestRig.h"

#include "buslink/BusEvaluator.h"
#include "buslink/LayoutOutputs.h"

#include "diagram/SignalBits.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace buslink;
using namespace buslink::test;

namespace {

BusWrite leftToTheSending(int line, int address, int value)
{
    BusWrite w{line, address, value, OriginRoute};
    w.evaluateWhenSent = true;
    return w;
}

} // namespace

// A write queued without evaluation (a route's SX bit, a decoupler reset) is evaluated when it
// is sent, from the byte it replaced: the image already holds the new value by then.
TEST(QueuedWrite, LeftToTheSendingIsEvaluatedFromTheByteItReplaced)
{
    LinkRig rig;
    rig.mapLine(2, 2, kRowStandard);
    rig.mapLine(3, 2, kRowStandard);   // a mirror of the same bus
    rig.link.OpenAllSerialPorts();
    buslink::BusLinkTestAccess::image(rig.link).set(2, 40, 0x01);
    buslink::BusLinkTestAccess::image(rig.link).set(3, 40, 0x01);
    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, leftToTheSending(2, 40, 0x05)));
    EXPECT_EQ(rig.link.image().get(2, 40), 0x05);
    EXPECT_TRUE(rig.evaluator.changes.empty());
    rig.link.SendQueuedBusWrite();
    EXPECT_EQ(rig.evaluator.changes, (std::vector<Change>{{2, 40, 0x01, 0x05}, {3, 40, 0x01, 0x05}}));
}

// A reading of the byte taken while such a write waits (a PC interface reports it): the objects
// follow the reading, and the write's sending evaluates every bit it changes from there, also
// one it left as the byte it replaced had it (bit 0 here, cleared on the bus meanwhile).
TEST(QueuedWrite, LeftToTheSendingIsEvaluatedFromAReadingTakenWhileItWaited)
{
    LinkRig rig;
    rig.mapLine(2, 2, kRowStandard);
    rig.link.OpenAllSerialPorts();
    buslink::BusLinkTestAccess::image(rig.link).set(2, 40, 0x01);
    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, leftToTheSending(2, 40, 0x05)));
    rig.link.evaluateAndStore(2, 40, 0x00);
    rig.evaluator.changes.clear();
    rig.link.SendQueuedBusWrite();
    EXPECT_EQ(rig.evaluator.changes, (std::vector<Change>{{2, 40, 0x00, 0x05}}));
    EXPECT_EQ(rig.link.image().get(2, 40), 0x05);
}

// A write its producer evaluated, then a reading of the byte taken while it waits (a turnout's
// feedback bit reported otherwise), then a newer write of the byte evaluated from the value to be
// (the first one's): the first write's sending puts back the bit the reading changed, and the
// objects follow it there, whether the newer write merged into it or waits behind it.
TEST(QueuedWrite, EvaluatedByItsProducerReEvaluatesTheBitsAReadingChangedWhileItWaited)
{
    struct Case {
        int newerOrigin; // the first write's origin merges, another waits behind it
        const char *what;
    };
    for (const Case c : {Case{6, "merged"}, Case{OriginRoute, "waiting behind"}}) {
        LinkRig rig;
        rig.mapLine(2, 2, kRowStandard);
        rig.link.OpenAllSerialPorts();
        buslink::BusLinkTestAccess::image(rig.link).set(2, 40, 0xAC);
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, 40, 0xAE, 6}));
        rig.link.evaluateAndStore(2, 40, 0xAD);   // bit 0 set on the bus meanwhile
        ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, 40, 0xA6, c.newerOrigin}));
        while (!rig.link.writeQueue().empty())
            rig.link.SendQueuedBusWrite();
        // What the objects show: the producers' evaluations (0xAC to 0xAE, 0xAE to 0xA6) and
        // every change evaluated since.
        int shown = 0xA6;
        for (const Change &ch : rig.evaluator.changes) {
            const int changed = ch.oldValue ^ ch.newValue;
            shown = (shown & ~changed) | (ch.newValue & changed);
        }
        EXPECT_EQ(shown, 0xA6) << c.what;
        EXPECT_EQ(rig.link.image().get(2, 40), 0xA6) << c.what;
    }
}

// A producer that evaluated its own write leaves nothing to evaluate when it is sent.
TEST(QueuedWrite, EvaluatedByItsProducerIsNotEvaluatedAgain)
{
    LinkRig rig;
    rig.mapLine(2, 2, kRowStandard);
    rig.link.OpenAllSerialPorts();
    buslink::BusLinkTestAccess::image(rig.link).set(2, 40, 0x01);
    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{2, 40, 0x05, 6}));
    rig.link.SendQueuedBusWrite();
    ASSERT_EQ(rig.evaluator.changes.size(), 1u);
    EXPECT_EQ(rig.evaluator.changes[0].oldValue, rig.evaluator.changes[0].newValue);
}

// The command station takes a write after its next frame; the write is evaluated then.
TEST(QueuedWrite, LeftToTheSendingIsEvaluatedWhenTheStationTakesIt)
{
    StationRig rig;
    rig.evaluator.changes.clear();
    buslink::BusLinkTestAccess::image(rig.link).set(1, 30, 0x10);
    rig.station.sx[113 + 30] = 0x10;
    ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, leftToTheSending(1, 30, 0x18)));
    rig.link.SendQueuedBusWrite();   // left for the station pass
    EXPECT_TRUE(rig.evaluator.changes.empty());
    rig.link.PollSerialPorts();      // frame, then the write goes out
    ASSERT_EQ(rig.station.commands.size(), 1u);
    EXPECT_EQ(rig.station.commands[0], (std::vector<uint8_t>{1, 0x80 + 30, 0x18}));
    EXPECT_EQ(rig.evaluator.changes, (std::vector<Change>{{1, 30, 0x10, 0x18}}));
}

// Lines 2..8 mapped to the command station's port never reach the bus: such a write is
// refused with one log line per line naming line and port, and changes nothing.
TEST(QueuedWrite, LineTheStationDoesNotCarryIsRefusedAndLoggedOncePerLine)
{
    StationRig rig;
    rig.reporter.texts = &shippedDeskTexts();
    rig.mapLine(3, 1, kRowStation);
    rig.mapLine(5, 1, kRowStation);
    rig.reporter.logLines.clear();
    EXPECT_FALSE(rig.link.lineCarried(3));
    EXPECT_TRUE(rig.link.lineCarried(1));
    EXPECT_FALSE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{3, 12, 4, 6}));
    EXPECT_FALSE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{3, 12, 8, 6}));
    EXPECT_FALSE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{5, 1, 1, 6}));
    EXPECT_TRUE(rig.link.writeQueue().empty());
    EXPECT_EQ(rig.link.image().get(3, 12), 0);
    EXPECT_EQ(rig.link.lineLocks().get(3, 12), 0);
    ASSERT_EQ(rig.reporter.logLines.size(), 2u);
    EXPECT_NE(rig.reporter.logLines[0].find("Bus 3 an Com 1"), std::string::npos) << rig.reporter.logLines[0];
    EXPECT_NE(rig.reporter.logLines[1].find("Bus 5 an Com 1"), std::string::npos) << rig.reporter.logLines[1];
    // Lines 0 and 1 of the station are written as ever.
    EXPECT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{1, 12, 4, 6}));
}

// A turnout on such a line is not shown switched: the switching code's own write is refused,
// so its evaluation never sees the new position.
TEST(QueuedWrite, TurnoutOnALineTheStationDoesNotCarryIsNotShownSwitched)
{
    StationRig rig;
    rig.mapLine(3, 1, kRowStation);
    diagram::Layout layout;
    diagram::Turnout &t = layout.turnouts[5];
    t.busLine = 3;
    t.address = 20;
    t.bit = 3;
    t.firstPart = 5;
    layout.addressSources.push_back({20, 2, diagram::AddrTurnout, 5, 3});
    AddressIndex index;
    index.RebuildLocoAddressIndex(layout, {});
    EvaluationSettings evalSettings;
    SwitchingSettings settings;
    BusLinkAccess access(rig.link);
    Interlocking interlocking = InterlockingTestAccess::make(layout);
    BusEvaluator evaluator(interlocking, index, rig.clock, evalSettings, BusEvaluator::Hosts{&access});
    EvaluatedSwitchBus bus(access, evaluator);
    ObjectDrawer drawer;
    DeskServices desk;
    SwitchingHost host;
    LayoutOutputs outputs(SwitchingContext{interlocking, index, rig.clock, settings, bus, drawer, desk, host});
    evaluator.setSwitching(&outputs);
    rig.link.setEvaluator(&evaluator);
    rig.reporter.logLines.clear();

    outputs.turnouts.SwitchTurnout(5, 1, 6);
    EXPECT_EQ(layout.turnouts[5].shownPosition, 0);
    EXPECT_EQ(layout.turnouts[5].commandedPosition, 0);
    EXPECT_EQ(rig.link.image().get(3, 20), 0);
    EXPECT_TRUE(rig.link.writeQueue().empty());
    EXPECT_EQ(rig.link.changeQueue().size(), 0u);
    ASSERT_EQ(rig.reporter.logLines.size(), 1u);
    // A momentary push button on that line stays off and schedules no reset.
    diagram::PushButton &button = layout.buttons[7];
    button.busLine = 3;
    button.address = 21;
    button.bit = 1;
    button.resetTime = 500;
    outputs.buttons.SwitchButtonOutput(7, ButtonOn, 6, 0);
    EXPECT_EQ(button.state, 0);
    EXPECT_TRUE(outputs.buttons.momentaryResets().empty());
    EXPECT_EQ(rig.link.image().get(3, 21), 0);
    // A signal on that line keeps the aspect its bits give, whatever path asked for another.
    diagram::Signal &signal = layout.signals[4];
    signal.busLine = 3;
    signal.address = 22;
    signal.bit = 2;
    signal.type = 1;
    kvtest::held(signal.aspect) = 0;
    outputs.signals.SetSignalAspectForRoute(4, 1);
    EXPECT_EQ(signal.aspect, 0);
    EXPECT_EQ(rig.link.image().get(3, 22), 0);
    // The same turnout on line 1, which the station carries, is switched and shown so.
    layout.turnouts[5].busLine = 1;
    layout.addressSources.assign({{20, 2, diagram::AddrTurnout, 5, 1}});
    index.clear();
    index.RebuildLocoAddressIndex(layout, {});
    outputs.turnouts.SwitchTurnout(5, 1, 6);
    EXPECT_EQ(layout.turnouts[5].shownPosition, 1);
}

namespace queued_write_test {

// Signals 1 and 2 on line 1, address 20, bits 1 and 4, guarding blocks 1 and 2 (line 1,
// address 10, bits 1 and 2); both at stop, the blocks free. Line 1 on a PC interface, or on
// a command station (which takes a write after its next frame).
struct TwoSignalsOnOneByte : RouteRig {
    FakeStation *station = nullptr;
    FakeStation stationBehindCom1;

    // partners: signal 2 repeats signal 1 (its partner), on the same byte. distant: both are
    // two-bit distant signals (bits 1-2 and 3-4), signal 2 inverted.
    explicit TwoSignalsOnOneByte(bool onStation, bool partners = false, bool distant = false)
        : RouteRig(false)
    {
        if (onStation) {
            station = &stationBehindCom1;
            link.busLine(0) = BusLineEntry{1, 1, 0};
            link.busLine(1) = BusLineEntry{1, 1, 1};
            link.comPortInfo(1).row = int8_t(kRowStation);
            station->attach(*peers["/fake/com1"]);
            link.OpenAllSerialPorts();
        }
        Fixture f;
        f.block(1, 1, 10, 1, "B1");
        f.block(2, 1, 10, 2, "B2");
        f.signal(1, distant ? 6 : 1, 1, 20, 1, "S1").block = 1;
        f.signal(2, distant ? 6 : 1, 1, 20, distant ? 3 : 4, "S2").block = 2;
        if (distant)
            f.layout.signals[2].inverted = 0x80;
        f.turnout(1, 1, 20, 7, "W1");   // in no block
        if (partners)
            f.layout.signals[1].partnerSignal = 2;
        load(f.layout);
        runner.layoutLoaded();
    }
    int stationByte(int address) const
    {
        return station ? station->sx[size_t(113 + address)] : bus.bytes[1][size_t(address)];
    }
    // Every waiting write sent.
    void send()
    {
        for (int pass = 0; pass < 100 && !link.writeQueue().empty(); ++pass)
            station ? link.PollSerialPorts() : drain(1);
        ASSERT_TRUE(link.writeQueue().empty());
    }
    // A train enters the block: the bus reports its bit set.
    void occupy(int block)
    {
        send();
        const int value = stationByte(10) | (1 << (block - 1));
        if (!station) {
            ASSERT_TRUE(fromBus(1, 10, value));
            return;
        }
        station->sx[113 + 10] = uint8_t(value);
        for (int pass = 0; pass < 20 && image(1, 10) != value; ++pass)
            link.PollSerialPorts();
        ASSERT_EQ(image(1, 10), value);
    }
    // What the signal shows by its record, by the image and at the station.
    int byRecord(int n) const
    {
        const diagram::Signal &s = layout.signals[size_t(n)];
        return diagram::signalShown(s.type, s.inverted != 0, s.aspect);
    }
    int onBus(int n, int byte) const
    {
        const diagram::Signal &s = layout.signals[size_t(n)];
        return diagram::signalShown(s.type, s.inverted != 0, diagram::signalAspectFromByte(s, byte));
    }
    int byImage(int n) const { return onBus(n, image(1, 20)); }
    int atStation(int n) const { return onBus(n, stationByte(20)); }
    // The image and the records of both signals show what the station shows.
    void expectImageAndRecordsFollowTheStation() const
    {
        for (const int n : {1, 2}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(byImage(n), atStation(n));
            EXPECT_EQ(byRecord(n), atStation(n));
        }
    }
    // With automatic signals on, a train entering each block n puts signal n (its signal) to
    // stop at the station.
    void expectAutomaticStopsWhenTheseBlocksFill(std::initializer_list<int> blocks)
    {
        settings.autoSignals = true;
        switchSettings.autoSignals = true;
        switchSettings.sigSchalten = 1;
        for (const int b : blocks)
            occupy(b);
        send();
        for (const int b : blocks)
            EXPECT_EQ(atStation(b), diagram::ShownHp0) << "signal " << b;
    }
    // The bus monitor's write of byte 20 with the signal's bit turned: evaluated when sent.
    void monitorTurns(int signal)
    {
        BusWrite w{1, 20, link.writeQueue().waitingValue(1, 20, image(1, 20)) ^ (1 << (layout.signals[size_t(signal)].bit - 1)),
                   OriginNetwork};
        w.evaluateWhenSent = true;
        ASSERT_TRUE(outputs.writeGatedByte(w, operatorRequest()).allowed());
    }
    void click(int signal, bool proceed) { ASSERT_TRUE(outputs.signals.HandleSignalClick(signal, proceed ? 1 : 0, false, false).switched); }
};

} // namespace queued_write_test

// A write left to its sending (the bus monitor's byte) that a later write to the same byte
// merges into, or waits behind, is still evaluated when it is sent, on both port kinds: every
// signal on the byte shows by its record what the bus shows. Otherwise a signal the byte
// cleared keeps stop in its record while the bus shows proceed, and the automatic signals
// leave it at proceed over its occupied block.
TEST(QueuedWrite, LeftToTheSendingKeepsItsEvaluationWhenALaterWriteJoinsIt)
{
    using queued_write_test::TwoSignalsOnOneByte;
    struct Case {
        const char *name;
        bool signal2Cleared; // signal 2 shows proceed before the monitor's write
        void (*later)(TwoSignalsOnOneByte &rig);
        int signal1, signal2; // what they show in the end
    };
    const Case cases[] = {
        {"the desk clears the other signal of the byte", false, [](TwoSignalsOnOneByte &rig) { rig.click(2, true); },
         diagram::ShownHp1, diagram::ShownHp1},
        {"the desk stops the signal the monitor cleared", false, [](TwoSignalsOnOneByte &rig) { rig.click(1, false); },
         diagram::ShownHp0, diagram::ShownHp0},
        {"the monitor turns the other signal too", false, [](TwoSignalsOnOneByte &rig) { rig.monitorTurns(2); },
         diagram::ShownHp1, diagram::ShownHp1},
        // The desk's stop keeps its place once another write queued behind it: a later write of
        // the byte waits behind it instead of merging.
        {"the desk stops the other signal, then the signal the monitor cleared", true,
         [](TwoSignalsOnOneByte &rig) {
             rig.click(2, false);
             ASSERT_TRUE(BusLinkTestAccess::queueWrite(rig.link, BusWrite{1, 30, 1, OriginClick}));
             rig.click(1, false);
             ASSERT_EQ(rig.link.writeQueue().size(), 3u);
         },
         diagram::ShownHp0, diagram::ShownHp0},
    };
    for (const bool onStation : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (onStation ? ", command station" : ", PC interface"));
            TwoSignalsOnOneByte rig(onStation);
            if (c.signal2Cleared) {
                rig.click(2, true);
                rig.send();
            }
            rig.monitorTurns(1);
            c.later(rig);
            rig.send();
            EXPECT_EQ(rig.atStation(1), c.signal1);
            EXPECT_EQ(rig.atStation(2), c.signal2);
            rig.expectImageAndRecordsFollowTheStation();
            rig.expectAutomaticStopsWhenTheseBlocksFill({1, 2});
        }
}

// A byte write evaluated by its producer (the timetable's byte command) that stops a signal
// whose partner shares the byte: the partner's stop is written on the same byte and is what
// the bus holds next. The image holds that byte, and a write left to its sending that waits
// behind the stop (the bus monitor clearing the partner again) is evaluated from it, on both
// port kinds. Otherwise the partner keeps stop in its record while the station shows it at
// proceed, and the automatic signals leave it at proceed over its occupied block.
TEST(QueuedWrite, PartnerStoppedOnTheSameByteIsWhatTheNextWriteIsEvaluatedFrom)
{
    using queued_write_test::TwoSignalsOnOneByte;
    for (const bool onStation : {false, true})
        for (const bool monitorClearsThePartner : {false, true}) {
            SCOPED_TRACE(std::string(onStation ? "command station" : "PC interface")
                         + (monitorClearsThePartner ? ", the monitor clears the partner" : ""));
            TwoSignalsOnOneByte rig(onStation, true);
            rig.click(1, true);
            rig.send();
            ASSERT_EQ(rig.atStation(1), diagram::ShownHp1);
            ASSERT_EQ(rig.atStation(2), diagram::ShownHp1);
            const int byte = rig.link.writeQueue().waitingValue(1, 20, rig.image(1, 20));
            const BusWrite stop{1, 20, byte & ~1, OriginTimetable};
            ASSERT_TRUE(rig.outputs.writeGatedByte(stop, timetableRequest("SQ001")).allowed());
            EXPECT_EQ(rig.byRecord(2), diagram::ShownHp0);
            if (monitorClearsThePartner)
                rig.monitorTurns(2);
            rig.send();
            EXPECT_EQ(rig.atStation(1), diagram::ShownHp0);
            EXPECT_EQ(rig.atStation(2), monitorClearsThePartner ? diagram::ShownHp1 : diagram::ShownHp0);
            rig.expectImageAndRecordsFollowTheStation();
            rig.expectAutomaticStopsWhenTheseBlocksFill({2});
        }
}

// A network client's byte that clears a signal and stops its partner on the same byte: the
// partner repeats the signal, and the partner's bits on the bus are those its rule writes. Its
// record shows them from then on, not the bits the client's byte asked for, on both port kinds;
// otherwise it keeps stop in its record while the station shows proceed, and the automatic
// signals leave it at proceed over its occupied block.
TEST(QueuedWrite, PartnerRewrittenOnTheSameByteShowsWhatTheBusWillHold)
{
    using queued_write_test::TwoSignalsOnOneByte;
    for (const bool onStation : {false, true}) {
        SCOPED_TRACE(onStation ? "command station" : "PC interface");
        TwoSignalsOnOneByte rig(onStation, true);
        rig.click(2, true);
        rig.send();
        ASSERT_EQ(rig.atStation(1), diagram::ShownHp0);
        ASSERT_EQ(rig.atStation(2), diagram::ShownHp1);
        const int byte = rig.link.writeQueue().waitingValue(1, 20, rig.image(1, 20));
        BusWrite w{1, 20, (byte | 1) & ~(1 << 3), OriginNetwork};
        w.fromClient = true;
        ASSERT_TRUE(rig.outputs.writeGatedByte(w, operatorRequest()).allowed());
        const int toBe = rig.link.writeQueue().waitingValue(1, 20, rig.image(1, 20));
        for (const int n : {1, 2}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(rig.onBus(n, toBe), diagram::ShownHp1);
            EXPECT_EQ(rig.byRecord(n), diagram::ShownHp1);
        }
        rig.send();
        EXPECT_EQ(rig.atStation(1), diagram::ShownHp1);
        EXPECT_EQ(rig.atStation(2), diagram::ShownHp1);
        rig.expectImageAndRecordsFollowTheStation();
        rig.expectAutomaticStopsWhenTheseBlocksFill({2});
    }
}

// A write held at stop at its sending (a train entered the block of the signal it cleared)
// while later writes of its byte wait, built on its proceed: they carry the stop instead, and
// the image and the records show the byte as the last of them leaves it. Otherwise the stop is
// evaluated over the later writes' bits, taking the other signal of the byte back to stop in
// its record while the later write clears it at the station, and the automatic signals leave
// that signal at proceed over its occupied block.
TEST(QueuedWrite, StopAtTheSendingIsCarriedIntoTheLaterWritesOfItsByte)
{
    using queued_write_test::TwoSignalsOnOneByte;
    TwoSignalsOnOneByte rig(false);
    rig.click(2, true);
    rig.send();
    rig.click(1, true);
    rig.click(2, false);   // joins the waiting write, which keeps its place as a stop
    // The bus monitor turns a bit of no object, evaluated when sent; the desk clears signal 2
    // again, evaluated at once.
    BusWrite monitor{1, 20, rig.link.writeQueue().waitingValue(1, 20, rig.image(1, 20)) ^ 0x40, OriginNetwork};
    monitor.evaluateWhenSent = true;
    ASSERT_TRUE(rig.outputs.writeGatedByte(monitor, operatorRequest()).allowed());
    rig.click(2, true);
    // A train enters block 1 before the writes go out (automatic signals off: nothing else
    // stops signal 1).
    rig.bus.bytes[1][10] |= 1;
    for (int pass = 0; pass < 20 && !(rig.image(1, 10) & 1); ++pass)
        rig.link.PollSerialPorts();
    ASSERT_TRUE(rig.image(1, 10) & 1);
    ASSERT_FALSE(rig.link.writeQueue().empty());
    rig.send();
    EXPECT_EQ(rig.atStation(1), diagram::ShownHp0);
    EXPECT_EQ(rig.atStation(2), diagram::ShownHp1);
    rig.expectImageAndRecordsFollowTheStation();
    rig.expectAutomaticStopsWhenTheseBlocksFill({2});
}

// A byte write (the timetable's byte command) clears a two-bit distant signal and stops its
// partner on the same byte; the partner repeats the signal, and its rule rewrites only one of
// the partner's two bits. The partner's record reads both bits as the bus will hold them, on
// both port kinds; otherwise it reads the other bit from the byte asked for, keeps stop in its
// record while the station shows proceed, and the automatic signals leave it at proceed over
// its occupied block.
TEST(QueuedWrite, TwoBitPartnerHalfRewrittenOnTheSameByteShowsWhatTheBusWillHold)
{
    using queued_write_test::TwoSignalsOnOneByte;
    for (const bool onStation : {false, true}) {
        SCOPED_TRACE(onStation ? "command station" : "PC interface");
        TwoSignalsOnOneByte rig(onStation, true, true);
        // Signal 1 at proceed slowly (bits 11), its partner repeating it (inverted: bits 00).
        const BusWrite slowly{1, 20, 0b0011, OriginTimetable};
        ASSERT_TRUE(rig.outputs.writeGatedByte(slowly, timetableRequest("SQ001")).allowed());
        rig.send();
        ASSERT_EQ(rig.atStation(1), diagram::ShownHp2);
        ASSERT_EQ(rig.atStation(2), diagram::ShownHp2);
        // Signal 1 to proceed (01), signal 2 asked to stop (11): its rule puts 10 there.
        const BusWrite w{1, 20, 0b1101, OriginTimetable};
        ASSERT_TRUE(rig.outputs.writeGatedByte(w, timetableRequest("SQ001")).allowed());
        const int toBe = rig.link.writeQueue().waitingValue(1, 20, rig.image(1, 20));
        EXPECT_EQ(rig.onBus(2, toBe), diagram::ShownHp1);
        EXPECT_EQ(rig.byRecord(2), diagram::ShownHp1);
        rig.send();
        EXPECT_EQ(rig.atStation(1), diagram::ShownHp1);
        rig.expectImageAndRecordsFollowTheStation();
        rig.expectAutomaticStopsWhenTheseBlocksFill({2});
    }
}

// Signal 2 shows proceed as a train enters its block (automatic signals off). A network
// client's byte clears signal 1, whose partner it is, and leaves signal 2's bit as it was: the
// partner's rule holds it at stop over its occupied block, on the same byte. The image holds
// the byte with that stop, so a later write of another object of the byte (a turnout's click)
// keeps it, on both port kinds. Otherwise the image holds the client's byte, the click is
// built on it and takes the stop back: signal 2 shows proceed over its occupied block.
TEST(QueuedWrite, StopHeldOnTheSameByteStaysUnderALaterWriteOfTheByte)
{
    using queued_write_test::TwoSignalsOnOneByte;
    for (const bool onStation : {false, true}) {
        SCOPED_TRACE(onStation ? "command station" : "PC interface");
        TwoSignalsOnOneByte rig(onStation, true);
        rig.click(2, true);
        rig.occupy(2);
        ASSERT_EQ(rig.atStation(2), diagram::ShownHp1);
        const int byte = rig.link.writeQueue().waitingValue(1, 20, rig.image(1, 20));
        BusWrite w{1, 20, byte | 1, OriginNetwork};
        w.fromClient = true;
        ASSERT_TRUE(rig.outputs.writeGatedByte(w, operatorRequest()).allowed());
        rig.outputs.turnouts.SwitchTurnout(1, 1, OriginClick);
        const int toBe = rig.link.writeQueue().waitingValue(1, 20, rig.image(1, 20));
        EXPECT_EQ(rig.onBus(2, toBe), diagram::ShownHp0);
        EXPECT_EQ(rig.byRecord(2), diagram::ShownHp0);
        EXPECT_EQ(rig.byRecord(1), diagram::ShownHp1);
        rig.send();
        EXPECT_EQ(rig.atStation(1), diagram::ShownHp1);
        EXPECT_EQ(rig.atStation(2), diagram::ShownHp0);
        rig.expectImageAndRecordsFollowTheStation();
    }
}

// A write whose signal is held at stop at its sending (a train entered the signal's block)
// carries the stop into the later write of its byte; evaluating that one stops the partner too,
// in a write of its own. The image holds that write, so a turnout's click on the byte keeps the
// partner's stop. Otherwise the image keeps the later write's value, the click is built on it
// and takes the partner back to proceed at the station while its record shows stop.
TEST(QueuedWrite, WriteTheSendingsCorrectionQueuesIsWhatTheImageHolds)
{
    using queued_write_test::TwoSignalsOnOneByte;
    TwoSignalsOnOneByte rig(false, true);
    rig.click(1, true);    // signal 1 and its partner to proceed
    rig.click(2, false);   // the partner to stop: the write stops a signal and keeps its place
    rig.click(2, true);    // waits behind it
    ASSERT_EQ(rig.link.writeQueue().size(), 2u);
    rig.bus.bytes[1][10] |= 1;
    for (int pass = 0; pass < 20 && !(rig.image(1, 10) & 1); ++pass)
        rig.link.PollSerialPorts();
    ASSERT_TRUE(rig.image(1, 10) & 1);
    ASSERT_FALSE(rig.link.writeQueue().empty());
    rig.link.SendQueuedBusWrite();
    EXPECT_EQ(rig.image(1, 20), rig.link.writeQueue().waitingValue(1, 20, -1));
    rig.outputs.turnouts.SwitchTurnout(1, 1, OriginClick);
    rig.send();
    EXPECT_EQ(rig.atStation(1), diagram::ShownHp0);
    EXPECT_EQ(rig.atStation(2), diagram::ShownHp0);
    rig.expectImageAndRecordsFollowTheStation();
}

// Three writes of one byte merge while they wait, each turning one bit of a two-bit signal: the
// bus monitor's (evaluated when sent) turns its first bit, a network client's (evaluated when
// queued) its second, and the monitor's next turns the first back. The client's evaluation reads
// both bits, so the monitor's pending first bit is done there; the merged write's sending
// evaluates the signal from what its record shows, on both port kinds. Otherwise the last write
// is evaluated from a byte the record never showed, finds nothing changed, and the record keeps
// the client's aspect while the station shows another.
TEST(QueuedWrite, ThreeMergedWritesOfOneSignalsBitsLeaveItsRecordAsTheStationShowsIt)
{
    using queued_write_test::TwoSignalsOnOneByte;
    for (const bool onStation : {false, true}) {
        SCOPED_TRACE(onStation ? "command station" : "PC interface");
        TwoSignalsOnOneByte rig(onStation, false, true);
        const auto toBe = [&rig] { return rig.link.writeQueue().waitingValue(1, 20, rig.image(1, 20)); };
        rig.monitorTurns(1);   // bit 1
        BusWrite client{1, 20, toBe() ^ 0b10, OriginNetwork};
        client.fromClient = true;
        {
            WriteSourceScope network(kWriteSourceNetwork);
            ASSERT_TRUE(rig.outputs.writeGatedByte(client, operatorRequest()).allowed());
        }
        rig.monitorTurns(1);   // bit 1 back
        ASSERT_EQ(rig.link.writeQueue().size(), 1u);
        rig.send();
        ASSERT_EQ(rig.stationByte(20) & 0b11, 0b10);
        rig.expectImageAndRecordsFollowTheStation();
    }
}
