// The line primitives, block drawing and the small object drawings, probed pixel by pixel.
#include "kvtest/HeldFields.h"
#include "DrawingFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace diagram::ui::test {
namespace {

// The fill is needed because a new QImage has undefined contents. White also lets a test tell a
// leg painted black from one not painted at all.
QImage blankImage(int w = 120, int h = 120)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(DrawLine, OnePixelLineLeavesOutItsEndPoint)
{
    // Each row gives the ends of the line, then the first and last pixel painted and the end point
    // left out. From (10, 10) to (20, 10) the pixels 10 to 19 are painted; drawn the other way, 20
    // down to 11.
    struct Case {
        int x1, y1, x2, y2;
        int firstX, firstY, lastX, lastY, endX, endY;
    } cases[] = {
        {10, 10, 20, 10, 10, 10, 19, 10, 20, 10},
        {20, 10, 10, 10, 20, 10, 11, 10, 10, 10},
        {10, 10, 10, 20, 10, 10, 10, 19, 10, 20},
        {10, 10, 20, 20, 10, 10, 19, 19, 20, 20},
    };
    for (const Case &c : cases) {
        QImage image = blankImage();
        {
            // The braces around the painter end it before the image is probed; the other tests
            // here do the same.
            QPainter p(&image);
            DrawLine(p, c.x1, c.y1, c.x2, c.y2, 1, 0);
        }
        EXPECT_EQ(pixel(image, c.firstX, c.firstY), 0);
        EXPECT_EQ(pixel(image, c.lastX, c.lastY), 0);
        EXPECT_EQ(pixel(image, c.endX, c.endY), White) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
    QImage image = blankImage();
    {
        QPainter p(&image);
        DrawLine(p, 30, 30, 30, 30, 1, 0);
    }
    EXPECT_EQ(pixel(image, 30, 30), White) << "a line of no length paints nothing";
}

// The rows of column x in the colour.
int rowsOf(const QImage &image, int x, int32_t colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += pixel(image, x, y) == colour ? 1 : 0;
    return n;
}

TEST(DrawBlock, FreeIsFullWidthOccupiedNarrowerWithAFreeBorder)
{
    Drawing d;
    addBlock(*d.layout, 1, 50, 100, 250, 100);
    d.drawing.DrawBlock(1, d.colour(BlockFrei), 1);
    EXPECT_EQ(rowsOf(d.image(), 150, d.colour(BlockFrei)), 7);

    // Only the bus byte changes, not the block's state in the layout: the full redraw takes the
    // occupancy from the bus.
    d.bus.set(1, 10, 0x01);
    d.drawing.RedrawDiagram();
    const QImage image = d.image();
    EXPECT_EQ(rowsOf(image, 150, d.colour(BlockBel)), 5);
    // The free line covers rows 97 to 103 and the occupied one 98 to 102 over it, so one free row
    // is left above and one below.
    EXPECT_EQ(rowsOf(image, 150, d.colour(BlockFrei)), 2);
    EXPECT_EQ(pixel(image, 150, 97), d.colour(BlockFrei));
    EXPECT_EQ(pixel(image, 150, 103), d.colour(BlockFrei));
}

TEST(DrawBlock, RequestedAndOccupiedShowsADottedRequestLine)
{
    // The occupied line is two pixels narrower than the style's width: 7 leaves 5, which has room
    // for the dots, and 2 leaves 0, which has none.
    for (int dicke : {7, 2}) {
        Drawing d;
        DiagramStyle style;
        style.dicke = dicke;
        d.drawing.setStyle(style);
        addBlock(*d.layout, 1, 50, 100, 250, 100);
        // State 3 is requested and occupied together. The call below passes the occupied colour,
        // and the dots in the request colour come from the state.
        kvtest::held(d.layout->blocks[1].state) = 3;
        d.drawing.DrawBlock(1, d.colour(BlockBel), 1);
        int dots = 0;
        const QImage image = d.image();
        for (int x = 50; x < 250; ++x)
            dots += pixel(image, x, 100) == d.colour(BlockAngef) ? 1 : 0;
        // Only a lower bound for the 200 columns of the line, so the exact dot pattern may change
        // without breaking the test.
        if (dicke == 7)
            EXPECT_GT(dots, 20) << "dots along the middle";
        else
            EXPECT_EQ(dots, 0) << "no room for dots in a line of width 0";
    }
}

TEST(DrawBlock, WidthFollowsTheColourValueNotTheState)
{
    Drawing d;
    DiagramStyle style;
    // With both colours equal, a block drawn as free comes out 5 rows wide instead of 7, because
    // the width is chosen by comparing the colour passed in. Giving two states the same colour
    // therefore also changes the line width.
    style.colours.set(BlockFrei, style.colours.get(BlockBel));
    d.drawing.setStyle(style);
    addBlock(*d.layout, 1, 50, 100, 250, 100);
    d.drawing.DrawBlock(1, d.colour(BlockFrei), 1);
    EXPECT_EQ(rowsOf(d.image(), 150, d.colour(BlockFrei)), 5);
}

TEST(DrawBlock, BlockWithoutAddressIsDrawnInItsOwnColour)
{
    Drawing d;
    // Address 0 means no address. Both the requested state and the full bus byte at address 0 set
    // below would give another colour if they were considered.
    addBlock(*d.layout, 1, 50, 100, 250, 100, 0, 1);
    kvtest::held(d.layout->blocks[1].state) = 2;
    d.bus.set(1, 0, 0xFF);
    d.drawing.RedrawDiagram();
    EXPECT_EQ(pixel(d.image(), 150, 100), d.colour(BlockOAdr));
    EXPECT_EQ(d.layout->blocks[1].state, 2);
}

TEST(DrawBlock, RedrawnAloneItRedrawsTheObjectsOnIt)
{
    Drawing d(400, 300);
    addBlock(*d.layout, 1, 50, 100, 250, 100);
    PushButton &button = d.layout->buttons[1];
    button.firstPart = 0;
    button.partCount = 1;
    d.layout->buttonParts.push_back({150, 100, 0, 0, 0x00FF00, 0x0000FF, 1});
    HitGrid grid;
    // The grid links the objects to the blocks they lie on, so it is built after the block and the
    // button are in the layout. DrawBlock follows these links to redraw the button that the line
    // has just covered.
    grid.BuildHitGrid(*d.layout, 400, 300, 10);
    d.drawing.setHitGrid(&grid);
    // Guards the test itself: without the link the button would not be redrawn, and the failure
    // below would point to the wrong place.
    ASSERT_EQ(d.layout->blocks[1].firstButtonLink, 1);

    d.drawing.DrawBlock(1, d.colour(BlockBel), 1);
    EXPECT_EQ(pixel(d.image(), 150, 100), 0x00FF00) << "the button face is drawn over the block";
    EXPECT_EQ(pixel(d.image(), 100, 100), d.colour(BlockBel));

    // 0 is not a valid block number, so it stands for a callback that has not run.
    int drawnBlock = 0;
    d.drawing.setBlockDrawn([&](int b) { drawnBlock = b; });
    d.drawing.DrawBlock(1, d.colour(BlockFrei), 1);
    EXPECT_EQ(drawnBlock, 1) << "the block request window follows every block drawing";
}

TEST(DrawBlock, NumbersOutsideTheTableDrawNothing)
{
    Drawing d;
    const QImage before = d.image();
    // Valid numbers run from 1 to BlockCount. The values just outside and one far off must neither
    // draw nor leave an entry in the deferred list.
    for (int n : {0, -1, BlockCount + 1, 30000})
        d.drawing.DrawBlock(n, 0, 1);
    EXPECT_EQ(d.image(), before);
    EXPECT_TRUE(d.surface.deferred().empty());
}

// ---- turnouts ----

TEST(DrawTurnoutSymbol, SetLegInColourOtherLegBlack)
{
    // Position 0 or 1 chooses which legs get the colour. The other legs are painted black rather
    // than left out, so a false row expects 0 and not the white of the image. The straight leg is
    // also shortened when not set, which is why it is probed at -6 in one position and at -5 in
    // the other.
    struct Case {
        int kind, position;
        int x, y;          // probe, relative to the drawing point
        bool coloured;
        const char *what;
    } cases[] = {
        {1, 0, 4, 0, true, "common leg"},
        {1, 0, -5, 0, true, "straight leg when straight"},
        {1, 0, -4, -3, false, "diverging leg black when straight"},
        {1, 1, -4, -3, true, "diverging leg when diverging"},
        {1, 1, -6, 0, false, "shortened straight leg black when diverging"},
        {20, 0, -4, 0, true, "crossing lines when position 0"},
        {20, 0, -5, 2, false, "curved routes black when position 0"},
        {20, 1, -4, 0, false, "crossing lines black when position 1"},
        {20, 1, -5, 2, true, "curved routes when position 1"},
        {30, 0, -6, 0, true, "crossing: line A when position 0"},
        {30, 1, -6, 0, false, "crossing: line A black otherwise"},
    };
    // Colours hold red in the lowest byte, so 0x00FFFF is yellow and 0x0000FF red.
    const int32_t colour = 0x00FFFF;
    for (const Case &c : cases) {
        QImage image = blankImage();
        {
            QPainter p(&image);
            DrawTurnoutSymbol(p, c.kind, 50, 50, colour, c.position, 5);
        }
        EXPECT_EQ(pixel(image, 50 + c.x, 50 + c.y), c.coloured ? colour : 0) << c.what;
    }
    // Values just outside or between the kinds that have a figure: 1 to 16, 20 to 23 and 30 to 33.
    for (int kind : {0, 17, 19, 24, 29, 34, -1}) {
        QImage image = blankImage();
        {
            QPainter p(&image);
            DrawTurnoutSymbol(p, kind, 50, 50, colour, 0, 5);
        }
        EXPECT_EQ(image, blankImage()) << "kind " << kind << " draws nothing";
    }
}

TEST(DrawTurnout, ColourByAddressSettledAndLive)
{
    // Grey is for a turnout that is not live or whose address cannot be used, such as 0 or 200;
    // 128 is accepted. An unsettled turnout shows the switching colour even with address 0, so
    // that case is decided before the address. The negative values stand for style colours, which
    // are known only once the Drawing exists.
    struct Case {
        int address, settled, live;
        int32_t colour; // -1 Weiche, -2 WeicheSchalt
    } cases[] = {
        {12, 1, 1, -1}, {12, 0, 1, -2}, {12, 1, 0, TurnoutGrey}, {0, 1, 1, TurnoutGrey},
        {200, 1, 1, TurnoutGrey}, {128, 1, 1, -1}, {0, 0, 1, -2},
    };
    for (const Case &c : cases) {
        // A new surface for each row, so that a turnout that draws nothing cannot pass on the
        // pixels of the row before.
        Drawing d;
        Turnout &t = d.layout->turnouts[3];
        t.address = int16_t(c.address);
        t.firstPart = 1;
        t.partCount = 1;
        TurnoutPart part;
        part.kind = 1;
        // A part at (101, 101) is drawn one row higher. The probe at (105, 100) is then four
        // pixels right of the drawing point, on the common leg, which has the colour in either
        // position.
        part.x = 101;
        part.y = 101;
        part.turnout = 3;
        d.layout->turnoutParts.push_back(part);
        d.drawing.DrawTurnout(3, 1, c.settled, c.live);
        const int32_t want = c.colour == -1 ? d.colour(Weiche) : c.colour == -2 ? d.colour(WeicheSchalt) : c.colour;
        EXPECT_EQ(pixel(d.image(), 105, 100), want) << c.address << " " << c.settled << " " << c.live;
    }
}

// ---- push buttons, LEDs, barriers ----

TEST(DrawBevelBox, FaceAndBevelBySize)
{
    const int32_t off = 0x00C000, on = 0x0000C0, background = 0xC0C0C0;
    // At size 10 the face runs from -3 to 3, with the inner edges at -4 and 4 and the outer right
    // edge at 5. At size 9 the right side moves in by one: the face ends at 2 and the inner edge
    // is at 3. Pressing swaps light and dark, so the outer right edge turns from black to white
    // and the inner left edge from white to black.
    struct Case {
        int size, pressed;
        int x, y;
        int32_t colour;
        const char *what;
    } cases[] = {
        {10, 0, 3, 1, off, "size 10: face reaches x + 3"},
        {10, 0, -3, 1, off, "size 10: face from x - 3 inside the white inner edge"},
        {10, 0, -4, 1, White, "inner left edge white when up"},
        {10, 0, 4, 1, 0x808080, "inner right edge grey when up"},
        {10, 0, 5, 1, 0, "outer right edge black when up"},
        {10, 1, 0, 0, on, "pressed face in the on colour"},
        {10, 1, 5, 1, White, "outer right edge white when pressed"},
        {10, 1, -4, 1, 0, "inner left edge black when pressed"},
        {9, 0, 2, 1, off, "size 9: face reaches x + 2"},
        {9, 0, 3, 1, 0x808080, "size 9: inner right edge at x + 3"},
        {10, 0, -4, -4, 0x0000FF, "red mark of a button with an address"},
        {10, 0, 4, 4, 0xFFFF00, "cyan mark of a momentary button"},
        {10, 1, -4, -4, 0, "no marks when pressed"},
    };
    for (const Case &c : cases) {
        QImage image = blankImage();
        {
            QPainter p(&image);
            DrawBevelBox(p, 50, 50, c.pressed, off, on, 12, 500, 1, c.size, background);
        }
        EXPECT_EQ(pixel(image, 50 + c.x, 50 + c.y), c.colour) << c.what;
    }
    // Each pair has one reason to draw nothing: button 567 at a usable x, and button 1 at x 0.
    for (auto [x, button] : {std::pair{50, 567}, std::pair{0, 1}}) {
        QImage image = blankImage();
        {
            QPainter p(&image);
            DrawBevelBox(p, x, 50, 0, off, on, 12, 0, button, 10, background);
        }
        EXPECT_EQ(image, blankImage()) << "button " << button << " at x " << x;
    }
}

TEST(DrawLedCircle, DotInABlackSquareWithAGlint)
{
    const int32_t off = 0x004000, on = 0x00FF00;
    for (int state : {0, 1}) {
        QImage image = blankImage();
        {
            QPainter p(&image);
            DrawLedCircle(p, 50, 50, state, off, on);
        }
        // The square covers 45 to 54 around the point 50, one pixel more to the left than to the
        // right, so 45 is black and 55 is still background. The glint at (47, 49) stays visible
        // when the LED is off, in light grey instead of white.
        EXPECT_EQ(pixel(image, 50, 50), state ? on : off);
        EXPECT_EQ(pixel(image, 45, 45), 0);
        EXPECT_EQ(pixel(image, 47, 49), state ? White : 0xE0E0E0);
        EXPECT_EQ(pixel(image, 55, 50), White) << "the square is 10 pixels wide";
    }
    QImage image = blankImage();
    {
        QPainter p(&image);
        // A coordinate of 0 in either direction means the dot is not placed. At (50, 0) half of it
        // would otherwise show at the edge of the image.
        DrawLedCircle(p, 50, 0, 1, off, on);
        DrawLedCircle(p, 0, 50, 1, off, on);
    }
    EXPECT_EQ(image, blankImage());
}

TEST(DrawRouteLed, OffCarriesAnInvertedCrossOnNone)
{
    const int32_t off = 0x004000, on = 0x00FF00;
    for (int state : {0, 1}) {
        QImage plain = blankImage(), route = blankImage();
        {
            QPainter p(&plain);
            DrawLedCircle(p, 50, 50, state, off, on);
            QPainter q(&route);
            DrawRouteLed(q, 50, 50, state, off, on);
        }
        for (int dy = -5; dy <= 5; ++dy) {
            for (int dx = -5; dx <= 5; ++dx) {
                // The cross is the two diagonals out to three pixels from the centre, each pixel
                // inverted: an off colour of 0x004000 becomes 0xFFBFFF. Both diagonals pass
                // through the centre, yet it must be inverted just once, since a second inversion
                // would bring back the plain colour.
                const bool onCross = !state && std::abs(dx) <= 3 && (dx == dy || dx == -dy);
                EXPECT_EQ(pixel(route, 50 + dx, 50 + dy), onCross ? (pixel(plain, 50 + dx, 50 + dy) ^ White)
                                                                  : pixel(plain, 50 + dx, 50 + dy))
                    << "state " << state << " at " << dx << "," << dy;
            }
        }
    }
}

TEST(DrawLed, AloneRedrawsTheFirstDotTheBusUpdateEveryDot)
{
    Drawing d;
    Led &led = d.layout->leds[4];
    // LED parts count from 0 here, while the turnout tests use firstPart 1 for the first entry of
    // their list.
    led.firstPart = 0;
    led.partCount = 2;
    LedPart a;
    a.x = 50;
    a.y = 50;
    a.onColour = 0x00FF00;
    a.offColour = 0x004000;
    a.led = 4;
    // The second dot differs only in x, so the colour found at 100 shows whether it was drawn.
    LedPart b = a;
    b.x = 100;
    d.layout->ledParts = {a, b};
    led.state = 1;
    d.drawing.DrawLed(4, 1);
    EXPECT_EQ(pixel(d.image(), 50, 50), 0x00FF00);
    EXPECT_EQ(pixel(d.image(), 100, 50), d.colour(Hintergrund));
    d.drawing.UpdateLedImage(4);
    EXPECT_EQ(pixel(d.image(), 100, 50), 0x00FF00);
}

TEST(DrawBarrier, StripesByLengthAndOrientation)
{
    const int32_t red = 0x0000FF;
    // The bar has five stripes, red first and last. Along a horizontal or vertical bar a stripe is
    // a fifth of the length: 5 pixels for 25 and 8 for 40. On the two diagonals it is shorter, 3
    // and 6 pixels. Orientation 1 is horizontal, 2 rising, 3 vertical and 4 falling; the second
    // bar lies below a horizontal one and to the right of a vertical one.
    struct Case {
        int length, orientation;
        int x, y; // probe relative to (20, 60)
        int32_t colour;
        const char *what;
    } cases[] = {
        {25, 1, 4, 0, red, "length 25: first stripe 5 pixels"},
        {25, 1, 5, 0, White, "second stripe white"},
        {25, 1, 24, 0, red, "last stripe red"},
        {25, 1, 25, 0, 0xC0C0C0, "the bar ends at its length"},
        {40, 1, 7, 0, red, "length 40: 8-pixel stripes"},
        {40, 1, 8, 0, White, "length 40: second stripe"},
        {25, 1, 4, 1, red, "second pixel line"},
        {25, 1, 4, 2, 0xC0C0C0, "two pixel lines only"},
        {25, 1, 4, 10, red, "second bar below by the spacing"},
        {25, 3, 0, 4, red, "vertical"},
        {25, 3, 10, 5, White, "vertical second bar to the right"},
        {25, 2, 2, -2, red, "rising, 3 pixels per stripe"},
        {25, 2, 3, -3, White, "rising second stripe"},
        {40, 2, 6, -6, White, "rising, 6 pixels per stripe for length 40"},
        {25, 4, 3, 3, White, "falling second stripe"},
    };
    for (const Case &c : cases) {
        QImage image = blankImage();
        // Grey instead of white, so that a white stripe can be told from a pixel that was not
        // painted.
        image.fill(QColor(0xC0, 0xC0, 0xC0));
        {
            QPainter p(&image);
            DrawBarrier(p, 20, 60, c.length, 10, c.orientation, 2, 0);
        }
        EXPECT_EQ(pixel(image, 20 + c.x, 60 + c.y), c.colour) << c.what;
    }
}

// ---- free graphics ----

TEST(DrawFreeGraphic, Figures)
{
    // The three colour bytes differ, so red and blue exchanged by mistake would be noticed.
    const int32_t c = 0x804020;
    auto draw = [&](int kind, int w, int h, int lineWidth) {
        QImage image = blankImage();
        QPainter p(&image);
        DrawFreeGraphic(p, 50, 50, w, h, lineWidth, c, kind);
        // The painter is still in scope at the return, so it is ended by hand before the image is
        // handed out.
        p.end();
        return image;
    };
    // Kind 2: circles of radius 10, 9 and 8.
    QImage circles = draw(2, 10, 0, 3);
    // Counts the ring pixels right of the centre instead of probing fixed ones: three circles one
    // pixel apart give three, wherever exactly the rounding puts them.
    int ring = 0;
    for (int x = 55; x <= 63; ++x)
        ring += pixel(circles, x, 50) == c ? 1 : 0;
    EXPECT_EQ(ring, 3);
    EXPECT_EQ(pixel(circles, 50, 50), White);

    // The outline grows inwards: line width 2 paints columns 50 and 51. The width counts whole
    // pixels, so the last column is 50 + 30 - 1 = 79 and 80 stays free.
    QImage rect = draw(1, 30, 20, 2);
    EXPECT_EQ(pixel(rect, 50, 60), c);
    EXPECT_EQ(pixel(rect, 51, 60), c);
    EXPECT_EQ(pixel(rect, 52, 60), White);
    EXPECT_EQ(pixel(rect, 79, 60), c);
    EXPECT_EQ(pixel(rect, 80, 60), White);

    QImage filled = draw(10, 30, 20, 1);
    EXPECT_EQ(pixel(filled, 65, 60), c);
    EXPECT_EQ(pixel(filled, 80, 60), White);

    QImage line = draw(0, 20, 0, 1);
    EXPECT_EQ(pixel(line, 60, 50), c);

    // Kinds without a figure leave the image untouched.
    for (int kind : {5, 3, 40, 58, 99})
        EXPECT_EQ(draw(kind, 20, 20, 2), blankImage()) << "kind " << kind;
    EXPECT_EQ(draw(1, 30, 20, 0), blankImage()) << "line width 0 repeats the outline no time";
}

TEST(DrawFreeGraphic, ShortBracketDrawsOnlyItsFirstThreeLines)
{
    const int32_t c = 0x804020;
    // Both kinds share the line along y 30. The leg at x 25 is 5 left of the point and runs from y
    // 35 to 60 for a height of 20, so the probe at y 50 lies on it; kind 50 stops before drawing
    // it.
    for (auto [kind, expectLeg] : {std::pair{30, true}, std::pair{50, false}}) {
        QImage image = blankImage();
        {
            QPainter p(&image);
            DrawFreeGraphic(p, 30, 30, 40, 20, 1, c, kind);
        }
        EXPECT_EQ(pixel(image, 50, 30), c) << kind;
        EXPECT_EQ(pixel(image, 25, 50), expectLeg ? c : White) << kind << ": leg (-5, 5)-(-5, h + 10)";
    }
}

// ---- labels and fitted texts ----

bool inkIn(const QImage &image, int x, int y, int w, int h)
{
    // Anything that is not pure white counts, so the smoothed edges of letters are ink as well.
    // The right and bottom limits of the box are not included.
    for (int px = x; px < x + w; ++px)
        for (int py = y; py < y + h; ++py)
            if (pixel(image, px, py) != White)
                return true;
    return false;
}

TEST(DrawObjectLabel, DiagonalLabelShowsAtMostSixCharacters)
{
    QImage image = blankImage(200, 200);
    {
        QPainter p(&image);
        // Eight letters are passed so that two have to be dropped. The two boxes checked below lie
        // on the diagonal, one on the sixth letter and one past it.
        DrawObjectLabel(p, 10, 10, QStringLiteral("HHHHHHHH"), LabelDiagonal, 7, true);
    }
    EXPECT_TRUE(inkIn(image, 30, 30, 4, 10)) << "sixth character";
    EXPECT_FALSE(inkIn(image, 38, 38, 30, 30)) << "nothing from the seventh on";
}

TEST(DrawObjectLabel, ColourByKind)
{
    // The highlight changes the colour for kinds 4 and 7 here. Kind 15 uses the colour given as
    // the last argument, kind 1 is red with no highlight, and the other rows expect black.
    struct Case {
        int kind;
        bool highlight;
        int32_t colour;
    } cases[] = {
        {1, false, 0x0000FF}, {4, true, 0x0000B4}, {4, false, 0}, {7, true, 0xC800C8},
        {7, false, 0}, {9, false, 0}, {12, false, 0}, {15, false, 0x123456}, {23, false, 0},
    };
    for (const Case &c : cases) {
        QImage image = blankImage();
        {
            QPainter p(&image);
            DrawObjectLabel(p, 10, 10, QStringLiteral("HHH"), LabelPlain, c.kind, c.highlight, 0x123456);
        }
        // One pixel of the exact colour is enough, since smoothing may blend the edges of the
        // letters with the white around them.
        bool found = false;
        for (int x = 10; x < 40 && !found; ++x)
            for (int y = 10; y < 30 && !found; ++y)
                found = pixel(image, x, y) == c.colour;
        EXPECT_TRUE(found) << "kind " << c.kind;
    }
    QImage image = blankImage();
    {
        QPainter p(&image);
        DrawObjectLabel(p, 10, 10, QStringLiteral("HHH"), LabelNone, 7, true);
    }
    EXPECT_EQ(image, blankImage()) << "layout 2 draws nothing";
}

TEST(FitDisplayText, PadsShortTextsAndCutsLongOnes)
{
    // With 5 pixels a character, 13 characters make 65 pixels; with 7, nine make 63 and a tenth
    // would make 70. Short texts are padded with blanks and long ones cut to that count. A text of
    // exactly 13 characters stays as it is, and an empty text is not padded.
    struct Case {
        int charWidth;
        QString text;
        QString fitted;
    } cases[] = {
        {5, QStringLiteral("A"), QStringLiteral("A") + QString(12, QLatin1Char(' '))},
        {5, QString(40, QLatin1Char('x')), QString(13, QLatin1Char('x'))},
        {7, QStringLiteral("A"), QStringLiteral("A") + QString(8, QLatin1Char(' '))},
        {5, QStringLiteral("Gleis 1234567"), QStringLiteral("Gleis 1234567")},
        {5, QString(), QString()},
    };
    for (const Case &c : cases) {
        const FixedMetrics metrics(c.charWidth);
        EXPECT_EQ(fitDisplayText(c.text, metrics), c.fitted) << c.text.toStdString() << " at " << c.charWidth;
    }
    // A font whose blank has no width cannot stall the padding.
    struct Blankless final : TextMetrics {
        // Trimming makes the measured width of "A" stay at 5 however many blanks follow, so
        // padding that waited for the width alone would not end.
        int width(const QFont &, const QString &text) const override { return int(text.trimmed().size()) * 5; }
    } blankless;
    EXPECT_TRUE(fitDisplayText(QStringLiteral("A"), blankless).startsWith(QLatin1Char('A')));
}

TEST(TextDisplay, BoxTextAndLabel)
{
    Drawing d;
    TextDisplay &display = d.layout->displays[2];
    display.text1 = "Anzeige";
    display.text2 = "Gleis";
    DisplayPart part;
    // The part names its display by number; the display itself holds only the texts here and no
    // index into the part list.
    part.display = 2;
    part.x = 20;
    part.y = 20;
    part.width = 120;
    part.height = 20;
    part.boxColour = 0x202020;
    part.textColour = 0x00FFFF;
    d.layout->displayParts.push_back(part);

    d.drawing.DrawTextDisplayAlone(2);
    QImage image = d.image();
    EXPECT_EQ(pixel(image, 100, 30), 0x202020);
    // The frame is two pixels deep at the top left, with the outer line at 19 and the inner one at
    // 20. On the right the light edge lies at 20 + 120 = 140.
    EXPECT_EQ(pixel(image, 20, 20), 0x808080) << "sunken frame";
    EXPECT_EQ(pixel(image, 19, 19), 0xA0A0A0);
    EXPECT_EQ(pixel(image, 140, 30), 0xF0F0F0);
    bool text = false;
    for (int x = 21; x < 60; ++x)
        for (int y = 21; y < 38; ++y)
            text = text || pixel(image, x, y) == 0x00FFFF;
    EXPECT_TRUE(text);
    // textX 0: no label above the box.
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 18; ++y)
            ASSERT_EQ(pixel(image, x, y), d.colour(Hintergrund));

    // The same box, this time with the second argument 0: the black fill replaces the box colour
    // 0x202020.
    d.drawing.DrawTextDisplayAlone(2, 0);
    EXPECT_EQ(pixel(d.image(), 30, 30), 0) << "frame flag 0 fills the box black";
}

TEST(TextDisplay, EmptyTextLeavesTheOldTextStanding)
{
    Drawing d;
    d.drawing.DrawFittedText(1, 20, 20, "Gleis", 0x00FFFF, 0x202020);
    const QImage before = d.image();
    EXPECT_EQ(pixel(before, 22, 22), 0x202020);
    // A different box colour is passed on purpose: if the empty text still filled its field,
    // 0x404040 would show. An empty text therefore does not clear what was there.
    d.drawing.DrawFittedText(1, 20, 20, "", 0x00FFFF, 0x404040);
    EXPECT_EQ(d.image(), before);
    // The pixel at (22, 22) held the box colour 0x202020 and must now be the surface background,
    // so the timer text does repaint its field first.
    d.drawing.DrawTimerText(1, 20, 20, "12:00", 0x00FFFF);
    EXPECT_EQ(pixel(d.image(), 22, 22), d.colour(Hintergrund)) << "timer texts stand on the background";
}

} // namespace
// The editors' whole figure: every leg in the colour, from the desk's own table.
TEST(DrawTurnoutSymbolLines, EveryLegOfTheDesksFigureInOneColour)
{
    const int32_t colour = 0x00FFFF;
    // Returns the coordinates of the pixels in the colour. Legs painted black are left out, just
    // like untouched background.
    auto drawn = [&](const std::function<void(QPainter &)> &draw) {
        QImage image = blankImage();
        QPainter p(&image);
        draw(p);
        p.end();
        std::set<std::pair<int, int>> points;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (pixel(image, x, y) == colour)
                    points.insert({x, y});
        return points;
    };
    // Goes one beyond the kinds at both ends and through the gaps between the groups, so that the
    // whole figure is also empty wherever the desk draws nothing.
    for (int kind = -1; kind <= 34; ++kind) {
        const auto whole = drawn([&](QPainter &p) { DrawTurnoutSymbolLines(p, kind, 50, 50, colour, 5); });
        auto desk = drawn([&](QPainter &p) { DrawTurnoutSymbol(p, kind, 50, 50, colour, 0, 5); });
        const auto diverging = drawn([&](QPainter &p) { DrawTurnoutSymbol(p, kind, 50, 50, colour, 1, 5); });
        // Each position colours only the legs that are set, so both positions together give the
        // full figure the editor must show.
        desk.insert(diverging.begin(), diverging.end());
        const bool placeable = (kind >= 1 && kind <= 16) || (kind >= 20 && kind <= 23) || (kind >= 30 && kind <= 33);
        EXPECT_EQ(whole.empty(), !placeable) << "kind " << kind;
        EXPECT_EQ(whole, desk) << "kind " << kind;
    }
    // A crossing turnout is 2 px thinner. Seven pixels left of the point, kind 2 has its
    // straight leg (5 px wide: rows -2..2); kind 20 its horizontal line and, 2 px below, a
    // connecting leg, both 3 px wide (rows -1..3), where width 5 would give 7 rows.
    for (int kind : {2, 20}) {
        const auto points = drawn([&](QPainter &p) { DrawTurnoutSymbolLines(p, kind, 50, 50, colour, 5); });
        std::vector<int> rows;
        // Column 43 is seven pixels left of the point, and rows 47 to 54 are -3 to 4. That range
        // takes in the extra rows -2 and 4 that kind 20 would have at width 5. At width 3 the line
        // covers -1 to 1 and the leg 1 to 3, sharing row 1, which gives five rows.
        for (int y = 47; y <= 54; ++y)
            if (points.count({43, y}))
                rows.push_back(y - 50);
        EXPECT_EQ(rows, (kind == 2 ? std::vector<int>{-2, -1, 0, 1, 2} : std::vector<int>{-1, 0, 1, 2, 3}))
            << "kind " << kind;
    }
}

} // namespace diagram::ui::test
