#include "buslinktest/LinkAccess.h"
#include "kvtest/HeldFields.h"
#include "ReplayHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace buslink;
using namespace buslink::test;

// ---------------------------------------------------------------- turnouts

namespace {

// Turnout 1 "W1" on line 1 address 12 bit 1; turnout 2 "W2" on address 14 bit 1.
struct TurnoutRig : ReplayHarness {
    explicit TurnoutRig(int inverted1 = 0, int inverted2 = 0, int feedback1 = 0, int feedback2 = 0)
    {
        Fixture f;
        f.turnout(1, 1, 12, 1, "W1").inverted = int8_t(inverted1);
        f.layout.turnouts[1].feedbackAddress = int16_t(feedback1);
        f.turnout(2, 1, 14, 1, "W2").inverted = int8_t(inverted2);
        f.layout.turnouts[2].feedbackAddress = int16_t(feedback2);
        load(f.layout);
    }
    diagram::Turnout &t(int n) { return layout.turnouts[size_t(n)]; }
};

} // namespace

TEST(TurnoutEvaluation, SwitchingBitGivesThePositionByBitInversionAndDrehen)
{
    struct Case {
        bool set;
        int inverted, drehen;
        int position;
        const char *log;
    };
    const Case cases[] = {
        {true, 0, 0, 1, "Weiche 001  (1:012:1), phy. bit 1, -dreh -umdrehen -> ab"},
        {false, 0, 0, 0, "Weiche 001  (1:012:1), phy. bit  -> gerade"},
        {true, 1, 0, 0, "Weiche 001  (1:012:1), phy. bit  -> gerade"},
        {false, 1, 0, 1, "Weiche 001  (1:012:1), phy. bit 0, +dreh -umdrehen -> ab"},
        {false, 0, 1, 1, "Weiche 001  (1:012:1), phy. bit 0, -dreh +umdrehen -> ab"},
        {true, 0, 1, 0, "Weiche 001  (1:012:1), phy. bit  -> gerade"},
        {true, 1, 1, 1, "Weiche 001  (1:012:1), phy. bit 1, +dreh +umdrehen -> ab"},
        {false, 1, 1, 0, "Weiche 001  (1:012:1), phy. bit  -> gerade"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.log);
        TurnoutRig rig(c.inverted);
        rig.settings.drehen = c.drehen;
        rig.t(1).shownPosition = int8_t(1 - c.position);
        rig.evaluator.evaluate(1, 12, c.set ? 0 : 1, c.set ? 1 : 0, 1);
        EXPECT_EQ(rig.t(1).shownPosition, c.position);
        EXPECT_EQ(rig.desk.objectLog, std::vector<std::string>{c.log});
        EXPECT_EQ(rig.drawer.calls, std::vector<std::string>{"turnout 1"});
    }
}

TEST(TurnoutEvaluation, WithFeedbackTheSwitchingBitIsOnlyLoggedAndTheFeedbackReadsTheOtherWay)
{
    TurnoutRig rig(0, 0, 13);
    ASSERT_TRUE(rig.fromBus(1, 12, 0x01));
    EXPECT_EQ(rig.t(1).shownPosition, 0);
    EXPECT_TRUE(rig.drawer.calls.empty());
    EXPECT_EQ(rig.desk.objectLog,
              std::vector<std::string>{"Weiche 001  (1:012:1),  wurde gestellt, phy. Bit 1 (-wd, -gwd)  -> ab"});

    rig.forget();
    ASSERT_TRUE(rig.fromBus(1, 13, 0x01));   // feedback bit set: straight
    EXPECT_EQ(rig.t(1).shownPosition, 0);
    EXPECT_EQ(rig.desk.objectLog,
              std::vector<std::string>{"Weiche 001  (1:013:1),  Rückmeldung, phy. Bit 1 (-wd)  -> gerade"});
    EXPECT_EQ(rig.drawer.calls, std::vector<std::string>{"turnout 1"});
    ASSERT_TRUE(rig.fromBus(1, 13, 0x00));
    EXPECT_EQ(rig.t(1).shownPosition, 1);
    EXPECT_EQ(rig.desk.objectLog.back(), "Weiche 001  (1:013:1),  Rückmeldung, phy. Bit 0 (-wd)  -> ab");

    // Inverted (own flag or Drehen): the feedback bit set means diverging.
    rig.settings.drehen = 1;
    ASSERT_TRUE(rig.fromBus(1, 13, 0x01));
    EXPECT_EQ(rig.t(1).shownPosition, 1);
    EXPECT_EQ(rig.desk.objectLog.back(), "Weiche 001  (1:013:1),  Rückmeldung, phy. Bit 1 (+wd)  -> ab");
}

// A change of the feedback byte that leaves turnout 1's bit as it was: where the turnout shows
// otherwise than that bit (the desk did not know the byte before, as with a pushing interface
// that never reported it), the turnout takes the bit; where it agrees, or the feedback is
// switched off, nothing happens to it.
TEST(TurnoutEvaluation, AFeedbackBitAChangeLeavesIsTakenWhereTheTurnoutShowsOtherwise)
{
    const struct {
        const char *name;
        int shownBefore, rmAus, oldValue, value;
        int shownAfter;
        bool logged;
    } cases[] = {
        {"bit clear, shown straight", 0, 0, 0x00, 0x02, 1, true},
        {"bit set, shown diverging", 1, 0, 0x01, 0x03, 0, true},
        {"bit clear, shown diverging", 1, 0, 0x00, 0x02, 1, false},
        {"feedback switched off", 0, 1, 0x00, 0x02, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TurnoutRig rig(0, 0, 13);
        rig.settings.rmAus = c.rmAus;
        rig.t(1).shownPosition = int8_t(c.shownBefore);
        rig.evaluator.evaluate(1, 13, c.oldValue, c.value, 1);
        EXPECT_EQ(rig.t(1).shownPosition, c.shownAfter);
        const bool logged = std::any_of(rig.desk.objectLog.begin(), rig.desk.objectLog.end(),
                                        [](const std::string &l) { return l.rfind("Weiche 001", 0) == 0; });
        EXPECT_EQ(logged, c.logged);
    }
}

TEST(TurnoutEvaluation, RmAusIgnoresTheFeedbackAndTakesTheSwitchingBit)
{
    TurnoutRig rig(0, 0, 13);
    rig.settings.rmAus = 1;
    ASSERT_TRUE(rig.fromBus(1, 13, 0x01));
    EXPECT_TRUE(rig.desk.objectLog.empty());
    EXPECT_EQ(rig.t(1).shownPosition, 0);
    ASSERT_TRUE(rig.fromBus(1, 12, 0x01));
    EXPECT_EQ(rig.t(1).shownPosition, 1);
}

TEST(TurnoutEvaluation, FeedbackCancelsThePendingCheckOrReportsAnOutsideSwitch)
{
    TurnoutRig rig(0, 0, 13);
    rig.settings.feedbackChecking = true;
    rig.t(1).pendingCheck = 7;
    ASSERT_TRUE(rig.fromBus(1, 13, 0x01));
    EXPECT_EQ(rig.switching.calls, std::vector<std::string>{"cancel check 7"});
    EXPECT_EQ(rig.t(1).pendingCheck, 0);
    EXPECT_TRUE(rig.desk.log.empty());

    ASSERT_TRUE(rig.fromBus(1, 13, 0x00));
    EXPECT_EQ(rig.desk.log, std::vector<std::string>{"Weiche 001\\W1  - wurde von Extern gestellt -"});
    rig.t(1).name.clear();
    ASSERT_TRUE(rig.fromBus(1, 13, 0x01));
    EXPECT_EQ(rig.desk.log.back(), "Weiche 001  - wurde von Extern gestellt -");

    // In the desk's language.
    rig.desk.useLanguage(2);
    ASSERT_TRUE(rig.fromBus(1, 13, 0x00));
    EXPECT_EQ(rig.desk.log.back(), "Turnout 001  - switched from outside -");

    rig.settings.feedbackChecking = false;
    rig.desk.log.clear();
    ASSERT_TRUE(rig.fromBus(1, 13, 0x00));
    EXPECT_TRUE(rig.desk.log.empty());
}

TEST(TurnoutEvaluation, FeedbackOfATurnoutWithCouplingPendingChangesOverItsCoupledTurnout)
{
    TurnoutRig rig(0, 0, 13);
    rig.t(1).coupledTurnout = 2;
    rig.t(1).couplingPending = 1;
    ASSERT_TRUE(rig.fromBus(1, 13, 0x01));
    EXPECT_EQ(rig.switching.calls, std::vector<std::string>{"turnout 2 mode 2 origin 12"});
}

TEST(CoupledTurnout, FollowsWithTheWrittenBitAndTakesOppositePositionsWhenInversionsDiffer)
{
    struct Case {
        int inverted1, inverted2, drehen;
        int value1;          // new byte of turnout 1
        int position2;       // the coupled turnout's position
        int written;         // the byte written to address 14, -1 none
    };
    const Case cases[] = {
        {0, 0, 0, 0x01, 1, 0x01},
        {0, 1, 0, 0x01, 0, 0x01},   // different flags: opposite position, its own bit inverted
        {1, 0, 0, 0x01, 1, 0x01},
        {0, 0, 1, 0x01, 0, 0x01},   // Drehen: both read their bits the other way
        {0, 0, 1, 0x00, 1, -1},     // already matching: nothing written
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.inverted1) + std::to_string(c.inverted2) + std::to_string(c.drehen)
                     + std::to_string(c.value1));
        TurnoutRig rig(c.inverted1, c.inverted2);
        rig.settings.drehen = c.drehen;
        rig.t(1).coupledTurnout = 2;
        rig.t(2).shownPosition = int8_t(c.written < 0 ? c.position2 : 1 - c.position2);
        rig.evaluator.evaluate(1, 12, c.value1 ^ 1, c.value1, 1);
        EXPECT_EQ(rig.t(2).shownPosition, c.position2);
        auto q = rig.queued();
        if (c.written < 0) {
            EXPECT_TRUE(q.empty());
            continue;
        }
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].address, 14);
        EXPECT_EQ(q[0].value, c.written);
        EXPECT_EQ(rig.image(1, 14), c.written);
        EXPECT_TRUE(rig.drawer.drew("turnout 2"));
        // Read back from the bus, the coupled turnout keeps the position it was given.
        rig.t(2).shownPosition = int8_t(1 - c.position2);
        rig.evaluator.evaluate(1, 14, c.written ^ 1, c.written, 1);
        EXPECT_EQ(rig.t(2).shownPosition, c.position2);
    }
}

// A coupled turnout with feedback is commanded by the follow, but shows where its feedback
// reports it until that bit changes: a signal reading it must not lead into a block the turnout
// may not lie towards yet. Without feedback (or with feedback switched off) it shows the
// followed position at once.
TEST(CoupledTurnout, AFollowerWithFeedbackShowsItsFeedbackUntilItReports)
{
    struct Case {
        const char *what;
        int feedback2, rmAus;
        int shownAfterFollow;
    };
    const Case cases[] = {
        {"feedback decides", 15, 0, 0},
        {"no feedback", 0, 0, 1},
        {"feedback switched off", 15, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TurnoutRig rig(0, 0, 0, c.feedback2);
        rig.settings.rmAus = c.rmAus;
        rig.t(1).coupledTurnout = 2;
        ASSERT_TRUE(rig.fromBus(1, 12, 0x01));
        ASSERT_EQ(rig.queued().size(), 1u);
        EXPECT_EQ(rig.t(2).shownPosition, c.shownAfterFollow);
        if (c.feedback2 == 0 || c.rmAus)
            continue;
        EXPECT_EQ(rig.t(2).commandedPosition, 1);
        // The follower's feedback reports diverging (its bit clears): now it shows it.
        ASSERT_TRUE(rig.fromBus(1, 15, 0x01));
        ASSERT_TRUE(rig.fromBus(1, 15, 0x00));
        EXPECT_EQ(rig.t(2).shownPosition, 1);
    }
}

TEST(CoupledTurnout, CtrlHeldLeavesItAloneAndSameBitOrSameByteNeedsNoSecondByte)
{
    TurnoutRig rig;
    rig.t(1).coupledTurnout = 2;
    // The desk's own write made with Ctrl held: only that byte goes out.
    BusWrite held{1, 12, 0x01};
    held.holdCoupled = true;
    ASSERT_TRUE(rig.evaluator.writeAndEvaluate(held));
    EXPECT_EQ(rig.t(1).shownPosition, 1);
    EXPECT_EQ(rig.t(2).shownPosition, 0);
    ASSERT_EQ(rig.queued().size(), 1u);
    EXPECT_EQ(rig.queued()[0].address, 12);

    // Turnout 3 on the same bit as turnout 1, turnout 4 on the next bit of the same byte.
    Fixture f;
    f.turnout(1, 1, 12, 1).coupledTurnout = 3;
    f.turnout(3, 1, 12, 1);
    f.turnout(5, 1, 16, 1).coupledTurnout = 4;
    f.turnout(4, 1, 16, 2);
    ReplayHarness same;
    same.load(f.layout);
    ASSERT_TRUE(same.fromBus(1, 12, 0x01));
    EXPECT_EQ(same.layout.turnouts[3].shownPosition, 1);
    EXPECT_TRUE(same.queued().empty());

    ASSERT_TRUE(same.fromBus(1, 16, 0x01));
    auto q = same.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].value, 0x03);   // the new byte with the coupled turnout's bit
    EXPECT_EQ(same.layout.turnouts[4].shownPosition, 1);
    // Sent, the byte is evaluated as it reaches the bus; both turnouts agree with it.
    same.drain();
    EXPECT_EQ(same.image(1, 16), 0x03);
    EXPECT_EQ(same.bus.bytes[1][16], 0x03);
    EXPECT_EQ(same.layout.turnouts[4].shownPosition, 1);
    EXPECT_EQ(same.layout.turnouts[5].shownPosition, 1);
    EXPECT_TRUE(same.queued().empty());
}

// ---------------------------------------------------------------- signals

TEST(SignalEvaluation, AspectsFromTheBitsOfEachType)
{
    struct Case {
        int type;
        int value;   // byte at address 20, the signal on bit 3 (and 4)
        int aspect;
        const char *text;
    };
    const Case cases[] = {
        {2, 0x04, 1, "1 - > HP1"},  {2, 0x00, 0, "0 - > HP0"},  {4, 0x00, 0, "00 - > HP0"},
        {4, 0x04, 1, "01 - > HP1"}, {4, 0x0C, 2, "11 - > HP2"}, {4, 0x08, 3, "10 - > SH1"},
        {6, 0x0C, 4, "11 - > VR2"}, {3, 0x0C, 2, "11 - > HP2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Fixture f;
        f.signal(1, c.type, 1, 20, 3);
        ReplayHarness rig;
        rig.load(f.layout);
        kvtest::held(rig.layout.signals[1].aspect) = 9;
        rig.evaluator.evaluate(1, 20, c.value ^ 0x04, c.value, 1);
        EXPECT_EQ(rig.layout.signals[1].aspect, c.aspect);
        ASSERT_FALSE(rig.desk.objectLog.empty());
        EXPECT_EQ(rig.desk.objectLog[0], std::string("Signal 001  (1:020:3),  wurde gestellt.  Bit(s) ") + c.text);
        EXPECT_TRUE(rig.drawer.drew("signal 1"));
        EXPECT_TRUE(rig.queued().empty());
    }
}

namespace {

// Signal 1 on line 1 address 20 with its partner signal 2 placed by the test.
struct PartnerRig : ReplayHarness {
    PartnerRig(int type, int partnerType, int partnerAddress, int partnerBit)
    {
        Fixture f;
        f.signal(1, type, 1, 20, 1).partnerSignal = 2;
        f.signal(2, partnerType, 1, partnerAddress, partnerBit);
        load(f.layout);
    }
    diagram::Signal &p() { return layout.signals[2]; }
};

} // namespace

TEST(PartnerSignal, OneBitPartnerFollowsByWriteOrByAspect)
{
    // Elsewhere: the partner's bit is written and the partner shows it.
    PartnerRig elsewhere(2, 2, 21, 1);
    ASSERT_TRUE(elsewhere.fromBus(1, 20, 0x01));
    auto q = elsewhere.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].address, 21);
    EXPECT_EQ(q[0].value, 0x01);
    EXPECT_EQ(elsewhere.p().aspect, 1);
    EXPECT_TRUE(elsewhere.drawer.drew("signal 2"));
    // The written byte is not evaluated again (nothing is queued after it is sent).
    elsewhere.drain();
    EXPECT_TRUE(elsewhere.queued().empty());
    EXPECT_EQ(elsewhere.bus.bytes[1][21], 0x01);

    // Same byte, other bit: the new byte with the partner's bit goes out.
    PartnerRig sameByte(2, 2, 20, 2);
    ASSERT_TRUE(sameByte.fromBus(1, 20, 0x01));
    q = sameByte.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].value, 0x03);
    sameByte.drain();
    EXPECT_EQ(sameByte.image(1, 20), 0x03);
    EXPECT_EQ(sameByte.p().aspect, 1);
    EXPECT_TRUE(sameByte.queued().empty());

    // Same bit: the partner takes the aspect without a write.
    PartnerRig sameBit(2, 2, 20, 1);
    ASSERT_TRUE(sameBit.fromBus(1, 20, 0x01));
    EXPECT_TRUE(sameBit.queued().empty());
    EXPECT_EQ(sameBit.p().aspect, 1);

    // Partner without an address: it shows the same aspect and is redrawn.
    PartnerRig noAddress(2, 2, 0, 0);
    ASSERT_TRUE(noAddress.fromBus(1, 20, 0x01));
    EXPECT_TRUE(noAddress.queued().empty());
    EXPECT_EQ(noAddress.p().aspect, 1);
    EXPECT_TRUE(noAddress.drawer.drew("signal 2"));
}

TEST(PartnerSignal, TwoBitPartnerGetsItsPairOrTheMatchingAspect)
{
    struct Case {
        int value;          // byte of signal 1 (bits 1 and 2)
        int partnerByte;    // the partner's byte before
        int written;        // -1 none
        int partnerAspect;
    };
    // Partner elsewhere (address 21, bits 1 and 2): 00 -> 00, 01 -> 01, 11 -> 11 (the partner
    // shows HP2 as well); 10 (SH1) leaves it.
    const Case cases[] = {
        {0x00, 0x03, 0x00, 0}, {0x01, 0x00, 0x01, 1}, {0x03, 0x00, 0x03, 2}, {0x02, 0x01, -1, 1},
        {0x01, 0x01, -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        PartnerRig rig(4, 4, 21, 1);
        buslink::BusLinkTestAccess::image(rig.link).set(1, 21, c.partnerByte);
        kvtest::held(rig.p().aspect) = int8_t(c.partnerAspect);
        rig.evaluator.evaluate(1, 20, c.value ^ 0x01, c.value, 1);
        auto q = rig.queued();
        if (c.written < 0) {
            EXPECT_TRUE(q.empty());
        } else {
            ASSERT_EQ(q.size(), 1u);
            EXPECT_EQ(q[0].address, 21);
            EXPECT_EQ(q[0].value, c.written);
        }
        EXPECT_EQ(rig.p().aspect, c.partnerAspect);
    }

    // Type 6 at 11 shows VR2 (4); its one-bit partner on the same bit shows what its bit
    // gives it: HP1.
    PartnerRig six(6, 7, 20, 1);
    six.evaluator.evaluate(1, 20, 0x00, 0x03, 1);
    EXPECT_EQ(six.layout.signals[1].aspect, 4);
    EXPECT_EQ(six.p().aspect, 1);
}

// ---------------------------------------------------------------- buttons and LEDs

TEST(ButtonEvaluation, StateFollowsTheBitAndAMomentaryButtonIsScheduledForReset)
{
    Fixture f;
    f.button(1, 1, 30, 1, "Ausfahrt").resetTime = 500;
    f.button(2, 1, 30, 2, "Licht");
    f.button(diagram::barrierButton(1), 1, 33, 1);
    ReplayHarness rig;
    rig.load(f.layout);
    const int64_t now = rig.clock.nowMs();
    ASSERT_TRUE(rig.fromBus(1, 30, 0x03));
    EXPECT_EQ(rig.layout.buttons[1].state, 1);
    EXPECT_EQ(rig.layout.buttons[2].state, 1);
    EXPECT_EQ(rig.layout.buttons[1].pendingReset, 100);
    EXPECT_EQ(rig.switching.calls, std::vector<std::string>{"reset 1 at " + std::to_string(now + 500)});
    EXPECT_EQ(rig.desk.objectLog,
              (std::vector<std::string>{"Taster 001  (1:030:1),  wurde gestellt.  Bit 1  -> ein, Rückstellzeit 500",
                                        "Taster 002  (1:030:2),  wurde gestellt.  Bit 1  -> ein"}));
    EXPECT_EQ(rig.drawer.calls, (std::vector<std::string>{"button 1", "button 2"}));

    rig.forget();
    ASSERT_TRUE(rig.fromBus(1, 30, 0x01));
    EXPECT_EQ(rig.layout.buttons[2].state, 0);
    EXPECT_EQ(rig.desk.objectLog, std::vector<std::string>{"Taster 002  (1:030:2),  wurde gestellt.  Bit 0  -> aus"});

    // A barrier output changes its state but writes no object-log line.
    rig.forget();
    ASSERT_TRUE(rig.fromBus(1, 33, 0x01));
    EXPECT_EQ(rig.layout.buttons[size_t(diagram::barrierButton(1))].state, 1);
    EXPECT_TRUE(rig.desk.objectLog.empty());
}

namespace {

// Multi button 3 on address 31 in group 1 with button 6 on address 35; multi button 7 of
// group 2 on address 31 as well.
struct MultiRig : ReplayHarness {
    MultiRig(const char *pattern3, const char *mask3)
    {
        Fixture f;
        diagram::PushButton &b3 = f.button(3, 1, 31, 0, "Bild");
        b3.onPattern = pattern3;
        b3.stateMask = mask3;
        b3.group = 1;
        diagram::PushButton &b6 = f.button(6, 1, 35, 0, "Zwei");
        b6.onPattern = "0000000X";
        b6.stateMask = "11111111";
        b6.group = 1;
        diagram::PushButton &b7 = f.button(7, 1, 31, 0, "Sieben");
        b7.onPattern = "11111111";
        b7.stateMask = "11111111";
        b7.group = 2;
        load(f.layout);
    }
    int state(int n) { return layout.buttons[size_t(n)].state; }
};

} // namespace

TEST(MultiButton, GroupMembersCompareTheirPatternsWithTheByte)
{
    MultiRig rig("1X0X1111", "11111111");
    ASSERT_TRUE(rig.fromBus(1, 31, 0x8F));
    EXPECT_EQ(rig.state(3), 1);
    EXPECT_EQ(rig.state(6), 0);   // wants bits 7..1 clear
    EXPECT_EQ(rig.state(7), 0);   // other group: not evaluated though its pattern fails anyway
    EXPECT_EQ(rig.desk.objectLog,
              (std::vector<std::string>{"Taster-Multi 003  (1:031:1),  wurde gestellt   -> ein",
                                        "Taster-Multi 003  (1:031:1),  wurde gestellt   "}));
    EXPECT_EQ(rig.drawer.calls, std::vector<std::string>{"button 3"});

    rig.forget();
    ASSERT_TRUE(rig.fromBus(1, 31, 0x01));   // bit 0 only: 6 matches, 3 no longer
    EXPECT_EQ(rig.state(3), 0);
    EXPECT_EQ(rig.state(6), 1);
    EXPECT_EQ(rig.desk.objectLog[0], "Taster-Multi 003  (1:031:2),  wurde gestellt   -> aus");

    // Only the first multi button's group counts: button 7 (group 2) stays off on 0xFF.
    ASSERT_TRUE(rig.fromBus(1, 31, 0xFF));
    EXPECT_EQ(rig.state(7), 0);
    // The per-bit walk does nothing for multi buttons.
    for (const auto &line : rig.desk.objectLog)
        EXPECT_EQ(line.find("Taster 0"), std::string::npos) << line;
}

TEST(MultiButton, MaskOfXMatchesEveryByte)
{
    MultiRig rig("11111111", "XXXXXXXX");
    ASSERT_TRUE(rig.fromBus(1, 31, 0x01));
    EXPECT_EQ(rig.state(3), 1);
    ASSERT_TRUE(rig.fromBus(1, 31, 0x40));
    EXPECT_EQ(rig.state(3), 1);
}

TEST(LedEvaluation, StateImageAndLog)
{
    Fixture f;
    f.led(1, 1, 32, 1, "Besetzt");
    ReplayHarness rig;
    rig.load(f.layout);
    ASSERT_TRUE(rig.fromBus(1, 32, 0x01));
    EXPECT_EQ(rig.layout.leds[1].state, 1);
    EXPECT_EQ(rig.drawer.calls, std::vector<std::string>{"led 1"});
    EXPECT_EQ(rig.desk.objectLog, std::vector<std::string>{"LED 001  (1:032:1),  wurde gestellt.  Bit: 1   -> ein"});
    ASSERT_TRUE(rig.fromBus(1, 32, 0x00));
    EXPECT_EQ(rig.layout.leds[1].state, 0);
    EXPECT_EQ(rig.desk.objectLog.back(), "LED 001  (1:032:1),  wurde gestellt.  Bit: 0   -> aus");
    // The object log writes only for the followed object.
    rig.desk.followAll = false;
    rig.desk.followed = {{"LED", 2}};
    ASSERT_TRUE(rig.fromBus(1, 32, 0x01));
    EXPECT_EQ(rig.desk.objectLog.size(), 2u);
}

// ---------------------------------------------------------------- turntables and monitor rows

TEST(TurntableEvaluation, PositionShownAndTheRestOfTheByteSkipped)
{
    Fixture f;
    f.turntable(1, 1, 40);
    f.led(5, 1, 40, 8, "Mit");
    ReplayHarness rig;
    rig.load(f.layout);
    ASSERT_TRUE(rig.fromBus(1, 40, 0xC5));   // turning to 5, bit 7 changes as well
    EXPECT_EQ(rig.layout.turntables[1].targetPosition, 5);
    EXPECT_EQ(rig.drawer.calls, std::vector<std::string>{"turntable 1 show 5 colour 255"});
    EXPECT_EQ(rig.layout.leds[5].state, 0);
    EXPECT_EQ(rig.desk.net.back(), (NetMessage{21, 40, 0xC5, 0, 0}));

    ASSERT_TRUE(rig.fromBus(1, 40, 0x45));   // standing at 5
    EXPECT_EQ(rig.layout.turntables[1].position, 5);

    // No answer (0): the query is written.
    ASSERT_TRUE(rig.fromBus(1, 40, 0x00));
    auto q = rig.queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].value, kTurntableQuery);
    EXPECT_EQ(q[0].originTag, kOriginTurntable);
}

// The desk's query read back from the bus, before the controller has answered, is not an
// answer: the target position and the box stay as they were.
TEST(TurntableEvaluation, QueryReadBackIsNotTakenAsAnAnswer)
{
    Fixture f;
    f.turntable(1, 1, 40);
    ReplayHarness rig;
    rig.load(f.layout);
    ASSERT_TRUE(rig.fromBus(1, 40, 0x45));   // standing at 5
    rig.drawer.calls.clear();
    ASSERT_TRUE(rig.fromBus(1, 40, kTurntableQuery));
    EXPECT_EQ(rig.layout.turntables[1].targetPosition, 5);
    EXPECT_EQ(rig.layout.turntables[1].position, 5);
    EXPECT_TRUE(rig.drawer.calls.empty());
    EXPECT_TRUE(rig.queued().empty());
}

TEST(MonitorRow, RegisteredRowsMirrorTheirBitsUntilRemoved)
{
    Fixture f;
    ReplayHarness rig;
    rig.load(f.layout);
    rig.workerCommand(36, KindMonitorRow, 2, 1, 60, 0);
    rig.workerCommand(36, KindMonitorRow, 2, 1, 60, 3);
    rig.workerCommand(36, KindMonitorRow, 1, 0, 0, 0);   // address and bit 0 are fine for rows
    ASSERT_TRUE(rig.fromBus(1, 60, 0x09));
    EXPECT_EQ(rig.desk.monitorBoxes, (std::map<int, bool>{{446, true}, {449, true}}));
    ASSERT_TRUE(rig.fromBus(0, 0, 0x01));
    EXPECT_TRUE(rig.desk.monitorBoxes[438]);

    rig.workerCommand(37, KindMonitorRow, 2, 1, 60, 3);
    rig.desk.monitorBoxes.clear();
    ASSERT_TRUE(rig.fromBus(1, 60, 0x00));
    EXPECT_EQ(rig.desk.monitorBoxes, (std::map<int, bool>{{446, false}}));
}
