/*
 * Runs the commands on track sections, their name labels and their loco markers as a small state
 * machine: command() notes a purpose, and the sheet's clicks, moves and keys carry it through
 * picking, dragging or placing until the layout is edited. A picked section goes through
 * sectionPicked(), a picked label or marker through pointChosen(), and both routes end in
 * finish(), which picks again, or endAll(), which goes idle. Dragging changes nothing in the
 * layout until the drop, so cancelling needs no undo, while a copy lives in the track tool's
 * pending segments until its dialog makes a section. After an edit changed() marks the document
 * and redraws, and updateMode() hands the sheet over or gives it back.
 */
#include "SectionTools.h"

#include "EditorActions.h"
#include "EditorToolHost.h"
#include "EditorWindow.h"
#include "SheetPicker.h"
#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/SectionCascade.h"
#include "trackdraw/SectionMarkers.h"

#include "diagram/ui/DiagramFonts.h"
#include "diagram/ui/DiagramPainter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

namespace trackdraw {

namespace {

// Language lines of these commands.
constexpr int kTextSection = 146;
constexpr int kSectionToolTextDelete = 147;
constexpr int kTextWholeOrSegment = 148;
constexpr int kTextSegment = 149;
constexpr int kTextOnlySegment = 150;
constexpr int kTextNameLabel = 154;
constexpr int kTextNoSectionForLabel = 155;
constexpr int kTextNoSectionForMarker = 156;
constexpr int kTextTurnMarker = 157;
constexpr int kTextClickOn = 159;
constexpr int kTextNew = 160;
constexpr int kSectionToolTextMove = 161;
constexpr int kTextPickHint = 162;
constexpr int kSectionToolTextEnds = 163;
constexpr int kTextMarker = 164;
constexpr int kTextOfSection = 165;
constexpr int kTextTurnDirection = 166;
constexpr int kTextDeleteMarker = 170;
constexpr int kSectionToolTextCancel = 124;
constexpr int kTextMarkerKeys = 722;
constexpr int kSectionToolTextHasLabel = 789;
constexpr int kTextHasMarker = 790;
constexpr int kTextDeleteLabel = 791;
constexpr int kTextOtherTrack = 792;
constexpr int kTextTooManyLabels = 1001;
constexpr int kTextTooManyMarkers = 1002;
constexpr int kTextPickSection = 1003;

constexpr int32_t kRed = 0x0000FF;      // colour references: red in the low byte
constexpr int32_t kYellow = 0x00FFFF;
constexpr int32_t kWhite = 0xFFFFFF;

QString number(int n)
{
    return QString::number(n);
}

// Asks with a modal box and returns 1 for the whole section, 2 for the one segment and 0 for
// cancel. The segment button exists only when `several` is set, so 2 cannot come back for a
// section with a single segment.
int defaultChoice(const QString &title, const QString &text, bool several, const std::function<QString(int)> &t)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton *whole = box.addButton(t(kTextSection), QMessageBox::AcceptRole);
    QPushButton *segment = several ? box.addButton(t(kTextSegment), QMessageBox::AcceptRole) : nullptr;
    box.addButton(t(kSectionToolTextCancel), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == whole)
        return 1;
    // The null test comes first so that a missing segment button is never taken for the one
    // clicked.
    return segment && box.clickedButton() == segment ? 2 : 0;
}

} // namespace

SectionTools::SectionTools(EditorToolHost &editor) : m_e(editor)
{
    // The question is held in a replaceable function, and deleteSegments() relies only on its 0, 1
    // or 2. The default captures `this`, so it is valid only while this object stays where it is.
    // Inside it the parameter `text` hides the member function, hence the explicit this->text.
    chooseSegmentDelete = [this](const QString &title, const QString &text, bool several) {
        return defaultChoice(title, text, several, [this](int n) { return this->text(n); });
    };
}

QString SectionTools::text(int n) const
{
    return m_e.text(n);
}

// True for the three label purposes. False covers the marker purposes and the section ones alike,
// so the answer separates labels from markers only where a point is being picked or placed.
bool SectionTools::labelPurpose() const
{
    return m_purpose == Purpose::LabelMove || m_purpose == Purpose::LabelNew || m_purpose == Purpose::LabelDelete;
}

// To be called after the layout has been edited, since the redraw shows the layout as it stands at
// that moment.
void SectionTools::changed()
{
    m_e.document().setModified(true);
    m_e.redrawSheet();
}

// Drops the running command without the follow-up work of endAll(): a section waiting for its name
// label is forgotten, and the earlier status text is not put back.
void SectionTools::reset()
{
    m_mode = Mode::Idle;
    m_waitingSection = 0;
    m_markRadius = 0;
    m_markedSegment = -1;
    updateMode();
}

// Tells the editor about taking or releasing the sheet only when the state really changed, so
// repeated calls do no more than refresh the overlay. Without a window m_wasActive keeps its old
// value, and the change is reported by the first call made once there is one.
void SectionTools::updateMode()
{
    const bool running = active();
    if (running != m_wasActive && m_e.window()) {
        m_wasActive = running;
        m_e.takeSheet(running);
    }
    m_e.updateOverlay();
}

bool SectionTools::command(const ElementCommand &c)
{
    // A running command is not interrupted. The new one is dropped but reported as handled,
    // whatever its operation is.
    if (active())
        return true;
    const SheetSelection &selection = m_e.sheetSelection();
    const bool pick = c.args[0] == 1;
    switch (c.operation) {
    case ElementOperation::PickAndEditBlock:
        begin(Purpose::Edit, true);
        break;
    case ElementOperation::DragBlock:
        m_whole = c.args[1] == 1;
        begin(Purpose::Drag, pick);
        // This must follow begin(), which clears m_movingPending. Pending track belongs to no
        // section yet, so sectionPicked() gets section 0 and lets it through only because of that
        // flag.
        if (!m_e.track().pending().empty()) {
            // New track waiting for its section is what moves.
            m_movingPending = true;
            // begin() may just have started a pick. Switching it off makes the drop end the
            // command instead of asking for another section.
            m_picking = false;
            sectionPicked(0, 0, m_e.track().lastMouse().x, m_e.track().lastMouse().y);
        } else if (!pick) {
            // Without a pick the drag starts from the last pointer position that mouseMoved()
            // recorded, so the offset is measured from there and not from the section's own
            // coordinates.
            sectionPicked(selection.block, selection.partIndex, m_pointer.x, m_pointer.y);
        }
        break;
    case ElementOperation::CopyBlock:
        m_whole = c.args[1] == 1;
        begin(Purpose::Copy, pick);
        if (!pick)
            sectionPicked(selection.block, selection.partIndex, m_pointer.x, m_pointer.y);
        break;
    case ElementOperation::EditBlockSegments:
        begin(Purpose::DeleteSegments, pick);
        if (!pick)
            sectionPicked(selection.block, selection.partIndex, m_pointer.x, m_pointer.y);
        break;
    case ElementOperation::PlaceBlockCell:
    case ElementOperation::PlaceBlockLabel:
    case ElementOperation::DeleteBlockCell: {
        Purpose purpose = Purpose::LabelDelete;
        if (c.operation == ElementOperation::PlaceBlockCell)
            purpose = c.args[0] == 1 ? Purpose::LabelNew : Purpose::LabelMove;
        else if (c.operation == ElementOperation::PlaceBlockLabel)
            purpose = c.args[0] == 1   ? Purpose::MarkerMove
                      : c.args[0] == 2 ? Purpose::MarkerNew
                      : c.args[0] == 3 ? Purpose::MarkerFlip
                                       : Purpose::MarkerDelete;
        // The flag for picking first sits in different places: deleting a label reads it from
        // args[0], where 1 means pick, while the other two operations use args[0] for the purpose
        // and pick when args[1] is 0.
        const bool picking = c.operation == ElementOperation::DeleteBlockCell ? pick : c.args[1] == 0;
        begin(purpose, picking);
        if (picking)
            break;
        // The selected section with its label or marker under the click (else its first).
        const int section = selection.block;
        // Section numbers run from 1 to BlockCount and index the blocks directly, so this test has
        // to come before the access below.
        if (section < 1 || section > diagram::BlockCount) {
            endAll();
            break;
        }
        const diagram::Block &b = m_e.document().layout().blocks[size_t(section)];
        // From here on index is a position in the cells or labels list, -1 for a point still to be
        // made, or -2 when the section has none to work on. A section with cellCount 2 and
        // firstCell 7, selected by its track, gives 7; with cellCount 0 it gives -2 and the
        // command ends.
        int index = -1;
        if (isNewPoint())
            index = -1;
        else if (labelPurpose())
            index = selection.kind == SelBlockCell ? selection.listIndex : (b.cellCount > 0 ? b.firstCell : -2);
        else
            index = selection.kind == SelBlockLabel ? selection.listIndex : (b.labelCount > 0 ? b.firstLabel : -2);
        if (index == -2) {
            endAll();
            break;
        }
        pointChosen(section, index);
        break;
    }
    default:
        return false;
    }
    // begin() sets only the mode and the prompt, so the editor learns here that the sheet is in
    // use. Where the command has already ended on the way, the call merely refreshes the overlay.
    updateMode();
    return true;
}

// Sets up the state of a new command. The status text is saved before a prompt replaces it,
// because finish() and endAll() put it back. m_picking also decides the ending: with it set the
// command returns to the pick after each piece of work, without it the command runs once.
void SectionTools::begin(Purpose purpose, bool picking)
{
    m_purpose = purpose;
    m_picking = picking;
    m_fromDialog = false;
    m_movingPending = false;
    m_previousStatus = m_e.statusText();
    if (!picking)
        return;
    if (purpose == Purpose::Edit || purpose == Purpose::Drag || purpose == Purpose::Copy ||
        purpose == Purpose::DeleteSegments)
        startPick();
    else
        startPointPick();
}

void SectionTools::startPick()
{
    m_mode = Mode::PickSection;
    m_e.showStatusMessage(text(kTextSection) + QLatin1Char(' ') + text(kTextPickSection));
}

// Waits for a click on a label or marker, or on a section when a new one is to be made;
// leftClick() tells these apart by the same purpose that selects the words of the prompt here.
void SectionTools::startPointPick()
{
    m_mode = Mode::PickPoint;
    const bool labels = labelPurpose();
    int action = kSectionToolTextMove;
    if (isNewPoint())
        action = kTextNew;
    else if (m_purpose == Purpose::LabelDelete || m_purpose == Purpose::MarkerDelete)
        action = kSectionToolTextDelete;
    const QString head = text(labels ? kTextNameLabel : kTextMarker);
    QString prompt;
    if (m_purpose == Purpose::MarkerFlip)
        prompt = head + QLatin1Char(' ') + text(kTextPickHint) + QLatin1Char(' ') + text(kTextClickOn) +
                 QLatin1Char(' ') + text(kTextTurnDirection);
    else
        prompt = head + QLatin1Char(' ') + text(kTextClickOn) + QLatin1Char(' ') + text(action) + QLatin1Char(' ') +
                 text(kTextPickHint) + QStringLiteral(".   ") + text(kSectionToolTextEnds);
    m_e.showStatusMessage(prompt);
}

// Ends the command for good, whether or not it was picking. The mode goes to Idle first, so that
// updateMode() releases the sheet.
void SectionTools::endAll()
{
    m_mode = Mode::Idle;
    m_markRadius = 0;
    m_markedSegment = -1;
    m_previewShown = false;
    m_e.showStatusMessage(m_previousStatus);
    updateMode();
    // A section made by a copy meanwhile gets its name label now.
    if (m_waitingSection > 0) {
        // The number is taken out and cleared before the call. Placing the label ends here again,
        // and a number left behind would ask for the same section's label over and over.
        const int section = m_waitingSection;
        m_waitingSection = 0;
        newSectionMade(section);
    }
}

// Ends one piece of work, done or cancelled. A picking command goes back to its pick, so several
// sections or points can be handled in a row; a command on the selection goes on to endAll().
void SectionTools::finish()
{
    m_markRadius = 0;
    m_markedSegment = -1;
    m_previewShown = false;
    // A section made meanwhile gets its points first; the pick is not taken up again.
    if (m_picking && m_waitingSection == 0) {
        m_e.showStatusMessage(m_previousStatus);
        if (m_purpose == Purpose::Edit || m_purpose == Purpose::Drag || m_purpose == Purpose::Copy ||
            m_purpose == Purpose::DeleteSegments)
            startPick();
        else
            startPointPick();
        updateMode();
        return;
    }
    endAll();
}

// Offers the name label of a section just made. While another command runs, the number is only
// stored and endAll() calls again later. There is room for one number, so a second section
// reported meanwhile replaces the first.
void SectionTools::newSectionMade(int section)
{
    if (active()) {
        m_waitingSection = section;
        return;
    }
    // Its name label only: once it is down (or left out) the clicks are the tool bar's tool's
    // again, so the next click draws track as the tool says. Loco markers have their commands.
    m_purpose = Purpose::LabelNew;
    // With picking off, the command is over after this one label. m_fromDialog is what lets the O
    // key in key() leave the label out.
    m_picking = false;
    m_fromDialog = true;
    m_previousStatus = m_e.statusText();
    startPlacing(section, -1);
    updateMode();
}

// Starts the purpose's work on a section. `ordinal` is the segment's number within the section as
// the hit grid counts it, and x, y is the sheet point that the drag offset is measured from.
void SectionTools::sectionPicked(int section, int ordinal, int x, int y)
{
    diagram::Layout &layout = m_e.document().layout();
    if (!m_movingPending && !sectionInUse(layout, section)) {
        // A pick that hits a section not in use stays open for the next click; a command on the
        // selection has nothing left to do and ends.
        if (!m_picking)
            endAll();
        return;
    }
    m_section = section;
    // Ordinal 0 stands for the whole section, both when moving and when copying. DeleteSegments
    // works with the parameter instead, because its question decides between segment and section
    // afterwards.
    m_ordinal = m_whole ? 0 : ordinal;
    m_start = m_pointer = {snapped(x), snapped(y)};
    m_dx = m_dy = 0;
    switch (m_purpose) {
    case Purpose::Edit:
        // The red drawing marks the section while the dialog is open, and the redraw after the
        // dialog removes it.
        m_e.window()->drawBlock(section, kRed);
        m_e.openBlockDialog(section);
        m_e.redrawSheet();
        finish();
        return;
    case Purpose::Drag:
        m_mode = Mode::Drag;
        m_e.showStatusMessage(text(kTextSection) + QLatin1Char(' ') + text(kSectionToolTextMove));
        break;
    case Purpose::Copy: {
        std::vector<PendingSegment> &pending = m_e.track().pendingSegments();
        // Whatever the pending list held is replaced by the copies. From here they are treated as
        // newly drawn track: mouseMoved() shifts them and the dialog opened by the click turns
        // them into a section.
        pending = copiedSegments(layout, section, m_ordinal);
        m_mode = Mode::Copy;
        m_e.showStatusMessage(text(kTextSection) + QLatin1Char(' ') + text(kTextNew) + QStringLiteral(". ") +
                              text(kSectionToolTextEnds));
        break;
    }
    case Purpose::DeleteSegments:
        deleteSegments(section, ordinal);
        return;
    default:
        return;
    }
    updateMode();
}

// Marks the section red and the picked segment yellow, asks what is to go, and deletes it. The
// marks are set before the question, since it blocks until it is answered.
void SectionTools::deleteSegments(int section, int ordinal)
{
    diagram::Layout &layout = m_e.document().layout();
    const diagram::Block &b = layout.blocks[size_t(section)];
    m_e.window()->drawBlock(section, kRed);
    m_markedSegment = -1;
    // The marked segment's list index, from its number on the sheet.
    int counted = 0;
    // Only segments with a non-negative start point are numbered. With firstSegment 40 and x1
    // values of 100, -1 and 200, ordinal 2 skips entry 41 and marks 42. Ordinal 0 marks nothing,
    // because the count is at least 1 when it is compared. paintPreview() counts the same way, and
    // the two must agree.
    for (int32_t k = 0; k < b.segmentCount && size_t(b.firstSegment + k) < layout.segments.size(); ++k) {
        const diagram::BlockSegment &s = layout.segments[size_t(b.firstSegment + k)];
        if (s.x1 >= 0 && s.y1 >= 0 && ++counted == ordinal)
            m_markedSegment = b.firstSegment + k;
    }
    m_e.updateOverlay();
    QString head = number(section);
    if (!b.shortName.empty())
        head += QStringLiteral(" (") + QString::fromStdString(b.shortName) + QLatin1Char(')');
    head += QLatin1Char(' ') + text(kSectionToolTextDelete);
    const bool several = b.segmentCount > 1;
    const QString question = head + QLatin1Char('\n') + text(several ? kTextWholeOrSegment : kTextOnlySegment);
    m_e.showStatusMessage(text(kTextSection) + QLatin1Char(' ') + text(kSectionToolTextDelete));
    const int choice = chooseSegmentDelete(QStringLiteral("   ") + text(kTextSection) + QLatin1Char(' ') +
                                               text(kSectionToolTextDelete),
                                           question, several);
    if (choice == 1) {
        // The whole section with its turnouts; what else stood on it stays.
        BlockDeleteOptions options;
        options.signals = options.pushButtons = options.leds = false;
        deleteSection(layout, m_e.document().addressIndex(), section, options);
        changed();
    } else if (choice == 2 && several && removeSectionSegment(layout, section, ordinal)) {
        changed();
    } else {
        // Reached on cancel and when the segment could not be removed. The layout is unchanged,
        // but the red section has to be drawn over.
        m_e.redrawSheet();
    }
    finish();
}

// Takes the section and the list index of its point, or -1 for a new one. Deleting and turning
// need just a question; moving and adding go on to placing.
void SectionTools::pointChosen(int section, int index)
{
    diagram::Layout &layout = m_e.document().layout();
    switch (m_purpose) {
    case Purpose::LabelDelete:
        askAboutLabel(index);
        return;
    case Purpose::MarkerFlip:
    case Purpose::MarkerDelete:
        askAboutMarker(index);
        return;
    default:
        break;
    }
    // The room for another point is tested before placing starts, so the user is not led through
    // positioning one that cannot be added. After the message a picking command offers its pick
    // again.
    if (isNewPoint() && !(labelPurpose() ? canAddNameLabel(layout, section) : canAddMarker(layout, section))) {
        m_e.prompts().message(text(labelPurpose() ? kTextNameLabel : kTextMarker),
                              text(labelPurpose() ? kTextTooManyLabels : kTextTooManyMarkers));
        if (m_picking)
            finish();
        else
            endAll();
        return;
    }
    startPlacing(section, index);
}

// Takes the style or kind, and the position, from the existing point, or sets defaults when index
// is -1. Nothing is written to the layout here; placeLabel() and placeMarker() do that on the next
// left click, using m_index to choose between adding and changing.
void SectionTools::startPlacing(int section, int index)
{
    const diagram::Layout &layout = m_e.document().layout();
    m_section = section;
    m_index = index;
    const bool labels = labelPurpose();
    m_mode = labels ? Mode::PlaceLabel : Mode::PlaceMarker;
    const SheetPoint at = {snapped(m_pointer.x), snapped(m_pointer.y)};
    if (labels) {
        // A new label begins in style 11, which paintPreview() frames with the wide two-text box.
        // It has to be set before the anchor is worked out, since the anchor depends on the style.
        m_style = 11;
        if (index >= 0 && size_t(index) < layout.cells.size()) {
            m_style = layout.cells[size_t(index)].kind;
            m_start = {layout.cells[size_t(index)].x, layout.cells[size_t(index)].y};
        } else {
            m_start = nameLabelAnchor(at.x, at.y, m_style);
        }
    } else {
        m_kind = 1;
        m_orientation = 0;
        m_start = at;
        if (index >= 0 && size_t(index) < layout.labels.size()) {
            const diagram::BlockLabel &l = layout.labels[size_t(index)];
            m_kind = l.kind;
            m_orientation = l.orientation;
            m_start = {l.x, l.y};
        }
    }
    // A new one shows at once; a moved one from the first pointer move on.
    m_previewShown = index < 0;
    QString prompt = text(labels ? kTextNameLabel : kTextMarker) + QLatin1Char(' ') +
                     text(index < 0 ? kTextNew : kSectionToolTextMove) + QLatin1Char(' ') + text(kTextOfSection) +
                     QLatin1Char(' ') + number(section);
    if (!labels)
        prompt += QLatin1Char('.') + text(kTextMarkerKeys);
    m_e.showStatusMessage(prompt);
    updateMode();
}

void SectionTools::askAboutLabel(int index)
{
    diagram::Layout &layout = m_e.document().layout();
    if (index < 0 || size_t(index) >= layout.cells.size()) {
        finish();
        return;
    }
    // The section number is copied out of the cell while the entry still exists; the prompts below
    // need it, and the entry may be gone after the answer.
    const int section = layout.cells[size_t(index)].block;
    m_markCentre = nameLabelCentre(layout.cells[size_t(index)]);
    m_markRadius = 12;
    // The ring must be on the overlay before the modal question opens. The radius goes back to 0
    // right after the answer, so the next repaint is without it.
    m_e.updateOverlay();
    m_e.showStatusMessage(text(kTextNameLabel) + QLatin1Char(' ') + text(kSectionToolTextDelete) + QLatin1Char(' ') +
                          text(kTextOfSection) + QLatin1Char(' ') + number(section));
    const QString question = QString::fromStdString(fillTemplate(text(kTextDeleteLabel).toStdString(),
                                                                 {std::to_string(section)}));
    const bool yes = m_e.prompts().askYesNo(text(kTextNameLabel), question);
    m_markRadius = 0;
    if (yes) {
        removeNameLabel(layout, index);
        changed();
    }
    finish();
}

// Serves both turning and deleting a marker, told apart by the purpose. An index outside the list
// ends this piece of work without a question.
void SectionTools::askAboutMarker(int index)
{
    diagram::Layout &layout = m_e.document().layout();
    if (index < 0 || size_t(index) >= layout.labels.size()) {
        finish();
        return;
    }
    diagram::BlockLabel &marker = layout.labels[size_t(index)];
    const int section = marker.block;
    m_markCentre = markerCentre(marker);
    m_markRadius = 10;
    m_e.updateOverlay();
    const bool flip = m_purpose == Purpose::MarkerFlip;
    m_e.showStatusMessage(flip ? text(kTextTurnDirection) + QLatin1Char(' ') + text(kTextOfSection) +
                                     QLatin1Char(' ') + number(section)
                               : text(kTextMarker) + QLatin1Char(' ') + text(kSectionToolTextDelete) +
                                     QLatin1Char(' ') + text(kTextOfSection) + QLatin1Char(' ') + number(section));
    const bool yes = m_e.prompts().askYesNo(text(kTextNameLabel), text(flip ? kTextTurnMarker : kTextDeleteMarker));
    m_markRadius = 0;
    if (yes) {
        if (flip)
            marker.orientation = marker.orientation ? 0 : 1;
        else
            removeMarker(layout, index);
        changed();
    } else {
        m_e.updateOverlay();
    }
    finish();
}

// Puts the label down at a click. The anchor is derived from the point and the style, so the style
// chosen with the right button or the K and L keys also affects the stored position.
void SectionTools::placeLabel(int x, int y)
{
    diagram::Layout &layout = m_e.document().layout();
    const SheetPoint anchor = nameLabelAnchor(x, y, m_style);
    const diagram::HitGrid &grid = m_e.window()->hitGrid();
    // The hit grid has cells of 5 sheet units: an anchor at 103, 47 falls in cell 20, 9. Slot 0 of
    // a block cell is the section number, and 0 here means no track under the label.
    const int cx = anchor.x / 5, cy = anchor.y / 5;
    const int other = grid.kind(cx, cy) == diagram::HitBlock ? grid.slot(cx, cy, 0) : 0;
    if (other >= 1 && other != m_section) {
        const QString question = QString::fromStdString(fillTemplate(
            text(kTextOtherTrack).toStdString(), {std::to_string(m_section), std::to_string(other)}));
        // Answering no leaves the placing mode on, so the label still follows the pointer and can
        // be put down elsewhere.
        if (!m_e.prompts().askYesNo(text(kTextNameLabel), question))
            return;
    }
    // A negative index adds a label. Otherwise the existing cell is changed in place, which keeps
    // its list position and its section.
    if (m_index < 0) {
        if (addNameLabel(layout, m_section, m_style, anchor.x, anchor.y) < 0) {
            m_e.prompts().message(text(kTextNameLabel), text(kTextTooManyLabels));
        }
    } else if (size_t(m_index) < layout.cells.size()) {
        diagram::BlockCell &cell = layout.cells[size_t(m_index)];
        cell.x = int16_t(anchor.x);
        cell.y = int16_t(anchor.y);
        cell.kind = int8_t(m_style);
    }
    changed();
    finish();
}

void SectionTools::placeMarker(int x, int y)
{
    diagram::Layout &layout = m_e.document().layout();
    // A marker stands exactly on the snapped point. Unlike a label it has no anchor to work out,
    // and other track under it raises no question.
    const int px = snapped(x), py = snapped(y);
    if (m_index < 0) {
        if (addMarker(layout, m_section, m_kind, px, py, m_orientation) < 0)
            m_e.prompts().message(text(kTextMarker), text(kTextTooManyMarkers));
    } else if (size_t(m_index) < layout.labels.size()) {
        diagram::BlockLabel &l = layout.labels[size_t(m_index)];
        l.x = int16_t(px);
        l.y = int16_t(py);
        l.kind = int8_t(m_kind);
        l.orientation = int8_t(m_orientation);
    }
    changed();
    finish();
}

// Carries the running command one step further. While a command is active even a click that hits
// nothing returns true, so it does not fall through to the tool bar's tool.
bool SectionTools::leftClick(int x, int y)
{
    if (!active())
        return false;
    m_pointer = {x, y};
    const diagram::Layout &layout = m_e.document().layout();
    const diagram::HitGrid &grid = m_e.window()->hitGrid();
    const int cx = x / 5, cy = y / 5;
    switch (m_mode) {
    case Mode::PickSection:
        // The track may lie one cell right of or below the click.
        for (const auto &d : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            // A click at 52, 33 is cell 10, 6, and the cells tried are 10,6 then 11,6 then 10,7
            // then 11,7; the first with track wins. Slot 0 gives the section and slot 3 the
            // segment's number in it.
            if (grid.kind(cx + d.first, cy + d.second) == diagram::HitBlock) {
                sectionPicked(grid.slot(cx + d.first, cy + d.second, 0), grid.slot(cx + d.first, cy + d.second, 3),
                              x, y);
                return true;
            }
        }
        return true;
    case Mode::Drag:
        // Pending track is not moved during the drag; the preview just draws it shifted, so the
        // whole offset is added once at the drop. It is not in the document yet, so changed() is
        // not called.
        if (m_movingPending) {
            for (PendingSegment &s : m_e.track().pendingSegments()) {
                s.x1 += m_dx;
                s.x2 += m_dx;
                s.y1 += m_dy;
                s.y2 += m_dy;
            }
        } else if (m_dx != 0 || m_dy != 0) {
            moveSection(m_e.document().layout(), m_section, m_ordinal, m_dx, m_dy);
            changed();
        }
        finish();
        return true;
    case Mode::Copy: {
        const int made = m_e.openBlockDialog(0);
        // Either a section was made or no track is left to place, and the copy is over. Otherwise
        // the copy stays in hand: the mode is unchanged and the pending segments go on following
        // the pointer.
        if (made > 0 || m_e.track().pending().empty()) {
            m_e.redrawSheet();
            finish();
        } else {
            m_e.showStatusMessage(text(kTextSection) + QLatin1Char(' ') + text(kTextNew) + QStringLiteral(". ") +
                                  text(kSectionToolTextEnds));
        }
        return true;
    }
    case Mode::PickPoint: {
        const BlockCellMap &cells = m_e.window()->blockCellMap();
        const bool labels = labelPurpose();
        // The map stores list positions plus one, in slot 0 for labels and slot 1 for markers,
        // with 0 for nothing there. A value of 5 thus means entry 4. An entry beyond the list
        // gives section 0 and counts as a miss.
        const int v = cells.slot(cx, cy, labels ? 0 : 1);
        if (v > 0) {
            const size_t index = size_t(v - 1);
            const int section = labels ? (index < layout.cells.size() ? layout.cells[index].block : 0)
                                       : (index < layout.labels.size() ? layout.labels[index].block : 0);
            if (section >= 1 && section <= diagram::BlockCount) {
                // When a new point is wanted, the label or marker that was hit serves only to name
                // the section; it is left alone and another is added to that section.
                if (isNewPoint())
                    pointChosen(section, -1);
                else
                    pointChosen(section, int(index));
                return true;
            }
        }
        if (!isNewPoint())
            return true;
        // A new one: the first section under the click without one of its kind; else ask.
        int found = 0;
        // The four cells are searched for a section without a point of this kind. If section 12
        // has a label and 15 in the next cell has none, 15 is taken without a question; if both
        // have one, the user is asked about 12, the first found.
        for (const auto &d : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
            if (grid.kind(cx + d.first, cy + d.second) != diagram::HitBlock)
                continue;
            const int section = grid.slot(cx + d.first, cy + d.second, 0);
            if (section < 1 || section > diagram::BlockCount)
                continue;
            const diagram::Block &b = layout.blocks[size_t(section)];
            if ((labels ? b.cellCount : b.labelCount) == 0) {
                pointChosen(section, -1);
                return true;
            }
            if (found == 0)
                found = section;
        }
        if (found == 0) {
            m_e.prompts().information(text(labels ? kTextNameLabel : kTextMarker),
                                      text(labels ? kTextNoSectionForLabel : kTextNoSectionForMarker));
            return true;
        }
        const QString question = QString::fromStdString(fillTemplate(
            text(labels ? kSectionToolTextHasLabel : kTextHasMarker).toStdString(), {std::to_string(found)}));
        if (m_e.prompts().askYesNo(text(labels ? kTextNameLabel : kTextMarker), question))
            pointChosen(found, -1);
        return true;
    }
    case Mode::PlaceLabel:
        placeLabel(x, y);
        return true;
    case Mode::PlaceMarker:
        placeMarker(x, y);
        return true;
    case Mode::Idle:
        break;
    }
    return false;
}

// The right button cancels in four modes but not while placing: there it steps through the label
// styles or arrow kinds, and Escape is the way out.
bool SectionTools::rightClick()
{
    switch (m_mode) {
    case Mode::Idle:
        return false;
    case Mode::PickSection:
    case Mode::PickPoint:
        endAll();
        return true;
    case Mode::Drag:
        finish();
        return true;
    case Mode::Copy:
        // The copies must be removed from the pending list on cancel. Otherwise a later drag
        // command would find them there and move them as new track.
        m_e.track().pendingSegments().clear();
        m_e.redrawSheet();
        finish();
        return true;
    case Mode::PlaceLabel:
        m_style = nextLabelStyle(m_style);
        break;
    case Mode::PlaceMarker:
        m_kind = nextArrowKind(m_kind);
        break;
    }
    m_e.updateOverlay();
    return true;
}

// Keys without a meaning here are swallowed too while a command runs. Escape ends a pick entirely,
// but from dragging, copying or placing it gives up only the current piece of work, and a picking
// command then picks again.
bool SectionTools::key(int key)
{
    if (!active())
        return false;
    if (key == Qt::Key_Escape) {
        switch (m_mode) {
        case Mode::Drag:
        case Mode::Copy:
            rightClick();
            break;
        case Mode::PlaceLabel:
        case Mode::PlaceMarker:
            finish();
            break;
        default:
            endAll();
            break;
        }
        return true;
    }
    if (m_mode == Mode::PlaceLabel && (key == Qt::Key_K || key == Qt::Key_L)) {
        m_style = labelStyleForKey(m_style, key == Qt::Key_K ? 'K' : 'L');
        m_e.updateOverlay();
    } else if ((m_mode == Mode::PlaceLabel || m_mode == Mode::PlaceMarker) && key == Qt::Key_O && m_fromDialog &&
               m_index < 0) {
        // The new section goes without this point; the next one is offered.
        endAll();
    }
    return true;
}

bool SectionTools::mouseMoved(int x, int y)
{
    // The last pointer position is where a command on the selected section starts.
    m_pointer = {x, y};
    if (!active())
        return false;
    const SheetPoint at{snapped(x), snapped(y)};
    switch (m_mode) {
    case Mode::Drag:
    case Mode::Copy: {
        // Only the step since the last move is worked out. With the start at 100 and m_dx at 10, a
        // pointer snapped to 125 gives a step of 15 and a new m_dx of 25. Copies are shifted by
        // the step at once; a dragged section just gathers the offset until the drop.
        const int dx = at.x - m_start.x - m_dx, dy = at.y - m_start.y - m_dy;
        if (dx == 0 && dy == 0)
            return true;
        if (m_mode == Mode::Copy) {
            for (PendingSegment &s : m_e.track().pendingSegments()) {
                s.x1 += dx;
                s.x2 += dx;
                s.y1 += dy;
                s.y2 += dy;
            }
        }
        m_dx += dx;
        m_dy += dy;
        break;
    }
    case Mode::PlaceLabel:
    case Mode::PlaceMarker:
        m_previewShown = true;
        break;
    default:
        return false;
    }
    m_e.updateOverlay();
    return true;
}

// Draws over the sheet from the member state alone and changes nothing, so each change to that
// state has to be followed by updateOverlay() to be seen.
void SectionTools::paintPreview(QPainter &p) const
{
    const diagram::Layout &layout = m_e.document().layout();
    const int width = m_e.window()->style().dicke;
    if (m_markedSegment >= 0 && size_t(m_markedSegment) < layout.segments.size()) {
        const diagram::BlockSegment &s = layout.segments[size_t(m_markedSegment)];
        // Drawn 2 narrower than the track, so that the red of the marked section can show at both
        // sides, but never thinner than 1.
        diagram::ui::DrawLine(p, s.x1, s.y1, s.x2, s.y2, std::max(1, width - 2), kYellow);
    }
    if (m_markRadius > 0) {
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::NoBrush);
        // Three circles one unit apart form the ring: a radius of 12 draws 12, 13 and 14.
        for (int r = m_markRadius; r < m_markRadius + 3; ++r)
            p.drawEllipse(QPoint(m_markCentre.x, m_markCentre.y), r, r);
    }
    if (m_mode == Mode::Drag && !m_movingPending && sectionInUse(layout, m_section)) {
        const diagram::Block &b = layout.blocks[size_t(m_section)];
        int counted = 0;
        for (int32_t k = 0; k < b.segmentCount && size_t(b.firstSegment + k) < layout.segments.size(); ++k) {
            const diagram::BlockSegment &s = layout.segments[size_t(b.firstSegment + k)];
            const bool counts = s.x1 >= 0 && s.y1 >= 0;
            if (counts)
                ++counted;
            // Both tests are needed. After the second numbered segment the count stays 2 through
            // an unnumbered one behind it, which would be drawn as well if only the count were
            // compared. Ordinal 0 lets the whole section through.
            if (m_ordinal > 0 && (!counts || counted != m_ordinal))
                continue;
            diagram::ui::DrawLine(p, s.x1 + m_dx, s.y1 + m_dy, s.x2 + m_dx, s.y2 + m_dy, width, kRed);
        }
    }
    if (m_mode == Mode::Drag && m_movingPending) {
        // The offset is added here because these segments keep their old coordinates until the
        // drop. Copied segments are absent from this preview, as mouseMoved() has already moved
        // them in the pending list.
        for (const PendingSegment &s : m_e.track().pending())
            diagram::ui::DrawLine(p, s.x1 + m_dx, s.y1 + m_dy, s.x2 + m_dx, s.y2 + m_dy, width, kRed);
    }
    if (!m_previewShown)
        return;
    const SheetPoint at{snapped(m_pointer.x), snapped(m_pointer.y)};
    if (m_mode == Mode::PlaceMarker) {
        for (const auto &t : markerTriangles(m_kind, at.x, at.y)) {
            const QPoint points[3] = {{t[0].x, t[0].y}, {t[1].x, t[1].y}, {t[2].x, t[2].y}};
            diagram::ui::fillPolygon(p, points, 3, kWhite);
        }
    } else if (m_mode == Mode::PlaceLabel && m_section >= 1 && m_section <= diagram::BlockCount) {
        // The label's text in a red frame where the label will stand.
        diagram::BlockCell cell;
        const SheetPoint anchor = m_index >= 0 && !m_previewShown ? m_start : nameLabelAnchor(at.x, at.y, m_style);
        cell.kind = int8_t(m_style);
        cell.x = int16_t(anchor.x);
        cell.y = int16_t(anchor.y);
        const SheetPoint c = nameLabelCentre(cell);
        const diagram::Block &b = layout.blocks[size_t(m_section)];
        const QString name = b.shortName.empty() ? number(m_section) : QString::fromStdString(b.shortName);
        const bool twoTexts = m_style >= 11;
        // The one-text frame is centred and the wide one grows to the right only. Around a centre
        // of 100, 60 the frame starts at 88, 54 and reaches to 112, or to 136 for styles from 11
        // on.
        const QRect box(c.x - 12, c.y - 6, twoTexts ? 48 : 24, 12);
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        diagram::ui::textAt(p, box.x() + 2, box.y() - 1, name, diagram::ui::deskFont(1), kRed);
    }
}

SheetPointer SectionTools::pointer() const
{
    switch (m_mode) {
    case Mode::PickSection:
    case Mode::PickPoint: return SheetPointer::Pick;
    case Mode::Drag:
    case Mode::Copy: return SheetPointer::Hidden;
    // A name label or loco marker being placed follows the pointer, which stays in sight.
    case Mode::PlaceLabel:
    case Mode::PlaceMarker:
    case Mode::Idle: break;
    }
    return SheetPointer::Normal;
}

// Buttons other than left and right are reported as not handled, and so are clicks while no
// command runs. The modifier keys have no influence.
bool SectionTools::click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers)
{
    return button == Qt::LeftButton ? leftClick(x, y) : button == Qt::RightButton && rightClick();
}

} // namespace trackdraw
