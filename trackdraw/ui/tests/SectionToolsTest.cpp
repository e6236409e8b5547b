/*
 * Drives the section commands of the editor the way a user does: a test starts the editor, picks a
 * suitable section of its layout, issues a command by number and feeds it clicks, moves and keys.
 * Results are read back from the layout, which is held by reference and so shows each change at
 * once. Questions and messages are collected in members of the fixture, while the modal section
 * dialog is answered by a timer queued before the click that opens it. Most commands pick again
 * after finishing, so the tests end them with Esc or a right click.
 */
#include "EditorFixture.h"

#include "SectionTools.h"
#include "trackdraw/SectionMarkers.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

using SectionCommands = Editor;

// A demo section with at least two segments and a point in the middle of its first one.
struct Track {
    // Sections are numbered from 1, so 0 stands for "none found".
    int section = 0;
    int x = 0, y = 0;
};

// Takes the lowest-numbered section that fits, so a given layout always yields the same one. The
// point is returned as plain numbers and stays usable after a command has changed the segments it
// was computed from. Halving is integer division: a segment from x 100 to 205 gives 152.
Track sectionWithSegments(const diagram::Layout &l)
{
    for (int b = 1; b <= diagram::BlockCount; ++b) {
        const diagram::Block &block = l.blocks[size_t(b)];
        // Two segments are the minimum because deleting one must leave another to click on, and
        // copying one must differ from copying all.
        if (block.segmentCount < 2)
            continue;
        const diagram::BlockSegment &s = l.segments[size_t(block.firstSegment)];
        if (s.x1 < 0 || s.y1 < 0)
            continue;
        return {b, (s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2};
    }
    // Callers assert that section is above 0 before they use it as an index.
    return {};
}

// A number counts as free when it has no segments; leftover labels are not looked at. Must be
// called before the click that creates the section, since afterwards that number is taken. Returns
// 0 when every number is in use.
int firstFree(const diagram::Layout &l)
{
    for (int b = 1; b <= diagram::BlockCount; ++b)
        if (l.blocks[size_t(b)].segmentCount <= 0)
            return b;
    return 0;
}

// The cell that a click picks the name label (slot 0) or loco marker (slot 1) at index by.
QPoint cellOf(EditorController &e, int slot, int index)
{
    // The map stores indices one higher than those of the layout, hence the comparison with index
    // + 1. A cell is 5 px wide and high, and adding 2 gives its middle pixel: cell 10 covers 50 to
    // 54 and yields 52. The search covers 2000 by 1500 px.
    const BlockCellMap &map = e.window()->blockCellMap();
    for (int cx = 0; cx < 400; ++cx)
        for (int cy = 0; cy < 300; ++cy)
            if (map.slot(cx, cy, slot) == index + 1)
                return {cx * 5 + 2, cy * 5 + 2};
    // Callers check for a negative x, so that a missing label fails the test instead of being
    // clicked at a wrong place.
    return {-1, -1};
}

// Answers the section dialog, once open, with a number, no address and OK.
void answerNewSection(int number)
{
    // The dialog's own event loop blocks the click that opens it, so the answer has to be queued
    // beforehand and runs inside that loop. Queue it directly before that click: if events were
    // processed earlier, it would find no dialog. The number is captured by value because this
    // function has returned by then.
    QTimer::singleShot(0, [number] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A failure here leaves only the lambda; the test itself carries on and fails at its own
        // checks.
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QComboBox *>(QStringLiteral("number"))->setCurrentText(QString::number(number));
        dialog->findChild<QComboBox *>(QStringLiteral("address"))->setCurrentText(QString());
        dialog->findChild<QComboBox *>(QStringLiteral("bit"))->setCurrentText(QString());
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        // If OK was not accepted the dialog is still open, and closing it lets the test fail
        // rather than hang.
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

TEST_F(SectionCommands, TheSegmentWindowDeletesOneSegmentOrTheWholeSection)
{
    EditorController &e = start();
    diagram::Layout &l = e.document().layout();
    const Track t = sectionWithSegments(l);
    ASSERT_GT(t.section, 0);
    const int segments = l.blocks[size_t(t.section)].segmentCount;
    // A copy, because the address is needed after the section has been deleted.
    const diagram::Block before = l.blocks[size_t(t.section)];
    bool offeredSegment = false;
    // The callback reads this through its reference capture, so changing it changes the next
    // reply: 2 deletes the clicked segment, 1 the whole section.
    int answer = 2;
    e.sectionTools()->chooseSegmentDelete = [&](const QString &, const QString &text, bool several) {
        offeredSegment = several;
        EXPECT_TRUE(text.startsWith(QString::number(t.section)));
        return answer;
    };

    e.command(441);
    e.sheetClicked(t.x, t.y, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(offeredSegment);
    EXPECT_EQ(l.blocks[size_t(t.section)].segmentCount, segments - 1);
    EXPECT_TRUE(e.document().modified());
    // The command picks again until a right click; the whole section goes next.
    ASSERT_TRUE(e.sectionTools()->active());
    // Looked up afresh, since the first click removed a segment and the old midpoint may no longer
    // lie on the section.
    const diagram::BlockSegment &rest = l.segments[size_t(l.blocks[size_t(t.section)].firstSegment)];
    answer = 1;
    e.sheetClicked((rest.x1 + rest.x2) / 2, (rest.y1 + rest.y2) / 2, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(l.blocks[size_t(t.section)].segmentCount, 0);
    // The section stores its bit from 1, the index counts from 0: bit 3 is looked up as 2.
    // Sections without an address have nothing to check.
    if (before.address >= 1 && before.bit >= 1)
        EXPECT_EQ(e.document().addressIndex().count(before.busLine, before.address, before.bit - 1), 0);
    e.sheetClicked(t.x, t.y, Qt::RightButton, Qt::NoModifier);
    EXPECT_FALSE(e.sectionTools()->active());
    EXPECT_TRUE(e.actions().action(CmdSave)->isEnabled());
}

TEST_F(SectionCommands, CopiesFollowThePointerAndBecomeANewSection)
{
    EditorController &e = start();
    diagram::Layout &l = e.document().layout();
    const Track t = sectionWithSegments(l);
    ASSERT_GT(t.section, 0);
    const diagram::Block &source = l.blocks[size_t(t.section)];
    // Copied by value, so the expected positions do not depend on what the command does to the
    // segment list.
    const diagram::BlockSegment first = l.segments[size_t(source.firstSegment)];
    const int count = source.segmentCount;

    e.command(437);
    e.sheetClicked(t.x, t.y, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(int(e.trackDrawing().pending().size()), count);
    // The copies start 5 px right of and below the original, which keeps them apart from it before
    // the pointer moves.
    EXPECT_EQ(e.trackDrawing().pending()[0].x1, first.x1 + 5);
    EXPECT_EQ(e.trackDrawing().pending()[0].y1, first.y1 + 5);
    // Movement counts in grid steps of 5 px: 23 and 11 shift the copies by 20 and 10, on top of
    // the initial 5.
    e.sheetMouseMoved(t.x + 23, t.y + 11);
    EXPECT_EQ(e.trackDrawing().pending()[0].x1, first.x1 + 5 + 20);
    EXPECT_EQ(e.trackDrawing().pending()[0].y1, first.y1 + 5 + 10);

    const int number = firstFree(l);
    answerNewSection(number);
    e.sheetClicked(t.x + 23, t.y + 11, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(l.blocks[size_t(number)].segmentCount, count);
    // The initial 5 plus the 20 of the move; the final click at the same point adds nothing.
    EXPECT_EQ(l.segments[size_t(l.blocks[size_t(number)].firstSegment)].x1, first.x1 + 25);
    EXPECT_TRUE(e.trackDrawing().pending().empty());
    // The copy has no name label yet: it is placed next, and nothing after it.
    EXPECT_EQ(l.blocks[size_t(number)].cellCount, 0);
    ASSERT_TRUE(e.sectionTools()->active());
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(e.sectionTools()->active());
}

TEST_F(SectionCommands, ARightClickDropsTheCopies)
{
    EditorController &e = start();
    const Track t = sectionWithSegments(e.document().layout());
    // Unlike 437, this command copies only the clicked segment, so one copy is pending although
    // the section has at least two.
    e.command(439);
    e.sheetClicked(t.x, t.y, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.trackDrawing().pending().size(), 1u);
    e.sheetClicked(t.x, t.y, Qt::RightButton, Qt::NoModifier);
    EXPECT_TRUE(e.trackDrawing().pending().empty());
}

TEST_F(SectionCommands, DraggingMovesTheSectionWithItsLabelsAndEscPutsItBack)
{
    EditorController &e = start();
    diagram::Layout &l = e.document().layout();
    const Track t = sectionWithSegments(l);
    ASSERT_GT(t.section, 0);
    const diagram::Block &b = l.blocks[size_t(t.section)];
    const diagram::BlockSegment first = l.segments[size_t(b.firstSegment)];
    // Added straight to the layout, so that the section has a label to carry along whatever the
    // demo holds.
    addNameLabel(l, t.section, 11, t.x, t.y - 20);
    // Read after the label was added. It may be another label of the section, which has to move
    // just the same.
    const int label = b.firstCell;
    const diagram::BlockCell labelBefore = l.cells[size_t(label)];

    // Esc while moving puts everything back and picks anew.
    e.command(433);
    e.sheetClicked(t.x, t.y, Qt::LeftButton, Qt::NoModifier);
    e.sheetMouseMoved(t.x + 10, t.y + 5);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(l.segments[size_t(b.firstSegment)].x1, first.x1);
    EXPECT_TRUE(e.sectionTools()->active());

    e.sheetClicked(t.x, t.y, Qt::LeftButton, Qt::NoModifier);
    e.sheetMouseMoved(t.x + 10, t.y + 5);
    EXPECT_EQ(l.segments[size_t(b.firstSegment)].x1, first.x1); // only the outline moves
    e.sheetClicked(t.x + 10, t.y + 5, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(l.segments[size_t(b.firstSegment)].x1, first.x1 + 10);
    // The other end and the other axis are checked too, so a move that only stretched the segment
    // would fail.
    EXPECT_EQ(l.segments[size_t(b.firstSegment)].y2, first.y2 + 5);
    EXPECT_EQ(l.cells[size_t(label)].x, labelBefore.x + 10);
    // The drop has returned the command to picking, where a single Esc ends it; during a move Esc
    // only cancels the move.
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(e.sectionTools()->active());
}

TEST_F(SectionCommands, ANameLabelTakesItsStyleFromClicksAndKeysAndIsDeletedByAPick)
{
    EditorController &e = start();
    diagram::Layout &l = e.document().layout();
    const Track t = sectionWithSegments(l);
    ASSERT_GT(t.section, 0);
    const int labels = l.blocks[size_t(t.section)].cellCount;

    e.command(445);
    e.sheetClicked(t.x, t.y, Qt::LeftButton, Qt::NoModifier);
    if (labels > 0)
        EXPECT_FALSE(questions.isEmpty()); // a section with a label asks first
    ASSERT_TRUE(e.sectionTools()->active());
    // While a label is being placed, a right click steps its style; it does not end the command as
    // it does during a pick.
    e.sheetClicked(t.x, t.y, Qt::RightButton, Qt::NoModifier);   // 11 -> 12
    e.sheetKey(Qt::Key_K, Qt::NoModifier);                        // 12 -> 2
    e.sheetKey(Qt::Key_K, Qt::NoModifier);                        // stays 2
    e.sheetKey(Qt::Key_L, Qt::NoModifier);                        // 2 -> 12
    e.sheetClicked(t.x, t.y, Qt::RightButton, Qt::NoModifier);   // 12 -> 13
    e.sheetMouseMoved(t.x + 40, t.y - 40);
    e.sheetClicked(t.x + 40, t.y - 40, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(l.blocks[size_t(t.section)].cellCount, labels + 1);
    // Where a label stands relative to the pointer depends on its style, so the anchor is computed
    // for 13, the style reached above.
    const SheetPoint anchor = nameLabelAnchor(t.x + 40, t.y - 40, 13);
    // The new label's index is not reported, so it is found by section, style and position
    // together.
    int index = -1;
    for (size_t i = 0; i < l.cells.size(); ++i)
        if (l.cells[i].block == t.section && l.cells[i].kind == 13 && l.cells[i].x == anchor.x &&
            l.cells[i].y == anchor.y)
            index = int(i);
    ASSERT_GE(index, 0);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(e.sectionTools()->active());

    // Emptied so that the count below covers only the question asked by the deletion.
    questions.clear();
    e.command(447);
    const QPoint at = cellOf(e, 0, index);
    ASSERT_GE(at.x(), 0);
    e.sheetClicked(at.x(), at.y(), Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QString::number(t.section)));
    EXPECT_EQ(l.blocks[size_t(t.section)].cellCount, labels);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
}

TEST_F(SectionCommands, ALocoMarkerIsPlacedTurnedAndDeleted)
{
    EditorController &e = start();
    diagram::Layout &l = e.document().layout();
    const Track t = sectionWithSegments(l);
    ASSERT_GT(t.section, 0);
    // Mind the names: loco markers are counted by labelCount and kept in l.labels, whereas name
    // labels are counted by cellCount and kept in l.cells.
    const int markers = l.blocks[size_t(t.section)].labelCount;

    e.command(451);
    e.sheetClicked(t.x, t.y, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(t.x, t.y, Qt::RightButton, Qt::NoModifier); // arrow kind 2
    // The click is 3 px lower than the picked point, yet the marker is expected at the snapped
    // height of that point.
    e.sheetClicked(t.x + 12, t.y + 3, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(l.blocks[size_t(t.section)].labelCount, markers + 1);
    int index = -1;
    for (size_t i = 0; i < l.labels.size(); ++i)
        if (l.labels[i].block == t.section && l.labels[i].x == snapped(t.x + 12) && l.labels[i].y == snapped(t.y))
            index = int(i);
    ASSERT_GE(index, 0);
    EXPECT_EQ(l.labels[size_t(index)].kind, 2);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);

    e.command(457);
    // Found once and used again for the deletion below, so the turned marker must still be picked
    // by this cell.
    QPoint at = cellOf(e, 1, index);
    ASSERT_GE(at.x(), 0);
    e.sheetClicked(at.x(), at.y(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(l.labels[size_t(index)].orientation, 1);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);

    e.command(453);
    e.sheetClicked(at.x(), at.y(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(l.blocks[size_t(t.section)].labelCount, markers);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(e.sectionTools()->active());
}

// A new section gets its name label at once; its loco marker is placed by its own command.
TEST_F(SectionCommands, ANewSectionGetsItsLabelAtOnceAndItsMarkerByItsCommand)
{
    EditorController &e = start();
    diagram::Layout &l = e.document().layout();
    e.command(CmdTrackTool);
    // Two left clicks lay one segment from x 400 to 450. The plain right click adds none, and the
    // one with Ctrl opens the section dialog.
    e.sheetClicked(400, 300, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(450, 300, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(450, 300, Qt::RightButton, Qt::NoModifier);
    const int number = firstFree(l);
    answerNewSection(number);
    e.sheetClicked(450, 300, Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(l.blocks[size_t(number)].segmentCount, 1);

    e.sheetMouseMoved(420, 290);
    e.sheetClicked(420, 290, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(l.blocks[size_t(number)].cellCount, 1);
    EXPECT_EQ(l.cells[size_t(l.blocks[size_t(number)].firstCell)].kind, 11);
    // Here the tool ends by itself once the label is placed; command 445 would go on to pick the
    // next section.
    EXPECT_FALSE(e.sectionTools()->active());

    e.command(451); // a new loco marker, picked on the section's track
    e.sheetClicked(430, 300, Qt::LeftButton, Qt::NoModifier);
    e.sheetMouseMoved(430, 305);
    e.sheetClicked(430, 305, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(l.blocks[size_t(number)].labelCount, 1);
    // Kind 1 is what a marker gets when no right click changes it during placing.
    EXPECT_EQ(l.labels[size_t(l.blocks[size_t(number)].firstLabel)].kind, 1);
}

TEST_F(SectionCommands, TheRectangleSelectionDeletesItsSections)
{
    EditorController &e = start();
    diagram::Layout &l = e.document().layout();
    const Track t = sectionWithSegments(l);
    ASSERT_GT(t.section, 0);
    // Two calls give opposite corners of a 6 px square around the segment's middle; the release
    // turns it into the selection.
    e.selectionDragged(t.x - 3, t.y - 3);
    e.selectionDragged(t.x + 3, t.y + 3);
    e.selectionReleased();
    ASSERT_FALSE(e.multiSelection().empty());
    // Taken before the command runs, and from the selection itself, because another section
    // crossing the square may come first.
    const int selected = e.multiSelection().front();
    deleteAnswer = BlockDeleteOptions{};
    e.command(858);
    EXPECT_EQ(l.blocks[size_t(selected)].segmentCount, 0);
    EXPECT_EQ(l.blocks[size_t(selected)].cellCount, 0);
}

TEST_F(SectionCommands, OnlyATwoLineLabelShowsTheSectionsAddress)
{
    EditorController &e = start();
    diagram::Layout &l = e.document().layout();
    const Track t = sectionWithSegments(l);
    ASSERT_GT(t.section, 0);
    diagram::Block &b = l.blocks[size_t(t.section)];
    // The label alone on clear sheet, far from the demo's track.
    l.cells.erase(std::remove_if(l.cells.begin(), l.cells.end(), [&](const diagram::BlockCell &c) {
                      return c.block == t.section;
                  }),
                  l.cells.end());
    const int x = 1500, y = 1200;
    // Erasing the cells above did not touch the block's own firstCell, so b.firstCell is read only
    // after this call.
    addNameLabel(l, t.section, 11, x, y);
    // Writes style and address directly into the layout, redraws, and returns the pixels of the
    // second field. With the label at 1500, 1200 that is x 1516 to 1557 and y 1185 to 1194.
    auto secondField = [&](int style, int line, int address, int bit) {
        l.cells[size_t(b.firstCell)].kind = int8_t(style);
        b.busLine = int8_t(line);
        b.address = int8_t(address);
        b.bit = int8_t(bit);
        // Direct writes to the layout do not repaint the sheet, so the snapshot needs this redraw
        // first.
        e.command(CmdRedraw);
        // Where the second text of style 11 stands.
        return e.window()->surface().snapshot().copy(x + 16, y - 15, 42, 10);
    };
    const QImage zero = secondField(11, 0, 0, 0);
    const QImage other = secondField(11, 1, 22, 3);
    EXPECT_NE(zero, other);
    // The background of the second field alone, without any text in it.
    QImage empty = zero;
    // Filled with the field's corner pixel as background. The difference from zero shows that an
    // address of all zeros is drawn as text too.
    empty.fill(zero.pixel(0, 0));
    EXPECT_NE(zero, empty);
    // A one-line label has no second field: nothing there changes with the address.
    EXPECT_EQ(secondField(1, 0, 0, 0), secondField(1, 1, 22, 3));
}

TEST_F(SectionCommands, PicksOnEmptySheetWaitAndALabelOnOtherTrackIsAskedFor)
{
    EditorController &e = start();
    diagram::Layout &l = e.document().layout();
    // Two sections whose first segments run horizontally.
    std::vector<Track> horizontal;
    for (int b = 1; b <= diagram::BlockCount && horizontal.size() < 2; ++b) {
        const diagram::Block &block = l.blocks[size_t(b)];
        if (block.segmentCount < 1)
            continue;
        const diagram::BlockSegment &s = l.segments[size_t(block.firstSegment)];
        // The ends may be stored in either order, hence the absolute length. Horizontal track
        // makes "10 px below" a known distance from it.
        if (s.y1 == s.y2 && std::abs(s.x2 - s.x1) >= 20 && s.x1 >= 0)
            horizontal.push_back({b, (s.x1 + s.x2) / 2, s.y1});
    }
    ASSERT_EQ(horizontal.size(), 2u);
    const Track a = horizontal[0], b = horizontal[1];
    const int labels = l.blocks[size_t(a.section)].cellCount;

    e.command(445); // a new name label, picked
    // No track lies here, so the pick must report text 155 and keep waiting instead of ending.
    e.sheetClicked(3, 3, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(e.texts().text(155))));
    EXPECT_TRUE(e.sectionTools()->active());

    e.sheetClicked(a.x, a.y, Qt::LeftButton, Qt::NoModifier);
    // Picking a section that already has a label asks a question as well; clearing removes it from
    // the count below.
    questions.clear();
    // Style 11 lies two cells above the click: a click 10 px below b's track puts it there.
    yes = false;
    e.sheetMouseMoved(b.x, b.y + 10);
    e.sheetClicked(b.x, b.y + 10, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QString::number(b.section)));
    // Answering no places nothing but keeps the placing alive, which is why the same click can be
    // repeated with yes.
    EXPECT_EQ(l.blocks[size_t(a.section)].cellCount, labels);
    yes = true;
    e.sheetClicked(b.x, b.y + 10, Qt::LeftButton, Qt::NoModifier);
    // The label belongs to the picked section even though it stands on the other section's track.
    EXPECT_EQ(l.blocks[size_t(a.section)].cellCount, labels + 1);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
}

// The prompt of a new name label reads as a sentence of its language, with the section's number.
TEST_F(SectionCommands, TheNewNameLabelPromptReadsInEachLanguage)
{
    EditorController &e = start();
    diagram::Layout &l = e.document().layout();
    const Track t = sectionWithSegments(l);
    ASSERT_GT(t.section, 0);
    const struct {
        int language;
        const char *prompt;
    } cases[] = {{1, "Namensfeld (neu) für Gleisabschnitt "},
                 {2, "Name label (new) for track section "},
                 {3, "Etichetta del nome (inserimento) per la sezione "},
                 {4, "Étiquette de nom (ajout) pour la section "}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        e.switchLanguage(c.language);
        // A section that already has a label asks before it gets another, and only yes leads on to
        // the prompt.
        yes = true;
        e.command(445);
        e.sheetClicked(t.x, t.y, Qt::LeftButton, Qt::NoModifier);
        ASSERT_TRUE(e.sectionTools()->active());
        // The prompts contain letters outside ASCII, so they are decoded as UTF-8. The whole text
        // is compared, with the section's number at the very end.
        EXPECT_EQ(e.window()->statusText(MessageField), QString::fromUtf8(c.prompt) + QString::number(t.section));
        // Esc ends the placing, and a second Esc the pick that starts over.
        for (int n = 0; n < 2 && e.sectionTools()->active(); ++n)
            e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
        // Stops the test here, because the next language has to start with no command running.
        ASSERT_FALSE(e.sectionTools()->active());
    }
}
