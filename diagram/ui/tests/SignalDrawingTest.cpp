// Signal symbols: the lamp colours of every type and aspect, the grey body of a signal
// without address and the types that draw nothing.
#include "kvtest/HeldFields.h"
#include "DrawingFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace diagram::ui::test {
namespace {

// Swaps red and blue to turn 0xRRGGBB into a COLORREF, because pixel() reports red in the low
// byte. ref(0xFF5555) gives 0x5555FF and ref(0x780000) gives 0x000078.
constexpr int32_t ref(uint32_t rgb) { return int32_t(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)); }

// Large lamps (types 1..4 and the compact symbol).
constexpr int32_t RedLit = ref(0xFF5555), RedDark = ref(0x780000), YellowLit = ref(0xFFFF00),
                  YellowDark = ref(0x585800), GreenLit = ref(0x00FF00), GreenDark = ref(0x005000),
                  WhiteLit = ref(0xFFFFFF), WhiteDark = ref(0x484848);
// Small lamps (distant signals).
constexpr int32_t SmallYellowLit = ref(0xFFFF00), SmallYellowDark = ref(0x686800), SmallGreenLit = ref(0x00FF00),
                  SmallGreenDark = ref(0x005000);
// Black and this grey are the same number in both byte orders, so neither goes through ref().
constexpr int32_t Body = 0, GreyBody = 0x808080;

struct Lamp {
    int dx, dy; // lamp place relative to the drawing point
    // Expected COLORREF at the lamp's centre. Body means that no lamp covers the black body there.
    int32_t colour;
};

// One signal to draw and the places to probe in it. Just the listed places are compared, so a row
// may name fewer lamps than the symbol has: the inverted type 7 row names three of four.
struct Case {
    int type;
    bool inverted;
    // For the large lamps, 1 to 4 give the direction in which they follow one another: down, left,
    // up, right. 5 is the compact symbol with a single lamp.
    int kind;
    int aspect;
    std::vector<Lamp> lamps;
    const char *what;
};

// Kind 1: lamps downwards at (-11, -8), (-11, 2), (-11, 12); distant signals at green A
// (-9, -8), green B (-14, -5), yellow A (-14, 5), yellow B (-9, 2).
const std::vector<Case> &cases()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<Case> table = {
        {1, false, 1, 0, {{-11, -8, RedLit}, {-11, 2, WhiteDark}}, "type 1 stop"},
        {1, false, 1, 1, {{-11, -8, RedDark}, {-11, 2, WhiteLit}}, "type 1 go shows white"},
        {1, false, 1, 3, {{-11, -8, RedDark}, {-11, 2, WhiteLit}}, "type 1 shunting"},
        {1, true, 1, 0, {{-11, -8, RedDark}, {-11, 2, WhiteLit}}, "type 1 inverted swaps red and white"},
        {1, true, 1, 1, {{-11, -8, RedLit}, {-11, 2, WhiteDark}}, "type 1 inverted go"},
        {1, false, 1, 6, {{-11, -8, RedDark}, {-11, 2, WhiteDark}}, "aspect 6: all dark"},
        {1, false, 1, 2, {{-11, -8, Body}, {-11, 2, Body}}, "type 1 has no aspect 2: body only"},
        {2, false, 1, 1, {{-11, -8, GreenLit}, {-11, 2, RedDark}}, "type 2 go"},
        {2, true, 1, 1, {{-11, -8, GreenDark}, {-11, 2, RedLit}}, "type 2 inverted go"},
        {3, false, 1, 0, {{-11, -8, GreenDark}, {-11, 2, RedLit}, {-11, 12, YellowDark}}, "type 3 stop"},
        {3, false, 1, 2, {{-11, -8, GreenLit}, {-11, 2, RedDark}, {-11, 12, YellowLit}}, "type 3 slow"},
        {3, false, 1, 3, {{-11, -8, Body}, {-11, 2, Body}, {-11, 12, Body}}, "type 3 aspect 3: body only"},
        {3, true, 1, 1, {{-11, -8, GreenDark}, {-11, 2, RedDark}, {-11, 12, YellowDark}}, "type 3 inverted go: dark"},
        {4, false, 1, 3, {{-11, -8, GreenDark}, {-11, 2, RedLit}, {-11, 12, WhiteLit}}, "type 4 shunting: red and white"},
        // Inverted type 4 shows what its reversed bits say: aspect 1 (bits 01) is SH1, 3 (10) HP1.
        {4, true, 1, 1, {{-11, -8, GreenDark}, {-11, 2, RedLit}, {-11, 12, WhiteLit}}, "type 4 inverted shunt: red and white"},
        {4, true, 1, 3, {{-11, -8, GreenLit}, {-11, 2, RedDark}, {-11, 12, YellowDark}}, "type 4 inverted go: green"},
        {4, false, 1, 4, {{-11, -8, Body}, {-11, 2, Body}}, "aspects 4, 5, 7: body only"},
        {4, false, 2, 0, {{-11, -8, GreenDark}, {-21, -8, RedLit}, {-31, -8, YellowDark}}, "kind 2: lamps to the left"},
        {2, false, 3, 0, {{-11, -8, GreenDark}, {-11, -18, RedLit}}, "kind 3: lamps upwards"},
        {2, false, 4, 0, {{-11, -8, GreenDark}, {-1, -8, RedLit}}, "kind 4: lamps to the right"},
        {6, false, 1, 0, {{-9, -8, SmallGreenDark}, {-14, -5, SmallGreenDark}, {-14, 5, SmallYellowLit}, {-9, 2, SmallYellowLit}},
         "distant signal: expect stop"},
        {6, false, 1, 1, {{-9, -8, SmallGreenLit}, {-14, -5, SmallGreenLit}, {-14, 5, SmallYellowDark}, {-9, 2, SmallYellowDark}},
         "distant signal: expect go"},
        {6, false, 1, 3, {{-9, -8, SmallGreenLit}, {-14, -5, SmallGreenDark}, {-14, 5, SmallYellowLit}, {-9, 2, SmallYellowDark}},
         "distant signal: expect slow"},
        {7, true, 1, 0, {{-9, -8, SmallGreenLit}, {-14, -5, SmallGreenLit}, {-14, 5, SmallYellowDark}}, "type 7 inverted"},
        {1, false, 5, 1, {{-11, -8, WhiteLit}}, "compact: type 1 go"},
        {2, true, 5, 0, {{-11, -8, GreenLit}}, "compact: type 2 inverted stop"},
        {3, false, 5, 2, {{-11, -8, YellowLit}}, "compact: type 3 slow"},
        {7, false, 5, 0, {{-11, -8, RedLit}}, "compact: type 7 stop in a large red lamp"},
        {7, false, 5, 1, {{-11, -8, SmallYellowLit}}, "compact: type 7 go in a small yellow lamp"},
        {4, false, 5, 0, {{-11, -8, Body}}, "compact: type 4 shows the body alone"},
    };
    return table;
}

// One signal with one part at (100, 100): the drawing point is (100, 99), and a lamp
// picture's centre lies 11 right and 9 below its place.
void drawSignal(Drawing &d, int type, bool inverted, int kind, int aspect, int address)
{
    Signal &s = d.layout->signals[5];
    s.type = int8_t(type);
    // A non-zero value other than 1 has to count as inverted too: drawing code that compared the
    // field with 1 would fail the inverted rows.
    s.inverted = inverted ? 0x80 : 0;
    s.address = int8_t(address);
    kvtest::held(s.aspect) = int8_t(aspect);
    // firstPart is 1 although the one part sits at index 0 of signalParts.
    s.firstPart = 1;
    s.partCount = 1;
    SignalPart part;
    part.x = 100;
    part.y = 100;
    part.kind = int8_t(kind);
    part.signal = 5;
    // Replaces the whole list, so a second call on the same Drawing still leaves a single part.
    d.layout->signalParts = {part};
    d.drawing.DrawSignal(5, 1);
}

// Each row gets its own Drawing, so lamps painted for one row cannot satisfy the next.
TEST(SignalDrawing, LampColoursByTypeInversionAndAspect)
{
    for (const Case &c : cases()) {
        Drawing d(200, 200);
        // The non-zero address keeps the body black, which the rows expecting Body rely on;
        // address 0 would make it grey.
        drawSignal(d, c.type, c.inverted, c.kind, c.aspect, 12);
        const QImage image = d.image();
        // Moves each place to the centre of its lamp picture before reading the pixel. For (-11,
        // 2) that is (100 - 11 + 11, 99 + 2 + 9) = (100, 110), for (-9, -8) it is (102, 100).
        for (const Lamp &l : c.lamps)
            EXPECT_EQ(pixel(image, 100 + l.dx + 11, 99 + l.dy + 9), l.colour)
                << c.what << ": lamp at " << l.dx << "," << l.dy;
    }
}

// Type 1 has no aspect 2, so the first drawing leaves the body bare at (100, 100), where the first
// lamp's centre would be. The second goes over it on the same surface with aspect 0 and must cover
// that spot with the lit red lamp.
TEST(SignalDrawing, SignalWithoutAddressHasAGreyBody)
{
    Drawing d(200, 200);
    drawSignal(d, 1, false, 1, 2, 0);
    EXPECT_EQ(pixel(d.image(), 100, 100), GreyBody);
    drawSignal(d, 1, false, 1, 0, 0);
    EXPECT_EQ(pixel(d.image(), 100, 100), RedLit) << "the lamps are the same";
}

// Kinds 0 and 6 lie just outside the range 1 to 5. Type 6 has no compact symbol, although type 7
// has one.
TEST(SignalDrawing, TypesAndKindsWithoutASymbolDrawNothing)
{
    struct Case {
        int type, kind;
    } cases[] = {{5, 1}, {5, 5}, {0, 1}, {8, 1}, {1, 0}, {1, 6}, {6, 5}};
    for (const Case &c : cases) {
        Drawing d(200, 200);
        // The empty surface is compared as a whole, so a stray pixel anywhere fails the row.
        const QImage before = d.image();
        drawSignal(d, c.type, false, c.kind, 0, 12);
        EXPECT_EQ(d.image(), before) << "type " << c.type << " kind " << c.kind;
    }
}

// Signal 5 has address 0 and follows partner 6, which has no part of its own in the layout.
TEST(SignalDrawing, PartnerGivesTheAspectTheOwnAddressTheBody)
{
    Drawing d(200, 200);
    drawSignal(d, 2, false, 1, 0, 0);
    Signal &partner = d.layout->signals[6];
    partner.type = 2;
    partner.busLine = 1;
    partner.address = 12;
    partner.bit = 3;
    d.layout->signals[5].partnerSignal = 6;
    // Bits count from 1, so bit 3 has the mask 1 << 2 = 0x04. Set, it gives the partner aspect 1.
    d.bus.set(1, 12, 0x04);
    TakeShownStatesFromBus(*d.layout, d.bus, {});
    // Taking the states changes the layout alone; the surface keeps the stop picture drawn above
    // until this redraw.
    d.drawing.RedrawDiagram();
    EXPECT_EQ(d.layout->signals[5].aspect, 1);
    const QImage image = d.image();
    EXPECT_EQ(pixel(image, 100, 100), GreenLit);
    // The lamp centres lie at y 100 and 110, so y 105 shows the body between them. It is grey
    // although the partner has address 12.
    EXPECT_EQ(pixel(image, 100, 105), GreyBody);
}

} // namespace
} // namespace diagram::ui::test
