/*
 * Plays the editor around TurntableTool: the tests send mouse moves, clicks and keys to the tool,
 * which changes the layout and calls back into a fake host for dialogs, questions and deletion.
 * The host answers its dialog by running the real applyTurntableDialog, so placing a turntable
 * also binds its address, sets its label and creates its five buttons. Button numbers, part
 * references, label and address bindings have to stay in step with the deck through every move and
 * delete. The dialog and the file record get tests of their own.
 */
#include "trackdraw/TurntableEditing.h"
#include "trackdraw/TurntableTool.h"

#include "diagram/HitGrid.h"
#include "diagram/LayoutFiles.h"

#include "common/Log.h"

#include <gtest/gtest.h>

#include <memory>

namespace turntable_tool_test {

using namespace trackdraw;
using diagram::turntableButton;

namespace {

// The editor around the turntable commands: texts are their numbers, the dialog is OK with
// the address the test sets (or Cancel with none).
struct FakeHost final : TurntableHost {
    diagram::Layout &layout;
    buslink::AddressIndex index;
    std::string address = "40";
    std::string line = "1";
    bool colourChosen = false;
    int32_t colour = 0x00FF00;
    bool yes = true;
    std::vector<std::string> informed, asked;
    int changes = 0, redraws = 0, dialogs = 0;

    explicit FakeHost(diagram::Layout &l) : layout(l) {}
    // Text 590 has the # that is replaced by the turntable number in the delete question.
    std::string text(int n) override { return n == 556 ? "DS " : n == 590 ? "Delete #?" : "T" + std::to_string(n); }
    std::string statusText() override { return "before"; }
    void showStatus(const std::string &) override {}
    void redraw() override { ++redraws; }
    void changed() override { ++changes; }
    void previewChanged() override {}
    void backToSelectTool() override {}
    bool askYesNo(const std::string &, const std::string &t) override
    {
        asked.push_back(t);
        return yes;
    }
    void information(const std::string &, const std::string &t) override { informed.push_back(t); }
    // An empty address stands for Cancel: it is counted in dialogs but nothing is applied.
    // Otherwise the values the test has set go through the real dialog code, with yes answering a
    // question about a used address.
    bool openDialog(int t, bool isNew) override
    {
        ++dialogs;
        if (address.empty())
            return false;
        // There is no error prompt, so a refusal shows only in the outcome.
        TurntableDialogContext context{layout, index, [](int n) { return std::to_string(n); },
                                       {nullptr, [this](const std::string &, const std::string &) { return yes; }}};
        return applyTurntableDialog(context, t, isNew, {line, address, colourChosen, colour}).accepted;
    }
    void deleteTurntable(int t) override { trackdraw::deleteTurntable(layout, index, t); }
    void movePointerTo(int, int) override {}
};

struct Turntables : ::testing::Test {
    // Declared first because members are built in order: the host needs *layout, and the tool
    // needs both.
    std::unique_ptr<diagram::Layout> layout = std::make_unique<diagram::Layout>();
    FakeHost host{*layout};
    TurntableTool tool{*layout, host};

    // A new turntable placed with a click at (x, y) and confirmed.
    int place(int x = kTurntableStartX, int y = kTurntableStartY)
    {
        tool.newTurntable();
        // The number is read while the placing is still running, as the confirming click ends it.
        const int t = tool.current();
        tool.mouseMoved(x, y);
        tool.leftClick(x, y);
        return t;
    }
    // The button whose cells hold the cell left of a part centre (x, y), 0 for none.
    int buttonAt(int x, int y)
    {
        diagram::HitGrid grid;
        grid.BuildHitGrid(*layout, 1400, 1000, 10);
        const int cx = (x - 5) / 5, cy = y / 5;
        return grid.kind(cx, cy) == diagram::HitButton ? grid.slot(cx, cy, 0) : 0;
    }
    // For buttons firstPart is used directly as an index from 0. The button must have a part.
    const diagram::ButtonPart &button(int t, int k)
    {
        return layout->buttonParts[size_t(layout->buttons[size_t(turntableButton(t, k))].firstPart)];
    }
};

} // namespace

TEST_F(Turntables, ANewOneAtTheStartPlaceGetsItsLabelAndFiveButtonsOnOk)
{
    const int t = place();
    ASSERT_EQ(t, 1);
    EXPECT_FALSE(tool.active());
    const diagram::Turntable &tt = layout->turntables[1];
    EXPECT_EQ(tt.x, 560);
    EXPECT_EQ(tt.y, 100);
    EXPECT_EQ(tt.boxSize, 50);
    // The label starts 11 pixels left of the centre and 44 above it: 560 - 11 and 100 - 44.
    EXPECT_EQ(tt.drawParam2, 549);
    EXPECT_EQ(tt.drawParam3, 56);
    EXPECT_EQ(tt.drawParam1, 0x909090) << "no colour chosen: the start colour";
    EXPECT_EQ(tt.extraValue, 48);
    // Offsets of the five button centres from the deck centre, in button order. Turntable 1 owns
    // buttons 512 to 516.
    static constexpr int dx[5] = {-20, 0, 20, 20, 20}, dy[5] = {10, 10, 10, -20, -5};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(buttonAt(560 + dx[k], 100 + dy[k]), 512 + k) << "button " << k;
    // A turntable takes its whole address, so each of the eight bits must have exactly one entry.
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ(host.index.count(1, 40, bit), 1) << "every bit of the address, bit " << bit;
}

TEST_F(Turntables, AChosenColourIsTakenAndAFifthOneIsRefused)
{
    host.colourChosen = true;
    for (int n = 1; n <= 4; ++n) {
        // Each turntable gets an address of its own, so no question about a shared one comes up.
        host.address = std::to_string(40 + n);
        EXPECT_EQ(place(200 * n, 300), n);
    }
    EXPECT_EQ(layout->turntables[2].drawParam1, 0x00FF00);
    tool.newTurntable();
    EXPECT_FALSE(tool.active());
    ASSERT_EQ(host.informed.size(), 1u);
    EXPECT_EQ(host.informed[0], "T572\nT573");
}

TEST_F(Turntables, CancellingTheNewOneLeavesNothingBehind)
{
    // Counted before the placing, so the later comparison shows buttons that a cancelled dialog
    // left in the list.
    const size_t parts = layout->buttonParts.size();
    host.address.clear(); // the dialog is cancelled
    place();
    EXPECT_EQ(layout->turntables[1].x, 0);
    EXPECT_EQ(layout->turntables[1].drawParam2, 0);
    EXPECT_EQ(layout->buttonParts.size(), parts);
    EXPECT_EQ(layout->buttons[512].partCount, 0);

    tool.newTurntable();
    tool.key(TurntableTool::KeyEsc); // the placing itself cancelled: no dialog
    // Still the one dialog from place() above: Esc ends the placing before a dialog opens.
    EXPECT_EQ(host.dialogs, 1);
    EXPECT_EQ(layout->turntables[1].x, 0);
    // Number 1 is free again, so neither way of cancelling uses up one of the four turntables.
    EXPECT_EQ(freeTurntable(*layout), 1);
}

TEST_F(Turntables, MovingTakesTheLabelAndTheButtonsAlong)
{
    place();
    // Number 0 means no turntable is chosen yet, and the next click on a deck picks it.
    tool.move(0);
    EXPECT_TRUE(tool.leftClick(100, 400)) << "beside every deck the pick waits";
    tool.leftClick(570, 110); // picks the deck
    tool.mouseMoved(610, 120);
    // The centre goes to the snapped pointer, wherever the deck was picked up: 612, 123 becomes
    // 610, 120. The travel of 50 and 20 is then added to label and buttons, so 549 becomes 599 and
    // button 0 moves from 540 to 590.
    tool.leftClick(612, 123); // snapped to the 5-pixel grid
    const diagram::Turntable &tt = layout->turntables[1];
    EXPECT_EQ(tt.x, 610);
    EXPECT_EQ(tt.y, 120);
    EXPECT_EQ(tt.drawParam2, 599);
    EXPECT_EQ(tt.drawParam3, 76);
    EXPECT_EQ(button(1, 0).x, 590);
    EXPECT_EQ(button(1, 0).y, 130);
    EXPECT_EQ(buttonAt(540, 110), 0) << "the old cells are empty";
    EXPECT_EQ(buttonAt(590, 130), 512);
    EXPECT_TRUE(tool.active()) << "the pick form picks the next one";
    tool.rightClick();
    EXPECT_FALSE(tool.active());
}

TEST_F(Turntables, TheRadiusStopsAtItsLimitsAndTheDeckStaysOffTheTopEdge)
{
    place();
    struct Case {
        int radius;
        TurntableTool::Key key;
        int expected;
    };
    // The radius runs from 40 to 100. The first two cases press beyond each end, the others take
    // one step of 1 from the middle.
    for (const Case &c : {Case{100, TurntableTool::KeyUp, 100}, Case{40, TurntableTool::KeyDown, 40},
                          Case{50, TurntableTool::KeyUp, 51}, Case{50, TurntableTool::KeyDown, 49}}) {
        layout->turntables[1].boxSize = int16_t(c.radius);
        tool.move(1);
        tool.key(c.key);
        tool.key(TurntableTool::KeyEsc);
        // The new radius survives Esc; only the position is put back.
        EXPECT_EQ(layout->turntables[1].boxSize, c.expected) << c.radius;
        EXPECT_EQ(layout->turntables[1].x, 560) << "Esc puts the deck back";
    }
    // The loop leaves the radius at 49, and the limits below are worked out for 50.
    layout->turntables[1].boxSize = 50;
    tool.move(1);
    tool.mouseMoved(600, 45);
    EXPECT_FALSE(tool.deckPreviewShown()) << "45 - 50 is not above 0";
    tool.mouseMoved(600, 55);
    EXPECT_TRUE(tool.deckPreviewShown());
    tool.leftClick(600, 45);
    // The click at 45 is not allowed, so the deck is set down at the previous pointer place, where
    // 55 - 50 = 5 is still above 0.
    EXPECT_EQ(layout->turntables[1].y, 55) << "the last place allowed";
}

TEST_F(Turntables, DeletingRemovesTheButtonsAndKeepsTheOtherTurntablesButtons)
{
    place();
    host.address = "50";
    place(300, 300);
    tool.remove(1);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], "Delete 1?");
    EXPECT_EQ(layout->turntables[1].x, 0);
    EXPECT_EQ(layout->buttons[512].partCount, 0);
    EXPECT_EQ(buttonAt(540, 110), 0);
    // The parts of turntable 1 have left the list, so firstPart of the remaining buttons has to be
    // adjusted. 280 is 300 - 20, the first button of the deck at 300.
    EXPECT_EQ(button(2, 0).x, 280) << "turntable 2's references follow the shorter list";
    // Turntable 2 keeps its own numbers, 512 + 5 = 517 onwards. Deleting turntable 1 does not
    // renumber it.
    EXPECT_EQ(buttonAt(280, 310), 517);
    EXPECT_EQ(host.index.count(1, 40, 0), 0);
    EXPECT_EQ(host.index.count(1, 50, 0), 1);
    EXPECT_EQ(freeTurntable(*layout), 1);
}

TEST_F(Turntables, TheLabelIsPlacedMovedAndDeleted)
{
    place();
    diagram::Turntable &tt = layout->turntables[1];
    tool.placeLabel(1);
    EXPECT_EQ(host.informed.size(), 1u) << "it has one already";

    // Started without a number, so the click has to hit the label itself, here 5 pixels inside its
    // corner.
    tool.removeLabel(0);
    tool.leftClick(tt.drawParam2 + 5, tt.drawParam3 + 5);
    tool.rightClick();
    EXPECT_EQ(tt.drawParam2, 0);
    EXPECT_EQ(freeTurntable(*layout), 2) << "without a label it is still in use";

    // A deck moved without a label keeps none.
    tool.move(1);
    tool.leftClick(700, 300);
    // 0 means no label, so the travel must not be added to it, or a label would appear out of
    // nothing.
    EXPECT_EQ(tt.drawParam2, 0);
    EXPECT_EQ(tt.drawParam3, 0);

    tool.placeLabel(0);
    tool.leftClick(700, 300);
    // The first click only picks the deck and starts the label there. It then follows the pointer
    // until a second click sets it down.
    EXPECT_EQ(tt.drawParam2, 680) << "starts 20 px left of and above the centre";
    EXPECT_TRUE(tool.active());
    tool.mouseMoved(650, 240);
    EXPECT_TRUE(tool.labelPreviewShown());
    EXPECT_EQ(tool.labelPreviewText(), "DS 1");
    EXPECT_TRUE(tool.rightClick()) << "a right click does nothing while the label moves";
    tool.leftClick(650, 240);
    EXPECT_EQ(tt.drawParam2, 650);
    EXPECT_EQ(tt.drawParam3, 240);
    EXPECT_FALSE(tool.active());
}

TEST(TurntableDialog, RefusesWhatItCannotStoreAndAsksForAUsedAddress)
{
    auto layout = std::make_unique<diagram::Layout>();
    buslink::AddressIndex index;
    index.AddElementAssignment(buslink::KindLed, 7, 1, 40, 2);
    // Has to come first: the dialog works on a turntable that has already been started.
    startNewTurntable(*layout, 1);
    std::vector<std::string> asked;
    bool yes = false;
    TurntableDialogContext context{*layout, index, [](int n) { return std::to_string(n); },
                                   {nullptr, [&](const std::string &, const std::string &t) {
                                        asked.push_back(t);
                                        return yes;
                                    }}};
    struct Case {
        std::string line, address;
        int message;
        BindingField focus;
    };
    // An empty or zero address is refused without a message, so only the focus tells what is
    // wrong. The line is refused both outside its range and when it is not a number.
    for (const Case &c : {Case{"1", "", 0, BindingField::Address}, Case{"1", "0", 0, BindingField::Address},
                          Case{"1", "112", kTextBadAddress, BindingField::Address},
                          Case{"9", "20", kTextBadLine, BindingField::Line},
                          Case{"x", "20", kTextBadLine, BindingField::Line}}) {
        const TurntableDialogOutcome out = applyTurntableDialog(context, 1, true, {c.line, c.address, false, 0});
        EXPECT_FALSE(out.accepted) << c.line << ":" << c.address;
        EXPECT_EQ(out.message, c.message) << c.line << ":" << c.address;
        EXPECT_EQ(out.focus, c.focus) << c.line << ":" << c.address;
    }
    // The fields are checked before the index, so a refused value never leads to a question.
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(applyTurntableDialog(context, 1, true, {"1", "40", false, 0}).accepted);
    ASSERT_EQ(asked.size(), 1u) << "one question for the address, not one per bit";
    // Bit 0 was free, as only bit 2 is taken by the LED. Since it stays empty, the question is
    // settled before the first bit is bound.
    EXPECT_EQ(index.count(1, 40, 0), 0) << "No binds nothing";
    EXPECT_EQ(layout->buttons[512].partCount, 0);
    yes = true;
    ASSERT_TRUE(applyTurntableDialog(context, 1, true, {"1", "40", false, 0}).accepted);
    EXPECT_EQ(index.count(1, 40, 2), 2) << "the LED and the turntable";

    // An edit moves the binding and leaves buttons and label where they are.
    const int32_t labelX = layout->turntables[1].drawParam2;
    const size_t parts = layout->buttonParts.size();
    // Passing false for a new turntable keeps the dialog from creating buttons and label a second
    // time.
    ASSERT_TRUE(applyTurntableDialog(context, 1, false, {"2", "41", false, 0}).accepted);
    EXPECT_EQ(index.count(1, 40, 0), 0);
    EXPECT_EQ(index.count(2, 41, 7), 1);
    EXPECT_EQ(layout->turntables[1].drawParam2, labelX);
    EXPECT_EQ(layout->buttonParts.size(), parts);
}

TEST_F(Turntables, TheRecordRoundTripsByteForByte)
{
    host.colourChosen = true;
    host.colour = 0x123456;
    place(400, 200);
    const std::string bytes = diagram::encodeTrackDiagram(*layout);
    const size_t at = bytes.find("1247,");
    ASSERT_NE(at, std::string::npos);
    // The colour is written in decimal, 0x123456 being 1193046, and the label follows as 400 - 11
    // and 200 - 44. The search stops at the line feed, so the carriage return is still part of the
    // line.
    EXPECT_EQ(bytes.substr(at, bytes.find('\n', at) - at), "1247, 1, 1, 400, 200, 40, 48, 50, 1193046, 389, 156,\r");
    auto back = std::make_unique<diagram::Layout>();
    common::CollectingLog log;
    ASSERT_TRUE(diagram::parseTrackDiagram(bytes, "t.bws", *back, log).ok());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(diagram::encodeTrackDiagram(*back), bytes);
    EXPECT_EQ(back->buttons[512].partCount, 1);
}

} // namespace turntable_tool_test
