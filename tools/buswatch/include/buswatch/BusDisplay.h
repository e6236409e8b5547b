#pragma once

#include "buswatch/StationImage.h"
#include "common/Bits.h"

#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

namespace buswatch {

// Where things lie on a bus image, in the normal or the large layout.
struct GridGeometry {
    bool large = false;

    static constexpr int kRowPitch = 18;
    int imageWidth() const { return large ? 1616 : 1016; }
    int imageHeight() const { return large ? 316 : 306; }
    // The top of a row's text; row 0 at the bottom, row 15 at the top.
    int rowTop(int row) const { return (large ? 288 : 286) - kRowPitch * row; }
    // Column 0 (left) holds addresses 96..111, column 6 (right) 0..15.
    static int columnOf(int address) { return (111 - address) / 16; }
    int columnPitch() const { return large ? 100 : 90; }
    int valueX(int address) const { return columnOf(address) * columnPitch() + (large ? 64 : 62); }
    int digitPitch() const { return large ? 8 : 7; }
    // The slot table's left edge; clicks left of it go to the grid.
    int slotTableX() const { return large ? 730 : 660; }
};

struct GridHit {
    int address = 0;
    int bit = 0;   // 1..8
};

// The bit under a click in the grid, or nothing when the click hits between bits or rows.
std::optional<GridHit> gridHitTest(const GridGeometry &g, int x, int y);
// The slot row (0..15 from the bottom) under a double-click in the slot table, or nothing.
std::optional<int> slotRowHitTest(const GridGeometry &g, int x, int y);

// A value as bit digits, the highest bit first: bitDigits(5, 4) = "0101".
using common::bitDigits;

// One grid value to draw.
struct CellUpdate {
    int bus = 0;
    int address = 0;
    uint8_t value = 0;
    bool highlighted = false;   // red while fresh, blue after
};

// The slot table row texts and whether each changing column is fresh.
struct SlotRowView {
    int slot = 0;
    std::string format;    // "Prä", 4 digits
    std::string address;   // "Adresse": high byte, blank, the low byte's address bits
    std::string flags;     // "L", 2 digits
    std::string speed;     // "Fahr", 7 digits
    std::string direction; // "R", 1 digit
    std::string functions; // "Funktionen": F16 first, F1 last
    bool flagsFresh = false;
    bool speedFresh = false;
    bool directionFresh = false;
    bool functionsFresh = false;
};

// What the bus images show: each SX value last drawn with the time until which it stays red,
// and the slot rows with the time of their last change.
class BusDisplayModel {
public:
    static constexpr int64_t kGridHighlightMs = 3000;
    static constexpr int64_t kSlotHighlightMs = 2000;

    // Changed values (red) and values whose highlight ran out (blue), buses 0 and 1.
    std::vector<CellUpdate> takeGridChanges(const ImageBytes &image, int64_t now);
    // The rows of slots 0..slots-1 as they are to be drawn now.
    std::vector<SlotRowView> slotRows(const ImageBytes &image, int slots, int64_t now);
    // Everything back to the start state (all zero, nothing highlighted).
    void reset();

private:
    struct Shown {
        uint8_t value = 0;
        int64_t redUntil = 0;
    };
    struct SlotRow {
        std::array<int, 7> values{};
        std::array<int64_t, 7> changedAt{};
    };
    std::array<std::array<Shown, kShownAddresses>, 2> m_shown{};
    std::array<SlotRow, 32> m_rows{};
};

} // namespace buswatch
