/*
 * Runs the level-crossing commands on the sheet as a small state machine. Commands go through
 * run(), at once for a selected crossing or after a pick; those that need a place set m_mode and
 * wait for a left click, while a right click or Escape cancels. A new crossing passes through
 * PlaceBar, the dialog and, if wanted, PlaceButton. Its bar is in the layout from the start, and
 * m_bar and m_newBar remember it so that cancelling can take it out again. m_bar is a position in
 * crossingParts, so it must not outlive that step.
 */
#include "LevelCrossingTools.h"

#include "EditorActions.h"
#include "EditorToolHost.h"
#include "EditorWindow.h"
#include "LevelCrossingDialog.h"
#include "PushButtonTools.h"
#include "SheetPicker.h"
#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/EditorMenus.h"
#include "trackdraw/PushButtonParts.h"
#include "trackdraw/TrackDrawing.h"

#include "diagram/ui/DiagramPainter.h"

#include <QPainter>

namespace trackdraw {

namespace {

constexpr int kTextPlaceBar = 621;
constexpr int kCrossingToolTextDeleteTitle = 622;
constexpr int kTextDeleteButtonTitle = 632;
constexpr int kTextDeleteButtonQuestion = 633;
constexpr int kCrossingToolTextDeleteQuestion = 640;
constexpr int kCrossingToolTextWholeQuestion = 641;
constexpr int kTextPlaceButton = 1089;
constexpr int kTextPickCrossing = 1091;
constexpr int kCrossingToolTextCancelHint = 163;
constexpr int kCrossingToolTextReady = 31;

} // namespace

LevelCrossingTools::LevelCrossingTools(EditorToolHost &editor, PushButtonTools &buttons)
    : m_e(editor), m_buttons(buttons)
{
}

// Starts a listed operation at once if a crossing is selected; otherwise stores it for
// leftClick(), which runs it on the crossing picked.
bool LevelCrossingTools::command(const ElementCommand &c)
{
    switch (c.operation) {
    case ElementOperation::PlaceBarrierBars:
    case ElementOperation::DeleteLevelCrossing:
    case ElementOperation::PickAndEditLevelCrossing:
    case ElementOperation::EditLevelCrossingButton:
    case ElementOperation::MoveLevelCrossingButton:
    case ElementOperation::DeleteLevelCrossingButton:
    case ElementOperation::PlaceLevelCrossingButton: break;
    default: return false;
    }
    // The crossing of the last click on the sheet serves one command; else one is picked.
    const SheetSelection &sel = m_e.sheetSelection();
    // Both numbers are copied out before the selection is cleared, as run() still needs them.
    const int n = sel.levelCrossing;
    const int bar = sel.barrierBar;
    m_e.picker().clearLevelCrossing();
    if (n >= 1 && n < diagram::LevelCrossingEntries) {
        run(c.operation, n, bar);
        return true;
    }
    m_operation = c.operation;
    m_mode = Mode::PickCrossing;
    m_e.showStatusMessage(m_e.text(kTextPickCrossing) + QStringLiteral(" ") + m_e.text(kCrossingToolTextCancelHint));
    return true;
}

// Cases that wait for a click set their mode and return; the others break out to finish(). A
// negative first means the crossing has no bar, and the cases that test it then do nothing.
void LevelCrossingTools::run(ElementOperation operation, int n, int bar)
{
    auto &layout = m_e.document().layout();
    const int first = firstBarOf(layout, n);
    const int button = diagram::barrierButton(n);
    const bool hasButton = PushButtonHasParts(layout, button);
    // Idle is set first so that finish() ends the command unless a case below starts a mode.
    m_mode = Mode::Idle;
    m_crossing = n;
    switch (operation) {
    case ElementOperation::PlaceBarrierBars:
        if (first < 0)
            break;
        m_bar = first;
        m_newBar = false;
        // The move works on a copy: the layout keeps the bar as it was until the click, so a
        // cancel has nothing to undo.
        m_working = layout.crossingParts[size_t(first)];
        m_mode = Mode::PlaceBar;
        // For a bar at (100, 60) the preview starts at (100, 80).
        pointTo(m_working.x, m_working.y + 20);
        m_e.showStatusMessage(m_e.text(kTextPlaceBar) + QStringLiteral("  ") + m_e.text(kCrossingToolTextCancelHint));
        return;
    case ElementOperation::DeleteLevelCrossing: deleteCrossing(n, bar); break;
    case ElementOperation::PickAndEditLevelCrossing:
        if (first >= 0)
            crossingDialog(n);
        break;
    case ElementOperation::EditLevelCrossingButton:
        if (first >= 0 && hasButton)
            m_buttons.openDialog(button, pushButtonPartIndex(layout, button, 1), first);
        break;
    case ElementOperation::MoveLevelCrossingButton:
        if (first >= 0 && hasButton) {
            m_mode = Mode::MoveButton;
            const diagram::ButtonPart &part =
                layout.buttonParts[size_t(pushButtonPartIndex(layout, button, 1))];
            pointTo(part.x, part.y + 20);
            return;
        }
        break;
    case ElementOperation::DeleteLevelCrossingButton:
        if (first >= 0 && hasButton &&
            m_e.prompts().askYesNo(m_e.text(kTextDeleteButtonTitle), m_e.text(kTextDeleteButtonQuestion))) {
            deleteBarrierButton(layout, m_e.document().addressIndex(), n);
            changed();
        }
        break;
    case ElementOperation::PlaceLevelCrossingButton:
        if (first >= 0 && hasButton) {
            m_e.prompts().information(m_e.text(kTextCrossingTitle), m_e.text(kTextBarrierButtonExists));
        } else if (first >= 0) {
            // With -1 the click attaches no bar and a cancel removes none.
            m_bar = -1;
            m_mode = Mode::PlaceButton;
            pointTo(layout.crossingParts[size_t(first)].x + 5, layout.crossingParts[size_t(first)].y + 5);
            m_e.showStatusMessage(m_e.text(kTextPlaceButton) + QStringLiteral(" ") +
                                  m_e.text(kCrossingToolTextCancelHint));
            return;
        }
        break;
    default: break;
    }
    finish();
}

// The bar enters the layout before its crossing is stored, so each cancel path has to erase it
// again.
void LevelCrossingTools::newLevelCrossing()
{
    auto &layout = m_e.document().layout();
    if (freeLevelCrossing(layout) == 0) {
        m_e.prompts().information(m_e.text(kTextCrossingTitle),
                                  m_e.text(kTextNoFreeCrossing) + QStringLiteral("32") + m_e.text(626));
        leaveTool();
        return;
    }
    layout.crossingParts.push_back(newBarrierBar());
    // With four bars in the list already, the new one is the fifth and m_bar becomes 4.
    m_bar = int(layout.crossingParts.size()) - 1;
    m_newBar = true;
    m_working = layout.crossingParts.back();
    m_mode = Mode::PlaceBar;
    pointTo(m_working.x, m_working.y);
    m_e.showStatusMessage(m_e.text(kTextPlaceBar) + QStringLiteral("  ") + m_e.text(kCrossingToolTextCancelHint));
    m_e.updateOverlay();
}

// n is the crossing to edit, or 0 for a new one whose bar is m_bar. Only a new one goes on to its
// button or leaves the tool.
void LevelCrossingTools::crossingDialog(int n)
{
    auto &layout = m_e.document().layout();
    LevelCrossingDialog dialog(layout, n, n == 0 ? m_bar : -1, [this](int t) { return m_e.text(t); },
                               m_e.prompts().message, m_e.window());
    dialog.exec();
    const int result = dialog.outcome().result;
    if (n > 0) {
        if (result != 0)
            changed();
        return;
    }
    if (result == 0) {
        // A new crossing cancelled: its bar goes.
        layout.crossingParts.erase(layout.crossingParts.begin() + m_bar);
        // The rebuild follows the erase, and leaveTool() comes after both because it resets m_bar,
        // which the erase needs.
        RebuildBarrierIndex(layout);
        leaveTool();
        m_e.redrawSheet();
        return;
    }
    changed();
    if (dialog.withButton()) {
        // m_bar and m_newBar are kept for the button's click or its cancel, so leaveTool() is not
        // called yet.
        m_crossing = result;
        m_mode = Mode::PlaceButton;
        m_e.showStatusMessage(m_e.text(kTextPlaceButton) + QStringLiteral(" ") + m_e.text(kCrossingToolTextCancelHint));
        return;
    }
    leaveTool();
}

// Asks once for a crossing with one bar, and a second time for one with more. For crossing 3 with
// two bars the second question is filled with 3 and 2: yes deletes the whole crossing, no only the
// clicked bar.
void LevelCrossingTools::deleteCrossing(int n, int bar)
{
    auto &layout = m_e.document().layout();
    const int count = crossingExists(layout, n) ? layout.crossings[size_t(n)].partCount : 0;
    if (count == 0)
        return;
    const QString title = m_e.text(kCrossingToolTextDeleteTitle);
    auto ask = [&](int text, std::vector<std::string> values) {
        return m_e.prompts().askYesNo(title,
                                      QString::fromStdString(fillTemplate(m_e.text(text).toStdString(), values)));
    };
    if (!ask(kCrossingToolTextDeleteQuestion, {std::to_string(n)}))
        return;
    auto &index = m_e.document().addressIndex();
    if (count == 1 || ask(kCrossingToolTextWholeQuestion, {std::to_string(n), std::to_string(count)})) {
        deleteLevelCrossing(layout, index, n);
    } else if (bar >= 0 && size_t(bar) < layout.crossingParts.size() && layout.crossingParts[size_t(bar)].crossing == n) {
        // Reached only when the position lies in the list and its bar belongs to crossing n, so no
        // other crossing loses one.
        deleteBarrierBar(layout, index, bar);
    } else {
        return; // chosen through its barrier button: no bar was clicked
    }
    changed();
}

bool LevelCrossingTools::leftClick(int x, int y, Qt::KeyboardModifiers modifiers)
{
    auto &layout = m_e.document().layout();
    switch (m_mode) {
    case Mode::Idle: return false;
    case Mode::PickCrossing: {
        const SheetHit hit = HitTestSheet(layout, m_e.window()->hitGrid(), m_e.window()->blockCellMap(), snapped(x),
                                          snapped(y), false, m_e.picker().measure());
        if (hit.selection.levelCrossing >= 1)
            run(m_operation, hit.selection.levelCrossing, hit.selection.barrierBar);
        // A click that hits no crossing leaves the pick running.
        return true;
    }
    case Mode::PlaceBar:
        // Ctrl counts only when an existing bar is moved; a new crossing has no button to take
        // along.
        placeBar(layout, m_bar, m_working, x, y, !m_newBar && modifiers.testFlag(Qt::ControlModifier));
        m_e.document().setModified(true);
        // Idle has to come before the dialog: the preview stops while it is open, and
        // crossingDialog() may itself set PlaceButton.
        m_mode = Mode::Idle;
        m_e.redrawSheet();
        if (m_newBar)
            crossingDialog(0);
        else
            finish();
        return true;
    case Mode::PlaceButton: {
        // Only a new crossing still has its bar in m_bar here; run() sets -1 for an existing one.
        if (m_bar >= 0)
            attachBar(layout, m_crossing, m_bar);
        const int part = placeBarrierButton(layout, m_crossing, snapped(x), snapped(y), m_e.general().tasterAus,
                                            m_e.general().tasterEin);
        m_mode = Mode::Idle;
        changed();
        // A negative part means there is no button to open the dialog on.
        if (part >= 0)
            m_buttons.openDialog(diagram::barrierButton(m_crossing), part, firstBarOf(layout, m_crossing));
        leaveTool();
        return true;
    }
    case Mode::MoveButton:
        if (y > 0) {
            moveBarrierButton(layout, m_crossing, snapped(x), snapped(y));
            changed();
        }
        finish();
        return true;
    }
    return false;
}

bool LevelCrossingTools::rightClick()
{
    if (m_mode == Mode::Idle)
        return false;
    auto &layout = m_e.document().layout();
    // A new crossing's bar goes when its placing, or its button's, is cancelled.
    const bool dropBar = m_bar >= 0 && m_newBar && (m_mode == Mode::PlaceBar || m_mode == Mode::PlaceButton);
    if (dropBar && size_t(m_bar) < layout.crossingParts.size()) {
        layout.crossingParts.erase(layout.crossingParts.begin() + m_bar);
        RebuildBarrierIndex(layout);
    }
    // Worked out before m_mode is overwritten. A new crossing or a button's placing goes back to
    // the select tool, the other modes just finish.
    const bool leave = m_newBar || m_mode == Mode::PlaceButton;
    m_mode = Mode::Idle;
    m_e.redrawSheet();
    if (leave)
        leaveTool();
    else
        finish();
    return true;
}

// While a mode runs, every key is consumed, even one without a function here. Escape cancels like
// a right click.
bool LevelCrossingTools::key(int key)
{
    if (m_mode == Mode::Idle)
        return false;
    if (key == Qt::Key_Escape)
        return rightClick();
    if (m_mode != Mode::PlaceBar)
        return true;
    BarKey bar;
    switch (key) {
    case Qt::Key_Left: bar = BarKey::Left; break;
    case Qt::Key_Right: bar = BarKey::Right; break;
    case Qt::Key_Up: bar = BarKey::Up; break;
    case Qt::Key_Down: bar = BarKey::Down; break;
    case Qt::Key_D: bar = BarKey::Turn; break;
    case Qt::Key_Plus: bar = BarKey::Thicker; break;
    case Qt::Key_Minus: bar = BarKey::Thinner; break;
    default: return true;
    }
    // This changes m_working only; the layout gets the new shape with the click.
    if (shapeBar(m_working, bar))
        m_e.updateOverlay();
    return true;
}

bool LevelCrossingTools::mouseMoved(int x, int y)
{
    if (m_mode != Mode::PlaceBar && m_mode != Mode::PlaceButton && m_mode != Mode::MoveButton)
        return false;
    m_pointerX = x;
    m_pointerY = y;
    m_e.updateOverlay();
    return true;
}

void LevelCrossingTools::paintPreview(QPainter &p) const
{
    // A negative position means none is known, as after reset() or once finish() has ended a
    // command.
    if (m_pointerX < 0)
        return;
    if (m_mode == Mode::PlaceBar) {
        // The bar follows the exact pointer position and is drawn from m_working, so key changes
        // show at once; the button box sits at the snapped point instead.
        diagram::ui::DrawBarrier(p, m_pointerX, m_pointerY, m_working.length, m_working.spacing,
                                 m_working.orientation, m_working.lineWidth, 0);
    } else if (m_mode == Mode::PlaceButton || m_mode == Mode::MoveButton) {
        diagram::ui::DrawBevelBox(p, snapped(m_pointerX) + 1, snapped(m_pointerY) - 2, 0, m_e.general().tasterAus,
                                  m_e.general().tasterEin, 0, 0, diagram::barrierButton(m_crossing),
                                  m_e.window()->style().buttonSize,
                                  m_e.window()->style().colour(diagram::ui::Hintergrund));
    }
}

// Storing the position as well lets the preview start there without waiting for a mouse move.
void LevelCrossingTools::pointTo(int x, int y)
{
    m_pointerX = x;
    m_pointerY = y;
    m_e.putPointerOn(x, y);
}

// The bar fields are cleared before the tool change, so a reset() during it would find no bar to
// erase.
void LevelCrossingTools::leaveTool()
{
    m_bar = -1;
    m_newBar = false;
    m_mode = Mode::Idle;
    m_e.backToSelectTool();
    finish();
}

// Outside Idle only the overlay is refreshed; the pointer position and the message stay.
void LevelCrossingTools::finish()
{
    if (m_mode == Mode::Idle) {
        m_pointerX = m_pointerY = -1;
        m_e.showStatusMessage(m_e.text(kCrossingToolTextReady));
    }
    m_e.updateOverlay();
}

void LevelCrossingTools::changed()
{
    m_e.document().setModified(true);
    m_e.redrawSheet();
}

// Unlike rightClick(), this erases the bar only while its crossing number is 0, and it neither
// redraws nor changes the tool.
void LevelCrossingTools::reset()
{
    // A new crossing's bar that never got its crossing goes with the command.
    auto &bars = m_e.document().layout().crossingParts;
    if (m_newBar && m_bar >= 0 && size_t(m_bar) < bars.size() && bars[size_t(m_bar)].crossing == 0) {
        bars.erase(bars.begin() + m_bar);
        RebuildBarrierIndex(m_e.document().layout());
    }
    m_mode = Mode::Idle;
    m_bar = -1;
    m_newBar = false;
    m_pointerX = m_pointerY = -1;
}

// The bar and the moved button are drawn at the pointer, so the pointer itself is hidden for them.
SheetPointer LevelCrossingTools::pointer() const
{
    switch (m_mode) {
    case Mode::PickCrossing: return SheetPointer::Pick;
    case Mode::PlaceBar:
    case Mode::MoveButton: return SheetPointer::Hidden;
    // The barrier button's box follows the pointer, which stays in sight.
    case Mode::PlaceButton:
    case Mode::Idle: break;
    }
    return SheetPointer::Normal;
}

bool LevelCrossingTools::click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    return button == Qt::LeftButton ? leftClick(x, y, modifiers) : button == Qt::RightButton && rightClick();
}

} // namespace trackdraw
