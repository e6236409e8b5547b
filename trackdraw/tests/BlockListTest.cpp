#include "trackdraw/BlockList.h"

#include <gtest/gtest.h>

using namespace trackdraw;

namespace {

// Sections with segments: number, short name, line, address, bit, the two numbers.
struct SectionSpec {
    int number;
    const char *shortName;
    int line, address, bit;
    int first = 0, second = 0;
};

diagram::Layout layoutWith(std::initializer_list<SectionSpec> sections)
{
    diagram::Layout layout;
    for (const SectionSpec &s : sections) {
        diagram::Block &b = layout.blocks[size_t(s.number)];
        b.segmentCount = 1;
        b.shortName = s.shortName;
        b.busLine = int8_t(s.line);
        b.address = int8_t(s.address);
        b.bit = int8_t(s.bit);
        b.extraValue = int16_t(s.first);
        b.speedStep = int16_t(s.second);
        b.description = "Section " + std::to_string(s.number);
    }
    return layout;
}

std::vector<int> numbers(const std::vector<EditorBlockListRow> &rows)
{
    std::vector<int> out;
    for (const EditorBlockListRow &r : rows)
        out.push_back(r.number);
    return out;
}

// Rows whose keys tie in every way the tie passes can order them.
diagram::Layout tiedLayout()
{
    return layoutWith({{1, "b", 2, 10, 3}, {2, "A", 1, 10, 3}, {3, "c", 2, 5, 8}, {4, "B", 2, 10, 1},
                       {5, "a", 1, 10, 1}, {6, "", 3, 0, 0}, {7, "d", 2, 5, 8}});
}

} // namespace

TEST(BlockList, RowsAreTheSectionsWithSegmentsInNumberOrder)
{
    diagram::Layout layout = tiedLayout();
    layout.blocks[8].shortName = "X";   // no segment: not a section
    const auto rows = buildEditorBlockListRows(layout);
    EXPECT_EQ(numbers(rows), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(BlockList, SortsByEachColumnWithTheTiesAlwaysAscending)
{
    struct Case {
        int column, direction;
        std::vector<int> order;
    };
    const Case cases[] = {
        {ColumnNumber, Descending, {7, 6, 5, 4, 3, 2, 1}},
        // Bus line descending; within a line address, then bit ascending.
        {ColumnLine, Descending, {6, 3, 7, 4, 1, 5, 2}},
        {ColumnLine, Ascending, {5, 2, 3, 7, 4, 1, 6}},
        // Address; within an address bit, then bus line ascending.
        {ColumnAddress, Descending, {5, 4, 2, 1, 3, 7, 6}},
        {ColumnAddress, Ascending, {6, 3, 7, 5, 4, 2, 1}},
        // Bit; within a bit address, then bus line ascending.
        {ColumnBit, Descending, {3, 7, 2, 1, 5, 4, 6}},
        // Short names by byte value, or without regard to case.
        {ColumnShortName, Ascending, {6, 2, 4, 5, 1, 3, 7}},
        {ColumnShortName, AscendingNoCase, {6, 2, 5, 1, 4, 3, 7}},
        {ColumnShortName, DescendingNoCase, {7, 3, 1, 4, 2, 5, 6}},
    };
    for (const Case &c : cases) {
        auto rows = buildEditorBlockListRows(tiedLayout());
        FillEditorBlockListRows(rows, c.column, c.direction);
        EXPECT_EQ(numbers(rows), c.order) << "column " << c.column << " direction " << c.direction;
    }
}

TEST(BlockList, TiePassesOrderOnlyRowsWithEqualKeys)
{
    auto rows = buildEditorBlockListRows(tiedLayout());
    // Mode 1 on number order: line runs are not contiguous, so only neighbours move.
    SortEditorBlockRowTies(rows, 1);
    EXPECT_EQ(numbers(rows), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    FillEditorBlockListRows(rows, ColumnLine, Ascending);
    SortEditorBlockRowTies(rows, 1);   // a second run changes nothing
    EXPECT_EQ(numbers(rows), (std::vector<int>{5, 2, 3, 7, 4, 1, 6}));
}

TEST(BlockList, EveryHeadKeepsItsOwnDirection)
{
    BlockListSortState state;
    EXPECT_EQ(state.column(), ColumnNumber);
    EXPECT_EQ(state.direction(), Ascending);
    const std::pair<int, int> clicks[] = {
        {ColumnNumber, Descending}, {ColumnNumber, Ascending},            // twice reverses twice
        {ColumnShortName, AscendingNoCase}, {ColumnShortName, DescendingNoCase},
        {ColumnLine, Descending}, {ColumnNumber, Descending},             // column 1 remembered its face
        {ColumnLine, Ascending},
    };
    for (const auto &[column, direction] : clicks) {
        ASSERT_TRUE(state.headClicked(column));
        EXPECT_EQ(state.column(), column);
        EXPECT_EQ(state.direction(), direction) << "column " << column;
    }
    EXPECT_FALSE(state.headClicked(6));   // the numbers and the description do not sort
    EXPECT_EQ(state.column(), ColumnLine);
    state.reset();
    EXPECT_EQ(state.column(), ColumnNumber);
    ASSERT_TRUE(state.headClicked(ColumnLine));
    EXPECT_EQ(state.direction(), Descending);
}

TEST(BlockList, CellsOfListAndPrintout)
{
    const auto rows = buildEditorBlockListRows(layoutWith({{7, "AB", 2, 5, 3, 12, 0}, {12, "", 0, 0, 4, 0, 40}}));
    using V = std::vector<std::string>;
    EXPECT_EQ(blockListCells(rows[0], "none"), (V{"7", "AB", "5", "3", "2", "12", "", "Section 7"}));
    EXPECT_EQ(blockListCells(rows[1], "none"), (V{"12", "", "none", "", "", "", "40", "Section 12"}));
    EXPECT_EQ(blockPrintCells(rows[0]), (V{"007", " / AB", "005 / 3", "2", "12", "", "Section 7"}));
    EXPECT_EQ(blockPrintCells(rows[1]), (V{"012", "", "", "", "", "40", "Section 12"}));
}

TEST(BlockList, WalkTextAndOrder)
{
    const diagram::Layout layout = layoutWith({{7, "AB", 2, 5, 3, 12, 0}, {3, "", 0, 0, 0, 0, 9}});
    const TextLookup text = [](int n) {
        switch (n) {
        case 146: return std::string("Section");
        case 188: return std::string("Line ");
        case 186: return std::string("Address ");
        case 187: return std::string("Bit ");
        case 189: return std::string("N1 ");
        case 190: return std::string("N2 ");
        case 724: return std::string("Click: next");
        case 163: return std::string("Esc: end");
        default: return std::string();
        }
    };
    EXPECT_EQ(blockWalkText(layout, 7, text),
              "Section  007/AB,  Line 2,  Address 005,  Bit 3,  N1 12.  Click: next. Esc: end");
    // Without an address the walk still shows line, address 000 and bit.
    EXPECT_EQ(blockWalkText(layout, 3, text), "Section  003,  Line 0,  Address 000,  Bit 0,  N2 9.  Click: next. Esc: end");

    BlockWalk walk;
    EXPECT_EQ(walk.start(layout), 3);
    EXPECT_TRUE(walk.active());
    EXPECT_EQ(walk.next(), 7);
    EXPECT_EQ(walk.next(), 0);
    EXPECT_FALSE(walk.active());
    EXPECT_EQ(walk.start(layout), 3);
    walk.stop();
    EXPECT_FALSE(walk.active());
    EXPECT_EQ(walk.start(diagram::Layout()), 0);
    EXPECT_FALSE(walk.active());
}
