#pragma once

#include <string>
#include <utility>
#include <vector>

namespace schededit {

// What kind of cell a cell is, and so which editor it gets.
enum class GridCellType : int {
    Text = 0,
    ReadOnly = 1,
    DropDown = 2,
    EditableDropDown = 3,
    CheckBox = 4,
    ReadOnlyCheckBox = 5,
    Image = 6,
};

// Why the current cell is to change.
enum class GridMoveReason : int {
    Click = 0,
    NextCell = 1,
    Left = 2,
    Right = 3,
    Up = 4,
    Down = 5,
    PageDown = 6,
    PageUp = 7,
    CtrlHome = 8,
    CtrlEnd = 9,
};

// The questions the grid asks its callback.
enum class GridEventCode : int {
    KeyChar = 0,
    Delete = 1,
    Commit = 2,
    Move = 3,
    ColumnResize = 4,
    CellType = 5,
    CellLook = 6,
    GridKey = 7,
};

struct GridColour {
    int r = 0, g = 0, b = 0;
    bool operator==(const GridColour &) const = default;
};

// The record passed to the callback. Move: row and column are the proposed cell, key the
// reason. Ctrl says whether Ctrl was held when the key or click happened.
struct GridEvent {
    int row = 0;
    int column = 0;
    GridCellType type = GridCellType::Text;
    GridColour background {255, 255, 255};
    GridColour textColour {0, 0, 0};
    int alignment = 0; // 0 left, 1 centred, 2 right
    GridColour transparent {255, 255, 255};
    std::string text;
    int key = -1;
    int result = 1;
    bool ctrl = false;
};

// Everything that depends on the data. 1 allows, anything else refuses.
class GridCallback {
public:
    virtual ~GridCallback() = default;
    virtual int gridEvent(GridEventCode code, GridEvent &event) = 0;
};

// Told of every change the view has to show.
class GridObserver {
public:
    virtual ~GridObserver() = default;
    virtual void gridCellChanged(int row, int column) = 0;
    virtual void gridRowsChanged() = 0;
    // The current cell changed, or became none (row -1).
    virtual void gridCurrentChanged() = 0;
};

// Keys the grid handles itself on its list.
enum class GridKey { Left, Right, Up, Down, PageDown, PageUp, Home, End, Delete };

// The editable grid without its widgets: the cell texts, the current cell with its type and
// reference text, the commit on leaving, the moves with their reasons, deletion, check-box
// toggling and paste. Column 0 belongs to the grid and is never made current by keys.
class GridController {
public:
    explicit GridController(int columns);

    void setCallback(GridCallback *callback) { m_callback = callback; }
    void setObserver(GridObserver *observer) { m_observer = observer; }

    int rowCount() const { return int(m_cells.size()); }
    int columnCount() const { return m_columns; }
    const std::string &text(int row, int column) const;
    void setText(int row, int column, const std::string &text);
    // Empties the grid and gives it rows empty rows; no cell is current afterwards.
    void resetRows(int rows);

    int currentRow() const { return m_row; }
    int currentColumn() const { return m_row < 0 ? -1 : m_column; }
    GridCellType cellType() const { return m_type; }
    const std::string &referenceText() const { return m_reference; }
    // The items (drop-downs) or on/off values (check boxes) of the current cell.
    const std::string &cellValues() const { return m_values; }

    // Commits the current cell and makes (row, column) current; nothing outside the rows
    // or columns 1..last.
    void SetGridCell(int row, int column);
    // Commits and leaves no cell current.
    void EndGridEdit();
    // Leaves no cell current and drops its change uncommitted (the line under it is
    // about to change).
    void DropGridEdit();
    // Offers a changed current cell to the callback; keeps or restores it. False when the
    // callback refused the change.
    bool CommitGridCell();

    // A navigation key on the list; rowsPerPage for the page keys. True when handled.
    bool listKey(GridKey key, bool ctrl, int rowsPerPage = 1);
    // Tab or Enter: the next cell, wrapping to column 1 of the next row and then of row 0.
    bool NextGridCell(bool ctrl = false);
    // A left click on a cell. insideBox: the point lies inside the check box of the cell.
    bool click(int row, int column, bool insideBox, bool ctrl = false);
    // A character while the list itself has the focus.
    void gridChar(int ch, bool ctrl = false);
    // A character typed into the current cell's editor. False: the character is dropped;
    // the callback may replace it in ch.
    bool editorChar(int &ch);
    // The editor's text after an accepted character, deletion or choice.
    void setCurrentText(const std::string &text);
    // Backspace (key 8) or Delete (key 0) in an editor; removed is what would go.
    bool editorDelete(const std::string &removed, int key);

    // The clipboard text into the cells from the current one; the count of cells written,
    // -1 without a current cell.
    int PasteGridBlock(const std::string &clipboard);
    // Each clipboard line as a new row from firstColumn; rows added, -1 for a bad column.
    int AppendGridRows(const std::string &clipboard, int firstColumn);

    // A cell's type and values as the callback gives them.
    GridEvent cellTypeOf(int row, int column) const;
    GridEvent cellLookOf(int row, int column) const;
    // What a cell shows: a list cell whose item for the stored value has a shown text after a
    // tab (a compared word with its meaning in the editor's language) shows that text.
    std::string shownText(int row, int column) const;

    static std::vector<std::string> splitItems(const std::string &items);
    // The on value (before the first "/") and the off value (after it).
    static std::pair<std::string, std::string> onOffValues(const std::string &values);
    // Fields at tab, lines at carriage return (a character after it is skipped).
    static std::vector<std::vector<std::string>> splitClipboard(const std::string &text);

private:
    int ask(GridEventCode code, GridEvent &event) const;
    bool proposeMove(int row, int column, GridMoveReason reason, bool ctrl);
    void moveTo(int row, int column);
    void prepareCurrent(bool clickedInside);
    void toggleCheckBox();
    bool emptyAt(int row, int column) const { return text(row, column).empty(); }
    void changed(int row, int column);

    int m_columns;
    std::vector<std::vector<std::string>> m_cells;
    GridCallback *m_callback = nullptr;
    GridObserver *m_observer = nullptr;
    int m_row = -1;
    int m_column = 0;
    GridCellType m_type = GridCellType::Text;
    std::string m_reference;
    std::string m_values;
};

// Where a cell's content goes inside a cell of the given height.
struct CellRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CellRect &) const = default;
};

// The vertical text offset in a cell from top to bottom for a font of charHeight pixels,
// made even.
int gridTextOffset(int top, int bottom, int charHeight);

// The check box of a cell of width x height (the off-screen picture is one pixel larger) and
// the cross inside it; drawn is false when the box would not be narrower than the cell.
struct CheckBoxShape {
    bool drawn = false;
    CellRect box;
    CellRect cross;
};
CheckBoxShape gridCheckBox(int width, int height, int textOffset);

// Whether a check-box click at x, y hits the box of the cell (L, T, R, B).
bool gridCheckBoxHit(const CellRect &cell, int textOffset, int x, int y);

} // namespace schededit
