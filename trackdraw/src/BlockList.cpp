/*
 * Turns the drawn sections into the rows of the section list, sorts them, and formats them as list
 * cells, printed cells and the status text of a walk from section to section. A sort is a stable
 * main sort by the chosen column, followed for address, bit and bus line by passes that order rows
 * with equal keys. The sort state turns clicks on the column heads into a column and direction.
 * The walk takes its numbers from the same rows, so list and walk cover the same sections.
 */
#include "trackdraw/BlockList.h"

#include "common/Cp1252.h"
#include "common/Val.h"

#include <algorithm>
#include <functional>

namespace trackdraw {

namespace {

// UI texts of the walk (language lines).
constexpr int kTextSection = 146;
constexpr int kTextLine = 188;
constexpr int kTextAddress = 186;
constexpr int kTextBit = 187;
constexpr int kTextFirstNumber = 189;
constexpr int kTextSecondNumber = 190;
constexpr int kTextWalkNext = 724;
constexpr int kTextWalkEnd = 163;

using Key = std::function<int(const EditorBlockListRow &)>;

int lineOf(const EditorBlockListRow &r) { return r.line; }
int addressOf(const EditorBlockListRow &r) { return r.address; }
int bitOf(const EditorBlockListRow &r) { return r.bit; }

// One pass: rows next to each other whose `same` keys agree are ordered ascending by
// `by`; equal rows keep their order. The runs of equal keys are contiguous after the
// main sort and the passes before, so sorting each run is the whole pass.
void tiePass(std::vector<EditorBlockListRow> &rows, const std::vector<Key> &same, const Key &by)
{
    // Two rows belong to one run when all the keys agree; each row is compared with the first of
    // its run.
    auto equal = [&](const EditorBlockListRow &a, const EditorBlockListRow &b) {
        return std::all_of(same.begin(), same.end(), [&](const Key &k) { return k(a) == k(b); });
    };
    for (auto first = rows.begin(); first != rows.end();) {
        auto last = first + 1;
        while (last != rows.end() && equal(*first, *last))
            ++last;
        std::stable_sort(first, last, [&](const auto &a, const auto &b) { return by(a) < by(b); });
        first = last;
    }
}

// Zero and negative numbers show as an empty cell.
std::string numberOrEmpty(int n)
{
    return n > 0 ? std::to_string(n) : std::string();
}

} // namespace

// Rows come in ascending section number. Records without segments are left out, even if they still
// hold a name or an address.
std::vector<EditorBlockListRow> buildEditorBlockListRows(const diagram::Layout &layout)
{
    std::vector<EditorBlockListRow> rows;
    for (int n = 1; n <= diagram::BlockCount && size_t(n) < layout.blocks.size(); ++n) {
        const diagram::Block &b = layout.blocks[size_t(n)];
        if (b.segmentCount <= 0)
            continue;
        // The values are matched by position, so their order must follow that of the row's fields.
        rows.push_back({n, b.shortName, b.address, b.bit, b.busLine, b.extraValue, b.speedStep, b.description});
    }
    return rows;
}

void FillEditorBlockListRows(std::vector<EditorBlockListRow> &rows, int column, int direction)
{
    if (rows.empty())
        return;
    const bool descending = direction == Descending || direction == DescendingNoCase;
    auto ordered = [&](auto key) {
        std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) {
            // Descending swaps the operands instead of reversing the result, so rows with equal
            // keys keep their previous order in both directions.
            return descending ? key(b) < key(a) : key(a) < key(b);
        });
    };
    switch (column) {
    case ColumnNumber: ordered([](const EditorBlockListRow &r) { return r.number; }); break;
    case ColumnShortName:
        if (direction >= AscendingNoCase)
            ordered([](const EditorBlockListRow &r) { return common::upperCase(r.shortName); });
        else
            ordered([](const EditorBlockListRow &r) { return r.shortName; });
        break;
    case ColumnAddress:
        ordered(addressOf);
        // Must come after the main sort, since the passes only see equal addresses that stand next
        // to each other. They sort ascending even when the column itself is descending.
        SortEditorBlockRowTies(rows, 2);
        break;
    case ColumnBit:
        ordered(bitOf);
        SortEditorBlockRowTies(rows, 3);
        break;
    case ColumnLine:
        ordered(lineOf);
        SortEditorBlockRowTies(rows, 1);
        break;
    default: break;
    }
}

void SortEditorBlockRowTies(std::vector<EditorBlockListRow> &rows, int mode)
{
    switch (mode) {
    case 1:
        tiePass(rows, {lineOf}, addressOf);
        tiePass(rows, {lineOf, addressOf}, bitOf);
        break;
    case 2:
        tiePass(rows, {addressOf}, bitOf);
        tiePass(rows, {addressOf, bitOf}, lineOf);
        break;
    case 3:
        tiePass(rows, {bitOf}, addressOf);
        tiePass(rows, {addressOf, bitOf}, lineOf);
        break;
    default: break;
    }
}

// Assigns a fresh state, so the heads, the column and the direction all return to their starting
// values.
void BlockListSortState::reset()
{
    *this = BlockListSortState();
}

// A column that cannot be sorted gives false and changes nothing, so the current order stays.
bool BlockListSortState::headClicked(int column)
{
    if (column < ColumnNumber || column > ColumnLine)
        return false;
    // Each head remembers its own face, and a click flips it. A face of 0 becomes 1 and gives
    // direction 1; the next click on that head gives 0. The short name adds 2, so it alternates
    // between 3 and 2, while the other heads keep their faces.
    const int face = m_heads[size_t(column)];
    m_heads[size_t(column)] = 1 - face;
    m_column = column;
    m_direction = 1 - face + (column == ColumnShortName ? 2 : 0);
    return true;
}

std::vector<std::string> blockListCells(const EditorBlockListRow &row, const std::string &noAddressText)
{
    std::vector<std::string> cells{std::to_string(row.number), row.shortName};
    if (row.address > 0) {
        cells.push_back(std::to_string(row.address));
        cells.push_back(std::to_string(row.bit));
        cells.push_back(std::to_string(row.line));
    } else {
        // The text stands in the address column and two empty cells follow, so every row has eight
        // cells and the later columns stay in place.
        cells.insert(cells.end(), {noAddressText, std::string(), std::string()});
    }
    cells.push_back(numberOrEmpty(row.firstNumber));
    cells.push_back(numberOrEmpty(row.secondNumber));
    cells.push_back(row.description);
    return cells;
}

// Address and bit share one cell here, so a row has seven cells; address 5 with bit 3 prints as
// "005 / 3". Without an address, two empty cells hold the places.
std::vector<std::string> blockPrintCells(const EditorBlockListRow &row)
{
    std::vector<std::string> cells{common::zeroPadded(row.number, 3),
                                   row.shortName.empty() ? std::string() : " / " + row.shortName};
    if (row.address > 0) {
        cells.push_back(common::zeroPadded(row.address, 3) + " / " + std::to_string(row.bit));
        cells.push_back(std::to_string(row.line));
    } else {
        cells.insert(cells.end(), {std::string(), std::string()});
    }
    cells.push_back(numberOrEmpty(row.firstNumber));
    cells.push_back(numberOrEmpty(row.secondNumber));
    cells.push_back(row.description);
    return cells;
}

std::string blockWalkText(const diagram::Layout &layout, int number, const TextLookup &text)
{
    // A number outside the table gives an empty text.
    if (number < 1 || size_t(number) >= layout.blocks.size())
        return {};
    auto say = [&](int n) { return text ? text(n) : std::string(); };
    const diagram::Block &b = layout.blocks[size_t(number)];
    std::string s = say(kTextSection) + "  " + common::zeroPadded(number, 3);
    if (!b.shortName.empty())
        s += "/" + b.shortName;
    // Line, address and bit are shown even when the address is 0, unlike in the list; only the two
    // auxiliary numbers are left out when not positive.
    s += ",  " + say(kTextLine) + std::to_string(b.busLine);
    s += ",  " + say(kTextAddress) + common::zeroPadded(b.address, 3);
    s += ",  " + say(kTextBit) + std::to_string(b.bit);
    if (b.extraValue > 0)
        s += ",  " + say(kTextFirstNumber) + std::to_string(b.extraValue);
    if (b.speedStep > 0)
        s += ",  " + say(kTextSecondNumber) + std::to_string(b.speedStep);
    return s + ".  " + say(kTextWalkNext) + ". " + say(kTextWalkEnd);
}

// The numbers are copied once at the start, so sections drawn later do not join a running walk.
int BlockWalk::start(const diagram::Layout &layout)
{
    m_numbers.clear();
    for (const EditorBlockListRow &row : buildEditorBlockListRows(layout))
        m_numbers.push_back(row.number);
    m_at = 0;
    return current();
}

int BlockWalk::next()
{
    // The position moves only while the walk is active, so further calls after its end do not push
    // it on.
    if (active())
        ++m_at;
    return current();
}

void BlockWalk::stop()
{
    // One past the last number, which is also where a walk over an empty diagram starts.
    m_at = m_numbers.size();
}

} // namespace trackdraw
