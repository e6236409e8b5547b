/*
 * Turns mouse positions on the drawn image into addresses, bits or slot rows, and turns the
 * station image into what has to be drawn. The hit tests depend on nothing but the geometry. The
 * model remembers the values it last handed out, so its results depend on earlier calls: a change
 * is reported relative to the previous call, and reset() forgets that memory.
 */
#include "buswatch/BusDisplay.h"

namespace buswatch {

std::optional<GridHit> gridHitTest(const GridGeometry &g, int x, int y)
{
    const int rowStart = g.large ? 20 : 18, rowHeight = g.large ? 12 : 10;
    const int colStart = g.large ? 64 : 63, colWidth = g.large ? 63 : 54, bitWidth = g.large ? 7 : 5;
    if (x < colStart || y < rowStart || x >= g.slotTableX())
        return std::nullopt;
    // Rows repeat every kRowPitch pixels; the remainder rejects the gap below a row's digits.
    const int fromTop = (y - rowStart) / GridGeometry::kRowPitch;
    if (fromTop > 15 || (y - rowStart) % GridGeometry::kRowPitch > rowHeight)
        return std::nullopt;
    const int fromLeft = (x - colStart) / g.columnPitch();
    const int inColumn = (x - colStart) % g.columnPitch();
    if (fromLeft > 6 || inColumn >= colWidth)
        return std::nullopt;
    const int k = inColumn / g.digitPitch();
    if (k > 7 || inColumn % g.digitPitch() >= bitWidth)
        return std::nullopt;
    // Addresses fall from top to bottom and from left to right: the top left cell is 6 * 16 + 15 =
    // 111, the bottom right one 0. The leftmost digit (k = 0) is bit 8.
    return GridHit{(6 - fromLeft) * 16 + (15 - fromTop), 8 - k};
}

std::optional<int> slotRowHitTest(const GridGeometry &g, int x, int y)
{
    const int rowStart = g.large ? 20 : 18;
    if (x < g.slotTableX() || x >= g.imageWidth() || y < rowStart)
        return std::nullopt;
    const int fromTop = (y - rowStart) / GridGeometry::kRowPitch;
    if (fromTop > 15)
        return std::nullopt;
    return 15 - fromTop;
}

std::vector<CellUpdate> BusDisplayModel::takeGridChanges(const ImageBytes &image, int64_t now)
{
    std::vector<CellUpdate> out;
    for (int bus = 0; bus < 2; ++bus) {
        for (int a = 0; a < kShownAddresses; ++a) {
            Shown &s = m_shown[size_t(bus)][size_t(a)];
            const uint8_t v = image[size_t(sxOffset(bus, a))];
            // A new value restarts the highlight. Once it runs out, the cell is reported one more
            // time, without red, and redUntil = 0 keeps later calls from repeating that.
            if (v != s.value) {
                s.value = v;
                s.redUntil = now + kGridHighlightMs;
                out.push_back({bus, a, v, true});
            } else if (s.redUntil != 0 && now >= s.redUntil) {
                s.redUntil = 0;
                out.push_back({bus, a, v, false});
            }
        }
    }
    return out;
}

std::vector<SlotRowView> BusDisplayModel::slotRows(const ImageBytes &image, int slots, int64_t now)
{
    std::vector<SlotRowView> out;
    for (int s = 0; s < slots && s < 32; ++s) {
        auto col = [&](int c) { return image[size_t(slotOffset(s, c))]; };
        // The low address byte is split into its upper six address bits and two flag bits, and the
        // speed byte into seven speed bits and the direction in bit 7.
        const std::array<int, 7> values = {col(ColFormat),          col(ColAddressHigh),   col(ColAddressLow) >> 2,
                                           col(ColAddressLow) & 3,  col(ColSpeed) & 0x7F,  col(ColSpeed) >> 7,
                                           (col(ColF9to16) << 8) | col(ColF1to8)};
        SlotRow &row = m_rows[size_t(s)];
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] != row.values[i]) {
                row.values[i] = values[i];
                row.changedAt[i] = now;
            }
        // A changedAt of 0 means no change was seen yet.
        auto fresh = [&](size_t i) { return row.changedAt[i] != 0 && now - row.changedAt[i] < kSlotHighlightMs; };
        SlotRowView v;
        v.slot = s;
        v.format = bitDigits(unsigned(values[0]), 4);
        v.address = bitDigits(unsigned(values[1]), 8) + " " + bitDigits(unsigned(values[2]), 6);
        v.flags = bitDigits(unsigned(values[3]), 2);
        v.speed = bitDigits(unsigned(values[4]), 7);
        v.direction = bitDigits(unsigned(values[5]), 1);
        v.functions = bitDigits(unsigned(values[6]), 16);
        v.flagsFresh = fresh(3);
        v.speedFresh = fresh(4);
        v.directionFresh = fresh(5);
        v.functionsFresh = fresh(6);
        out.push_back(std::move(v));
    }
    return out;
}

void BusDisplayModel::reset()
{
    m_shown = {};
    m_rows = {};
}

} // namespace buswatch
