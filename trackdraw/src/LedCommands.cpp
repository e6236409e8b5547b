/*
 * Runs the LED commands of the drawing: deleting, moving circles, placing and removing labels,
 * opening a dialog and walking through the LEDs circle by circle. A command notes how it should
 * repeat, then either waits for a click or acts on a given circle; clicks, keys and pointer moves
 * advance the current step. After one LED the flow comes back to a common point that asks for the
 * next pick or ends. Circles are held as positions in the layout's list, so they hold good only
 * until circles are added or removed there.
 */
#include "trackdraw/LedCommands.h"
#include "trackdraw/PartCount.h"

#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/LedCircles.h"
#include "trackdraw/LedList.h"
#include "trackdraw/TrackDrawing.h"

namespace trackdraw {

namespace {
constexpr int kTextSelectTool = 31;     // menu text: the select tool's status
constexpr int kTextLedWord = 209;
constexpr int kTextDelete = 147;
constexpr int kTextMove = 161;
constexpr int kLedTextEnds = 163;          // "right click or Esc ends"
constexpr int kTextLedLabels = 514;
constexpr int kTextPickLabelToMove = 521;
constexpr int kTextPickLabelToRemove = 522;
constexpr int kTextPickLed = 523;
constexpr int kTextDeleteTitle = 524;
constexpr int kTextHasLabel = 528;
constexpr int kTextDeleteQuestion = 540;
constexpr int kTextWholeOrCircle = 541;
constexpr int kTextRemoveLabel = 542;
constexpr int kTextWalkKeys = 724;
constexpr int kTextAddLabel = 725;
} // namespace

std::string LedCommands::previewText() const
{
    if (m_circle < 0 || m_circle >= int(m_layout.ledParts.size()))
        return {};
    return ledLabelText(m_layout, m_layout.ledParts[size_t(m_circle)].led);
}

LedCommands::PreviewKind LedCommands::previewKindOfStep() const
{
    switch (m_step) {
    case Step::MovingCircle: return PreviewKind::Circle;
    case Step::MovingLabel: return PreviewKind::Label;
    default: return PreviewKind::None;
    }
}

void LedCommands::reset()
{
    // Clears the state without a word to the host, unlike end(), which sets the status text and
    // updates the preview.
    m_step = Step::Idle;
    m_previewShown = false;
    m_highlighted.clear();
    m_drawCircle = false;
    m_listSelected = 0;
    m_walk.clear();
}

void LedCommands::highlight(int n, bool whole, bool drawCircle, int circle)
{
    m_highlighted.clear();
    m_drawCircle = drawCircle;
    if (!ledHasCircles(m_layout, n))
        return;
    // The circles of an LED lie next to each other in the list, so a first index of 4 and a count
    // of 3 mark 4, 5 and 6.
    if (whole) {
        const diagram::Led &led = m_layout.leds[size_t(n)];
        for (int i = 0; i < led.partCount; ++i)
            m_highlighted.push_back(led.firstPart + i);
    } else if (circle >= 0 && circle < int(m_layout.ledParts.size())) {
        m_highlighted.push_back(circle);
    }
    m_host.previewChanged();
}

void LedCommands::clearHighlight()
{
    m_highlighted.clear();
    m_drawCircle = false;
    m_listSelected = 0;
    m_host.previewChanged();
}

void LedCommands::startPick(bool label, int prompt)
{
    m_step = label ? Step::PickingLabel : Step::Picking;
    m_host.showStatus(m_host.text(prompt) + ". " + m_host.text(kLedTextEnds));
}

void LedCommands::editOrDelete(int command, int n, int picked)
{
    if (active())
        return;
    m_previousStatus = m_host.statusText();
    m_command = command;
    m_dialog = false;
    // LED number 0 means none was given: the command then asks for one pick after another until it
    // is ended.
    m_repeat = n == 0;
    if (m_repeat) {
        startPick(command == RemoveLabel, command == RemoveLabel ? kTextPickLabelToRemove : kTextPickLed);
        return;
    }
    // The context menu of a label names its list position, that of a circle its ordinal.
    const int circle = command == RemoveLabel ? picked : ledCircleIndex(m_layout, n, picked);
    // Guards against a circle position that does not belong to n.
    if (circle < 0 || circle >= int(m_layout.ledParts.size()) || m_layout.ledParts[size_t(circle)].led != n)
        return end();
    run(n, circle);
}

void LedCommands::moveLabel(int n, int circle)
{
    if (active())
        return;
    m_previousStatus = m_host.statusText();
    // Command 0 stands for moving a label; picked() and afterAction() read it that way when no
    // dialog is wanted.
    m_command = 0;
    m_dialog = false;
    m_repeat = n == 0;
    if (m_repeat)
        return startPick(true, kTextPickLabelToMove);
    if (circle < 0 || circle >= int(m_layout.ledParts.size()) || m_layout.ledParts[size_t(circle)].led != n)
        return end();
    startMoveLabel(circle);
}

void LedCommands::placeNewLabel(int circle)
{
    // There is no pick here, so circle has to be a valid list position; the click that drops the
    // label writes to it directly.
    m_repeat = false;
    m_command = 0;
    m_dialog = false;
    m_previousStatus = m_host.statusText();
    startMoveLabel(circle);
}

void LedCommands::pickForDialog()
{
    if (active())
        return;
    m_previousStatus = m_host.statusText();
    m_command = 0;
    m_dialog = true;
    m_repeat = true;
    startPick(false, kTextPickLed);
}

void LedCommands::picked(int n, int circle)
{
    // Tested first because the dialog mode shares command 0 with the label move.
    if (m_dialog) {
        // OK ends the command, Cancel picks again.
        if (m_host.openDialog(n, circle))
            return end();
        return startPick(false, kTextPickLed);
    }
    if (m_step == Step::PickingLabel && m_command == 0)
        return startMoveLabel(circle);
    run(n, circle);
}

void LedCommands::run(int n, int circle)
{
    m_circle = circle;
    switch (m_command) {
    case Delete:
        remove(n, circle);
        return afterAction();
    case MoveCircle:
        // The next left click finishes the action, so afterAction() is not called yet.
        m_step = Step::MovingCircle;
        m_previewShown = false;
        m_host.showStatus(m_host.text(kTextLedWord) + " " + m_host.text(kTextMove));
        return;
    case AddLabel:
        m_host.showStatus(m_host.text(kTextLedLabels) + " " + m_host.text(kTextAddLabel));
        // RemoveLabel writes 0 here, so 0 is read as no label.
        if (m_layout.ledParts[size_t(circle)].labelDx == 0)
            return startMoveLabel(circle);
        m_host.information(kTextLedLabels, kTextHasLabel);
        return afterAction();
    case RemoveLabel:
        m_host.showStatus(m_host.text(kTextLedLabels) + " " + m_host.text(kTextDelete));
        if (m_host.askYesNo(kTextLedLabels, fillTemplate(m_host.text(kTextRemoveLabel), {std::to_string(n)}))) {
            m_layout.ledParts[size_t(circle)].labelDx = 0;
            m_layout.ledParts[size_t(circle)].labelDy = 0;
            m_host.changed();
            m_host.redraw();
        }
        return afterAction();
    default:
        return end();
    }
}

void LedCommands::remove(int n, int circle)
{
    highlight(n, true, false, circle);
    m_host.showStatus(m_host.text(kTextLedWord) + " " + m_host.text(kTextDelete));
    diagram::Led &led = m_layout.leds[size_t(n)];
    const std::string label = std::to_string(n) + (led.name.empty() ? "" : " (" + led.name + ")");
    if (!m_host.askYesNo(kTextDeleteTitle, fillTemplate(m_host.text(kTextDeleteQuestion), {label}))) {
        clearHighlight();
        return;
    }
    // The second question comes up when the LED has more than one circle; a no removes just the
    // clicked one.
    const bool whole = led.partCount <= 1 ||
                       m_host.askYesNo(kTextDeleteTitle, fillTemplate(m_host.text(kTextWholeOrCircle),
                                                                      {label, std::to_string(led.partCount)}));
    if (whole) {
        // The address entry is removed while led still holds its line, address and bit; the reset
        // below wipes them. The index counts bits from 0, so bit 1 is passed as 0.
        if (led.address > 0 && led.bit > 0)
            m_index.RemoveAddressAssignment(kLedKind, n, led.busLine, led.address, led.bit - 1);
        std::erase_if(m_layout.ledParts, [n](const diagram::LedPart &p) { return p.led == n; });
        // led refers into the table, so this empties the entry itself, name and count included.
        // The count matters when no circles are left at all, as RebuildLedIndex then returns
        // without resetting it.
        led = diagram::Led{};
        RebuildLedIndex(m_layout);
    } else {
        removeLedCircle(m_layout, circle);
    }
    // Positions have shifted, so neither the current circle nor the marks may be kept.
    m_circle = -1;
    clearHighlight();
    m_host.changed();
    m_host.redraw();
}

void LedCommands::startMoveLabel(int circle)
{
    m_circle = circle;
    // m_command and m_repeat stay as they are, so afterAction() can return to the command that led
    // here.
    m_step = Step::MovingLabel;
    m_previewShown = false;
    m_vertical = false;
    m_host.showStatus(m_host.text(kTextLedLabels) + " " + m_host.text(kTextMove));
}

// After one LED: the next pick, or the end.
void LedCommands::afterAction()
{
    m_previewShown = false;
    m_host.previewChanged();
    // A repeating command goes back to the kind of pick it started with: labels for RemoveLabel
    // and the label move, LEDs for the others.
    if (m_repeat)
        return startPick(m_command == RemoveLabel || m_command == 0, m_command == RemoveLabel ? kTextPickLabelToRemove
                                                                      : m_command == 0        ? kTextPickLabelToMove
                                                                                              : kTextPickLed);
    end();
}

void LedCommands::end()
{
    const bool wasActive = active();
    m_step = Step::Idle;
    m_previewShown = false;
    if (!m_highlighted.empty())
        clearHighlight();
    // A single label move gives the status back; every other command ends with the select tool's.
    const bool singleLabel = m_command == 0 && !m_repeat && !m_dialog && m_walk.empty();
    m_host.showStatus(singleLabel ? m_previousStatus : m_host.text(kTextSelectTool));
    // Cleared after the status text was chosen, because a walk is told from a single label move by
    // m_walk not being empty.
    m_walk.clear();
    if (wasActive)
        m_host.previewChanged();
}

bool LedCommands::leftClick(int x, int y)
{
    switch (m_step) {
    case Step::Idle:
        return false;
    case Step::Picking: {
        int ordinal = 0;
        const int n = m_host.ledAt(x, y, ordinal);
        // The host gives an LED and an ordinal, which become a list position; a miss leaves the
        // pick open.
        const int circle = n ? ledCircleIndex(m_layout, n, ordinal) : -1;
        if (circle >= 0)
            picked(n, circle);
        return true;
    }
    case Step::PickingLabel: {
        const int circle = ledLabelAt(m_layout, x, y, [this](const std::string &t) { return m_host.labelWidth(t); });
        if (circle >= 0)
            picked(m_layout.ledParts[size_t(circle)].led, circle);
        return true;
    }
    case Step::MovingCircle:
        // The click's own place counts, moved to or not.
        moveLedCircle(m_layout.ledParts[size_t(m_circle)], snapped(x), snapped(y));
        m_host.changed();
        m_host.redraw();
        afterAction();
        return true;
    case Step::MovingLabel:
        // Labels go to the exact point, circles to the snapped one.
        m_layout.ledParts[size_t(m_circle)].labelDx = int16_t(x);
        m_layout.ledParts[size_t(m_circle)].labelDy = int16_t(y);
        m_host.changed();
        m_host.redraw();
        afterAction();
        return true;
    case Step::Walking:
        nextWalkStep(false);
        return true;
    }
    return false;
}

bool LedCommands::rightClick()
{
    switch (m_step) {
    case Step::Idle:
        return false;
    case Step::Picking:
    case Step::PickingLabel:
        end();
        return true;
    case Step::MovingCircle:
        return true;   // does nothing
    case Step::MovingLabel:
        // The right button switches m_vertical here, so Esc is the way to give up the move.
        m_vertical = !m_vertical;
        m_host.previewChanged();
        return true;
    case Step::Walking:
        nextWalkStep(true);
        return true;
    }
    return false;
}

bool LedCommands::mouseMoved(int x, int y)
{
    if (m_step != Step::MovingCircle && m_step != Step::MovingLabel)
        return false;
    m_previewShown = true;
    // Snapped as in leftClick, so the preview stands where the circle will land.
    m_previewX = m_step == Step::MovingCircle ? snapped(x) : x;
    m_previewY = m_step == Step::MovingCircle ? snapped(y) : y;
    m_host.previewChanged();
    return true;
}

bool LedCommands::key(Key key)
{
    switch (m_step) {
    case Step::Idle:
        return false;
    case Step::Walking:
        if (key == Key::Enter)
            nextWalkStep(false);
        else if (key == Key::Esc || key == Key::A)
            end();
        return true;
    default:
        if (key != Key::Esc)
            return true;
        // Esc leaves the circle or label where it was.
        if (m_step == Step::MovingCircle || m_step == Step::MovingLabel) {
            // With m_repeat set, the first Esc returns to picking and a second one ends the
            // command.
            m_host.redraw();
            afterAction();
        } else {
            end();
        }
        return true;
    }
}

void LedCommands::stepThrough()
{
    if (active())
        return;
    m_previousStatus = m_host.statusText();
    m_walk.clear();
    // The steps are collected in advance: LED 2 with two circles from index 0 and LED 5 with one
    // at index 2 give circles 0, 1, 2 with ordinals 1, 2, 1.
    for (int n = 1; n <= kLastLed; ++n) {
        const diagram::Led &led = m_layout.leds[size_t(n)];
        for (int k = 1; k <= led.partCount && ledHasCircles(m_layout, n); ++k)
            m_walk.push_back({n, led.firstPart + k - 1, k, led.partCount});
    }
    if (m_walk.empty())
        return;
    m_walkAt = 0;
    // LED numbers start at 1, so 0 means no end is set.
    m_walkEndsAfter = 0;
    m_step = Step::Walking;
    showWalkStep();
}

void LedCommands::showWalkStep()
{
    const WalkStep &s = m_walk[m_walkAt];
    std::string line = ledDescription(m_layout, s.led, [this](int t) { return m_host.text(t); });
    line += partOfCountText(s.ordinal, s.count, [this](int t) { return m_host.text(t); });
    m_host.showStatus(line + ".  " + m_host.text(kTextWalkKeys) + ", " + m_host.text(kLedTextEnds));
    const diagram::LedPart &p = m_layout.ledParts[size_t(s.circle)];
    m_host.centreOn(p.x, p.y);
    highlight(s.led, false, false, s.circle);
}

void LedCommands::nextWalkStep(bool endAfterLed)
{
    const WalkStep current = m_walk[m_walkAt];
    // A right click lets the walk end with this LED's last circle.
    if (endAfterLed)
        m_walkEndsAfter = current.led;
    // A right click on circle 1 of 3 still lets circles 2 and 3 be shown before the walk ends; on
    // circle 3 it ends at once. Without a right click the walk ends after the last entry.
    if (++m_walkAt >= m_walk.size() || (m_walkEndsAfter == current.led && current.ordinal == current.count)) {
        end();
        return;
    }
    clearHighlight();
    showWalkStep();
}

} // namespace trackdraw
