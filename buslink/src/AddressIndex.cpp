/*
 * Maps every line, address and bit of the bus to an ordered list of the layout objects registered
 * there, the cell. A rebuild fills the table from the layout's address sources, after which single
 * entries can be added or removed. Binding a throttle moves the cells of its loco address aside
 * and puts throttle entries in their place until the release moves them back. Evaluation reads
 * cells by position, and the usage list walks the same cells to produce display rows. Order inside
 * a cell matters, because the first entry stands for the cell where detector rows look up their
 * block.
 */
#include "buslink/AddressIndex.h"

#include "common/Val.h"

#include "common/Cp1252.h"

#include <algorithm>
#include <cstdio>

namespace buslink {

namespace {

// Bits count from 0 here. Both cell lookups rely on this check, since the flat array index they
// compute has no bounds test of its own.
bool inTable(int line, int address, int bit)
{
    return line >= 0 && line < AddressIndex::Lines && address >= 0 && address < AddressIndex::Addresses && bit >= 0
        && bit < AddressIndex::Bits;
}

using common::zeroPadded;

// Shifts only a to z, independent of the locale, so bytes above ASCII such as umlauts pass through
// unchanged.
std::string asciiUpper(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return text;
}

} // namespace

std::string AddressUsageRow::joined() const
{
    return line + '\n' + address + '\n' + bit + '\n' + object + '\n' + number + '\n' + name;
}

// One shared empty list lets cell() return a reference even for a position outside the table, so
// readers can loop over the result without a check.
const AddressIndex::Cell &AddressIndex::emptyCell()
{
    static const Cell empty;
    return empty;
}

AddressIndex::Cell *AddressIndex::cellPtr(int line, int address, int bit)
{
    if (!inTable(line, address, bit))
        return nullptr;
    return &m_cells[(size_t(line) * Addresses + size_t(address)) * Bits + size_t(bit)];
}

const AddressIndex::Cell &AddressIndex::cell(int line, int address, int bit) const
{
    if (!inTable(line, address, bit))
        return emptyCell();
    return m_cells[(size_t(line) * Addresses + size_t(address)) * Bits + size_t(bit)];
}

// Looks at the cells as they stand, so entries that a bound throttle has set aside do not count.
bool AddressIndex::holdsInput(int line, int address) const
{
    for (int bit = 0; bit < Bits; ++bit)
        for (const AddressAssignment &e : cell(line, address, bit))
            switch (e.kind) {
            case KindBlock:
            case KindTurnoutFeedback:
            case KindDetectorFirst:
            case KindDetectorSecond:
            case KindDelayedInput:
                return true;
            default:
                break;
            }
    return false;
}

// Used by the rebuild, where source order must survive; the public add methods insert behind the
// first entry instead. Entries outside the table are dropped silently.
void AddressIndex::appendAtEnd(const AddressAssignment &entry)
{
    if (Cell *c = cellPtr(entry.line, entry.address, entry.bit))
        c->push_back(entry);
}

bool AddressIndex::AddAddressAssignment(int kind, int number, int line, int address, int bit)
{
    // Only monitor rows may sit on address 0. This entrance also refuses bit 0 for the other
    // kinds, which AddElementAssignment accepts.
    if (kind != KindMonitorRow && (address < 1 || bit < 1))
        return false;
    return AddElementAssignment(kind, number, line, address, bit);
}

bool AddressIndex::AddElementAssignment(int kind, int number, int line, int address, int bit)
{
    if (kind != KindMonitorRow && address < 1)
        return false;
    Cell *c = cellPtr(line, address, bit);
    if (!c)
        return false;
    // Line, address and bit have passed the table check by now; kind and number are stored without
    // one. Adding A, B and C to an empty cell gives A, C, B. Duplicates are kept, so an entry
    // added twice has to be removed twice.
    AddressAssignment entry{int16_t(kind), int16_t(number), uint8_t(line), int16_t(address), uint8_t(bit), 0};
    // A new entry goes directly after the cell's first one, so the first registered stays first.
    if (c->empty())
        c->push_back(entry);
    else
        c->insert(c->begin() + 1, entry);
    return true;
}

bool AddressIndex::RemoveAddressAssignment(int kind, int number, int line, int address, int bit)
{
    if (kind != KindMonitorRow && address < 1)
        return false;
    Cell *c = cellPtr(line, address, bit);
    if (!c)
        return false;
    // Takes out one match only. If it was the cell's first entry, the next one moves up and
    // becomes the entry that stands for the cell.
    auto it = std::find_if(c->begin(), c->end(),
                           [&](const AddressAssignment &e) { return e.kind == kind && e.number == number; });
    if (it == c->end())
        return false;
    c->erase(it);
    return true;
}

void AddressIndex::clear()
{
    for (auto &c : m_cells)
        c.clear();
    for (auto &g : m_groups)
        g.clear();
    // The bindings hold the cells they displaced, so those go too, and a later releaseThrottle
    // finds nothing to put back.
    m_throttles.clear();
}

void AddressIndex::RebuildAddressIndex(diagram::Layout &layout)
{
    // Old entries are dropped first: the index always reflects exactly the sources given.
    for (auto &c : m_cells)
        c.clear();
    // Saved cells belong to the old table; restoring them after the rebuild would overwrite new
    // entries. A throttle that is still in use has to be bound again.
    m_throttles.clear();
    for (int line = 0; line < Lines; ++line) {
        std::vector<AddressAssignment> work;
        for (const auto &s : layout.addressSources) {
            if (s.line != line || !inTable(line, s.address, s.bit))
                continue;
            work.push_back({s.kind, s.number, uint8_t(line), s.address, uint8_t(s.bit), 0});
        }
        // Stability is what counts: two sources on the same address and bit keep their order in
        // the layout's list, and the earlier one becomes the cell's first entry.
        std::stable_sort(work.begin(), work.end(), [](const AddressAssignment &a, const AddressAssignment &b) {
            return a.address != b.address ? a.address < b.address : a.bit < b.bit;
        });
        for (const auto &e : work)
            appendAtEnd(e);
    }
    // The sources are used up here. Another rebuild without refilling the list would leave the
    // index empty.
    layout.addressSources.clear();
    layout.linksChanged();
}

void AddressIndex::RebuildLocoAddressIndex(diagram::Layout &layout, const std::vector<int> &locoAddresses)
{
    for (size_t i = 0; i < locoAddresses.size(); ++i)
        for (int bit = 0; bit < Bits; ++bit)
            layout.addressSources.push_back(
                {int16_t(locoAddresses[i]), int16_t(bit), KindLocoEntry, int16_t(i), uint8_t(0)});
    // Detector modules: the two addresses after a marked base address. Line 8 is not scanned.
    for (int line = 0; line <= 7; ++line)
        for (int address = 0; address <= 111; ++address) {
            // A mark on address 20 puts first-detector entries on address 21 and second-detector
            // entries on 22, for every bit.
            if (!layout.drmFlags[size_t(line)][size_t(address)][0])
                continue;
            for (int bit = 0; bit < Bits; ++bit) {
                layout.addressSources.push_back(
                    {int16_t(address + 1), int16_t(bit), KindDetectorFirst, 0, uint8_t(line)});
                layout.addressSources.push_back(
                    {int16_t(address + 2), int16_t(bit), KindDetectorSecond, 0, uint8_t(line)});
            }
        }
    // Must follow the appending above, because it reads the source list and then empties it.
    RebuildAddressIndex(layout);

    for (auto &g : m_groups)
        g.clear();
    // Button 0 and buttons whose group is outside the table are left out. Each group lists its
    // buttons in ascending order.
    for (int b = 1; b <= diagram::LastPlainButton && b < int(layout.buttons.size()); ++b) {
        int group = layout.buttons[size_t(b)].group;
        if (group >= 1 && group < int(m_groups.size()))
            m_groups[size_t(group)].push_back(b);
    }
}

const std::vector<int> &AddressIndex::buttonGroup(int group) const
{
    static const std::vector<int> none;
    if (group < 1 || group >= int(m_groups.size()))
        return none;
    return m_groups[size_t(group)];
}

void AddressIndex::bindThrottle(int throttle, int line, int address, bool electricCoupling, bool functionByte)
{
    // Checked before the release, so a bad address leaves the throttle's existing binding
    // untouched.
    if (!inTable(line, address, 0))
        return;
    // Without this, binding a throttle again to the same address would save its own entries as the
    // displaced ones, and the original objects would be lost.
    releaseThrottle(throttle);
    ThrottleBinding b;
    b.throttle = throttle;
    b.line = line;
    b.address = address;
    // The function byte is the address after the loco's; if that lies outside the table, the
    // throttle is bound without it.
    b.functionByte = functionByte && inTable(line, address + 1, 0);
    for (int bit = 0; bit < Bits; ++bit) {
        Cell *c = cellPtr(line, address, bit);
        // The whole cell is moved out, so while the throttle is bound the objects on this address
        // get no reaction.
        b.saved[size_t(bit)] = std::move(*c);
        AddressAssignment e{KindThrottleLoco, int16_t(throttle), uint8_t(line), int16_t(address), uint8_t(bit), 0};
        if (bit == 7 && electricCoupling)
            e.decoupler = 1;
        *c = Cell{e};
        if (b.functionByte) {
            Cell *f = cellPtr(line, address + 1, bit);
            b.savedFunction[size_t(bit)] = std::move(*f);
            *f = Cell{{KindThrottleFunction, int16_t(throttle), uint8_t(line), int16_t(address + 1), uint8_t(bit), 0}};
        }
    }
    m_throttles.push_back(std::move(b));
}

void AddressIndex::releaseThrottle(int throttle)
{
    auto it = std::find_if(m_throttles.begin(), m_throttles.end(),
                           [&](const ThrottleBinding &b) { return b.throttle == throttle; });
    if (it == m_throttles.end())
        return;
    // Needs no null check, since bindThrottle tested both addresses. Anything registered on these
    // cells during the binding is overwritten.
    for (int bit = 0; bit < Bits; ++bit) {
        *cellPtr(it->line, it->address, bit) = std::move(it->saved[size_t(bit)]);
        if (it->functionByte)
            *cellPtr(it->line, it->address + 1, bit) = std::move(it->savedFunction[size_t(bit)]);
    }
    // Comes last because the iterator still owns the saved cells during the loop.
    m_throttles.erase(it);
}

std::vector<AddressUsageRow> AddressIndex::FillAddressUsageList(int selectedLine, const diagram::Layout &layout,
                                                                const UsageTexts &texts) const
{
    auto ui = [&](int n) { return texts.uiText ? texts.uiText(n) : std::string(); };
    auto valid = [](int n, size_t size) { return n >= 0 && size_t(n) < size; };

    std::vector<AddressUsageRow> rows;
    // Selection 10 means all lines. Any other value outside the table yields an empty range, and
    // the result then holds blank rows only.
    int firstLine = selectedLine == 10 ? 0 : selectedLine;
    int lastLine = selectedLine == 10 ? Lines - 1 : selectedLine;
    if (firstLine < 0 || lastLine >= Lines)
        firstLine = 1, lastLine = 0;

    for (int line = firstLine; line <= lastLine; ++line) {
        for (int address = 0; address < Addresses; ++address) {
            // Set by entries that stand for the whole address; it ends both the cell's remaining
            // entries and the remaining bits.
            bool addressDone = false;
            for (int bit = 0; bit < Bits && !addressDone; ++bit) {
                for (const AddressAssignment &e : cell(line, address, bit)) {
                    AddressUsageRow row;
                    row.line = std::to_string(line);
                    row.line.resize(std::max<size_t>(7, row.line.size()), ' ');
                    row.address = "    " + zeroPadded(address, 2);
                    row.bit = std::to_string(bit + 1);
                    row.number = "   " + zeroPadded(e.number, 3);
                    switch (e.kind) {
                    case KindBlock:
                        row.object = ui(202);
                        if (valid(e.number, layout.blocks.size()))
                            row.name = layout.blocks[size_t(e.number)].shortName;
                        break;
                    case KindTurnout:
                    case KindTurnoutFeedback:
                        row.object = ui(e.kind == KindTurnout ? 203 : 204);
                        if (valid(e.number, layout.turnouts.size()))
                            row.name = layout.turnouts[size_t(e.number)].name;
                        break;
                    case KindSignal:
                        row.object = ui(205);
                        if (valid(e.number, layout.signals.size()))
                            row.name = layout.signals[size_t(e.number)].name;
                        break;
                    case KindPushButton:
                        row.object = e.number >= diagram::FirstBarrierButton
                            ? ui(225) + std::to_string(e.number - diagram::FirstBarrierButton)
                            : ui(206);
                        if (valid(e.number, layout.buttons.size()))
                            row.name = layout.buttons[size_t(e.number)].name;
                        break;
                    case KindMultiButton:
                        // One row for the whole address; the other bits of the address are skipped.
                        if (valid(e.number, layout.buttons.size())) {
                            const auto &b = layout.buttons[size_t(e.number)];
                            row.line = std::to_string(int(b.busLine));
                            row.line.resize(std::max<size_t>(7, row.line.size()), ' ');
                            row.address = "    " + zeroPadded(b.address, 2);
                            row.bit = asciiUpper(b.onPattern);
                            row.name = b.name;
                        }
                        row.object = ui(207);
                        addressDone = true;
                        break;
                    case KindLed:
                        row.object = ui(208);
                        if (valid(e.number, layout.leds.size()))
                            row.name = layout.leds[size_t(e.number)].name;
                        break;
                    case KindThrottleLoco:
                        // Without a loco for this throttle the object text stays empty and the row
                        // is dropped below, yet the rest of the address is still skipped.
                        if (texts.throttleLoco) {
                            if (auto loco = texts.throttleLoco(e.number))
                                row.object = ui(201) + " " + *loco;
                        }
                        row.bit = "1 - 8";
                        addressDone = true;
                        break;
                    case KindTurntable:
                        row.object = ui(209);
                        row.bit = "1 - 8";
                        addressDone = true;
                        break;
                    case KindDetectorFirst:
                    case KindDetectorSecond: {
                        row.object = " " + ui(e.kind == KindDetectorFirst ? 1218 : 1219);
                        // Undoes the offset from the rebuild: a second-detector entry on address
                        // 22 leads back to base 20. The first entry on the same bit there supplies
                        // the number and, for a block, its short name. A negative base simply
                        // reads as an empty cell.
                        int base = address - (e.kind == KindDetectorFirst ? 1 : 2);
                        const Cell &baseCell = cell(line, base, bit);
                        if (!baseCell.empty()) {
                            const auto &first = baseCell.front();
                            row.name = std::to_string(first.number);
                            if (first.kind == KindBlock && valid(first.number, layout.blocks.size()))
                                row.name += " " + layout.blocks[size_t(first.number)].shortName;
                        }
                        break;
                    }
                    default:
                        break;
                    }
                    // Kinds without a case above have no object text and so never appear, nor does
                    // anything above address 103.
                    if (address <= 103 && !row.object.empty())
                        rows.push_back(std::move(row));
                    if (addressDone)
                        break;
                }
            }
        }
    }
    // One blank row always follows the objects, then more fill up short lists: 5 objects give 5 +
    // 1 + 75 = 81 rows, while 90 give 91.
    size_t objectRows = rows.size();
    rows.emplace_back();
    for (size_t i = objectRows; i < 80; ++i)
        rows.emplace_back();
    return rows;
}

} // namespace buslink
