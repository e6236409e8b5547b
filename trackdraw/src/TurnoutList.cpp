/*
 * Turns the turnouts of a layout into rows, sorts them and renders them as text for the list, the
 * print and the walk. The rows are built once from the layout, and sorting and cell building then
 * work on the rows alone, while the walk text reads the layout directly. Words such as motor or
 * coil are fetched by number through the text function the caller passes.
 */
#include "trackdraw/TurnoutList.h"
#include "trackdraw/PartCount.h"

#include "common/Val.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace trackdraw {

namespace {

// Language lines of the list's cells and the walk.
constexpr int kNoAddress = 241;
constexpr int kMotor = 237, kCoil = 238;
constexpr int kInverted = 239, kNormal = 240;
constexpr int kWalkTurnout = 218, kWalkLine = 188, kWalkAddress = 186, kWalkBit = 187;
constexpr int kWalkHint = 724, kClickHint = 163;

std::string lower(const std::string &s)
{
    std::string out = s;
    // std::tolower is undefined for negative values, so each char is made unsigned first. It works
    // byte by byte, so a letter stored in several bytes is not treated as one.
    for (char &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string three(int value)
{
    return common::zeroPadded(value, 3);
}

} // namespace

std::vector<TurnoutListRow> turnoutListRows(const diagram::Layout &layout)
{
    std::vector<TurnoutListRow> rows;
    // Entry 0 is not a turnout, and an entry without parts is an unused number; neither gets a
    // row.
    for (size_t n = 1; n < layout.turnouts.size(); ++n) {
        const diagram::Turnout &t = layout.turnouts[n];
        if (t.partCount < 1)
            continue;
        rows.push_back({int(n), t.name, t.address, t.feedbackAddress, t.bit, t.busLine, t.driveKind, t.inverted,
                        t.coupledTurnout, t.partCount, t.block});
    }
    return rows;
}

// Columns count from 1 in the order of turnoutListCells; those without a case of their own sort by
// number. Descending turns round the main key only: with two rows at address 12, bit 1 still comes
// before bit 3.
void sortTurnoutRows(std::vector<TurnoutListRow> &rows, int column, bool descending)
{
    auto key = [column](const TurnoutListRow &r) {
        switch (column) {
        case 3: return r.line;
        case 4: return r.address;
        case 5: return r.bit;
        case 6: return r.feedback;
        default: return r.number;
        }
    };
    // The ties of a bus-line, address or bit sort, always ascending.
    auto tie = [column](const TurnoutListRow &r) {
        switch (column) {
        case 3: return std::make_tuple(r.address, r.bit);
        case 4: return std::make_tuple(r.bit, r.line);
        case 5: return std::make_tuple(r.address, r.line);
        default: return std::make_tuple(0, 0);
        }
    };
    // Equal rows must compare false both ways, so descending swaps the operands instead of
    // negating the result. Being stable, the sort keeps the earlier order of rows whose names
    // differ only in case.
    std::stable_sort(rows.begin(), rows.end(), [&](const TurnoutListRow &a, const TurnoutListRow &b) {
        if (column == 2) {
            const std::string x = lower(a.name), y = lower(b.name);
            return descending ? y < x : x < y;
        }
        const int x = key(a), y = key(b);
        if (x != y)
            return descending ? y < x : x < y;
        return tie(a) < tie(b);
    });
}

std::vector<std::string> turnoutListCells(const TurnoutListRow &r, const TurnoutText &text)
{
    // Without an address the line cell carries the "no address" text and the address and bit cells
    // stay empty, so the number of cells never changes.
    const bool addressed = r.address > 0;
    return {std::to_string(r.number),
            r.name,
            addressed ? std::to_string(r.line) : text(kNoAddress),
            addressed ? std::to_string(r.address) : std::string(),
            addressed ? std::to_string(r.bit) : std::string(),
            r.feedback > 0 ? std::to_string(r.feedback) : std::string(),
            text(r.drive == 1 ? kMotor : kCoil),
            text(r.inverted == 1 ? kInverted : kNormal),
            std::to_string(r.parts),
            r.coupled > 0 ? std::to_string(r.coupled) : std::string(),
            std::to_string(r.block)};
}

// Address, bit and feedback share one cell: address 12, bit 3 and feedback 45 give "012 / 3 /
// 045". A feedback address is printed only beside an address. Unset cells are empty strings, which
// keeps the columns in place.
std::vector<std::string> turnoutPrintCells(const TurnoutListRow &r, const TurnoutText &text)
{
    std::string address, line;
    if (r.address > 0) {
        address = three(r.address) + " / " + std::to_string(r.bit);
        if (r.feedback > 0)
            address += " / " + three(r.feedback);
        line = std::to_string(r.line);
    }
    return {three(r.number),
            r.name.empty() ? std::string() : " / " + r.name,
            address,
            line,
            text(r.drive == 1 ? kMotor : kCoil),
            text(r.inverted == 1 ? kInverted : kNormal),
            three(r.block),
            r.coupled > 0 ? three(r.coupled) : std::string()};
}

// The number must be a valid index, as it is not checked. Unlike the list cells, line, address and
// bit are written even when the address is 0.
std::string turnoutWalkText(const diagram::Layout &layout, int number, int part, const TurnoutText &text)
{
    const diagram::Turnout &t = layout.turnouts[size_t(number)];
    std::string s = text(kWalkTurnout) + "  " + three(number);
    if (!t.name.empty())
        s += " / " + t.name;
    s += ",  " + text(kWalkLine) + std::to_string(t.busLine) + ",  " + text(kWalkAddress) + three(t.address) + ",  " +
         text(kWalkBit) + std::to_string(t.bit);
    s += ", " + text(t.driveKind == 1 ? kMotor : kCoil);
    s += ", " + text(t.inverted == 1 ? kInverted : kNormal);
    s += partOfCountText(part, t.partCount, text);
    return s + ".  " + text(kWalkHint) + ", " + text(kClickHint);
}

} // namespace trackdraw
