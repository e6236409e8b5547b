/*
 * Handles placing, editing, moving, labelling, coupling and deleting turnouts on the sheet, one
 * mouse step at a time. m_mode says what the next click, key or pointer move means; command and
 * toolClicked lead out of Idle, and runOperation carries out what a pick chose. A finished step
 * sets m_mode back to Idle and then calls stepDone, which goes on with the detection, repeats the
 * pick or restores the status line, so the order of those two matters. m_marked, m_previewKind and
 * m_pointerX hold what paintPreview draws over the sheet.
 */
#include "TurnoutEditor.h"

#include "EditorToolHost.h"
#include "EditorWindow.h"
#include "FigurePainter.h"
#include "PaletteWindows.h"
#include "SheetPicker.h"
#include "TurnoutDialog.h"
#include "TurnoutListWindow.h"
#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/SymbolPalettes.h"
#include "trackdraw/TurnoutList.h"
#include "trackdraw/TurnoutParts.h"

#include "diagram/ui/DiagramPainter.h"

#include <QPainter>
#include <QScrollBar>
#include <QStringList>

namespace trackdraw {

namespace {

// Language lines.
constexpr int kTextNotTrackTitle = 269, kTextNotTrack = 270;
constexpr int kTextClickHint = 163;
constexpr int kTextSectionTaken = 1184;
constexpr int kTextDetectionDone = 291;
constexpr int kTextPickToEdit = 271;
constexpr int kTurnoutToolTextDeleteTitle = 277, kTurnoutToolTextDeleteQuestion = 295;
constexpr int kTurnoutToolTextDeleteWhole = 296;
constexpr int kTextCoupleTitle = 262, kTextAlreadyCoupled = 297, kTextCoupleSame = 298;
constexpr int kTurnoutToolTextCoupleQuestion = 299;
constexpr int kTextCouplePick = 253;
constexpr int kTextUncoupleTitle = 281, kTurnoutToolTextUncoupleQuestion = 380, kTextNotCoupled = 381;
constexpr int kTurnoutToolTextLabelTitle = 285, kTurnoutToolTextHasLabel = 286, kTurnoutToolTextRemoveLabel = 382;
constexpr int kTextLabelHint = 508;   // left click places, right click turns, Esc cancels
constexpr int kTextWalkEnd = 31;
constexpr int32_t kMoveColour = 0xFF00FF;   // magenta

// The pick prompt of operations 1..7, and the two status texts while one runs.
constexpr int kPickPrompt[8] = {0, 272, 273, 252, 274, 275, 276, 289};
constexpr int kStatusA[8] = {0, 248, 218, 206, 206, 248, 248, 218};
constexpr int kStatusB[8] = {0, 161, 147, 251, 281, 725, 147, 161};

// The values index the three tables above and also arrive from outside as command.args[1], so they
// must keep their numbers. The edit pick, 8, lies past the end of the tables and has to be handled
// before any lookup.
enum Operation { MoveLabel = 1, Delete = 2, Couple = 3, Uncouple = 4, PlaceLabel = 5, RemoveLabel = 6, MovePart = 7 };
// The pick of menu command 467 opens the dialog.
constexpr int kEditOperation = 8;

} // namespace

// Dialogs run through m_runDialog, by default exec, which blocks until the dialog is closed;
// openDialog reads the outcome straight afterwards and relies on that.
TurnoutEditor::TurnoutEditor(EditorToolHost &editor)
    : m_e(editor), m_runDialog([](TurnoutDialog &dialog) { dialog.exec(); })
{
}

TurnoutEditor::~TurnoutEditor() = default;

QString TurnoutEditor::text(int n) const
{
    return m_e.text(n);
}

QString TurnoutEditor::fill(int n, const std::vector<std::string> &values) const
{
    return QString::fromStdString(fillTemplate(m_e.texts().text(n), values));
}

void TurnoutEditor::inform(int title, const QString &message) const
{
    m_e.prompts().information(text(title), message);
}

bool TurnoutEditor::ask(int title, const QString &question) const
{
    return m_e.prompts().askYesNo(text(title), question);
}

void TurnoutEditor::changed()
{
    m_e.document().setModified(true);
    m_e.redrawSheet();
    if (m_list)
        m_list->refresh();
}

void TurnoutEditor::centreOn(int x, int y)
{
    m_e.centreSheetOn(x, y);
}

// ---- placing ----

void TurnoutEditor::toolClicked(int x, int y, int paletteState)
{
    if (m_mode != Mode::Idle)
        return;
    if (paletteState >= 1 && paletteState <= 33) {
        place(x, y, paletteState);
        return;
    }
    // No symbol chosen: a turnout part under the pointer gives the palette its kind.
    const diagram::HitGrid &grid = m_e.window()->hitGrid();
    // The hit grid has one cell for 5 x 5 pixels, so a click at (43, 27) looks at cell (8, 5). For
    // a turnout, slot 0 gives its number and slot 3 the index of the part within it.
    if (grid.kind(x / 5, y / 5) != diagram::HitTurnout)
        return;
    const int position = turnoutPartPosition(m_e.document().layout(), grid.slot(x / 5, y / 5, 0),
                                             grid.slot(x / 5, y / 5, 3));
    if (position < 0)
        return;
    m_position = position;
    m_e.palettes().choose(turnoutPaletteButton(m_e.document().layout().turnoutParts[size_t(position)].kind));
}

// Puts a new part on the track: dialog first, then the part, then its label. The early ways out
// call stepDone themselves; the full way ends in Label mode, where the click or Esc that finishes
// the label does so.
void TurnoutEditor::place(int x, int y, int kind)
{
    diagram::Layout &layout = m_e.document().layout();
    const diagram::HitGrid &grid = m_e.window()->hitGrid();
    if (grid.kind(x / 5, y / 5) != diagram::HitBlock) {
        inform(kTextNotTrackTitle, text(kTextNotTrack));
        m_e.redrawSheet();
        stepDone();
        return;
    }
    const int block = grid.slot(x / 5, y / 5, 0);
    // Where sections meet the part takes one of them: the status line says which.
    const std::vector<int> here = sectionsAtCell(layout, x / 5, y / 5);
    QString sectionNote;
    if (here.size() > 1) {
        QStringList numbers;
        for (int section : here)
            numbers << QString::number(section);
        sectionNote = text(kTextSectionTaken).arg(block).arg(numbers.join(QStringLiteral(", ")));
        m_e.showStatusMessage(sectionNote);
    }
    m_previewKind = kind;
    m_previewX = x;
    m_previewY = y;
    m_e.updateOverlay();
    const int number = openDialog(0, block);
    m_previewKind = 0;
    // 0 means that nothing was stored, so no part is added either.
    if (number == 0) {
        m_e.redrawSheet();
        stepDone();
        return;
    }
    // A part is stored one pixel below its previewed position; paintPreview and the list window
    // take that off again with y - 1.
    m_position = addTurnoutPart(layout, kind, x, y + 1, number, block);
    m_number = number;
    changed();
    // The label follows the pointer until it is put down or Esc leaves the part without.
    followLabel(m_position, 0, sectionNote);
}

// Starts Label mode for the part at position. leftClick writes the label to the part at
// m_position, so callers must have set that to the same part.
void TurnoutEditor::followLabel(int position, int style, const QString &note)
{
    const diagram::Layout &layout = m_e.document().layout();
    const diagram::TurnoutPart &part = layout.turnoutParts[size_t(position)];
    m_mode = Mode::Label;
    m_labelText = QString::fromStdString(turnoutLabelText(layout, part.turnout));
    m_labelStyle = style;
    // The label starts at its place, a new one beside its turnout, with the pointer on it: the
    // sheet may have scrolled to the turnout, and a click without a move puts it there.
    const bool placed = part.labelX != 0 || part.labelY != 0;
    // Label and pointer differ by 6 in y, which leftClick adds back: a new part at (41, 26) puts
    // the pointer at (49, 10), and a click there stores (49, 16). A label at (0, 0) counts as
    // none.
    m_pointerX = placed ? part.labelX : part.x + 8;
    m_pointerY = placed ? part.labelY - 6 : part.y - 16;
    m_e.putPointerOn(m_pointerX, m_pointerY);
    // Saved just the first time: while the hint is up, the status line holds the hint itself,
    // which must not replace the text to restore.
    if (!m_labelHintShown)
        m_statusBeforeLabel = m_e.statusText();
    m_labelHintShown = true;
    const QString hint = text(kTurnoutToolTextLabelTitle) + QStringLiteral(": ") + text(kTextLabelHint);
    m_e.showStatusMessage(note.isEmpty() ? hint : note + QStringLiteral(". ") + hint);
    m_e.updateOverlay();
}

// Must run before stepDone, which may show the next pick prompt or the status from before the
// command; run later, it would overwrite that.
void TurnoutEditor::labelDone()
{
    if (m_labelHintShown)
        m_e.showStatusMessage(m_statusBeforeLabel);
    m_labelHintShown = false;
}

// Returns the number the dialog stored, or 0. A number of 0 asks for a new turnout, and block is
// the section shown for it. For an existing turnout the change is announced here; for a new one
// place does it once the part exists.
int TurnoutEditor::openDialog(int number, int block)
{
    diagram::Layout &layout = m_e.document().layout();
    const QString before = m_e.statusText();
    m_e.showStatusMessage(text(kTextTurnoutTitle));
    if (number >= 1 && turnoutPartPosition(layout, number, 0) >= 0)
        highlight(number, turnoutPartPosition(layout, number, 0), false);
    AddressCheckPrompts prompts;
    prompts.error = [this](const std::string &title, const std::string &message) {
        m_e.prompts().message(QString::fromStdString(title), QString::fromStdString(message));
    };
    prompts.askYesNo = [this](const std::string &title, const std::string &message) {
        return m_e.prompts().askYesNo(QString::fromStdString(title), QString::fromStdString(message));
    };
    // The dialog keeps a reference to context, so context is declared first and outlives it.
    TurnoutDialogContext context{layout, m_e.document().addressIndex(),
                                 [this](int n) { return m_e.texts().text(n); }, prompts, m_defaults, block};
    TurnoutDialog dialog(context, number, &m_e.busLink(), m_e.general(), [this](int n) { return text(n); },
                         m_e.prompts().information, m_e.window());
    m_runDialog(dialog);
    const int outcome = dialog.outcome();
    clearHighlight();
    m_e.showStatusMessage(before);
    if (outcome != 0 && number != 0)
        changed();
    return outcome;
}

// ---- highlight ----

void TurnoutEditor::highlight(int number, int partPosition, bool allParts)
{
    const diagram::Layout &layout = m_e.document().layout();
    // Marks add up until clearHighlight: when coupling, the first turnout stays marked while the
    // second is added. The loop ends at the first part index for which turnoutPartPosition returns
    // a negative value.
    if (allParts) {
        for (int k = 0; turnoutPartPosition(layout, number, k) >= 0; ++k)
            m_marked.push_back(turnoutPartPosition(layout, number, k));
    } else if (partPosition >= 0) {
        m_marked.push_back(partPosition);
    }
    m_e.updateOverlay();
}

void TurnoutEditor::clearHighlight()
{
    m_marked.clear();
    m_e.updateOverlay();
}

void TurnoutEditor::paintPreview(QPainter &p) const
{
    const diagram::Layout &layout = m_e.document().layout();
    const int wDicke = m_e.window()->style().wDicke;
    // Positions are checked again here, so a mark set before parts were removed cannot read past
    // the array.
    for (int position : m_marked)
        if (position >= 0 && size_t(position) < layout.turnoutParts.size()) {
            const diagram::TurnoutPart &part = layout.turnoutParts[size_t(position)];
            DrawMarkRings(p, part.x, part.y - 1);
        }
    if (m_previewKind != 0) {
        diagram::ui::DrawTurnoutSymbolLines(p, m_previewKind, m_previewX, m_previewY,
                                            m_e.window()->style().colour(diagram::ui::Weiche), wDicke);
        DrawMarkRings(p, m_previewX, m_previewY);
    }
    // A negative m_pointerX means that no pointer position is known yet or that the step is over;
    // neither label nor moving symbol is drawn then.
    if (m_pointerX < 0)
        return;
    if (m_mode == Mode::Label)
        diagram::ui::DrawObjectLabel(p, m_pointerX, m_pointerY, m_labelText,
                                     m_labelStyle == 0 ? diagram::ui::LabelPlain : diagram::ui::LabelVertical, 4, true);
    // The symbol snaps to the grid as leftClick will: with the pointer at (43, 27) it is drawn at
    // (41, 25), and a click asks for the part to go to (41, 26), one pixel lower, as place stores
    // it too.
    if (m_mode == Mode::Move && m_position >= 0 && size_t(m_position) < layout.turnoutParts.size())
        diagram::ui::DrawTurnoutSymbolLines(p, layout.turnoutParts[size_t(m_position)].kind, m_pointerX / 5 * 5 + 1,
                                            m_pointerY / 5 * 5, kMoveColour, wDicke);
}

// ---- the sheet's events while a command waits ----

bool TurnoutEditor::mouseMoved(int x, int y)
{
    if (m_mode != Mode::Label && m_mode != Mode::Move)
        return false;
    m_pointerX = x;
    m_pointerY = y;
    m_e.updateOverlay();
    return true;
}

// Returns true when the click was used up. That includes a click that hit nothing suitable: the
// mode then stays and waits for another one.
bool TurnoutEditor::leftClick(int x, int y)
{
    diagram::Layout &layout = m_e.document().layout();
    const diagram::HitGrid &grid = m_e.window()->hitGrid();
    switch (m_mode) {
    case Mode::Idle:
        return false;
    case Mode::Label: {
        diagram::TurnoutPart &part = layout.turnoutParts[size_t(m_position)];
        part.labelX = int16_t(x);
        part.labelY = int16_t(y + 6);
        part.style = int8_t(m_labelStyle);
        // Idle comes first, because stepDone does nothing in another mode. During detection
        // stepDone goes straight on to the next proposal and may open a dialog before it returns.
        m_mode = Mode::Idle;
        m_pointerX = -1;
        labelDone();
        changed();
        stepDone();
        return true;
    }
    case Mode::Move:
        // On a spot that moveTurnoutPart refuses, Move mode goes on, and the user can click
        // elsewhere or press Esc.
        if (!moveTurnoutPart(layout, grid, m_position, x / 5 * 5 + 1, y / 5 * 5 + 1)) {
            inform(kTextNotTrackTitle, text(kTextNotTrack));
            return true;
        }
        m_mode = Mode::Idle;
        m_pointerX = -1;
        changed();
        stepDone();
        return true;
    case Mode::Pick:
    case Mode::PickSecond: {
        const int cx = x / 5, cy = y / 5;
        if (grid.kind(cx, cy) != diagram::HitTurnout)
            return true;   // keeps waiting
        const int n = grid.slot(cx, cy, 0);
        const int position = turnoutPartPosition(layout, n, grid.slot(cx, cy, 3));
        if (m_mode == Mode::PickSecond) {
            // The second half of coupling: m_number still holds the first turnout, which
            // runOperation already found uncoupled. Idle is set before the questions so that
            // stepDone works after each outcome.
            m_mode = Mode::Idle;
            const int first = m_number;
            if (n == first) {
                inform(kTextCoupleTitle, fill(kTextCoupleSame, {std::to_string(n)}));
            } else if (const int partner = layout.turnouts[size_t(n)].coupledTurnout; partner != 0) {
                inform(kTextCoupleTitle, fill(kTextAlreadyCoupled, {std::to_string(n), std::to_string(partner)}));
            } else {
                highlight(n, turnoutPartPosition(layout, n, 0), false);
                if (ask(kTextCoupleTitle,
                        fill(kTurnoutToolTextCoupleQuestion, {std::to_string(first), std::to_string(n)}))) {
                    coupleTurnouts(layout, first, n);
                    changed();
                }
            }
            clearHighlight();
            stepDone();
            return true;
        }
        m_mode = Mode::Idle;
        runOperation(m_operation, n, position);
        return true;
    }
    case Mode::PickLabel: {
        const SheetHit hit = HitTestSheet(layout, grid, m_e.window()->blockCellMap(), x, y, false,
                                          m_e.picker().measure());
        if (hit.selection.kind != SelTurnoutLabel)
            return true;
        m_mode = Mode::Idle;
        runOperation(m_operation, hit.selection.turnoutLabel, hit.selection.partIndex);
        return true;
    }
    case Mode::Walk:
        walkNext(false);
        return true;
    }
    return false;
}

// In Pick the right button ends the whole command, in PickSecond just the started pair: with
// m_repeat on, stepDone then asks for a first turnout again.
bool TurnoutEditor::rightClick()
{
    switch (m_mode) {
    case Mode::Idle:
        return false;
    case Mode::Label:
        // The label turns between its two styles.
        m_labelStyle = 1 - m_labelStyle;
        m_e.updateOverlay();
        return true;
    case Mode::Move:
        return true;
    case Mode::Walk:
        walkNext(true);
        return true;
    case Mode::PickSecond:
        m_mode = Mode::Idle;
        clearHighlight();
        stepDone();
        return true;
    case Mode::Pick:
    case Mode::PickLabel:
        endCommand();
        return true;
    }
    return false;
}

// Outside Idle each key counts as used, even one that does nothing here. In the walk, Return goes
// on, and Esc or A ends it.
bool TurnoutEditor::key(int key)
{
    if (m_mode == Mode::Idle)
        return false;
    if (m_mode == Mode::Walk) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            walkNext(false);
        else if (key == Qt::Key_Escape || key == Qt::Key_A) {
            m_walkAt = m_walk.size();
            walkNext(false);
        }
        return true;
    }
    if (key != Qt::Key_Escape)
        return true;
    switch (m_mode) {
    case Mode::Label:
    case Mode::Move:
        // Nothing changes: a new part stays without a label, a part where it was.
        if (m_mode == Mode::Label)
            labelDone();
        m_mode = Mode::Idle;
        m_pointerX = -1;
        m_e.redrawSheet();
        m_e.updateOverlay();
        stepDone();
        return true;
    case Mode::PickSecond:
        m_mode = Mode::Idle;
        clearHighlight();
        stepDone();
        return true;
    default:
        endCommand();
        return true;
    }
}

// Drops a waiting step without finishing it: unlike endCommand it neither updates the overlay nor
// touches the status line, and it starts no next step.
void TurnoutEditor::reset()
{
    m_mode = Mode::Idle;
    m_detecting = false;
    m_repeat = false;
    m_marked.clear();
    m_previewKind = 0;
    m_pointerX = -1;
}

// ---- the commands ----

bool TurnoutEditor::command(const ElementCommand &command)
{
    // While a step waits, the five commands named here are reported as handled but start nothing,
    // so they cannot disturb it.
    if (m_mode != Mode::Idle)
        return command.operation == ElementOperation::DetectTurnouts ||
               command.operation == ElementOperation::StepThroughTurnouts ||
               command.operation == ElementOperation::PickAndEditTurnout ||
               command.operation == ElementOperation::OpenTurnoutDialog ||
               command.operation == ElementOperation::EditOrDeleteTurnout;
    const SheetSelection &selection = m_e.sheetSelection();
    const diagram::Layout &layout = m_e.document().layout();
    switch (command.operation) {
    case ElementOperation::DetectTurnouts:
        m_e.palettes().closeAll(false);
        // A new detection begins with a fresh scan state. It is a member because detectNext
        // returns to wait for the label click and resumes later.
        m_scan = {};
        m_detecting = true;
        detectNext();
        return true;
    case ElementOperation::StepThroughTurnouts:
        // Lists the parts in advance, by turnout and then by part. k counts from 0 for the lookup
        // but is kept as k + 1 for the text; a turnout without parts adds nothing.
        m_walk.clear();
        for (size_t n = 1; n < layout.turnouts.size(); ++n)
            for (int k = 0; turnoutPartPosition(layout, int(n), k) >= 0; ++k)
                m_walk.push_back({int(n), k + 1, turnoutPartPosition(layout, int(n), k)});
        m_walkAt = 0;
        m_walkEndAfter = 0;
        m_statusBefore = m_e.statusText();
        if (m_walk.empty()) {
            m_e.showStatusMessage(text(kTextWalkEnd));
            return true;
        }
        m_mode = Mode::Walk;
        walkShow();
        return true;
    case ElementOperation::PickAndEditTurnout:
        // With m_repeat set, stepDone starts the same pick after each dialog, until Esc or a right
        // click during the pick ends the command.
        m_repeat = true;
        m_statusBefore = m_e.statusText();
        startPick(kEditOperation);
        return true;
    case ElementOperation::OpenTurnoutDialog:
        if (selection.turnout >= 1 && turnoutPartPosition(layout, selection.turnout, 0) >= 0)
            openDialog(selection.turnout);
        return true;
    case ElementOperation::EditOrDeleteTurnout: {
        // args[1] is the Operation. An args[0] of 1 asks for picks on the sheet, one after
        // another; otherwise the operation runs once, on the current selection.
        const int op = command.args[1];
        m_statusBefore = m_e.statusText();
        if (command.args[0] == 1) {
            m_repeat = true;
            startPick(op);
            return true;
        }
        m_repeat = false;
        // The context form: the clicked cell's part, or the part whose label was clicked.
        if (command.args[2] == kSelectedLabel) {
            if (selection.turnoutLabel >= 1)
                runOperation(op, selection.turnoutLabel, selection.partIndex);
        } else if (selection.turnout >= 1) {
            runOperation(op, selection.turnout, turnoutPartPosition(layout, selection.turnout, selection.partIndex));
        }
        return true;
    }
    case ElementOperation::OpenTurnoutListWindow:
        openListWindow();
        return true;
    default:
        return false;
    }
}

// The edit pick takes its own prompt because kPickPrompt ends at 7. Moving or removing a label
// waits for a click on a label, the rest for one on a turnout cell.
void TurnoutEditor::startPick(int op)
{
    m_operation = op;
    const int prompt = op == kEditOperation ? kTextPickToEdit : kPickPrompt[op];
    m_mode = (op == MoveLabel || op == RemoveLabel) ? Mode::PickLabel : Mode::Pick;
    m_e.showStatusMessage(text(prompt) + QStringLiteral(". ") + text(kTextClickHint));
}

// Decides what follows a finished step: detection goes before a repeated pick, and the status line
// is restored when neither is on. In another mode than Idle a further click is still awaited, so
// nothing happens.
void TurnoutEditor::stepDone()
{
    if (m_mode != Mode::Idle)
        return;
    if (m_detecting) {
        detectNext();
        return;
    }
    if (m_repeat) {
        startPick(m_operation);
        return;
    }
    // Null means that no text was saved; clearing it afterwards keeps an old text from being
    // restored a second time.
    if (!m_statusBefore.isNull()) {
        m_e.showStatusMessage(m_statusBefore);
        m_statusBefore = QString();
    }
}

// Breaks off a pick for good: clearing m_repeat keeps later steps from starting it again.
void TurnoutEditor::endCommand()
{
    m_mode = Mode::Idle;
    m_repeat = false;
    clearHighlight();
    m_e.showStatusMessage(m_statusBefore);
    m_statusBefore = QString();
}

// Operations that finish at once break to the stepDone at the end; those that need another click
// set their mode and return, and stepDone follows when that click or a cancel ends them.
void TurnoutEditor::runOperation(int op, int n, int position)
{
    diagram::Layout &layout = m_e.document().layout();
    // Catches a pick whose part was not found (position below 0) and a part that belongs to a
    // different turnout. Such a call still counts as a step, so a repeated pick goes on.
    if (n < 1 || size_t(n) >= layout.turnouts.size() || position < 0 ||
        size_t(position) >= layout.turnoutParts.size() || layout.turnoutParts[size_t(position)].turnout != n) {
        stepDone();
        return;
    }
    m_number = n;
    m_position = position;
    if (op == kEditOperation) {
        openDialog(n);
        stepDone();
        return;
    }
    m_e.showStatusMessage(text(kStatusA[op]) + QStringLiteral(" ") + text(kStatusB[op]));
    const std::string number = std::to_string(n);
    // References into the layout: after a delete neither t nor part may be used, and the name for
    // the questions is a copy.
    diagram::Turnout &t = layout.turnouts[size_t(n)];
    diagram::TurnoutPart &part = layout.turnoutParts[size_t(position)];
    switch (op) {
    case MoveLabel:
    case PlaceLabel:
        if (op == PlaceLabel && part.labelX != 0) {
            inform(kTurnoutToolTextLabelTitle, text(kTurnoutToolTextHasLabel));
            break;
        }
        followLabel(position, part.style);
        return;
    case Delete: {
        highlight(n, position, false);
        const std::string name = t.name.empty() ? number : number + " (" + t.name + ")";
        if (!ask(kTurnoutToolTextDeleteTitle, fill(kTurnoutToolTextDeleteQuestion, {name}))) {
            clearHighlight();
            break;
        }
        // A turnout with one part goes as a whole without a second question; with several, No
        // removes just the picked part.
        const bool whole =
            t.partCount < 2 ||
            ask(kTurnoutToolTextDeleteTitle, fill(kTurnoutToolTextDeleteWhole, {name, std::to_string(t.partCount)}));
        clearHighlight();
        if (whole)
            deleteWholeTurnout(layout, m_e.document().addressIndex(), n);
        else
            deleteTurnoutPart(layout, position);
        changed();
        break;
    }
    case Couple:
        if (t.coupledTurnout != 0) {
            inform(kTextCoupleTitle, fill(kTextAlreadyCoupled, {number, std::to_string(t.coupledTurnout)}));
            break;
        }
        highlight(n, position, false);
        m_mode = Mode::PickSecond;
        m_e.showStatusMessage(text(kTextCouplePick) + QStringLiteral(". ") + text(kTextClickHint));
        return;
    case Uncouple:
        if (t.coupledTurnout == 0) {
            inform(kTextUncoupleTitle, fill(kTextNotCoupled, {number}));
            break;
        }
        if (ask(kTextUncoupleTitle,
                fill(kTurnoutToolTextUncoupleQuestion, {number, std::to_string(t.coupledTurnout)}))) {
            uncoupleTurnout(layout, n);
            changed();
        }
        break;
    case RemoveLabel:
        if (ask(kTurnoutToolTextLabelTitle, fill(kTurnoutToolTextRemoveLabel, {number}))) {
            part.labelX = 0;
            part.labelY = 0;
            changed();
        }
        break;
    case MovePart:
        m_mode = Mode::Move;
        // No symbol is drawn until the mouse first moves and gives a position.
        m_pointerX = -1;
        return;
    default:
        break;
    }
    stepDone();
}

// ---- detection ----

void TurnoutEditor::detectNext()
{
    // Goes on while place returns in Idle, as it does when the dialog was cancelled. Once a part
    // was placed the mode is Label, the loop ends, and stepDone calls detectNext again after the
    // label.
    while (m_mode == Mode::Idle) {
        const std::optional<TurnoutProposal> found = nextTurnoutProposal(m_e.window()->hitGrid(), m_scan);
        if (!found) {
            m_detecting = false;
            inform(kTextTurnoutTitle, text(kTextDetectionDone));
            return;
        }
        // From cell to pixels: cell (8, 5) becomes (41, 25), a point within that same cell.
        const int x = 5 * found->x + 1, y = 5 * found->y;
        centreOn(x, y);
        // The placing comes back here (stepDone) once the dialog and the label are done.
        m_detecting = false;
        // m_detecting is off during the call so that a stepDone inside place does not start
        // detectNext again from within this loop.
        place(x, y, found->kind);
        m_detecting = true;
    }
}

// ---- the walk over all parts ----

void TurnoutEditor::walkShow()
{
    const WalkStep &s = m_walk[m_walkAt];
    const diagram::Layout &layout = m_e.document().layout();
    m_e.showStatusMessage(QString::fromStdString(
        turnoutWalkText(layout, s.number, s.part, [this](int n) { return m_e.texts().text(n); })));
    const diagram::TurnoutPart &part = layout.turnoutParts[size_t(s.position)];
    centreOn(part.x, part.y);
    highlight(s.number, s.position, false);
}

// Shows the next part or ends the walk. With endAfterTurnout the rest of the current turnout is
// still shown: if turnout 4 has three parts and the first is on view, parts 2 and 3 follow and the
// walk ends before turnout 5.
void TurnoutEditor::walkNext(bool endAfterTurnout)
{
    clearHighlight();
    if (endAfterTurnout && m_walkAt < m_walk.size())
        m_walkEndAfter = m_walk[m_walkAt].number;
    ++m_walkAt;
    // The range test comes first and guards the lookup behind it: after Esc, m_walkAt is already
    // one beyond the size of m_walk.
    const bool ended = m_walkAt >= m_walk.size() ||
                       (m_walkEndAfter != 0 && m_walk[m_walkAt].number != m_walkEndAfter);
    if (!ended) {
        walkShow();
        return;
    }
    m_mode = Mode::Idle;
    m_walk.clear();
    m_e.showStatusMessage(text(kTextWalkEnd));
}

void TurnoutEditor::sheetPicked()
{
    const SheetSelection &selection = m_e.sheetSelection();
    ElementListWindow::showPicked(m_list, selection.kind == SelTurnout ? selection.turnout : 0,
                                  [this] { clearHighlight(); });
}

void TurnoutEditor::openListWindow()
{
    if (!m_e.window())
        return;
    // Built when first needed. m_list is also the context object of both connections, so they end
    // with the window.
    if (!m_list) {
        m_list = new TurnoutListWindow(m_e.document(), [this](int n) { return text(n); }, m_e.general().windows,
                                       m_e.prompts().choosePrinter, m_e.window());
        QObject::connect(m_list, &TurnoutListWindow::elementClicked, m_list, [this](int n) {
            // highlight adds to the marks, so those of the element clicked before are removed
            // first.
            clearHighlight();
            const int first = turnoutPartPosition(m_e.document().layout(), n, 0);
            if (first < 0)
                return;
            const diagram::TurnoutPart &part = m_e.document().layout().turnoutParts[size_t(first)];
            centreOn(part.x, part.y - 1);
            highlight(n, first, true);
        });
        QObject::connect(m_list, &TurnoutListWindow::closed, m_list, [this] { clearHighlight(); });
    }
    m_list->open();
}

SheetPointer TurnoutEditor::pointer() const
{
    // The pointer is hidden while a label or a part follows it, since the overlay draws that in
    // its place.
    switch (m_mode) {
    case Mode::Pick:
    case Mode::PickLabel:
    case Mode::PickSecond: return SheetPointer::Pick;
    case Mode::Label:
    case Mode::Move: return SheetPointer::Hidden;
    case Mode::Walk:
    case Mode::Idle: break;
    }
    return SheetPointer::Normal;
}

bool TurnoutEditor::click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers)
{
    return button == Qt::LeftButton ? leftClick(x, y) : button == Qt::RightButton && rightClick();
}

} // namespace trackdraw
