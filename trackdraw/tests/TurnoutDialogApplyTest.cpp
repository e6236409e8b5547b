/*
 * Drives applyTurnoutDialog without a window. A fixture builds a small layout with its address
 * index, each test sends typed strings through apply(), and the checks read the outcome, the
 * recorded prompts, the layout and the index. Result 0 means the dialog stays open; a positive
 * result is the number of the turnout that was stored or given another part. Layout fields, index
 * entries, part list and coupling refer to one another by turnout number, so the edit tests check
 * them together.
 */
#include "trackdraw/TurnoutDialogApply.h"

#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/TurnoutParts.h"

#include "RecordedPrompts.h"

#include <gtest/gtest.h>

namespace turnout_dialog_apply_test {

using namespace trackdraw;
using namespace buslink;

namespace {

// Turnout 3 (one part on section 5, 1:30:2, feedback 31) coupled with turnout 8 (section 6);
// signal 2 on 1:40:1.
struct DialogFixture : RecordedPrompts {
    diagram::Layout layout;
    AddressIndex index;
    TurnoutDefaults defaults;
    // Text 293 carries a # so that the question shows where the turnout number goes. The closing 5
    // is the section the dialog works on: turnout 3 lies there and can gain a part, while turnout
    // 8 on section 6 is refused.
    TurnoutDialogContext context{layout, index, [](int n) { return "T" + std::to_string(n) + (n == 293 ? "#?" : ""); },
                                 prompts(),
                                 defaults, 5};

    DialogFixture()
    {
        auto &t3 = layout.turnouts[3];
        t3.busLine = 1;
        t3.address = 30;
        t3.bit = 2;
        t3.feedbackAddress = 31;
        // Binding gets only the number and reads line, address, bit and feedback from the turnout,
        // so those are set first.
        bindTurnout(index, layout, 3);
        addTurnoutPart(layout, 2, 51, 101, 3, 5);
        addTurnoutPart(layout, 4, 51, 201, 8, 6);
        coupleTurnouts(layout, 3, 8);
        layout.signals[2] = {};
        layout.signals[2].partCount = 1;
        // The index counts bits from 0, so this 0 is the bit typed as 1.
        index.AddElementAssignment(KindSignal, 2, 1, 40, 0);
    }
    // Old number 0 enters a new turnout, any other value edits that one. The line is fixed at "1"
    // and the motor at true, so a test varies only the remaining fields.
    TurnoutDialogOutcome apply(int old, const std::string &number, const std::string &address = "",
                               const std::string &bit = "", const std::string &feedback = "",
                               const std::string &name = "")
    {
        TurnoutDialogValues v;
        v.typed = {number, "1", address, bit};
        v.feedback = feedback;
        v.name = name;
        v.motor = true;
        return applyTurnoutDialog(context, old, v);
    }
    // Takes the bit as it is typed, counted from 1, and looks one lower: bit 4 is searched in cell
    // 3. A cell can hold several elements, so kind and number must both match.
    bool holds(int kind, int number, int address, int bit) const
    {
        for (const auto &e : index.cell(1, address, bit - 1))
            if (e.kind == kind && e.number == number)
                return true;
        return false;
    }
};

TEST(TurnoutDialogApply, RefusalsKeepTheDialogOpenWithTheirField)
{
    struct Case {
        const char *what;
        std::string number, address, bit, feedback, name;
        int message;
        TurnoutDialogField focus;
    };
    const std::vector<Case> cases = {
        {"number 0", "0", "", "", "", "", kTextTurnoutNumberZero, TurnoutDialogField::Number},
        {"above the table", "801", "", "", "", "", kTextTurnoutNumberTooHigh, TurnoutDialogField::Number},
        {"address 112", "9", "112", "1", "", "", kTextBadAddress, TurnoutDialogField::Address},
        {"bit 9", "9", "50", "9", "", "", kTextBadBit, TurnoutDialogField::Bit},
        {"feedback 112", "9", "50", "1", "112", "", kTextTurnoutBadFeedback, TurnoutDialogField::Feedback},
        {"a comma in the name", "9", "50", "1", "", "a,b", kTextCommaRefused, TurnoutDialogField::Name},
        {"used on another section", "8", "", "", "", "", kTextTurnoutUsedElsewhere1, TurnoutDialogField::Number},
    };
    for (const Case &c : cases) {
        DialogFixture f;
        const TurnoutDialogOutcome out = f.apply(0, c.number, c.address, c.bit, c.feedback, c.name);
        EXPECT_EQ(out.result, 0) << c.what;
        EXPECT_EQ(out.message, c.message) << c.what;
        EXPECT_EQ(out.focus, c.focus) << c.what;
        EXPECT_EQ(f.errors.size(), 1u) << c.what;
        // Four cases give turnout 9 a usable number and one bad field. An address here would mean
        // that storing had begun before all fields were checked.
        EXPECT_EQ(f.layout.turnouts[9].address, 0) << c.what;
    }
    DialogFixture f;
    f.apply(0, "0");
    // The message is compared with its five trailing blanks.
    EXPECT_EQ(f.errors[0], "T246     ");
}

TEST(TurnoutDialogApply, NewTurnoutIsStoredBoundAndRemembered)
{
    DialogFixture f;
    const TurnoutDialogOutcome out = f.apply(0, "9", "50", "4", "51", "W9");
    EXPECT_EQ(out.result, 9);
    const auto &t = f.layout.turnouts[9];
    EXPECT_EQ(t.address, 50);
    EXPECT_EQ(t.feedbackAddress, 51);
    EXPECT_EQ(t.name, "W9");
    // The motor flag that apply() sets is stored as drive kind 1.
    EXPECT_EQ(t.driveKind, 1);
    EXPECT_TRUE(f.holds(KindTurnout, 9, 50, 4));
    // The feedback has its own address but no bit of its own: it shares bit 4 with the turnout.
    EXPECT_TRUE(f.holds(KindTurnoutFeedback, 9, 51, 4));
    // The accepted values land in the fixture's own defaults, from which a later dialog can start.
    EXPECT_EQ(f.defaults.line, 1);
    EXPECT_TRUE(f.defaults.motor);
}

TEST(TurnoutDialogApply, ANumberUsedOnTheSameSectionAsksToAddThePart)
{
    for (bool yes : {true, false}) {
        DialogFixture f;
        f.answer = yes;
        const TurnoutDialogOutcome out = f.apply(0, "3", "60", "1", "", "new");
        EXPECT_EQ(out.result, yes ? 3 : 0);
        ASSERT_EQ(f.questions.size(), 1u);
        // Text 293 reads "T293#?", and the # gives way to the number 3.
        EXPECT_EQ(f.questions[0], "T2933?");
        // The turnout keeps its own fields either way.
        EXPECT_EQ(f.layout.turnouts[3].address, 30);
        EXPECT_EQ(f.layout.turnouts[3].name, "");
    }
}

TEST(TurnoutDialogApply, AnAddressASignalHoldsAsksBeforeItIsShared)
{
    for (bool yes : {true, false}) {
        DialogFixture f;
        f.answer = yes;
        const TurnoutDialogOutcome out = f.apply(0, "9", "40", "1");
        EXPECT_EQ(f.questions.size(), 1u);
        EXPECT_EQ(out.result, yes ? 9 : 0);
        // The signal already holds this cell. After a yes both are in it, after a no turnout 9
        // must not have been entered.
        EXPECT_EQ(f.holds(KindTurnout, 9, 40, 1), yes);
    }
}

TEST(TurnoutDialogApply, AnEditMovesItsOwnEntriesToTheNewBits)
{
    DialogFixture f;
    EXPECT_EQ(f.apply(3, "3", "35", "5", "").result, 3);
    EXPECT_FALSE(f.holds(KindTurnout, 3, 30, 2));
    EXPECT_FALSE(f.holds(KindTurnoutFeedback, 3, 31, 2));
    EXPECT_TRUE(f.holds(KindTurnout, 3, 35, 5));
    // A blank feedback field means none, so the stored 31 becomes 0 and its index entry goes as
    // well.
    EXPECT_EQ(f.layout.turnouts[3].feedbackAddress, 0);
}

TEST(TurnoutDialogApply, RenumberingMovesPartsEntriesAndThePartnersLink)
{
    DialogFixture f;
    EXPECT_EQ(f.apply(3, "8").result, 0);   // 8 is in use
    EXPECT_EQ(f.errors.back(), "T247");
    // Runs on the fixture of the refused attempt, so it also relies on that refusal having left
    // turnout 3 in place.
    EXPECT_EQ(f.apply(3, "12", "30", "2", "31").result, 12);
    EXPECT_TRUE(f.holds(KindTurnout, 12, 30, 2));
    EXPECT_TRUE(f.holds(KindTurnoutFeedback, 12, 31, 2));
    EXPECT_FALSE(f.holds(KindTurnout, 3, 30, 2));
    EXPECT_FALSE(f.holds(KindTurnoutFeedback, 3, 31, 2));
    EXPECT_EQ(f.layout.turnouts[3].partCount, 0);
    EXPECT_EQ(f.layout.turnouts[12].partCount, 1);
    EXPECT_EQ(f.layout.turnouts[12].block, 5);
    EXPECT_EQ(f.layout.turnouts[12].coupledTurnout, 8);
    // The partner stores the number too; left at 3 it would point to a turnout without parts.
    EXPECT_EQ(f.layout.turnouts[8].coupledTurnout, 12);
    EXPECT_EQ(f.layout.turnoutParts[size_t(turnoutPartPosition(f.layout, 12, 0))].turnout, 12);
}

} // namespace

} // namespace turnout_dialog_apply_test
