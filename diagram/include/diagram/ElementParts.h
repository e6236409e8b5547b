#pragma once

#include "diagram/Layout.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

// The places of an element in the diagram: its parts in the layout's part list, found by the
// element's first-part position and part count. Turnouts, signals and text displays keep a
// 1-based position (0: no parts), buttons, LEDs and level crossings a 0-based one. A position
// outside the list gives no parts; a count that runs past the list's end is cut there.
namespace diagram {

enum class PartBase { Zero, One };

template <typename Part>
std::span<const Part> partRange(const std::vector<Part> &list, int64_t first, int64_t count, PartBase base)
{
    const int64_t start = base == PartBase::One ? first - 1 : first;
    const int64_t size = int64_t(list.size());
    if (count <= 0 || start < 0 || start >= size)
        return {};
    return {list.data() + start, size_t(std::min(count, size - start))};
}

inline std::span<const TurnoutPart> partsOf(const Layout &layout, const Turnout &t)
{
    return partRange(layout.turnoutParts, t.firstPart, t.partCount, PartBase::One);
}
inline std::span<const SignalPart> partsOf(const Layout &layout, const Signal &s)
{
    return partRange(layout.signalParts, s.firstPart, s.partCount, PartBase::One);
}
inline std::span<const DisplayPart> partsOf(const Layout &layout, const TextDisplay &d)
{
    return partRange(layout.displayParts, d.firstPart, d.partCount, PartBase::One);
}
inline std::span<const ButtonPart> partsOf(const Layout &layout, const PushButton &b)
{
    return partRange(layout.buttonParts, b.firstPart, b.partCount, PartBase::Zero);
}
inline std::span<const LedPart> partsOf(const Layout &layout, const Led &l)
{
    return partRange(layout.ledParts, l.firstPart, l.partCount, PartBase::Zero);
}
inline std::span<const CrossingPart> partsOf(const Layout &layout, const LevelCrossing &c)
{
    return partRange(layout.crossingParts, c.firstPart, c.partCount, PartBase::Zero);
}

} // namespace diagram
