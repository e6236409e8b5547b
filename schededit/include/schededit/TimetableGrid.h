#pragma once

#include "schededit/CommandCatalogue.h"
#include "schededit/EditorTexts.h"
#include "schededit/GridController.h"
#include "schededit/LineCopy.h"
#include "schededit/TimetableDocument.h"
#include "schededit/ValueLists.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace schededit {

// The timetable grid's columns (column 0 belongs to the grid).
namespace col {
enum : int {
    Line = 1,
    Picture = 2,
    Group = 3,
    Command = 4,
    Label1 = 5,
    Value1 = 6,
    Label2 = 7,
    Value2 = 8,
    Label3 = 9,
    Value3 = 10,
    Then = 11,
    Else = 12,
    Comment = 13,
    Count = 14,
};
}

// The first id of the jump menu and of the route menu.
inline constexpr int kJumpMenuFirst = 703;
inline constexpr int kJumpMenuLast = 901;
inline constexpr int kRouteMenuBase = 4000;

// The numeric value of a cell text: leading blanks and tabs skipped, an optional sign, then
// decimal digits ("$" hexadecimal, "%" binary) up to the first other character; none give 0.
int64_t cellValue(const std::string &text);
// A cell's number as plain decimal digits, as the file keeps it.
std::string plainNumber(const std::string &text);

// What the guidance shows around the grid; the grid window implements it.
class TimetableGridView {
public:
    virtual ~TimetableGridView() = default;
    // A message with an OK button; error: with the error icon.
    virtual void showMessage(const std::string &title, const std::string &text, bool error) = 0;
    // A question with Yes and No; true for Yes. "\r" in the text breaks the line.
    virtual bool askYesNo(const std::string &title, const std::string &text) = 0;
    virtual void showStatus(const std::string &text) = 0;
    // The three faces of the panel below the grid.
    virtual void showGroupPanel() = 0;
    virtual void showCommandPanel(char group) = 0;
    virtual void showPromptLines(const std::array<std::string, 4> &lines) = 0;
    // The line-number field above the grid.
    virtual void showLineNumber(int line) = 0;
    // The loco choice above the grid.
    virtual void showLocoName(const std::string &name) = 0;
    // Scrolls a cell into view without making it current.
    virtual void showCell(int row, int column) = 0;
    // A popup menu at the mouse; the chosen id or -1.
    virtual int popupMenu(const std::vector<std::pair<int, std::string>> &entries) = 0;
    // Moves the cursor on to the next cell once the current event is over.
    virtual void moveOnLater() = 0;
    virtual bool skipCommentTicked() const = 0;
    virtual bool routeListTicked() const = 0;
    // Lines of the jump report: the window opens with its explanation and the changed place
    // when it is not open, then the entries are appended.
    virtual void reportJumps(int place, const std::vector<std::string> &entries) = 0;
    // Ctrl+T: the replace-loco dialog.
    virtual void askReplaceLoco() = 0;
    // Ctrl+F: the find-command dialog.
    virtual void askFindCommand() = 0;
};

// The grid callback of the timetable editor: cell types and looks, commit validation against
// the catalogue, the whole-line check and the cursor guidance through a line's cells.
class TimetableGrid final : public GridCallback {
public:
    TimetableGrid(GridController &grid, TimetableDocument &doc, const CommandCatalogue &catalogue,
                  const EditorTexts &texts, const ValueLists &lists, TimetableGridView &view);

    int gridEvent(GridEventCode code, GridEvent &event) override;

    // Fills the grid with the lines of the current sequence.
    void fillGrid();
    // The cell texts of an action's row.
    static std::array<std::string, col::Count> rowTexts(const TimetableAction *action, int row);

    bool CheckCurrentLine(int limit);
    int NextEditColumn(char group, int stage, char command) const;
    void ShowColumnPrompt(int column, GridEvent &event);
    int SetLineGroup(GridEvent &event);
    int SetLineCommand(GridEvent &event);
    void PickGroupFromPanel(char letter);
    void PickCommandFromPanel(int button);
    void ReturnToGroupCell(GridEvent &event);
    // Line operations on the line of the current row of the current sequence. Each that
    // changes the sequence sets the modified flag.
    void CopyLine();
    void CutLine();
    void PasteLine();
    // False (nothing changed, a message shown) when line 1999 holds an action or a jump
    // would leave 1..1999.
    bool InsertEmptyLine();
    // Empties the row's line; record: the group prompt follows.
    void ClearLine(bool record, int row);
    // Puts the line of the undo copy back. A copy taken of contents that are gone (another
    // timetable, a new one, a line that was written over) is dropped and writes nothing.
    void UndoLastChange();
    // A copy or move dialog wrote the range into the sequence (see lineAfterCopy): the undo
    // copy's place goes with its line, and is dropped when the copy wrote over it.
    void linesCopied(int sequence, const CopyRange &range, bool move);
    // Writes the cells of the action's row (not its comment).
    void ShowLineInGrid(const TimetableAction &action);
    // Rewrites the rows from the document and sets the fields above the grid.
    void RefreshSequenceGrid();
    bool hasUndoCopy() const { return m_undo.action.sequence != 0; }
    const TimetableAction &lineClipboard() const { return m_clipboard; }

    // A jump-menu entry (703..): the cursor goes to the referring line.
    void jumpMenuChosen(int id);

    // A command picked in the layout view goes into the line of the current row with the
    // object's number as its p1; a line that holds a command is replaced only when the
    // user agrees. False when nothing changed.
    bool InsertPickedCommand(char group, char command, int number);

    // The routes the route menu offers: (route number, text); empty while no layout is loaded.
    void setRouteNames(std::vector<std::pair<int, std::string>> names) { m_routeNames = std::move(names); }
    // Esc in the grid: the route menu last offered, again, for the current row.
    void showRouteMenuAgain();

    // The cell a failed line check leads the next move to.
    struct PendingCell {
        int row = 0;
        int column = 0; // 0: none
    };
    const PendingCell &pendingCell() const { return m_pending; }
    bool linePending() const { return m_linePending; }
    int lastAddress = 1;
    int lastBus = 1;

private:
    struct Cmd {
        char group = 0;
        char command = 0;
    };
    const std::string &field(Cmd cmd, int field) const { return m_catalogue.cell(cmd.group, cmd.command, field); }
    bool has(Cmd cmd, int which) const { return !field(cmd, which).empty(); }
    // Whether any command A..Z of the group has the field.
    bool anyHas(char group, int which) const;
    Cmd cmdOf(const TimetableAction *action) const;
    TimetableAction *actionAt(int row);
    TimetableAction &createAction(int row, char group);
    const std::string &text(int n) const { return m_texts.text(n); }
    const std::string &cell(int row, int column) const { return m_grid.text(row, column); }
    void setCell(int row, int column, const std::string &text) { m_grid.setText(row, column, text); }

    void cellType(GridEvent &event);
    void cellLook(GridEvent &event) const;
    int gridKey(GridEvent &event);
    int commit(GridEvent &event);
    int move(GridEvent &event);
    int moveIntoParameters(GridEvent &event, int column, bool ctrl);
    bool groupEmptyOrComment(GridEvent &event);
    void showJumpMenu(int row);
    // The route menu of a route command's p1 cell; a chosen route goes into the cell.
    void offerRouteMenu(int row, bool ctrl);
    void showRouteMenu(int row);
    void applyCommandDefaults(int row, int next, Cmd cmd);
    // Writes a cell and the field of the row's line that it shows.
    void setValue(int row, int column, const std::string &text);
    bool checkRange(int row, int column, const std::string &value, Cmd cmd, bool report);
    int currentRow() const;
    enum class UndoKind { Changed, Cleared, Cut };
    void SaveUndoCopy(const TimetableAction &action, UndoKind kind);
    void restoreJumpsToCutLine(int line);
    // Lines from `line` on moved by delta (+1 an insert, -1 a cut of `line`): the undo copy
    // keeps pointing at its own line.
    void shiftUndoCopy(int line, int delta);
    // The report entries of the jumps to place, shown when the jump display is on.
    void reportJumpsTo(int place);
    std::string jumpEntry(int line, char kind) const;
    // A message naming the lines whose jumps would leave 1..1999.
    bool refuseJumpsLeaving(int place, int delta, int skipLine);
    void afterShift(int row);

    GridController &m_grid;
    TimetableDocument &m_doc;
    const CommandCatalogue &m_catalogue;
    const EditorTexts &m_texts;
    const ValueLists &m_lists;
    TimetableGridView &m_view;
    PendingCell m_pending;
    bool m_linePending = false;
    std::vector<int> m_jumpMenuLines;
    std::vector<std::pair<int, std::string>> m_routeNames;
    bool m_routeMenuBuilt = false;
    // One copied or cut line; editor-wide.
    TimetableAction m_clipboard;
    // The line as it was before the last clear, cut or group change; sequence 0: none.
    // A changed line is found again by its serial number, a cleared or cut one's place by
    // its line, which moves with the lines around it.
    struct UndoCopy {
        TimetableAction action;
        UndoKind kind = UndoKind::Changed;
        uint64_t generation = 0; // of its sequence when it was taken
        // After a cut: the lines (numbered as after it) whose jumps pointed at the cut line.
        std::vector<std::pair<int, char>> jumpsToLine;
    } m_undo;
};

} // namespace schededit
