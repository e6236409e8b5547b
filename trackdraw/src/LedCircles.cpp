/*
 * Keeps the circles of the LEDs sorted by LED number, so that an LED needs just a first index and
 * a count to find its circles. Adding or removing a circle rebuilds this index, which can shift
 * list positions held elsewhere. The rest answers lookups, for example which circle or label lies
 * under a click.
 */
#include "trackdraw/LedCircles.h"

#include <algorithm>

namespace trackdraw {

using diagram::LedPart;

void RebuildLedIndex(diagram::Layout &layout)
{
    if (layout.ledParts.empty())
        return;
    // Stable, so the circles of an LED keep their order and with it their ordinals.
    std::stable_sort(layout.ledParts.begin(), layout.ledParts.end(),
                     [](const LedPart &a, const LedPart &b) { return a.led < b.led; });
    for (int n = 1; n <= kLastLed; ++n) {
        layout.leds[size_t(n)].firstPart = 0;
        layout.leds[size_t(n)].partCount = 0;
    }
    for (size_t i = 0; i < layout.ledParts.size(); ++i) {
        const int n = layout.ledParts[i].led;
        if (n < 1 || n > kLastLed)
            continue;
        diagram::Led &led = layout.leds[size_t(n)];
        // Circles of LEDs 2, 2 and 5 give LED 2 first index 0 with count 2 and LED 5 first index 2
        // with count 1.
        if (++led.partCount == 1)
            led.firstPart = int32_t(i);
    }
}

bool ledHasCircles(const diagram::Layout &layout, int n)
{
    return n >= 1 && n <= kLastLed && layout.leds[size_t(n)].partCount > 0;
}

int ledCircleIndex(const diagram::Layout &layout, int n, int ordinal)
{
    if (!ledHasCircles(layout, n))
        return -1;
    const diagram::Led &led = layout.leds[size_t(n)];
    if (ordinal < 1 || ordinal > led.partCount)
        return -1;
    // Ordinals start at 1: first index 4 and ordinal 2 give 5. The LED number is compared as well,
    // so an outdated index gives -1.
    const int64_t index = int64_t(led.firstPart) + ordinal - 1;
    if (index < 0 || index >= int64_t(layout.ledParts.size()) || layout.ledParts[size_t(index)].led != n)
        return -1;
    return int(index);
}

int ledAtCell(const diagram::HitGrid &grid, int x, int y, int &ordinal)
{
    const int cx = x / diagram::HitCellPixels, cy = y / diagram::HitCellPixels;
    // Negative coordinates are tested by themselves, because the division rounds towards zero and
    // can turn -1 into cell 0.
    if (x < 0 || y < 0 || grid.kind(cx, cy) != diagram::HitLed)
        return 0;
    const int n = grid.slot(cx, cy, 0);
    if (n < 1 || n > kLastLed)
        return 0;
    ordinal = grid.slot(cx, cy, 3);
    return n;
}

bool ledLabelShown(const LedPart &circle)
{
    return circle.labelDx >= 1 && circle.labelDy >= 1;
}

std::string ledLabelText(const diagram::Layout &layout, int n)
{
    if (n < 1 || n > kLastLed)
        return {};
    const std::string &name = layout.leds[size_t(n)].name;
    return name.empty() ? std::to_string(n) : name;
}

int ledLabelAt(const diagram::Layout &layout, int px, int py, const std::function<int(const std::string &)> &width)
{
    for (size_t i = 0; i < layout.ledParts.size(); ++i) {
        const LedPart &p = layout.ledParts[i];
        // A label that is not drawn cannot be clicked.
        if (!ledLabelShown(p) || p.led < 1 || p.led > kLastLed)
            continue;
        const int w = width ? width(ledLabelText(layout, p.led)) : 0;
        // With labelDx 100 and w 20 the clickable px run from 95 to 116; py runs from labelDy + 2
        // to labelDy + 8.
        if (p.labelDx >= px - w + 4 && p.labelDx <= px + 5 && p.labelDy >= py - 8 && p.labelDy <= py - 2)
            return int(i);
    }
    return -1;
}

int addLedCircle(diagram::Layout &layout, int n, int x, int y, int32_t offColour, int32_t onColour)
{
    LedPart p;
    p.x = int16_t(x);
    p.y = int16_t(y);
    p.labelDx = kNoLedLabel;
    p.labelDy = kNoLedLabel;
    p.offColour = offColour;
    p.onColour = onColour;
    p.led = int16_t(n);
    layout.ledParts.push_back(p);
    RebuildLedIndex(layout);
    // The new circle is the last of its LED's run.
    const diagram::Led &led = layout.leds[size_t(n)];
    return led.firstPart + led.partCount - 1;
}

void removeLedCircle(diagram::Layout &layout, int index)
{
    if (index < 0 || index >= int(layout.ledParts.size()))
        return;
    const int n = layout.ledParts[size_t(index)].led;
    layout.ledParts.erase(layout.ledParts.begin() + index);
    // RebuildLedIndex returns early on an empty list, so the count is zeroed here; otherwise
    // removing the last circle of all would leave its LED with a count of 1.
    if (n >= 1 && n <= kLastLed)
        layout.leds[size_t(n)].partCount = 0;
    RebuildLedIndex(layout);
}

void moveLedCircle(LedPart &circle, int x, int y)
{
    if (ledLabelShown(circle)) {
        // Uses the old centre, so it must run before x and y are set: moving from 50 to 60 shifts
        // a label at 70 to 80.
        circle.labelDx = int16_t(circle.labelDx + x - circle.x);
        circle.labelDy = int16_t(circle.labelDy + y - circle.y);
    }
    circle.x = int16_t(x);
    circle.y = int16_t(y);
}

} // namespace trackdraw
