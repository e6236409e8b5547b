#include "ShippedTexts.h"
#include "kvtest/HeldFields.h"
#include "SwitchingTestFixture.h"

using namespace buslink;
using namespace buslink::switchtest;

namespace
{

class SignalSwitchingTest : public SwitchingFixture
{
protected:
    SignalSwitching &signals() { return outputs.signals; }
};

TEST_F(SignalSwitchingTest, AspectIsWrittenAsTheTypesBitPattern)
{
    struct Case {
        int type, bit, aspect, before, after;
    };
    const Case cases[] = {
        { 4, 5, 2, 0x00, 0x30 }, // HP2: both bits
        { 4, 5, 3, 0xFF, 0xEF }, // SH1: first bit clear, second set
        { 4, 5, 1, 0x00, 0x10 }, { 4, 5, 0, 0xFF, 0xCF }, { 3, 1, 4, 0x00, 0x03 },
        { 6, 7, 9, 0xFF, 0x3F }, // an unknown aspect clears both
        { 1, 3, 2, 0x00, 0x04 }, // one bit: pattern bit 0 only
        { 1, 3, 3, 0xFF, 0xFB }, { 1, 3, 1, 0x00, 0x04 }, { 2, 8, 0, 0xFF, 0x7F },
        { 4, 8, 2, 0x00, 0x80 }, // a two-bit signal on bit 8 has no second bit in the byte
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " aspect " + std::to_string(c.aspect));
        layout.clearDiagram();
        bus.writes.clear();
        kvtest::held(addSignal(3, c.type, 2, 30, c.bit).aspect) = int8_t(c.aspect);
        buildIndex();
        bus.image.set(2, 30, c.before);
        host.sequence = 1;
        host.line = 4;
        signals().SetSignalAspect(3, 2);
        ASSERT_FALSE(bus.writes.empty());
        const BusWrite &w = bus.writes[0];
        EXPECT_EQ(w.line, 2);
        EXPECT_EQ(w.address, 30);
        EXPECT_EQ(w.value, c.after);
        EXPECT_EQ(w.originTag, 2);
        EXPECT_EQ(w.objectKind, KindSignal);
        EXPECT_EQ(w.timetableSequence, 1);
        EXPECT_EQ(w.timetableLine, 4);
        EXPECT_EQ(bus.image.get(2, 30), c.after);
        EXPECT_EQ(bus.locks.get(2, 30), clock.nowMs() + 200);
    }
}

TEST_F(SignalSwitchingTest, LogLineNamesTheAspectTheOperatorMeans)
{
    struct Case {
        int aspect;
        bool inverted;
        const char *text;
    };
    const Case cases[] = {
        { 0, false, " -> <338>" },
        { 0, true, " -> <340>" }, // inverted two-bit: both bits reversed
        { 1, false, " -> <339>" },
        { 1, true, " -> <381>" },
        { 2, true, " -> <338>" },
        { 3, false, " -> <381>" },
        { 4, false, "" },
        { 7, false, "" },
    };
    diagram::Signal &s = addSignal(3, 4, 1, 30, 5);
    s.name = "Ausfahrt";
    for (const Case &c : cases) {
        kvtest::held(s.aspect) = int8_t(c.aspect);
        s.inverted = c.inverted ? 0x80 : 0;
        EXPECT_EQ(
            signals().signalLogLine(3), "<380>003/Ausfahrt, <219> 1 (Com 2), <211> 030, <212> 5" + std::string(c.text));
    }
    s.name = "   ";
    kvtest::held(s.aspect) = 2;
    kvtest::held(s.requestLoco) = "BR 218";
    EXPECT_EQ(signals().signalLogLine(3), "<380>003, <219> 1 (Com 2), <211> 030, <212> 5 -> <340>  (BR 218)");
}

TEST_F(SignalSwitchingTest, SignalWithoutAddressHandsItsAspectToThePartner)
{
    // A partner with an address gets the aspect and its bits.
    addSignal(1, 1, 1, 0, 1).partnerSignal = 2;
    addSignal(2, 1, 1, 40, 2);
    buildIndex();
    kvtest::held(layout.signals[1].aspect) = 1;
    signals().SetSignalAspect(1, 3);
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(bus.writes[0].address, 40);
    EXPECT_EQ(bus.writes[0].value, 0x02);
    EXPECT_EQ(bus.writes[0].originTag, 3);
    EXPECT_EQ(layout.signals[2].aspect, 1);
    EXPECT_TRUE(drawer.drew("signal 1"));
    EXPECT_EQ(desk.loggedContaining("<380>"), 1); // the partner is not logged

    // A partner without an address only shows it: what the signal shows, as the partner's own
    // type and inversion give it (HP2 is aspect 4 on a type 6, aspect 2 on types 3 and 4; a
    // one-bit partner shows HP1 for it).
    struct Case {
        int type, aspect, partnerType, partnerAspect;
    };
    for (const Case &c : { Case { 3, 2, 6, 4 }, Case { 4, 2, 6, 4 }, Case { 6, 4, 3, 2 }, Case { 6, 4, 4, 2 },
             Case { 3, 2, 3, 2 }, Case { 6, 4, 6, 4 }, Case { 1, 1, 1, 1 }, Case { 4, 2, 1, 1 },
             Case { 4, 3, 1, 0 }, Case { 7, 4, 7, 1 } }) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.aspect) + " to " + std::to_string(c.partnerType));
        layout.clearDiagram();
        bus.writes.clear();
        drawer.calls.clear();
        addSignal(1, c.type, 1, 0, 1).partnerSignal = 2;
        addSignal(2, c.partnerType, 1, 0, 1);
        kvtest::held(layout.signals[1].aspect) = int8_t(c.aspect);
        signals().SetSignalAspect(1, 6);
        EXPECT_TRUE(bus.writes.empty());
        EXPECT_EQ(layout.signals[2].aspect, c.partnerAspect);
        EXPECT_TRUE(drawer.drew("signal 2"));
    }
}

TEST_F(SignalSwitchingTest, AutomaticAspectsFollowOneAnotherSigZeitApart)
{
    setAutoSignals(true);
    settings.sigSchalten = 1;
    settings.sigZeit = 2.5;
    kvtest::held(addBlock(10, 1, 50, 1).state) = 1; // occupied
    kvtest::held(addBlock(11, 1, 50, 2).state) = 0;
    kvtest::held(addBlock(12, 1, 50, 3).state) = 3; // requested and occupied
    addSignal(1, 1, 1, 30, 1).block = 10; // HP1 -> HP0
    addSignal(2, 1, 1, 30, 2).block = 11; // HP0 -> HP1
    addSignal(3, 1, 1, 30, 3).block = 12;
    addSignal(4, 1, 1, 30, 4).block = 11; // already HP1: nothing
    kvtest::held(layout.signals[1].aspect) = 1;
    kvtest::held(layout.signals[3].aspect) = 1;
    kvtest::held(layout.signals[4].aspect) = 1;
    buildIndex();
    const int64_t start = clock.nowMs();

    signals().UpdateAutomaticSignals(1);
    ASSERT_EQ(signals().delayedAspects().size(), 3u);
    EXPECT_EQ(signals().delayedAspects()[0].dueTick, start + 2500);
    EXPECT_EQ(signals().delayedAspects()[1].dueTick, start + 5000);
    EXPECT_EQ(signals().delayedAspects()[2].dueTick, start + 7500);
    EXPECT_EQ(signals().delayedAspects()[1].aspect, 1);
    EXPECT_EQ(desk.net.back(), (NetMessage { 'S', 1, 1, 0, 0 }));

    clock.advance(2499);
    signals().ProcessDelayedSignalAspects();
    EXPECT_TRUE(bus.writes.empty());
    clock.advance(1);
    signals().ProcessDelayedSignalAspects();
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(bus.writes[0].originTag, OriginDelayedSignal);
    EXPECT_EQ(layout.signals[1].aspect, 0);
    clock.advance(10000);
    signals().ProcessDelayedSignalAspects(); // one per cycle, even when several are due
    EXPECT_EQ(bus.writes.size(), 2u);

    // Switching the automatic signals off drops what is still pending.
    setAutoSignals(false);
    signals().ProcessDelayedSignalAspects();
    EXPECT_TRUE(signals().delayedAspects().empty());
    EXPECT_EQ(bus.writes.size(), 2u);
    signals().UpdateAutomaticSignals(1);
    EXPECT_EQ(desk.net.back(), (NetMessage { 'S', 0, 0, 0, 0 }));
    EXPECT_TRUE(signals().delayedAspects().empty());
}

TEST_F(SignalSwitchingTest, AutomaticSignalsDoNotSwitchWithoutSigSchalten)
{
    setAutoSignals(true);
    settings.sigSchalten = 0;
    kvtest::held(addBlock(10, 1, 50, 1).state) = 1;
    addSignal(1, 1, 1, 30, 1).block = 10;
    kvtest::held(layout.signals[1].aspect) = 1;
    signals().UpdateAutomaticSignals(0);
    EXPECT_TRUE(signals().delayedAspects().empty());
    EXPECT_TRUE(desk.net.empty());
}

TEST_F(SignalSwitchingTest, HeldPartnerOnTheSameByteGoesOutAsTheByteIsToShowIt)
{
    // Signal 2 (bits 3 and 4) repeats signal 1 (bits 1 and 2) and is held for a loco; its
    // record shows HP1, but a write still waiting (the operator's, judged when it goes out)
    // brings it to stop. Signal 1's write carries the partner as that byte has it, not its record.
    addSignal(1, 6, 1, 30, 1).partnerSignal = 2;
    addSignal(2, 6, 1, 30, 3);
    kvtest::held(layout.signals[2].requestLoco) = "BR 218";
    kvtest::held(layout.signals[2].aspect) = 1;
    buildIndex();
    bus.image.set(1, 30, 0x04);
    bus.waiting[{ 1, 30 }] = 0x00;
    kvtest::held(layout.signals[1].aspect) = 1;
    signals().SetSignalAspect(1, OriginSignalBatchHp1);
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(bus.writes[0].value & 0x0F, 0x01);

    // Not held, the partner follows its signal.
    bus.writes.clear();
    kvtest::held(layout.signals[2].requestLoco) = "";
    kvtest::held(layout.signals[2].aspect) = 0;
    signals().SetSignalAspect(1, OriginSignalBatchHp1);
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(bus.writes[0].value & 0x0F, 0x05);

    // Held and at proceed, it follows its signal to stop all the same: a stop is never refused.
    bus.writes.clear();
    bus.waiting.clear();
    bus.image.set(1, 30, 0x05);
    kvtest::held(layout.signals[2].requestLoco) = "BR 218";
    kvtest::held(layout.signals[2].aspect) = 1;
    kvtest::held(layout.signals[1].aspect) = 0;
    signals().SetSignalAspect(1, OriginSignalBatchHp0);
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(bus.writes[0].value & 0x0F, 0x00);
}

TEST_F(SignalSwitchingTest, BatchOverPutsHp0ToHp1AndTheRestToHp0)
{
    host.texts = &test::shippedDeskTexts();
    kvtest::held(addSignal(1, 4, 1, 30, 1).aspect) = 1;
    kvtest::held(addSignal(2, 4, 1, 30, 3).aspect) = 0;
    kvtest::held(addSignal(3, 4, 1, 30, 5).aspect) = 3;
    addSignal(4, 4, 1, 30, 7).firstPart = 0; // not drawn
    kvtest::held(layout.signals[4].aspect) = 2;
    buildIndex();
    signals().startBatch(2);
    signals().SwitchAllSignalsStep();
    signals().SwitchAllSignalsStep(); // 250 ms between two switched signals
    EXPECT_EQ(bus.writes.size(), 1u);
    for (int i = 0; i < 10 && signals().batch().active; ++i) {
        clock.advance(251);
        signals().SwitchAllSignalsStep();
    }
    EXPECT_FALSE(signals().batch().active);
    EXPECT_EQ(layout.signals[1].aspect, 0);
    EXPECT_EQ(layout.signals[2].aspect, 1);
    EXPECT_EQ(layout.signals[3].aspect, 0);
    EXPECT_EQ(layout.signals[4].aspect, 2);
    ASSERT_EQ(bus.writes.size(), 3u);
    EXPECT_EQ(bus.writes[0].originTag, OriginSignalBatchHp0);
    EXPECT_EQ(bus.writes[1].originTag, OriginSignalBatchHp1);
    EXPECT_EQ(bus.writes[2].originTag, OriginSignalBatchHp0);
    EXPECT_EQ(desk.log.back(), "Das Schalten aller Signale nach HP1 wurde beendet.");
}

TEST_F(SignalSwitchingTest, BatchToHp0SkipsSignalsAtHp0AndEndsWithItsMessage)
{
    host.texts = &test::shippedDeskTexts();
    kvtest::held(addSignal(1, 1, 1, 30, 1).aspect) = 0;
    kvtest::held(addSignal(2, 1, 1, 30, 2).aspect) = 1;
    buildIndex();
    signals().startBatch(0);
    for (int i = 0; i < 5 && signals().batch().active; ++i) {
        signals().SwitchAllSignalsStep();
        clock.advance(300);
    }
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(layout.signals[2].aspect, 0);
    EXPECT_EQ(desk.log.back(), "Das Schalten aller Signale nach HP0 wurde beendet.");
}

TEST_F(SignalSwitchingTest, ClickChoosesTheAspectByPartTypeCtrlAndInversion)
{
    struct Case {
        int type, part;
        bool ctrl, inverted;
        int before, aspect;
        const char *text;
    };
    const Case cases[] = {
        // The foot cycles.
        { 1, 5, false, false, 0, 1, "" },
        { 1, 5, false, false, 3, 0, "" },
        { 2, 5, false, false, 1, 0, "" },
        { 5, 5, false, false, 2, 1, "" },
        { 3, 5, false, false, 0, 1, "" },
        { 3, 5, false, false, 1, 2, "" },
        { 3, 5, false, false, 2, 0, "" },
        { 3, 5, false, false, 3, 3, "" },
        { 4, 5, false, false, 2, 3, "" },
        { 4, 5, false, false, 3, 0, "" },
        { 6, 5, false, false, 2, 4, "" }, // unchanged; its bits 11 read back as 4
        { 7, 5, false, false, 2, 0, "" },
        { 7, 5, false, false, 1, 0, "" }, // one bit: HP1 and HP0 alternate
        // The lamps.
        { 1, 0, false, false, 1, 0, " -> HP0" },
        { 1, 0, false, true, 0, 1, " -> HP0" },
        { 1, 3, false, false, 0, 1, " -> HP1" },
        { 1, 1, false, true, 1, 0, " -> HP1" },
        { 2, 0, false, true, 0, 1, " -> HP0" },
        { 3, 1, false, false, 0, 1, " -> HP1" },
        { 5, 1, false, true, 0, 0, " -> HP1" },
        { 4, 2, true, false, 0, 3, " -> Sh1" },
        { 4, 2, true, true, 0, 1, " -> Sh1" }, // inverted two-bit: both bits reversed
        { 3, 2, true, false, 0, 2, " -> HP2" },
        { 4, 2, false, true, 0, 0, " -> HP2" },
        { 2, 3, false, false, 1, 1, "" },
        { 6, 1, false, false, 0, 1, "" },
        { 7, 1, false, true, 1, 0, "" }, // inverted one-bit: HP1 is the bit clear
        { 6, 2, true, false, 0, 4, "" },
        { 6, 2, true, true, 1, 0, "" },
        { 7, 2, true, false, 1, 0, "" },
        { 6, 2, false, true, 0, 4, "" },
        { 6, 0, false, false, 3, 3, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " part " + std::to_string(c.part) + (c.ctrl ? " ctrl" : "")
            + (c.inverted ? " inverted" : "") + " from " + std::to_string(c.before));
        layout.clearDiagram();
        bus.writes.clear();
        diagram::Signal &s = addSignal(3, c.type, 1, 30, 1);
        kvtest::held(s.aspect) = int8_t(c.before);
        s.inverted = c.inverted ? 0x80 : 0;
        buildIndex();
        const SignalClickResult r = signals().HandleSignalClick(3, c.part, c.ctrl, false);
        EXPECT_TRUE(r.switched);
        EXPECT_EQ(r.aspect, c.aspect);
        EXPECT_EQ(r.text, c.text);
        ASSERT_FALSE(bus.writes.empty());
        EXPECT_EQ(bus.writes[0].originTag, OriginClick);
        EXPECT_EQ(bus.writes[0].value & 1, diagram::signalAspectPattern(c.aspect) & 1);
    }
}

TEST_F(SignalSwitchingTest, HeldSignalRefusesTheClickUnlessShiftIsHeld)
{
    host.texts = &test::shippedDeskTexts();
    diagram::Signal &s = addSignal(3, 1, 1, 30, 1);
    kvtest::held(s.requestLoco) = "BR 218";
    buildIndex();
    SignalClickResult r = signals().HandleSignalClick(3, 1, false, false);
    EXPECT_FALSE(r.switched);
    EXPECT_EQ(layout.signals[3].aspect, 0); // the record keeps what the bus shows
    EXPECT_TRUE(bus.writes.empty());
    EXPECT_TRUE(desk.logged("Signal 003 ist angefordert von:  BR 218   (Umschalt-Taste)"));

    r = signals().HandleSignalClick(3, 1, false, true);
    EXPECT_TRUE(r.switched);
    EXPECT_EQ(layout.signals[3].aspect, 1);
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(bus.writes[0].value, 0x01);

    // A stop is never refused: the click on the stop lamp and the command for a stored stop go
    // through, held or not.
    r = signals().HandleSignalClick(3, 0, false, false);
    EXPECT_TRUE(r.switched);
    ASSERT_EQ(bus.writes.size(), 2u);
    EXPECT_EQ(bus.writes[1].value, 0x00);
    kvtest::held(layout.signals[3].aspect) = 0;
    signals().SetSignalAspectManually(3, OriginClick, false);
    EXPECT_EQ(bus.writes.size(), 3u);
    // The command for a stored proceed is refused the same way as the click.
    kvtest::held(layout.signals[3].aspect) = 1;
    signals().SetSignalAspectManually(3, OriginClick, false);
    EXPECT_EQ(bus.writes.size(), 3u);
    signals().SetSignalAspectManually(3, OriginClick, true);
    EXPECT_EQ(bus.writes.size(), 4u);
}

TEST_F(SignalSwitchingTest, RouteAspectIsStoredWrittenAndDrawn)
{
    addSignal(3, 3, 1, 30, 1);
    buildIndex();
    signals().SetSignalAspectForRoute(3, 2);
    ASSERT_FALSE(bus.writes.empty());
    EXPECT_EQ(bus.writes[0].value, 0x03);
    EXPECT_EQ(bus.writes[0].originTag, 3);
    EXPECT_EQ(layout.signals[3].aspect, 2);
    EXPECT_TRUE(drawer.drew("signal 3"));
}

TEST_F(SignalSwitchingTest, HolderIsClearedOnlyForTheSameLoco)
{
    kvtest::held(addSignal(3, 1, 1, 30, 1).requestLoco) = "BR 218";
    layout.signals[3].block = 9;
    signals().ClearSignalHolder(9, "V 200");
    EXPECT_EQ(layout.signals[3].requestLoco, "BR 218");
    signals().ClearSignalHolder(9, "BR 218");
    EXPECT_EQ(layout.signals[3].requestLoco, "");
    signals().ClearSignalHolder(900, "BR 218"); // out of the table: ignored
    signals().ClearSignalHolder(-1, "BR 218");
}

// Every signal of the block: both that guard it, and the one whose turnout points elsewhere.
TEST_F(SignalSwitchingTest, HolderIsClearedForEverySignalOfTheBlock)
{
    for (int n : {3, 4, 5}) {
        kvtest::held(addSignal(n, 1, 1, 30 + n, 1).requestLoco) = "BR 218";
        layout.signals[size_t(n)].block = 9;
    }
    layout.signals[4].secondBlock = 9;
    layout.signals[4].block = 2;
    layout.signals[4].turnout = 1; // straight: reads block 2, not 9
    layout.blocks[9].signal = 5;   // the reader names the last one only
    signals().ClearSignalHolder(9, "BR 218");
    for (int n : {3, 4, 5})
        EXPECT_EQ(layout.signals[size_t(n)].requestLoco, "") << n;
}

TEST_F(SignalSwitchingTest, OutOfRangeSignalsAreIgnored)
{
    for (int n : { 0, -2, 801, 5000 }) {
        signals().SetSignalAspect(n, 6);
        signals().SetSignalAspectForRoute(n, 1);
        signals().HandleSignalClick(n, 5, false, false);
    }
    EXPECT_TRUE(bus.writes.empty());
    EXPECT_TRUE(desk.log.empty());
}

} // namespace
