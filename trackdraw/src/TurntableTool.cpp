/*
 * Runs the turntable tool as a small state machine fed by clicks, mouse moves and keys. A command
 * sets the purpose and either waits for the user to pick a turntable or starts at once on a given
 * one; the step then decides what the next input means. While something is dragged only the
 * preview follows the pointer, and the layout takes the position with the click. Dialogs,
 * questions, status texts and redrawing go through the host, which is told when the layout has
 * changed.
 */
#include "trackdraw/TurntableTool.h"

#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/TurntableEditing.h"

namespace trackdraw {

namespace {

constexpr int kTextSelectTool = 31;
constexpr int kTextMoveWord = 61;
constexpr int kTextEnds = 63;
constexpr int kTextDeleteWord = 147;
constexpr int kTextLabels = 550;
constexpr int kTextTurntable = 551;
constexpr int kTextPlacing = 554;
constexpr int kTextLabelPrefix = 556;
constexpr int kTextDeleting = 557;
constexpr int kTextLabelDeletePick = 559;
constexpr int kTextDialog = 561;
constexpr int kTextAllPlaced = 572;
constexpr int kTextDeleteOne = 573;
constexpr int kTextHasLabel = 580;
constexpr int kTextDeleteQuestion = 590;
constexpr int kTextDeleteLabelQuestion = 591;
constexpr int kTextPick = 1130;
constexpr int kTextMoving = 1131;
constexpr int kTextLabelPick = 1132;

} // namespace

void TurntableTool::newTurntable()
{
    // A command given while another is running is ignored, so the purpose and the current
    // turntable cannot be swapped halfway.
    if (active())
        return;
    const int t = freeTurntable(m_layout);
    if (t == 0) {
        m_host.information(m_host.text(kTextTurntable), m_host.text(kTextAllPlaced) + "\n" + m_host.text(kTextDeleteOne));
        m_host.backToSelectTool();
        return;
    }
    keepStatus();
    m_purpose = Purpose::Move;
    m_repeat = false;
    m_current = t;
    // The entry must be filled before startMove, which notes its position and radius.
    startNewTurntable(m_layout, t);
    m_host.movePointerTo(kTurntableStartX, kTurntableStartY);
    startMove(true);
    // The new deck shows at once where the pointer was put.
    showPreviewAt(kTurntableStartX, kTurntableStartY);
}

// In this and the following commands t = 0 lets the user pick the turntable; another value names
// it directly.
void TurntableTool::move(int t) { begin(Purpose::Move, t, kTextMoving); }
void TurntableTool::remove(int t) { begin(Purpose::Remove, t, kTextDeleting); }
void TurntableTool::openDialog(int t) { begin(Purpose::Dialog, t, kTextDialog); }
// The status number 0 is never looked up: begin composes the text of the two label commands
// itself.
void TurntableTool::moveLabel(int t) { begin(Purpose::MoveLabel, t, 0); }
void TurntableTool::removeLabel(int t) { begin(Purpose::RemoveLabel, t, 0); }
void TurntableTool::placeLabel(int t) { begin(Purpose::PlaceLabel, t, kTextPick); }

// Drops the current action without calling the host and without touching the layout.
void TurntableTool::reset()
{
    m_step = Step::Idle;
    m_previewShown = false;
    m_current = 0;
}

void TurntableTool::begin(Purpose purpose, int t, int status)
{
    if (active())
        return;
    // An entry with x at 0 is free, so a number without a placed turntable is ignored without a
    // message.
    const bool valid = t >= 1 && t < diagram::TurntableEntries && m_layout.turntables[size_t(t)].x > 0;
    if (t != 0 && !valid)
        return;
    keepStatus();
    // Set before pick and picked, which both choose their way by the purpose.
    m_purpose = purpose;
    // Set only for moving and removing, of decks or labels, and only when the user does the
    // picking. A command for one given turntable is done once.
    m_repeat = t == 0 && purpose != Purpose::Dialog && purpose != Purpose::PlaceLabel;
    if (purpose == Purpose::MoveLabel)
        m_host.showStatus(m_host.text(kTextLabels) + " " + m_host.text(kTextMoveWord));
    else if (purpose == Purpose::RemoveLabel)
        m_host.showStatus(m_host.text(kTextLabels) + " " + m_host.text(kTextDeleteWord));
    else
        m_host.showStatus(m_host.text(status));
    if (t == 0)
        pick();
    else
        picked(t);
}

// Moving or removing a label waits for a click on a label. Placing one waits for a click on a
// deck, as there should be no label yet.
void TurntableTool::pick()
{
    switch (m_purpose) {
    case Purpose::MoveLabel:
        m_step = Step::PickingLabel;
        m_host.showStatus(m_host.text(kTextLabelPick));
        return;
    case Purpose::RemoveLabel:
        m_step = Step::PickingLabel;
        showPickPrompt(kTextLabelDeletePick);
        return;
    default:
        m_step = Step::Picking;
        showPickPrompt(kTextPick);
        return;
    }
}

void TurntableTool::picked(int t)
{
    m_current = t;
    switch (m_purpose) {
    case Purpose::Move:
        startMove(false);
        return;
    case Purpose::Remove:
        askToRemove();
        // Goes on whether the question was answered with yes or no.
        next();
        return;
    case Purpose::Dialog:
        // Idle before the dialog opens, so clicks arriving in the meantime are not taken by the
        // tool.
        m_step = Step::Idle;
        m_host.openDialog(t, false);
        end();
        return;
    case Purpose::MoveLabel:
        startLabelMove();
        return;
    case Purpose::RemoveLabel:
        askToRemoveLabel();
        next();
        return;
    case Purpose::PlaceLabel:
        placeLabelOf();
        return;
    }
}

void TurntableTool::startMove(bool isNew)
{
    m_step = Step::Moving;
    m_isNew = isNew;
    const diagram::Turntable &tt = m_layout.turntables[size_t(m_current)];
    // The starting values are kept because the keys change the radius directly in the layout and
    // the click overwrites the position; endMove compares with them.
    m_oldX = tt.x;
    m_oldY = tt.y;
    m_oldRadius = tt.boxSize;
    m_previewShown = false;
    m_host.showStatus(m_host.text(isNew ? kTextPlacing : kTextMoving) + " " + m_host.text(kTextEnds));
}

// Ends a move after the click has stored the new position, or after a cancel, where the position
// was never written.
void TurntableTool::endMove(bool cancelled)
{
    m_previewShown = false;
    m_host.previewChanged();
    diagram::Turntable &tt = m_layout.turntables[size_t(m_current)];
    if (m_isNew) {
        m_step = Step::Idle;
        // Only the dialog's OK keeps a new turntable.
        if (cancelled || !m_host.openDialog(m_current, true))
            discardTurntable(m_layout, m_current);
        m_host.redraw();
        end();
        return;
    }
    const bool moved = !cancelled && (tt.x != m_oldX || tt.y != m_oldY);
    if (moved) {
        // The label goes along only where there is one: a missing label stays missing.
        if (hasTurntableLabel(tt)) {
            // The label keeps its distance from the deck: a move from (200, 150) to (230, 140)
            // shifts it by 30 and -10.
            tt.drawParam2 += tt.x - m_oldX;
            tt.drawParam3 += tt.y - m_oldY;
        }
        layOutTurntableButtons(m_layout, m_current);
    }
    // A changed radius stays even when the move was cancelled.
    if (moved || tt.boxSize != m_oldRadius)
        m_host.changed();
    m_host.redraw();
    next();
}

void TurntableTool::startLabelMove()
{
    m_step = Step::MovingLabel;
    m_previewShown = false;
    m_host.previewChanged();
}

// When not placed, the label stays where it was, since its position is written only by the click.
// A label just made by placeLabelOf then keeps its first position.
void TurntableTool::endLabelMove(bool placed)
{
    m_previewShown = false;
    m_host.previewChanged();
    if (placed) {
        m_host.changed();
        m_host.redraw();
    }
    next();
}

void TurntableTool::askToRemove()
{
    const std::string question = fillTemplate(m_host.text(kTextDeleteQuestion), {std::to_string(m_current)});
    if (!m_host.askYesNo(m_host.text(kTextDeleting), question))
        return;
    // The deletion is left to the host; nothing happens before the question is answered with yes.
    m_host.deleteTurntable(m_current);
    m_host.changed();
    m_host.redraw();
    m_host.showStatus(m_host.text(kTextDeleting));
}

void TurntableTool::askToRemoveLabel()
{
    const std::string question = fillTemplate(m_host.text(kTextDeleteLabelQuestion), {std::to_string(m_current)});
    if (!m_host.askYesNo(m_host.text(kTextLabels), question))
        return;
    diagram::Turntable &tt = m_layout.turntables[size_t(m_current)];
    // Zero in both is what hasTurntableLabel reads as no label.
    tt.drawParam2 = 0;
    tt.drawParam3 = 0;
    m_host.changed();
    m_host.redraw();
}

void TurntableTool::placeLabelOf()
{
    diagram::Turntable &tt = m_layout.turntables[size_t(m_current)];
    // A turntable has room for one label, so a second is refused and the command ends.
    if (hasTurntableLabel(tt)) {
        m_host.information(m_host.text(kTextLabels), m_host.text(kTextHasLabel));
        end();
        return;
    }
    // The label exists from here on, up and to the left of the centre, and the following move
    // merely shifts it. With the deck at (200, 150) it starts at (180, 130).
    tt.drawParam2 = tt.x - 20;
    tt.drawParam3 = tt.y - 20;
    m_host.changed();
    m_host.redraw();
    m_repeat = false;
    m_host.showStatus(m_host.text(kTextLabels) + " " + m_host.text(kTextMoveWord));
    startLabelMove();
}

void TurntableTool::end()
{
    m_step = Step::Idle;
    m_previewShown = false;
    // The host goes back to the select tool before the status is set, so the text shown last is
    // the one chosen below.
    if (m_purpose == Purpose::Move)
        m_host.backToSelectTool();
    m_host.showStatus(m_purpose == Purpose::PlaceLabel ? m_host.text(kTextSelectTool) : m_previousStatus);
}

std::string TurntableTool::labelPreviewText() const
{
    return m_host.text(kTextLabelPrefix) + std::to_string(m_current);
}

// Returns true when the tool has used the click; only an idle tool leaves it to the caller.
bool TurntableTool::leftClick(int x, int y)
{
    switch (m_step) {
    case Step::Idle:
        return false;
    case Step::Picking:
        if (const int t = turntableAt(m_layout, x, y))
            picked(t);
        return true; // beside every deck the pick waits on
    case Step::PickingLabel:
        if (const int t = turntableLabelAt(m_layout, x, y))
            picked(t);
        return true;
    case Step::Moving: {
        // The place of the click, when the deck keeps its radius off the top edge.
        diagram::Turntable &tt = m_layout.turntables[size_t(m_current)];
        // Integer division snaps the centre down to multiples of 5, so 104 becomes 100.
        const int cx = x / 5 * 5, cy = y / 5 * 5;
        // With radius 30 the centre must lie at 35 or lower on the sheet. A click nearer to the
        // top edge takes the last previewed place instead, and without a preview the position
        // stays unchanged.
        if (cy - tt.boxSize > 0 && cx > 0) {
            tt.x = cx;
            tt.y = cy;
        } else if (m_previewShown) {
            tt.x = m_previewX;
            tt.y = m_previewY;
        }
        endMove(false);
        return true;
    }
    case Step::MovingLabel: {
        diagram::Turntable &tt = m_layout.turntables[size_t(m_current)];
        tt.drawParam2 = x;
        tt.drawParam3 = y;
        endLabelMove(true);
        return true;
    }
    }
    return false;
}

// Ends picking or cancels a move of the deck. As with leftClick, the result tells whether the
// click was used.
bool TurntableTool::rightClick()
{
    switch (m_step) {
    case Step::Idle: return false;
    case Step::Picking:
    case Step::PickingLabel: end(); return true;
    case Step::Moving: endMove(true); return true;
    case Step::MovingLabel: return true; // a right click does nothing here
    }
    return false;
}

bool TurntableTool::mouseMoved(int x, int y)
{
    if (m_step == Step::Moving) {
        const diagram::Turntable &tt = m_layout.turntables[size_t(m_current)];
        const int cx = x / 5 * 5, cy = y / 5 * 5;
        // The deck never comes closer to the top edge than its radius.
        if (cy - tt.boxSize > 0 && cx > 0)
            showPreviewAt(cx, cy);
        return true;
    }
    if (m_step == Step::MovingLabel) {
        showPreviewAt(x, y);
        return true;
    }
    // While picking, the movement is used up although nothing follows the pointer.
    return m_step != Step::Idle;
}

// While the tool is active every key is used up, including those without a meaning here.
bool TurntableTool::key(Key key)
{
    if (!active())
        return false;
    switch (m_step) {
    case Step::Moving: {
        diagram::Turntable &tt = m_layout.turntables[size_t(m_current)];
        if (key == KeyEsc)
            endMove(true);
        else if (key == KeyUp && tt.boxSize < kTurntableMaxRadius)
            ++tt.boxSize;
        else if (key == KeyDown && tt.boxSize > kTurntableMinRadius)
            --tt.boxSize;
        m_host.previewChanged();
        return true;
    }
    case Step::MovingLabel:
        if (key == KeyEsc)
            endLabelMove(false);
        return true;
    default:
        // Esc while picking ends the command, as a right click does.
        if (key == KeyEsc)
            end();
        return true;
    }
}

} // namespace trackdraw
