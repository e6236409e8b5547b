#pragma once

#include "diagram/Layout.h"
#include "diagram/SignalBits.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Which objects sit on which bus bit. Every (bus line, SX address, bit) has a cell with the
// list of objects bound to it, in registration order: the first entry registered stays first,
// later single additions follow it.
namespace buslink {

enum AddressKindValue : int16_t {
    KindBlock = 1,
    KindTurnout = 4,
    KindTurnoutFeedback = 6,
    KindSignal = 7,
    KindPushButton = 9,
    KindMultiButton = 10,
    KindLed = 12,
    KindThrottleLoco = 20,
    KindThrottleFunction = 21,
    KindStationPower = 22,
    KindTurntable = 23,
    KindMonitorRow = 29,
    KindDetectorFirst = 31,
    KindDetectorSecond = 32,
    KindDelayedInput = 33,
    KindLevelCrossing = 35,
    KindLocoEntry = 37,
};

struct AddressAssignment {
    int16_t kind = 0;
    int16_t number = 0;
    uint8_t line = 0;
    int16_t address = 0;
    uint8_t bit = 0;        // 0..7
    uint8_t decoupler = 0;  // bit-7 entry of a throttle's loco with an electric coupling
    bool operator==(const AddressAssignment &) const = default;
};

// One row of the address-usage list: six columns, joined by a line feed for the list gadget.
struct AddressUsageRow {
    std::string line, address, bit, object, number, name;
    bool empty() const { return line.empty() && object.empty(); }
    std::string joined() const;
};

class AddressIndex {
public:
    static constexpr int Lines = 9;
    static constexpr int Addresses = 129;   // 0..128
    static constexpr int Bits = 8;

    using Cell = std::vector<AddressAssignment>;
    static const Cell &emptyCell();

    // The entries of one bit; an empty cell for anything out of range.
    const Cell &cell(int line, int address, int bit) const;
    int count(int line, int address, int bit) const { return int(cell(line, address, bit).size()); }
    // Whether a bit of the byte is an input the layout reports (a block's detector, a
    // turnout's feedback, an occupancy detector, a delayed input): the bus's own devices
    // write such a byte, the desk only reads it.
    bool holdsInput(int line, int address) const;

    // Registers one entry. Rejected (false) when kind is not 29 and address < 1 or bit < 1,
    // and for any line, address or bit outside the table.
    bool AddAddressAssignment(int kind, int number, int line, int address, int bit);
    // Registers an element's bus bit 0..7 (file bit - 1) the way the diagram reader does, so
    // that bit 0 counts too; rejected for address < 1 and outside the table.
    bool AddElementAssignment(int kind, int number, int line, int address, int bit);
    // Removes the first entry of the cell with this kind and number; false when none matched.
    bool RemoveAddressAssignment(int kind, int number, int line, int address, int bit);

    // Empties every cell (the diagram reader does this before a layout is read).
    void clear();
    // Builds the cells from the layout's source list and empties it. Entries of one bit keep
    // the order in which they were collected. Sources outside the table are dropped. The
    // signals' links to their blocks and turnouts are taken from the layout anew
    // (diagram::LayoutLinks) at the same time.
    void RebuildAddressIndex(diagram::Layout &layout);
    // Takes the signals' links anew from a layout whose signals were changed in place.
    void rebuildSignalLinks(const diagram::Layout &layout) { layout.linksChanged(); }
    // Adds a source per bit of every loco address (kind 37, number = position from 0) and the
    // two data addresses of every detector module (kinds 31 and 32), rebuilds, then fills the
    // button groups.
    void RebuildLocoAddressIndex(diagram::Layout &layout, const std::vector<int> &locoAddresses);

    // The buttons of group 1..511 in ascending order (empty for group 0 or a group without members).
    const std::vector<int> &buttonGroup(int group) const;

    // A throttle takes a loco address on line 0: the cells of its eight bits (and of
    // address + 1 for a function byte) hold only the throttle's entries until it is released;
    // the entries they held are kept aside and come back on release.
    void bindThrottle(int throttle, int line, int address, bool electricCoupling, bool functionByte);
    void releaseThrottle(int throttle);

    // The rows of the address-usage list for one line 0..8, or 10 for all lines.
    struct UsageTexts {
        std::function<std::string(int)> uiText;
        // The text of a throttle window's loco field; nullopt when the gadget does not exist.
        std::function<std::optional<std::string>(int)> throttleLoco;
    };
    std::vector<AddressUsageRow> FillAddressUsageList(int line, const diagram::Layout &layout,
                                                      const UsageTexts &texts) const;

private:
    Cell *cellPtr(int line, int address, int bit);
    void appendAtEnd(const AddressAssignment &entry);

    std::vector<Cell> m_cells = std::vector<Cell>(size_t(Lines) * Addresses * Bits);
    std::array<std::vector<int>, 512> m_groups{};

    struct ThrottleBinding {
        int throttle = 0;
        int line = 0;
        int address = 0;
        bool functionByte = false;
        std::array<Cell, Bits> saved{};
        std::array<Cell, Bits> savedFunction{};
    };
    std::vector<ThrottleBinding> m_throttles;
};

} // namespace buslink
