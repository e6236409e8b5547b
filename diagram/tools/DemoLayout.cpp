/*
 * Builds a complete example station in code and returns it by value. A LayoutBuilder takes the
 * track, signals, buttons and other objects one by one; values its methods take no argument for
 * are set directly in its layout or through the references they return. Objects refer to each
 * other by number: a turnout names its block, and a route's elements name the objects they set.
 * The numbers used in the route section must therefore match those given to the objects above it.
 */
#include "DemoLayout.h"

#include <initializer_list>
#include <string>

namespace diagram {

namespace {

constexpr int Red = 0x0000FF;   // colours are stored red in the low byte
constexpr int Green = 0x00C000;
constexpr int Grey = 0xC0C0C0;
// Passed as setA to trigger and element: A picks the activation lists, B the deactivation lists.
constexpr bool A = true;
constexpr bool B = false;

} // namespace

Layout demoLayout()
{
    LayoutBuilder d;
    // The oval: station at the bottom (tracks 1 and 2), line along the top, a siding, a
    // goods track and the turntable spur.
    d.block(1, "Gleis 1", 10, 1, {{300, 500}, {700, 500}}, {480, 494}, "G1");
    d.block(2, "Gleis 2", 10, 2, {{300, 500}, {350, 450}, {650, 450}, {700, 500}}, {480, 444}, "G2");
    d.block(3, "Einfahrt West", 10, 3, {{150, 500}, {300, 500}}, {220, 494});
    d.block(4, "Einfahrt Ost", 10, 4, {{700, 500}, {850, 500}}, {770, 494});
    d.block(5, "Kurve Ost unten", 10, 5, {{850, 500}, {900, 450}, {900, 300}}, {912, 390}, "", 2);
    d.block(6, "Kurve Ost oben", 10, 6, {{900, 300}, {900, 150}, {850, 100}}, {912, 240}, "", 2);
    d.block(7, "Strecke Ost", 10, 7, {{850, 100}, {650, 100}}, {740, 94});
    d.block(8, "Strecke Mitte", 10, 8, {{650, 100}, {350, 100}}, {480, 94});
    // Bits 1 to 8 of address 10 are taken by the first eight blocks, so the numbering goes on at
    // address 11, bit 1.
    d.block(9, "Strecke West", 11, 1, {{350, 100}, {150, 100}}, {240, 94});
    d.block(10, "Kurve West oben", 11, 2, {{150, 100}, {100, 150}, {100, 300}}, {85, 240}, "", 2);
    d.block(11, "Kurve West unten", 11, 3, {{100, 300}, {100, 450}, {150, 500}}, {85, 390}, "", 2);
    // Starts in the middle of block 8's line rather than at an end of it; W3 sits on that point,
    // {500, 100}.
    d.block(12, "Abstellgleis", 11, 4, {{500, 100}, {550, 150}, {700, 150}}, {610, 144}, "Abs");
    d.block(13, "Zufahrt Drehscheibe", 11, 5, {{200, 500}, {250, 550}, {250, 580}}, {265, 570});
    d.block(14, "Ladegleis", 11, 6, {{800, 500}, {850, 550}, {950, 550}}, {890, 544}, "Lad");
    d.layout.blocks[1].speedStep = 40;
    d.layout.blocks[2].speedStep = 40;
    d.layout.blocks[9].locoDetection = 1;
    d.layout.blocks[9].showLocoMarker = 1;
    d.arrow(1, {600, 490}, 1, 0);
    d.arrow(7, {760, 110}, 2, 4);

    d.turnout(1, "W1", 3, 12, 1, 1, {300, 500});
    d.turnout(2, "W2", 4, 12, 2, 2, {700, 500});
    d.turnout(3, "W3", 8, 12, 3, 3, {500, 100}, 13, 1);
    d.turnout(4, "W4", 3, 12, 4, 1, {200, 500});
    d.turnout(5, "W5", 4, 12, 5, 2, {800, 500});
    d.layout.turnouts[5].coupledTurnout = 2;

    d.signal(1, "A1", 1, 1, 20, 1, {680, 510}, 1, 0);
    d.signal(2, "A2", 3, 2, 20, 2, {630, 440}, 2, 0);
    d.signal(3, "P1", 4, 1, 20, 4, {320, 510}, 2, 1);
    d.signal(4, "E", 2, 3, 20, 6, {170, 510}, 1, 0).turnout = 1;
    // A coupled pair: each names the other as partner.
    d.signal(5, "B5", 6, 7, 21, 1, {830, 90}, 3, 0).partnerSignal2 = 6;
    d.signal(6, "B6", 6, 9, 21, 3, {170, 90}, 3, 1).partnerSignal2 = 5;
    d.signal(7, "Sh", 7, 12, 21, 5, {690, 160}, 5, 0);
    d.layout.signals[3].inverted = 0x80;

    d.button(1, "Ausfahrt", 30, 1, {720, 620}, Grey, Green, {710, 640}).resetTime = 500;
    d.button(2, "Licht", 30, 2, {760, 620}, Grey, 0x00FFFF, {750, 640});
    PushButton &pattern = d.button(3, "Bild", 31, 0, {800, 620}, Grey, Green, {790, 640});
    // The two patterns are opposites: where one has 1 the other has 0, and X stands at the second
    // and fourth place in both. Keep their eight characters in step when changing one.
    pattern.onPattern = "1X0X1111";
    pattern.offPattern = "0X1X0000";
    pattern.stateMask = "11111111";
    pattern.group = 1;
    d.button(4, "Ost", 0, 0, {840, 620}, Grey, Green, {830, 640}).group = 2;
    d.button(5, "West", 0, 0, {880, 620}, Grey, Green, {870, 640}).group = 2;
    d.button(barrierButton(1), "", 33, 1, {470, 60}, Grey, Red, {0, 0});

    d.led(1, "Besetzt", 32, 1, {720, 660}, Red);
    d.led(2, "Frei", 32, 2, {760, 660}, Green);

    LevelCrossing &crossing = d.layout.crossings[1];
    crossing.blocks = {7, 8, 0, 0, 0, 0};
    // 0 because bar, pushed below, is the first entry of crossingParts; a part pushed before it
    // would shift this index.
    crossing.firstPart = 0;
    crossing.partCount = 1;
    CrossingPart bar;
    bar.x = 440;
    bar.y = 80;
    bar.orientation = 3;
    bar.length = 40;
    bar.spacing = 30;
    bar.lineWidth = 2;
    bar.extra1 = 470;
    bar.extra2 = 60;
    bar.crossing = 1;
    d.layout.crossingParts.push_back(bar);

    d.display(1, "Anzeige", "Gleis 1", {400, 380}, {400, 365});

    Turntable &turntable = d.layout.turntables[1];
    turntable.busLine = 1;
    turntable.address = 40;
    turntable.x = 250;
    turntable.y = 640;
    turntable.extraValue = 48;
    turntable.boxSize = 40;
    turntable.drawParam1 = 0x808080;
    turntable.drawParam2 = 180;
    turntable.drawParam3 = 600;
    // Gets only the layout and the number, so whatever it needs from the turntable must be stored
    // by now.
    AddTurntableButtons(d.layout, 1);

    DiagramText title;
    title.x = 400;
    title.y = 560;
    // Red is the low byte, so 0x800000 is a half-bright blue.
    title.colour = 0x800000;
    title.style = StyleBold | StyleUnderline;
    title.size = 14;
    title.font = "Arial";
    title.text = "Bahnhof Kalvora";
    d.layout.texts.push_back(title);
    d.layout.graphics.push_back({1, 330, 420, 0x808080, 400, 1, 110});

    d.layout.drmFlags[1][50][0] = 1;

    // Routes: two entries into the station, an exit over the crossing, a shunting move
    // and a round trip that calls the first.
    Route &r1 = d.layout.routes[1];
    r1.name = "Einfahrt Gleis 1";
    r1.time = 2500;
    Route &r2 = d.layout.routes[2];
    r2.name = "Einfahrt Gleis 2";
    d.layout.routes[3].name = "Ausfahrt Ost";
    d.layout.routes[3].time = 4000;
    d.layout.routes[4].name = "Rangieren Abstellgleis";
    d.layout.routes[4].shuntingFlag = 1;
    d.layout.routes[5].name = "Rundfahrt";

    d.trigger(A, 1, KindPushButton, 1, 2, 1);
    d.trigger(A, 2, KindBlock, 3, 2, 2);
    d.trigger(A, 5, KindSxBit, 33, 1, 3).bit = 3;
    // Completes the trigger just added: the returned reference was used for bit, so the bus line
    // goes through back(). Another trigger(A, ...) in between would receive the bus line instead.
    d.layout.activationTriggers.back().busLine = 1;
    d.trigger(A, 5, KindLoco, 0, 0, 4).text = "V200";
    d.trigger(B, 2, KindBlock, 2, 1, 1);
    d.trigger(B, 3, KindLevelCrossing, 1, 2, 16);

    // Elements are kept in call order. Route 1 lists the entry block, W1, the station track, then
    // the signal and the LED.
    d.element(A, 1, KindBlock, 3);
    d.element(A, 1, KindTurnout, 1, "0");
    d.element(A, 1, KindBlock, 1);
    d.element(A, 1, KindSignal, 4, "1");
    d.element(A, 1, KindLed, 1, "1");
    d.element(A, 2, KindBlock, 3);
    // Route 2 shares block 3 and signal E with route 1; W1 at 1 instead of 0 goes with track 2
    // instead of track 1.
    d.element(A, 2, KindTurnout, 1, "1");
    d.element(A, 2, KindBlock, 2);
    // For a pause the number is its length, not the number of an object.
    d.element(A, 2, KindPause, 1000);
    d.element(A, 2, KindSignal, 4, "1"); // E has two aspects: Hp1 is its proceed
    d.element(A, 3, KindBlock, 1);
    d.element(A, 3, KindTurnout, 2, "0");
    d.element(A, 3, KindBlock, 4);
    d.element(A, 3, KindLevelCrossing, 1, "0");
    d.element(A, 3, KindSignal, 1, "1");
    d.element(A, 4, KindBlock, 8);
    d.element(A, 4, KindTurnout, 3, "1");
    d.element(A, 4, KindBlock, 12);
    // Sh is a one-bit signal that cannot show Sh1; the shunting move keeps it at stop (Hp0), as
    // the desk showed it for Sh1.
    d.element(A, 4, KindSignal, 7, "0");
    d.element(A, 4, KindPushButton, 2, "1");
    d.element(A, 5, KindOtherRoute, 1, "1");
    // What the state string holds depends on the kind: here the text to show, for the sound below
    // a file name.
    d.element(A, 5, KindTextDisplay, 1, "Rundfahrt");
    d.element(A, 5, KindSound, 0, "Pfiff.wav");
    d.element(A, 5, KindSxBit, 33, "3%1%1");
    d.element(A, 5, KindTurntable, 1, "05");
    // Each deactivation entry reverses the state that its route's activation gave the same object.
    // Blocks and turnouts have no entry here.
    d.element(B, 1, KindSignal, 4, "0");
    d.element(B, 1, KindLed, 1, "0");
    d.element(B, 2, KindSignal, 4, "0");
    d.element(B, 3, KindSignal, 1, "0");
    d.element(B, 3, KindLevelCrossing, 1, "1");
    d.element(B, 4, KindPushButton, 2, "0");
    d.element(B, 5, KindOtherRoute, 1, "0");
    return d.layout;
}

} // namespace diagram
