/*
 * Builds a synthetic Layout and a bus that answers from a formula, so a drawing benchmark gets the
 * same input on every run. One loop over the block numbers gives each block a turnout and a signal
 * and, up to LastPlainButton, a push button and an LED; two further loops add the displays and
 * graphics. The objects hold a first index and a count into the layout's shared part vectors, so
 * each index must be taken before its parts are appended.
 */
#pragma once

// A track diagram of the largest size, for the drawing benchmarks of the desk and the
// editors: 800 blocks with labels, 800 turnouts, 800 signals, 511 push buttons, 511 LEDs,
// 127 text displays and 100 free graphics, every object in its own field of a 40 x 20 grid.
#include "kvtest/HeldFields.h"
#include "diagram/DiagramState.h"
#include "diagram/Layout.h"

#include <memory>
#include <string>

namespace diagram::bench {

// Every object sits in its own 160 x 256 pixel field of a 40 x 20 grid.
inline std::unique_ptr<Layout> fullLayout(int width, int height)
{
    auto l = std::make_unique<Layout>();
    const int fieldW = width / 40, fieldH = height / 20;
    for (int n = 1; n <= BlockCount; ++n) {
        const int fx = ((n - 1) % 40) * fieldW, fy = ((n - 1) / 40) * fieldH;
        // Rounds the field's corner down to a multiple of 5, then steps inside it: at 6400 x 5120
        // block 42 has its corner at (160, 256) and gets x = 170, y = 315.
        const int x = fx / 5 * 5 + 10, y = fy / 5 * 5 + 60;
        Block &b = l->blocks[size_t(n)];
        b.busLine = int8_t(1 + n % 8);
        b.address = int8_t(n % 100 + 1);
        b.bit = int8_t(n % 8 + 1);
        // Every third block has an empty name; n % 100 keeps the others within the three
        // characters of a block short name, so block 199 is "B99".
        b.shortName = n % 3 ? "B" + std::to_string(n % 100) : "";
        // Every fourth block starts in state 2, one of the states reserveBlock takes; the others
        // start free.
        kvtest::held(b.state) = int8_t(n % 4 == 0 ? 2 : 0);
        b.firstSegment = int32_t(l->segments.size());
        b.segmentCount = 2;
        l->segments.push_back({int16_t(x), int16_t(y), int16_t(x + 80), int16_t(y)});
        l->segments.push_back({int16_t(x + 80), int16_t(y), int16_t(x + 130), int16_t(y + 50)});
        b.firstCell = int32_t(l->cells.size());
        b.cellCount = 2;
        l->cells.push_back({3, int16_t(n), int16_t(x + 40), int16_t(y + 5)});
        l->cells.push_back({1, int16_t(n), int16_t(x + 40), int16_t(y + 40)});
        b.firstLabel = int32_t(l->labels.size());
        b.labelCount = 1;
        l->labels.push_back({1, int16_t(x + 60), int16_t(y - 10), 0, int16_t(n)});

        Turnout &t = l->turnouts[size_t(n)];
        t.busLine = 1;
        t.address = int16_t(n % 100 + 1);
        t.bit = int8_t(n % 8 + 1);
        t.name = "W" + std::to_string(n);
        // One more than the index of the part pushed below, as for signals and displays; blocks,
        // buttons and LEDs store the index itself.
        t.firstPart = int32_t(l->turnoutParts.size()) + 1;
        t.partCount = 1;
        l->turnoutParts.push_back({1, int16_t(x + 81), int16_t(y + 1), int16_t(x + 76), int16_t(y + 20), 0,
                                   int16_t(n), int16_t(n), 0});

        Signal &s = l->signals[size_t(n)];
        s.busLine = 2;
        s.address = int8_t(n % 100 + 1);
        s.bit = int8_t(n % 7 + 1);
        s.type = int8_t(1 + n % 4);
        s.name = "S" + std::to_string(n);
        s.firstPart = int32_t(l->signalParts.size()) + 1;
        s.partCount = 1;
        l->signalParts.push_back({int16_t(x + 20), int16_t(y + 10), int16_t(x + 30), int16_t(y + 30), 1, 0, 0,
                                  int16_t(n)});

        // Fields past LastPlainButton get neither button nor LED.
        if (n <= LastPlainButton) {
            PushButton &button = l->buttons[size_t(n)];
            button.busLine = 3;
            button.address = int16_t(n % 100 + 1);
            button.bit = int8_t(n % 8 + 1);
            button.name = "T" + std::to_string(n);
            button.firstPart = int32_t(l->buttonParts.size());
            button.partCount = 1;
            l->buttonParts.push_back({x + 20, y + 120, x + 10, y + 140, 0xC0C0C0, 0x00FF00, int16_t(n)});

            Led &led = l->leds[size_t(n)];
            led.busLine = 4;
            led.address = int16_t(n % 100 + 1);
            led.bit = int16_t(n % 8 + 1);
            led.name = "L" + std::to_string(n);
            led.firstPart = int32_t(l->ledParts.size());
            led.partCount = 1;
            LedPart part;
            part.x = int16_t(x + 60);
            part.y = int16_t(y + 120);
            part.labelDx = int16_t(x + 70);
            part.labelDy = int16_t(y + 115);
            part.onColour = 0x0000FF;
            part.offColour = 0x404040;
            part.led = int16_t(n);
            l->ledParts.push_back(part);
        }
    }
    for (int n = 1; n < TextDisplayEntries; ++n) {
        TextDisplay &d = l->displays[size_t(n)];
        d.text1 = "Anzeige " + std::to_string(n);
        d.text2 = "Gleis " + std::to_string(n);
        d.firstPart = int32_t(l->displayParts.size()) + 1;
        d.partCount = 1;
        DisplayPart part;
        part.display = uint8_t(n);
        // Displays are not rounded to 5: at full size number 127 falls in column 6, row 3, at x =
        // 980, y = 968.
        part.x = int16_t(((n - 1) % 40) * fieldW + 20);
        part.y = int16_t(((n - 1) / 40) * fieldH + 200);
        part.width = 120;
        part.height = 20;
        part.textX = part.x;
        part.textY = int16_t(part.y - 15);
        part.boxColour = 0x202020;
        part.textColour = 0x00FFFF;
        l->displayParts.push_back(part);
    }
    // These positions ignore width and height: x runs from 100 to 6040 at y = 4900, which fits the
    // 6400 x 5120 surface.
    for (int k = 0; k < 100; ++k)
        l->graphics.push_back({int8_t(k % 2 ? 1 : 30), int16_t(100 + k * 60), int16_t(4900), 0x808080, 40, 2, 30});
    return l;
}

// Every third address byte has its low bits set, so some blocks are occupied, some
// turnouts diverging and some signals at go.
class PatternBus final : public BusValues {
public:
    int busValue(int line, int address) const override { return (line + address) % 3 == 0 ? 0x55 : 0; }
};

} // namespace diagram::bench
