/*
 * Carries out the push-button commands on the sheet: placing, moving, editing and deleting boxes
 * and labels, the list window and the walk through all buttons. command() either acts on the
 * selected box through run() or calls start(), after which leftClick() finds the target and passes
 * it to run(). Actions that need a second click leave m_part and a new m_mode behind, and the
 * mouse, key and paint methods go by these. finish() ends a step and, while m_repeat is set,
 * begins the same action again.
 */
#include "PushButtonTools.h"
#include "trackdraw/PartCount.h"

#include "EditorActions.h"
#include "EditorToolHost.h"
#include "EditorWindow.h"
#include "FigurePainter.h"
#include "PushButtonDialog.h"
#include "PushButtonListWindow.h"
#include "SheetPicker.h"
#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/EditorMenus.h"
#include "trackdraw/PushButtonList.h"
#include "trackdraw/PushButtonParts.h"
#include "trackdraw/TrackDrawing.h"

#include "diagram/ui/DiagramPainter.h"

#include <QPainter>
#include <QScrollBar>

namespace trackdraw {

namespace {

constexpr int kTextButtonWord = 415;       // "Push button"
constexpr int kTextLabelWord = 414;
constexpr int kButtonToolTextDelete = 147;
constexpr int kButtonToolTextMove = 161;
constexpr int kButtonToolTextCancelHint = 163;
constexpr int kTextPickLabelToMove = 444;
constexpr int kTextPickButton = 445;
constexpr int kTextPickLabelToDelete = 446;
constexpr int kButtonToolTextDeleteTitle = 447;
constexpr int kButtonToolTextHasLabel = 450;
constexpr int kButtonToolTextDeleteQuestion = 476;
constexpr int kButtonToolTextWholeQuestion = 477;
constexpr int kTextDeleteLabelQuestion = 478;
constexpr int kButtonToolTextPlaceLabel = 1090;
constexpr int kButtonToolTextReady = 31;

} // namespace

PushButtonTools::PushButtonTools(EditorToolHost &editor) : m_e(editor) {}

bool PushButtonTools::command(const ElementCommand &c)
{
    const SheetSelection &sel = m_e.sheetSelection();
    // With kSelected among the arguments the command works on the present selection instead of
    // asking for a click.
    const bool selected = std::find(c.args.begin(), c.args.end(), kSelected) != c.args.end();
    // The clicked box: a cell gives its ordinal, a label its list position.
    auto selectedPart = [&] {
        // Both forms end as an index into buttonParts. A cell's ordinal counts from 1, so a
        // selection holding 0 is taken as the first box.
        return sel.kind == SelPushButtonLabel ? sel.partIndex
                                              : pushButtonPartIndex(m_e.document().layout(), sel.pushButton,
                                                                    std::max(1, sel.partIndex));
    };
    int action = 0;
    switch (c.operation) {
    case ElementOperation::OpenPushButtonDialog: action = Edit; break;
    case ElementOperation::MovePushButton: action = MoveLabel; break;
    // This operation carries its action as the first argument, so the argument list must not be
    // empty.
    case ElementOperation::EditOrDeletePushButton: action = c.args[0]; break;
    case ElementOperation::OpenPushButtonListWindow: openList(); return true;
    case ElementOperation::StepThroughPushButtons: walk(); return true;
    default: return false;
    }
    if (selected) {
        // Other selections, barrier buttons among them, use up the command without any effect.
        if (sel.pushButton >= 1 && sel.pushButton <= diagram::LastPlainButton)
            run(action, sel.pushButton, selectedPart());
        return true;
    }
    // Set before start() so that the tool returns to picking after each target, until a right
    // click or Esc in a pick mode ends it.
    m_repeat = true;
    start(action);
    return true;
}

void PushButtonTools::start(int action)
{
    // Remembered for the click that follows and for finish(), which restarts the same action.
    m_action = action;
    const bool label = action == DeleteLabel || action == MoveLabel;
    m_mode = label ? Mode::PickLabel : Mode::PickButton;
    const int prompt = action == DeleteLabel ? kTextPickLabelToDelete : action == MoveLabel ? kTextPickLabelToMove
                                                                                            : kTextPickButton;
    m_e.showStatusMessage(m_e.text(prompt) + QStringLiteral(" ") + m_e.text(kButtonToolTextCancelHint));
}

void PushButtonTools::run(int action, int number, int part)
{
    auto &layout = m_e.document().layout();
    // The part index must lie in the list and still belong to the given button. Anything else ends
    // the step before the layout is touched.
    if (part < 0 || size_t(part) >= layout.buttonParts.size() || layout.buttonParts[size_t(part)].button != number) {
        finish();
        return;
    }
    switch (action) {
    case Delete:
        // The rings mark the box in question while the questions are open; passing false leaves
        // the box itself undrawn.
        highlight(number, part, false);
        deleteButton(number, part);
        clearHighlight();
        break;
    case MoveBox:
        m_part = part;
        m_mode = Mode::MoveBox;
        m_e.showStatusMessage(m_e.text(kTextButtonWord) + QStringLiteral(" ") + m_e.text(kButtonToolTextMove));
        // Returns without finish(): the action is half done and waits for the click that gives the
        // new place. The label cases do the same.
        return;
    case PlaceLabel: placeLabel(part); return;
    case MoveLabel:
        m_part = part;
        m_mode = Mode::PlaceLabel;
        m_e.showStatusMessage(m_e.text(kTextLabelWord) + QStringLiteral(" ") + m_e.text(kButtonToolTextMove));
        return;
    case DeleteLabel: deleteLabel(part); break;
    case Edit:
        highlight(number, part, false);
        openDialog(number, part);
        clearHighlight();
        break;
    default: break;
    }
    finish();
}

// Runs the dialog for a button, or for a new one when opened is 0, with part as the box it was
// opened on or -1 for none. A result of 0 means that nothing was applied, so the document is not
// marked as changed.
PushButtonDialogOutcome PushButtonTools::openDialog(int opened, int part, int bar)
{
    EditorToolHost &e = m_e;
    PushButtonDialogContext context{e.document().layout(), e.document().addressIndex(),
                                    [&e](int n) { return e.texts().text(n); },
                                    {[&e](const std::string &title, const std::string &message) {
                                         e.prompts().message(QString::fromStdString(title),
                                                             QString::fromStdString(message));
                                     },
                                     [&e](const std::string &title, const std::string &message) {
                                         return e.prompts().askYesNo(QString::fromStdString(title),
                                                                     QString::fromStdString(message));
                                     }},
                                    m_rememberedLine};
    context.currentPart = part;
    context.currentBar = bar;
    PushButtonDialog dialog(context, opened, &e.busLink(), e.general(), [&e](int n) { return e.text(n); },
                            e.prompts().information, e.prompts().chooseColour, e.window());
    dialog.exec();
    if (dialog.outcome().result != 0)
        changed();
    return dialog.outcome();
}

void PushButtonTools::placeButton(int x, int y)
{
    const PushButtonDialogOutcome out = openDialog(0, -1);
    if (out.result == 0)
        return;
    auto &layout = m_e.document().layout();
    // The dialog has left its colours in the general preferences, so the new box takes them from
    // there. The result of the dialog is the button's number.
    m_part = appendPushButtonPart(layout, out.result, x, y, m_e.general().tasterAus, m_e.general().tasterEin);
    // The dialog reported its own change before this box existed, so the sheet and the list need
    // another update.
    changed();
    // The label follows the pointer until it is placed; Esc leaves the box without one.
    m_repeat = false;
    m_mode = Mode::PlaceLabel;
    m_e.showStatusMessage(m_e.text(kButtonToolTextPlaceLabel));
}

void PushButtonTools::deleteButton(int number, int part)
{
    auto &layout = m_e.document().layout();
    const diagram::PushButton &b = layout.buttons[size_t(number)];
    m_e.showStatusMessage(m_e.text(kTextButtonWord) + QStringLiteral(" ") + m_e.text(kButtonToolTextDelete));
    // The question shows the number with the text behind it if there is one, such as "12 (Exit)".
    std::string name = std::to_string(number);
    if (!b.name.empty())
        name += " (" + b.name + ")";
    const QString title = m_e.text(kButtonToolTextDeleteTitle);
    auto ask = [&](int text, std::vector<std::string> values) {
        return m_e.prompts().askYesNo(title, QString::fromStdString(
                                                 fillTemplate(m_e.text(text).toStdString(), values)));
    };
    if (!ask(kButtonToolTextDeleteQuestion, {name}))
        return;
    auto &index = m_e.document().addressIndex();
    // The second question comes up for a button with two or more boxes. With three boxes, yes
    // removes the button and all of them, while no removes the clicked box and leaves two. A
    // single box goes together with its button.
    if (b.partCount >= 2 && !ask(kButtonToolTextWholeQuestion, {name, std::to_string(b.partCount)}))
        deletePushButtonPart(layout, index, part);
    else
        deletePushButton(layout, index, number);
    changed();
}

void PushButtonTools::placeLabel(int part)
{
    auto &layout = m_e.document().layout();
    // A box whose label was never placed has none: only a drawn label refuses.
    if (hasButtonLabel(layout.buttonParts[size_t(part)])) {
        m_e.prompts().information(m_e.text(kTextLabelWord), m_e.text(kButtonToolTextHasLabel));
        finish();
        return;
    }
    m_part = part;
    m_mode = Mode::PlaceLabel;
    m_e.showStatusMessage(m_e.text(kButtonToolTextPlaceLabel));
}

void PushButtonTools::deleteLabel(int part)
{
    auto &layout = m_e.document().layout();
    diagram::ButtonPart &p = layout.buttonParts[size_t(part)];
    const std::string question =
        fillTemplate(m_e.text(kTextDeleteLabelQuestion).toStdString(), {std::to_string(p.button)});
    if (!m_e.prompts().askYesNo(m_e.text(kTextLabelWord), QString::fromStdString(question)))
        return;
    // Deleting sets both coordinates to 0; the box and its entry in buttonParts stay.
    p.labelDx = 0;
    p.labelDy = 0;
    changed();
}

// Common end of each step. It forgets the part and the pointer, then either asks for the next
// target or returns to idle with the ready message.
void PushButtonTools::finish()
{
    m_part = -1;
    // The next box or label being placed shows nothing until the pointer moves, not where
    // this one ended.
    m_pointerX = m_pointerY = -1;
    // Whoever wants to leave the tool must clear m_repeat first, as rightClick() and key() do.
    if (m_repeat) {
        start(m_action);
        return;
    }
    m_mode = Mode::Idle;
    m_e.updateOverlay();
    m_e.showStatusMessage(m_e.text(kButtonToolTextReady));
}

// To be called after each change to the layout: it marks the document as modified, redraws the
// sheet and refreshes the list window if one was made.
void PushButtonTools::changed()
{
    m_e.document().setModified(true);
    m_e.redrawSheet();
    if (m_list)
        m_list->refresh();
}

// Marks button n. A part of -1 marks all its boxes, another value just that one; drawOn also draws
// the box in its on state.
void PushButtonTools::highlight(int n, int part, bool drawOn)
{
    m_highlight = n;
    m_highlightPart = part;
    m_highlightOn = drawOn;
    m_e.updateOverlay();
}

void PushButtonTools::clearHighlight()
{
    m_highlight = 0;
    m_highlightPart = -1;
    m_highlightOn = false;
    m_e.updateOverlay();
}

void PushButtonTools::centreOn(int x, int y)
{
    m_e.centreSheetOn(x, y);
}

void PushButtonTools::openList()
{
    // The window is made at the first call and used again later, so its signals are connected
    // once.
    if (!m_list) {
        m_list = new PushButtonListWindow(m_e.document(), [this](int n) { return m_e.text(n); },
                                          m_e.general().windows, m_e.prompts().choosePrinter, m_e.window());
        QObject::connect(m_list, &PushButtonListWindow::elementClicked, m_list, [this](int n) {
            clearHighlight();
            // A row whose button has no box on the sheet just removes the old mark.
            const int first = pushButtonPartIndex(m_e.document().layout(), n, 1);
            if (first < 0)
                return;
            const diagram::ButtonPart &p = m_e.document().layout().buttonParts[size_t(first)];
            centreOn(p.x, p.y - 1);
            // The sheet is centred on the first box, but -1 marks every box of the button.
            highlight(n, -1, true);
        });
        QObject::connect(m_list, &PushButtonListWindow::closed, m_list, [this] { clearHighlight(); });
    }
    m_list->open();
}

// Collects one entry per box in the order of the button numbers and shows the first. If button 3
// has two boxes and button 5 has one, the walk has three steps: 3, 3, 5.
void PushButtonTools::walk()
{
    const auto &layout = m_e.document().layout();
    m_walk.clear();
    for (int n = 1; n <= diagram::LastPlainButton; ++n)
        for (int k = 1; k <= layout.buttons[size_t(n)].partCount; ++k)
            if (const int part = pushButtonPartIndex(layout, n, k); part >= 0)
                m_walk.emplace_back(n, part);
    m_walkAt = 0;
    m_walkEndsAfter = 0;
    m_repeat = false;
    if (m_walk.empty()) {
        finish();
        return;
    }
    m_mode = Mode::Walk;
    showWalkStep();
}

std::pair<int, int> PushButtonTools::walkPosition() const
{
    // Number 0 and part -1 stand for no walk.
    return m_mode == Mode::Walk && m_walkAt < m_walk.size() ? m_walk[m_walkAt] : std::pair<int, int>{0, -1};
}

// Needs m_walkAt to lie inside m_walk; walk() and walkOn() test this before the call.
void PushButtonTools::showWalkStep()
{
    const auto &layout = m_e.document().layout();
    const auto [n, part] = m_walk[m_walkAt];
    const auto rows = pushButtonListRows(layout);
    const auto row = std::find_if(rows.begin(), rows.end(), [n](const PushButtonListRow &r) { return r.number == n; });
    QString status = row == rows.end() ? QString()
                                       : QString::fromStdString(pushButtonWalkText(
                                             *row, [this](int t) { return m_e.text(t).toStdString(); }));
    const int count = layout.buttons[size_t(n)].partCount;
    // The boxes of a button lie side by side in buttonParts, so the distance from the first gives
    // the ordinal: firstPart 40 and part 41 make the second box.
    status += QString::fromStdString(partOfCountText(part - layout.buttons[size_t(n)].firstPart + 1, count,
                                                     [this](int t) { return m_e.text(t).toStdString(); }));
    status += QStringLiteral(".  ") + m_e.text(724) + QStringLiteral(", ") + m_e.text(kButtonToolTextCancelHint);
    m_e.showStatusMessage(status);
    const diagram::ButtonPart &p = layout.buttonParts[size_t(part)];
    centreOn(p.x, p.y);
    highlight(n, part, true);
}

void PushButtonTools::walkOn(bool endAfterThisButton)
{
    // Read before the step moves on, while m_walkAt still points to the box being shown. Button
    // numbers start at 1, so 0 can mean that no end is set.
    if (endAfterThisButton)
        m_walkEndsAfter = m_walk[m_walkAt].first;
    ++m_walkAt;
    clearHighlight();
    // The remaining boxes of the button are still shown after a right click.
    if (m_walkAt < m_walk.size() && (m_walkEndsAfter == 0 || m_walk[m_walkAt].first == m_walkEndsAfter)) {
        showWalkStep();
        return;
    }
    m_walk.clear();
    finish();
}

int PushButtonTools::buttonAt(int x, int y, int &part) const
{
    const diagram::HitGrid &grid = m_e.window()->hitGrid();
    // The grid has cells of 5 pixels: a click at 143, 87 falls into cell 28, 17.
    const int cx = x / 5, cy = y / 5;
    if (grid.kind(cx, cy) != diagram::HitButton)
        return 0;
    const int n = grid.slot(cx, cy, 0);
    if (n < 1 || n > diagram::LastPlainButton)
        return 0;
    // Slot 0 of the cell holds the button number and slot 3 the ordinal of the box, which is
    // turned into an index here.
    part = pushButtonPartIndex(m_e.document().layout(), n, grid.slot(cx, cy, 3));
    return part >= 0 ? n : 0;
}

int PushButtonTools::labelAt(int x, int y, int &part) const
{
    const auto &layout = m_e.document().layout();
    // Labels are found by their measured text and not through the grid. Where two overlap, the
    // earlier entry in buttonParts wins.
    for (size_t i = 0; i < layout.buttonParts.size(); ++i) {
        const diagram::ButtonPart &p = layout.buttonParts[i];
        if (p.button < 1 || p.button > diagram::LastPlainButton || !hasButtonLabel(p))
            continue;
        const int w = m_e.picker().measure().labelWidth(labelText(p.button).toStdString());
        // With a label stored at 100, 50 and a text 30 wide, a click hits from x 95 to 126 and
        // from y 48 to 52.
        if (x >= p.labelDx - 5 && x <= p.labelDx - 4 + w && y >= p.labelDy - 2 && y <= p.labelDy + 2) {
            part = int(i);
            return p.button;
        }
    }
    return 0;
}

QString PushButtonTools::labelText(int n) const
{
    const std::string &name = m_e.document().layout().buttons[size_t(n)].name;
    // An empty text or one of spaces alone is replaced by the number. The hit test and the preview
    // both use this text, so their widths agree.
    return name.find_first_not_of(' ') == std::string::npos ? QString::number(n) : QString::fromStdString(name);
}

bool PushButtonTools::leftClick(int x, int y)
{
    auto &layout = m_e.document().layout();
    switch (m_mode) {
    case Mode::Idle: return false;
    case Mode::Walk: walkOn(false); return true;
    case Mode::PickButton:
    case Mode::PickLabel: {
        int part = -1;
        const int n = m_mode == Mode::PickLabel ? labelAt(x, y, part) : buttonAt(x, y, part);
        // A click beside any target is used up, but the tool keeps waiting.
        if (n > 0)
            run(m_action, n, part);
        return true;
    }
    case Mode::MoveBox:
        // A click at y 0 or above leaves the box where it was, yet still ends the step.
        if (y > 0) {
            movePushButtonPart(layout, m_part, snapped(x), snapped(y));
            changed();
        }
        finish();
        return true;
    case Mode::PlaceLabel:
        // Drawn where the preview was: 2 px left and 4 px up of the stored point.
        layout.buttonParts[size_t(m_part)].labelDx = x + 2;
        layout.buttonParts[size_t(m_part)].labelDy = y + 4;
        changed();
        finish();
        return true;
    }
    return false;
}

bool PushButtonTools::rightClick()
{
    switch (m_mode) {
    case Mode::Idle: return false;
    case Mode::Walk: walkOn(true); return true;
    case Mode::PlaceLabel:
        // Turns the preview only; the label is always drawn across.
        m_vertical = !m_vertical;
        m_e.updateOverlay();
        return true;
    default:
        // Clearing m_repeat makes finish() go to idle instead of asking for the next target.
        m_repeat = false;
        finish();
        return true;
    }
}

bool PushButtonTools::key(int key)
{
    if (m_mode == Mode::Walk) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            walkOn(false);
        } else if (key == Qt::Key_Escape || key == Qt::Key_A) {
            m_walk.clear();
            clearHighlight();
            finish();
        }
        // During the walk all other keys are swallowed as well.
        return true;
    }
    // While a tool is active each key counts as handled, though Esc alone has an effect; in idle
    // mode the key is left to others.
    if (m_mode == Mode::Idle || key != Qt::Key_Escape)
        return m_mode != Mode::Idle;
    m_repeat = false;
    finish();
    return true;
}

bool PushButtonTools::mouseMoved(int x, int y)
{
    if (m_mode != Mode::MoveBox && m_mode != Mode::PlaceLabel)
        return false;
    // The raw position is stored; paintPreview() snaps it for a box and uses it as it is for a
    // label.
    m_pointerX = x;
    m_pointerY = y;
    m_e.updateOverlay();
    return true;
}

void PushButtonTools::paintPreview(QPainter &p) const
{
    const auto &layout = m_e.document().layout();
    if (m_highlight >= 1 && size_t(m_highlight) < layout.buttons.size()) {
        const diagram::PushButton &b = layout.buttons[size_t(m_highlight)];
        for (int k = 1; k <= b.partCount; ++k) {
            const int at = pushButtonPartIndex(layout, m_highlight, k);
            // Skips ordinals without a box and, when one box is marked, the others of the button.
            if (at < 0 || (m_highlightPart >= 0 && at != m_highlightPart))
                continue;
            const diagram::ButtonPart &part = layout.buttonParts[size_t(at)];
            if (m_highlightOn)
                diagram::ui::DrawBevelBox(p, part.x, part.y, 1, part.offColour, part.onColour, 0, 0, m_highlight,
                                          m_e.window()->style().buttonSize,
                                          m_e.window()->style().colour(diagram::ui::Hintergrund));
            DrawMarkRings(p, part.x, part.y + 1);
        }
    }
    // Nothing follows the pointer before its first move in this step or when no valid part is
    // held.
    if (m_pointerX < 0 || m_part < 0 || size_t(m_part) >= layout.buttonParts.size())
        return;
    const diagram::ButtonPart &part = layout.buttonParts[size_t(m_part)];
    if (m_mode == Mode::MoveBox) {
        // Address and reset time come from the button, the place from the snapped pointer; the
        // layout stays unchanged until the click.
        const diagram::PushButton &b = layout.buttons[size_t(part.button)];
        diagram::ui::DrawBevelBox(p, snapped(m_pointerX) + 1, snapped(m_pointerY) - 2, 1, m_e.general().tasterAus,
                                  m_e.general().tasterEin, b.address, b.resetTime, part.button,
                                  m_e.window()->style().buttonSize,
                                  m_e.window()->style().colour(diagram::ui::Hintergrund));
    } else if (m_mode == Mode::PlaceLabel) {
        diagram::ui::DrawObjectLabel(p, m_pointerX, m_pointerY, labelText(part.button),
                                     m_vertical ? diagram::ui::LabelVertical : diagram::ui::LabelPlain, 9, false);
    }
}

// Drops all state at once. Unlike finish() it neither restarts a repeated action nor shows a
// message, and it forgets the part indexes, which may not fit another layout.
void PushButtonTools::reset()
{
    m_highlight = 0;
    m_walk.clear();
    if (m_list)
        m_list->refresh();
    m_mode = Mode::Idle;
    m_repeat = false;
    m_part = -1;
    m_pointerX = m_pointerY = -1;
}

void PushButtonTools::sheetPicked()
{
    const SheetSelection &selection = m_e.sheetSelection();
    // A number of 0 stands for a selection that is no button box; a selected label counts as that
    // too.
    ElementListWindow::showPicked(m_list, selection.kind == SelPushButton ? selection.pushButton : 0,
                                  [this] { clearHighlight(); });
}

SheetPointer PushButtonTools::pointer() const
{
    switch (m_mode) {
    case Mode::PickButton:
    case Mode::PickLabel: return SheetPointer::Pick;
    case Mode::MoveBox:
    // The preview takes the place of the pointer in these two modes.
    case Mode::PlaceLabel: return SheetPointer::Hidden;
    case Mode::Walk:
    case Mode::Idle: break;
    }
    return SheetPointer::Normal;
}

bool PushButtonTools::click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers)
{
    // Buttons other than left and right give false, so the click stays free for others.
    return button == Qt::LeftButton ? leftClick(x, y) : button == Qt::RightButton && rightClick();
}

} // namespace trackdraw
