/*
 * Runs the interactive editing of signals on the sheet as a state machine: m_mode says which click
 * or key is awaited. command() either starts a pick or acts at once on the selection; act() then
 * does the work or leaves a mode waiting for a second step, and finish() returns to picking or
 * ends the command. m_signal and m_position carry the target from one step to the next, and
 * paintPreview() draws marks and previews from the same members. Signal numbers start at 1 and
 * index layout.signals directly, while part positions count from 0 and a signal's firstPart from
 * 1, hence the many "firstPart - 1".
 */
#include "SignalTools.h"
#include "trackdraw/PartCount.h"
#include "common/ui/QtStrings.h"

#include "EditorActions.h"
#include "EditorToolHost.h"
#include "EditorWindow.h"
#include "FigurePainter.h"
#include "PaletteWindows.h"
#include "SheetPicker.h"
#include "SignalDialog.h"
#include "SignalListWindow.h"
#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/SignalEditing.h"
#include "trackdraw/SignalList.h"
#include "trackdraw/SymbolPalettes.h"

#include "diagram/ui/DiagramPainter.h"

#include <QPainter>
#include <QScrollBar>

namespace trackdraw {

namespace {

// Texts of the signal commands.
constexpr int kSignalToolTextEnds = 163, kSignalToolTextMove = 161, kTextSelect = 31;
constexpr int kTextPickPartner = 305, kTextCouple = 326, kTextUncouple = 346;
constexpr int kTextSignal = 342, kSignalToolTextDelete = 345;
constexpr int kSignalToolTextDeleteQuestion = 370, kSignalToolTextDeleteWhole = 371;
constexpr int kTextHasPartner = 372, kTextCoupleSelf = 373, kSignalToolTextCoupleQuestion = 374;
constexpr int kSignalToolTextUncoupleQuestion = 375, kTextNoPartner = 376, kTextBitUsage1 = 358, kTextBitUsage2 = 359;
constexpr int kSignalToolTextLabelTitle = 349, kSignalToolTextHasLabel = 350, kSignalToolTextRemoveLabel = 377;
constexpr int kTextLabelAgain = 725;
constexpr int kTextRemove = 147, kSignalToolTextPlaceLabel = 360, kTextPickLabel = 332, kTextPickSignal = 333;
constexpr int kTextDialogStatus = 352, kTextWalkKeys = 724;

using common::ui::qs;

} // namespace

SignalTools::SignalTools(EditorToolHost &editor) : m_e(editor) {}

SignalTools::~SignalTools() = default;

QString SignalTools::text(int n) const
{
    return m_e.text(n);
}

// Signal 7 named N1 gives "7 (N1)", an unnamed one just "7". The number indexes the list
// unchecked, so callers pass an existing signal.
QString SignalTools::signalTitle(int n) const
{
    const std::string &name = m_e.document().layout().signals[size_t(n)].name;
    return QString::number(n) + (name.empty() ? QString() : QStringLiteral(" (") + qs(name) + QStringLiteral(")"));
}

void SignalTools::status(const QString &message)
{
    m_e.showStatusMessage(message);
}

// Called once the layout holds the edit, because the redraw and the list rows are both taken from
// it.
void SignalTools::changed()
{
    m_e.document().setModified(true);
    m_e.redrawSheet();
    refreshList();
}

// Drops a running command without restoring its status text. m_position keeps its value; place()
// and paintPreview() test it against the part list before they use it.
void SignalTools::reset()
{
    m_mode = Mode::Idle;
    m_walk.clear();
    m_placing = {};
    m_highlighted = 0;
    m_highlightParts.clear();
    m_e.updateOverlay();
}

// ---- placing ----

void SignalTools::place(int x, int y)
{
    // Integer division snaps to the 5-pixel grid: 123 becomes 120. A click in the topmost row (y
    // from 0 to 4) snaps to 0 and is ignored.
    const int sx = x / 5 * 5, sy = y / 5 * 5;
    if (sy <= 0)
        return;
    m_e.document().setModified(true);
    // With no signal symbol in the palette's state, the click picks up the symbol of the signal
    // under it instead of placing one.
    const std::optional<SignalSymbol> symbol = signalSymbolForState(m_e.palettes().paletteState());
    if (!symbol) {
        takeSymbolFromSheet(x, y);
        return;
    }
    const SheetPoint at = signalPlacingPoint(symbol->type, symbol->orientation, sx, sy);
    // paintPreview() draws this symbol while the dialog is open; it is emptied as soon as the
    // dialog returns, whatever the result.
    m_placing = {true, storedSignalType(symbol->type), at.x, at.y, symbol->orientation};
    m_e.palettes().hidePreview();
    const int n = openDialog(0, 0, symbol->type);
    m_placing = {};
    if (n < 1) {
        m_e.redrawSheet();
        return;
    }
    diagram::SignalPart part;
    part.x = int16_t(at.x);
    part.y = int16_t(at.y);
    part.kind = int8_t(symbol->orientation);
    part.variant = symbol->threeLamp ? 1 : 0;
    part.signal = int16_t(n);
    diagram::Layout &layout = m_e.document().layout();
    // The new part follows the part last worked on if that position is still in the list,
    // otherwise the last one. With 8 parts and m_position -1, after is 7; with no parts it is -1.
    const int after = m_position >= 0 && size_t(m_position) < layout.signalParts.size()
                          ? m_position
                          : int(layout.signalParts.size()) - 1;
    m_position = addSignalPart(layout, after, part);
    m_signal = n;
    changed();
    // The new part's label is placed at once.
    m_repeat = false;
    // The same preparation runOnce() makes: with m_repeat off and the status text saved, finish()
    // ends the command after the label's click instead of asking for another pick.
    m_action = PlaceLabel;
    m_statusBefore = m_e.statusText();
    startLabel(m_position);
}

void SignalTools::takeSymbolFromSheet(int x, int y)
{
    int ordinal = 0;
    const int n = signalCellAt(x, y, ordinal);
    const int position = signalPartPosition(m_e.document().layout(), n, ordinal);
    if (position < 0)
        return;
    // Also makes this part the one after which place() inserts the next new part.
    m_position = position;
    const diagram::SignalPart &p = m_e.document().layout().signalParts[size_t(position)];
    // A type and direction without a matching palette state leave the palette as it is.
    if (const auto state = paletteStateForSignal(m_e.document().layout().signals[size_t(n)].type, p.kind))
        m_e.palettes().setSignalState(*state);
}

// ---- the dialog ----

int SignalTools::openDialog(int n, int ordinal, int typeCode)
{
    diagram::Layout &layout = m_e.document().layout();
    // Saved before the dialog's own status text replaces it, and put back however the dialog ends.
    const QString before = m_e.statusText();
    status(text(kTextDialogStatus));
    if (n >= 1) {
        const int position = signalPartPosition(layout, n, ordinal);
        if (position >= 0) {
            m_position = position;
            highlight(n, position, false);
        }
    }
    // A new signal starts on the bus line of the last signal read.
    int line = 0;
    // Searches down from the highest number and skips signals without parts: if 4 has none and 3
    // has some, the line of 3 is taken. Entry 0 is no signal, but the list must hold it, since
    // size() - 1 is unsigned. Without any match the line stays 0.
    for (size_t k = layout.signals.size() - 1; k >= 1; --k)
        if (layout.signals[k].partCount > 0) {
            line = layout.signals[k].busLine;
            break;
        }
    // The context's callbacks work with std::string, so each converts to or from QString around
    // the host's texts and prompts.
    SignalDialogContext context{layout, m_e.document().addressIndex(), [this](int t) { return text(t).toStdString(); },
                                {[this](const std::string &title, const std::string &message) {
                                     m_e.prompts().message(qs(title), qs(message));
                                 },
                                 [this](const std::string &title, const std::string &message) {
                                     return m_e.prompts().askYesNo(qs(title), qs(message));
                                 }}};
    SignalDialog dialog(context, n, typeCode, line, &m_e.busLink(), m_e.general(), [this](int t) { return text(t); },
                        m_e.prompts().information, m_e.window());
    // Blocks until the dialog closes; the outcome is valid only after that.
    dialog.exec();
    clearHighlight();
    status(before);
    const int result = dialog.outcome().result;
    // For a new signal (n = 0) nothing is announced here, because its part is not in the list yet;
    // place() calls changed() after adding it.
    if (result >= 1 && !dialog.outcome().joined && n >= 1)
        changed();
    return result;
}

// ---- commands ----

bool SignalTools::command(const ElementCommand &c)
{
    const SheetSelection &sel = m_e.sheetSelection();
    diagram::Layout &layout = m_e.document().layout();
    // Finds the signal and list position meant by the sheet's selection. For a selected label
    // partIndex already is a list position; for a selected signal it is the part's ordinal within
    // the signal and has to be converted. The result counts only if that part exists and still
    // belongs to the signal, so a stale selection does nothing.
    auto underPointer = [&](int &n, int &position) {
        if (c.args[1] == kSelectedLabel || c.args[0] == kSelectedLabel) {
            n = sel.signalLabel;
            position = sel.partIndex;
        } else {
            n = sel.signal;
            position = signalPartPosition(layout, n, sel.partIndex);
        }
        return signalHasParts(layout, n) && position >= 0 && size_t(position) < layout.signalParts.size() &&
               layout.signalParts[size_t(position)].signal == n;
    };
    int n = 0, position = -1;
    switch (c.operation) {
    case ElementOperation::OpenSignalDialog:
        // The argument tells a command on the selection, run once, from one that starts a pick and
        // repeats.
        if (c.args[0] == kSelected) {
            if (underPointer(n, position))
                openDialog(n, sel.partIndex);
        } else {
            startPick(Dialog);
        }
        return true;
    case ElementOperation::MoveSignalLabel:
        if (c.args[0] == kSelectedLabel) {
            if (underPointer(n, position))
                runOnce(PlaceLabel, n, position);
        } else {
            startPick(PlaceLabel);
        }
        return true;
    case ElementOperation::EditOrDeleteSignal:
        // Here args[0] is the Action number itself and goes straight to act(), which is why the
        // first six values of that enum are fixed; args[1] says whether the selection is the
        // target.
        if (c.args[1] == kSelected || c.args[1] == kSelectedLabel) {
            if (underPointer(n, position))
                runOnce(c.args[0], n, position);
        } else {
            startPick(c.args[0]);
        }
        return true;
    case ElementOperation::StepThroughSignals:
        startWalk();
        return true;
    case ElementOperation::OpenSignalListWindow:
        // Made on first use and reused afterwards. The QPointer turns null if the window is
        // destroyed, and the next call then makes a new one.
        if (!m_list)
            m_list = new SignalListWindow(m_e, *this, m_e.prompts().choosePrinter, m_e.window());
        m_list->open();
        return true;
    default:
        return false;
    }
}

void SignalTools::startPick(int action)
{
    // A command given while another one runs is dropped, so the mode, target and saved status text
    // of the running one stay intact.
    if (m_mode != Mode::Idle)
        return;
    m_action = action;
    // Makes finish() return to the pick after each signal until endPicking() stops it.
    m_repeat = true;
    m_statusBefore = m_e.statusText();
    m_mode = Mode::Pick;
    const int prompt = action == PlaceLabel ? kTextPickLabel : kTextPickSignal;
    status(text(prompt) + QStringLiteral(". ") + text(kSignalToolTextEnds));
}

void SignalTools::runOnce(int action, int n, int position)
{
    if (m_mode != Mode::Idle)
        return;
    m_repeat = false;
    // Must come before act(), which writes its own status texts.
    m_statusBefore = m_e.statusText();
    act(action, n, position);
}

// Ends the command for good even when m_repeat is set; finish() would start the next pick.
void SignalTools::endPicking()
{
    m_mode = Mode::Idle;
    clearHighlight();
    status(m_statusBefore);
}

// Leaves the highlight alone: steps that set one clear it before they come here.
void SignalTools::finish()
{
    m_mode = Mode::Idle;
    if (m_repeat) {
        m_mode = Mode::Pick;
        const int prompt = m_action == PlaceLabel ? kTextPickLabel : kTextPickSignal;
        status(text(prompt) + QStringLiteral(". ") + text(kSignalToolTextEnds));
        return;
    }
    status(m_statusBefore);
}

// Cases that break are complete and reach finish() at the end. Cases that return have set a mode
// that waits for the user, and leftClick() or key() calls finish() later. Both n and position are
// used as indexes unchecked, so callers verify them first.
void SignalTools::act(int action, int n, int position)
{
    diagram::Layout &layout = m_e.document().layout();
    // Kept for finish(), which chooses the prompt of the next pick by it.
    m_action = action;
    m_signal = n;
    m_position = position;
    const QString T = signalTitle(n);
    auto fill = [this](int t, std::vector<std::string> values) {
        return qs(fillTemplate(text(t).toStdString(), values));
    };
    switch (action) {
    case Delete:
        deleteSignal(n, position);
        break;
    case MovePart:
        startMove(n, position);
        return;
    case Couple: {
        status(text(kTextCouple));
        highlight(n, position, false);
        const int partner = layout.signals[size_t(n)].partnerSignal;
        // A signal that already has a partner is turned down here, before a second pick is asked
        // for.
        if (partner > 0) {
            m_e.prompts().information(text(kTextCouple),
                                      fill(kTextHasPartner, {T.toStdString(), std::to_string(partner)}));
            clearHighlight();
            break;
        }
        // The highlight stays on during the partner pick; coupleWith() or endPicking() removes it.
        m_mode = Mode::PickPartner;
        status(text(kTextPickPartner) + QStringLiteral(". ") + text(kSignalToolTextEnds));
        return;
    }
    case Uncouple: {
        status(text(kTextUncouple));
        highlight(n, position, false);
        const int partner = layout.signals[size_t(n)].partnerSignal;
        if (partner > 0) {
            if (m_e.prompts().askYesNo(
                    text(kTextUncouple),
                    fill(kSignalToolTextUncoupleQuestion, {T.toStdString(), std::to_string(partner)}))) {
                unlinkPartner(layout, n, false);
                changed();
            }
        } else {
            m_e.prompts().information(text(kTextUncouple), fill(kTextNoPartner, {T.toStdString()}));
        }
        clearHighlight();
        break;
    }
    case LabelAgain:
        status(text(kSignalToolTextLabelTitle) + QStringLiteral(" ") + text(kTextLabelAgain));
        // A labelX of 0 stands for "no label", the value RemoveLabel writes. Only then is a new
        // label started; otherwise the user is told that there is one.
        if (layout.signalParts[size_t(position)].labelX == 0) {
            startLabel(position);
            return;
        }
        m_e.prompts().information(text(kSignalToolTextLabelTitle), text(kSignalToolTextHasLabel));
        break;
    case RemoveLabel:
        status(text(kSignalToolTextLabelTitle) + QStringLiteral(" ") + text(kTextRemove));
        if (m_e.prompts().askYesNo(text(kSignalToolTextLabelTitle),
                                   fill(kSignalToolTextRemoveLabel, {std::to_string(n)}))) {
            layout.signalParts[size_t(position)].labelX = 0;
            layout.signalParts[size_t(position)].labelY = 0;
            changed();
        }
        break;
    case Dialog:
        // Turns the list position back into the part's ordinal within the signal, counted from 0:
        // with firstPart 12 and position 13 it is 13 - 11 = 2, the third part.
        openDialog(n, position - (layout.signals[size_t(n)].firstPart - 1));
        break;
    case PlaceLabel:
        startLabel(position);
        return;
    default:
        break;
    }
    finish();
}

// Asks up to two questions. No to the first leaves everything as it was; No to the second, asked
// only when the signal has several parts, still deletes the one part at position.
void SignalTools::deleteSignal(int n, int position)
{
    diagram::Layout &layout = m_e.document().layout();
    const QString T = signalTitle(n);
    highlight(n, position, false);
    status(text(kSignalToolTextDelete));
    const QString title = text(kSignalToolTextDelete);
    if (!m_e.prompts().askYesNo(
            title, qs(fillTemplate(text(kSignalToolTextDeleteQuestion).toStdString(), {T.toStdString()})))) {
        clearHighlight();
        return;
    }
    const int parts = layout.signals[size_t(n)].partCount;
    // Deleting the only part means deleting the signal, so there is nothing more to ask.
    bool whole = parts <= 1;
    if (!whole)
        whole = m_e.prompts().askYesNo(title, qs(fillTemplate(text(kSignalToolTextDeleteWhole).toStdString(),
                                                              {T.toStdString(), std::to_string(parts)})));
    // The marks are list positions, which may stand for other parts after a deletion, so they go
    // first.
    clearHighlight();
    if (whole)
        deleteWholeSignal(layout, m_e.document().addressIndex(), n);
    else
        deleteSignalPart(layout, position);
    // The old position is gone from the list or belongs to another part. With -1 the next part
    // placed goes to the end.
    m_position = -1;
    changed();
}

// Couples the signal picked first (m_signal) with r. A refusal is only reported; the click handler
// then calls finish(), so a repeating command starts over with the first signal, not with another
// partner.
void SignalTools::coupleWith(int r)
{
    diagram::Layout &layout = m_e.document().layout();
    const int s = m_signal;
    const QString title = text(kTextCouple);
    auto fill = [this](int t, std::vector<std::string> values) {
        return qs(fillTemplate(text(t).toStdString(), values));
    };
    switch (checkCouple(layout, s, r)) {
    case CoupleRefusal::Self:
        m_e.prompts().information(title, fill(kTextCoupleSelf, {signalTitle(s).toStdString()}));
        break;
    case CoupleRefusal::AlreadyCoupled:
    case CoupleRefusal::PartnerCoupled:
        m_e.prompts().information(title, fill(kTextHasPartner, {signalTitle(r).toStdString(),
                                                                std::to_string(layout.signals[size_t(r)].partnerSignal)}));
        break;
    case CoupleRefusal::BitUsage:
        m_e.prompts().information(title, text(kTextBitUsage1) + QStringLiteral("\n") + text(kTextBitUsage2));
        break;
    case CoupleRefusal::None:
        // Added by hand because highlight() would clear the first signal's mark; both signals
        // carry rings while the question is open.
        m_highlightParts.push_back(layout.signals[size_t(r)].firstPart - 1);
        m_e.updateOverlay();
        if (m_e.prompts().askYesNo(title, fill(kSignalToolTextCoupleQuestion,
                                               {signalTitle(s).toStdString(), signalTitle(r).toStdString()}))) {
            linkPartners(layout, s, r, false);
            changed();
        }
        break;
    }
    clearHighlight();
}

// ---- highlight ----

void SignalTools::highlight(int n, int position, bool allParts)
{
    // With allParts false and a negative position the signal counts as highlighted but gets no
    // rings.
    const diagram::Layout &layout = m_e.document().layout();
    m_highlightParts.clear();
    m_highlighted = n;
    if (allParts) {
        const diagram::Signal &s = layout.signals[size_t(n)];
        // A signal's parts lie side by side in the list: firstPart 5 and partCount 3 give
        // positions 4, 5 and 6.
        for (int k = 0; k < s.partCount; ++k)
            m_highlightParts.push_back(s.firstPart - 1 + k);
    } else if (position >= 0) {
        m_highlightParts.push_back(position);
    }
    m_e.updateOverlay();
}

void SignalTools::clearHighlight()
{
    m_highlighted = 0;
    m_highlightParts.clear();
    m_e.updateOverlay();
}

// ---- picks, moves and labels ----

int SignalTools::signalCellAt(int x, int y, int &ordinal) const
{
    // Only the clicked cell counts.
    const diagram::HitGrid &grid = m_e.window()->hitGrid();
    // The grid has one cell per 5 by 5 pixels, so pixel 37 falls in cell 7. On a miss ordinal is
    // left untouched, which is why callers set it to 0 beforehand.
    const int cx = x / 5, cy = y / 5;
    if (grid.kind(cx, cy) != diagram::HitSignal)
        return 0;
    ordinal = grid.slot(cx, cy, 3);
    return grid.slot(cx, cy, 0);
}

int SignalTools::labelAt(int x, int y, int &position) const
{
    // Tests the point against each label's rectangle in list order; where labels overlap, the
    // earlier part wins. On a miss position keeps the caller's value.
    const diagram::Layout &layout = m_e.document().layout();
    const auto &measure = m_e.picker().measure();
    for (size_t i = 0; i < layout.signalParts.size(); ++i) {
        const diagram::SignalPart &p = layout.signalParts[i];
        if (p.signal < 1 || (p.labelX == 0 && p.labelY == 0))
            continue;
        const std::string &name = layout.signals[size_t(p.signal)].name;
        // An unnamed signal shows its number as label, so that is what gets measured. Without a
        // measuring function the width is 0 and a horizontal label can be hit only at its left
        // edge.
        const int w = measure.labelWidth ? measure.labelWidth(name.empty() ? std::to_string(p.signal) : name) : 0;
        // For a label at (100, 50), a vertical one is hit from x 99 to 106 and y 45 to 70 whatever
        // its text; a horizontal one 24 wide from x 99 to 124 and y 45 to 55.
        const bool hit = p.orientation != 0
                             ? x >= p.labelX - 1 && x <= p.labelX + 6 && y >= p.labelY - 5 && y <= p.labelY + 20
                             : x >= p.labelX - 1 && x <= p.labelX + w && y >= p.labelY - 5 && y <= p.labelY + 5;
        if (hit) {
            position = int(i);
            return p.signal;
        }
    }
    return 0;
}

void SignalTools::startMove(int n, int position)
{
    status(text(kTextSignal) + QStringLiteral(" ") + text(kSignalToolTextMove));
    highlight(n, position, false);
    m_mode = Mode::Move;
    // No preview until the mouse first moves: paintPreview() draws none while m_pointerX is
    // negative.
    m_pointerX = m_pointerY = -1;
}

void SignalTools::startLabel(int position)
{
    const diagram::SignalPart &part = m_e.document().layout().signalParts[size_t(position)];
    m_position = position;
    // A working copy that right clicks turn; the part gets it only with the placing click, so
    // Escape leaves the old direction.
    m_labelDirection = part.orientation;
    m_mode = Mode::Label;
    // The status line asks for the label's place for as long as the tool waits for it; the
    // label starts at its place (a new one beside its signal) with the pointer on it, so a
    // click without a move puts it there and the preview shows what the next click does.
    status(text(kSignalToolTextPlaceLabel));
    // Taking 6 off labelY undoes the 6 that leftClick() adds: a label stored at y 56 starts with
    // the pointer at 50 and is stored at 56 again. A new label of a part at (200, 100) starts at
    // (208, 84).
    const bool placed = part.labelX != 0 || part.labelY != 0;
    m_pointerX = placed ? part.labelX : part.x + 8;
    m_pointerY = placed ? part.labelY - 6 : part.y - 16;
    m_e.putPointerOn(m_pointerX, m_pointerY);
    m_e.updateOverlay();
}

bool SignalTools::leftClick(int x, int y)
{
    diagram::Layout &layout = m_e.document().layout();
    switch (m_mode) {
    case Mode::Idle:
        return false;
    case Mode::Pick: {
        int position = -1, n = 0, ordinal = 0;
        // Moving a label is picked by the label's text, every other action by the signal's own
        // cell.
        if (m_action == PlaceLabel) {
            n = labelAt(x, y, position);
        } else {
            n = signalCellAt(x, y, ordinal);
            position = signalPartPosition(layout, n, ordinal);
        }
        // A click that hits nothing is still used up, and the pick goes on.
        if (n >= 1 && position >= 0)
            act(m_action, n, position);
        return true;
    }
    case Mode::PickPartner: {
        int ordinal = 0;
        const int r = signalCellAt(x, y, ordinal);
        // A click beside any signal keeps waiting for the partner.
        if (r < 1 || !signalHasParts(layout, r))
            return true;
        m_mode = Mode::Idle;
        coupleWith(r);
        finish();
        return true;
    }
    case Mode::Move:
        // Snapped as in mouseMoved(), so the part lands where the preview showed it.
        moveSignalPart(layout, m_position, x / 5 * 5, y / 5 * 5);
        m_mode = Mode::Idle;
        clearHighlight();
        changed();
        finish();
        return true;
    case Mode::Label: {
        diagram::SignalPart &p = layout.signalParts[size_t(m_position)];
        // The text's top-left lies where the pointer was.
        p.labelX = int16_t(x);
        p.labelY = int16_t(y + 6);
        p.orientation = int8_t(m_labelDirection);
        m_mode = Mode::Idle;
        changed();
        finish();
        return true;
    }
    case Mode::Walk:
        walkOn(false);
        return true;
    }
    return false;
}

bool SignalTools::rightClick()
{
    switch (m_mode) {
    case Mode::Idle:
        return false;
    case Mode::Pick:
    case Mode::PickPartner:
        endPicking();
        return true;
    // A right click does nothing to a move, but is used up so that it does not act on the sheet
    // meanwhile.
    case Mode::Move:
        m_e.updateOverlay();
        return true;
    case Mode::Label:
        // Swaps 0 and 1, so the part's stored orientation has to be one of these.
        m_labelDirection = 1 - m_labelDirection;
        m_e.updateOverlay();
        return true;
    case Mode::Walk:
        walkOn(true);
        return true;
    }
    return false;
}

// While a command runs every key is used up, even one without effect; only in Idle is the key
// reported as unused.
bool SignalTools::key(int key)
{
    if (m_mode == Mode::Idle)
        return false;
    if (m_mode == Mode::Walk) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            walkOn(false);
        else if (key == Qt::Key_Escape || key == Qt::Key_A)
            endWalk();
        return true;
    }
    // Escape during a move or label goes through finish(), so a command that repeats falls back to
    // its pick and needs a second Escape to end. During a pick it ends at once. A part just placed
    // stays in the layout, only without its label.
    if (key != Qt::Key_Escape)
        return true;
    switch (m_mode) {
    case Mode::Move:
    case Mode::Label:
        // Nothing moves; from the menu bar the next pick follows.
        m_mode = Mode::Idle;
        clearHighlight();
        m_e.redrawSheet();
        finish();
        break;
    default:
        endPicking();
        break;
    }
    return true;
}

bool SignalTools::mouseMoved(int x, int y)
{
    if (m_mode != Mode::Move && m_mode != Mode::Label)
        return false;
    // A part jumps from grid point to grid point, a label follows each pixel. For a part, going
    // from 121 to 124 stays at 120 and causes no redraw.
    const int px = m_mode == Mode::Move ? x / 5 * 5 : x, py = m_mode == Mode::Move ? y / 5 * 5 : y;
    if (px != m_pointerX || py != m_pointerY) {
        m_pointerX = px;
        m_pointerY = py;
        m_e.updateOverlay();
    }
    return true;
}

void SignalTools::paintPreview(QPainter &p) const
{
    const diagram::Layout &layout = m_e.document().layout();
    // Independent of m_mode, which is still Idle while the dialog for a new part is open.
    if (m_placing.shown)
        diagram::ui::DrawSignalSymbol(p, m_placing.type, diagram::SignalAspectPreview, m_placing.x, m_placing.y,
                                      m_placing.orientation, 0, 0);
    p.save();
    for (int position : m_highlightParts) {
        // The marks are plain list positions, so one beyond the end of the list is skipped.
        if (position < 0 || size_t(position) >= layout.signalParts.size())
            continue;
        const diagram::SignalPart &part = layout.signalParts[size_t(position)];
        DrawMarkRings(p, part.x, part.y - 1);
    }
    p.restore();
    if (m_pointerX < 0 || m_position < 0 || size_t(m_position) >= layout.signalParts.size())
        return;
    const diagram::SignalPart &part = layout.signalParts[size_t(m_position)];
    if (m_mode == Mode::Move) {
        const int type = layout.signals[size_t(part.signal)].type;
        SignalSymbol symbol{type, part.kind, part.variant != 0, type > 5};
        const SignalOutline o = signalPreviewOutline(symbol, m_pointerX + 1, m_pointerY - 2);
        p.save();
        // Exclusive-or with white inverts what lies beneath, so the outline shows on light and
        // dark ground alike. The save and restore around it keep this mode from later drawing.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::white);
        p.setBrush(Qt::white);
        for (const SignalOutline::Box &b : o.boxes)
            p.fillRect(b.x, b.y, b.width, b.height, Qt::white);
        for (const SignalOutline::Line &l : o.lines)
            p.drawLine(l.x1, l.y1, l.x2, l.y2);
        p.restore();
    } else if (m_mode == Mode::Label) {
        const std::string &name = layout.signals[size_t(part.signal)].name;
        const QString label = name.empty() ? QString::number(part.signal) : qs(name);
        diagram::ui::DrawObjectLabel(p, m_pointerX, m_pointerY, label,
                                     m_labelDirection ? diagram::ui::LabelVertical : diagram::ui::LabelPlain, 7, false);
    }
}

// ---- the walk ----

void SignalTools::centreOn(int x, int y)
{
    m_e.centreSheetOn(x, y);
}

void SignalTools::startWalk()
{
    if (m_mode != Mode::Idle)
        return;
    const diagram::Layout &layout = m_e.document().layout();
    m_walk.clear();
    for (size_t n = 1; n < layout.signals.size(); ++n) {
        const diagram::Signal &s = layout.signals[n];
        // Signals without parts give no step. Signal 3 with firstPart 5 and partCount 2 gives {3,
        // 4, 1, 2} and {3, 5, 2, 2}: the position counts from 0, the index shown to the user from
        // 1.
        for (int k = 0; k < s.partCount && s.firstPart > 0; ++k)
            m_walk.push_back({int(n), s.firstPart - 1 + k, k + 1, int(s.partCount)});
    }
    m_walkAt = 0;
    m_walkEndAfterSignal = false;
    if (m_walk.empty()) {
        status(text(kTextSelect));
        return;
    }
    // The steps hold positions taken once at the start. startPick() and runOnce() refuse to work
    // outside Idle, so the edits they lead to cannot shift these positions during the walk.
    m_mode = Mode::Walk;
    showWalkStep();
}

void SignalTools::showWalkStep()
{
    // m_walkAt must lie within m_walk; startWalk() and walkOn() check this before they call.
    const WalkStep &step = m_walk[m_walkAt];
    const diagram::Layout &layout = m_e.document().layout();
    QString line = qs(signalWalkText(layout, step.signal, [this](int t) { return text(t).toStdString(); }));
    line += qs(partOfCountText(step.index, step.count, [this](int t) { return text(t).toStdString(); }));
    status(line + QStringLiteral(".  ") + text(kTextWalkKeys) + QStringLiteral(", ") + text(kSignalToolTextEnds));
    const diagram::SignalPart &p = layout.signalParts[size_t(step.position)];
    centreOn(p.x, p.y);
    highlight(step.signal, step.position, false);
}

void SignalTools::walkOn(bool endAfterSignal)
{
    // Stays set until the next startWalk(). A right click on the first of three parts still shows
    // the second and third, and the walk ends where another signal would follow.
    if (endAfterSignal)
        m_walkEndAfterSignal = true;
    clearHighlight();
    const int signal = m_walk[m_walkAt].signal;
    ++m_walkAt;
    // The end of the list is tested first, as the second condition reads the step at m_walkAt.
    if (m_walkAt >= m_walk.size() || (m_walkEndAfterSignal && m_walk[m_walkAt].signal != signal)) {
        endWalk();
        return;
    }
    showWalkStep();
}

// Goes to the general selection text, not to m_statusBefore, which startWalk() does not save.
void SignalTools::endWalk()
{
    clearHighlight();
    m_mode = Mode::Idle;
    m_walk.clear();
    status(text(kTextSelect));
}

SignalListWindow *SignalTools::listWindow() const
{
    return m_list;
}

void SignalTools::refreshList()
{
    // A hidden window is skipped; open() fetches fresh rows when it is shown again.
    if (m_list && m_list->isVisible())
        m_list->refresh();
}

void SignalTools::sheetPicked()
{
    const SheetSelection &selection = m_e.sheetSelection();
    // Anything picked that is not a signal is passed on as number 0.
    ElementListWindow::showPicked(m_list, selection.kind == SelSignal ? selection.signal : 0,
                                  [this] { clearHighlight(); });
}

SheetPointer SignalTools::pointer() const
{
    // During a move or label the preview drawn at the pointer's place stands in for the pointer.
    switch (m_mode) {
    case Mode::Pick:
    case Mode::PickPartner: return SheetPointer::Pick;
    case Mode::Move:
    case Mode::Label: return SheetPointer::Hidden;
    case Mode::Walk:
    case Mode::Idle: break;
    }
    return SheetPointer::Normal;
}

bool SignalTools::click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers)
{
    // Buttons other than left and right give false, as does any click in Idle.
    return button == Qt::LeftButton ? leftClick(x, y) : button == Qt::RightButton && rightClick();
}

} // namespace trackdraw
