#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace opsdesk {

// The bus monitor's cells: per bus line and SX address the value last shown and the tick
// until which it stays red. The GUI thread owns it.
class BusMonitorCells {
public:
    static constexpr int kLines = 9;
    static constexpr int kShownAddresses = 112;   // 0..111 have a place on the image
    static constexpr int64_t kHighlightMs = 3000;

    struct Point {
        int x = 0, y = 0;
    };
    // Where the label "nnn:" and the eight bit digits of an address stand on the image.
    static Point labelPosition(int address) { return {(address % 5) * 100 + 5, (address / 5) * 14 + 16}; }
    static Point valuePosition(int address) { return {(address % 5) * 100 + 30, (address / 5) * 14 + 16}; }

    // The bit under a point of the image: the eight digits of an address stand 7 pixels
    // apart, each 6 wide, in rows 14 pixels apart and 12 high; address -1 between them.
    struct Hit {
        int address = -1, bit = 0;
    };
    static Hit bitAt(int x, int y)
    {
        const int dx = x - 30, dy = y - 16;
        if (dx < 0 || dy < 0 || dy % 14 > 11 || dx % 100 > 55 || (dx % 100) % 7 > 5)
            return {};
        const int address = dx / 100 + 5 * (dy / 14);
        if (dx / 100 > 4 || address >= kShownAddresses)
            return {};
        return {address, 7 - (dx % 100) / 7};
    }

    int line() const { return m_line; }
    // A new monitor line: its cells take the values shown now, none of them red.
    void showLine(int line, const std::array<uint8_t, kShownAddresses> &values);
    // A changed byte: true when the cell of the shown line takes a new value and turns red
    // until now + 3 s; a byte of another line or the value already shown changes nothing.
    bool change(int line, int address, int value, int64_t now);
    // The cells of the shown line whose red time has passed: they turn blue again.
    std::vector<int> expire(int64_t now);
    int value(int address) const;
    bool highlighted(int address) const;

private:
    struct Cell {
        int16_t value = -1;
        int64_t highlightUntil = 0;   // 0 = not red
    };
    int m_line = 0;
    std::array<std::array<Cell, kShownAddresses>, kLines> m_cells{};
};

} // namespace opsdesk
