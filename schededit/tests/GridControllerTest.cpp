/*
 * Drives GridController without a window, through the calls a view would make: entering cells,
 * changing the current text, keys, clicks and clipboard blocks. The controller asks its callback
 * for the cell type and for leave to commit, move or delete, and FakeCallback answers as the test
 * has set it and records what it was asked. Entering a cell fixes a reference text, and leaving it
 * commits a text that differs from it. The last tests run the controller with no callback and
 * check the geometry of text and check box.
 */
#include "schededit/GridController.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace schededit {
namespace {

// A callback whose answers the test sets per event, recording what it was asked.
struct FakeCallback : GridCallback {
    // A column without an entry here keeps the type the event came in with.
    std::map<int, GridCellType> typeOfColumn;
    // Handed out with each cell type query, whatever the column. Check box tests put the on and
    // off words here, as in "Ja/Nein".
    std::string values;
    // While unset, commits are accepted; onMove works the same way for moves. A result of 0
    // refuses.
    std::function<int(GridEvent &)> onCommit;
    std::function<int(GridEvent &)> onMove;
    int deleteAnswer = 1;
    int commits = 0;
    // Copies taken at the time of asking, so they still show the cell's text after the grid has
    // cleared it.
    std::vector<GridEvent> deletes;

    int gridEvent(GridEventCode code, GridEvent &e) override
    {
        switch (code) {
        case GridEventCode::CellType:
            if (auto it = typeOfColumn.find(e.column); it != typeOfColumn.end())
                e.type = it->second;
            e.text = values;
            return 0;
        case GridEventCode::Commit:
            ++commits;
            return onCommit ? onCommit(e) : 1;
        case GridEventCode::Move: return onMove ? onMove(e) : 1;
        case GridEventCode::Delete:
            deletes.push_back(e);
            return deleteAnswer;
        default: return 1;
        }
    }
};

// Four rows, 0 to 3, and columns 1 to 4 can be entered. The callback answers yes to everything
// until a test changes it.
struct GridControllerTest : ::testing::Test {
    GridController grid {5}; // column 0 and four cells
    FakeCallback callback;
    void SetUp() override
    {
        grid.resetRows(4);
        grid.setCallback(&callback);
    }
};

TEST(GridItems, LineFeedsSeparateItemsAndATrailingOneAddsAnEmptyItem)
{
    // A trailing line feed counts here, unlike the line end that closes a clipboard text: "A\nB\n"
    // gives three items, while "a\r\nb\r\n" gives two lines.
    EXPECT_EQ(GridController::splitItems("A\nB\n"), (std::vector<std::string> {"A", "B", ""}));
    EXPECT_TRUE(GridController::splitItems("").empty());
    EXPECT_EQ(GridController::onOffValues("Ja/Nein"), (std::pair<std::string, std::string> {"Ja", "Nein"}));
}

TEST(GridClipboard, TabsSeparateFieldsCarriageReturnsLines)
{
    using Lines = std::vector<std::vector<std::string>>;
    EXPECT_EQ(GridController::splitClipboard("a\tb"), (Lines {{"a", "b"}}));
    EXPECT_EQ(GridController::splitClipboard("a\r\nb\r\n"), (Lines {{"a"}, {"b"}}));
    EXPECT_TRUE(GridController::splitClipboard("").empty());
}

TEST_F(GridControllerTest, AChangeChangedBackIsNotCommitted)
{
    // Set before the cell is entered, so "x" becomes the reference text. The comparison on leaving
    // looks at the final text and not at whether anything was typed.
    grid.setText(1, 2, "x");
    grid.SetGridCell(1, 2);
    grid.setCurrentText("xy");
    grid.setCurrentText("x");
    grid.SetGridCell(2, 2);
    EXPECT_EQ(callback.commits, 0);
}

TEST_F(GridControllerTest, ARefusedCommitRestoresTheReferenceTextAnAcceptedOneKeepsTheRewrite)
{
    grid.setText(0, 1, "old");
    grid.SetGridCell(0, 1);
    grid.setCurrentText("bad");
    callback.onCommit = [](GridEvent &) { return 0; };
    grid.SetGridCell(0, 2);
    EXPECT_EQ(grid.text(0, 1), "old");

    grid.SetGridCell(0, 1);
    grid.setCurrentText("a,b");
    // The callback may rewrite the text in the event while accepting it. The grid then keeps "a b"
    // and not the typed "a,b".
    callback.onCommit = [](GridEvent &e) {
        e.text = "a b";
        return 1;
    };
    // Ending the edit commits like a move does and leaves no current cell, which shows as row -1.
    grid.EndGridEdit();
    EXPECT_EQ(grid.text(0, 1), "a b");
    EXPECT_EQ(grid.currentRow(), -1);
}

TEST_F(GridControllerTest, SetGridCellIgnoresColumnZeroAndRowsBeyondTheLast)
{
    grid.SetGridCell(0, 0);
    EXPECT_EQ(grid.currentRow(), -1);
    // The rows run from 0 to 3, so row 4 is the first one outside.
    grid.SetGridCell(4, 1);
    EXPECT_EQ(grid.currentRow(), -1);
    grid.SetGridCell(3, 4);
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_EQ(grid.currentColumn(), 4);
}

TEST_F(GridControllerTest, PasteFillsCellsFromTheCurrentOneAndAppendAddsRows)
{
    grid.SetGridCell(0, 1);
    // The result counts the cells filled. The reference text moves along to the pasted "a".
    EXPECT_EQ(grid.PasteGridBlock("a\tb"), 2);
    EXPECT_EQ(grid.text(0, 1), "a");
    EXPECT_EQ(grid.text(0, 2), "b");
    EXPECT_EQ(grid.referenceText(), "a");

    // The result counts the rows added. The block starts in column 2 of the new row 4, so "b"
    // lands in column 3.
    EXPECT_EQ(grid.AppendGridRows("a\tb", 2), 1);
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.text(4, 3), "b");
    EXPECT_EQ(grid.AppendGridRows("a\r\nb\r\n", 1), 2);
    EXPECT_EQ(grid.rowCount(), 7);
    // Column 0 can't take a block, as it can't be entered; -1 reports it.
    EXPECT_EQ(grid.AppendGridRows("a", 0), -1);
}

TEST_F(GridControllerTest, PasteSkipsReadOnlyCellsAndFieldsBeyondTheGrid)
{
    callback.typeOfColumn[2] = GridCellType::ReadOnly;
    grid.SetGridCell(3, 1);
    // A read-only cell uses up its field, so "b" is lost and "c" still goes to column 3. Pasting
    // adds no rows: "f" would need row 4.
    EXPECT_EQ(grid.PasteGridBlock("a\tb\tc\td\te\r\nf\r\n"), 3); // a, c, d; e and f lie outside
    EXPECT_EQ(grid.text(3, 2), "");
    EXPECT_EQ(grid.text(3, 4), "d");
}

TEST_F(GridControllerTest, KeyMovesProposeTheirCellsAndReasons)
{
    std::vector<GridEvent> moves;
    callback.onMove = [&](GridEvent &e) {
        moves.push_back(e);
        return 1;
    };
    grid.setText(0, 2, "x");
    grid.SetGridCell(3, 4);
    grid.NextGridCell(); // last cell of the last row wraps to row 0
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.currentColumn(), 1);
    EXPECT_EQ(moves.back().key, int(GridMoveReason::NextCell));

    // With the second argument true, as with Ctrl held, the move runs on to the next filled cell
    // or, failing that, to the edge of the grid.
    grid.listKey(GridKey::Down, true); // over empty cells to the last row
    EXPECT_EQ(grid.currentRow(), 3);
    grid.SetGridCell(2, 4);
    grid.listKey(GridKey::Left, true); // stops at column 1
    EXPECT_EQ(grid.currentColumn(), 1);
    // From column 4 the move passes the empty column 3 and halts at the "x" in column 2.
    grid.SetGridCell(0, 4);
    grid.listKey(GridKey::Left, true); // stops at the filled cell
    EXPECT_EQ(grid.currentColumn(), 2);
    EXPECT_EQ(moves.back().key, int(GridMoveReason::Left));

    // Home and End without Ctrl must not even ask for a move, so the number of questions stays the
    // same.
    const size_t asked = moves.size();
    grid.listKey(GridKey::Home, false);
    grid.listKey(GridKey::End, false);
    EXPECT_EQ(moves.size(), asked);
    grid.listKey(GridKey::End, true);
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_EQ(grid.currentColumn(), 4);
    grid.listKey(GridKey::Home, true);
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.currentColumn(), 1);
    EXPECT_EQ(moves.back().key, int(GridMoveReason::CtrlHome));
}

TEST_F(GridControllerTest, ARefusedMoveLeavesTheCurrentCell)
{
    // SetGridCell gets through although moves are refused; the key, the click and the step to the
    // next cell are all held back.
    callback.onMove = [](GridEvent &) { return 0; };
    grid.SetGridCell(1, 1);
    grid.listKey(GridKey::Right, false);
    grid.click(2, 3, false);
    grid.NextGridCell();
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 1);
}

TEST_F(GridControllerTest, DeleteOnTheListByCellType)
{
    callback.values = "Ja/Nein";
    struct Case {
        GridCellType type;
        std::string after;
    };
    for (const Case &c : {Case {GridCellType::ReadOnly, "t"}, Case {GridCellType::ReadOnlyCheckBox, "t"},
                          Case {GridCellType::Image, "t"}, Case {GridCellType::CheckBox, "Nein"},
                          Case {GridCellType::Text, ""}, Case {GridCellType::DropDown, ""}}) {
        // Set before the cell is entered, so that the cell is entered with this type.
        callback.typeOfColumn[1] = c.type;
        grid.setText(0, 1, "t");
        grid.SetGridCell(0, 1);
        callback.deletes.clear();
        // The callback is asked once for every type, the read-only ones included, and sees the
        // text as it was. Afterwards the type decides: read-only cells and images keep "t", a
        // check box takes its off word, the others become empty.
        grid.listKey(GridKey::Delete, false);
        ASSERT_EQ(callback.deletes.size(), 1u);
        EXPECT_EQ(callback.deletes[0].key, 46);
        EXPECT_EQ(callback.deletes[0].text, "t");
        EXPECT_EQ(grid.text(0, 1), c.after) << int(c.type);
        // Leaves the cell, so that the next round enters it afresh with its own type.
        grid.EndGridEdit();
    }
    // A refusal keeps the text even in a cell that could be cleared.
    callback.deleteAnswer = 0;
    callback.typeOfColumn[1] = GridCellType::Text;
    grid.setText(0, 1, "t");
    grid.SetGridCell(0, 1);
    grid.listKey(GridKey::Delete, false);
    EXPECT_EQ(grid.text(0, 1), "t");
}

TEST_F(GridControllerTest, AClickInsideTheCurrentCheckBoxTogglesIt)
{
    callback.values = "1/0";
    callback.typeOfColumn[3] = GridCellType::CheckBox;
    grid.setText(1, 3, "0");
    // The third argument tells whether the click fell inside the box. Toggling needs that and a
    // cell that was current already.
    grid.click(1, 3, true); // entering the cell does not toggle
    EXPECT_EQ(grid.text(1, 3), "0");
    grid.click(1, 3, false);
    EXPECT_EQ(grid.text(1, 3), "0");
    grid.click(1, 3, true);
    EXPECT_EQ(grid.text(1, 3), "1");
    grid.click(1, 3, true);
    EXPECT_EQ(grid.text(1, 3), "0");
}

TEST(GridWithoutCallback, EverythingIsAllowedAndChangedTextsStay)
{
    GridController grid(3);
    grid.resetRows(2);
    grid.SetGridCell(0, 1);
    EXPECT_EQ(grid.cellType(), GridCellType::Text);
    grid.setCurrentText("x");
    EXPECT_TRUE(grid.NextGridCell());
    EXPECT_EQ(grid.text(0, 1), "x");
    EXPECT_EQ(grid.cellLookOf(0, 0).background, (GridColour {255, 255, 255}));
}

TEST_F(GridControllerTest, BackspaceAtTheStartIsADeleteWithEmptyText)
{
    grid.setText(0, 1, "ab");
    grid.SetGridCell(0, 1);
    // The event carries the text passed in, which is empty, and not the cell's "ab". Key 8 tells
    // it apart from Delete with 46.
    EXPECT_TRUE(grid.editorDelete("", 8));
    ASSERT_EQ(callback.deletes.size(), 1u);
    EXPECT_EQ(callback.deletes[0].text, "");
    EXPECT_EQ(callback.deletes[0].key, 8);
}

TEST(GridDrawing, TextOffsetBoxAndCrossByCellHeight)
{
    struct Case {
        int height, charHeight, offset;
        CellRect box, cross;
    };
    // Cells 30 pixels wide.
    for (const Case &c : {Case {18, 16, 0, {6, 0, 24, 19}, {10, 4, 20, 15}},
                          Case {22, 16, 2, {6, 2, 24, 21}, {10, 6, 20, 17}},
                          Case {30, 16, 6, {6, 6, 24, 25}, {10, 10, 20, 21}}}) {
        const int v = gridTextOffset(0, c.height, c.charHeight);
        EXPECT_EQ(v, c.offset) << c.height;
        const CheckBoxShape shape = gridCheckBox(30, c.height, v);
        EXPECT_TRUE(shape.drawn);
        EXPECT_EQ(shape.box, c.box) << c.height;
        EXPECT_EQ(shape.cross, c.cross) << c.height;
    }
    EXPECT_FALSE(gridCheckBox(18, 18, 0).drawn); // the box would be as wide as the cell
    EXPECT_TRUE(gridCheckBoxHit({0, 0, 30, 18}, 0, 15, 9));
    // The box spans 6 to 24 across the cell, so x = 15 is inside and x = 2 is left of it.
    EXPECT_FALSE(gridCheckBoxHit({0, 0, 30, 18}, 0, 2, 9));
}

} // namespace
} // namespace schededit
