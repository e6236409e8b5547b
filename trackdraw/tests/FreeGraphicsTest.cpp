/*
 * Exercises the free graphics of the diagram editor on three levels: the outline computed for a
 * figure, the FreeGraphicTool that adds, moves, copies, deletes and colours figures, and the
 * records in the saved file. The tool works directly on layout.graphics and reaches the user only
 * through its host, here a FakeHost with prepared answers and counters. A tool action is started
 * first, then driven by clicks and keys until it finishes or is cancelled by Esc or a right click.
 * Figures are addressed by their index in the layout, which shifts when one is inserted or
 * deleted.
 */
#include "TestFiles.h"
#include "trackdraw/EditorDocument.h"
#include "trackdraw/FreeGraphics.h"

#include <gtest/gtest.h>

#include <deque>

namespace free_graphics_test {

using namespace trackdraw;
using diagram::FreeGraphic;
using diagram::test::bytesOf;
using diagram::test::TempFolder;

namespace {

// Takes ints and narrows them to the field types, so the tests must stay within int8_t for kind
// and line width and int16_t for the rest. Each figure gets the same colour, which lets a test see
// when the tool or a file has carried it over.
FreeGraphic figure(int kind, int x, int y, int w, int h, int lineWidth)
{
    FreeGraphic g;
    g.kind = static_cast<int8_t>(kind);
    g.x = static_cast<int16_t>(x);
    g.y = static_cast<int16_t>(y);
    g.width = static_cast<int16_t>(w);
    g.height = static_cast<int16_t>(h);
    g.lineWidth = static_cast<int8_t>(lineWidth);
    g.colour = 0x123456;
    return g;
}

// Answers as set, and notes what the tool asked and showed.
class FakeHost : public FreeGraphicHost {
public:
    explicit FakeHost(diagram::Layout &layout) : m_layout(layout) {}
    // Returns the hit code for the kind together with the index in the layout. Only the exact
    // anchor counts, and where two figures share an anchor the first in the list wins, so an
    // original is found before its copy. With nothing there the default Hit is returned.
    Hit hitAt(int x, int y) override
    {
        // A figure is hit on its anchor.
        for (size_t i = 0; i < m_layout.graphics.size(); ++i) {
            const FreeGraphic &g = m_layout.graphics[i];
            if (g.x == x && g.y == y)
                return {g.kind == 2 ? 27 : g.kind == 10 ? 26 : g.kind == 1 ? 25 : 24, int(i)};
        }
        return {};
    }
    // Notes the number of the question, so that a test can check which one was asked, and gives
    // the answer set beforehand.
    bool askYesNo(int, int text) override
    {
        questions.push_back(text);
        return yes;
    }
    // Without a colour set by the test this returns an empty optional, which stands for a
    // cancelled requester.
    std::optional<int32_t> chooseColour(int32_t preset) override
    {
        colourPresets.push_back(preset);
        return colour;
    }
    // Builds the text from its number, so an expected status such as "T31" shows which text the
    // tool asked for.
    std::string text(int number) override { return "T" + std::to_string(number); }
    std::string statusText() override { return status; }
    void showStatus(const std::string &message) override { status = message; }
    void redraw() override { ++redraws; }
    void previewChanged() override {}
    void changed() override { ++changes; }
    void movePointerTo(int x, int y) override { pointer = {x, y}; }
    void pressGraphicTool() override { ++graphicToolPressed; }
    void backToSelectTool() override { ++selectToolPressed; }

    bool yes = true;
    std::optional<int32_t> colour;
    std::vector<int> questions;
    std::vector<int32_t> colourPresets;
    std::string status = "before";
    int changes = 0;
    int redraws = 0, graphicToolPressed = 0, selectToolPressed = 0;
    std::pair<int, int> pointer{};

private:
    diagram::Layout &m_layout;
};

class Graphics : public ::testing::Test {
protected:
    // The order of these members matters: host and tool take references to layout, and tool takes
    // one to host, so each must be constructed after what it refers to.
    diagram::Layout layout;
    FakeHost host{layout};
    FreeGraphicTool tool{layout, host};
};

} // namespace

TEST(FreeGraphicGeometry, BoxOutlinesNestOnceMoreThanTheLineWidth)
{
    const FigureGeometry thin = freeGraphicGeometry(figure(1, 10, 20, 30, 40, 0));
    ASSERT_EQ(thin.boxes.size(), 1u);
    // Line width 1 gives two boxes. The inner one starts one pixel further in and loses one pixel
    // on each side: 30 - 2 = 28 wide and 40 - 2 = 38 high.
    const FigureGeometry two = freeGraphicGeometry(figure(1, 10, 20, 30, 40, 1));
    ASSERT_EQ(two.boxes.size(), 2u);
    EXPECT_EQ(two.boxes[1].x, 11);
    EXPECT_EQ(two.boxes[1].y, 21);
    EXPECT_EQ(two.boxes[1].width, 28);
    EXPECT_EQ(two.boxes[1].height, 38);
    EXPECT_EQ(thin.penWidth, 1);
}

TEST(FreeGraphicGeometry, ACircleOfLineWidthThreeHasFourRings)
{
    // The width of a circle is its radius and the height is not used. Line width 3 gives radii 20,
    // 19, 18 and 17 around the same centre.
    const FigureGeometry g = freeGraphicGeometry(figure(2, 50, 60, 20, 0, 3));
    ASSERT_EQ(g.circles.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.circles[size_t(i)].radius, 20 - i);
        EXPECT_EQ(g.circles[size_t(i)].x, 50);
    }
}

TEST(FreeGraphicGeometry, BracketsHaveTheirLinesAndTwoAnchorMarks)
{
    // Expected parts of a bracket: bar is the first of its five lines, leg2 the last, and mark the
    // second anchor mark. That mark lies one pixel from the anchor in the direction of the bar, so
    // a bar running from (100, 100) to (80, 80) has it at (99, 99).
    struct Case {
        int kind;
        FigureGeometry::Line bar, leg2;
        std::pair<int, int> mark;
    };
    // Anchor (100, 100), w 20, h 10.
    const Case cases[] = {
        {30, {100, 100, 120, 100}, {125, 105, 125, 120}, {101, 100}},
        {33, {100, 100, 80, 80}, {80, 72, 100, 52}, {99, 99}},
        {37, {100, 100, 120, 120}, {120, 128, 100, 148}, {101, 101}},
    };
    for (const Case &c : cases) {
        const FigureGeometry g = freeGraphicGeometry(figure(c.kind, 100, 100, 20, 10, 2));
        ASSERT_EQ(g.lines.size(), 5u) << c.kind;
        EXPECT_EQ(g.penWidth, 2);
        const auto &bar = g.lines[0], &leg = g.lines[4];
        EXPECT_EQ(std::tie(bar.x1, bar.y1, bar.x2, bar.y2), std::tie(c.bar.x1, c.bar.y1, c.bar.x2, c.bar.y2)) << c.kind;
        EXPECT_EQ(std::tie(leg.x1, leg.y1, leg.x2, leg.y2), std::tie(c.leg2.x1, c.leg2.y1, c.leg2.x2, c.leg2.y2))
            << c.kind;
        ASSERT_EQ(g.marks.size(), 2u);
        EXPECT_EQ(g.marks[0], std::make_pair(100, 100));
        EXPECT_EQ(g.marks[1], c.mark) << c.kind;
    }
    // Without legs: the bar and the flares of kind - 20, the same marks.
    const FigureGeometry shortOne = freeGraphicGeometry(figure(53, 100, 100, 20, 10, 0));
    EXPECT_EQ(shortOne.lines.size(), 3u);
    EXPECT_EQ(shortOne.marks[1], std::make_pair(99, 99));
    EXPECT_TRUE(freeGraphicGeometry(figure(0, 1, 2, 3, 4, 0)).marks.empty());
}

TEST_F(Graphics, TheFirstFigureGetsColourOneAndPlacingStartsTheNext)
{
    // The figure enters the layout as soon as it is added, before it has a place. Tool code 25
    // makes a figure of kind 1, matching the code FakeHost reports for that kind.
    tool.add(25);
    ASSERT_EQ(layout.graphics.size(), 1u);
    EXPECT_EQ(layout.graphics[0].colour, 1);
    EXPECT_EQ(layout.graphics[0].kind, 1);
    EXPECT_EQ(host.pointer, std::make_pair(460, 60));
    EXPECT_EQ(host.graphicToolPressed, 1);
    tool.mouseMoved(203, 117);
    EXPECT_TRUE(tool.previewShown());
    // The click fixes the figure at the pointer and at once appends another of the series, which
    // is why the layout now holds two.
    tool.leftClick(203, 117);
    ASSERT_EQ(layout.graphics.size(), 2u);
    EXPECT_EQ(layout.graphics[0].x, 203);
    EXPECT_EQ(layout.graphics[0].y, 117);
    EXPECT_EQ(layout.graphics[1].x, 400); // the next one waits at the start place
    EXPECT_TRUE(tool.moving());
    // A right click ends the series and takes the unplaced figure away.
    tool.rightClick();
    EXPECT_EQ(layout.graphics.size(), 1u);
    EXPECT_FALSE(tool.active());
    EXPECT_EQ(host.selectToolPressed, 1);
    EXPECT_EQ(host.status, "T31");
}

TEST_F(Graphics, KeysShapeTheFigureAndStayWhenTheMoveIsCancelled)
{
    layout.graphics.push_back(figure(30, 100, 100, 20, 10, 0));
    // The figure has to be hit first, because move(true) takes the selected figure at once, while
    // move(false) waits for a click to pick one.
    tool.figureHit(0);
    tool.move(true);
    // Each D turns the bracket to the next of the eight kinds 30 to 37. Seven turns from 30 reach
    // 37, and the eighth wraps round to 30.
    for (int i = 0; i < 7; ++i)
        tool.key(FreeGraphicTool::KeyD);
    EXPECT_EQ(layout.graphics[0].kind, 37);
    tool.key(FreeGraphicTool::KeyD);
    EXPECT_EQ(layout.graphics[0].kind, 30) << "eight turns bring the bracket back";

    // 70 presses are more than the range holds, so both loops run into a limit: 61 at the top and
    // 0 at the bottom.
    for (int i = 0; i < 70; ++i)
        tool.key(FreeGraphicTool::KeyPlus);
    EXPECT_EQ(layout.graphics[0].lineWidth, 61);
    for (int i = 0; i < 70; ++i)
        tool.key(FreeGraphicTool::KeyMinus);
    EXPECT_EQ(layout.graphics[0].lineWidth, 0);

    tool.key(FreeGraphicTool::KeyLeft);
    tool.key(FreeGraphicTool::KeyUp);
    EXPECT_EQ(layout.graphics[0].width, 19);
    EXPECT_EQ(layout.graphics[0].height, 9);
    // Esc gives up the move only. Changes made by keys were written into the figure straight away
    // and are not taken back.
    tool.key(FreeGraphicTool::KeyEsc);
    EXPECT_FALSE(tool.active());
    EXPECT_EQ(layout.graphics[0].x, 100) << "a cancelled move keeps the place";
    EXPECT_EQ(layout.graphics[0].width, 19) << "and the new size";
}

TEST_F(Graphics, ArrowsRunTheOtherWayForSomeBrackets)
{
    struct Case {
        int kind;
        int widthAfterLeft, heightAfterUp;
    };
    // From 20 wide and 10 high, Left and Up each change the size by one. Kind 33 grows in both
    // directions, 31 and 32 grow only in height, and 34 and the box of kind 1 shrink in both.
    for (const Case c : {Case{33, 21, 11}, Case{31, 19, 11}, Case{32, 19, 11}, Case{34, 19, 9}, Case{1, 19, 9}}) {
        layout.graphics = {figure(c.kind, 100, 100, 20, 10, 0)};
        tool.figureHit(0);
        tool.move(true);
        tool.key(FreeGraphicTool::KeyLeft);
        tool.key(FreeGraphicTool::KeyUp);
        tool.key(FreeGraphicTool::KeyD);
        EXPECT_EQ(layout.graphics[0].width, c.widthAfterLeft) << c.kind;
        EXPECT_EQ(layout.graphics[0].height, c.heightAfterUp) << c.kind;
        if (c.kind == 1) {
            EXPECT_EQ(layout.graphics[0].kind, 1) << "D turns brackets only";
        }
        // Ends the move before the next round replaces the list of figures.
        tool.rightClick();
    }
}

TEST_F(Graphics, MovingWithPicksGoesOnUntilAPickIsCancelled)
{
    layout.graphics = {figure(0, 10, 10, 20, 0, 1), figure(2, 50, 50, 8, 0, 0)};
    // Each round needs two clicks, one to pick the figure and one to place it. After placing, the
    // tool stays active and waits for the next pick.
    tool.move(false);
    EXPECT_EQ(host.status, "T555. T63");
    tool.leftClick(30, 30); // nothing there: still waiting
    EXPECT_FALSE(tool.moving());
    tool.leftClick(50, 50);
    EXPECT_TRUE(tool.moving());
    EXPECT_EQ(tool.toolColour(), 0x123456) << "the pick takes the figure's colour";
    tool.leftClick(70, 80);
    EXPECT_EQ(layout.graphics[1].x, 70);
    EXPECT_FALSE(tool.moving()) << "the next pick";
    EXPECT_TRUE(tool.active());
    // With no figure picked, the right click has nothing to put back and simply ends the tool.
    tool.rightClick();
    EXPECT_FALSE(tool.active());
}

TEST_F(Graphics, ACopyWhoseMoveIsCancelledStaysOnTopOfItsOriginal)
{
    layout.graphics = {figure(10, 10, 10, 20, 20, 0), figure(0, 90, 90, 5, 5, 0)};
    tool.copy(false);
    // The pick inserts the copy at index 1, directly behind its original, and the figure of kind 0
    // moves from index 1 to 2. The copy starts on the same anchor, and cancelling its move does
    // not remove it.
    tool.leftClick(10, 10);
    tool.key(FreeGraphicTool::KeyEsc);
    ASSERT_EQ(layout.graphics.size(), 3u);
    EXPECT_EQ(layout.graphics[1].kind, 10);
    EXPECT_EQ(layout.graphics[1].x, 10);
    EXPECT_EQ(layout.graphics[2].kind, 0) << "inserted after the original";
}

TEST_F(Graphics, DeletingAsksByKindAndRepeatsUntilCancelled)
{
    layout.graphics = {figure(2, 10, 10, 5, 0, 0), figure(10, 40, 40, 5, 5, 0), figure(0, 70, 70, 5, 5, 0)};
    host.yes = true;
    // Each click asks about the figure under it, with 566 for the circle, 565 for kind 10 and 564
    // for kind 0. A refusal keeps that figure but does not end the tool, so the third click still
    // deletes.
    tool.remove(false);
    tool.leftClick(10, 10);
    host.yes = false;
    tool.leftClick(40, 40);
    host.yes = true;
    tool.leftClick(70, 70);
    tool.key(FreeGraphicTool::KeyEsc);
    EXPECT_EQ(host.questions, (std::vector<int>{566, 565, 564}));
    ASSERT_EQ(layout.graphics.size(), 1u);
    EXPECT_EQ(layout.graphics[0].kind, 10);
    // The status shown before the tool started is put back at the end.
    EXPECT_EQ(host.status, "before");
}

TEST_F(Graphics, ColourForTheSelectedFigureAndTakingAFiguresColour)
{
    layout.graphics = {figure(0, 10, 10, 5, 0, 0), figure(0, 30, 30, 5, 0, 0)};
    layout.graphics[1].colour = 0x00FF00;
    tool.figureHit(0);
    host.colour = 0x0000FF;
    // The first argument works like that of move: true recolours the selected figure at once and
    // the tool is finished, false waits for a pick.
    tool.changeColour(true, true);
    EXPECT_EQ(layout.graphics[0].colour, 0x0000FF);
    EXPECT_EQ(tool.toolColour(), 0x123456) << "the tool keeps its colour";
    EXPECT_FALSE(tool.active());

    host.colour.reset(); // a cancelled requester changes nothing
    tool.changeColour(false, true);
    tool.leftClick(30, 30);
    EXPECT_EQ(layout.graphics[1].colour, 0x00FF00);
    tool.rightClick();

    // Taking a colour ends after a single pick, unlike moving and deleting, which go on to the
    // next one. The colour then becomes that of the tool.
    tool.takeColour();
    tool.leftClick(30, 30);
    EXPECT_FALSE(tool.active());
    EXPECT_EQ(tool.toolColour(), 0x00FF00);
    // A new figure gets the tool's colour, here the one just taken; current() gives its index.
    tool.add(24);
    EXPECT_EQ(layout.graphics[tool.current()].colour, 0x00FF00);
}

TEST(FreeGraphicRecords, SurviveSaveAndReopenByteForByte)
{
    TempFolder dir;
    EditorDocument doc;
    // The figures include negative sizes, a height of zero, the highest line width and a bracket
    // without legs. The largest positive 32-bit colour is set below, so a record that narrowed or
    // clipped a value would show up.
    doc.layout().graphics = {figure(0, 400, 60, 20, 0, 2), figure(1, 7, 9, -3, 40, 61), figure(37, 123, 456, 20, -5, 0),
                             figure(57, 5, 5, 0, 50, 1), figure(20, 300, 300, 20, 0, 0)};
    doc.layout().graphics[1].colour = 0x7FFFFFFF;
    doc.setPath(dir.file("Grafik.bws"));
    ASSERT_EQ(doc.save({}).outcome, EditorDocument::SaveOutcome::Saved);
    const std::string first = bytesOf(dir.file("Grafik.bws"));

    EditorDocument again;
    common::CollectingLog log;
    ASSERT_TRUE(again.open(dir.file("Grafik.bws"), log).ok());
    const auto &read = again.layout().graphics;
    ASSERT_EQ(read.size(), 5u);
    for (size_t i = 0; i < read.size(); ++i) {
        const FreeGraphic &a = doc.layout().graphics[i], &b = read[i];
        EXPECT_EQ(std::tie(a.kind, a.x, a.y, a.colour, a.width, a.lineWidth, a.height),
                  std::tie(b.kind, b.x, b.y, b.colour, b.width, b.lineWidth, b.height))
            << i;
    }
    again.setPath(dir.file("Again.bws"));
    ASSERT_EQ(again.save({}).outcome, EditorDocument::SaveOutcome::Saved);
    // Saving what was read must give the same bytes again, which also catches values that are
    // changed in the same way by both reading and comparing.
    EXPECT_EQ(bytesOf(dir.file("Again.bws")), first);
    // The record of the third figure. Its place (123, 456) is written 5 higher as 128 and 461, and
    // the equal places above show that reading takes this off again. Colour 0x123456 appears in
    // decimal as 1193046, followed by width 20, line width 0 and height -5.
    EXPECT_NE(first.find("1238, 37, 128, 461, 1193046, 20, 0, -5,"), std::string::npos);
}

} // namespace free_graphics_test
