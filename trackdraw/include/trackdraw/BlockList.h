#pragma once

#include "trackdraw/EditorAddresses.h"

#include "diagram/Layout.h"

#include <array>
#include <string>
#include <vector>

// The track-section list of the editor: its rows, their order, the cells of the list and of
// its printout, and the walk through the sections with its status text.
namespace trackdraw {

// One row per track section that has at least one segment.
struct EditorBlockListRow {
    int number = 0;
    std::string shortName;
    int address = 0;
    int bit = 0;
    int line = 0;
    int firstNumber = 0;
    int secondNumber = 0;
    std::string description;
};

// Sort columns and directions of the list.
enum BlockListColumn { ColumnNumber = 1, ColumnShortName, ColumnAddress, ColumnBit, ColumnLine };
enum BlockListDirection { Ascending = 0, Descending = 1, AscendingNoCase = 2, DescendingNoCase = 3 };

// The rows of sections 1..800 with segments, in number order.
std::vector<EditorBlockListRow> buildEditorBlockListRows(const diagram::Layout &layout);

// Sorts by the column (1..5) in the direction (0..3); rows with the same key keep their
// order. After a sort by address, bit or bus line the ties are ordered ascending by the
// other two keys (SortEditorBlockRowTies), whatever the direction.
void FillEditorBlockListRows(std::vector<EditorBlockListRow> &rows, int column, int direction);

// Tie passes: mode 1 after a sort by bus line (then address, then bit), 2 after a sort by
// address (then bit, then bus line), 3 after a sort by bit (then address, then bus line).
void SortEditorBlockRowTies(std::vector<EditorBlockListRow> &rows, int mode);

// Every sortable column keeps its own direction: a click on its head turns it over.
class BlockListSortState {
public:
    int column() const { return m_column; }
    int direction() const { return m_direction; }
    // Back to column 1 ascending, the heads as a new window shows them.
    void reset();
    // A click on the head of column 1..5; false for other columns (nothing changes).
    bool headClicked(int column);

private:
    int m_column = ColumnNumber;
    int m_direction = Ascending;
    std::array<int, 6> m_heads{0, 0, 1, 0, 0, 0};
};

// The cells of the list's columns 1..8; a section without address shows `noAddressText`
// in the address column and nothing for bit and line.
std::vector<std::string> blockListCells(const EditorBlockListRow &row, const std::string &noAddressText);

// The cells of a printed row: number "007", " / " + short name, "005 / 3", bus line, the two
// numbers, description; empty where the list leaves a cell empty.
std::vector<std::string> blockPrintCells(const EditorBlockListRow &row);

// The status text of the walk for section n.
std::string blockWalkText(const diagram::Layout &layout, int number, const TextLookup &text);

// The walk through the sections with segments, in number order.
class BlockWalk {
public:
    // The first section, 0 when there is none (the walk does not start).
    int start(const diagram::Layout &layout);
    // The next section, 0 when the walk has ended.
    int next();
    void stop();
    bool active() const { return m_at < m_numbers.size(); }
    int current() const { return active() ? m_numbers[m_at] : 0; }

private:
    std::vector<int> m_numbers;
    size_t m_at = 0;
};

} // namespace trackdraw
