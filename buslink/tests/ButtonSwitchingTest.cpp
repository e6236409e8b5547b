/*
 * Runs button and LED switching against a recorded bus, desk and drawing, and compares what each
 * call leaves there. A test places its objects in the layout, builds the index where needed,
 * switches, and then reads the state, the bytes written, the lock, the redraws, the network
 * messages or the log. Time moves only through clock.advance, and the momentary tests then call
 * ResetMomentaryButtons to let due buttons go off. Object bits count from 1, so bit 5 is 0x10.
 */
#include "SwitchingTestFixture.h"

using namespace buslink;
using namespace buslink::switchtest;

namespace
{

class ButtonSwitchingTest : public SwitchingFixture
{
protected:
    ButtonSwitching &buttons() { return outputs.buttons; }
};

TEST_F(ButtonSwitchingTest, SingleBitFollowsTheMode)
{
    struct Case {
        int mode, stateBefore, stateAfter, byteBefore, byteAfter;
    };
    // Mode 1 sets, 2 clears and 3 flips the state; 5 leaves it and writes it out again, so state 1
    // turns byte 0x00 into 0x10. The other bits stay, as 0xFF to 0xEF shows.
    const Case cases[] = {
        { 1, 0, 1, 0x00, 0x10 },
        { 1, 1, 1, 0x10, 0x10 },
        { 2, 1, 0, 0xFF, 0xEF },
        { 3, 0, 1, 0x00, 0x10 },
        { 3, 1, 0, 0x10, 0x00 },
        { 5, 1, 1, 0x00, 0x10 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " from " + std::to_string(c.stateBefore));
        // All cases share one fixture, so the previous button and everything recorded have to go
        // first.
        layout.clearDiagram();
        bus.writes.clear();
        desk.net.clear();
        drawer.calls.clear();
        addButton(12, 3, 60, 5).state = int8_t(c.stateBefore);
        buildIndex();
        bus.image.set(3, 60, c.byteBefore);
        buttons().SwitchButtonOutput(12, c.mode, 2, 1);
        EXPECT_EQ(layout.buttons[12].state, c.stateAfter);
        ASSERT_FALSE(bus.writes.empty());
        const BusWrite &w = bus.writes[0];
        EXPECT_EQ(w.line, 3);
        EXPECT_EQ(w.address, 60);
        EXPECT_EQ(w.value, c.byteAfter);
        EXPECT_EQ(w.originTag, 2);
        EXPECT_EQ(w.objectKind, 0);
        EXPECT_EQ(w.timetableSequence, 0);
        // The written address is locked for 200 ms from the current tick.
        EXPECT_EQ(bus.locks.get(3, 60), clock.nowMs() + 200);
        EXPECT_TRUE(drawer.drew("button 12"));
        ASSERT_FALSE(desk.net.empty());
        // The message carries the mode, not the resulting state.
        EXPECT_EQ(desk.net.back(), (NetMessage { 'T', c.mode, 0, 12, 0 }));
    }
}

TEST_F(ButtonSwitchingTest, PatternsSetClearOrKeepEachBit)
{
    // Bit 0 selects the patterns. Their leftmost character is the highest bit; 1 sets, 0 clears
    // and a blank keeps.
    diagram::PushButton &b = addButton(20, 1, 61, 0);
    b.onPattern = "10000001";
    b.offPattern = "0      0";
    // The inverse of the on pattern, so all eight bits have to change.
    bus.image.set(1, 61, 0x7E);
    buttons().SwitchButtonOutput(20, 1, 0, 0);
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(bus.writes[0].value, 0x81);
    for (const NetMessage &m : desk.net) // not announced (the evaluation sends the byte itself)
        EXPECT_NE(m.type, 'T');

    bus.image.set(1, 61, 0xFF);
    buttons().SwitchButtonOutput(20, 2, 0, 0);
    ASSERT_EQ(bus.writes.size(), 2u);
    EXPECT_EQ(bus.writes[1].value, 0x7E);

    // Filled from the highest bit: 0x0F gets bits 7 and 5 set and keeps bit 6, which makes 0xAF.
    EXPECT_EQ(applyButtonPattern(0x0F, "1x1"), 0xAF); // a short pattern leaves the rest
    EXPECT_EQ(applyButtonPattern(0x00, ""), 0x00);
}

TEST_F(ButtonSwitchingTest, MomentaryButtonIsResetAfterItsTime)
{
    diagram::PushButton &b = addButton(12, 3, 60, 5);
    b.resetTime = 1500;
    buildIndex();
    buttons().SwitchButtonOutput(12, 1, 6, 1);
    EXPECT_EQ(layout.buttons[12].state, 1);
    ASSERT_FALSE(buttons().momentaryResets().empty());
    // The reference names the entry created last (the evaluation of the bit adds one too).
    EXPECT_EQ(layout.buttons[12].pendingReset, buttons().momentaryResets().back().id);
    // Counted after switching, so that the reset has to account for exactly one more write.
    const size_t writes = bus.writes.size();

    // The time is in milliseconds and has to be exceeded: at 1500 the button stays on, at 1501 it
    // goes off.
    clock.advance(1500);
    buttons().ResetMomentaryButtons(); // due is not yet earlier than now
    EXPECT_EQ(layout.buttons[12].state, 1);
    clock.advance(1);
    buttons().ResetMomentaryButtons();
    EXPECT_EQ(layout.buttons[12].state, 0);
    ASSERT_EQ(bus.writes.size(), writes + 1);
    EXPECT_EQ(bus.writes.back().value, 0x00);
    EXPECT_EQ(bus.writes.back().originTag, OriginMomentaryReset);
    EXPECT_EQ(bus.image.get(3, 60), 0x00);
}

TEST_F(ButtonSwitchingTest, OneButtonIsResetPerCycleAndBarrierEntriesWait)
{
    addButton(1, 0, 0, 0).resetTime = 100;
    addButton(2, 0, 0, 0).resetTime = 100;
    buildIndex();
    // Due before both buttons, this entry shows that a waiting barrier neither uses up a cycle nor
    // blocks the entries behind it.
    buttons().scheduleMomentaryReset(diagram::barrierButton(4), clock.nowMs() + 10);
    buttons().SwitchButtonOutput(1, 1, 6, 0);
    buttons().SwitchButtonOutput(2, 1, 6, 0);
    clock.advance(200);
    // Both buttons are overdue, but each call resets just one, button 1 first.
    buttons().ResetMomentaryButtons();
    EXPECT_EQ(layout.buttons[1].state, 0);
    EXPECT_EQ(layout.buttons[2].state, 1);
    buttons().ResetMomentaryButtons();
    EXPECT_EQ(layout.buttons[2].state, 0);
    // The barrier's entry stays in the list; the buttons' entries are gone.
    buttons().ResetMomentaryButtons();
    ASSERT_EQ(buttons().momentaryResets().size(), 1u);
    EXPECT_EQ(buttons().momentaryResets()[0].button, diagram::barrierButton(4));
    // The result is 0 instead of an entry id, as 567 and 0 are not accepted as button numbers.
    EXPECT_EQ(buttons().scheduleMomentaryReset(567, clock.nowMs()), 0);
    EXPECT_EQ(buttons().scheduleMomentaryReset(0, clock.nowMs()), 0);
}

TEST_F(ButtonSwitchingTest, MomentaryPatternButtonGoesOffWithItsOffPattern)
{
    diagram::PushButton &b = addButton(20, 1, 61, 0);
    b.onPattern = "11110000";
    b.offPattern = "00001111";
    b.resetTime = 100;
    buttons().SwitchButtonOutput(20, 1, 6, 0);
    EXPECT_EQ(bus.image.get(1, 61), 0xF0);
    clock.advance(101);
    buttons().ResetMomentaryButtons();
    EXPECT_EQ(layout.buttons[20].state, 0);
    // The reset writes the off pattern over the whole byte, 0xF0 becoming 0x0F, not a single bit.
    EXPECT_EQ(bus.writes.back().value, 0x0F);
    EXPECT_EQ(bus.writes.back().originTag, OriginMomentaryReset);
}

TEST_F(ButtonSwitchingTest, AddresslessButtonsOfAGroupWorkAsRadioButtons)
{
    addButton(5, 0, 0, 0).group = 4;
    addButton(6, 0, 0, 0).group = 4;
    addButton(7, 0, 0, 0).group = 4;
    addButton(8, 0, 0, 0); // in no group
    layout.buttons[5].state = 1;
    buildIndex();

    buttons().SwitchButtonOutput(6, 1, 6, 0);
    EXPECT_EQ(layout.buttons[5].state, 0);
    EXPECT_EQ(layout.buttons[6].state, 1);
    EXPECT_EQ(layout.buttons[7].state, 0);
    // The member that was on goes off before the new one comes on; button 7 was off already and is
    // not redrawn.
    EXPECT_EQ(drawer.calls, (std::vector<std::string> { "button 5", "button 6" }));
    EXPECT_TRUE(bus.writes.empty());

    drawer.calls.clear();
    buttons().SwitchButtonOutput(8, 3, 6, 0);
    EXPECT_EQ(layout.buttons[8].state, 1);
    // Button 8 is in no group, so it leaves the radio group alone.
    EXPECT_EQ(layout.buttons[6].state, 1);
    EXPECT_EQ(drawer.calls, std::vector<std::string> { "button 8" });
}

TEST_F(ButtonSwitchingTest, NumbersOutsideTheTableDoNothing)
{
    // Button numbers start at 1, so 0 is refused as well.
    for (int n : { 567, 1000, 0, -1 }) {
        buttons().SwitchButtonOutput(n, 1, 6, 1);
        buttons().TogglePushButton(n);
    }
    EXPECT_TRUE(bus.writes.empty());
    EXPECT_TRUE(drawer.calls.empty());
    EXPECT_TRUE(desk.net.empty());
    EXPECT_TRUE(desk.log.empty());
}

TEST_F(ButtonSwitchingTest, ClickTogglesAndLogsTheButtonAsItWas)
{
    struct Case {
        int button;
        const char *name;
        int line, address, bit, group, resetTime, state;
        const char *text;
    };
    // A number in angle brackets marks the text with that number. Com is the line plus 1. An empty
    // or blank name leaves the number padded to three digits, a name follows it unpadded, and
    // without an address nothing more is logged, not even the group. Bit 0 brings the patterns,
    // and a reset time of 1500 reads 1.5.
    const Case cases[] = {
        { 12, "", 1, 60, 5, 0, 0, 0, "<206> 012 -> <220>, <219> 1 (Com 2), <211> 060, <212> 5" },
        { 12, "Licht", 1, 60, 5, 3, 0, 1, "<206> 12/Licht -> <221>, <219> 1 (Com 2), <211> 060, <212> 5, <224>: 3" },
        { 12, " ", 0, 0, 0, 3, 0, 0, "<206> 012 -> <220>" },
        { 12, "", 2, 61, 0, 0, 0, 0, "<206> 012 -> <220>, <219> 2 (Com 3), <211> 061, <222> 10000001, <223> 0      0" },
        { 12, "", 1, 60, 5, 0, 1500, 0, "<206> 012 -> <220>, <219> 1 (Com 2), <211> 060, <212> 5,<285>1.5" },
        { diagram::barrierButton(3), "", 1, 62, 2, 0, 0, 1, "<225>3<283>, <219> 1 (Com 2), <211> 062, <212> 2" },
        { diagram::barrierButton(3), "", 1, 62, 2, 0, 0, 0, "<225>3<284>, <219> 1 (Com 2), <211> 062, <212> 2" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        layout.clearDiagram();
        desk.log.clear();
        diagram::PushButton &b = addButton(c.button, c.line, c.address, c.bit);
        b.name = c.name;
        b.group = int16_t(c.group);
        b.resetTime = int16_t(c.resetTime);
        b.state = int8_t(c.state);
        b.onPattern = "10000001";
        b.offPattern = "0      0";
        buildIndex();
        buttons().TogglePushButton(c.button);
        EXPECT_EQ(layout.buttons[size_t(c.button)].state, c.state ? 0 : 1);
        ASSERT_FALSE(desk.log.empty());
        EXPECT_EQ(desk.log.back(), c.text);
        ASSERT_FALSE(desk.net.empty());
        EXPECT_EQ(desk.net.back(), (NetMessage { 'T', 3, 0, c.button, 0 }));
    }
}

TEST_F(ButtonSwitchingTest, LedIsWrittenAndLoggedOnlyWithinTheBus)
{
    diagram::Led &l = layout.leds[4];
    l.busLine = 2;
    l.address = 70;
    l.bit = 1;
    l.name = "Weiche frei";
    // 200 has its lowest bit clear, so switching on gives 201 and switching off gives 200 again.
    bus.image.set(2, 70, 200);
    // The timetable position goes out with the write.
    host.sequence = 2;
    host.line = 9;
    buttons().SwitchLed(4, LedOn, 2);
    ASSERT_EQ(bus.writes.size(), 1u);
    EXPECT_EQ(bus.writes[0].value, 201);
    EXPECT_EQ(bus.writes[0].originTag, 2);
    EXPECT_EQ(bus.writes[0].timetableSequence, 2);
    EXPECT_EQ(bus.writes[0].timetableLine, 9);
    EXPECT_EQ(bus.locks.get(2, 70), clock.nowMs() + 200);
    EXPECT_EQ(desk.log.back(), "LED 004/Weiche frei -><220>, <219> 2 (Com 3), <211> 070, <212> 1");
    buttons().SwitchLed(4, LedOff, 2);
    EXPECT_EQ(bus.writes.back().value, 200);

    // On and off come from the language file like the rest of the line.
    EXPECT_EQ(desk.log.back(), "LED 004/Weiche frei -><221>, <219> 2 (Com 3), <211> 070, <212> 1");

    // Without an address it is only logged; outside the bus neither written nor logged.
    struct Case {
        int line, address, bit;
        const char *log;
    };
    for (const Case &c : { Case { 0, 0, 1, "LED 007 -><221>" }, Case { 0, 5, 0, "LED 007 -><221>" },
             Case { 9, 5, 1, nullptr }, Case { 1, 112, 1, nullptr }, Case { -1, 5, 1, nullptr } }) {
        SCOPED_TRACE(std::to_string(c.line) + "/" + std::to_string(c.address) + "/" + std::to_string(c.bit));
        bus.writes.clear();
        desk.log.clear();
        diagram::Led &m = layout.leds[7];
        m.busLine = int16_t(c.line);
        m.address = int16_t(c.address);
        m.bit = int16_t(c.bit);
        buttons().SwitchLed(7, LedOff, 6);
        EXPECT_TRUE(bus.writes.empty());
        if (c.log)
            EXPECT_EQ(desk.log, std::vector<std::string> { c.log });
        else
            EXPECT_TRUE(desk.log.empty());
    }
    // The last case logged nothing, so the log is still empty here and shows these two calls
    // alone.
    buttons().SwitchLed(512, LedOn, 6);
    buttons().SwitchLed(-1, LedOn, 6);
    EXPECT_TRUE(desk.log.empty());
}

TEST_F(ButtonSwitchingTest, LedCommandFlipsTheStateRedrawsAndSwitches)
{
    diagram::Led &l = layout.leds[0];
    l.busLine = 1;
    l.address = 70;
    // The highest bit, 0x80. Unlike a button, an LED may have number 0.
    l.bit = 8;
    buttons().ToggleLed(0, OriginClick);
    EXPECT_EQ(layout.leds[0].state, 1);
    EXPECT_TRUE(drawer.drew("led 0"));
    ASSERT_FALSE(bus.writes.empty());
    EXPECT_EQ(bus.writes[0].value, 0x80);
    EXPECT_EQ(bus.writes[0].originTag, OriginClick);
    buttons().ToggleLed(0, OriginClick);
    EXPECT_EQ(layout.leds[0].state, 0);
    EXPECT_EQ(bus.writes.back().value, 0x00);
    EXPECT_EQ(desk.log.back(), "LED 000 -><221>, <219> 1 (Com 2), <211> 070, <212> 8");
}

} // namespace
