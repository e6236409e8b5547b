/*
 * Keeps the cell texts of a grid together with one current cell, and leaves the decisions about
 * them to a callback. Questions about cell type, look, moves, deletions and commits go through
 * ask() in a GridEvent, which the callback may alter before the controller acts on it. Edits land
 * in the cells at once, while m_reference holds the text to compare with and to return to when
 * CommitGridCell() is refused. A current cell is therefore committed before the cursor goes
 * elsewhere, and the observer hears of changed cells, rows and cursor. The free functions at the
 * end compute text and check box positions.
 */
#include "schededit/GridController.h"

#include <algorithm>

namespace schededit {

namespace {

// text() returns a reference, so the answer for a cell outside the grid needs an object that
// outlives the call.
const std::string kNoText;

} // namespace

GridController::GridController(int columns) : m_columns(std::max(1, columns)) {}

const std::string &GridController::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return kNoText;
    return m_cells[size_t(row)][size_t(column)];
}

// Stores without asking the callback. Equal text returns early, so the observer is told only of
// real changes.
void GridController::setText(int row, int column, const std::string &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return;
    std::string &cell = m_cells[size_t(row)][size_t(column)];
    if (cell == text)
        return;
    cell = text;
    changed(row, column);
}

void GridController::changed(int row, int column)
{
    if (m_observer)
        m_observer->gridCellChanged(row, column);
}

// Throws away all texts without committing the current cell. A row of -1 means that no cell is
// current, and it is set before the observer is called, so the observer never sees a cursor into
// the old rows.
void GridController::resetRows(int rows)
{
    m_cells.assign(size_t(std::max(0, rows)), std::vector<std::string>(size_t(m_columns)));
    m_row = -1;
    m_type = GridCellType::Text;
    m_reference.clear();
    m_values.clear();
    if (m_observer) {
        m_observer->gridRowsChanged();
        m_observer->gridCurrentChanged();
    }
}

// The answer is both returned and left in the event. Without a callback the result the event
// already had stands, and so do its other fields.
int GridController::ask(GridEventCode code, GridEvent &event) const
{
    if (!m_callback)
        return event.result;
    event.result = m_callback->gridEvent(code, event);
    return event.result;
}

// The text of the returned event describes the type: newline-separated items for a drop-down, an
// on/off pair for a check box.
GridEvent GridController::cellTypeOf(int row, int column) const
{
    GridEvent event;
    event.row = row;
    event.column = column;
    ask(GridEventCode::CellType, event);
    return event;
}

std::string GridController::shownText(int row, int column) const
{
    const std::string &value = text(row, column);
    if (value.empty() || column < 1)
        return value;
    const GridEvent type = cellTypeOf(row, column);
    if (type.type != GridCellType::DropDown && type.type != GridCellType::EditableDropDown)
        return value;
    // An item may be a value, a tab and a label. With "1\tRed\n2\tBlue" a cell holding "2" shows
    // "Blue". The whole part before the tab must match, so "1" doesn't pick an item "12".
    for (const std::string &item : splitItems(type.text)) {
        const size_t tab = item.find('\t');
        if (tab != std::string::npos && item.compare(0, tab, value) == 0)
            return item.substr(tab + 1);
    }
    return value;
}

GridEvent GridController::cellLookOf(int row, int column) const
{
    GridEvent event;
    event.row = row;
    // Column 0 takes the look of column 1 of its row.
    event.column = column == 0 ? 1 : column;
    ask(GridEventCode::CellLook, event);
    return event;
}

// Moves the cursor without asking for a Move, and never to column 0. The old cell is committed
// while m_row, m_column and m_reference still describe it; a refusal doesn't stop the move.
void GridController::SetGridCell(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 1 || column >= m_columns)
        return;
    CommitGridCell();
    m_row = row;
    m_column = column;
    prepareCurrent(false);
}

void GridController::EndGridEdit()
{
    CommitGridCell();
    m_row = -1;
    m_type = GridCellType::Text;
    if (m_observer)
        m_observer->gridCurrentChanged();
}

// Unlike EndGridEdit(), this neither asks the callback nor restores m_reference: the cell keeps
// the text it has now.
void GridController::DropGridEdit()
{
    m_row = -1;
    m_type = GridCellType::Text;
    if (m_observer)
        m_observer->gridCurrentChanged();
}

// Returns false only when the callback refuses the new text. An unchanged cell counts as
// committed, and the callback isn't asked about it. On acceptance the text stored is the event's,
// which the callback may have rewritten.
bool GridController::CommitGridCell()
{
    if (m_row < 0 || !m_callback)
        return true;
    const std::string current = text(m_row, m_column);
    if (current == m_reference)
        return true;
    GridEvent event;
    event.row = m_row;
    event.column = m_column;
    event.text = current;
    if (ask(GridEventCode::Commit, event) == 1) {
        // The callback may have moved the cursor meanwhile; the committed cell is the record's.
        setText(event.row, event.column, event.text);
        // If the cursor has moved on, m_reference already belongs to another cell and must not be
        // overwritten.
        if (event.row == m_row && event.column == m_column)
            m_reference = event.text;
        return true;
    }
    setText(event.row, event.column, m_reference);
    return false;
}

// Does no range check of its own; proposeMove() and click() check the target first.
void GridController::moveTo(int row, int column)
{
    CommitGridCell();
    m_row = row;
    m_column = column;
    prepareCurrent(false);
}

// Takes over type, value list and reference text of the cell that has just become current. Called
// in the middle of an edit, it would make the typed text the new reference, and the next commit
// would find nothing to do.
void GridController::prepareCurrent(bool clickedInside)
{
    const GridEvent type = cellTypeOf(m_row, m_column);
    m_type = type.type;
    m_values = type.text;
    m_reference = text(m_row, m_column);
    if (m_type == GridCellType::CheckBox && clickedInside)
        toggleCheckBox();
    if (m_observer)
        m_observer->gridCurrentChanged();
}

// Whatever isn't the on value counts as off. With "1/0" a cell goes from "1" to "0", and from "0"
// or blank to "1".
void GridController::toggleCheckBox()
{
    const auto [on, off] = onOffValues(m_values);
    setText(m_row, m_column, text(m_row, m_column) == on ? off : on);
}

bool GridController::proposeMove(int row, int column, GridMoveReason reason, bool ctrl)
{
    GridEvent event;
    event.row = row;
    event.column = column;
    event.key = int(reason);
    event.ctrl = ctrl;
    if (ask(GridEventCode::Move, event) != 1)
        return false;
    // The callback may have redirected the move, so the range check applies to the event and not
    // to the arguments.
    if (event.row < 0 || event.row >= rowCount() || event.column < 0 || event.column >= m_columns)
        return false;
    moveTo(event.row, event.column);
    return true;
}

// Returns whether the key was used. Arrows stop at the edges, and Left stops at column 1. With
// ctrl they run on over empty cells: from column 5, with 4 and 3 empty and 2 filled, Left proposes
// column 2; if all are empty it proposes column 1.
bool GridController::listKey(GridKey key, bool ctrl, int rowsPerPage)
{
    if (m_row < 0)
        return false;
    const int lastRow = rowCount() - 1;
    const int lastColumn = m_columns - 1;
    int r = m_row;
    int c = m_column;
    switch (key) {
    case GridKey::Left:
        if (c < 2)
            return false;
        --c;
        while (ctrl && emptyAt(r, c) && c > 1)
            --c;
        return proposeMove(r, c, GridMoveReason::Left, ctrl);
    case GridKey::Right:
        if (m_columns < 2 || c >= lastColumn)
            return false;
        ++c;
        while (ctrl && emptyAt(r, c) && c < lastColumn)
            ++c;
        return proposeMove(r, c, GridMoveReason::Right, ctrl);
    case GridKey::Up:
        if (r < 1)
            return false;
        --r;
        while (ctrl && emptyAt(r, c) && r > 0)
            --r;
        return proposeMove(r, c, GridMoveReason::Up, ctrl);
    case GridKey::Down:
        if (r >= lastRow)
            return false;
        ++r;
        while (ctrl && emptyAt(r, c) && r < lastRow)
            ++r;
        return proposeMove(r, c, GridMoveReason::Down, ctrl);
    case GridKey::PageDown:
        if (r >= lastRow)
            return false;
        // Moves at least one row and stops at the last: from row 7 of rows 0 to 9, a page of 5
        // gives row 9.
        return proposeMove(std::min(lastRow, r + std::max(1, rowsPerPage)), c, GridMoveReason::PageDown, ctrl);
    case GridKey::PageUp:
        if (r < 1)
            return false;
        return proposeMove(std::max(0, r - std::max(1, rowsPerPage)), c, GridMoveReason::PageUp, ctrl);
    case GridKey::Home:
        return ctrl && proposeMove(0, 1, GridMoveReason::CtrlHome, ctrl);
    case GridKey::End:
        if (!ctrl || lastRow < 0 || m_columns < 2)
            return false;
        return proposeMove(lastRow, lastColumn, GridMoveReason::CtrlEnd, ctrl);
    case GridKey::Delete: {
        GridEvent event;
        event.row = m_row;
        event.column = m_column;
        event.text = text(m_row, m_column);
        event.key = 46;
        // A refused deletion still counts as a used key.
        if (ask(GridEventCode::Delete, event) != 1)
            return true;
        switch (m_type) {
        case GridCellType::Text:
        case GridCellType::DropDown:
        case GridCellType::EditableDropDown: setText(m_row, m_column, std::string()); break;
        case GridCellType::CheckBox:
            // Fetches the on/off pair afresh, since clearing a check box means storing its off
            // value rather than an empty text.
            m_values = cellTypeOf(m_row, m_column).text;
            setText(m_row, m_column, onOffValues(m_values).second);
            break;
        default: break;
        }
        return true;
    }
    }
    return false;
}

// Goes to the right, then to column 1 of the next row, and from the last row back to row 0. With 3
// rows and 4 columns, (2,3) leads to (0,1).
bool GridController::NextGridCell(bool ctrl)
{
    if (m_row < 0 || rowCount() == 0)
        return false;
    int r = m_row;
    int c = m_column + 1;
    if (c >= m_columns) {
        c = 1;
        r = r + 1 < rowCount() ? r + 1 : 0;
    }
    return proposeMove(r, c, GridMoveReason::NextCell, ctrl);
}

bool GridController::click(int row, int column, bool insideBox, bool ctrl)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return false;
    GridEvent event;
    event.row = row;
    event.column = column;
    event.key = int(GridMoveReason::Click);
    event.ctrl = ctrl;
    if (ask(GridEventCode::Move, event) != 1)
        return false;
    if (event.row < 0 || event.row >= rowCount() || event.column < 0 || event.column >= m_columns)
        return false;
    // A box toggles only when its cell was already current; a click that brings the cursor there
    // just selects the cell. Staying in the cell commits nothing.
    if (event.row == m_row && event.column == m_column) {
        if (m_type == GridCellType::CheckBox && insideBox)
            toggleCheckBox();
        return true;
    }
    moveTo(event.row, event.column);
    return true;
}

// The answer and any change to the event are ignored, so a callback that wants an effect has to
// bring it about itself.
void GridController::gridChar(int ch, bool ctrl)
{
    if (m_row < 0 || !m_callback)
        return;
    GridEvent event;
    event.row = m_row;
    event.column = m_column;
    event.text = text(m_row, m_column);
    event.key = ch;
    event.ctrl = ctrl;
    ask(GridEventCode::GridKey, event);
}

// The callback may replace the character: ch is updated on acceptance and left alone on refusal.
bool GridController::editorChar(int &ch)
{
    if (m_row < 0)
        return false;
    GridEvent event;
    event.row = m_row;
    event.column = m_column;
    event.text = text(m_row, m_column);
    event.key = ch;
    if (ask(GridEventCode::KeyChar, event) != 1)
        return false;
    ch = event.key;
    return true;
}

void GridController::setCurrentText(const std::string &text)
{
    if (m_row >= 0)
        setText(m_row, m_column, text);
}

// Only asks for permission and changes no cell. The event carries just the removed part, whereas
// the Delete key in listKey() sends the whole cell text.
bool GridController::editorDelete(const std::string &removed, int key)
{
    if (m_row < 0)
        return false;
    GridEvent event;
    event.row = m_row;
    event.column = m_column;
    event.text = removed;
    event.key = key;
    return ask(GridEventCode::Delete, event) == 1;
}

// Writes the block from the current cell to the right and down, and returns the number of cells
// accepted, or -1 without a current cell. No rows are added: three lines pasted at row 8 of 10
// lose the third.
int GridController::PasteGridBlock(const std::string &clipboard)
{
    if (m_row < 0)
        return -1;
    int written = 0;
    const auto lines = splitClipboard(clipboard);
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t j = 0; j < lines[i].size(); ++j) {
            const int r = m_row + int(i);
            const int c = m_column + int(j);
            if (r >= rowCount() || c >= m_columns)
                continue;
            const GridCellType type = cellTypeOf(r, c).type;
            if (type == GridCellType::ReadOnly || type == GridCellType::ReadOnlyCheckBox ||
                type == GridCellType::Image)
                continue;
            GridEvent event;
            event.row = r;
            event.column = c;
            event.text = lines[i][j];
            if (ask(GridEventCode::Commit, event) != 1)
                continue;
            setText(r, c, event.text);
            // Keeps the reference in step, so that leaving the current cell doesn't commit the
            // pasted text a second time.
            if (r == m_row && c == m_column)
                m_reference = event.text;
            ++written;
        }
    }
    return written;
}

// Adds one row for each clipboard line and returns their number, or -1 for a first column outside
// 1 to the last. The row exists before its fields are offered to the callback, and it stays, with
// blank cells, even if all of them are refused.
int GridController::AppendGridRows(const std::string &clipboard, int firstColumn)
{
    if (firstColumn < 1 || firstColumn >= m_columns)
        return -1;
    int added = 0;
    for (const auto &line : splitClipboard(clipboard)) {
        m_cells.emplace_back(size_t(m_columns));
        ++added;
        if (m_observer)
            m_observer->gridRowsChanged();
        const int r = rowCount() - 1;
        for (size_t j = 0; j < line.size(); ++j) {
            const int c = firstColumn + int(j);
            if (c >= m_columns)
                break;
            GridEvent event;
            event.row = r;
            event.column = c;
            event.text = line[j];
            if (ask(GridEventCode::Commit, event) == 1)
                setText(r, c, event.text);
        }
    }
    return added;
}

// An empty string means no items, but a trailing newline adds an empty one: "a\n" gives "a" and
// "".
std::vector<std::string> GridController::splitItems(const std::string &items)
{
    std::vector<std::string> out;
    if (items.empty())
        return out;
    size_t start = 0;
    for (;;) {
        const size_t end = items.find('\n', start);
        out.push_back(items.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

// Splits at the first slash. Without one, the whole text is the on value and off is empty.
std::pair<std::string, std::string> GridController::onOffValues(const std::string &values)
{
    const size_t slash = values.find('/');
    if (slash == std::string::npos)
        return {values, std::string()};
    return {values.substr(0, slash), values.substr(slash + 1)};
}

// Tabs part fields and CR LF parts lines: "a\tb\r\nc" gives {a, b} and {c}. A final CR LF adds no
// extra line, while a final tab adds an empty field.
std::vector<std::vector<std::string>> GridController::splitClipboard(const std::string &text)
{
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> line;
    std::string field;
    bool open = false; // a field has begun that no tab or carriage return has closed
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\t') {
            line.push_back(std::move(field));
            // A moved-from string has no specified content, so it is cleared before it is used
            // again.
            field.clear();
            open = true;
        } else if (ch == '\r') {
            line.push_back(std::move(field));
            field.clear();
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            ++i; // the line feed of a CR LF pair
        } else {
            field += ch;
            open = true;
        }
    }
    if (open) {
        line.push_back(std::move(field));
        lines.push_back(std::move(line));
    }
    return lines;
}

// Distance from the cell's top that centres a text line, cut to an even number. Top 10, bottom 31
// and height 14 give 13 - 10 = 3, hence 2.
int gridTextOffset(int top, int bottom, int charHeight)
{
    const int v = (top + bottom - charHeight) / 2 - top;
    return (v / 2) * 2;
}

// Coordinates count from the cell's own corner. Width 30, height 16 and offset 2 give w 31, h 17
// and half 6, so the box is {9, 2, 21, 15}; being 12 wide, it is drawn. The cross starts a quarter
// of the way down, at 5, and becomes {12, 5, 18, 12}.
CheckBoxShape gridCheckBox(int width, int height, int textOffset)
{
    CheckBoxShape shape;
    if (width <= 0 || height <= 0)
        return shape;
    const int w = width + 1;
    const int h = height + 1;
    const int top = textOffset;
    const int bottom = h - textOffset;
    const int half = (bottom - top) / 2;
    shape.box = {w / 2 - half, top, w / 2 + half, bottom};
    shape.drawn = shape.box.right - shape.box.left < width;
    const int crossTop = (3 * top + bottom) / 4;
    const int crossBottom = h - crossTop;
    const int crossHalf = (crossBottom - crossTop) / 2;
    shape.cross = {w / 2 - crossHalf, crossTop, w / 2 + crossHalf, crossBottom};
    return shape;
}

// Takes x and y in the same coordinates as the cell, edges included. A cell from (100,50) to
// (130,66) with offset 2 is hit for x from 109 to 121 and y from 52 to 64.
bool gridCheckBoxHit(const CellRect &cell, int textOffset, int x, int y)
{
    const int top = cell.top + textOffset;
    const int bottom = cell.bottom - textOffset;
    const int half = (bottom - top) / 2;
    const int centre = (cell.left + cell.right) / 2;
    return x >= centre - half && x <= centre + half && y >= top && y <= bottom;
}

} // namespace schededit
