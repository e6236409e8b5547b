/*
 * Feeds field values to applyLedDialog and checks the outcome, the stored LED and its binding in
 * the address index. Input passes the field checks first, then a question where one is due, and
 * only then is anything stored; a refusal or a No gives result 0. The outcome tells the caller
 * which LED resulted, whether a circle is to be added and whether the LED was renumbered. Bits are
 * typed as 1 to 8 and bound as 0 to 7, so "4" in a field appears as 3 in the index.
 */
#include "trackdraw/LedDialogApply.h"

#include "trackdraw/LedCircles.h"

#include "RecordedPrompts.h"

#include <gtest/gtest.h>

namespace led_dialog_apply_test {

using namespace trackdraw;
using namespace buslink;

namespace {

// LED 3 (1:20:4, "Sig") with two circles in their own colours; turnout 2 holds 1:30:1.
struct LedFixture : RecordedPrompts {
    diagram::Layout layout;
    AddressIndex index;
    int rememberedLine = 0;
    // The context works on the fixture's own layout, index and remembered line, which is how the
    // tests see the effects of a call afterwards.
    LedDialogContext context{layout, index,
                             [](int n) {
                                 // This text alone contains a #, which lets a test check that the
                                 // LED number is put in its place. The others name only their text
                                 // number.
                                 if (n == kTextLedAddCircle)
                                     return std::string("LED # exists");
                                 return "T" + std::to_string(n);
                             },
                             prompts(),
                             rememberedLine};

    LedFixture()
    {
        layout.leds[3] = {1, 20, 4, 0, 0, 0, "Sig"};
        addLedCircle(layout, 3, 100, 100, 0x10, 0x11);
        addLedCircle(layout, 3, 200, 100, 0x20, 0x21);
        index.AddElementAssignment(KindLed, 3, 1, 20, 3);
        index.AddElementAssignment(KindTurnout, 2, 1, 30, 0);
    }

    // An opened number of 0 stands for a new LED and goes with circle index -1; otherwise the
    // first circle of the LED counts as the clicked one. The line is fixed at 1, and the sample
    // colours are 0x70 for off and 0x71 for on.
    LedDialogOutcome apply(int opened, const std::string &number, const std::string &address = "",
                           const std::string &bit = "", const std::string &name = "")
    {
        return applyLedDialog(context, opened, opened ? ledCircleIndex(layout, opened, 1) : -1,
                              {{number, "1", address, bit}, name, 0x70, 0x71});
    }

    // Searches the whole cell, because one bit can be bound to several elements at the same time.
    bool holds(int kind, int number, int address, int bit) const
    {
        for (const AddressAssignment &a : index.cell(1, address, bit))
            if (a.kind == kind && a.number == number)
                return true;
        return false;
    }
};

} // namespace

TEST(LedDialogApply, NumberAndFieldRefusals)
{
    // The values sit just past the limits or cannot be read: "x7" counts as zero, 512 is one too
    // high, and so are address 112 and bit 9. A comma is refused in the name, which stands between
    // commas in the diagram record.
    const struct {
        const char *number, *address, *bit, *name;
        int message;
        LedDialogField focus;
    } cases[] = {
        {"", "", "", "", kTextLedNumberZero, LedDialogField::Number},
        {"0", "", "", "", kTextLedNumberZero, LedDialogField::Number},
        {"x7", "", "", "", kTextLedNumberZero, LedDialogField::Number},
        {"512", "", "", "", kTextLedNumberTooHigh, LedDialogField::Number},
        {"9", "112", "1", "", kTextBadAddress, LedDialogField::Address},
        {"9", "5", "9", "", kTextBadBit, LedDialogField::Bit},
        {"9", "", "", "a,b", kTextLedCommaRefused, LedDialogField::Name},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh fixture, so the error list holds exactly the one message of that
        // case.
        LedFixture f;
        const LedDialogOutcome out = f.apply(0, c.number, c.address, c.bit, c.name);
        EXPECT_EQ(out.result, 0) << c.number;
        EXPECT_EQ(out.message, c.message) << c.number;
        EXPECT_EQ(out.focus, c.focus) << c.number;
        EXPECT_EQ(f.errors, std::vector<std::string>{"T" + std::to_string(c.message)});
        EXPECT_FALSE(ledHasCircles(f.layout, 9));
    }
}

TEST(LedDialogApply, NewLedIsStoredAndBound)
{
    LedFixture f;
    // The blanks around the name are cut off, bit 2 is bound as 1, and the line of the dialog is
    // remembered.
    const LedDialogOutcome out = f.apply(0, "9", "40", "2", "  Aus ");
    EXPECT_EQ(out.result, 9);
    EXPECT_FALSE(out.addCircle);
    EXPECT_EQ(f.layout.leds[9].name, "Aus");
    EXPECT_EQ(f.layout.leds[9].address, 40);
    EXPECT_EQ(f.rememberedLine, 1);
    EXPECT_TRUE(f.holds(KindLed, 9, 40, 1));
}

// A bit another element holds: the question, and Yes binds both.
TEST(LedDialogApply, UsedAddressAsksAndYesBinds)
{
    for (bool yes : {true, false}) {
        LedFixture f;
        f.answer = yes;
        // Bit 1 of address 30 belongs to turnout 2. Whatever the answer, the turnout keeps it;
        // with No the LED gets neither a number nor a binding.
        const LedDialogOutcome out = f.apply(0, "9", "30", "1");
        EXPECT_EQ(f.questions.size(), 1u);
        EXPECT_EQ(out.result, yes ? 9 : 0);
        EXPECT_EQ(f.holds(KindLed, 9, 30, 0), yes);
        EXPECT_TRUE(f.holds(KindTurnout, 2, 30, 0));
    }
}

TEST(LedDialogApply, ExistingNumberForANewLedAsksToAddACircle)
{
    for (bool yes : {true, false}) {
        LedFixture f;
        f.answer = yes;
        // LED 3 already exists, so address 50 and the name "New" are dropped even after Yes. The
        // caller learns from result and addCircle that only a circle is to be placed.
        const LedDialogOutcome out = f.apply(0, "3", "50", "1", "New");
        EXPECT_EQ(f.questions, std::vector<std::string>{"LED 3 exists"});
        EXPECT_EQ(out.result, yes ? 3 : 0);
        EXPECT_EQ(out.addCircle, yes);
        // Nothing is stored: the LED keeps its values and its binding.
        EXPECT_EQ(f.layout.leds[3].name, "Sig");
        EXPECT_EQ(f.layout.leds[3].address, 20);
        EXPECT_TRUE(f.holds(KindLed, 3, 20, 3));
    }
}

TEST(LedDialogApply, RenumberingMovesEveryCircleWithItsColoursAndRebinds)
{
    LedFixture f;
    const LedDialogOutcome out = f.apply(3, "77", "20", "4", "Neu");
    EXPECT_EQ(out.result, 77);
    EXPECT_TRUE(out.renumbered);
    EXPECT_FALSE(ledHasCircles(f.layout, 3));
    EXPECT_EQ(f.layout.leds[3].name, "");
    EXPECT_EQ(f.layout.leds[3].address, 0);
    // Must hold before the circles are looked up, since the lookups below use ordinals 1 and 2 as
    // they are.
    ASSERT_EQ(f.layout.leds[77].partCount, 2);
    EXPECT_EQ(f.layout.leds[77].name, "Neu");
    // The samples 0x70 and 0x71 are not applied when the number changes: even the clicked circle
    // keeps its own 0x10.
    EXPECT_EQ(f.layout.ledParts[ledCircleIndex(f.layout, 77, 1)].offColour, 0x10);
    EXPECT_EQ(f.layout.ledParts[ledCircleIndex(f.layout, 77, 2)].onColour, 0x21);
    EXPECT_FALSE(f.holds(KindLed, 3, 20, 3));
    // The address is the same as before, yet the binding has to change hands. An entry left under
    // number 3 would tie the bit to an LED that is now empty.
    EXPECT_TRUE(f.holds(KindLed, 77, 20, 3));
}

TEST(LedDialogApply, RenumberingOntoAnLedWithCirclesIsRefused)
{
    LedFixture f;
    // One circle is enough to make number 8 taken. The refusal must come before any circle is
    // moved, so LED 3 keeps both circles and its bit.
    addLedCircle(f.layout, 8, 300, 300, 0, 0);
    const LedDialogOutcome out = f.apply(3, "8", "20", "4");
    EXPECT_EQ(out.message, kTextLedNumberInUse);
    EXPECT_EQ(f.layout.leds[3].partCount, 2);
    EXPECT_TRUE(f.holds(KindLed, 3, 20, 3));
}

// An edit in place gives the samples to the clicked circle only and moves the binding.
TEST(LedDialogApply, EditInPlaceColoursTheClickedCircleAndMovesTheBit)
{
    LedFixture f;
    const LedDialogOutcome out = f.apply(3, "3", "21", "5", "Sig2");
    EXPECT_EQ(out.result, 3);
    // apply passes ordinal 1, which is index 0, so this circle takes the samples while its
    // neighbour at index 1 keeps 0x20.
    EXPECT_EQ(f.layout.ledParts[0].offColour, 0x70);
    EXPECT_EQ(f.layout.ledParts[0].onColour, 0x71);
    EXPECT_EQ(f.layout.ledParts[1].offColour, 0x20);
    EXPECT_EQ(f.layout.leds[3].name, "Sig2");
    EXPECT_FALSE(f.holds(KindLed, 3, 20, 3));
    EXPECT_TRUE(f.holds(KindLed, 3, 21, 4));
}

} // namespace led_dialog_apply_test
