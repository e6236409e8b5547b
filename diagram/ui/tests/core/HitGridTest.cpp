/*
 * Checks how a Layout is turned into a HitGrid of 5-pixel cells and how a clicked pixel leads back
 * to an object. The helpers fill a Layout by hand, BuildHitGrid enters its objects into cells, and
 * HitTestDiagram then needs the same Layout next to the grid. Building also writes to the Layout:
 * it chains the signals and buttons that stand on a block to that block, so tests look at both
 * objects afterwards. Tests that change the Layout or the button size build the grid again before
 * they click.
 */
#include "diagram/HitGrid.h"
#include "diagram/TurntableLogic.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <memory>

using namespace diagram;

namespace {

// A block owns one contiguous run of the shared segment list, so the start is read from the list's
// size before the push. A second call for the same n would replace the run, not extend it. Entry n
// must already exist in l.blocks; nothing here grows it.
void addBlock(Layout &l, int n, std::initializer_list<BlockSegment> segs)
{
    Block &b = l.blocks[size_t(n)];
    b.firstSegment = int32_t(l.segments.size());
    b.segmentCount = int32_t(segs.size());
    for (const BlockSegment &s : segs)
        l.segments.push_back(s);
}

void addSignal(Layout &l, int n, int type, int kind, int x, int y)
{
    Signal &s = l.signals[size_t(n)];
    s.type = int8_t(type);
    // Signals count their parts from 1: the first signal's part lands at index 0 and gets
    // firstPart 1.
    s.firstPart = int32_t(l.signalParts.size()) + 1;
    s.partCount = 1;
    SignalPart p;
    p.x = int16_t(x);
    p.y = int16_t(y);
    p.kind = int8_t(kind);
    p.signal = int16_t(n);
    l.signalParts.push_back(p);
}

void addButton(Layout &l, int n, int x, int y)
{
    PushButton &b = l.buttons[size_t(n)];
    // Buttons count from 0, unlike signals: firstPart is used directly as an index into
    // buttonParts, so no 1 is added.
    b.firstPart = int32_t(l.buttonParts.size());
    b.partCount = 1;
    ButtonPart p;
    p.x = x;
    p.y = y;
    p.button = int16_t(n);
    l.buttonParts.push_back(p);
}

// A small station: two blocks end to end, one crossing them, a diagonal, and one of
// every clickable object.
std::unique_ptr<Layout> stationLayout()
{
    auto l = std::make_unique<Layout>();
    addBlock(*l, 1, {{50, 50, 150, 50}});
    addBlock(*l, 2, {{150, 50, 250, 50}});
    // Crosses block 1 at (100, 50), so cell (20, 10) holds two blocks without either of them
    // ending there.
    addBlock(*l, 3, {{100, 20, 100, 80}});
    addBlock(*l, 4, {{250, 150, 300, 100}});

    Turnout &t = l->turnouts[1];
    // Counted from 1 like the signal parts; the part itself is at index 0.
    t.firstPart = 1;
    t.partCount = 1;
    TurnoutPart tp;
    tp.x = 351;
    tp.y = 201;
    tp.turnout = 1;
    l->turnoutParts.push_back(tp);

    addSignal(*l, 1, 1, 1, 400, 300);  // lamps downwards
    addSignal(*l, 2, 2, 5, 125, 55);   // foot on block 1
    addSignal(*l, 3, 5, 1, 225, 50);   // type 5 on block 2: never hit
    addSignal(*l, 4, 3, 2, 400, 400);  // three lamps leftwards

    addButton(*l, 1, 450, 300);
    addButton(*l, 2, 200, 50);         // on block 2
    addButton(*l, 3, 562, 347);        // off the 5-pixel grid

    Led &led = l->leds[1];
    // LED parts count from 0, so the two LEDs use 0 and 1. lp is reused for the second one, as
    // push_back stores a copy.
    led.firstPart = 0;
    led.partCount = 1;
    LedPart lp;
    lp.x = 500;
    lp.y = 300;
    lp.led = 1;
    l->ledParts.push_back(lp);
    l->leds[2].firstPart = 1;
    l->leds[2].partCount = 1;
    lp.x = 523;                        // off the 5-pixel grid
    lp.y = 342;
    lp.led = 2;
    l->ledParts.push_back(lp);

    DisplayPart d;
    d.display = 9;
    d.x = 600;
    d.y = 400;
    d.width = 120;
    d.height = 20;
    l->displayParts.push_back(d);
    // Counted from 1 again: the only display part sits at index 0.
    l->displays[9].firstPart = 1;
    l->displays[9].partCount = 1;

    // The position has to be set before AddTurntableButtons, which gets only the layout and the
    // number and places buttons 512 to 516 around this point.
    l->turntables[1].x = 700;
    l->turntables[1].y = 500;
    l->turntables[1].busLine = 1;
    l->turntables[1].address = 40;
    AddTurntableButtons(*l, 1);
    return l;
}

// Gives each test a fresh station and grid, so a test may change the layout, mark cells or rebuild
// without affecting the next.
class HitGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layout = stationLayout();
        grid = std::make_unique<HitGrid>();
        // Button size 10 makes a square that reaches 5 pixels to each side of its centre.
        grid->BuildHitGrid(*layout, 6400, 5120, 10);
    }
    std::unique_ptr<Layout> layout;
    std::unique_ptr<HitGrid> grid;
};

// One click and its expected result. number is 0 when nothing is hit; part is the lamp or foot of
// a signal, the second block in a cell that two blocks share, and 0 in the other rows.
struct Click {
    int x, y;
    int kind, number, part;
    const char *what;
};

// The turnout at (351, 201) is in cell (70, 40) and takes columns 69 to 71, x 345 to 359; so 359
// hits and 361, in column 72, misses. The button at (450, 300) takes columns 89 to 91, and x 440
// in column 88 misses although its right neighbour is a button: the neighbour search that widens
// block lines does not widen buttons.
TEST_F(HitGridTest, ClicksNameKindNumberAndPart)
{
    // Lamps are 10 pixels apart, which is two cells: signal 1 runs down from red at y 300 to white
    // at 310, signal 4 runs left from green at x 400 over red at 390 to yellow at 380. The display
    // starts at x 600 and is 120 wide, so 720 still hits and 721 does not, although both are in
    // cell column 144.
    const Click clicks[] = {
        {75, 50, HitBlock, 1, 0, "on a block line"},
        {73, 48, HitBlock, 1, 0, "inside the wide line, found through the neighbour cell"},
        {100, 50, HitBlock, 1, 3, "crossing cell holds both blocks"},
        {200, 50, HitButton, 2, 0, "button on block 2 covers the block"},
        {255, 145, HitBlock, 4, 0, "on the diagonal"},
        {75, 3, HitNothing, 0, 0, "top row of the surface"},
        {75, 80, HitNothing, 0, 0, "empty space"},
        {-5, 50, HitNothing, 0, 0, "left of the surface"},
        {75, -1, HitNothing, 0, 0, "above the surface"},
        {7000, 50, HitNothing, 0, 0, "right of the grid"},
        {75, 7000, HitNothing, 0, 0, "below the grid"},
        {351, 201, HitTurnout, 1, 0, "turnout centre"},
        {359, 209, HitTurnout, 1, 0, "turnout 3x3 corner"},
        {361, 201, HitNothing, 0, 0, "just right of the turnout"},
        {400, 300, HitSignal, 1, LampRed, "red lamp"},
        {395, 295, HitSignal, 1, LampRed, "red lamp square, upper left cell"},
        {400, 310, HitSignal, 1, LampWhite, "white lamp below"},
        {400, 400, HitSignal, 4, LampGreen, "three-lamp signal: green"},
        {390, 400, HitSignal, 4, LampRed, "three-lamp signal: red to the left"},
        {380, 400, HitSignal, 4, LampYellow, "three-lamp signal: yellow further left"},
        {125, 55, HitSignal, 2, LampFoot, "signal foot"},
        {225, 50, HitBlock, 2, 0, "type 5 signal cannot be hit"},
        {450, 300, HitButton, 1, 0, "push button"},
        {445, 295, HitButton, 1, 0, "push button, upper left corner of its square"},
        {455, 305, HitButton, 1, 0, "push button, lower right corner of its square"},
        {440, 300, HitNothing, 0, 0, "left of the button"},
        {500, 300, HitLed, 1, 0, "LED"},
        {610, 405, HitTextDisplay, 9, 0, "text display"},
        {720, 421, HitTextDisplay, 9, 0, "text display, bottom right edge"},
        {721, 405, HitNothing, 0, 0, "just right of the display"},
        {720, 480, HitTurntableButton, 515, 0, "turntable button 515"},
        {680, 509, HitTurntableButton, 512, 0, "turntable button 512 where it is drawn, a pixel above its part"},
        {720, 514, HitTurntableButton, 514, 0, "turntable button 514 where it is drawn, 4 pixels below its part"},
    };
    for (const Click &c : clicks) {
        const HitResult r = grid->HitTestDiagram(*layout, c.x, c.y);
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(r.number, c.number) << c.what;
        EXPECT_EQ(r.part, c.part) << c.what;
    }
}

// Every pixel of the square a push button is drawn as hits that button, for plain buttons,
// a turntable's position buttons and at every button size the settings allow (where two
// squares come closer than a cell, the cell between them goes to the button drawn last, which
// is drawn over the other); every pixel of an LED's box hits the LED.
TEST_F(HitGridTest, EveryPixelOfADrawnButtonHitsIt)
{
    for (int size : {6, 10, 12, 16, 22}) {
        // BuildHitGrid and buttonSquare must get the same size, or the pixels walked below would
        // not match the cells entered.
        grid->BuildHitGrid(*layout, 6400, 5120, size);
        for (int n : {1, 3, 512, 513, 514, 515, 516}) {
            const ButtonPart &part = layout->buttonParts[size_t(layout->buttons[size_t(n)].firstPart)];
            const ButtonSquare square = buttonSquare(n, part, size);
            // Within a cell of a later button's square.
            auto nearLater = [&](int x, int y) {
                // 516 is the last button in this layout. Numbers without a part are passed over,
                // since their firstPart points at nothing of their own.
                for (int m = n + 1; m <= 516; ++m) {
                    if (layout->buttons[size_t(m)].partCount == 0)
                        continue;
                    const ButtonSquare other =
                        buttonSquare(m, layout->buttonParts[size_t(layout->buttons[size_t(m)].firstPart)], size);
                    // The 4 is a cell's width less one. If a later square starts at x 499, it
                    // takes the whole cell 495 to 499, so pixel 495, 4 pixels outside the square,
                    // already hits the later button.
                    if (std::abs(x - other.x) <= other.half + 4 && std::abs(y - other.y) <= other.half + 4)
                        return true;
                }
                return false;
            };
            // Misses are counted and checked once per button and size, which gives one message
            // instead of one for each pixel.
            int missed = 0;
            // Both ends belong to the square: half 5 around 450 walks 445 to 455, 11 columns.
            for (int x = square.x - square.half; x <= square.x + square.half; ++x)
                for (int y = square.y - square.half; y <= square.y + square.half; ++y) {
                    if (nearLater(x, y))
                        continue;
                    const HitResult r = grid->HitTestDiagram(*layout, x, y);
                    // The whole && expression is the condition of ?: and += is applied last, so a
                    // pixel adds 0 when number and kind both fit and 1 otherwise. Two kinds are
                    // allowed because 512 to 516 report HitTurntableButton.
                    missed += r.number == n && (r.kind == HitButton || r.kind == HitTurntableButton) ? 0 : 1;
                }
            EXPECT_EQ(missed, 0) << "button " << n << " at size " << size;
        }
    }
    // An LED's box, on and off the grid.
    for (int n : {1, 2}) {
        const LedPart &part = layout->ledParts[size_t(layout->leds[size_t(n)].firstPart)];
        int missed = 0;
        // Unlike the button square, the box leaves out its right and bottom edge, hence < here.
        // The grid is still the one built with button size 22 in the last round above.
        for (int x = part.x - LedHalfSide; x < part.x + LedHalfSide; ++x)
            for (int y = part.y - LedHalfSide; y < part.y + LedHalfSide; ++y) {
                const HitResult r = grid->HitTestDiagram(*layout, x, y);
                missed += r.kind == HitLed && r.number == n ? 0 : 1;
            }
        EXPECT_EQ(missed, 0) << "LED " << n;
    }
}

// A turntable whose address the reader dropped keeps its buttons in the grid, so the editors
// can reach it and give it an address; the desk's click on them does nothing (the turntable
// is not usable).
TEST_F(HitGridTest, ButtonsOfATurntableWithoutAddressStayInTheGridForTheEditors)
{
    // Position and bus line stay as they were, so the address alone makes the turntable unusable.
    // The rebuild matters because SetUp entered the buttons while the address was still 40.
    layout->turntables[1].address = 0;
    grid->BuildHitGrid(*layout, 6400, 5120, 10);
    int hits = 0;
    for (const auto &[x, y] : {std::pair{720, 480}, std::pair{675, 515}, std::pair{680, 510}, std::pair{700, 510}})
        hits += grid->HitTestDiagram(*layout, x, y).kind != HitNothing ? 1 : 0;
    EXPECT_GT(hits, 0);
    EXPECT_FALSE(diagram::turntableUsable(*layout, 1));
}

// Blocks 1 and 2 share the end point (150, 50) and get the one mark. Block 3 runs through block 1
// at (100, 50), where neither ends, and block 4 touches no other block, so they add none.
TEST_F(HitGridTest, SeparatorMarkWhereBlocksMeetNotWhereTheyCross)
{
    ASSERT_EQ(grid->separatorMarks().size(), 1u);
    EXPECT_EQ(grid->separatorMarks()[0].x, 150);
    EXPECT_EQ(grid->separatorMarks()[0].y, 50);
}

// Cell (30, 10) is pixel (150, 50), where block 1 ends and block 2 begins, so both slots are taken
// before the call. Block 7 must be dropped without pushing out either of them.
TEST_F(HitGridTest, ThirdBlockInAFullCellIsNotEntered)
{
    grid->MarkHitGridCell(30, 10, 7);
    EXPECT_EQ(grid->slot(30, 10, 0), 1);
    EXPECT_EQ(grid->slot(30, 10, 1), 2);
}

// Chain heads count from 1 so that 0 can mean an empty chain: firstSignalLink 1 is signalLinks[0].
// The ASSERT comes first because the next line reads that entry.
TEST_F(HitGridTest, ObjectsOnBlocksAreChained)
{
    ASSERT_EQ(layout->blocks[1].firstSignalLink, 1);
    EXPECT_EQ(layout->signalLinks[0].object, 2);
    EXPECT_EQ(layout->blocks[2].firstButtonLink, 1);
    EXPECT_EQ(layout->buttonLinks[0].object, 2);
    EXPECT_EQ(layout->blocks[3].firstButtonLink, 0);
}

// The chains live in the layout, not in the grid, and SetUp has already built once, so this second
// build meets filled lists. Signal 2 and button 2 must still have one link each; signal 3, of type
// 5, has none although it stands on block 2.
TEST_F(HitGridTest, RebuildDoesNotDuplicateChains)
{
    grid->BuildHitGrid(*layout, 6400, 5120, 10);
    EXPECT_EQ(layout->signalLinks.size(), 1u);
    EXPECT_EQ(layout->buttonLinks.size(), 1u);
    EXPECT_EQ(grid->separatorMarks().size(), 1u);
}

// Gives the same horizontal and vertical line from either end. The compared area of 80 by 60 cells
// covers both: y 100 is row 20 with columns 10 to 40, and x 300 is column 60 with rows 10 to 50.
TEST(HitGrid, SegmentDirectionDoesNotMatter)
{
    auto forward = std::make_unique<Layout>();
    auto backward = std::make_unique<Layout>();
    addBlock(*forward, 1, {{50, 100, 200, 100}, {300, 50, 300, 250}});
    addBlock(*backward, 1, {{200, 100, 50, 100}, {300, 250, 300, 50}});
    auto a = std::make_unique<HitGrid>();
    auto b = std::make_unique<HitGrid>();
    a->BuildHitGrid(*forward, 6400, 5120, 10);
    b->BuildHitGrid(*backward, 6400, 5120, 10);
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 60; ++y)
            ASSERT_EQ(a->kind(x, y), b->kind(x, y)) << x << "," << y;
    // Two empty grids would also pass the loop, so these three line ends show that the lines were
    // entered, last cell included.
    EXPECT_EQ(a->kind(10, 20), HitBlock);
    EXPECT_EQ(a->kind(40, 20), HitBlock);
    EXPECT_EQ(a->kind(60, 50), HitBlock);
}

// The button size chooses the cells: every cell the drawn square touches.
TEST(HitGrid, ButtonSizeChoosesTheSquare)
{
    // from and to are offsets from the centre cell 100. Size 10 reaches from 495 to 505, cells 99
    // to 101; size 12 from 494 to 506, cells 98 to 101; size 9 is halved to 4 and reaches from 496
    // to 504, cells 99 and 100.
    struct Case {
        int size;
        int from, to;
    } cases[] = {{10, -1, 1}, {12, -2, 1}, {9, -1, 0}};
    for (const Case &c : cases) {
        auto l = std::make_unique<Layout>();
        addButton(*l, 3, 500, 500);
        auto g = std::make_unique<HitGrid>();
        g->BuildHitGrid(*l, 6400, 5120, c.size);
        // Walking the diagonal tests both axes at once, and -3 to 2 leaves at least one cell
        // outside the square at either end.
        for (int d = -3; d <= 2; ++d) {
            const bool inside = d >= c.from && d <= c.to;
            EXPECT_EQ(g->kind(100 + d, 100 + d) == HitButton, inside) << "size " << c.size << " offset " << d;
        }
    }
}

// A coordinate of 40000 would be cell 8000, far beyond this surface. Only that part may be
// skipped: ending the loop over the parts there would lose the second one at (100, 100).
TEST(HitGrid, ButtonPartOutsideTheGridIsSkippedButLaterPartsEntered)
{
    auto l = std::make_unique<Layout>();
    PushButton &b = l->buttons[4];
    b.firstPart = 0;
    b.partCount = 2;
    ButtonPart far;
    far.x = 40000;
    far.y = 40000;
    far.button = 4;
    ButtonPart near = far;
    near.x = 100;
    near.y = 100;
    l->buttonParts = {far, near};
    auto g = std::make_unique<HitGrid>();
    g->BuildHitGrid(*l, 6400, 5120, 10);
    EXPECT_EQ(g->HitTestDiagram(*l, 100, 100).kind, HitButton);
}

// The positions point past the end of empty lists or below 0. Getting through BuildHitGrid without
// reading there is the main check; the empty marks confirm that no block end was made up from
// them.
TEST(HitGrid, PartListPositionsOutOfRangeAreIgnored)
{
    auto l = std::make_unique<Layout>();
    l->blocks[1].firstSegment = 5;
    l->blocks[1].segmentCount = 3;   // no segments exist
    l->turnouts[1].firstPart = 10;
    l->turnouts[1].partCount = 2;
    l->signals[1].firstPart = 99;
    l->signals[1].partCount = 1;
    l->leds[1].firstPart = -4;
    l->leds[1].partCount = 1;
    auto g = std::make_unique<HitGrid>();
    g->BuildHitGrid(*l, 6400, 5120, 10);
    EXPECT_TRUE(g->separatorMarks().empty());
}

// Walks a block's chain from its head.
std::vector<int> chainObjects(const std::vector<BlockObjectLink> &chain, int32_t head)
{
    std::vector<int> objects;
    // The head counts from 1, hence head - 1, while next is already an index from 0. A next of 0
    // ends the chain, which is unambiguous because the entry at index 0 was added first and so
    // follows no other. The size test stops the walk should the links form a loop.
    for (int32_t pos = head - 1; pos >= 0 && objects.size() <= chain.size();) {
        objects.push_back(chain[size_t(pos)].object);
        pos = chain[size_t(pos)].next;
        if (pos == 0)
            break;
    }
    return objects;
}

// Two blocks share one list, so their entries interleave: objects 5, 8, 6, 9 and 7 get indices 0
// to 4. Block 1 is then walked as 0, 2, 4 and block 2 as 1, 3. The repeated call for object 5 must
// add nothing, and the heads stay on the first entry because new ones go to the end of a chain.
TEST(HitGrid, ChainHoldsEveryObjectOnceAndReachesAll)
{
    std::vector<BlockObjectLink> chain;
    int32_t head1 = 0, head2 = 0;
    chainObjectToBlock(chain, head1, 5, 1);
    chainObjectToBlock(chain, head2, 8, 2);
    chainObjectToBlock(chain, head1, 5, 1); // second part of object 5 on block 1
    chainObjectToBlock(chain, head1, 6, 1);
    chainObjectToBlock(chain, head2, 9, 2);
    chainObjectToBlock(chain, head1, 7, 1);
    EXPECT_EQ(head1, 1);
    EXPECT_EQ(head2, 2);
    EXPECT_EQ(chainObjects(chain, head1), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(chainObjects(chain, head2), (std::vector<int>{8, 9}));
}

// The limit is the surface in cells plus 20: 2560 / 5 + 20 = 532 and 2048 / 5 + 20 = 429, with
// 409.6 cut to 409. The block runs to x 3000, cell 600, so it must be cut off at column 532, which
// still belongs to the grid.
TEST(HitGrid, CellLimitsFollowTheSurface)
{
    auto l = std::make_unique<Layout>();
    addBlock(*l, 1, {{0, 2000, 3000, 2000}});
    auto g = std::make_unique<HitGrid>();
    g->BuildHitGrid(*l, 2560, 2048, 10);
    EXPECT_EQ(g->limitX(), 532);
    EXPECT_EQ(g->limitY(), 429);
    EXPECT_EQ(g->kind(532, 400), HitBlock);
    EXPECT_EQ(g->kind(533, 400), HitNothing);
}

} // namespace

// Each block is a line of zero length and fills one cell. The click at (252, 302) falls in cell
// (50, 60), which stays empty, so the result comes from the neighbours: (50, 61) first, then (51,
// 60), then (51, 61).
TEST(HitGrid, NeighbourSearchBelowThenRightThenDiagonal)
{
    struct Case {
        std::vector<std::pair<int, int>> blockCells; // block n + 1 at each cell
        int expected;                                // block hit at cell (50, 60), 0 none
        const char *what;
    } cases[] = {
        {{{50, 61}, {51, 60}}, 1, "the cell below wins over the one to the right"},
        {{{51, 60}, {51, 61}}, 1, "the cell to the right wins over the diagonal"},
        {{{51, 61}}, 1, "the diagonal cell below right"},
        {{{49, 60}, {50, 59}, {49, 59}}, 0, "cells to the left and above are not searched"},
    };
    for (const Case &c : cases) {
        auto l = std::make_unique<Layout>();
        int n = 1;
        for (auto [cx, cy] : c.blockCells)
            addBlock(*l, n++, {{int16_t(cx * 5), int16_t(cy * 5), int16_t(cx * 5), int16_t(cy * 5)}});
        auto g = std::make_unique<HitGrid>();
        g->BuildHitGrid(*l, 6400, 5120, 10);
        const HitResult r = g->HitTestDiagram(*l, 252, 302);
        EXPECT_EQ(r.kind, c.expected ? HitBlock : HitNothing) << c.what;
        EXPECT_EQ(r.number, c.expected) << c.what;
    }
}

// Button 540 lies above the turntable buttons, 512 to 531, and reports plain HitButton again. At
// (250, 100) block 1, button 7 and LED 3 coincide, and the LED, entered after the button, gets the
// click.
TEST(HitGrid, BarrierButtonsAreButtonsAndLedsCoverWhatLiesBelow)
{
    auto l = std::make_unique<Layout>();
    addBlock(*l, 1, {{100, 100, 300, 100}});
    addButton(*l, 540, 150, 100);
    addButton(*l, 7, 250, 100);
    Led &led = l->leds[3];
    led.firstPart = 0;
    led.partCount = 1;
    LedPart part;
    part.x = 250;
    part.y = 100;
    part.led = 3;
    l->ledParts.push_back(part);
    auto g = std::make_unique<HitGrid>();
    g->BuildHitGrid(*l, 6400, 5120, 10);
    const HitResult barrier = g->HitTestDiagram(*l, 150, 100);
    EXPECT_EQ(barrier.kind, HitButton);
    EXPECT_EQ(barrier.number, 540);
    const HitResult onTop = g->HitTestDiagram(*l, 250, 100);
    EXPECT_EQ(onTop.kind, HitLed);
    EXPECT_EQ(onTop.number, 3);
    EXPECT_EQ(l->blocks[1].firstButtonLink, 1) << "both buttons stand on the block";
    EXPECT_EQ(l->buttonLinks.size(), 2u);
    EXPECT_EQ(l->blocks[1].firstLedLink, 0) << "the button took the cell before the LED looked for a block";
}
