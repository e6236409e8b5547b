/*
 * Leads the user through placing, moving, copying, deleting and labelling display boxes with mouse
 * and keyboard. A command sets the purpose in begin, which either waits for a pick or goes
 * directly to picked; from there the purpose decides between a question, a dialog and a move.
 * Later input is interpreted by m_step, and while that is Idle clicks and keys are left to others.
 * m_current is the index of the box in work and has to be set before a move starts. The host shows
 * texts and dialogs and is told about changes and redraws.
 */
#include "trackdraw/TextDisplayTool.h"

#include "trackdraw/BlockDialogApply.h"

namespace trackdraw {

namespace {

constexpr int kTextMoveWord = 61;
constexpr int kTextEnds = 63;
constexpr int kTextDeleteWord = 147;
constexpr int kTextDeleteQuestion = 642;
constexpr int kTextHasLabel = 643;
constexpr int kTextRemoveLabelQuestion = 644;
constexpr int kTextPick = 683;
constexpr int kTextMoving = 684;
constexpr int kTextPlacing = 685;
constexpr int kTextDeleteTitle = 686;
constexpr int kTextPlaceLabel = 695;
constexpr int kTextRemoveLabelTitle = 697;
constexpr int kTextDisplay = 699;
constexpr int kTextProperties = 730;
constexpr int kTextLabel = 1138;
constexpr int kTextLabelPick = 1139;
constexpr int kPointerX = 490;
constexpr int kPointerY = 50;

} // namespace

void TextDisplayTool::newBox()
{
    if (active())
        return;
    // The status line is saved before the tool writes its own, so that end can put it back.
    keepStatus();
    m_purpose = Purpose::New;
    m_repeat = false;
    // The box joins the layout before it has a number, so that it can be moved like any other;
    // endMove deletes it again if no number is given.
    m_current = addDisplayBox(m_layout, m_host.newBoxColours());
    m_host.movePointerTo(kPointerX, kPointerY);
    startMove();
}

void TextDisplayTool::move(int box) { begin(Purpose::Move, box, m_host.text(kTextMoving) + " " + m_host.text(kTextEnds)); }
void TextDisplayTool::remove(int box)
{
    begin(Purpose::Remove, box, m_host.text(kTextDisplay) + " " + m_host.text(kTextDeleteWord));
}
void TextDisplayTool::openDialog(int box)
{
    begin(Purpose::Dialog, box, m_host.text(kTextDisplay) + " " + m_host.text(kTextProperties));
}
void TextDisplayTool::copy(int box) { begin(Purpose::Copy, box, m_host.text(kTextMoving)); }
void TextDisplayTool::moveLabel(int box)
{
    begin(Purpose::MoveLabel, box, m_host.text(kTextLabel) + " " + m_host.text(kTextMoveWord));
}
void TextDisplayTool::removeLabel(int box)
{
    begin(Purpose::RemoveLabel, box, m_host.text(kTextLabel) + " " + m_host.text(kTextDeleteWord));
}
void TextDisplayTool::placeLabel(int box) { begin(Purpose::PlaceLabel, box, m_host.text(kTextPlaceLabel)); }

// Drops the action at once: a box being moved is not put back, and the host is not told.
void TextDisplayTool::reset()
{
    m_step = Step::Idle;
    m_previewShown = false;
    m_current = -1;
}

void TextDisplayTool::begin(Purpose purpose, int box, const std::string &status)
{
    // A command given while another is running is ignored, so the purpose cannot change halfway.
    if (active())
        return;
    // A negative index passes this check because it asks for a pick; an index past the end does
    // nothing.
    if (box >= 0 && size_t(box) >= m_layout.displayParts.size())
        return;
    keepStatus();
    m_purpose = purpose;
    // The pick form repeats until a pick is cancelled; a copy is made once.
    m_repeat = box < 0 && purpose != Purpose::Copy;
    // Shown before the action starts, because startMove and startLabelMove replace it with their
    // own text.
    m_host.showStatus(status);
    if (box < 0)
        pick();
    else
        picked(box);
}

void TextDisplayTool::pick()
{
    // Moving and removing a label need a click on the label itself. Placing one needs a click on
    // the box, which has no label to hit yet.
    const bool byLabel = m_purpose == Purpose::MoveLabel || m_purpose == Purpose::RemoveLabel;
    m_step = byLabel ? Step::PickingLabel : Step::Picking;
    showPickPrompt(byLabel ? kTextLabelPick : kTextPick);
}

std::string TextDisplayTool::numberOf() const
{
    // This is the number of the display, not the index of the box, and m_current must be valid.
    return std::to_string(m_layout.displayParts[size_t(m_current)].display);
}

void TextDisplayTool::picked(int i)
{
    m_current = i;
    switch (m_purpose) {
    case Purpose::New:
    case Purpose::Move:
        startMove();
        return;
    case Purpose::Copy:
        // From here on the index means the copy, so the move leaves the source where it is. The
        // copy is already in the layout, so the change is reported before the move.
        m_current = copyDisplayBox(m_layout, i);
        m_host.changed();
        startMove();
        return;
    case Purpose::Remove:
        if (m_host.askYesNo(m_host.text(kTextDeleteTitle), fillTemplate(m_host.text(kTextDeleteQuestion), {numberOf()}))) {
            deleteDisplayBox(m_layout, i);
            // After the erase the old index would mean the following box or none at all.
            m_current = -1;
            m_host.changed();
            m_host.redraw();
        }
        next();
        return;
    case Purpose::Dialog:
        // Set to Idle before the dialog opens, so that clicks and keys arriving meanwhile are not
        // taken by this tool. A result of 0 from the dialog means there is no change to report.
        m_step = Step::Idle;
        if (m_host.openDialog(i, false) != 0) {
            m_host.changed();
            m_host.redraw();
        }
        next();
        return;
    case Purpose::RemoveLabel:
        if (m_host.askYesNo(m_host.text(kTextRemoveLabelTitle),
                            fillTemplate(m_host.text(kTextRemoveLabelQuestion), {numberOf()}))) {
            box().textX = 0;
            box().textY = 0;
            m_host.changed();
            m_host.redraw();
        }
        next();
        return;
    case Purpose::PlaceLabel:
        // A box holds a single label, so a second is refused with a message and the existing one
        // stays.
        if (displayHasLabel(box())) {
            m_host.information(m_host.text(kTextPlaceLabel), fillTemplate(m_host.text(kTextHasLabel), {numberOf()}));
            next();
            return;
        }
        startLabelMove();
        return;
    case Purpose::MoveLabel:
        startLabelMove();
        return;
    }
}

void TextDisplayTool::startMove()
{
    m_step = Step::Moving;
    // The box in the layout itself follows the pointer, so its start values are kept for
    // cancelling and for finding out whether anything changed.
    m_oldX = box().x;
    m_oldY = box().y;
    m_oldWidth = box().width;
    m_oldHeight = box().height;
    m_host.showStatus(m_host.text(m_purpose == Purpose::New ? kTextPlacing : kTextMoving) + " " +
                      m_host.text(kTextEnds));
    m_host.previewChanged();
}

void TextDisplayTool::endMove(bool cancelled)
{
    // The step ends first, so the preview is refreshed with no move in progress.
    m_step = Step::Idle;
    m_host.previewChanged();
    diagram::DisplayPart &b = box();
    // Cancelling restores the position but not the size; a size changed with the arrow keys is
    // still noticed by the comparison further down.
    if (cancelled) {
        b.x = static_cast<int16_t>(m_oldX);
        b.y = static_cast<int16_t>(m_oldY);
    }
    // This branch returns without using the reference to the box again, which deleteDisplayBox
    // would leave pointing at another element or past the end.
    if (m_purpose == Purpose::New) {
        // Only a placed box with a number stays.
        const int number = cancelled ? 0 : m_host.openDialog(m_current, true);
        if (number == 0) {
            deleteDisplayBox(m_layout, m_current);
            m_current = -1;
            m_host.redraw();
            end();
            return;
        }
        m_host.changed();
        m_host.redraw();
        // A new box goes straight on to placing its label; cancelling that step keeps the box.
        startLabelMove();
        return;
    }
    // The label shifts by the same distance as the box: when the box goes from x 100 to 130, a
    // label at 110 goes to 140.
    if (!cancelled && displayHasLabel(b)) {
        // Only an existing label goes along: a box without one keeps none.
        b.textX = static_cast<int16_t>(b.textX + b.x - m_oldX);
        b.textY = static_cast<int16_t>(b.textY + b.y - m_oldY);
    }
    const bool changed = b.x != m_oldX || b.y != m_oldY || b.width != m_oldWidth || b.height != m_oldHeight;
    // A copy counts as a change even if it was not moved, since the layout has one box more.
    if (changed || m_purpose == Purpose::Copy)
        m_host.changed();
    m_host.redraw();
    next();
}

// The label's position is written by the final click, so no old one is stored and cancelling has
// nothing to restore.
void TextDisplayTool::startLabelMove()
{
    m_step = Step::MovingLabel;
    m_previewShown = false;
    m_host.showStatus(m_host.text(kTextLabel) + " " + m_host.text(kTextMoveWord));
}

void TextDisplayTool::endLabelMove(bool placed)
{
    m_step = Step::Idle;
    m_previewShown = false;
    m_host.previewChanged();
    if (placed)
        m_host.changed();
    m_host.redraw();
    next();
}

void TextDisplayTool::end()
{
    m_step = Step::Idle;
    m_previewShown = false;
    // Purposes that moved a box finish at the select tool; the others just bring back the earlier
    // status text.
    if (m_purpose == Purpose::New || m_purpose == Purpose::Move || m_purpose == Purpose::Copy) {
        endAtSelectTool();
        return;
    }
    m_host.showStatus(m_previousStatus);
}

// Returns true when the click was used up, which includes a pick that hit nothing.
bool TextDisplayTool::leftClick(int x, int y)
{
    switch (m_step) {
    case Step::Idle:
        return false;
    case Step::Picking:
        if (const int i = displayBoxAt(m_layout, x, y); i >= 0)
            picked(i);
        return true; // beside every box the pick waits on
    case Step::PickingLabel:
        if (const int i = displayLabelAt(m_layout, x, y, [this](const std::string &s) { return m_host.labelWidth(s); });
            i >= 0)
            picked(i);
        return true;
    case Step::Moving:
        // The corner goes where the pointer is.
        box().x = static_cast<int16_t>(x);
        box().y = static_cast<int16_t>(y);
        endMove(false);
        return true;
    case Step::MovingLabel:
        // The label is stored one to the left of and one above the pointer: a click at 80, 40
        // gives 79, 39.
        box().textX = static_cast<int16_t>(x - 1);
        box().textY = static_cast<int16_t>(y - 1);
        endLabelMove(true);
        return true;
    }
    return false;
}

bool TextDisplayTool::rightClick()
{
    switch (m_step) {
    case Step::Idle: return false;
    case Step::Picking:
    case Step::PickingLabel: end(); return true;
    case Step::Moving: endMove(true); return true;
    case Step::MovingLabel: endLabelMove(false); return true;
    }
    return false;
}

bool TextDisplayTool::mouseMoved(int x, int y)
{
    if (m_step == Step::Moving) {
        // Written straight into the layout box, as the start values are there to undo it.
        box().x = static_cast<int16_t>(x);
        box().y = static_cast<int16_t>(y);
        m_host.previewChanged();
        return true;
    }
    if (m_step == Step::MovingLabel) {
        showPreviewAt(x, y);
        return true;
    }
    return m_step != Step::Idle;
}

bool TextDisplayTool::key(Key key)
{
    if (!active())
        return false;
    switch (m_step) {
    case Step::Moving:
        switch (key) {
        case KeyEsc: endMove(true); return true;
        // The position follows the pointer, so the arrow keys are free to change the size, one
        // unit per press.
        case KeyLeft: resizeDisplayBox(box(), -1, 0); break;
        case KeyRight: resizeDisplayBox(box(), 1, 0); break;
        case KeyUp: resizeDisplayBox(box(), 0, -1); break;
        case KeyDown: resizeDisplayBox(box(), 0, 1); break;
        case KeyOther: return true;
        }
        m_host.previewChanged();
        return true;
    case Step::MovingLabel:
        if (key == KeyEsc)
            endLabelMove(false);
        return true;
    // During a pick other keys are swallowed, so they cannot start something else while the tool
    // is active.
    default:
        if (key == KeyEsc)
            end();
        return true;
    }
}

} // namespace trackdraw
