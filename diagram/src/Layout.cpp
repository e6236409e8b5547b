#include "diagram/Layout.h"

#include "diagram/ElementParts.h"

#include <algorithm>

namespace diagram {

int SignalUsesTwoBits(int type)
{
    return (type == 3 || type == 4 || type == 6) ? 1 : 0;
}

std::span<const DisplayPart> displayPlaces(const Layout &layout, int display)
{
    if (display < 1 || display >= TextDisplayEntries || size_t(display) >= layout.displays.size())
        return {};
    return partsOf(layout, layout.displays[size_t(display)]);
}

Layout::Layout()
{
    clearDiagram();
}

namespace {
// A table of empty entries: the old entries are dropped and new ones made in place, rather than
// each one assigned a copy of an empty entry, member by member.
template <typename T>
void refill(std::vector<T> &table, size_t entries)
{
    table.clear();
    table.resize(entries);
}
} // namespace

void Layout::clearDiagram()
{
    refill(blocks, BlockCount + 1);
    refill(turnouts, TurnoutCount + 1);
    refill(signals, SignalCount + 1);
    refill(buttons, ButtonEntries);
    refill(leds, LedEntries);
    refill(crossings, LevelCrossingEntries);
    refill(displays, TextDisplayEntries);
    refill(turntables, TurntableEntries);
    refill(routes, RouteEntries);

    segments.clear();
    cells.clear();
    labels.clear();
    turnoutParts.clear();
    signalParts.clear();
    buttonParts.clear();
    ledParts.clear();
    crossingParts.clear();
    displayParts.clear();
    buttonLinks.clear();
    ledLinks.clear();
    signalLinks.clear();
    texts.clear();
    graphics.clear();
    activationElements.clear();
    deactivationElements.clear();
    checkEntries.clear();
    routeSteps.clear();
    activationTriggers.clear();
    deactivationTriggers.clear();
    addressSources.clear();

    drmFlags = {};
    drmFlags2 = {};
    diagramLoaded = 0;
    crossingsPresent = 0;
    linksChanged();
}

void AddTurntableButtons(Layout &layout, int turntable)
{
    if (turntable < 1 || turntable >= TurntableEntries)
        return;
    const Turntable &t = layout.turntables[turntable];
    static constexpr int dx[5] = {-20, 0, 20, 20, 20};
    static constexpr int dy[5] = {10, 10, 10, -20, -5};
    for (int k = 0; k < 5; ++k) {
        const int n = turntableButton(turntable, k);
        ButtonPart part;
        // Widened so that a turntable at the edge of the int32 range cannot overflow.
        part.x = static_cast<int32_t>(static_cast<int64_t>(t.x) + dx[k]);
        part.y = static_cast<int32_t>(static_cast<int64_t>(t.y) + dy[k]);
        part.offColour = 0xC0C0C0;
        part.onColour = 0xC0C0C0;
        part.button = static_cast<int16_t>(n);
        PushButton &b = layout.buttons[n];
        b.firstPart = static_cast<int32_t>(layout.buttonParts.size());
        b.partCount = 1;
        b.turntableNumber = static_cast<int8_t>(turntable);
        layout.buttonParts.push_back(part);
    }
}

ButtonSquare buttonSquare(int button, const ButtonPart &part, int buttonSize)
{
    ButtonSquare s{part.x, part.y, buttonSize / 2, buttonSize};
    // A turntable's position buttons stand 4 pixels below their parts, its query and go
    // buttons 1 pixel above them instead, clear of the captions; "+", "-" and the turn by
    // 180 degrees, one above the other, never cover each other.
    if (button >= FirstTurntableButton && button < FirstTurntableButton + 5 * (TurntableEntries - 1)) {
        const int i = (button - FirstTurntableButton) % 5;
        s.y += (i == 0 || i == 1) ? -1 : 4;
        s.size = std::min(buttonSize, TurntableButtonMaxSize);
        s.half = s.size / 2;
    }
    return s;
}

} // namespace diagram
