// The editor's track-section list, the walk through the sections and the bus-line change.
#include "EditorController.h"
#include "common/ui/QtStrings.h"

#include "BlockListWindow.h"
#include "BusLineChangeDialog.h"
#include "EditorWindow.h"

#include "trackdraw/BlockDialogApply.h"

#include <QScrollBar>

namespace trackdraw {

namespace {
// Colours are packed with red in the lowest byte, then green, then blue, so 0x0000FF is 255 of red
// and nothing else.
constexpr int32_t kListHighlight = 0x0000FF;   // red
constexpr int32_t kWalkColour = 0x00FF00;      // green
constexpr int kWalkStatus = 723;
constexpr int kChangeTitle = 757;
constexpr int kChangeQuestion = 764;
constexpr int kChangeDone = 765;
constexpr size_t kConflictsShown = 20;

using common::ui::qs;
} // namespace

// A true result means the command belongs here, even when the method called finds nothing to do.
// command() stops its search at the first true, so an operation not listed has to give false to
// reach the later handlers.
bool EditorController::runBlockListCommand(const ElementCommand &command)
{
    switch (command.operation) {
    case ElementOperation::OpenEditorBlockList: openBlockList(command.args[0] != 0); return true;
    case ElementOperation::StepThroughBlocks: startBlockWalk(); return true;
    case ElementOperation::FindElementByNumber: openBusLineChange(command.args[0]); return true;
    default: return false;
    }
}

// With create false this is the refresh that redrawSheet() runs after every redraw. It updates a
// list that already exists but must not bring one up.
void EditorController::openBlockList(bool create)
{
    if (!m_window)
        return;
    if (!create) {
        if (m_blockList)
            m_blockList->refresh();
        return;
    }
    // The window is made once and reused. Connecting inside this branch keeps one click from
    // reaching showBlockListSection() several times after repeated openings.
    if (!m_blockList) {
        m_blockList = new BlockListWindow(m_document, [this](int n) { return text(n); }, m_general.windows,
                                          m_prompts.choosePrinter, m_window.get());
        connect(m_blockList, &BlockListWindow::elementClicked, this, &EditorController::showBlockListSection);
    }
    m_blockList->open();
}

// Section numbers index the layout's blocks directly and run from 1 to BlockCount inclusive. A
// section without segments is refused, since it has nothing to scroll to or colour.
void EditorController::showBlockListSection(int number)
{
    const diagram::Layout &layout = m_document.layout();
    if (!m_window || number < 1 || number > diagram::BlockCount || layout.blocks[size_t(number)].segmentCount <= 0)
        return;
    // Colour 0 takes the old highlight off before the new one is drawn. Clicking the same section
    // twice therefore ends with it red again.
    if (m_blockListHighlight >= 1 && m_blockListHighlight <= diagram::BlockCount)
        m_window->drawBlock(m_blockListHighlight, 0);
    // The sheet scrolls so that the section's first segment starts in the middle.
    const diagram::Block &b = layout.blocks[size_t(number)];
    if (size_t(b.firstSegment) < layout.segments.size() && m_window->view()) {
        const diagram::BlockSegment &s = layout.segments[size_t(b.firstSegment)];
        const QSize shown = m_window->view()->viewport()->size();
        // With x1 at 800 and a view 600 wide the bar goes to 500. Near the sheet's edge the result
        // can be negative; the scroll bar limits it to its own range.
        m_window->view()->horizontalScrollBar()->setValue(s.x1 - shown.width() / 2);
        m_window->view()->verticalScrollBar()->setValue(s.y1 - shown.height() / 2);
    }
    m_window->drawBlock(number, kListHighlight);
    m_blockListHighlight = number;
}

void EditorController::startBlockWalk()
{
    if (!m_window || m_blockWalk.active())
        return;
    // Taken before the walk's own text replaces it, so that endBlockWalk() can put it back.
    m_statusBeforeWalk = m_window->statusText(MessageField);
    showStatusText(kWalkStatus);
    // A result of 0 means there is no section to show, and the walk is over before it began.
    if (m_blockWalk.start(m_document.layout()) == 0) {
        showStatusMessage(m_statusBeforeWalk);
        return;
    }
    showBlockWalkSection();
}

void EditorController::showBlockWalkSection()
{
    const int number = m_blockWalk.current();
    m_window->drawBlock(number, kWalkColour);
    showStatusMessage(qs(blockWalkText(m_document.layout(), number, [this](int n) { return m_texts.text(n); })));
}

// The highlight comes off first, because next() moves current() on to another section. Going on
// from the last section ends the walk just as goOn false does.
void EditorController::endBlockWalk(bool goOn)
{
    m_window->drawBlock(m_blockWalk.current(), 0);
    if (goOn && m_blockWalk.next() != 0) {
        showBlockWalkSection();
        return;
    }
    m_blockWalk.stop();
    showStatusMessage(m_statusBeforeWalk);
}

// While the walk runs it takes every click: left goes on, right ends, others are dropped.
bool EditorController::blockWalkClick(Qt::MouseButton button)
{
    if (!m_blockWalk.active())
        return false;
    if (button == Qt::LeftButton || button == Qt::RightButton)
        endBlockWalk(button == Qt::LeftButton);
    return true;
}

// Return goes on, Esc or A ends; other keys are dropped.
bool EditorController::blockWalkKey(int key)
{
    if (!m_blockWalk.active())
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        endBlockWalk(true);
    else if (key == Qt::Key_Escape || key == Qt::Key_A)
        endBlockWalk(false);
    return true;
}

void EditorController::openBusLineChange(int kind)
{
    // The range check has to come before the cast to BusLineChangeKind further down, as the cast
    // itself accepts any number.
    if (!m_window || kind < 1 || kind > 5)
        return;
    if (!m_busLineDialog) {
        m_busLineDialog = new BusLineChangeDialog([this](int n) { return text(n); }, m_window.get());
        connect(m_busLineDialog, &BusLineChangeDialog::changeRequested, this, &EditorController::changeBusLines);
        connect(m_busLineDialog, &BusLineChangeDialog::refused, this,
                [this](const QString &title, const QString &message) { m_prompts.information(title, message); });
    }
    const auto k = BusLineChangeKind(kind);
    const diagram::Layout &layout = m_document.layout();
    // The line the section dialog last took, else the line the last element of the kind has.
    const int line = k == BusLineChangeKind::Blocks && m_sectionLine != 0 ? m_sectionLine : lastBusLine(layout, k);
    m_busLineDialog->open(k, busLineChangeCount(layout, k), line);
}

// The plan is worked out before the question, so its conflicts can be listed there, and the same
// plan is then applied. Conflicts do not block the change; the user decides with them in view.
void EditorController::changeBusLines(BusLineChangeKind kind, const BusLineChangeRequest &request)
{
    diagram::Layout &layout = m_document.layout();
    const BusLineChangePlan plan = planBusLineChange(layout, m_document.addressIndex(), kind, request);
    const std::string name = m_texts.text(busLineChangeWords(kind).name);
    std::string question = fillTemplate(m_texts.text(kChangeQuestion),
                                        {std::to_string(request.source), name, std::to_string(request.target)});
    if (!plan.conflicts.empty())
        question += "\n\n" + busLineConflictText(layout, [this](int n) { return m_texts.text(n); }, request.target,
                                                 plan.conflicts, kConflictsShown);
    if (m_prompts.askYesNo(text(kChangeTitle), qs(question))) {
        const int changed = applyBusLineChange(layout, m_document.addressIndex(), kind, request, plan);
        // A change that touched nothing leaves the document unmodified, but its count of 0 is
        // still reported.
        if (changed > 0) {
            m_document.setModified(true);
            updateTitle();
            redrawSheet();
        }
        m_prompts.information(text(kChangeTitle),
                              qs(fillTemplate(m_texts.text(kChangeDone), {std::to_string(changed) + " " + name})));
    }
    // The dialog closes on No as well as on Yes.
    m_busLineDialog->close();
}

} // namespace trackdraw
