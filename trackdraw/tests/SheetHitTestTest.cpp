/*
 * Checks which object of a diagram a sheet point selects, and which menus come with it. A test
 * fills the layout of a Sheet, calls build() to derive the hit grid and the block cell map, and
 * then asks at(), which passes all three to HitTestSheet with a fixed text width. The answer
 * carries a selection, a section to highlight and a list of menus, and the tests check how
 * overlapping objects compete for these. Grid cells are 5 pixels wide and high, so most of the
 * chosen points can be followed by dividing by 5.
 */
#include "trackdraw/SheetHitTest.h"

#include <gtest/gtest.h>

using namespace trackdraw;

namespace {

// Every label and text is 20 pixels wide.
const SheetMeasure kMeasure{[](const std::string &) { return 20; }, [](const diagram::DiagramText &) { return 20; }};

// build() has to follow the last change to the layout, because at() reads the grid and the cell
// map made from it.
struct Sheet {
    diagram::Layout layout;
    diagram::HitGrid grid;
    BlockCellMap cells;

    void build()
    {
        grid.BuildHitGrid(layout, 1000, 1000, 10);
        cells.RebuildBlockCellMap(layout);
    }
    SheetHit at(int x, int y, bool menu = true) { return HitTestSheet(layout, grid, cells, x, y, menu, kMeasure); }

    // Section b along y from x1 to x2.
    void section(int b, int x1, int x2, int y)
    {
        layout.blocks[size_t(b)].firstSegment = int32_t(layout.segments.size());
        layout.blocks[size_t(b)].segmentCount = 1;
        layout.segments.push_back({int16_t(x1), int16_t(y), int16_t(x2), int16_t(y)});
    }
    void turnout(int t, int x, int y, int labelX, int labelY)
    {
        layout.turnoutParts.push_back({1, int16_t(x), int16_t(y), int16_t(labelX), int16_t(labelY), 0, int16_t(t)});
        // Taken after the push, so a turnout's first part counts from 1, unlike segments and
        // buttons, whose index is taken before the push.
        layout.turnouts[size_t(t)].firstPart = int32_t(layout.turnoutParts.size());
        layout.turnouts[size_t(t)].partCount = 1;
    }
    void button(int n, int x, int y)
    {
        // A second call for the same button overwrites this with the newer part and a count of 1,
        // so a button with two parts needs both fields set again afterwards.
        layout.buttons[size_t(n)].firstPart = int32_t(layout.buttonParts.size());
        layout.buttons[size_t(n)].partCount = 1;
        diagram::ButtonPart p;
        p.x = x;
        p.y = y;
        p.button = int16_t(n);
        layout.buttonParts.push_back(p);
    }
};

std::vector<int> menus(const SheetHit &hit)
{
    std::vector<int> numbers;
    for (const SheetMenu &m : hit.menus)
        numbers.push_back(m.number);
    return numbers;
}

} // namespace

// With cells of 5 pixels, x 95 is cell 19, next to the section's first cell 20, and still hits; x
// 155 is cell 31, past the last cell 30, and misses.
TEST(SheetHitTest, ABlockIsFoundFromItsCellOrOneCellLeftOfOrAboveIt)
{
    Sheet s;
    s.section(7, 100, 150, 100); // cells 20..30 on row 20
    s.layout.blocks[7].shortName = "Gl1";
    s.layout.blocks[7].busLine = 1;
    s.layout.blocks[7].address = 12;
    s.layout.blocks[7].bit = 3;
    s.build();
    struct Case { int x, y, block; } cases[] = {
        {120, 100, 7}, {120, 95, 7},  // on it; one cell above the line still finds it
        {95, 100, 7}, {95, 95, 7},    // one cell left of its start, and diagonally
        {155, 100, 0}, {120, 105, 0}, // right of its end, below it: nothing
    };
    for (const Case &c : cases) {
        const SheetHit hit = s.at(c.x, c.y);
        EXPECT_EQ(hit.selection.block, c.block) << c.x << "," << c.y;
        EXPECT_EQ(hit.highlightBlock, c.block);
        EXPECT_EQ(hit.selection.kind, c.block ? SelBlock : SelNothing);
    }
    const SheetHit hit = s.at(120, 100);
    ASSERT_EQ(menus(hit), std::vector<int>{5});
    const std::vector<TitlePiece> &t = hit.menus[0].title;
    ASSERT_EQ(t.size(), 4u);
    // The first title piece refers to a text by number, while the others are literal strings,
    // ending with line, address and bit.
    EXPECT_EQ(t[0].text, 146);
    EXPECT_EQ(t[1].literal, "  7");
    EXPECT_EQ(t[2].literal, " (Gl1)");
    EXPECT_EQ(t[3].literal, "   [ 1:12:3 ] ");
    EXPECT_TRUE(s.at(120, 100, false).menus.empty());
}

TEST(SheetHitTest, ALabelBeatsTheCellItLiesOver)
{
    Sheet s;
    s.turnout(4, 200, 300, 0, 0);
    s.turnout(9, 400, 400, 198, 300); // its label over turnout 4's symbol
    s.build();
    // Turnout 9's label starts at x 198 and is 20 wide, so it covers this point, which also lies
    // on turnout 4's symbol.
    SheetHit hit = s.at(200, 300);
    EXPECT_EQ(hit.selection.turnoutLabel, 9);
    EXPECT_EQ(hit.selection.partIndex, 1);
    EXPECT_EQ(hit.selection.kind, SelTurnoutLabel);
    EXPECT_EQ(menus(hit), std::vector<int>{10});
    hit = s.at(200, 306); // below the label, still on the symbol
    EXPECT_EQ(hit.selection.turnout, 4);
    EXPECT_EQ(hit.selection.kind, SelTurnout);
    EXPECT_EQ(menus(hit), std::vector<int>{9});
}

TEST(SheetHitTest, ADisplayBoxOverABlockShowsBothMenus)
{
    Sheet s;
    s.section(3, 100, 200, 100);
    s.layout.displays[2].text1 = "Anzeige";
    diagram::DisplayPart box;
    box.display = 2;
    box.x = 140;
    box.y = 90;
    box.width = 40;
    box.height = 20;
    // The text is placed far from the tested point, so that the hit comes from the box and not
    // from the text.
    box.textX = 600;
    box.textY = 600;
    s.layout.displayParts.push_back(box);
    s.build();
    const SheetHit hit = s.at(150, 100);
    EXPECT_EQ(menus(hit), (std::vector<int>{27, 5}));
    EXPECT_EQ(hit.selection.textDisplay, 2);
    EXPECT_EQ(hit.selection.block, 3);
}

TEST(SheetHitTest, ABarrierButtonWithoutTheMenuGoesOnToTheLeds)
{
    Sheet s;
    s.button(diagram::barrierButton(5), 300, 300);
    diagram::LedPart led;
    led.x = 800;
    led.y = 800;
    // Despite their names these are sheet positions, not offsets: the LED is at 800,800, yet its
    // label is hit at 300,300.
    led.labelDx = 295;
    led.labelDy = 292; // its label covers y 295..302
    led.led = 6;
    s.layout.leds[6].firstPart = 0;
    s.layout.leds[6].partCount = 1;
    s.layout.ledParts.push_back(led);
    s.build();
    // Without the menu the search runs on past the barrier button, so the crossing's number stays
    // in the selection while the kind becomes that of the LED label.
    SheetHit hit = s.at(300, 300, false);
    EXPECT_EQ(hit.selection.levelCrossing, 5);
    EXPECT_EQ(hit.selection.led, 6);
    EXPECT_EQ(hit.selection.kind, SelLedLabel);

    hit = s.at(300, 300, true); // with the menu the crossing's menu ends the search
    EXPECT_EQ(hit.selection.levelCrossing, 5);
    EXPECT_EQ(hit.selection.led, 0);
    ASSERT_EQ(menus(hit), std::vector<int>{34});
    EXPECT_FALSE(hit.menus[0].barrierButtonMissing);
}

TEST(SheetHitTest, TextEdgesAndTheEarlierTextWins)
{
    Sheet s;
    s.layout.texts.push_back({100, 100, 0, 0, 10, "Arial", "Erster"});
    s.layout.texts.push_back({100, 100, 0, 0, 10, "Arial", "Zweiter"});
    s.build();
    // For x 100 and width 20 the hits run from 95 to 116, and for y 100 from 102 to 113; the
    // misses lie one pixel beyond these edges. No text is -1, because 0 is the index of the first
    // one.
    struct Case { int x, y, text; } cases[] = {
        {95, 102, 0}, {116, 113, 0},  // x - 5 and y + 2; x + w - 4 and y + 13
        {94, 105, -1}, {117, 105, -1}, {100, 101, -1}, {100, 114, -1},
    };
    for (const Case &c : cases) {
        const SheetHit hit = s.at(c.x, c.y);
        EXPECT_EQ(hit.selection.diagramText, c.text) << c.x << "," << c.y;
        EXPECT_EQ(hit.selection.kind, c.text >= 0 ? SelDiagramText : SelNothing);
    }
    const SheetHit hit = s.at(100, 105);
    ASSERT_EQ(menus(hit), std::vector<int>{21});
    EXPECT_EQ(hit.menus[0].title[1].literal, "  Erster");
}

TEST(SheetHitTest, FreeGraphicsAreHitByTheirShape)
{
    Sheet s;
    s.layout.graphics.push_back({1, 100, 100, 0x0000FF, 50, 1, 30});  // rectangle
    s.layout.graphics.push_back({20, 300, 300, 0, 20, 1, 0});       // filled circle
    s.layout.graphics.push_back({0, 500, 500, 0, 40, 1, 40});       // 45-degree line
    s.build();
    // The far corner, 100 + 50 by 100 + 30, still belongs to the rectangle. The circle's 20 is a
    // radius: 14,14 from the centre is 19.8 away and hits, 16,16 is 22.6 away and misses. The line
    // accepts a point one pixel below it, but not ten.
    struct Case { int x, y, kind, index; } cases[] = {
        {150, 130, SelRectangle, 0}, {151, 130, SelNothing, 0},
        {314, 314, SelFilledCircle, 1}, {316, 316, SelNothing, 0},
        {520, 521, SelLineGraphic, 2}, {520, 530, SelNothing, 0},
    };
    for (const Case &c : cases) {
        const SheetHit hit = s.at(c.x, c.y);
        EXPECT_EQ(hit.selection.kind, c.kind) << c.x << "," << c.y;
        EXPECT_EQ(hit.selection.graphicSelected, c.kind != SelNothing);
        if (c.kind != SelNothing) {
            EXPECT_EQ(hit.selection.listIndex, c.index);
        }
    }
}

TEST(SheetHitTest, APointOutsideTheGridSelectsNothing)
{
    Sheet s;
    // By the limits in the text test this text would cover x -5 to 16 and y -3 to 8, so 10,4 lies
    // on it. That point is in row 4 / 5 = 0, however, where nothing is selected.
    s.layout.texts.push_back({0, -5, 0, 0, 10, "Arial", "oben"});
    s.build();
    for (auto [x, y] : {std::pair{10, 4}, std::pair{-6, 50}, std::pair{7000, 50}}) {
        const SheetHit hit = s.at(x, y);
        EXPECT_EQ(hit.selection.kind, SelNothing);
        EXPECT_EQ(hit.selection.diagramText, -1);
        EXPECT_TRUE(hit.menus.empty());
    }
}

TEST(SheetHitTest, TurntableMenusShowEvenWithoutTheMenuFlag)
{
    Sheet s;
    s.layout.turntables[2].x = 400;
    s.layout.turntables[2].y = 400;
    s.layout.turntables[2].boxSize = 30;
    s.build();
    // The point is 20 pixels from the stored position on both axes, within the box size of 30. The
    // menu arrives with the flag off, where a section gives none.
    const SheetHit hit = s.at(420, 420, false);
    EXPECT_EQ(hit.selection.turntable, 2);
    EXPECT_EQ(menus(hit), std::vector<int>{30});
}

TEST(SheetHitTest, CancelEndsTheHighlightByKind)
{
    // A highlighted section is redrawn alone and keeps its kind, while the name cell, text and
    // graphic kinds ask for the whole sheet and are reset to SelNothing. A turnout has no effect
    // to undo and keeps its kind.
    struct Case { int kind; CancelEffect effect; int kindAfter; } cases[] = {
        {SelBlock, CancelEffect::RedrawBlock, SelBlock},
        {SelBlockCell, CancelEffect::RedrawSheet, SelNothing},
        {SelDiagramText, CancelEffect::RedrawSheet, SelNothing},
        {SelLineGraphic, CancelEffect::RedrawSheet, SelNothing},
        {SelFilledCircle, CancelEffect::RedrawSheet, SelNothing},
        {SelTurnout, CancelEffect::Nothing, SelTurnout},
        {SelNothing, CancelEffect::Nothing, SelNothing},
    };
    for (const Case &c : cases) {
        SheetSelection selection;
        selection.kind = c.kind;
        EXPECT_EQ(CancelEditOperation(selection), c.effect) << c.kind;
        EXPECT_EQ(selection.kind, c.kindAfter);
    }
}

TEST(SheetHitTest, ASectionsNameCellAndLabelAreFoundByTheirFootprints)
{
    Sheet s;
    s.section(4, 100, 300, 200);
    s.layout.blocks[4].firstCell = 0;
    s.layout.blocks[4].cellCount = 2;
    s.layout.cells.push_back({1, 4, 200, 200});  // cells x 38..43, y 37..38
    s.layout.cells.push_back({3, 4, 500, 500});  // slanted left: row y 102 x 95..98, row y 106 x 91..94
    s.layout.blocks[4].firstLabel = 0;
    s.layout.blocks[4].labelCount = 1;
    s.layout.labels.push_back({10, 600, 600, 0, 4}); // cells x 117..119, y 117..119
    s.build();
    // In cells, 190,185 is 38,37 and 215,190 is 43,38, opposite corners of the first footprint,
    // while x 220 is cell 44. The slanted name moves with the row: cell 98 hits on row 102 but
    // misses on row 106. The marker's own point is cell 120, just outside its footprint of 117 to
    // 119.
    struct Case { int x, y, kind, index; } cases[] = {
        {190, 185, SelBlockCell, 0}, {215, 190, SelBlockCell, 0}, {220, 190, SelNothing, 0},
        {475, 510, SelBlockCell, 1}, {490, 510, SelBlockCell, 1}, {455, 530, SelBlockCell, 1},
        {490, 530, SelNothing, 0},
        {585, 585, SelBlockLabel, 0}, {600, 600, SelNothing, 0},
        {200, 200, SelBlock, 0}, // the track itself, below the name cell
    };
    for (const Case &c : cases) {
        const SheetHit hit = s.at(c.x, c.y);
        EXPECT_EQ(hit.selection.kind, c.kind) << c.x << "," << c.y;
        if (c.kind == SelBlockCell || c.kind == SelBlockLabel) {
            EXPECT_EQ(hit.selection.block, 4);
            EXPECT_EQ(hit.selection.listIndex, c.index);
            // A name or marker reports its section in the selection but asks for no highlight,
            // unlike a hit on the track itself.
            EXPECT_EQ(hit.highlightBlock, 0);
        }
    }
    EXPECT_EQ(menus(s.at(190, 185)), std::vector<int>{7});
    EXPECT_EQ(menus(s.at(585, 585)), std::vector<int>{8});
}

TEST(SheetHitTest, CellsKnowThePartOrdinalOfWhatCoversThem)
{
    Sheet s;
    // Section 3: a segment starting left of the sheet (not entered, not counted), then two.
    s.layout.blocks[3].firstSegment = 0;
    s.layout.blocks[3].segmentCount = 3;
    s.layout.segments = {{-10, 100, 50, 100}, {100, 200, 200, 200}, {300, 200, 300, 300}};
    // Turnout 2 with two parts, push button 5 with two parts.
    s.layout.turnoutParts.push_back({1, 501, 500, 0, 0, 0, 2});
    s.layout.turnoutParts.push_back({1, 601, 500, 0, 0, 0, 2});
    s.layout.turnouts[2].firstPart = 1;
    s.layout.turnouts[2].partCount = 2;
    s.button(5, 700, 700);
    s.button(5, 800, 700);
    s.layout.buttons[5].firstPart = 0;
    s.layout.buttons[5].partCount = 2;
    s.build();

    struct Case {
        int x, y, kind, number, ordinal;
    };
    // Sections and buttons number their parts from 1, turnouts from 0. The segment starting at x
    // -10 takes no number, so the second in the list is 1 and the third is 2.
    const Case cases[] = {
        {150, 200, diagram::HitBlock, 3, 1},   {300, 250, diagram::HitBlock, 3, 2},
        {20, 100, diagram::HitNothing, 0, 0},  {500, 500, diagram::HitTurnout, 2, 0},
        {600, 500, diagram::HitTurnout, 2, 1}, {700, 700, diagram::HitButton, 5, 1},
        {800, 700, diagram::HitButton, 5, 2},
    };
    for (const Case &c : cases) {
        const int cx = c.x / 5, cy = c.y / 5;
        EXPECT_EQ(s.grid.kind(cx, cy), c.kind) << c.x << "," << c.y;
        EXPECT_EQ(s.grid.slot(cx, cy, 0), c.number) << c.x << "," << c.y;
        EXPECT_EQ(s.grid.slot(cx, cy, 3), c.ordinal) << c.x << "," << c.y;
    }
    EXPECT_EQ(s.at(600, 500).selection.partIndex, 1) << "the hit test passes the ordinal on";
}
