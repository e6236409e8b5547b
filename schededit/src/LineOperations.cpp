/*
 * Edits whole lines of the current sequence: copy, cut, insert, paste, clear, a picked command and
 * a single undo, keeping document, grid and jump numbers in step. Cut and insert test for jumps
 * that would leave the sequence, then shift the lines, report the jumps to the place and renumber
 * them, in that order. One undo copy, m_undo, is shared by them all and has to follow each shift
 * of lines. Rows count from 0 and lines from 1, so line is row + 1.
 */
#include "schededit/JumpTargets.h"
#include "schededit/TimetableGrid.h"

#include "common/TextLines.h"

#include <cstdio>

namespace schededit {

// Falls back on the document's line while the grid has no current row, and on row 0 if the result
// lies outside the sequence, so callers can use it as an index untested.
int TimetableGrid::currentRow() const
{
    const int row = m_grid.currentRow() >= 0 ? m_grid.currentRow() : m_doc.currentLine;
    return row >= 0 && row <= kLastRow ? row : 0;
}

// On an empty row the clipboard keeps what it held.
void TimetableGrid::CopyLine()
{
    if (const TimetableAction *action = actionAt(currentRow()))
        m_clipboard = *action;
}

// Replaces any earlier copy and starts with no recorded jumps, so CutLine has to add its jumps
// after this call. The generation lets UndoLastChange notice that the sequence has been replaced
// since.
void TimetableGrid::SaveUndoCopy(const TimetableAction &action, UndoKind kind)
{
    m_undo = {action, kind, m_doc.generation(m_doc.currentSequence), {}};
}

std::string TimetableGrid::jumpEntry(int line, char kind) const
{
    char number[16];
    std::snprintf(number, sizeof number, "%04d", line);
    const int tail = kind == 'J' ? 145 : kind == 'N' ? 146 : 147;
    return text(141) + number + text(tail);
}

void TimetableGrid::reportJumpsTo(int place)
{
    if (!m_doc.jumpDisplay)
        return;
    std::vector<std::string> entries;
    for (const JumpReference &ref : jumpsToPlace(m_doc, m_doc.currentSequence, place))
        entries.push_back(jumpEntry(ref.line, ref.kind));
    if (!entries.empty())
        m_view.reportJumps(place, entries);
}

// Returns true when the shift must not take place. It has to be asked before anything is changed,
// as the callers simply return and have nothing to roll back.
bool TimetableGrid::refuseJumpsLeaving(int place, int delta, int skipLine)
{
    const auto lines = jumpsLeavingRange(m_doc, m_doc.currentSequence, place, delta, skipLine);
    if (lines.empty())
        return false;
    std::string names;
    for (int line : lines)
        names += (names.empty() ? "" : ", ") + std::to_string(line);
    m_view.showMessage(text(134), text(299) + names, true);
    return true;
}

// RefreshSequenceGrid puts the selection and the current line back to the first row, so the row is
// set again after it.
void TimetableGrid::afterShift(int row)
{
    m_doc.modified = true;
    RefreshSequenceGrid();
    m_doc.currentLine = row;
    m_grid.SetGridCell(row, col::Group);
    m_view.showLineNumber(row + 1);
}

void TimetableGrid::CutLine()
{
    const int row = currentRow();
    // The cut line is skipped in the test because its own jumps go away with it.
    const int line = row + 1;
    // Cutting line 1 would turn jumps to it into "no jump" or an invalid action number.
    if (refuseJumpsLeaving(line, -1, line))
        return;
    m_grid.DropGridEdit();
    CopyLine();
    const bool hadAction = actionAt(row) != nullptr;
    // An earlier undo copy is shifted before a new one may take its place; when the row is empty
    // no new copy is made and the old one stays in use. Shifting afterwards would apply the cut to
    // the copy made by it.
    shiftUndoCopy(line, -1);
    if (const TimetableAction *action = actionAt(row)) {
        SaveUndoCopy(*action, UndoKind::Cut);
        m_doc.remove(m_doc.currentSequence, line);
    }
    m_doc.closeLine(m_doc.currentSequence, line);
    // The lines have closed up but the references still hold their old numbers, so a search for
    // the line finds the jumps that meant the cut action. Renumbering first would hide them among
    // the jumps to the line above.
    reportJumpsTo(line);
    // Without an action no new undo copy was taken, and the jumps would be added to the copy of an
    // earlier change.
    if (hadAction) {
        // The cut moves jumps to the cut line onto the line above it; an undo puts them back.
        for (int i = 1; i <= kLastRow + 1; ++i) {
            const TimetableAction *a = m_doc.at(m_doc.currentSequence, i);
            if (!a)
                continue;
            if (a->thenLine == line)
                m_undo.jumpsToLine.emplace_back(i, 'J');
            if (a->elseLine == line)
                m_undo.jumpsToLine.emplace_back(i, 'N');
            if (a->letters.group == 'G' && cellValue(a->value1) == line)
                m_undo.jumpsToLine.emplace_back(i, 'G');
        }
    }
    RenumberJumpTargets(m_doc, m_doc.currentSequence, line, -1);
    afterShift(row);
}

// Both refusals come before the first change, so false means that the document is as it was. The
// last line has to be empty because opening a line pushes the ones after it down by one.
bool TimetableGrid::InsertEmptyLine()
{
    const int row = currentRow();
    const int line = row + 1;
    if (actionAt(kLastRow)) {
        m_view.showMessage(text(134), text(298), true);
        return false;
    }
    if (refuseJumpsLeaving(line, +1, 0))
        return false;
    m_grid.DropGridEdit();
    m_doc.openLine(m_doc.currentSequence, line);
    shiftUndoCopy(line, +1);
    reportJumpsTo(line);
    RenumberJumpTargets(m_doc, m_doc.currentSequence, line, +1);
    afterShift(row);
    return true;
}

// The clipboard is copied, so it can be pasted again. The line is added only after InsertEmptyLine
// has renumbered the others, which is why its own jumps stay as copied.
void TimetableGrid::PasteLine()
{
    const int row = currentRow();
    if (!InsertEmptyLine())
        return;
    // The copied line keeps its then and else lines wherever it goes.
    TimetableAction pasted = m_clipboard;
    pasted.sequence = int16_t(m_doc.currentSequence);
    pasted.line = int16_t(row + 1);
    TimetableAction &added = m_doc.append(std::move(pasted));
    m_doc.index(m_doc.currentSequence, row + 1, added);
    ShowLineInGrid(added);
    m_grid.SetGridCell(row, col::Group);
}

// Empties a line but leaves the lines below it in place, so no jump needs a new number. The undo
// copy is taken before the removal; on an empty row the earlier undo copy is kept.
void TimetableGrid::ClearLine(bool record, int row)
{
    m_grid.DropGridEdit();
    if (TimetableAction *action = actionAt(row)) {
        m_doc.currentLine = row;
        SaveUndoCopy(*action, UndoKind::Cleared);
        m_doc.remove(m_doc.currentSequence, row + 1);
    }
    for (int c = col::Group; c < col::Count; ++c)
        setCell(row, c, {});
    m_grid.SetGridCell(row, col::Group);
    if (record) {
        GridEvent event;
        event.row = row;
        event.column = col::Group;
        ShowColumnPrompt(col::Group, event);
    }
    m_linePending = false;
    m_doc.modified = true;
}

// Moves the undo copy along with the lines. An insert at 5 takes 5 to 6; a cut of 5 takes 6 to 5
// and leaves 5, the place to which the cut action returns.
void TimetableGrid::shiftUndoCopy(int line, int delta)
{
    if (!hasUndoCopy() || m_undo.action.sequence != m_doc.currentSequence)
        return;
    auto moved = [line, delta](int l) { return delta > 0 ? (l >= line ? l + 1 : l) : (l > line ? l - 1 : l); };
    m_undo.action.line = int16_t(moved(m_undo.action.line));
    std::erase_if(m_undo.jumpsToLine, [line, delta](const auto &jump) { return delta < 0 && jump.first == line; });
    for (auto &jump : m_undo.jumpsToLine)
        jump.first = moved(jump.first);
}

// Brings the undo copy in line with copyLines or moveLines. If the place it would go back to was
// written over, the whole copy is given up.
void TimetableGrid::linesCopied(int sequence, const CopyRange &range, bool move)
{
    if (!hasUndoCopy() || m_undo.action.sequence != sequence)
        return;
    // A changed line is found by its serial number wherever it went.
    if (m_undo.kind == UndoKind::Changed)
        return;
    const int line = lineAfterCopy(range, move, m_undo.action.line);
    if (line == 0) {
        m_undo = {};
        return;
    }
    m_undo.action.line = int16_t(line);
    std::erase_if(m_undo.jumpsToLine,
                  [&](auto &jump) { return (jump.first = lineAfterCopy(range, move, jump.first)) == 0; });
}

// Takes back one change and then empties m_undo, so a second call does nothing. A changed line is
// overwritten where it stands, while a cut or cleared one needs a new action.
void TimetableGrid::UndoLastChange()
{
    if (!hasUndoCopy() || m_undo.action.sequence != m_doc.currentSequence)
        return;
    // Another timetable or a new one was made since the copy was taken.
    if (m_undo.generation != m_doc.generation(m_doc.currentSequence)) {
        m_undo = {};
        return;
    }
    TimetableAction restored = m_undo.action; // the place it goes back to does not move
    if (m_undo.kind == UndoKind::Changed) {
        // The changed line, wherever it stands now; a line that was written over is gone.
        const int now = m_doc.lineOf(m_doc.currentSequence, restored.serial);
        if (now < 1) {
            m_undo = {};
            return;
        }
        restored.line = int16_t(now);
    }
    const int line = restored.line;
    if (line < 1 || line > kLastRow + 1)
        return;
    TimetableAction *target = nullptr;
    if (m_undo.kind != UndoKind::Changed) {
        m_doc.currentLine = line - 1;
        m_grid.DropGridEdit();
        // A cut line goes back between its neighbours; a cleared one into its own place,
        // unless that place was filled meanwhile.
        const UndoCopy undo = m_undo; // the insert below opens the place it goes back to
        if ((undo.kind == UndoKind::Cut || actionAt(line - 1)) && !InsertEmptyLine())
            return;
        // InsertEmptyLine has shifted the recorded numbers through shiftUndoCopy; the saved copy
        // brings back those from the time of the cut, which restoreJumpsToCutLine counts from.
        m_undo = undo;
        if (m_undo.kind == UndoKind::Cut)
            restoreJumpsToCutLine(line);
        target = &m_doc.append(TimetableAction {});
    } else {
        target = actionAt(line - 1);
    }
    // The restored content takes over the serial number of the action it is written into, so the
    // assignment does not change that action's identity.
    restored.serial = target->serial;
    *target = restored;
    // A changed line is already in the index; only a newly appended one has to be entered.
    if (m_undo.kind != UndoKind::Changed)
        m_doc.index(m_doc.currentSequence, line, *target);
    m_undo = {};
    ShowLineInGrid(*target);
    m_grid.SetGridCell(line - 1, col::Group);
    m_doc.modified = true;
}

void TimetableGrid::restoreJumpsToCutLine(int line)
{
    std::vector<std::string> entries;
    for (const auto &[cutLine, kind] : m_undo.jumpsToLine) {
        const int now = cutLine >= line ? cutLine + 1 : cutLine;
        TimetableAction *a = m_doc.at(m_doc.currentSequence, now);
        if (!a)
            continue;
        if (kind == 'J' && a->thenLine == line - 1)
            a->thenLine = int16_t(line);
        else if (kind == 'N' && a->elseLine == line - 1)
            a->elseLine = int16_t(line);
        else if (kind == 'G' && a->letters.group == 'G' && cellValue(a->value1) == line - 1)
            a->value1 = std::to_string(line);
        else
            continue;
        ShowLineInGrid(*a);
        entries.push_back(jumpEntry(now, kind));
    }
    if (m_doc.jumpDisplay && !entries.empty())
        m_view.reportJumps(line, entries);
}

void TimetableGrid::ShowLineInGrid(const TimetableAction &action)
{
    const int row = action.line - 1;
    if (row < 0 || row > kLastRow)
        return;
    const auto texts = rowTexts(&action, row);
    for (int c = col::Group; c < col::Comment; ++c)
        setCell(row, c, texts[size_t(c)]);
}

// Writes only cells whose text differs unless a full rebuild is due, and always ends on the first
// row. A caller that wants to stay on its row must select it again, as afterShift does.
void TimetableGrid::RefreshSequenceGrid()
{
    if (m_doc.rebuild || m_grid.rowCount() != kLastRow + 1) {
        fillGrid();
    } else {
        for (int row = 0; row <= kLastRow; ++row) {
            const auto texts = rowTexts(actionAt(row), row);
            for (int c = 1; c < col::Count; ++c)
                if (m_grid.text(row, c) != texts[size_t(c)])
                    m_grid.setText(row, c, texts[size_t(c)]);
        }
    }
    m_doc.rebuild = false;
    const TimetableAction *header = m_doc.at(m_doc.currentSequence, 0);
    m_doc.currentLocoName = header ? header->groupName : std::string();
    m_view.showLocoName(m_doc.currentLocoName);
    m_doc.currentLine = 0;
    m_grid.SetGridCell(0, col::Group);
    m_view.showLineNumber(1);
}

} // namespace schededit

namespace schededit {

// Returns false, with no command entered, if the catalogue lacks the command or the user keeps the
// existing line. An action whose group name is blank is filled in without a question.
bool TimetableGrid::InsertPickedCommand(char group, char command, int number)
{
    const Cmd cmd {group, command};
    if (!m_catalogue.commandExists(group, command))
        return false;
    // Comes first so that a cell still being edited is taken over before the line's action is
    // looked at and named in the question.
    m_grid.CommitGridCell();
    const int row = currentRow();
    const int line = row + 1;
    const std::string &groupName = m_catalogue.cell(group, 0, CommandCatalogue::GroupName);
    const std::string &commandName = field(cmd, CommandCatalogue::Name);
    TimetableAction *action = actionAt(row);
    if (action && !common::trim(action->groupName).empty()) {
        const std::string question = text(250) + "\r\r   " + action->groupName + " " + action->commandName +
                                     "      \r\r" + text(251) + std::to_string(line) + text(252) + "\r\r" +
                                     groupName + " " + commandName + "     \r\r" + text(253);
        if (!m_view.askYesNo(text(249), question))
            return false;
        ClearLine(false, row);
        // ClearLine has removed the action, so the pointer may no longer be used and a new action
        // is created below.
        action = nullptr;
    }
    m_grid.DropGridEdit();
    if (!action)
        action = &createAction(row, group);
    action->sequence = int16_t(m_doc.currentSequence);
    action->line = int16_t(line);
    action->letters = {group, command};
    action->groupName = groupName;
    action->commandName = commandName;
    // Every label of the command, so that a block command keeps its "Lok" before the
    // loco is typed.
    action->label1 = field(cmd, CommandCatalogue::Label1);
    action->label2 = field(cmd, CommandCatalogue::Label2);
    action->label3 = field(cmd, CommandCatalogue::Label3);
    action->value1 = std::to_string(number);
    action->commandId = int16_t(m_catalogue.number(group, command, CommandCatalogue::Id));
    setCell(row, col::Group, action->groupName);
    setCell(row, col::Command, action->commandName);
    setCell(row, col::Label1, action->label1);
    setCell(row, col::Value1, action->value1);
    setCell(row, col::Label2, action->label2);
    setCell(row, col::Label3, action->label3);
    m_linePending = true;
    // The line changed: an exit or another timetable must ask about saving it.
    m_doc.modified = true;
    m_doc.currentLine = row;
    // Every block command takes a loco next.
    m_grid.SetGridCell(row, group == 'B' ? col::Value2 : col::Group);
    m_view.showLineNumber(line);
    return true;
}

} // namespace schededit
