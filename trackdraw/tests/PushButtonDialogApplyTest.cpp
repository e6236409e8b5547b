/*
 * Drives applyPushButtonDialog with typed field texts and checks what it leaves behind in the
 * layout, the address index and the recorded prompts. ButtonFixture supplies a small layout whose
 * records and index entries already agree, and its context works on those same objects, so a test
 * reads results straight from the fixture. A successful apply returns the stored button number,
 * while a refusal or a "no" returns 0 and must leave both layout and index untouched. The pattern
 * and time checks are also tested alone.
 */
#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/PushButtonDialogApply.h"
#include "trackdraw/PushButtonParts.h"

#include "RecordedPrompts.h"

#include <gtest/gtest.h>

namespace push_button_dialog_apply_test {

using namespace trackdraw;
using namespace buslink;

namespace {

// LED 4 on 1:30:2; button 7 with two boxes on 1:20:1, text "Hof".
struct ButtonFixture : RecordedPrompts {
    diagram::Layout layout;
    AddressIndex index;
    int rememberedLine = 0;
    // The context works on the members above, which is why they are declared, and so constructed,
    // before it. The callbacks from prompts() capture this fixture's address, so a copied fixture
    // would still report into the original.
    PushButtonDialogContext context{layout, index,
                                    [](int n) {
                                        if (n == kTextAddBox)
                                            return std::string("Add a box to #?");
                                        return "T" + std::to_string(n);
                                    },
                                    prompts(),
                                    rememberedLine};

    ButtonFixture()
    {
        layout.leds[4].busLine = 1;
        layout.leds[4].address = 30;
        layout.leds[4].bit = 2;
        // Layout records count bits from 1 and the index from 0, so the LED's bit 2 is entered as
        // 1. The record and its entry are set separately and must be kept in step.
        index.AddElementAssignment(KindLed, 4, 1, 30, 1);
        appendPushButtonPart(layout, 7, 100, 100, 1, 2);
        appendPushButtonPart(layout, 7, 200, 100, 1, 2);
        auto &b = layout.buttons[7];
        b.busLine = 1;
        b.address = 20;
        b.bit = 1;
        b.name = "Hof";
        index.AddElementAssignment(KindPushButton, 7, 1, 20, 0);
    }
    PushButtonDialogOutcome apply(int opened, PushButtonDialogValues v)
    {
        // An opened value of 0 stands for a new button; otherwise it is the stored number of the
        // button being edited.
        return applyPushButtonDialog(context, opened, v);
    }
};

PushButtonDialogValues values(std::string number, std::string line, std::string address, std::string bit)
{
    PushButtonDialogValues v;
    v.number = std::move(number);
    v.line = std::move(line);
    v.address = std::move(address);
    v.bit = std::move(bit);
    return v;
}

} // namespace

// The second value selects the pattern and with it the message. Wrong lengths give 452, 453 and
// 458, wrong characters 455, 456 and 457, so the third length message does not continue the row.
// Lower-case x is accepted. The last text has eight characters including its trailing blank, so it
// passes the length check and fails on the character.
TEST(CheckBitPattern, TellsLengthAndCharacterFaultsPerPattern)
{
    struct Case {
        std::string text;
        int k;
        int message;
    };
    const Case cases[] = {
        {"10XX01x1", 1, 0}, {"XXXXXXXX", 3, 0}, {"10XX01X", 1, 452}, {"10XX01X", 2, 453},
        {"10XX01X11", 3, 458}, {"10XX0121", 1, 455}, {"2XXXXXXX", 2, 456}, {"1010101 ", 3, 457},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckBitPattern(c.text, c.k), c.message) << c.text << " " << c.k;
}

TEST(ButtonTime, SecondsBecomeMillisecondsWithinTheField)
{
    EXPECT_EQ(buttonTimeMs("1.5"), 1500);
    EXPECT_EQ(buttonTimeMs(""), 0);
    EXPECT_EQ(buttonTimeMs(" 0.50 "), 500);
    // 32767 ms is the largest value a signed 16-bit field holds; "40" would need 40000. Empty text
    // means 0, but a lone point is refused with nullopt, so callers must tell the two apart.
    EXPECT_EQ(buttonTimeMs("32.767"), 32767);
    EXPECT_EQ(buttonTimeMs("40"), std::nullopt);
    EXPECT_EQ(buttonTimeMs("1,5"), std::nullopt);
    EXPECT_EQ(buttonTimeMs("."), std::nullopt);
}

TEST(PushButtonDialogApply, NewPatternButtonIsStoredUpperCasedAndBoundPerBit)
{
    ButtonFixture f;
    PushButtonDialogValues v = values("9", "2", "40", "0");
    // The leftmost character is bit 8. Reading 1 0 X X 0 1 x 1 from there gives bits 8, 7, 4, 3
    // and 1 a value and leaves 6, 5 and 2 alone. The bit field must be 0 when patterns are given.
    v.onPattern = "10XX01x1";
    v.offPattern = "01xx10x0";
    v.statePattern = "1xxxxxxx";
    v.time = "1.5";
    v.text = " Tor ";
    const auto out = f.apply(0, v);
    ASSERT_EQ(out.result, 9);
    const auto &b = f.layout.buttons[9];
    EXPECT_EQ(b.onPattern, "10XX01X1");
    EXPECT_EQ(b.offPattern, "01XX10X0");
    EXPECT_EQ(b.stateMask, "1XXXXXXX");
    EXPECT_EQ(b.bit, 0);
    EXPECT_EQ(b.resetTime, 1500);
    EXPECT_EQ(b.name, "Tor");
    EXPECT_EQ(b.group, 0);
    EXPECT_EQ(f.rememberedLine, 2);
    // Bits 8, 7, 4, 3 and 1 are set or cleared by the on pattern.
    for (int bit : {8, 7, 4, 3, 1})
        EXPECT_EQ(f.index.count(2, 40, bit - 1), 1) << bit;
    for (int bit : {6, 5, 2})
        EXPECT_EQ(f.index.count(2, 40, bit - 1), 0) << bit;
    EXPECT_EQ(f.index.cell(2, 40, 7).front().kind, KindMultiButton);
}

TEST(PushButtonDialogApply, RefusesBadFieldsWithTheirMessageAndFocus)
{
    struct Case {
        std::string name;
        std::function<void(PushButtonDialogValues &)> change;
        int message;
        PushButtonField focus;
    };
    const Case cases[] = {
        {"number 0", [](auto &v) { v.number = "0"; }, kTextButtonNumberZero, PushButtonField::Number},
        {"number 512", [](auto &v) { v.number = "512"; }, kTextButtonNumberRange, PushButtonField::Number},
        {"7 characters", [](auto &v) { v.bit = "0"; v.onPattern = "1010101"; }, 452, PushButtonField::OnPattern},
        {"a 2", [](auto &v) { v.bit = "0"; v.offPattern = "10102010"; }, 456, PushButtonField::OffPattern},
        {"bit with pattern", [](auto &v) { v.bit = "3"; v.onPattern = "10101010"; }, kTextBitWithPattern,
         PushButtonField::Bit},
        {"line 9", [](auto &v) { v.line = "9"; }, kTextBadLine, PushButtonField::Line},
        {"address 112", [](auto &v) { v.address = "112"; }, kTextBadAddress, PushButtonField::Address},
        {"bit 9", [](auto &v) { v.bit = "9"; }, kTextBadBit, PushButtonField::Bit},
        {"40 s", [](auto &v) { v.time = "40"; }, kTextButtonTimeRange, PushButtonField::Time},
        {"group 100", [](auto &v) { v.group = "100"; }, kTextButtonGroupRange, PushButtonField::Group},
        {"comma", [](auto &v) { v.text = "A,B"; }, kTextCommaRefused, PushButtonField::Text},
    };
    for (const Case &c : cases) {
        ButtonFixture f;
        // These values are valid as they stand, so the one change per case is what causes the
        // refusal. The two malformed pattern cases also set the bit to 0, otherwise the clash of
        // bit and pattern could be reported instead. A new fixture each time keeps the count of
        // one error meaningful.
        PushButtonDialogValues v = values("9", "1", "50", "3");
        c.change(v);
        const auto out = f.apply(0, v);
        EXPECT_EQ(out.result, 0) << c.name;
        EXPECT_EQ(out.message, c.message) << c.name;
        EXPECT_EQ(out.focus, c.focus) << c.name;
        EXPECT_EQ(f.errors.size(), 1u) << c.name;
        EXPECT_EQ(f.layout.buttons[9].address, 0) << c.name;
        EXPECT_EQ(f.index.count(1, 50, 2), 0) << c.name;
    }
}

TEST(PushButtonDialogApply, EmptyGroupAndTimeAreZero)
{
    ButtonFixture f;
    // The time stays empty and is stored as 0. With no pattern, bit 3 gets a single entry in index
    // column 2, of kind KindPushButton rather than KindMultiButton.
    PushButtonDialogValues v = values("9", "1", "50", "3");
    v.group = "12";
    ASSERT_EQ(f.apply(0, v).result, 9);
    EXPECT_EQ(f.layout.buttons[9].group, 12);
    EXPECT_EQ(f.layout.buttons[9].resetTime, 0);
    EXPECT_EQ(f.index.cell(1, 50, 2).front().kind, KindPushButton);
}

TEST(PushButtonDialogApply, AnAddressOfAnLedIsAskedAndYesBindsBoth)
{
    ButtonFixture f;
    ASSERT_EQ(f.apply(0, values("9", "1", "30", "2")).result, 9);
    EXPECT_EQ(f.questions.size(), 1u);
    // Sharing a bit is allowed once confirmed. The new entry is added behind the LED's, so the
    // order of the two is fixed as well.
    ASSERT_EQ(f.index.count(1, 30, 1), 2);
    EXPECT_EQ(f.index.cell(1, 30, 1)[0].kind, KindLed);
    EXPECT_EQ(f.index.cell(1, 30, 1)[1].kind, KindPushButton);

    ButtonFixture no;
    no.answer = false;
    EXPECT_EQ(no.apply(0, values("9", "1", "30", "2")).result, 0);
    EXPECT_EQ(no.index.count(1, 30, 1), 1);
    EXPECT_EQ(no.layout.buttons[9].address, 0);
}

TEST(PushButtonDialogApply, AnExistingNumberForANewButtonAsksToAddABox)
{
    ButtonFixture f;
    const auto out = f.apply(0, values("7", "3", "60", "4"));
    EXPECT_EQ(out.result, 7);
    EXPECT_TRUE(out.addBox);
    ASSERT_EQ(f.questions.size(), 1u);
    EXPECT_EQ(f.questions[0], "Add a box to 7?");
    // Nothing of the dialog is taken over.
    EXPECT_EQ(f.layout.buttons[7].address, 20);
    f.answer = false;
    EXPECT_EQ(f.apply(0, values("7", "3", "60", "4")).result, 0);
}

TEST(PushButtonDialogApply, EditingMovesTheBitAndGivesTheBoxTheCurrentColours)
{
    ButtonFixture f;
    // Part 1 is the second box of button 7. Only this box takes the context's colours, while the
    // address and text belong to the whole button.
    f.context.currentPart = 1;
    f.context.offColour = 0x111111;
    f.context.onColour = 0x222222;
    PushButtonDialogValues v = values("7", "1", "21", "5");
    v.text = "Tor";
    ASSERT_EQ(f.apply(7, v).result, 7);
    EXPECT_EQ(f.layout.buttons[7].name, "Tor");
    EXPECT_EQ(f.index.count(1, 20, 0), 0);
    EXPECT_EQ(f.index.count(1, 21, 4), 1);
    EXPECT_EQ(f.layout.buttonParts[1].offColour, 0x111111);
    EXPECT_EQ(f.layout.buttonParts[1].onColour, 0x222222);
    EXPECT_EQ(f.layout.buttonParts[0].offColour, 1);
}

TEST(PushButtonDialogApply, RenumberingMovesEveryBoxAndKeepsTheOldText)
{
    ButtonFixture f;
    // Only the number takes effect: "Neu" is discarded and "Hof" moves along to 12. The bus bit
    // must end with one entry under the new number, not one for each number.
    PushButtonDialogValues v = values("12", "1", "20", "1");
    v.text = "Neu";
    const auto out = f.apply(7, v);
    ASSERT_EQ(out.result, 12);
    EXPECT_TRUE(out.renumbered);
    EXPECT_EQ(f.layout.buttons[12].partCount, 2);
    EXPECT_EQ(f.layout.buttons[12].name, "Hof");
    EXPECT_EQ(f.layout.buttons[7].partCount, 0);
    EXPECT_EQ(f.layout.buttons[7].address, 0);
    ASSERT_EQ(f.index.count(1, 20, 0), 1);
    EXPECT_EQ(f.index.cell(1, 20, 0).front().number, 12);

    // Unlike a new button, an edited one may not take a number in use: it is refused, with no
    // offer to add a box.
    appendPushButtonPart(f.layout, 3, 300, 100, 1, 2);
    EXPECT_EQ(f.apply(12, values("3", "1", "20", "1")).message, kTextButtonNumberUsed);
}

TEST(PushButtonDialogApply, ABarrierButtonShowsItsCrossingAndIsStoredAbove533)
{
    ButtonFixture f;
    f.layout.crossingParts.push_back({});
    f.layout.crossingParts[0].crossing = 5;
    // Crossing 5 has barrier button 533 + 5 = 538. The dialog shows 5, but the opened number, the
    // result and the index use 538. The box position 400, 300 is also copied into the current
    // bar's extra1 and extra2.
    const int part = appendPushButtonPart(f.layout, diagram::barrierButton(5), 400, 300, 1, 2);
    f.context.currentPart = part;
    f.context.currentBar = 0;
    ASSERT_EQ(f.apply(538, values("5", "2", "70", "1")).result, 538);
    EXPECT_EQ(f.layout.buttons[538].address, 70);
    EXPECT_EQ(f.index.cell(2, 70, 0).front().number, 538);
    EXPECT_EQ(f.layout.crossingParts[0].extra1, 400);
    EXPECT_EQ(f.layout.crossingParts[0].extra2, 300);
}

} // namespace push_button_dialog_apply_test
