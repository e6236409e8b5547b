/*
 * Connects the editing grid with the current sequence of the document. gridEvent() passes keys,
 * cell types, colours, commits and moves to their handlers; an accepted commit stores the text in
 * the row's action, after a check against the catalogue where the column has limits.
 * CheckCurrentLine() later tests the line as a whole, reading mostly from the grid cells, and
 * remembers the first cell at fault. Grid rows count from 0 and timetable lines from 1, so the
 * code keeps converting between them.
 */
#include "schededit/TimetableGrid.h"
#include "schededit/TimetableLimits.h"

#include "common/Cp1252.h"
#include "common/TextLines.h"

#include <algorithm>
#include <cstdio>

namespace schededit {

namespace {

// Used by cellLook() for the jump targets in the Then and Else columns.
const GridColour kRed {255, 0, 0};
const GridColour kGreen {0, 155, 0};
const GridColour kBlue {0, 0, 200};
const GridColour kBlack {0, 0, 0};

// Value-list kinds 2 (loco) and 7 (optional loco).
bool isLocoKind(const std::string &kind)
{
    return kind == "2" || kind == "7";
}

} // namespace

// Gives the decimal form of whatever cellValue() reads: "$A" becomes "10", and an empty text or a
// word becomes "0".
std::string plainNumber(const std::string &text)
{
    return std::to_string(cellValue(text));
}

// Reads a number from the start of the text and stops at the first character that does not fit:
// "-12x" gives -12, "$1F" gives 31, "%101" gives 5. It never fails; a text without digits gives 0,
// so a caller that cares must test for empty text itself.
int64_t cellValue(const std::string &text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    // The index moves past either sign, but only a minus counts.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == '%')) {
        base = text[i] == '$' ? 16 : 2;
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // Also stops at a digit too large for the base, so "%102" is read as binary 10, which is
        // 2.
        if (digit < 0 || digit >= base)
            break;
        // A value that passes is at most 2^55, and one more hexadecimal digit brings it to about
        // 2^59, still within 64 bits.
        if (value > (int64_t(1) << 55))
            break; // far beyond every limit; stop before overflowing
        value = value * base + digit;
    }
    return negative ? -value : value;
}

TimetableGrid::TimetableGrid(GridController &grid, TimetableDocument &doc, const CommandCatalogue &catalogue,
                             const EditorTexts &texts, const ValueLists &lists, TimetableGridView &view)
    : m_grid(grid), m_doc(doc), m_catalogue(catalogue), m_texts(texts), m_lists(lists), m_view(view)
{
}

TimetableGrid::Cmd TimetableGrid::cmdOf(const TimetableAction *action) const
{
    if (!action)
        return {};
    return {action->letters.group, action->letters.command};
}

TimetableAction *TimetableGrid::actionAt(int row)
{
    return m_doc.at(m_doc.currentSequence, row + 1);
}

// Meant for a row without an action: an earlier one would lose its place in the index but remain
// in the list.
TimetableAction &TimetableGrid::createAction(int row, char group)
{
    TimetableAction action;
    action.sequence = int16_t(m_doc.currentSequence);
    action.line = int16_t(row + 1);
    action.letters.group = group;
    TimetableAction &added = m_doc.append(std::move(action));
    m_doc.index(m_doc.currentSequence, row + 1, added);
    return added;
}

std::array<std::string, col::Count> TimetableGrid::rowTexts(const TimetableAction *action, int row)
{
    std::array<std::string, col::Count> t;
    char number[16];
    // Padded to four places, so row 11 shows as "  12".
    std::snprintf(number, sizeof number, "%4d", row + 1);
    t[col::Line] = number;
    if (!action)
        return t;
    t[col::Group] = action->groupName;
    t[col::Command] = action->commandName;
    t[col::Label1] = action->label1;
    t[col::Value1] = action->value1;
    t[col::Label2] = action->label2;
    t[col::Value2] = action->value2;
    t[col::Label3] = action->label3;
    t[col::Value3] = action->value3;
    // A target of 0 means none and leaves the cell blank.
    if (action->thenLine > 0)
        t[col::Then] = std::to_string(action->thenLine);
    if (action->elseLine > 0)
        t[col::Else] = std::to_string(action->elseLine);
    t[col::Comment] = action->comment;
    return t;
}

void TimetableGrid::fillGrid()
{
    m_grid.resetRows(kLastRow + 1);
    // Every row is visited, even one without an action, because its line number still has to be
    // written.
    for (int row = 0; row <= kLastRow; ++row) {
        const auto texts = rowTexts(actionAt(row), row);
        for (int c = 1; c < col::Count; ++c)
            if (!texts[size_t(c)].empty())
                m_grid.setText(row, c, texts[size_t(c)]);
    }
    // A remembered fault refers to the old contents, so it is dropped with them.
    m_pending = {};
    m_linePending = false;
}

int TimetableGrid::gridEvent(GridEventCode code, GridEvent &event)
{
    switch (code) {
    case GridEventCode::KeyChar:
        if (event.key == 127) {
            ClearLine(true, event.row);
            return 0;
        }
        return 1;
    case GridEventCode::GridKey: return gridKey(event);
    case GridEventCode::CellType: cellType(event); return 0;
    case GridEventCode::CellLook: cellLook(event); return 0;
    case GridEventCode::Commit: return commit(event);
    case GridEventCode::Move: return move(event);
    default: return 1;
    }
}

int TimetableGrid::gridKey(GridEvent &event)
{
    // Control keys arrive as the letter's place in the alphabet: 3 is Ctrl+C, 22 is Ctrl+V, 26 is
    // Ctrl+Z.
    int key = event.key;
    // Folded to upper case first, since the range test below ends at 'Z' and would turn small
    // letters away.
    if (key >= 'a' && key <= 'z')
        key -= 32;
    switch (key) {
    case 3: CopyLine(); return 0;
    case 12: InsertEmptyLine(); return 0;
    case 22: PasteLine(); return 0;
    case 24: CutLine(); return 0;
    case 26: UndoLastChange(); return 0;
    case 127: ClearLine(true, event.row); return 0; // Ctrl+Backspace
    case 6: m_view.askFindCommand(); return 0;
    case 20: m_view.askReplaceLoco(); return 0;
    default: break;
    }
    if (key < '0' || key > 'Z')
        return 0;
    // The folded key goes back into the event, which is what SetLineGroup() and SetLineCommand()
    // receive.
    event.key = key;
    if (event.column == col::Group) {
        if (SetLineGroup(event) == 1) {
            // A 'K' line goes straight to its comment; CheckCurrentLine() asks no command of it
            // either.
            const int next = char(key) == 'K' ? col::Comment : col::Command;
            m_grid.SetGridCell(event.row, next);
            ShowColumnPrompt(next, event);
        }
    } else if (event.column == col::Command) {
        SetLineCommand(event);
    }
    return 0;
}

void TimetableGrid::cellType(GridEvent &event)
{
    switch (event.column) {
    case col::Picture: {
        event.type = GridCellType::Image;
        const TimetableAction *action = m_doc.at(m_doc.currentSequence, event.row + 1);
        // An underscore stands for a row that has no group yet.
        event.key = action && action->letters.group ? action->letters.group : '_';
        return;
    }
    case col::Value1:
    case col::Value3:
    case col::Then:
    case col::Else:
    case col::Comment: event.type = GridCellType::Text; return;
    case col::Value2: break;
    default: event.type = GridCellType::ReadOnly; return;
    }
    const Cmd cmd = cmdOf(m_doc.at(m_doc.currentSequence, event.row + 1));
    const auto kind = ValueListKind(m_catalogue.number(cmd.group, cmd.command, CommandCatalogue::ValueKind2));
    // The type is left as the caller set it when the command has no value list.
    if (!cmd.group || int(kind) <= 0)
        return;
    // Loco names can also be typed: the loco list names only the locos of the database.
    if (kind == ValueListKind::Locomotive || kind == ValueListKind::OptionalLocomotive) {
        event.type = GridCellType::EditableDropDown;
        event.text = m_lists.list(ValueListKind::Locomotive);
        return;
    }
    event.type = GridCellType::DropDown;
    // Turnout words are listed for groups 'W' and 'T' alone; in other groups the drop-down gets no
    // entries from here.
    if (kind != ValueListKind::TurnoutWord || cmd.group == 'W' || cmd.group == 'T')
        event.text = m_lists.list(kind, cmd.group);
}

void TimetableGrid::cellLook(GridEvent &event) const
{
    event.background = event.row % 2 == 0 ? GridColour {255, 255, 255} : GridColour {250, 250, 200};
    const int line = event.row + 1;
    switch (event.column) {
    case col::Line: event.textColour = {40, 40, 255}; break;
    case col::Label1:
    case col::Label2:
    case col::Label3: event.textColour = {80, 80, 10}; break;
    case col::Then:
    case col::Else: {
        // Read from the cell rather than the action, so the colour follows what the grid shows.
        const int64_t v = cellValue(m_grid.text(event.row, event.column));
        if (v <= 0)
            break;
        const bool then = event.column == col::Then;
        if (v == line)
            event.textColour = kRed;
        else if (v == line + 1)
            event.textColour = kGreen;
        else if (v > line + 1)
            event.textColour = then ? kBlue : kBlack;
        else
            event.textColour = then ? kBlack : kBlue;
        break;
    }
    default: break;
    }
}

// Tests against the limits of Value1 or, for any other column, those of Value3; both ends are
// allowed. With report false it answers without showing a message.
bool TimetableGrid::checkRange(int row, int column, const std::string &value, Cmd cmd, bool report)
{
    const bool p1 = column == col::Value1;
    const int lowField = p1 ? CommandCatalogue::Lowest1 : CommandCatalogue::Lowest3;
    const int highField = p1 ? CommandCatalogue::Highest1 : CommandCatalogue::Highest3;
    const int64_t v = cellValue(value);
    if (v >= m_catalogue.number(cmd.group, cmd.command, lowField) &&
        v <= m_catalogue.number(cmd.group, cmd.command, highField))
        return true;
    if (!report)
        return false;
    const std::string limits =
        text(232) + field(cmd, lowField) + "\n" + text(233) + field(cmd, highField);
    if (p1)
        m_view.showMessage(text(231),
                           std::string(10, ' ') + text(260) + "   " + value + "   " + text(261) + "\n\n" +
                               std::to_string(row + 1) + ",  " + limits,
                           false);
    else
        m_view.showMessage(text(235), limits, false);
    return false;
}

// Returns 1 when the text is accepted and 0 when it is refused or the row has no action. The
// handler may rewrite event.text, and the rewritten form is what gets stored.
int TimetableGrid::commit(GridEvent &event)
{
    m_doc.modified = true;
    TimetableAction *action = actionAt(event.row);
    if (!action)
        return 0; // nothing to store the text in: the row has no line yet
    const Cmd cmd = cmdOf(action);
    // A reference, so once event.text is reassigned, t shows the new text too.
    const std::string &t = event.text;
    switch (event.column) {
    case col::Value1:
        // A text starting with '=' and the value of command T in group T are stored as typed,
        // without a range check.
        if (!(t.starts_with('=') || (cmd.group == 'T' && cmd.command == 'T'))) {
            if (!checkRange(event.row, col::Value1, t, cmd, true))
                return 0;
            // The desk reads anything but plain digits as a name: the number is stored
            // as it counts ("12 ", "+3" and "$A" become 12, 3 and 10).
            event.text = plainNumber(t);
        }
        action->value1 = event.text;
        // The label is copied from the grid along with the value so that the two stay together in
        // the action.
        action->label1 = cell(event.row, col::Label1);
        return 1;
    case col::Value2:
        // Both loco kinds refuse an unknown name, but an empty cell passes here. Only kind 2 goes
        // on to change the loco offered next.
        if (isLocoKind(field(cmd, CommandCatalogue::ValueKind2)) && !t.empty() && !m_lists.knowsLoco(t)) {
            // The desk runs a loco command only for a loco of its database.
            std::string message = text(721);
            if (const size_t at = message.find("%1"); at != std::string::npos)
                message.replace(at, 2, t);
            m_view.showMessage(text(720), message, false);
            return 0;
        }
        if (field(cmd, CommandCatalogue::ValueKind2) == "2" && !t.empty()) {
            // The loco becomes the one offered next; the sequence's own loco, in its
            // header, changes only through the loco field (a sequence without a loco gets
            // this one).
            m_doc.currentLocoName = t;
            m_view.showLocoName(t);
            if (m_doc.giveLocoToSequence(m_doc.currentSequence, t))
                action = actionAt(event.row);
        } else if (cmd.group == 'A') {
            const int64_t v = cellValue(t);
            // An empty cell counts as 0 and passes.
            if (v < 0 || v > 8) {
                m_view.showMessage(text(234), common::trim(text(232)) + "  1\n" + common::trim(text(233)) + "  8", false);
                return 0;
            }
        }
        action->value2 = t;
        action->label2 = cell(event.row, col::Label2);
        return 1;
    case col::Value3:
        // An optional value left empty must skip this block, or plainNumber() would turn it into
        // "0".
        if (!(t.empty() && field(cmd, CommandCatalogue::Optional) == "1")) {
            if (!checkRange(event.row, col::Value3, t, cmd, true))
                return 0;
            event.text = plainNumber(t);
        }
        action->value3 = event.text;
        action->label3 = cell(event.row, col::Label3);
        return 1;
    case col::Then:
    case col::Else: {
        const int64_t v = cellValue(t);
        // Tested at full width, before the value is narrowed to 16 bits for the action.
        if (!limits::JumpTarget.holds(v)) {
            m_view.showMessage(text(event.column == col::Then ? 236 : 237),
                               text(232) + std::to_string(limits::JumpTarget.lo) + "\n" + text(233) +
                                   std::to_string(limits::JumpTarget.hi),
                               false);
            return 0;
        }
        event.text = plainNumber(t);
        (event.column == col::Then ? action->thenLine : action->elseLine) = int16_t(v);
        return 1;
    }
    case col::Comment:
        // A comma does not refuse the comment: "a,b" is stored as "a b" and the user is told.
        if (t.find(',') != std::string::npos) {
            std::replace(event.text.begin(), event.text.end(), ',', ' ');
            m_view.showMessage(text(238), text(239), false);
        }
        action->comment = event.text;
        return 1;
    default: return 1;
    }
}

// Checks the line from left to right and stops judging at the first fault. A limit of 0 checks
// every column, any other value only the columns before it. False means that a fault was shown, or
// that the document has no actions at all.
bool TimetableGrid::CheckCurrentLine(int limit)
{
    if (m_doc.actions().empty())
        return false;
    const int row = m_doc.currentLine;
    TimetableAction *action = actionAt(row);
    if (!action)
        return true;
    const Cmd cmd = cmdOf(action);
    if (cmd.group == 'K')
        return true;
    // With the limit at Value2, for example, Command and Value1 are checked but Value2 is not.
    auto runs = [limit](int c) { return limit == 0 || limit > c; };
    int failed = 0;
    int message = 0;

    if (runs(col::Command) && common::trim(cell(row, col::Command)).empty()) {
        failed = col::Command;
        message = 191;
    }
    if (!failed && runs(col::Value1) && has(cmd, CommandCatalogue::Highest1)) {
        const std::string &p1 = cell(row, col::Value1);
        if (p1.empty()) {
            failed = col::Value1;
            message = 192;
        } else if (!p1.starts_with('=') && !(cmd.group == 'T' && cmd.command == 'T')) {
            // A loaded or pasted value outside the limits is reported; the check goes on.
            if (checkRange(row, col::Value1, p1, cmd, true) && cmd.group == 'A')
                lastAddress = int(cellValue(p1));
        }
    }
    if (!failed && runs(col::Value2) && has(cmd, CommandCatalogue::Prompt2)) {
        const std::string p2 = common::upperCase(cell(row, col::Value2));
        auto oneOf = [&](std::initializer_list<int> numbers) {
            // The cell's text is in upper case but the numbered text is not converted, so it has
            // to be in upper case to match.
            return std::any_of(numbers.begin(), numbers.end(), [&](int n) { return p2 == text(n); });
        };
        // Number of the message to show; 0 means the value passed.
        int fails = 0;
        switch (ValueListKind(m_catalogue.number(cmd.group, cmd.command, CommandCatalogue::ValueKind2))) {
        case ValueListKind::Bus: {
            const int64_t v = cellValue(p2);
            if (v < 0 || v > 8)
                fails = 198;
            else
                lastBus = int(v);
            break;
        }
        case ValueListKind::BlockWord:
            if (!oneOf({193, 194, 195, 196}))
                fails = 197;
            break;
        case ValueListKind::OptionalLocomotive:
            // No loco is allowed here, and the label then goes too, so that it does not stand
            // beside an empty value.
            if (p2.empty())
                setCell(row, col::Label2, {});
            break;
        case ValueListKind::SignalWord:
            if (!oneOf({199, 200, 201, 202, 203}))
                fails = 204;
            break;
        case ValueListKind::TurnoutWord:
            // In group 'W' the word may be left out; in group 'T' an empty cell fails, as it
            // matches none of the three words.
            if (cmd.group == 'W') {
                if (p2.empty())
                    setCell(row, col::Label2, {});
                else if (!oneOf({205, 206}))
                    fails = 207;
            } else if (cmd.group == 'T' && !oneOf({208, 209, 210})) {
                fails = 211;
            }
            break;
        case ValueListKind::Comparison:
            // An empty comparison is taken as "=", written to both the grid and the action so that
            // they agree.
            if (p2.empty()) {
                setCell(row, col::Value2, "=");
                action->value2 = "=";
            } else if (p2 != "=" && !oneOf({212, 213})) {
                fails = 214;
            }
            break;
        default:
            // Other kinds, the plain loco among them, only need some text.
            if (p2.empty())
                fails = 215;
            break;
        }
        if (fails) {
            failed = col::Value2;
            message = fails;
        }
        if (cell(row, col::Value2).empty() && field(cmd, CommandCatalogue::Optional) == "1") {
            action->label3.clear();
            setCell(row, col::Label3, {});
        }
    }
    if (!failed && runs(col::Value3) && has(cmd, CommandCatalogue::Highest3)) {
        const std::string &p3 = cell(row, col::Value3);
        const std::string p2 = common::upperCase(cell(row, col::Value2));
        // For these three commands Value3 is required only if Value2 starts with 'T' or 'W', and
        // its range is not tested here.
        if (cmd.group == 'W' && (cmd.command == 'R' || cmd.command == 'G' || cmd.command == 'U')) {
            if ((p2.starts_with('T') || p2.starts_with('W')) && common::trim(p3).empty()) {
                failed = col::Value3;
                message = 216;
            }
        } else if (p3.empty()) {
            if (field(cmd, CommandCatalogue::Optional) == "1") {
                action->label3.clear();
                setCell(row, col::Label3, {});
            } else {
                failed = col::Value3;
                message = 217;
            }
        } else {
            // The result is not used: a value outside the limits is reported, but the line can
            // still pass.
            checkRange(row, col::Value3, p3, cmd, true);
        }
    }
    for (const int c : {int(col::Then), int(col::Else)}) {
        if (!failed && runs(c) && has(cmd, CommandCatalogue::ThenElse)) {
            const int64_t v = cellValue(cell(row, c));
            // An empty cell counts as 0, so a command that uses jumps needs both targets filled
            // in.
            if (v < 1 || v > 1999) {
                failed = c;
                message = c == col::Then ? 218 : 219;
            }
        }
    }
    if (!message)
        return true;
    // Keeps the row and column of the fault, which fillGrid() clears again.
    m_pending = {row, failed};
    m_view.showMessage(text(221), text(message) + "!\n" + text(220) + std::to_string(row + 1), true);
    return false;
}

} // namespace schededit
