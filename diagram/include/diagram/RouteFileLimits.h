#pragma once

#include "diagram/Layout.h"
#include "diagram/TurntableLogic.h"

#include <cstddef>
#include <cstdint>

// What the route file (".FS") can hold: the one table the route file's reader checks
// every number against and that the route editor's dialogs take their limits from, so
// that whatever an editor accepts is read back the same.
namespace diagram::routefile {

struct Range {
    int64_t lo = 0;
    int64_t hi = 0;
    const char *what = "";
    constexpr bool holds(int64_t v) const { return v >= lo && v <= hi; }
};

constexpr Range RouteNumber{1, RouteEntries - 1, "route"};
// Columns 10-12 hold three digits; kinds without a table of their own take any of them.
constexpr Range AnyElementNumber{0, 999, "element"};
constexpr Range SxAddress{0, SxAddresses - 1, "SX address"};
constexpr Range SxBit{1, 8, "bit"};
constexpr Range SxBusLine{0, BusLines - 1, "bus line"};
constexpr Range SxValue{0, 1, "bit value"};
constexpr Range TriggerKey{1, 16, "key"};
constexpr Range TurntablePosition{0, TurntablePositions, "turntable position"};
// A pause is written as seconds with one decimal: whole tenths of a second, as
// milliseconds within int32.
constexpr Range PauseTenths{0, 21474836, "pause"};

constexpr size_t NameMaxChars = 40;      // a route name from column 10
constexpr size_t TextMaxChars = 15;      // a state text from column 14
// A loco trigger's name, "%", two blanks and the key fill the 15 text columns.
constexpr size_t locoTriggerNameMax(int key)
{
    return TextMaxChars - 3 - (key >= 10 ? 2 : 1);
}

// The numbers an element or trigger of each kind may name.
constexpr Range objectRange(uint8_t kind)
{
    switch (kind) {
    case KindBlock: return {1, BlockCount, "block"};
    case KindTurnout: return {1, TurnoutCount, "turnout"};
    case KindSignal: return {1, SignalCount, "signal"};
    case KindPushButton: return {1, ButtonEntries - 1, "push button"};
    case KindLed: return {0, LedEntries - 1, "LED"};
    case KindOtherRoute: return RouteNumber;
    case KindTextDisplay: return {1, TextDisplayEntries - 1, "text display"};
    case KindSxBit: return SxAddress;
    case KindTurntable: return {1, TurntableEntries - 1, "turntable"};
    case KindLevelCrossing: return {1, LevelCrossingEntries - 1, "level crossing"};
    default: return AnyElementNumber;
    }
}

} // namespace diagram::routefile
