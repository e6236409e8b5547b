/*
 * Checks the turntable logic with status bytes and button numbers passed in as plain values; the
 * returned records say what to show, send or release. A press stores the target or the pressed
 * button in the Layout and may return a command, and a later standing byte updates the position
 * and releases that button. Positions run from 0 to 47 and wrap. Buttons 512 to 531 belong to
 * turntables 1 to 4, five each: query, go, turn by 180, plus and minus.
 */
#include "diagram/TurntableLogic.h"

#include <gtest/gtest.h>

#include <memory>

using namespace diagram;

namespace {

// With 0x40 set, the low six bits are the position and 0x80 tells turning from standing: 0xC5 is
// turning to 5, 0x45 stands at 5. Without 0x40 the low four bits decide first, so 0x82 is Manual
// although 0x80 is set; 0x80 and 0xB0, with those bits clear, are Busy.
TEST(TurntableByte, Decoding)
{
    struct Case {
        int value;
        TurntableReport report;
        int position;
    } cases[] = {
        {0xC5, TurntableReport::Turning, 5},
        {0x45, TurntableReport::Standing, 5},
        {0x7F, TurntableReport::Standing, 0},  // position 63 counts as 0
        {0x6F, TurntableReport::Standing, 47},
        {0x70, TurntableReport::Standing, 0},  // 48
        {0xC0, TurntableReport::Turning, 0},
        {0x01, TurntableReport::Manual, 0},
        {0x82, TurntableReport::Manual, 0},
        {0x04, TurntableReport::Manual180, 0},
        {0x08, TurntableReport::Manual180, 0},
        {0x80, TurntableReport::Busy, 0},
        {0xB0, TurntableReport::Busy, 0},
        {0x00, TurntableReport::NoAnswer, 0},
        {0x30, TurntableReport::Unknown, 0},
    };
    for (const Case &c : cases) {
        const TurntableByte b = decodeTurntableByte(c.value);
        EXPECT_EQ(b.report, c.report) << std::hex << c.value;
        EXPECT_EQ(b.position, c.position) << std::hex << c.value;
    }
}

// Sets up turntables 1 and 3, at addresses 40 and 44. The gap shows that button numbers follow the
// turntable's number: 3 gets 522 to 526, not the next free five.
std::unique_ptr<Layout> turntableLayout()
{
    auto l = std::make_unique<Layout>();
    for (int n : {1, 3}) {
        Turntable &t = l->turntables[size_t(n)];
        t.address = int8_t(38 + 2 * n);
        t.busLine = 1;
        t.x = 250 * n;
        t.y = 640;
        AddTurntableButtons(*l, n);
    }
    return l;
}

TEST(TurntableBus, TurningSetsTargetAndShowsRed)
{
    auto l = turntableLayout();
    const TurntableUpdate u = UpdateTurntableFromBus(*l, 1, 0xC5);
    // A turning byte carries the goal, not the place reached, so only the target changes and
    // position keeps its 0.
    EXPECT_EQ(l->turntables[1].targetPosition, 5);
    EXPECT_EQ(l->turntables[1].position, 0);
    EXPECT_EQ(u.showValue, 5);
    EXPECT_EQ(u.showColour, TurntableRed);
    EXPECT_EQ(u.releasedButton, 0);
}

TEST(TurntableBus, StandingReleasesThePressedButton)
{
    auto l = turntableLayout();
    // The release needs a press before it, because the turntable remembers which button is down.
    // Status 0x45 lets the press through, since the turntable stands.
    const TurntablePress press = HandleTurntableInput(*l, 513, 0x45, false);
    ASSERT_EQ(press.pressedButton, 513);
    EXPECT_EQ(l->buttons[513].state, 1);

    const TurntableUpdate u = UpdateTurntableFromBus(*l, 1, 0x45);
    EXPECT_EQ(l->turntables[1].position, 5);
    EXPECT_EQ(l->turntables[1].targetPosition, 5);
    EXPECT_EQ(u.showValue, 5);
    EXPECT_EQ(u.showColour, TurntableBlack);
    EXPECT_EQ(u.releasedButton, 513);
    EXPECT_EQ(l->buttons[513].state, 0);
}

TEST(TurntableBus, OtherReports)
{
    struct Case {
        int value;
        int show;
        bool query;
    } cases[] = {
        {0x01, TurntableShowManual, false},
        {0x0C, TurntableShowManual180, false},
        {0x80, 0, false},
        {0x00, -1, true},
    };
    for (const Case &c : cases) {
        auto l = turntableLayout();
        const TurntableUpdate u = UpdateTurntableFromBus(*l, 1, c.value);
        EXPECT_EQ(u.showValue, c.show) << c.value;
        EXPECT_EQ(u.sendQuery, c.query) << c.value;
        // A showValue of -1 means there is nothing to show, so that row has no colour to check;
        // the zero byte asks for a query instead.
        if (c.show >= 0) {
            EXPECT_EQ(u.showColour, TurntableRed);
        }
    }
}

// Valid numbers are 1 to 4, so 0 and 5 lie just outside.
TEST(TurntableBus, TurntableNumberOutOfRangeDoesNothing)
{
    auto l = turntableLayout();
    for (int t : {0, 5, -1, 100}) {
        const TurntableUpdate u = UpdateTurntableFromBus(*l, t, 0x45);
        EXPECT_EQ(u.showValue, -1);
        EXPECT_FALSE(u.sendQuery);
    }
}

// A command of -1 means nothing is sent. Go sends 0xC0 plus the target; turning by 180 adds 24 to
// the position and wraps at 48, so 30 gives 54 - 48 = 6 and 0xC6, and 10 gives 34 and 0xE2. Plus
// and minus only move the stored target and show it in blue; driving there takes a press on go.
TEST(TurntablePresses, CommandsAndTargets)
{
    struct Case {
        int button;
        int position, target;
        int command, newTarget, show;
        const char *what;
    } cases[] = {
        {512, 0, 0, 0xF0, 0, -1, "query"},
        {513, 0, 17, 0xC0 + 17, 17, -1, "go to the target"},
        {514, 30, 0, 0xC6, 0, -1, "turn by 180 from 30"},
        {514, 10, 0, 0xE2, 0, -1, "turn by 180 from 10"},
        {514, 24, 0, 0xC0, 0, -1, "turn by 180 from 24 gives 0"},
        {515, 0, 47, -1, 0, 0, "plus wraps from 47 to 0"},
        {515, 0, 12, -1, 13, 13, "plus"},
        {516, 0, 0, -1, 47, 47, "minus wraps from 0 to 47"},
        {516, 0, 5, -1, 4, 4, "minus"},
        {524, 3, 0, 0xC0 + 27, 0, -1, "turntable 3 turns by 180"},
    };
    for (const Case &c : cases) {
        auto l = turntableLayout();
        // Whole division finds the turntable: 524 - 512 = 12, 12 / 5 = 2, plus 1 is turntable 3.
        const int t = (c.button - 512) / 5 + 1;
        l->turntables[size_t(t)].position = int16_t(c.position);
        l->turntables[size_t(t)].targetPosition = int16_t(c.target);
        const TurntablePress p = HandleTurntableInput(*l, c.button, 0x45, false);
        EXPECT_EQ(p.turntable, t) << c.what;
        EXPECT_FALSE(p.refused) << c.what;
        EXPECT_EQ(p.command, c.command) << c.what;
        EXPECT_EQ(l->turntables[size_t(t)].targetPosition, c.newTarget) << c.what;
        EXPECT_EQ(p.showValue, c.show) << c.what;
        if (c.command >= 0) {
            EXPECT_EQ(p.pressedButton, c.button) << c.what;
            EXPECT_EQ(l->turntables[size_t(t)].pressedButton, c.button) << c.what;
            EXPECT_EQ(l->buttons[size_t(c.button)].state, 1) << c.what;
        } else {
            EXPECT_EQ(p.showColour, TurntableBlue) << c.what;
            EXPECT_EQ(p.pressedButton, 0) << c.what;
        }
    }
}

// 0xC5 reports a turning turntable. A refusal still returns the turntable and its address, but
// leaves the command at -1 and the button up; the last argument overrides it for the same byte.
TEST(TurntablePresses, BusyTurntableRefusesUnlessCtrlHeld)
{
    auto l = turntableLayout();
    const TurntablePress refused = HandleTurntableInput(*l, 512, 0xC5, false);
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.command, -1);
    EXPECT_EQ(refused.turntable, 1);
    EXPECT_EQ(refused.address, 40);
    EXPECT_EQ(l->buttons[512].state, 0);

    const TurntablePress forced = HandleTurntableInput(*l, 512, 0xC5, true);
    EXPECT_FALSE(forced.refused);
    EXPECT_EQ(forced.command, TurntableQuery);
}

// 531 is the last button of turntable 4, so 532 is the first number past the range. Turntable 0 in
// the result means that none was addressed.
TEST(TurntablePresses, ButtonsOutsideThePositionRangeDoNothing)
{
    auto l = turntableLayout();
    for (int b : {0, 511, 532, 533, 600, -3}) {
        const TurntablePress p = HandleTurntableInput(*l, b, 0, false);
        EXPECT_EQ(p.turntable, 0) << b;
        EXPECT_EQ(p.command, -1) << b;
    }
}

TEST(TurntableUsable, OnTheDiagramWithABusLineAndAnAddressOneTo111)
{
    struct Case {
        int turntable, line, address, x;
        bool usable;
        const char *what;
    } cases[] = {
        {1, 1, 40, 250, true, "the demo's turntable"},
        {1, 0, 1, 1, true, "address 1 on the loco line"},
        {1, 8, 111, 250, true, "address 111 on line 8"},
        {1, 0, 112, 250, false, "address 112: the station's registers on line 0"},
        {1, 0, 127, 250, false, "address 127: the power byte on line 0"},
        {1, 3, 120, 250, false, "address 120 on another line"},
        {1, 1, 0, 250, false, "address dropped by the reader"},
        {1, 1, -5, 250, false, "negative address"},
        {1, 9, 40, 250, false, "no such bus line"},
        {1, -1, 40, 250, false, "negative bus line"},
        {1, 1, 40, 0, false, "not on the diagram"},
        {0, 1, 40, 250, false, "turntable 0"},
        {5, 1, 40, 250, false, "turntable 5"},
    };
    for (const Case &c : cases) {
        Layout l;
        // The rows for turntables 0 and 5 have no entry to fill in, so they leave the layout as
        // constructed.
        if (c.turntable >= 1 && c.turntable <= 4) {
            Turntable &t = l.turntables[size_t(c.turntable)];
            t.busLine = int8_t(c.line);
            t.address = int8_t(c.address);
            t.x = c.x;
        }
        EXPECT_EQ(turntableUsable(l, c.turntable), c.usable) << c.what;
    }
}

// A click on "?", "go" or "180" of a turntable that cannot be driven writes nothing (it would
// go to address 0) and presses no button; "+" and "-" do nothing either.
TEST(TurntablePresses, ButtonsOfAnUnusableTurntableDoNothing)
{
    for (const bool dropped : {true, false}) {
        auto l = turntableLayout();
        if (dropped)
            l->turntables[1].address = 0;
        else
            l->turntables[1].x = 0;
        // A target of 7 would make a stray plus or minus visible as 8 or 6. The loop passes Ctrl
        // as held, so a busy refusal cannot be what stops the press.
        l->turntables[1].targetPosition = 7;
        for (int b = 512; b <= 516; ++b) {
            const TurntablePress p = HandleTurntableInput(*l, b, 0, true);
            EXPECT_EQ(p.turntable, 0) << b;
            EXPECT_EQ(p.command, -1) << b;
            EXPECT_EQ(p.pressedButton, 0) << b;
            EXPECT_EQ(l->buttons[size_t(b)].state, 0) << b;
        }
        EXPECT_EQ(l->turntables[1].targetPosition, 7);
    }
}

// Both stored values lie outside 0 to 47 and count as 0: go sends 0xC0, and turning by 180 sends
// 0xC0 + 24. Added as it is, 300 would give 492, which no longer fits a byte.
TEST(TurntablePresses, StoredPositionsOutOfRangeStillGiveATurnCommand)
{
    auto l = turntableLayout();
    l->turntables[1].targetPosition = 300;
    l->turntables[1].position = -7;
    EXPECT_EQ(HandleTurntableInput(*l, 513, 0, false).command, 0xC0);
    EXPECT_EQ(HandleTurntableInput(*l, 514, 0, false).command, 0xC0 + 24);
}

} // namespace
