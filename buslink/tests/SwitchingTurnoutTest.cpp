/*
 * Checks how turnouts are thrown, from the command bit written to the bus up to the feedback, the
 * coupled turnout, the refusals and the batch that throws all turnouts. Commands enter through
 * SwitchTurnout, SwitchTurnoutManually or throwTurnout, and answers from the layout enter through
 * fromBus(). Turnouts without a feedback address show their new position within the call, while
 * those with one wait for the feedback byte. Timed work moves on only when a test advances the
 * clock and then calls the check or batch step itself. Tests with several cases clear the diagram
 * and the recorded lists between them, because the fixture is shared within one test.
 */
#include "ShippedTexts.h"
#include "kvtest/HeldFields.h"
#include "SwitchingTestFixture.h"

using namespace buslink;
using namespace buslink::switchtest;

namespace
{

class TurnoutSwitchingTest : public SwitchingFixture
{
protected:
    TurnoutSwitching &turnouts() { return outputs.turnouts; }
    // Bits count from 1 as in the layout, so bit 3 is found by shifting right by 2.
    int bitOf(int line, int address, int bit) const { return (bus.image.get(line, address) >> (bit - 1)) & 1; }
    // The switching code's own trace lines (the evaluation traces its reactions as well).
    std::vector<std::string> switchTraceLines() const
    {
        std::vector<std::string> out;
        // The filter relies on the fixed time "12:00:00" of RecordingDesk: it looks for the end of
        // that time followed by the turnout text. Changing the fake time can make it find nothing.
        for (const std::string &l : desk.traceLines)
            if (l.find(":00  Weiche ") != std::string::npos)
                out.push_back(l);
        return out;
    }
};

// One row of the mode table: the command, the two flags that reverse it, the bit before and after,
// and the position and text expected from them.
struct ModeCase {
    int mode;
    int inverted;
    int drehen;
    int bitBefore;
    int bitAfter;
    int commanded;
    const char *text; // end of the status line
};

TEST_F(TurnoutSwitchingTest, ModeSetsTheCommandBitByInversionAndDrehen)
{
    // For modes 0 and 1 the bit is the mode reversed once by each flag that is set: mode 1 with
    // inverted 1 and drehen 0 gives 0, and with both set gives 1 again. The commanded position
    // stays the mode itself, whatever bit went out.
    const ModeCase cases[] = {
        { 1, 0, 0, 0, 1, 1, "  -> <216>" },
        { 1, 1, 0, 1, 0, 1, "  -> <216>" },
        { 1, 1, 1, 0, 1, 1, "  -> <216>" },
        { 1, 0, 1, 1, 0, 1, "  -> <216>" },
        { 0, 0, 0, 1, 0, 0, "  -> <217>" },
        { 0, 1, 0, 0, 1, 0, "  -> <217>" },
        { 0, 0, 1, 0, 1, 0, "  -> <217>" },
        // Over toggles the bit and names the position by the turnout's own flag only.
        { 2, 1, 1, 1, 0, 1, "  -> <216>" },
        { 2, 1, 0, 0, 1, 0, "  -> <217>" },
        { 2, 0, 1, 0, 1, 1, "  -> <216>" },
        { 2, 0, 0, 1, 0, 0, "  -> <217>" },
    };
    for (const ModeCase &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " inverted " + std::to_string(c.inverted) + " drehen "
            + std::to_string(c.drehen) + " bit " + std::to_string(c.bitBefore));
        layout.clearDiagram();
        bus.writes.clear();
        desk.log.clear();
        addTurnout(5, 1, 20, 3).inverted = int8_t(c.inverted);
        buildIndex();
        settings.drehen = evalSettings.drehen = c.drehen;
        // The whole byte is filled, not just bit 3, so a write that disturbs a neighbouring bit
        // shows. Setting the image directly bypasses the evaluation and leaves the shown position
        // alone.
        bus.image.set(1, 20, c.bitBefore ? 0xFF : 0x00);

        turnouts().SwitchTurnout(5, c.mode, OriginClick);

        ASSERT_EQ(bus.writes.size(), 1u);
        const BusWrite &w = bus.writes[0];
        EXPECT_EQ(w.line, 1);
        EXPECT_EQ(w.address, 20);
        // Bit 3 has the value 0x04: setting it in an empty byte gives 0x04, clearing it in a full
        // one gives 0xFB.
        EXPECT_EQ(w.value, c.bitAfter ? (c.bitBefore ? 0xFF : 0x04) : (c.bitBefore ? 0xFB : 0x00));
        EXPECT_EQ(w.originTag, OriginClick);
        EXPECT_EQ(w.objectKind, KindTurnout);
        EXPECT_EQ(bitOf(1, 20, 3), c.bitAfter);
        EXPECT_EQ(layout.turnouts[5].commandedPosition, c.commanded);
        // Without feedback the evaluation of the write shows the new position at once.
        EXPECT_EQ(layout.turnouts[5].shownPosition, c.commanded);
        ASSERT_EQ(desk.log.size(), 1u);
        EXPECT_EQ(desk.log[0], std::string("<218> 005, <219> 1 (Com 2), <211> 020, <212> 3") + c.text);
    }
}

TEST_F(TurnoutSwitchingTest, UnknownModeRewritesTheByteUnchanged)
{
    addTurnout(5, 1, 20, 3).commandedPosition = 1;
    buildIndex();
    bus.image.set(1, 20, 0x04);
    // Mode 7 is none of the three known modes. The byte 0x04 still goes out, with the bit and the
    // commanded position as they were, so an unknown mode costs a write but moves nothing.
    turnouts().SwitchTurnout(5, 7, OriginClick);
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(bus.writes[0].value, 0x04);
    EXPECT_EQ(layout.turnouts[5].commandedPosition, 1);
    // The status line names the commanded position when the switch had no text.
    EXPECT_EQ(desk.log.back(), "<218> 005, <219> 1 (Com 2), <211> 020, <212> 3  -> <216>");
}

TEST_F(TurnoutSwitchingTest, WriteCarriesTheTimetablePositionAndIsEchoLocked)
{
    addTurnout(5, 1, 20, 3);
    buildIndex();
    host.sequence = 2;
    host.line = 17;
    // The last argument is the origin. The timetable position is not passed in but asked of the
    // host, so it has to be set before the call.
    turnouts().SwitchTurnout(5, 1, 2);
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(bus.writes[0].timetableSequence, 2);
    EXPECT_EQ(bus.writes[0].timetableLine, 17);
    // The clock has not moved since the write, so the lock must end exactly 200 ms after the
    // current time.
    EXPECT_EQ(bus.locks.get(1, 20), clock.nowMs() + 200);
    ASSERT_EQ(bus.changes.size(), 1u);
    EXPECT_EQ(bus.changes[0], (BusChange { 1, 20, 0x04 }));
}

TEST_F(TurnoutSwitchingTest, TurnoutWithoutAValidCommandBitIsLeftAlone)
{
    struct Bad {
        int line, address, bit;
    };
    // The rows sit just outside the usable ranges: addresses 0 and 128, bits 0 and 9, besides a
    // negative address and a line that is too high. Each must end before a write, a log line or a
    // drawing.
    for (const Bad &b : { Bad { 1, 0, 3 }, Bad { 1, 128, 3 }, Bad { 1, -4, 3 }, Bad { 9, 20, 3 }, Bad { 1, 20, 0 },
             Bad { 1, 20, 9 } }) {
        SCOPED_TRACE(std::to_string(b.line) + "/" + std::to_string(b.address) + "/" + std::to_string(b.bit));
        layout.clearDiagram();
        addTurnout(5, b.line, b.address, b.bit);
        // The sources made for these impossible addresses are dropped and the index is not built,
        // so the refusal rests on SwitchTurnout's own checks.
        layout.addressSources.clear();
        turnouts().SwitchTurnout(5, 1, OriginClick);
        EXPECT_TRUE(bus.writes.empty());
        EXPECT_TRUE(desk.log.empty());
        EXPECT_TRUE(drawer.calls.empty());
    }
    // Turnout numbers outside the table, on both sides, must be turned away before they are used
    // as an index.
    turnouts().SwitchTurnout(0, 1, OriginClick);
    turnouts().SwitchTurnout(801, 1, OriginClick);
    turnouts().SwitchTurnout(-1, 1, OriginClick);
    EXPECT_TRUE(bus.writes.empty());
}

TEST_F(TurnoutSwitchingTest, TraceLineCarriesThePrefixOfTheOrigin)
{
    addTurnout(5, 1, 20, 3);
    buildIndex();
    desk.trace = true;
    const std::pair<int, const char *> cases[] = {
        { 2, "FP   " },
        { 3, "FS   " },
        { 6, "" },
        { 12, "Pa   " },
        { 16, "Ar   " },
        { 17, "Ag   " },
        { 0, "" },
    };
    for (const auto &[origin, prefix] : cases) {
        SCOPED_TRACE(origin);
        desk.traceLines.clear();
        // Without this reset the byte would keep the bit from the previous round; starting from 0,
        // each round ends at 00000100, and the expected lines differ only in the prefix.
        bus.image.set(1, 20, 0);
        turnouts().SwitchTurnout(5, 1, origin);
        const auto lines = switchTraceLines();
        ASSERT_EQ(lines.size(), 1u);
        // The leading number is the fake clock's 10000 padded to eight digits, so advancing the
        // clock earlier in this test would change the expected text.
        EXPECT_EQ(lines[0],
            "00010000 - 12:00:00  Weiche 5, Adr: 020, Bit: 3: 00000100   " + std::string(prefix) + "-> <216>");
    }
    desk.trace = false;
    desk.traceLines.clear();
    turnouts().SwitchTurnout(5, 0, 3);
    EXPECT_TRUE(switchTraceLines().empty());
}

TEST_F(TurnoutSwitchingTest, MissingFeedbackIsReportedOnceAfterTheSwitchingTime)
{
    diagram::Turnout &t = addTurnout(7, 1, 20, 1, 21);
    t.name = "Einfahrt";
    buildIndex();
    setFeedbackChecking(true);
    settings.zeitSpule = 1;

    turnouts().SwitchTurnout(7, 1, OriginClick);
    // An armed check is linked from both sides: the list holds it with its id, and the turnout
    // keeps that id in pendingCheck, where 0 means none. Both must be cleared together.
    ASSERT_EQ(turnouts().checks().size(), 1u);
    EXPECT_EQ(layout.turnouts[7].pendingCheck, turnouts().checks()[0].id);
    // Drawn in the switching colour until the feedback comes.
    EXPECT_EQ(host.switching, std::vector<int> { 7 });
    EXPECT_EQ(layout.turnouts[7].shownPosition, 0);

    // zeitSpule 1 gives 1000 ms. At exactly 1000 ms the check is not yet overdue; one millisecond
    // later it is, so the comparison is strict.
    clock.advance(1000);
    turnouts().CheckTurnoutSwitchFailure();
    EXPECT_EQ(desk.loggedContaining("<1474>"), 0);
    clock.advance(1);
    turnouts().CheckTurnoutSwitchFailure();
    EXPECT_TRUE(desk.logged("<218> 007\\Einfahrt  <1474>"));
    EXPECT_TRUE(turnouts().checks().empty());
    EXPECT_EQ(layout.turnouts[7].pendingCheck, 0);
    // The report removed the check, so later calls find nothing to repeat, although the feedback
    // is still missing.
    clock.advance(5000);
    turnouts().CheckTurnoutSwitchFailure();
    EXPECT_EQ(desk.loggedContaining("<1474>"), 1);
}

TEST_F(TurnoutSwitchingTest, MotorTurnoutGetsItsOwnTimeAndASecondSwitchReArmsTheCheck)
{
    // driveKind 1 makes the check use zeitMotor, here 3 for 3000 ms, in place of zeitSpule.
    addTurnout(3, 2, 40, 8, 41).driveKind = 1;
    buildIndex();
    setFeedbackChecking(true);
    settings.zeitMotor = 3;

    turnouts().SwitchTurnout(3, 1, OriginClick);
    clock.advance(2000);
    turnouts().SwitchTurnout(3, 0, OriginClick);
    // The second throw replaces the running check and does not add one. Started at 10000, the
    // first was due at 13000; the second, thrown at 12000, is due at 15000.
    ASSERT_EQ(turnouts().checks().size(), 1u);
    EXPECT_EQ(turnouts().checks()[0].dueTick, clock.nowMs() + 3000);
    // The clock now stands at 14000, past the first due time, so a report here would mean the old
    // check had survived. At 15001 the second one is overdue.
    clock.advance(2000); // due from the first switch, not from the second
    turnouts().CheckTurnoutSwitchFailure();
    EXPECT_EQ(desk.loggedContaining("<1474>"), 0);
    clock.advance(1001);
    turnouts().CheckTurnoutSwitchFailure();
    EXPECT_TRUE(desk.logged("<218> 003  <1474>"));
}

TEST_F(TurnoutSwitchingTest, NoCheckWithoutFeedbackWatching)
{
    struct Case {
        bool checking;
        int rmAus;
        int feedback;
    };
    // Each row removes one condition and keeps the other two: checking switched off, rmAus set, or
    // no feedback address. One is enough to leave the throw without a check.
    for (const Case &c : { Case { false, 0, 21 }, Case { true, 1, 21 }, Case { true, 0, 0 } }) {
        layout.clearDiagram();
        addTurnout(7, 1, 20, 1, c.feedback);
        buildIndex();
        setFeedbackChecking(c.checking);
        settings.rmAus = evalSettings.rmAus = c.rmAus;
        turnouts().SwitchTurnout(7, 1, OriginClick);
        EXPECT_TRUE(turnouts().checks().empty());
        EXPECT_EQ(layout.turnouts[7].pendingCheck, 0);
    }
}

TEST_F(TurnoutSwitchingTest, ArrivingFeedbackCancelsTheCheckSilently)
{
    addTurnout(7, 1, 20, 1, 21);
    buildIndex();
    setFeedbackChecking(true);
    bus.image.set(1, 21, 0x01); // feedback reads straight

    turnouts().SwitchTurnout(7, 1, OriginClick);
    EXPECT_EQ(layout.turnouts[7].shownPosition, 0);
    // The command bit and the feedback bit read in opposite ways: a set command bit means
    // diverging for this turnout, a set feedback bit means straight. The feedback therefore has to
    // fall from 0x01 to 0x00 to confirm the throw.
    fromBus(1, 21, 0x00); // a clear feedback bit reads diverging
    EXPECT_EQ(layout.turnouts[7].shownPosition, 1);
    EXPECT_TRUE(turnouts().checks().empty());
    EXPECT_EQ(layout.turnouts[7].pendingCheck, 0);
    clock.advance(10000);
    turnouts().CheckTurnoutSwitchFailure();
    EXPECT_EQ(desk.loggedContaining("<1474>"), 0);
    // The byte answers the desk's own command, so it must not be logged as a throw from outside.
    EXPECT_EQ(desk.loggedContaining("wurde von Extern gestellt"), 0);
}

TEST_F(TurnoutSwitchingTest, CoupledTurnoutFollowsTheFeedbackOnceAndNeverSwitchesBack)
{
    // The two name each other, which is what could make them throw one another for ever.
    addTurnout(1, 1, 20, 1, 21).coupledTurnout = 2;
    addTurnout(2, 1, 22, 1, 23).coupledTurnout = 1;
    buildIndex();
    setFeedbackChecking(true);
    bus.image.set(1, 21, 0x01);
    bus.image.set(1, 23, 0x01);

    turnouts().SwitchTurnout(1, 1, OriginClick);
    // Turnout 1 has a feedback address, so its partner is not thrown yet; couplingPending notes
    // that it has still to follow, and one write has gone out so far.
    EXPECT_EQ(layout.turnouts[1].couplingPending, 1);
    ASSERT_EQ(bus.writes.size(), 1u);

    fromBus(1, 21, 0x00); // A's feedback: B is toggled with the coupled tag
    ASSERT_EQ(bus.writes.size(), 2u);
    EXPECT_EQ(bus.writes[1].address, 22);
    EXPECT_EQ(bus.writes[1].value, 0x01);
    EXPECT_EQ(bus.writes[1].originTag, OriginCoupledTurnout);
    EXPECT_EQ(layout.turnouts[1].couplingPending, 0);
    // A throw with the coupled tag leaves no follow pending on turnout 2. If it did, turnout 2's
    // feedback would throw turnout 1 again.
    EXPECT_EQ(layout.turnouts[2].couplingPending, 0);

    fromBus(1, 23, 0x00); // B's feedback toggles nothing
    EXPECT_EQ(bus.writes.size(), 2u);
    EXPECT_EQ(layout.turnouts[2].shownPosition, 1);
    EXPECT_TRUE(turnouts().checks().empty());
}

// A throw that holds its coupled turnout back (Ctrl at the click, or the gate refusing the
// coupled turnout to whoever throws) ends a follow an earlier throw left waiting for the
// feedback: the feedback then moves nothing, not even with the earlier thrower's Shift.
TEST_F(TurnoutSwitchingTest, ThrowHoldingItsCoupledTurnoutBackEndsAFollowLeftPending)
{
    struct Case {
        const char *name;
        bool shiftFirst; // the first click with Shift
        bool ctrlSecond; // the second click with Ctrl
        int blockState;  // of the coupled turnout's block 12 after the first click
    };
    // Two ways to hold the partner back at the second click. In the second row Shift lets the
    // first click pass, and the block becomes busy before the second click, made without Shift.
    const Case cases[] = {
        {"Ctrl at the second click", false, true, 0},
        {"a train entered the coupled turnout's block", true, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        layout.clearDiagram();
        addTurnout(1, 1, 20, 1, 21).coupledTurnout = 2;
        diagram::Turnout &coupled = addTurnout(2, 1, 22, 1, 23);
        coupled.coupledTurnout = 1;
        coupled.block = 12;
        kvtest::held(layout.blocks[12].state) = 0;
        buildIndex();
        bus.image.set(1, 20, 0x00);
        bus.image.set(1, 21, 0x01);
        bus.image.set(1, 22, 0x00);
        bus.image.set(1, 23, 0x01);

        ASSERT_TRUE(turnouts().SwitchTurnoutManually(1, 1, OriginClick, c.shiftFirst, false));
        ASSERT_EQ(layout.turnouts[1].couplingPending, 1);
        kvtest::held(layout.blocks[12].state) = int8_t(c.blockState);
        // The click itself still succeeds: only the partner is held back, and turnout 1 moves to
        // 0.
        ASSERT_TRUE(turnouts().SwitchTurnoutManually(1, 0, OriginClick, false, c.ctrlSecond));
        EXPECT_EQ(layout.turnouts[1].couplingPending, 0);

        // Both clicks have written by now. Emptying the list leaves just what the feedback causes,
        // which must be nothing.
        bus.writes.clear();
        fromBus(1, 21, 0x00); // the feedback of the first throw
        EXPECT_TRUE(bus.writes.empty());
        EXPECT_EQ(bus.image.get(1, 22), 0x00);
    }
}

TEST_F(TurnoutSwitchingTest, ManualSwitchIsRefusedForABusyBlockOrAHolderUnlessShiftIsHeld)
{
    struct Case {
        int blockState;
        const char *holder;
        bool shift;
        bool switched;
        const char *message;
    };
    // The block is tested before the holder: with state 2 and a holder the line names the block,
    // and the holder is named only when the block is free. Shift passes both tests, as the last
    // row shows with state 3 and a holder together.
    const Case cases[] = {
        { 0, "", false, true, nullptr },
        { 1, "", false, false, "Weichen-Block 012 ist nicht frei oder angefordert    (Umschalt-Taste)" },
        { 2, "BR 218", false, false, "Weichen-Block 012 ist nicht frei oder angefordert    (Umschalt-Taste)" },
        { 0, "BR 218", false, false, "Weiche 005 ist angefordert von:  BR 218   (Umschalt-Taste)" },
        { 3, "BR 218", true, true, nullptr },
    };
    host.texts = &test::shippedDeskTexts();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.blockState) + " " + c.holder + (c.shift ? " shift" : ""));
        layout.clearDiagram();
        bus.writes.clear();
        desk.log.clear();
        diagram::Turnout &t = addTurnout(5, 1, 20, 3);
        t.block = 12;
        kvtest::held(t.requestLoco) = c.holder;
        kvtest::held(layout.blocks[12].state) = int8_t(c.blockState);
        buildIndex();
        turnouts().SwitchTurnoutManually(5, 2, OriginClick, c.shift);
        EXPECT_EQ(bus.writes.size(), c.switched ? 1u : 0u);
        if (c.message) {
            ASSERT_EQ(desk.log.size(), 1u);
            EXPECT_EQ(desk.log[0], c.message);
        }
    }
}

// A refused click's line speaks the desk's language.
struct ClickRefusalRow {
    int language;
    const char *blockBusy, *held;
};

// Runs the turnout fixture once for each language row, so a new language needs only another row
// below.
class TurnoutClickRefusalTest : public TurnoutSwitchingTest, public ::testing::WithParamInterface<ClickRefusalRow> {};

TEST_P(TurnoutClickRefusalTest, LinesInTheDesksLanguage)
{
    host.texts = &test::shippedDeskTexts(GetParam().language);
    diagram::Turnout &t = addTurnout(5, 1, 20, 3);
    t.block = 12;
    kvtest::held(layout.blocks[12].state) = 1;
    buildIndex();
    turnouts().SwitchTurnoutManually(5, 2, OriginClick, false);
    // The block is freed before the holder is set; otherwise the second click would be refused for
    // the block again and the holder's line would not appear.
    kvtest::held(layout.blocks[12].state) = 0;
    kvtest::held(t.requestLoco) = "BR 218";
    turnouts().SwitchTurnoutManually(5, 2, OriginClick, false);
    EXPECT_TRUE(bus.writes.empty());
    EXPECT_EQ(desk.log, (std::vector<std::string>{GetParam().blockBusy, GetParam().held}));
}

// The accented letters are written as UTF-8 bytes, so the source encoding does not matter. A hex
// escape takes in every hex digit that follows it, so the next character must not be a digit or a
// letter from a to f.
INSTANTIATE_TEST_SUITE_P(
    Languages, TurnoutClickRefusalTest,
    ::testing::Values(
        ClickRefusalRow { 1, "Weichen-Block 012 ist nicht frei oder angefordert    (Umschalt-Taste)",
                          "Weiche 005 ist angefordert von:  BR 218   (Umschalt-Taste)" },
        ClickRefusalRow { 2, "Turnout block 012 is not free or is requested    (Shift key)",
                          "Turnout 005 is held by:  BR 218   (Shift key)" },
        ClickRefusalRow { 4, "Canton de l'aiguillage 012 non libre ou demand\xC3\xA9    (touche Maj)",
                          "L'aiguillage 005 est r\xC3\xA9serv\xC3\xA9 par :  BR 218   (touche Maj)" }));

// The coupled turnout follows a click, unless Ctrl was held at that click; the hold ends
// with the click.
TEST_F(TurnoutSwitchingTest, CtrlAtTheClickLeavesTheCoupledTurnoutAlone)
{
    addTurnout(1, 1, 12, 1).coupledTurnout = 2;
    addTurnout(2, 1, 14, 1);
    buildIndex();
    struct Step {
        bool ctrl;
        size_t writes;
        // The steps build on each other and cannot be reordered. After the first the pair stands
        // at 1 and 0; the second brings turnout 1 back to 0, where turnout 2 already is, so one
        // write is enough. The third moves both, and the fourth leaves turnout 2 behind at 1.
        int position1, position2;
    } steps[] = {{true, 1, 1, 0}, {false, 1, 0, 0}, {false, 2, 1, 1}, {true, 1, 0, 1}};
    for (const Step &s : steps) {
        bus.writes.clear();
        turnouts().SwitchTurnoutManually(1, 2, OriginClick, false, s.ctrl);
        EXPECT_EQ(bus.writes.size(), s.writes) << s.ctrl;
        EXPECT_EQ(layout.turnouts[1].shownPosition, s.position1);
        EXPECT_EQ(layout.turnouts[2].shownPosition, s.position2);
    }
}

// Turnouts 1 and 2 coupled; route 5, set for BR01, holds turnout 2 when `held`; route 6 for
// V200 is being set and names turnout 1 (and turnout 2 when `namesBoth`).
void coupledPairWithRoutes(diagram::Layout &layout, bool held, bool namesBoth)
{
    // A route finds its entries from firstCheckEntry, which counts from 1: route 5 starts at the
    // first entry, route 6 at the second. Route 6 comes last, so further entries for it can be
    // appended without breaking its run.
    layout.checkEntries = {{5, diagram::KindTurnout, 2}, {6, diagram::KindTurnout, 1}};
    if (namesBoth)
        layout.checkEntries.push_back({6, diagram::KindTurnout, 2});
    diagram::Route &r5 = layout.routes[5];
    r5.firstCheckEntry = 1;
    kvtest::held(r5.state) = held ? 5 : 0;
    kvtest::held(r5.holdsObjects) = held ? 1 : 0;
    kvtest::held(r5.requester) = "BR01";
    diagram::Route &r6 = layout.routes[6];
    r6.firstCheckEntry = 2;
    kvtest::held(r6.state) = 3;
    kvtest::held(r6.holdsObjects) = 1;
    kvtest::held(r6.requester) = "V200";
    // Turnout 1's holder is left to the caller, since it depends on who throws it.
    kvtest::held(layout.turnouts[2].requestLoco) = held ? "BR01" : "";
}

// A follow left pending by a route's throw is asked, when the feedback comes, as that route's
// requester only while the route still holds for that requester: route 6 threw turnout 1 for
// V200 with V200's train identified in turnout 2's block, which it holds; taken back and asked for BR01 before
// the feedback came, its old requester's rights move nothing under that train.
TEST_F(TurnoutSwitchingTest, PendingFollowOfARouteEndsWithItsRequesterRights)
{
    // The first round shows that the follow does work while route 6 is still V200's; without it,
    // the second round could pass simply because nothing ever follows.
    for (const bool requestedAgain : {false, true}) {
        SCOPED_TRACE(requestedAgain ? "route 6 asked for BR01 since" : "route 6 still V200's");
        layout.clearDiagram();
        bus.writes.clear();
        desk.log.clear();
        addTurnout(1, 1, 20, 1, 21).coupledTurnout = 2;
        diagram::Turnout &coupled = addTurnout(2, 1, 22, 1, 23);
        coupled.coupledTurnout = 1;
        coupled.block = 12;
        coupledPairWithRoutes(layout, false, false);
        kvtest::held(layout.turnouts[1].requestLoco) = "V200";
        // Route 6 holds the block its requester's train stands in.
        layout.checkEntries.push_back({6, diagram::KindBlock, 12});
        kvtest::held(layout.blocks[12].state) = 5;
        kvtest::held(layout.blocks[12].requestLoco) = "V200";
        kvtest::held(layout.blocks[12].route) = 6;
        layout.blocks[12].detectedLoco = "V200";
        buildIndex();
        bus.image.set(1, 20, 0x00);
        bus.image.set(1, 21, 0x01);
        bus.image.set(1, 22, 0x00);
        bus.image.set(1, 23, 0x01);

        // The request names the route and its requester, and both are looked at again when the
        // feedback comes. The 3 is just the origin of the write.
        ASSERT_TRUE(turnouts().throwTurnout(1, 1, 3, routeRequest(6, "V200")).allowed());
        ASSERT_EQ(layout.turnouts[1].couplingPending, 1);
        if (requestedAgain) {
            // Route 6 and turnout 1 change to the new requester, while the block and the train in
            // it stay V200's.
            kvtest::held(layout.routes[6].requester) = "BR01";
            kvtest::held(layout.turnouts[1].requestLoco) = "BR01";
        }
        bus.writes.clear();
        fromBus(1, 21, 0x00); // turnout 1's feedback
        EXPECT_EQ(bus.writes.size(), requestedAgain ? 0u : 1u);
        EXPECT_EQ(bus.image.get(1, 22), requestedAgain ? 0x00 : 0x01);
        // The follow ends whether it was carried out or refused, so a later feedback byte cannot
        // revive it.
        EXPECT_EQ(layout.turnouts[1].couplingPending, 0);
    }
}

// A coupled turnout follows only where the interlocking lets whoever throws its partner throw
// it too; otherwise it stays and the refusal is logged. The partner is refused as well when the
// two share a bit (they cannot move apart) or when the route throwing it needs both.
TEST_F(TurnoutSwitchingTest, CoupledTurnoutFollowsOnlyWhereTheGateAllowsIt)
{
    struct Case {
        const char *name;
        bool held, byRoute, namesBoth, sameBit;
        bool firstThrown, secondThrown;
    };
    // The rows part the outcomes: with turnout 2 held, turnout 1 moves alone for the operator or
    // for a route that names only turnout 1. If the route names both, or both hang on one bit,
    // neither moves.
    const Case cases[] = {
        {"turnout 2 free", false, false, false, false, true, true},
        {"operator, turnout 2 held", true, false, false, false, true, false},
        {"route naming turnout 1 only", true, true, false, false, true, false},
        {"route naming both", true, true, true, false, false, false},
        {"both on one bit", true, false, false, true, false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        layout.clearDiagram();
        bus.writes.clear();
        bus.image.set(1, 20, 0);
        bus.image.set(1, 22, 0);
        desk.log.clear();
        addTurnout(1, 1, 20, 1).coupledTurnout = 2;
        addTurnout(2, 1, k.sameBit ? 20 : 22, 1).coupledTurnout = 1;
        coupledPairWithRoutes(layout, k.held, k.namesBoth);
        // When the route throws turnout 1 it is also its holder, so a refusal can come only from
        // turnout 2.
        kvtest::held(layout.turnouts[1].requestLoco) = k.byRoute ? "V200" : "";
        buildIndex();
        const GateAnswer answer = turnouts().throwTurnout(1, 1, k.byRoute ? 3 : OriginClick,
                                                          k.byRoute ? routeRequest(6, "V200") : operatorRequest());
        EXPECT_EQ(answer.allowed(), k.firstThrown);
        EXPECT_EQ(layout.turnouts[1].shownPosition, k.firstThrown ? 1 : 0);
        EXPECT_EQ(layout.turnouts[2].shownPosition, k.secondThrown ? 1 : 0);
        if (!k.firstThrown) {
            EXPECT_TRUE(bus.writes.empty());
            // The answer names the obstacle, not the turnout asked for: turnout 2, held by route
            // 5.
            EXPECT_EQ(answer.number, 2);
            EXPECT_EQ(answer.route, 5);
        } else if (!k.secondThrown) {
            // A partner that stays is not an error for the caller, whose answer is still allowed;
            // the log line is where the refusal shows.
            EXPECT_EQ(bus.image.get(1, 22), 0);
            EXPECT_TRUE(desk.logged("<203> 002 <780>005 (BR01)  (<770> 001)"));
        }
    }
}

// The follow-ups the evaluation starts ask as well: turnout 1 thrown by another controller
// (asked as the operator), and turnout 1's feedback arriving after route 5 took turnout 2
// (asked as whoever threw turnout 1). Turnout 2 stays, the refusal is logged, and turnout 1's
// pending follow-up ends.
TEST_F(TurnoutSwitchingTest, FollowUpsOfTheEvaluationAskTheGate)
{
    for (const bool feedback : {false, true}) {
        SCOPED_TRACE(feedback ? "feedback" : "switching bit from outside");
        layout.clearDiagram();
        bus.writes.clear();
        desk.log.clear();
        bus.image.set(1, 20, 0);
        bus.image.set(1, 21, 0x01); // feedback bit set: straight
        bus.image.set(1, 22, 0);
        // Without a feedback address the command bit itself moves turnout 1, which the round with
        // an outside change needs; the other round needs address 21 so that the follow stays
        // pending.
        addTurnout(1, 1, 20, 1, feedback ? 21 : 0).coupledTurnout = 2;
        addTurnout(2, 1, 22, 1).coupledTurnout = 1;
        buildIndex();
        if (feedback) {
            turnouts().SwitchTurnoutManually(1, 1, OriginClick, false);
            ASSERT_EQ(layout.turnouts[1].couplingPending, 1);
            // Route 5 takes turnout 2 only after the click. Held earlier, it would be refused at
            // the click and no follow would be left pending for the feedback to try.
            coupledPairWithRoutes(layout, true, false);
            fromBus(1, 21, 0x00);
            EXPECT_EQ(layout.turnouts[1].couplingPending, 0);
        } else {
            coupledPairWithRoutes(layout, true, false);
            fromBus(1, 20, 0x01);
        }
        EXPECT_EQ(layout.turnouts[1].shownPosition, 1);
        EXPECT_EQ(layout.turnouts[2].shownPosition, 0);
        EXPECT_EQ(bus.image.get(1, 22), 0);
        EXPECT_TRUE(desk.logged("<203> 002 <780>005 (BR01)  (<770> 001)"));
    }
}

TEST_F(TurnoutSwitchingTest, StatusLineNamesTheTurnoutAndItsHolder)
{
    diagram::Turnout &t = addTurnout(7, 1, 20, 3);
    t.name = "Einfahrt";
    kvtest::held(t.requestLoco) = "BR 218";
    t.inverted = 1;
    t.commandedPosition = 1;
    // An inverted turnout commanded to 1 shows the straight text.
    EXPECT_EQ(turnouts().turnoutInfoLine(7, ""),
        "<218> 007/Einfahrt, <219> 1 (Com 2), <211> 020, <212> 3  -> <217>  (BR 218)");
    EXPECT_EQ(
        turnouts().turnoutInfoLine(7, "x"), "<218> 007/Einfahrt, <219> 1 (Com 2), <211> 020, <212> 3  x  (BR 218)");
    EXPECT_EQ(turnouts().turnoutInfoLine(900, ""), "");
}

TEST_F(TurnoutSwitchingTest, BatchSwitchesOneDrawnTurnoutPerStepAndEnds)
{
    host.texts = &test::shippedDeskTexts();
    addTurnout(1, 1, 20, 1);
    addTurnout(2, 1, 20, 2).shownPosition = 1;
    addTurnout(3, 1, 20, 3).firstPart = 0; // not drawn
    addTurnout(4, 1, 20, 4).driveKind = 1;
    buildIndex();
    // The byte matches the shown positions, with bit 2 set for turnout 2, so each write starts
    // from a consistent layout.
    bus.image.set(1, 20, 0x02);

    turnouts().startBatch(1);
    turnouts().SwitchAllTurnoutsStep();
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(bus.writes[0].originTag, OriginTurnoutBatchDiverging);
    // No time has passed since the first write, so this step must do nothing.
    turnouts().SwitchAllTurnoutsStep(); // waits 150 ms after a coil turnout
    EXPECT_EQ(bus.writes.size(), 1u);
    clock.advance(151);
    turnouts().SwitchAllTurnoutsStep(); // turnout 2 is already diverging: no write, no wait
    EXPECT_EQ(bus.writes.size(), 1u);
    // One step passes over turnouts that are not drawn until it finds one that is, so turnouts 3
    // and 4 take a single call. The clock need not move, because turnout 2 caused no wait.
    turnouts().SwitchAllTurnoutsStep(); // turnout 3 is skipped, 4 switched
    ASSERT_EQ(bus.writes.size(), 2u);
    EXPECT_EQ(bus.writes[1].value & 0x08, 0x08);
    // A motor turnout holds the batch for 400 ms, and again the exact limit is not enough. The end
    // is noticed, and logged, by the first step after the wait.
    clock.advance(400);
    turnouts().SwitchAllTurnoutsStep();
    EXPECT_TRUE(turnouts().batch().active);
    clock.advance(1);
    turnouts().SwitchAllTurnoutsStep();
    EXPECT_FALSE(turnouts().batch().active);
    EXPECT_EQ(desk.log.back(), "Das Schalten aller Weichen nach ab wurde beendet.");
    EXPECT_EQ(layout.turnouts[3].shownPosition, 0);
}

TEST_F(TurnoutSwitchingTest, BatchOverTogglesEachTurnoutAndEndsWithTheStraightMessage)
{
    host.texts = &test::shippedDeskTexts();
    addTurnout(1, 1, 20, 1);
    addTurnout(2, 1, 20, 2).shownPosition = 1;
    buildIndex();
    bus.image.set(1, 20, 0x02);
    turnouts().startBatch(2);
    // The limit of ten keeps a batch that never ends from hanging the test. Advancing 500 ms is
    // more than either wait, so no step is lost to waiting.
    for (int i = 0; i < 10 && turnouts().batch().active; ++i) {
        turnouts().SwitchAllTurnoutsStep();
        clock.advance(500);
    }
    ASSERT_EQ(bus.writes.size(), 2u);
    // The tag follows each turnout's new position, not the batch mode: turnout 1 goes from 0 to 1,
    // turnout 2 from 1 to 0.
    EXPECT_EQ(bus.writes[0].originTag, OriginTurnoutBatchDiverging);
    EXPECT_EQ(bus.writes[1].originTag, OriginTurnoutBatchStraight);
    EXPECT_EQ(layout.turnouts[1].shownPosition, 1);
    EXPECT_EQ(layout.turnouts[2].shownPosition, 0);
    EXPECT_EQ(desk.log.back(), "Das Schalten aller Weichen nach gerade wurde beendet.");
}

TEST_F(TurnoutSwitchingTest, HoldersOfTheLocoAreClearedAlongTheBlocksChain)
{
    kvtest::held(addTurnout(1, 1, 20, 1).requestLoco) = "BR 218";
    kvtest::held(addTurnout(2, 1, 20, 2).requestLoco) = "V 200";
    kvtest::held(addTurnout(3, 1, 20, 3).requestLoco) = "BR 218";
    kvtest::held(addTurnout(4, 1, 20, 4).requestLoco) = "BR 218"; // on another block
    layout.turnoutParts.resize(4);
    // The last three values are the turnout, its block and the next entry. From block 9 the chain
    // runs through entries 0, 2 and 3, that is turnouts 1, 2 and 3, and a 0 ends it. The block's
    // start counts from 1, while the links are plain indexes. Entry 1 belongs to block 10 and must
    // not be reached.
    layout.turnoutParts[0] = { 0, 0, 0, 0, 0, 0, 1, 9, 2 };
    layout.turnoutParts[1] = { 0, 0, 0, 0, 0, 0, 4, 10, 0 };
    layout.turnoutParts[2] = { 0, 0, 0, 0, 0, 0, 2, 9, 3 };
    layout.turnoutParts[3] = { 0, 0, 0, 0, 0, 0, 3, 9, 0 };
    layout.blocks[9].firstTurnoutPart = 1;

    turnouts().ClearTurnoutHolders(9, "BR 218");
    EXPECT_EQ(layout.turnouts[1].requestLoco, "");
    // Being on the chain is not enough: the holder must also be the loco named in the call, so V
    // 200 keeps turnout 2.
    EXPECT_EQ(layout.turnouts[2].requestLoco, "V 200");
    EXPECT_EQ(layout.turnouts[3].requestLoco, "");
    EXPECT_EQ(layout.turnouts[4].requestLoco, "BR 218");

    // A chain that loops back on itself ends.
    layout.turnoutParts[3].nextOnBlock = 2;
    // Entries 2 and 3 now point at each other. The call must return and still clear the holder it
    // meets on the way.
    turnouts().ClearTurnoutHolders(9, "V 200");
    EXPECT_EQ(layout.turnouts[2].requestLoco, "");
    // Block numbers outside the table must be ignored; the calls have no visible result, and
    // returning normally is the whole check.
    turnouts().ClearTurnoutHolders(0, "BR 218");
    turnouts().ClearTurnoutHolders(801, "BR 218");
}

TEST_F(TurnoutSwitchingTest, EvaluationInterfaceReachesTheSwitchingCode)
{
    addTurnout(7, 1, 20, 1, 21);
    buildIndex();
    setFeedbackChecking(true);
    // Going through the base class shows that the evaluation, which knows outputs by this
    // interface, reaches the same checks and turnouts as the tests do directly.
    SwitchingServices &services = outputs;
    services.SwitchTurnout(7, 1, 3);
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(bus.writes[0].originTag, 3);
    // The check is found by the id kept in the turnout, and cancelling clears both the list entry
    // and that id.
    services.cancelTurnoutCheck(layout.turnouts[7].pendingCheck);
    EXPECT_TRUE(turnouts().checks().empty());
    EXPECT_EQ(layout.turnouts[7].pendingCheck, 0);
}

} // namespace
