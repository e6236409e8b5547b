/*
 * Edits level crossings, which consist of barrier bars, up to six block sections and an optional
 * barrier button. Bars lie in one list, and each crossing's firstPart and partCount describe its
 * run in that list, so removing bars has to be followed by RebuildBarrierIndex. A bar is tied to
 * its button's box only by position: extra1 and extra2 hold the box's x and y, and 0, 0 stands for
 * no button. Whatever moves or deletes the box must therefore keep these two in step.
 */
#include "trackdraw/LevelCrossings.h"

#include "trackdraw/ElementBinding.h"
#include "trackdraw/PushButtonParts.h"

#include "buslink/AddressIndex.h"

#include <algorithm>

namespace trackdraw {

using diagram::CrossingPart;
using diagram::Layout;
using diagram::LevelCrossing;

namespace {

// The limit is tested before the step, so 250 still grows to 255 and 255 is refused.
bool longer(int &length)
{
    if (length > 250)
        return false;
    length += 5;
    return true;
}
// 15 still shrinks to 10; 10 is refused.
bool shorter(int &length)
{
    if (length < 15)
        return false;
    length -= 5;
    return true;
}
// Spacing moves by single units and can reach 201.
bool wider(int &distance)
{
    if (distance > 200)
        return false;
    ++distance;
    return true;
}
// Spacing of 5 still drops to 4, where it stops.
bool narrower(int &distance)
{
    if (distance < 5)
        return false;
    --distance;
    return true;
}

// Entry 0 is no crossing; freeLevelCrossing uses 0 to say that none is free.
bool validCrossing(int n) { return n >= 1 && n < diagram::LevelCrossingEntries; }

// The first box of a barrier button standing at (x, y); -1 when none does.
int barrierBoxAt(const Layout &layout, int x, int y)
{
    for (int b = diagram::FirstBarrierButton; b <= diagram::LastBarrierButton; ++b)
        for (size_t i = 0; i < layout.buttonParts.size(); ++i) {
            const diagram::ButtonPart &p = layout.buttonParts[i];
            if (p.button == b && p.x == x && p.y == y)
                return int(i);
        }
    return -1;
}

} // namespace

CrossingPart newBarrierBar()
{
    CrossingPart bar;
    bar.x = 580;
    bar.y = 50;
    bar.spacing = 18;
    bar.length = 50;
    bar.lineWidth = 2;
    bar.orientation = 1;
    return bar;
}

// Applies one key to the bar and returns whether anything changed. For orientation 1, Left and
// Right alter the length and Up and Down the spacing; for the others the roles are swapped. Up
// lengthens a bar of orientation 2 but shortens one of 3 or 4, and Down does the reverse.
bool shapeBar(CrossingPart &bar, BarKey key)
{
    int length = bar.length, distance = bar.spacing;
    const bool across = bar.orientation == 1;
    bool changed = false;
    switch (key) {
    case BarKey::Left: changed = across ? shorter(length) : narrower(distance); break;
    case BarKey::Right: changed = across ? longer(length) : wider(distance); break;
    case BarKey::Up:
        changed = across ? narrower(distance) : bar.orientation == 2 ? longer(length) : shorter(length);
        break;
    case BarKey::Down:
        changed = across ? wider(distance) : bar.orientation == 2 ? shorter(length) : longer(length);
        break;
    case BarKey::Turn:
        // Cycles through 1 to 4: 3 becomes 4, and 4 becomes 1.
        bar.orientation = int8_t(bar.orientation % 4 + 1);
        return true;
    case BarKey::Thicker:
        if (bar.lineWidth >= 11)
            return false;
        ++bar.lineWidth;
        return true;
    case BarKey::Thinner:
        if (bar.lineWidth <= 1)
            return false;
        --bar.lineWidth;
        return true;
    }
    bar.length = length;
    bar.spacing = distance;
    return changed;
}

bool crossingExists(const Layout &layout, int n)
{
    return validCrossing(n) && layout.crossings[size_t(n)].partCount > 0;
}

int freeLevelCrossing(const Layout &layout)
{
    for (int n = 1; n < diagram::LevelCrossingEntries; ++n)
        if (!crossingExists(layout, n))
            return n;
    return 0;
}

// Sorts the bars by crossing and then x, so that each crossing's bars lie together, and recounts
// the runs. Bars of crossings 0, 2, 2 give crossing 2 a firstPart of 1 and a partCount of 2; the
// bar with 0 stays in the list uncounted. Sorting can move bars, so bar indexes held from before
// may no longer fit.
void RebuildBarrierIndex(Layout &layout)
{
    auto &bars = layout.crossingParts;
    std::stable_sort(bars.begin(), bars.end(), [](const CrossingPart &a, const CrossingPart &b) {
        return a.crossing != b.crossing ? a.crossing < b.crossing : a.x < b.x;
    });
    for (LevelCrossing &c : layout.crossings) {
        c.firstPart = 0;
        c.partCount = 0;
    }
    for (size_t i = 0; i < bars.size(); ++i) {
        const int n = bars[i].crossing;
        if (!validCrossing(n))
            continue;
        LevelCrossing &c = layout.crossings[size_t(n)];
        if (c.partCount == 0)
            c.firstPart = int32_t(i);
        ++c.partCount;
    }
}

int firstBarOf(const Layout &layout, int n)
{
    // An empty crossing has firstPart 0, which is also a real index, so the count has to be
    // checked first.
    if (!crossingExists(layout, n))
        return -1;
    const int32_t at = layout.crossings[size_t(n)].firstPart;
    return at >= 0 && size_t(at) < layout.crossingParts.size() ? at : -1;
}

void placeBar(Layout &layout, int bar, const CrossingPart &working, int x, int y, bool withButton)
{
    if (bar < 0 || size_t(bar) >= layout.crossingParts.size())
        return;
    CrossingPart &b = layout.crossingParts[size_t(bar)];
    // The shift is taken before the bar's position is overwritten, because the button's box has to
    // move by the same amount.
    const int dx = x - b.x, dy = y - b.y;
    b.x = x;
    b.y = y;
    b.length = working.length;
    b.spacing = working.spacing;
    b.lineWidth = working.lineWidth;
    b.orientation = working.orientation;
    if (!withButton)
        return;
    const int box = barrierBoxAt(layout, b.extra1, b.extra2);
    if (box < 0)
        return;
    diagram::ButtonPart &p = layout.buttonParts[size_t(box)];
    // Integer division snaps the box to a grid of 5: x 123 shifted by 9 is 132 and lands on 130.
    // The link is then read back from the box, since the bar's own shift would miss the snapping.
    movePushButtonPart(layout, box, (p.x + dx) / 5 * 5, (p.y + dy) / 5 * 5);
    b.extra1 = p.x;
    b.extra2 = p.y;
}

// For an opened crossing its own number counts and the typed one is ignored. A new one needs a
// valid number that has no bars yet; otherwise the outcome is all zeros with section -1 and no
// message.
LevelCrossingOutcome applyLevelCrossingDialog(Layout &layout, int opened, int newBar, const LevelCrossingValues &values)
{
    const std::optional<int> number = opened > 0 ? std::optional<int>(opened) : fieldValue(values.number);
    if (!number || !validCrossing(*number) || (opened == 0 && crossingExists(layout, *number)))
        return {0, 0, -1, 0};
    std::array<int16_t, 6> sections{};
    for (size_t i = 0; i < sections.size(); ++i) {
        // Text that is no number counts as no section, as typed numbers always did.
        const int s = fieldValue(values.sections[i]).value_or(0);
        // The upper limit is tested first because the number then indexes the blocks. A failing
        // section returns its position and number, and as sections are gathered in a local array,
        // the crossing is still unchanged.
        if (s != 0 && (s > diagram::BlockCount || layout.blocks[size_t(s)].segmentCount <= 0))
            return {0, kTextCrossingSectionMissing, int(i), s};
        sections[i] = int16_t(s);
    }
    const int n = *number;
    layout.crossings[size_t(n)].blocks = sections;
    // With a button wanted, the new bar is not attached here.
    if (opened == 0 && !values.withButton)
        attachBar(layout, n, newBar);
    return {n, 0, -1, 0};
}

// Makes the bar the crossing's first and only one. The index entry is set directly instead of
// rebuilt, so the list is not sorted and the caller's bar index stays good.
void attachBar(Layout &layout, int n, int bar)
{
    if (!validCrossing(n) || crossingExists(layout, n) || bar < 0 || size_t(bar) >= layout.crossingParts.size())
        return;
    layout.crossingParts[size_t(bar)].crossing = int16_t(n);
    layout.crossings[size_t(n)].firstPart = bar;
    layout.crossings[size_t(n)].partCount = 1;
}

void deleteLevelCrossing(Layout &layout, buslink::AddressIndex &index, int n)
{
    if (!validCrossing(n))
        return;
    deletePushButton(layout, index, diagram::barrierButton(n));
    // Erasing shifts the bars behind, which makes other crossings' firstPart wrong until the
    // rebuild below.
    std::erase_if(layout.crossingParts, [n](const CrossingPart &b) { return b.crossing == n; });
    layout.crossings[size_t(n)] = LevelCrossing{};
    RebuildBarrierIndex(layout);
}

void deleteBarrierBar(Layout &layout, buslink::AddressIndex &index, int bar)
{
    if (bar < 0 || size_t(bar) >= layout.crossingParts.size())
        return;
    // A copy, because the link to the button's box is still needed after the bar is erased.
    const CrossingPart b = layout.crossingParts[size_t(bar)];
    layout.crossingParts.erase(layout.crossingParts.begin() + bar);
    if (b.extra1 != 0 || b.extra2 != 0)
        if (const int box = barrierBoxAt(layout, b.extra1, b.extra2); box >= 0)
            deletePushButtonPart(layout, index, box);
    RebuildBarrierIndex(layout);
}

int placeBarrierButton(Layout &layout, int n, int x, int y, int32_t offColour, int32_t onColour)
{
    const int bar = firstBarOf(layout, n);
    const int button = diagram::barrierButton(n);
    // A barrier button gets one box at most, and there must be a bar to hold its position.
    if (bar < 0 || PushButtonHasParts(layout, button))
        return -1;
    const int part = appendPushButtonPart(layout, button, x, y, offColour, onColour);
    layout.crossingParts[size_t(bar)].extra1 = x;
    layout.crossingParts[size_t(bar)].extra2 = y;
    return part;
}

void moveBarrierButton(Layout &layout, int n, int x, int y)
{
    const int bar = firstBarOf(layout, n);
    const int part = pushButtonPartIndex(layout, diagram::barrierButton(n), 1);
    if (bar < 0 || part < 0)
        return;
    movePushButtonPart(layout, part, x, y);
    // The position is stored as given, without the snapping that placeBar applies.
    layout.crossingParts[size_t(bar)].extra1 = x;
    layout.crossingParts[size_t(bar)].extra2 = y;
}

void deleteBarrierButton(Layout &layout, buslink::AddressIndex &index, int n)
{
    const int bar = firstBarOf(layout, n);
    if (bar < 0)
        return;
    deletePushButton(layout, index, diagram::barrierButton(n));
    // Back to 0, 0, so that deleteBarrierBar does not look for a box.
    layout.crossingParts[size_t(bar)].extra1 = 0;
    layout.crossingParts[size_t(bar)].extra2 = 0;
}

} // namespace trackdraw
