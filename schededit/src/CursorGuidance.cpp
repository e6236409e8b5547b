// The cursor guidance of the timetable grid: where a move may go, the prompts below the
// grid, and the choice of a line's group and command.
#include "schededit/TimetableGrid.h"

#include "common/Cp1252.h"
#include "common/TextLines.h"

#include <algorithm>

namespace schededit {

namespace {

// Folds only the plain letters a to z, for example 107 (k) to 75 (K). Digits pass unchanged, which
// commands such as S0 need, and so do umlauts.
char upper(int key)
{
    return char(key >= 'a' && key <= 'z' ? key - 32 : key);
}

} // namespace

// Asks about a group before one of its commands is chosen: one command with the field is enough.
// Only the letters A to Z are tried, so a field that just a digit command has does not count here,
// while PickCommandFromPanel also counts the digits.
bool TimetableGrid::anyHas(char group, int which) const
{
    for (char k = 'A'; k <= 'Z'; ++k)
        if (has({group, k}, which))
            return true;
    return false;
}

// Keeps the grid cell and the stored action in step. The cell is written first and in any case; a
// row that has no action yet shows the text without storing it anywhere else.
void TimetableGrid::setValue(int row, int column, const std::string &value)
{
    setCell(row, column, value);
    TimetableAction *action = actionAt(row);
    if (!action)
        return;
    switch (column) {
    case col::Label1: action->label1 = value; break;
    case col::Value1: action->value1 = value; break;
    case col::Label2: action->label2 = value; break;
    case col::Value2: action->value2 = value; break;
    case col::Label3: action->label3 = value; break;
    case col::Value3: action->value3 = value; break;
    // The target lines are stored as 16-bit numbers while the cell keeps the text, so a text such
    // as 12 is turned into the number 12 here and in the Else column.
    case col::Then: action->thenLine = int16_t(cellValue(value)); break;
    case col::Else: action->elseLine = int16_t(cellValue(value)); break;
    case col::Comment: action->comment = value; break;
    // The group and command columns end here on purpose of the design below: their letters, names
    // and id are set together by SetLineGroup and SetLineCommand, as a cell text alone would not
    // give them.
    default: break;
    }
}

// Finds the next column that the command really uses. The stage tells what has just been dealt
// with: 0 the group, 1 the command, 2 the first value, 8 the second value, 11 the third; other
// stages lead to the comment. With the built-in rows, stage 1 gives Value1 for BA, Value2 for LA,
// which has only a locomotive, Then for TC and Comment for CA.
int TimetableGrid::NextEditColumn(char group, int stage, char command) const
{
    const Cmd cmd {group, command};
    // The tail shared by stages 2 and 8: third value, then the branch lines, then the comment. The
    // order is that of the columns, so no cell the command needs is jumped over.
    auto after2 = [&] {
        if (has(cmd, CommandCatalogue::Prompt3))
            return int(col::Value3);
        return has(cmd, CommandCatalogue::ThenElse) ? int(col::Then) : int(col::Comment);
    };
    switch (stage) {
    // A group without a named command, such as K in the built-in rows, has nothing to choose in
    // the command column and goes straight to its comment.
    case 0: return anyHas(group, CommandCatalogue::Name) ? col::Command : col::Comment;
    case 1:
        // A command below 1 means that none has been chosen yet, so there are no parameters to ask
        // about. DA and DP take none either.
        if ((group == 'D' && (command == 'A' || command == 'P')) || command < 1)
            return col::Comment;
        if (has(cmd, CommandCatalogue::Prompt1))
            return col::Value1;
        // Without a first value, the search goes on exactly as if that value had just been
        // entered.
        [[fallthrough]];
    case 2:
        if (command < 1)
            return col::Comment;
        return has(cmd, CommandCatalogue::Prompt2) ? int(col::Value2) : after2();
    case 8: return command < 1 ? int(col::Comment) : after2();
    case 11: return command >= 1 && has(cmd, CommandCatalogue::ThenElse) ? col::Then : col::Comment;
    default: return col::Comment;
    }
}

// Prepares a column for entry: writes the label beside a value, fills an empty cell with a default
// where there is one, and shows the prompt. It works on event.row and leaves the event itself
// unchanged. Placing the cursor is left to the caller, apart from the route menu, which sets it
// after a choice. The action must already carry its group and command letters, because labels and
// prompts are looked up by them.
void TimetableGrid::ShowColumnPrompt(int column, GridEvent &event)
{
    const int row = event.row;
    TimetableAction *action = actionAt(row);
    const Cmd cmd = cmdOf(action);
    // Only the second of the four lines is filled; the others are passed on empty.
    std::array<std::string, 4> lines;
    switch (column) {
    case col::Group: m_view.showGroupPanel(); return;
    case col::Command: m_view.showCommandPanel(cmd.group); return;
    case col::Value1:
        lines[1] = "   " + field(cmd, CommandCatalogue::Prompt1);
        setValue(row, col::Label1, field(cmd, CommandCatalogue::Label1));
        // The prompt is shown before the route menu can open, so this case returns by itself
        // instead of using the common call at the end.
        m_view.showPromptLines(lines);
        // The first value of the E commands and of LD is a route number, so the route names can be
        // offered for it.
        if (cmd.group == 'E' || (cmd.group == 'L' && cmd.command == 'D'))
            offerRouteMenu(row, event.ctrl);
        return;
    case col::Value2:
        // Only an empty cell is filled, so a locomotive already entered stays when the cursor
        // comes back to it.
        if (cell(row, col::Value2).empty() &&
            m_catalogue.number(cmd.group, cmd.command, CommandCatalogue::ValueKind2) == int(ValueListKind::Locomotive))
            setValue(row, col::Value2, m_doc.currentLocoName);
        lines[1] = "   " + field(cmd, CommandCatalogue::Prompt2);
        setValue(row, col::Label2, field(cmd, CommandCatalogue::Label2));
        break;
    case col::Value3:
        // Takes the second value and its label over from the grid, so that the action holds what
        // the cells show before the third value is asked for.
        if (action) {
            action->value2 = cell(row, col::Value2);
            action->label2 = cell(row, col::Label2);
        }
        lines[1] = "   " + field(cmd, CommandCatalogue::Prompt3);
        setValue(row, col::Label3, field(cmd, CommandCatalogue::Label3));
        break;
    case col::Then:
    case col::Else: {
        const bool then = column == col::Then;
        if (cellValue(cell(row, column)) == 0)
            setValue(row, column, std::to_string(m_doc.currentLine + (then ? 2 : 1)));
        lines[1] = text(then ? 222 : 223) + "1999)";
        break;
    }
    case col::Comment:
        // A command without a third value can come here directly from the second one, so the copy
        // made for the third column is needed here too.
        if (action) {
            action->value2 = cell(row, col::Value2);
            action->label2 = cell(row, col::Label2);
        }
        if (m_view.skipCommentTicked())
            m_view.moveOnLater();
        lines[1] = text(224) + std::to_string(m_doc.currentLine + 1) + text(225);
        break;
    default: return;
    }
    m_view.showPromptLines(lines);
}

// Places the cursor on the group cell of event.row, which the caller may have changed beforehand
// to jump to another line. The column in the event is set to match; callers in move then return 0,
// as the cursor has already been placed.
void TimetableGrid::ReturnToGroupCell(GridEvent &event)
{
    m_view.showCell(event.row, col::Line);
    event.column = col::Group;
    m_grid.SetGridCell(event.row, col::Group);
    m_view.showLineNumber(event.row + 1);
    m_view.showGroupPanel();
}

// True means that the cursor has already been sent elsewhere and the caller must stop. A line
// without a group has to get one first, and a K line has no cells to fill but its comment. It is
// asked before the cell checks, so those run only on lines with a command group.
bool TimetableGrid::groupEmptyOrComment(GridEvent &event)
{
    if (cell(event.row, col::Group).empty()) {
        ReturnToGroupCell(event);
        return true;
    }
    if (cmdOf(actionAt(event.row)).group == 'K') {
        m_grid.SetGridCell(event.row, col::Comment);
        ShowColumnPrompt(col::Comment, event);
        return true;
    }
    return false;
}

// Decides where a cursor move ends. A result of 1 leaves the move to go on with the column in the
// event, which may have been changed here; 0 means that the cursor stays or has already been
// placed with SetGridCell. The order matters: commit the cell, check the line being left, go back
// to a pending cell, step over label columns, and only then treat the target column.
int TimetableGrid::move(GridEvent &event)
{
    // The cell being left is judged first, so that the line checks below see what stays; a
    // refused value keeps the cursor in its cell for correction.
    if (!m_grid.CommitGridCell())
        return 0;
    const int r = event.row;
    const auto reason = GridMoveReason(event.key);
    m_view.showLineNumber(r + 1);
    // Remembers the row for each sequence. Sequences count from 1, and the clamp keeps a number
    // outside the range, such as 0, from picking a wrong entry.
    m_doc.lastLines[size_t(std::clamp(m_doc.currentSequence, 1, kSequenceCount))] = r;
    // The line being left is checked before the current line changes, as it is the one to be
    // judged. While a pending cell remains, the current line stays where it was, so the entry can
    // be corrected there.
    if (r != m_doc.currentLine) {
        if (m_linePending && CheckCurrentLine(0))
            m_linePending = false;
        if (!m_pending.column)
            m_doc.currentLine = r;
    }
    // Column 0 stands for no pending cell. The pending cell is copied and cleared before the
    // cursor is set; if setting it leads to another move, that move must not be sent back again.
    if (m_pending.column) {
        m_view.showCell(r, col::Line);
        const PendingCell pending = m_pending;
        m_pending = {};
        m_grid.SetGridCell(pending.row, pending.column);
        return 0;
    }
    // Label columns are filled by the program and hold no entry. A move to the left goes on to the
    // column before the label, any other move to the value right of it. This relies on each value
    // column following its label directly.
    int c = event.column;
    if (c == col::Label1 || c == col::Label2 || c == col::Label3)
        c = reason == GridMoveReason::Left ? c - 1 : c + 1;
    event.column = c;
    const Cmd cmd = cmdOf(actionAt(r));

    // Moves on to a later column of the line with its prompt.
    auto moveOnTo = [&](int target) {
        event.column = target;
        ShowColumnPrompt(target, event);
        return 1;
    };
    // A failed check of the cells left of the limit leads to the failing cell.
    auto checkFails = [&](int limit) {
        if (CheckCurrentLine(limit))
            return false;
        // Works on a copy, so row and column stay fixed even if setting the cursor changes the
        // pending cell.
        const PendingCell pending = m_pending;
        m_grid.SetGridCell(pending.row, pending.column);
        return true;
    };

    // The value and branch columns follow one pattern: first the group, then the cells to the
    // left, then whether the command uses this column at all. If it does not, the cursor is led on
    // to a later column.
    switch (c) {
    case col::Line:
    case col::Picture:
        if (c == col::Line && event.ctrl)
            showJumpMenu(r);
        m_view.showCell(r, col::Line);
        // These columns take no entry, so just two moves lead out of them: the next cell goes to
        // the group of the same line, Ctrl+Home to the group of the first line.
        if (reason == GridMoveReason::NextCell || reason == GridMoveReason::CtrlHome) {
            event.row = reason == GridMoveReason::CtrlHome ? 0 : r;
            event.column = col::Group;
            m_grid.SetGridCell(event.row, col::Group);
            ShowColumnPrompt(col::Group, event);
        }
        return 0;
    case col::Group: ShowColumnPrompt(col::Group, event); return 1;
    case col::Command:
        // A command has meaning only within a group, so the group has to be chosen first.
        if (cell(r, col::Group).empty()) {
            ReturnToGroupCell(event);
            return 0;
        }
        if (cmd.group == 'K') {
            groupEmptyOrComment(event);
            return 0;
        }
        // For these moves the target is the first column that any command of the group can use;
        // other moves keep the command column.
        if (reason == GridMoveReason::NextCell || reason == GridMoveReason::Left || reason == GridMoveReason::Up ||
            reason == GridMoveReason::Down) {
            event.column = col::Comment;
            // The first hit ends the search, so the pairs must stay in column order. A group with
            // named commands gets the command column, one with none of these fields keeps the
            // comment set above.
            for (const auto &[which, column] : {std::pair {int(CommandCatalogue::Name), int(col::Command)},
                                               std::pair {int(CommandCatalogue::Prompt1), int(col::Value1)},
                                               std::pair {int(CommandCatalogue::Prompt2), int(col::Value2)},
                                               std::pair {int(CommandCatalogue::Prompt3), int(col::Value3)},
                                               std::pair {int(CommandCatalogue::ThenElse), int(col::Then)}})
                if (anyHas(cmd.group, which)) {
                    event.column = column;
                    break;
                }
        }
        ShowColumnPrompt(col::Command, event);
        return 1;
    case col::Value1: {
        if (cell(r, col::Group).empty()) {
            ReturnToGroupCell(event);
            return 0;
        }
        // With Ctrl held, the jump in this line is followed instead of edited: its first value is
        // a line number counted from 1, so 12 leads to row 11. The event is copied so that the
        // original keeps its row, and a number outside the grid leaves the cursor where it is.
        if (event.ctrl && cell(r, col::Group) == text(229) && cell(r, col::Command) == text(230)) {
            GridEvent target = event;
            target.row = int(cellValue(cell(r, col::Value1))) - 1;
            if (target.row >= 0 && target.row <= kLastRow)
                ReturnToGroupCell(target);
            return 0;
        }
        if (groupEmptyOrComment(event) || checkFails(col::Value1))
            return 0;
        // The first field the command has wins, in column order, with the comment as the last
        // resort. LA, for example, has no first value and goes on to its locomotive in Value2.
        int target = col::Comment;
        if (has(cmd, CommandCatalogue::Prompt1))
            target = col::Value1;
        else if (has(cmd, CommandCatalogue::Prompt2))
            target = col::Value2;
        else if (has(cmd, CommandCatalogue::Prompt3))
            target = col::Value3;
        else if (has(cmd, CommandCatalogue::ThenElse))
            target = col::Then;
        event.column = target;
        ShowColumnPrompt(target, event);
        m_grid.SetGridCell(r, target);
        return 0;
    }
    case col::Value2: {
        if (groupEmptyOrComment(event) || checkFails(col::Value2))
            return 0;
        // Stage 8 asks for what follows the second value, which this command does not have.
        if (!has(cmd, CommandCatalogue::Prompt2))
            return moveOnTo(NextEditColumn(cmd.group, 8, cmd.command));
        // Comes before the default below, because it may itself fill an empty cell with the
        // current locomotive; the cell is then read again.
        ShowColumnPrompt(col::Value2, event);
        if (common::trim(cell(r, col::Value2)).empty()) {
            const auto kind = ValueListKind(m_catalogue.number(cmd.group, cmd.command, CommandCatalogue::ValueKind2));
            auto first = [&](ValueListKind k, char group = 0) {
                // An empty list gives an empty text, as there is no first item to take, and
                // nothing is written in that case.
                const auto items = GridController::splitItems(m_lists.list(k, group));
                return items.empty() ? std::string() : items.front();
            };
            std::string value;
            // Offers a usual value for a blank cell according to the kind of list: the last bus,
            // the first word or file of the list, or = for a comparison. Kinds not named here,
            // such as a free entry, leave the cell blank.
            switch (kind) {
            case ValueListKind::Locomotive: value = m_doc.currentLocoName; break;
            case ValueListKind::SoundFile: value = first(kind); break;
            case ValueListKind::Bus: value = std::to_string(lastBus); break;
            case ValueListKind::BlockWord:
            case ValueListKind::SignalWord: value = first(kind); break;
            // Turnout words mean different things by group: group W wants wait or test, the test
            // group a position. The letter passed on picks the matching list, with T for any group
            // other than W.
            case ValueListKind::TurnoutWord: value = first(kind, cmd.group == 'W' ? 'W' : 'T'); break;
            case ValueListKind::Comparison: value = "="; break;
            default: break;
            }
            if (!value.empty())
                setValue(r, col::Value2, value);
        }
        return 1;
    }
    case col::Value3:
        if (groupEmptyOrComment(event) || checkFails(col::Value3))
            return 0;
        if (has(cmd, CommandCatalogue::Prompt3)) {
            ShowColumnPrompt(col::Value3, event);
            return 1;
        }
        // Without a third value, the branch lines come next if the command has them, otherwise the
        // comment.
        return moveOnTo(has(cmd, CommandCatalogue::ThenElse) ? col::Then : col::Comment);
    case col::Then:
    case col::Else: {
        if (groupEmptyOrComment(event) || checkFails(c))
            return 0;
        // With Ctrl held, a target within the grid is visited instead of edited: 6 leads to row 5.
        // An empty or too large target falls through to the normal handling.
        const int64_t v = cellValue(cell(r, c));
        if (event.ctrl && v > 0 && v <= kLastRow + 1) {
            event.row = int(v) - 1;
            event.column = col::Group;
            m_grid.SetGridCell(event.row, col::Group);
            m_view.showLineNumber(int(v));
            m_view.showGroupPanel();
            return 0;
        }
        // The turnout commands have no branch lines in the built-in rows, but a second value
        // beginning with T, in either case, asks to test the turnout, and such a test needs both
        // targets.
        const bool switchTest =
            cmd.group == 'W' && common::upperCase(cell(r, col::Value2)).starts_with('T');
        if (has(cmd, CommandCatalogue::ThenElse) || switchTest) {
            ShowColumnPrompt(c, event);
            return 1;
        }
        event.column = col::Comment;
        if (c == col::Then || cmd.group == 'W')
            ShowColumnPrompt(col::Comment, event);
        return 1;
    }
    case col::Comment:
        if (cell(r, col::Group).empty()) {
            ReturnToGroupCell(event);
            return 0;
        }
        ShowColumnPrompt(col::Comment, event);
        return 1;
    default: return 0;
    }
}

// Offers the lines that lead to this one, through Then, Else or a jump. Entry ids run on from
// kJumpMenuFirst without gaps, in step with m_jumpMenuLines, so the third entry has the id
// kJumpMenuFirst + 2 and its line at index 2. Both lists must therefore grow together, as the
// helper does.
void TimetableGrid::showJumpMenu(int row)
{
    std::vector<std::pair<int, std::string>> entries;
    m_jumpMenuLines.clear();
    const int target = row + 1;
    for (int r = 0; r <= kLastRow && kJumpMenuFirst + int(entries.size()) <= kJumpMenuLast; ++r) {
        const std::string line = std::to_string(r + 1);
        auto add = [&](int suffix) {
            entries.emplace_back(kJumpMenuFirst + int(entries.size()), text(170) + line + text(suffix));
            m_jumpMenuLines.push_back(r + 1);
        };
        if (cellValue(cell(r, col::Then)) == target)
            add(226);
        else if (cellValue(cell(r, col::Else)) == target)
            add(227);
        // One row can add two entries, so the room for another id is tested again here; the loop
        // condition only vouches for the first.
        if (cell(r, col::Group) == text(229) && cellValue(cell(r, col::Value1)) == target &&
            kJumpMenuFirst + int(entries.size()) <= kJumpMenuLast)
            add(228);
    }
    if (entries.empty())
        return;
    // A result below the first id stands for no entry, and the cursor is then left alone.
    const int chosen = m_view.popupMenu(entries);
    if (chosen >= kJumpMenuFirst)
        jumpMenuChosen(chosen);
}

// Opens the menu by itself if the list is ticked or the cell is still blank, and on Ctrl in any
// case. Otherwise a value already entered is not disturbed.
void TimetableGrid::offerRouteMenu(int row, bool ctrl)
{
    if (m_routeNames.empty())
        return;
    // Set even when the menu does not open now, because showRouteMenuAgain accepts a later request
    // only after this.
    m_routeMenuBuilt = true;
    if (m_view.routeListTicked() || common::trim(cell(row, col::Value1)).empty() || ctrl)
        showRouteMenu(row);
}

// The route number travels inside the menu id: an id of kRouteMenuBase + 14 puts 14 into the cell.
// This needs no list beside the menu, but limits the routes that can be chosen to 1 to 999.
void TimetableGrid::showRouteMenu(int row)
{
    std::vector<std::pair<int, std::string>> entries;
    entries.reserve(m_routeNames.size());
    for (const auto &[route, name] : m_routeNames)
        entries.emplace_back(kRouteMenuBase + route, name);
    const int chosen = m_view.popupMenu(entries);
    // The base itself would be route 0, so it is refused along with ids outside the range of this
    // menu.
    if (chosen <= kRouteMenuBase || chosen >= kRouteMenuBase + 1000)
        return;
    setValue(row, col::Value1, std::to_string(chosen - kRouteMenuBase));
    // The choice counts as an entry by hand: the line is checked when the cursor leaves it, and
    // the document is marked as changed.
    m_linePending = true;
    m_doc.modified = true;
    m_grid.SetGridCell(row, col::Value1);
}

// Needs an earlier offer, route names and an action in the current row, since the chosen number is
// stored in that action.
void TimetableGrid::showRouteMenuAgain()
{
    if (m_routeMenuBuilt && !m_routeNames.empty() && actionAt(currentRow()))
        showRouteMenu(currentRow());
}

void TimetableGrid::jumpMenuChosen(int id)
{
    // An id below the first one wraps to a huge index here; the test that follows refuses it
    // before the index is used.
    const size_t index = size_t(id - kJumpMenuFirst);
    if (id < kJumpMenuFirst || index >= m_jumpMenuLines.size())
        return;
    GridEvent event;
    event.row = m_jumpMenuLines[index] - 1;
    // Set before the cursor moves, so that a move to this row no longer counts as leaving another
    // line.
    m_doc.currentLine = event.row;
    ReturnToGroupCell(event);
}

// Handles three cases: a row without an action gets a new one, a different group resets the line,
// and the same group again keeps the values and only renews the name. The event must stand on the
// group column, because the cells to be emptied are counted from it.
int TimetableGrid::SetLineGroup(GridEvent &event)
{
    const char group = upper(event.key);
    const int row = event.row;
    TimetableAction *action = actionAt(row);
    if (!action) {
        action = &createAction(row, group);
    } else if (action->letters.group != group) {
        // The undo copy has to be taken before anything is emptied, or it would hold the reset
        // line.
        SaveUndoCopy(*action, UndoKind::Changed);
        // The cells right of the group are emptied, and so is what they showed of the line.
        for (int c = event.column + 1; c <= event.column + 9 && c < col::Count; ++c)
            setCell(row, c, {});
        // Copied before the reset, so that the place of the line in its sequence, its serial and
        // its comment outlive the change of group; everything else belonged to the old one.
        const TimetableAction kept = *action;
        *action = TimetableAction {};
        action->sequence = kept.sequence;
        action->line = kept.line;
        action->comment = kept.comment;
        action->serial = kept.serial;
        action->letters.group = group;
    }
    // K has no command to choose, so SetLineCommand cannot supply the id. The built-in command
    // rows leave 31 unused.
    if (group == 'K')
        action->commandId = 31;
    action->groupName = m_catalogue.cell(group, 0, CommandCatalogue::GroupName);
    setCell(row, col::Group, action->groupName);
    m_linePending = true;
    m_doc.modified = true;
    return 1;
}

void TimetableGrid::applyCommandDefaults(int row, int next, Cmd cmd)
{
    if (next == col::Value1) {
        std::string value;
        if ((cmd.group == 'I' || cmd.group == 'Z') && cell(row, col::Value1).empty())
            value = std::to_string(m_doc.currentSequence);
        else if (cmd.group == 'A')
            value = std::to_string(lastAddress);
        if (!value.empty()) {
            setValue(row, col::Value1, value);
            if (TimetableAction *action = actionAt(row))
                action->label1 = field(cmd, CommandCatalogue::Label1);
        }
    } else if (next == col::Value2 && cell(row, col::Value2).empty()) {
        // Reached only when the command has no first value, as with LA. For LF the cursor stops at
        // the speed step first, and the locomotive is filled in later by ShowColumnPrompt.
        if (cmd.group == 'L') {
            setValue(row, col::Value2, m_doc.currentLocoName);
        } else if (m_catalogue.number(cmd.group, cmd.command, CommandCatalogue::ValueKind2) ==
                   int(ValueListKind::TimetableFile)) {
            const auto files = GridController::splitItems(m_lists.list(ValueListKind::TimetableFile));
            if (!files.empty())
                setValue(row, col::Value2, files.front());
        }
    }
}

// Takes a typed key as the command of the line. A row without a group or a key that the group does
// not know changes nothing. The result is 0 in each case, as the cursor is placed here.
int TimetableGrid::SetLineCommand(GridEvent &event)
{
    const int row = event.row;
    TimetableAction *action = actionAt(row);
    if (!action)
        return 0;
    const char k = upper(event.key);
    const Cmd cmd {action->letters.group, k};
    if (!m_catalogue.commandExists(cmd.group, k))
        return 0;
    // Values entered for another command would not fit the new parameters, so action and cells are
    // emptied together. A first choice, or the same command again, keeps what is there.
    if (action->letters.command && action->letters.command != k) {
        action->label1.clear();
        action->value1.clear();
        action->label2.clear();
        action->value2.clear();
        action->label3.clear();
        action->value3.clear();
        action->thenLine = 0;
        action->elseLine = 0;
        for (int c = col::Label1; c <= col::Else; ++c)
            setCell(row, c, {});
    }
    action->commandName = field(cmd, CommandCatalogue::Name);
    setCell(row, col::Command, action->commandName);
    // The letter has to be stored before the prompt is shown, because ShowColumnPrompt finds label
    // and prompt through the action.
    action->letters.command = k;
    action->commandId = int16_t(m_catalogue.number(cmd.group, k, CommandCatalogue::Id));
    m_linePending = true;
    m_doc.modified = true;
    const int next = NextEditColumn(cmd.group, 1, k);
    applyCommandDefaults(row, next, cmd);
    // The next column goes into a copy, so the event of the caller keeps its own column.
    GridEvent at = event;
    at.column = next;
    m_grid.SetGridCell(row, next);
    ShowColumnPrompt(next, at);
    return 0;
}

// Does the work of a typed group letter and then moves on to the command, or to the comment for a
// group without commands. The letter should be upper case: SetLineGroup folds it, but
// NextEditColumn gets it as it is.
void TimetableGrid::PickGroupFromPanel(char letter)
{
    GridEvent event;
    // Falls back on the current line of the document when the grid reports no row.
    event.row = m_grid.currentRow() >= 0 ? m_grid.currentRow() : m_doc.currentLine;
    event.column = col::Group;
    event.key = letter;
    SetLineGroup(event);
    event.column = NextEditColumn(letter, 0, 0);
    m_grid.SetGridCell(event.row, event.column);
    ShowColumnPrompt(event.column, event);
}

void TimetableGrid::PickCommandFromPanel(int button)
{
    const int row = m_grid.currentRow() >= 0 ? m_grid.currentRow() : m_doc.currentLine;
    TimetableAction *action = actionAt(row);
    if (!action)
        return;
    // Buttons are numbered by the existing commands of the group, from 676 on and with digits
    // before letters. With the built-in rows of group B, which are A, F, H, L, N and R, button 678
    // is the third and gives H. The panel has to list its commands in the same order.
    int count = 0;
    char k = 0;
    for (char c = '0'; c <= 'Z' && !k; ++c)
        if (m_catalogue.commandExists(action->letters.group, c) && ++count == button - 675)
            k = c;
    // A button number below 676 or beyond the last command of the group matches nothing and leaves
    // the line unchanged.
    if (!k)
        return;
    const Cmd cmd {action->letters.group, k};
    setCell(row, col::Command, field(cmd, CommandCatalogue::Name));
    const int next = NextEditColumn(cmd.group, 1, k);
    applyCommandDefaults(row, next, cmd);
    m_grid.SetGridCell(row, next);
    // Fetched again, because cells and cursor have been set since the pointer was taken, and the
    // pointer should not be relied on across those calls.
    action = actionAt(row);
    action->commandName = field(cmd, CommandCatalogue::Name);
    action->letters.command = k;
    action->commandId = int16_t(m_catalogue.number(cmd.group, k, CommandCatalogue::Id));
    GridEvent at;
    at.row = row;
    at.column = next;
    // Comes after the letter and id are stored, since the prompt is chosen by the command in the
    // action.
    ShowColumnPrompt(next, at);
    m_doc.modified = true;
    m_linePending = true;
}

} // namespace schededit
