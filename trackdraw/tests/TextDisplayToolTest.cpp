/*
 * Drives the text-display commands through a fake editor and checks the boxes, labels and display
 * records they leave in the layout. A command starts the tool, mouse moves, clicks and keys carry
 * it on, and a right click or Esc ends it. The fake dialog calls the real applyTextDisplayDialog,
 * so numbers, texts and colours are stored by the same code that a later test calls directly.
 * Every display keeps a count of its boxes, which has to agree with the box list after each edit.
 */
#include "trackdraw/TextDisplayEditing.h"
#include "trackdraw/TextDisplayTool.h"

#include "diagram/LayoutFiles.h"

#include "common/Log.h"

#include <gtest/gtest.h>

#include <memory>

namespace text_display_tool_test {

using namespace trackdraw;

namespace {

// The editor around the text-display commands: the dialog stores the number the test sets
// (0: Cancel); labels are 6 px per character.
struct FakeHost final : TextDisplayHost {
    // The same layout the tool edits, so what the dialog stores is what the tool sees next.
    diagram::Layout &layout;
    std::string number = "5";
    DisplayColours defaults{0xC0C0C0, 0x0000FF, 0x000000};
    bool yes = true;
    std::vector<std::string> informed, asked;
    int dialogs = 0;

    explicit FakeHost(diagram::Layout &l) : layout(l) {}
    // Text 642 is a real template because a test checks that its # is replaced by the display
    // number.
    std::string text(int n) override { return n == 642 ? "Delete box of #?" : "T" + std::to_string(n); }
    std::string statusText() override { return "before"; }
    void showStatus(const std::string &) override {}
    void redraw() override {}
    void changed() override {}
    void previewChanged() override {}
    void backToSelectTool() override {}
    bool askYesNo(const std::string &, const std::string &t) override
    {
        asked.push_back(t);
        return yes;
    }
    void information(const std::string &, const std::string &t) override { informed.push_back(t); }
    int openDialog(int box, bool) override
    {
        ++dialogs;
        // Cancel returns before the dialog code runs, so nothing is stored, but the opening has
        // already been counted.
        if (number.empty())
            return 0;
        return applyTextDisplayDialog(layout, box, {number, "Gl1", "IC 123", "7", defaults}, defaults).number;
    }
    void movePointerTo(int, int) override {}
    int labelWidth(const std::string &label) override { return 6 * int(label.size()); }
    DisplayColours newBoxColours() override { return defaults; }
};

struct Displays : ::testing::Test {
    // The layout has to be declared before the host and the tool, since both take a reference to
    // it while they are constructed in declaration order.
    std::unique_ptr<diagram::Layout> layout = std::make_unique<diagram::Layout>();
    FakeHost host{*layout};
    TextDisplayTool tool{*layout, host};

    // A new box placed with its corner at (x, y), numbered and its label put at (lx, ly).
    int place(int x, int y, int lx = 0, int ly = 0)
    {
        tool.newBox();
        tool.mouseMoved(x, y);
        // This click fixes the box and opens the dialog. With a number accepted the tool stays
        // active and waits for the label.
        tool.leftClick(x, y);
        // The label lands one pixel left of and above the pointer, hence the + 1. An lx of 0 means
        // no label, and the right click then skips that step.
        if (tool.active())
            lx > 0 ? (void)tool.leftClick(lx + 1, ly + 1) : (void)tool.rightClick();
        return int(layout->displayParts.size()) - 1;
    }
    // The boxes of every display as the count says, against the list.
    void expectCountsFollowTheList()
    {
        // Starts at 1 because 0 marks a box that has no display number yet.
        for (int n = 1; n < diagram::TextDisplayEntries; ++n) {
            int boxes = 0;
            for (const diagram::DisplayPart &p : layout->displayParts)
                boxes += p.display == n;
            EXPECT_EQ(layout->displays[size_t(n)].partCount, boxes) << "display " << n;
        }
    }
};

} // namespace

TEST_F(Displays, ANewBoxStartsAtItsPlaceAndGoesAgainWhenCancelled)
{
    tool.newBox();
    ASSERT_EQ(layout->displayParts.size(), 1u);
    const diagram::DisplayPart &box = layout->displayParts[0];
    EXPECT_EQ(box.x, 500);
    EXPECT_EQ(box.y, 60);
    EXPECT_EQ(box.width, 66);
    EXPECT_EQ(box.height, 12);
    EXPECT_EQ(box.boxColour, 0xC0C0C0);
    EXPECT_FALSE(displayHasLabel(box));
    // Esc takes the new box out of the list, so the reference box must not be read after this.
    tool.key(TextDisplayTool::KeyEsc);
    EXPECT_TRUE(layout->displayParts.empty());

    tool.newBox();
    tool.rightClick();
    EXPECT_TRUE(layout->displayParts.empty());

    host.number.clear(); // the dialog cancelled
    tool.newBox();
    tool.leftClick(300, 300);
    EXPECT_EQ(host.dialogs, 1);
    EXPECT_TRUE(layout->displayParts.empty());
    EXPECT_FALSE(tool.active());
}

TEST_F(Displays, ANumberedBoxGetsItsLabelAndTheDefaultsTakeItsColours)
{
    // The low byte is the red part of a colour. The dialog passes this value on, and the box has
    // to end up with it.
    host.defaults.background = 0x0000FF;
    const int i = place(300, 200, 300, 185);
    const diagram::DisplayPart &box = layout->displayParts[size_t(i)];
    EXPECT_EQ(box.display, 5);
    EXPECT_EQ(box.x, 300);
    EXPECT_EQ(box.textX, 300);
    EXPECT_EQ(box.textY, 185);
    EXPECT_EQ(box.boxColour, 0x0000FF) << "red";
    EXPECT_EQ(layout->displays[5].text1, "Gl1");
    EXPECT_EQ(layout->displays[5].timer, 7);
    expectCountsFollowTheList();
}

TEST_F(Displays, TheArrowKeysSizeTheBoxWithinItsLimits)
{
    struct Case {
        TextDisplayTool::Key key;
        int presses;
        int width, height;
    };
    // The presses are more than enough at one pixel each: 66 less 30 would be 36, but the width
    // stops at 40. The width stays within 40 to 200 and the height within 10 to 40.
    for (const Case &c : {Case{TextDisplayTool::KeyLeft, 30, 40, 12}, Case{TextDisplayTool::KeyRight, 200, 200, 12},
                          Case{TextDisplayTool::KeyUp, 5, 66, 10}, Case{TextDisplayTool::KeyDown, 40, 66, 40}}) {
        tool.newBox();
        for (int k = 0; k < c.presses; ++k)
            tool.key(c.key);
        const diagram::DisplayPart box = layout->displayParts.back();
        EXPECT_EQ(box.width, c.width);
        EXPECT_EQ(box.height, c.height);
        // Removes the box, so that the next case starts again from 66 by 12.
        tool.key(TextDisplayTool::KeyEsc);
    }
}

TEST_F(Displays, APickHitsTheBoxBetweenItsEdges)
{
    place(100, 100);
    struct Case {
        int x, y;
        int box;
    };
    // The box lies at (100, 100) and measures 66 by 12. Both side columns count, 100 and 166, but
    // the hits start one pixel below the top, at 101, and reach 113, one past y + height.
    for (const Case &c : {Case{100, 113, 0}, Case{166, 101, 0}, Case{130, 100, -1}, Case{99, 105, -1},
                          Case{167, 105, -1}, Case{130, 114, -1}})
        EXPECT_EQ(displayBoxAt(*layout, c.x, c.y), c.box) << c.x << "," << c.y;
    // The box was placed without a label, so one is set by hand at (100, 80). Its hit area begins
    // 3 px below textY, at 83, and ends on the right at 100 + 18 = 118; one pixel to the left, 99,
    // still hits.
    layout->displayParts[0].textX = 100;
    layout->displayParts[0].textY = 80;
    // "Gl1": 18 px wide.
    EXPECT_EQ(displayLabelAt(*layout, 99, 83, [](const std::string &s) { return 6 * int(s.size()); }), 0);
    EXPECT_EQ(displayLabelAt(*layout, 118, 90, [](const std::string &s) { return 6 * int(s.size()); }), 0);
    EXPECT_EQ(displayLabelAt(*layout, 119, 90, [](const std::string &s) { return 6 * int(s.size()); }), -1);
    EXPECT_EQ(displayLabelAt(*layout, 110, 82, [](const std::string &s) { return 6 * int(s.size()); }), -1);
}

TEST_F(Displays, MovingShiftsAnExistingLabelOnly)
{
    place(100, 100, 100, 80);
    place(300, 100);
    // With -1 no box is chosen yet, so a click picks it. The command goes on after each drop,
    // which lets one call move both boxes until the right click.
    tool.move(-1);
    tool.leftClick(110, 105); // the first box
    tool.mouseMoved(120, 110);
    // The corner goes to the pointer; the grab offset of (10, 5) is not kept. The box moves by
    // (20, 10), and its label goes from (100, 80) to (120, 90).
    tool.leftClick(120, 110);
    tool.leftClick(300, 105); // the second box
    tool.mouseMoved(350, 150);
    tool.leftClick(350, 150);
    tool.rightClick();
    EXPECT_FALSE(tool.active());
    const auto &boxes = layout->displayParts;
    EXPECT_EQ(boxes[0].x, 120);
    EXPECT_EQ(boxes[0].textX, 120);
    EXPECT_EQ(boxes[0].textY, 90);
    EXPECT_EQ(boxes[1].x, 350);
    EXPECT_FALSE(displayHasLabel(boxes[1])) << "a box without a label keeps none";
}

TEST_F(Displays, ACopySharesTheDisplayAndACancelledMoveLeavesItOnTop)
{
    place(100, 100, 100, 80);
    tool.copy(0);
    // The copy is already in the list when its move begins, so Esc ends only the move and the copy
    // stays exactly over the original.
    tool.key(TextDisplayTool::KeyEsc);
    ASSERT_EQ(layout->displayParts.size(), 2u);
    const diagram::DisplayPart &a = layout->displayParts[0], &b = layout->displayParts[1];
    EXPECT_EQ(b.display, a.display);
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.boxColour, a.boxColour);
    EXPECT_EQ(b.textX - b.x, a.textX - a.x);
    EXPECT_EQ(displayBoxAt(*layout, 110, 105), 0) << "the box copied from comes first";
    EXPECT_EQ(layout->displays[5].partCount, 2);
    expectCountsFollowTheList();
}

TEST_F(Displays, TheCountFollowsTheBoxesAndAnEmptyDisplayIsNotWritten)
{
    place(100, 100);
    host.number = "6";
    place(200, 100);
    tool.copy(1);
    tool.leftClick(200, 200);
    expectCountsFollowTheList();
    EXPECT_EQ(layout->displays[6].partCount, 2);

    tool.remove(0);
    tool.leftClick(110, 105);
    tool.rightClick();
    // Only one question comes from the call, the click and the right click together.
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], "Delete box of 5?");
    expectCountsFollowTheList();
    EXPECT_EQ(layout->displays[5].partCount, 0);
    // Display 5 is free again, but the lowest free number is 1, which has had no box.
    EXPECT_EQ(lowestFreeDisplay(*layout), 1);
    // A display's record starts with 1243 and its number. Display 5 has no boxes left and is
    // skipped, while 6 still has two.
    std::string bytes = diagram::encodeTrackDiagram(*layout);
    EXPECT_EQ(bytes.find("1243, 5,"), std::string::npos);
    EXPECT_NE(bytes.find("1243, 6,"), std::string::npos);

    // Renumbered through the dialog: the old number is free again.
    host.number = "9";
    // The only box of display 5 is gone, so index 0 is now one of the two boxes of display 6. It
    // moves to 9 and the other stays, which leaves one box each.
    tool.openDialog(0);
    expectCountsFollowTheList();
    EXPECT_EQ(layout->displays[6].partCount, 1);
    EXPECT_EQ(layout->displays[9].partCount, 1);
}

TEST_F(Displays, LabelsArePlacedOnceAndRemovedFromOneBox)
{
    place(100, 100, 100, 80);
    tool.copy(0);
    tool.leftClick(300, 300);
    // The box has a label, so this only informs the user and starts no placing.
    tool.placeLabel(0);
    ASSERT_EQ(host.informed.size(), 1u) << "it has one already";
    // With -1 the click decides whose label goes. The copy's label moved away with its box, so the
    // click at (105, 85) can only hit the first one.
    tool.removeLabel(-1);
    tool.leftClick(105, 85); // the first box's label
    tool.rightClick();
    EXPECT_FALSE(displayHasLabel(layout->displayParts[0]));
    EXPECT_TRUE(displayHasLabel(layout->displayParts[1])) << "the other box keeps its label";
    tool.placeLabel(0);
    tool.mouseMoved(90, 70);
    EXPECT_TRUE(tool.labelPreviewShown());
    tool.leftClick(90, 70);
    // One pixel left of and above the click at (90, 70), the offset that place() makes up for.
    EXPECT_EQ(layout->displayParts[0].textX, 89);
    EXPECT_EQ(layout->displayParts[0].textY, 69);
}

TEST(TextDisplayDialog, RefusesWhatItCannotStore)
{
    auto layout = std::make_unique<diagram::Layout>();
    addDisplayBox(*layout, {});
    DisplayColours defaults{1, 2, 3};
    struct Case {
        std::string number, name, text;
        int message;
        TextDisplayField focus;
    };
    // An empty, zero or non-numeric entry counts as a missing number, and 127 is the highest one
    // allowed. A comma is refused in both texts because it separates the fields of the record; the
    // message is the same, so the focus tells which field is meant.
    for (const Case &c : {Case{"", "a", "b", kTextDisplayNumberMissing, TextDisplayField::Number},
                          Case{"0", "a", "b", kTextDisplayNumberMissing, TextDisplayField::Number},
                          Case{"x1", "a", "b", kTextDisplayNumberMissing, TextDisplayField::Number},
                          Case{"128", "a", "b", kTextNumberTooHigh, TextDisplayField::Number},
                          Case{"3", "a,b", "b", 994, TextDisplayField::Name},
                          Case{"3", "a", "b,", 994, TextDisplayField::Text}}) {
        const TextDisplayDialogOutcome out =
            applyTextDisplayDialog(*layout, 0, {c.number, c.name, c.text, "", {9, 9, 9}}, defaults);
        EXPECT_EQ(out.number, 0) << c.number;
        EXPECT_EQ(out.message, c.message) << c.number << c.name << c.text;
        EXPECT_EQ(out.focus, c.focus) << c.number << c.name << c.text;
    }
    // The same defaults went through all six refusals, so one check after the loop covers them.
    EXPECT_EQ(defaults.background, 1) << "a refusal stores nothing";
    EXPECT_EQ(layout->displayParts[0].display, 0);
    // Outer spaces are trimmed from the number and both texts, while the space inside Gl 2 stays.
    const TextDisplayDialogOutcome out =
        applyTextDisplayDialog(*layout, 0, {" 127 ", "  Gl 2 ", " IC ", "12", {9, 8, 7}}, defaults);
    EXPECT_EQ(out.number, 127);
    EXPECT_EQ(layout->displays[127].text1, "Gl 2");
    EXPECT_EQ(layout->displays[127].text2, "IC");
    EXPECT_EQ(layout->displays[127].timer, 12);
    EXPECT_EQ(defaults.background, 9);
    EXPECT_EQ(defaults.text, 7);
}

TEST_F(Displays, TheRecordRoundTripsByteForByte)
{
    place(100, 100, 100, 80);
    tool.copy(0);
    tool.leftClick(300, 200);
    const std::string bytes = diagram::encodeTrackDiagram(*layout);
    const size_t at = bytes.find("1243,");
    ASSERT_NE(at, std::string::npos);
    // The record takes two lines, so the search goes on to the second line feed. The cut is made
    // before it, which leaves the closing \r in the expected text.
    const size_t end = bytes.find('\n', bytes.find('\n', at) + 1);
    // Written positions are 6 larger across and 2 larger down: (100, 100) becomes 106, 102 and the
    // label at (100, 80) becomes 106, 82. The copy moved by (200, 100), so its label at (300, 180)
    // is written as 306, 182. The colour 12632256 is 0xC0C0C0.
    EXPECT_EQ(bytes.substr(at, end - at),
              "1243, 5,Gl1,IC 123,7,\r\n"
              " 106, 102, 66, 12, 12632256, 0, 106, 82, 255; 306, 202, 66, 12, 12632256, 0, 306, 182, 255;\r");
    auto back = std::make_unique<diagram::Layout>();
    common::CollectingLog log;
    ASSERT_TRUE(diagram::parseTrackDiagram(bytes, "d.bws", *back, log).ok());
    EXPECT_TRUE(log.lines().empty());
    // Equal bytes also prove that reading takes the 6 and 2 off again; otherwise the positions
    // would drift with every save.
    EXPECT_EQ(diagram::encodeTrackDiagram(*back), bytes);
    // The record holds no box count, so reading has to build it from the boxes.
    EXPECT_EQ(back->displays[5].partCount, 2);
}

} // namespace text_display_tool_test
