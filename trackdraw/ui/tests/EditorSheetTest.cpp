/*
 * Sends clicks, keys and command numbers to the editor and checks what follows: the current tool,
 * the pending track, the selection, the context menus and drawn pixels. Each test starts the
 * editor with start(), picks a tool with command(), then calls sheetClicked or sheetKey. Notices
 * and questions land in the fixture's messages and questions, while yes and textAnswers hold
 * replies and must be set before the call that asks. Tests that need to know what a click hits
 * first clear the layout's graphics.
 */
#include "EditorFixture.h"

#include "SheetPicker.h"

#include "diagram/ui/DiagramPainter.h"

#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <QScrollBar>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

using Sheet = Editor;

// Converts a layout colour number to the form a grabbed pixel is compared in.
QColor onScreen(int32_t colour)
{
    return diagram::ui::colourRef(colour);
}

} // namespace

TEST_F(Sheet, TwoSegmentsThenCtrlRightClickAskForTheSectionDialogAndStayPending)
{
    EditorController &e = start();
    e.command(CmdTrackTool);
    EXPECT_EQ(e.actions().checkedTool(), CmdTrackTool);
    e.sheetClicked(400, 300, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(450, 300, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(480, 330, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(e.document().modified());
    // Queued before the click because the modal dialog holds up sheetClicked until it closes. The
    // timer then fires inside the dialog's own event loop and rejects it; without it the test
    // would hang.
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    e.sheetClicked(480, 330, Qt::RightButton, Qt::ControlModifier);
    // The section dialog made no section: the chain goes on from its last end.
    EXPECT_TRUE(e.trackDrawing().drawing());
    ASSERT_EQ(e.trackDrawing().pending().size(), 3u);

    e.window()->view()->horizontalScrollBar()->setValue(0);
    e.window()->view()->verticalScrollBar()->setValue(0);
    // The grab starts at 380,280, so that corner is subtracted from each point: 425,300 on the
    // first segment becomes pixel 45,20, and two pixels lower becomes 45,22.
    const QImage shot = e.window()->view()->canvas()->grab(QRect(380, 280, 120, 80)).toImage();
    const int32_t free = e.window()->style().colour(diagram::ui::BlockFrei);
    EXPECT_EQ(QColor(shot.pixel(425 - 380, 300 - 280)), QColor(Qt::red)) << "the centre line";
    EXPECT_EQ(QColor(shot.pixel(425 - 380, 302 - 280)), onScreen(free)) << "the track";
}

TEST_F(Sheet, PendingTrackRefusesOtherCommandsAndQuitAsks)
{
    EditorController &e = start();
    e.command(CmdTrackTool);
    e.sheetClicked(400, 300, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(450, 300, Qt::LeftButton, Qt::NoModifier);
    // A right click without Ctrl ends the drawing but leaves the segment pending, which is the
    // state that blocks the commands below.
    e.sheetClicked(450, 300, Qt::RightButton, Qt::NoModifier);

    e.command(CmdNew);
    ASSERT_EQ(messages.size(), 1); // refused with an information
    EXPECT_EQ(e.document().path(), file("Demo.bws"));
    // The refused tool must change neither the checked action nor the current tool, so both are
    // compared.
    e.command(17);
    EXPECT_EQ(e.actions().checkedTool(), CmdTrackTool);
    EXPECT_EQ(e.currentTool(), CmdTrackTool);

    // With the answer set to no, the quit question keeps the window open.
    yes = false;
    e.command(CmdQuit);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(e.window()->isVisible());
}

TEST_F(Sheet, AToolIdSetsTheCurrentToolItsMenuTwinDoesNot)
{
    EditorController &e = start();
    e.command(17);
    EXPECT_EQ(e.currentTool(), 17);
    // Back to the select tool first, so that a tool change made by 462 would show.
    e.command(CmdSelectTool);
    e.command(462);
    EXPECT_EQ(e.currentTool(), CmdSelectTool);
}

TEST_F(Sheet, AToolChangeWhileDrawingIsRefused)
{
    EditorController &e = start();
    e.command(CmdTrackTool);
    e.sheetClicked(400, 300, Qt::LeftButton, Qt::NoModifier);
    // Clears earlier notices so that the count of 1 below belongs to the refused tool change
    // alone.
    messages.clear();
    e.command(CmdSelectTool);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(e.actions().checkedTool(), CmdTrackTool);
    EXPECT_TRUE(e.trackDrawing().drawing());
}

TEST_F(Sheet, ArrowKeysMovePendingTrackAndBackspaceRemovesIt)
{
    EditorController &e = start();
    e.command(CmdTrackTool);
    e.sheetClicked(400, 300, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(450, 300, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(450, 300, Qt::RightButton, Qt::NoModifier);
    EXPECT_TRUE(e.sheetKey(Qt::Key_Up, Qt::NoModifier));
    // One key press moves the track by 5: y1 goes from 300 to 295.
    EXPECT_EQ(e.trackDrawing().pending().front().y1, 295);
    EXPECT_TRUE(e.sheetKey(Qt::Key_Backspace, Qt::NoModifier));
    EXPECT_TRUE(e.trackDrawing().pending().empty());
    // False tells the caller that the key was not used, as no pending track is left to move.
    EXPECT_FALSE(e.sheetKey(Qt::Key_Up, Qt::NoModifier)); // the view scrolls again
}

TEST_F(Sheet, ShiftingMovesTheDiagramByArrowKeysUntilEsc)
{
    EditorController &e = start();
    // Read before shifting starts; two presses of 5 each must then give x + 10.
    const int x = e.document().layout().segments.at(0).x1;
    e.command(856);
    ASSERT_TRUE(e.shifting());
    // The menu bar stays disabled for as long as shifting lasts, and Esc enables it again.
    EXPECT_FALSE(e.window()->menuBar()->isEnabled());
    EXPECT_TRUE(e.sheetKey(Qt::Key_Right, Qt::NoModifier));
    EXPECT_TRUE(e.sheetKey(Qt::Key_Right, Qt::NoModifier));
    EXPECT_EQ(e.document().layout().segments.at(0).x1, x + 10);
    EXPECT_TRUE(e.document().modified());
    EXPECT_TRUE(e.sheetKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(e.shifting());
    EXPECT_TRUE(e.window()->menuBar()->isEnabled());

    yes = false; // the question answered with Cancel changes nothing
    e.command(856);
    EXPECT_FALSE(e.shifting());
}

TEST_F(Sheet, AClickOnASectionHighlightsItAndItsMenuDispatchesTheCommand)
{
    EditorController &e = start();
    e.command(CmdSelectTool);
    diagram::Layout &layout = e.document().layout();
    layout.graphics.clear(); // the demo's frames lie over the track and would be hit first
    int block = 0;
    // Looks for the section that owns segment 0, because the click below aims at that segment's
    // midpoint. Sections count from 1, so 0 can stand for none found and also ends the loop at the
    // first match.
    for (int b = 1; b <= diagram::BlockCount && !block; ++b)
        if (layout.blocks[size_t(b)].segmentCount > 0 && layout.blocks[size_t(b)].firstSegment == 0)
            block = b;
    ASSERT_GT(block, 0);
    const diagram::BlockSegment &s = layout.segments.at(0);
    const int x = (s.x1 + s.x2) / 2, y = (s.y1 + s.y2) / 2;
    e.sheetClicked(x, y, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.sheetSelection().block, block);
    EXPECT_EQ(e.sheetSelection().kind, SelBlock);
    EXPECT_EQ(e.sheetPicker()->highlightedBlock(), block);

    // The click has already opened this menu; the call only fetches it for checking.
    QMenu *menu = e.sheetPicker()->menu(5);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->actions().constFirst()->text().contains(QStringLiteral("  %1").arg(block)));
    // Menu actions are found by object name, "cmd" followed by the command number.
    QAction *edit = menu->findChild<QAction *>(QStringLiteral("cmd432"));
    ASSERT_NE(edit, nullptr);
    menu->hide();
    // Its edit item opens the section dialog for that section.
    QString shownNumber;
    // The number is read before reject() and kept in a variable outside the lambda, since the
    // dialog may be gone once trigger() returns. If no dialog opens, the string stays empty and
    // the comparison fails.
    QTimer::singleShot(0, [&shownNumber] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shownNumber = dialog->findChild<QComboBox *>(QStringLiteral("number"))->currentText();
            dialog->reject();
        }
    });
    edit->trigger();
    EXPECT_EQ(shownNumber, QString::number(block));

    // A click on empty sheet draws the section normally again and selects nothing.
    e.sheetClicked(5, 5, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.sheetSelection().block, 0);
    EXPECT_EQ(e.sheetPicker()->highlightedBlock(), 0);
}

TEST_F(Sheet, EscEndsTheTextToolWithTheSelectTool)
{
    // The answer must be waiting before command 21, which asks for the text to place.
    textAnswers << QStringLiteral("Bahnhof");
    EditorController &e = start();
    e.command(21);
    ASSERT_EQ(e.actions().checkedTool(), 21);
    EXPECT_TRUE(e.sheetKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(e.actions().checkedTool(), CmdSelectTool);
    EXPECT_EQ(e.currentTool(), CmdSelectTool);
    e.sheetClicked(300, 300, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(e.document().layout().texts.empty() ||
                e.document().layout().texts.back().text != "Bahnhof"); // nothing placed after Esc
}

TEST_F(Sheet, AClickedFigureIsOutlinedUntilTheNextClick)
{
    EditorController &e = start();
    e.command(CmdSelectTool);
    diagram::Layout &layout = e.document().layout();
    layout.graphics.clear();
    layout.graphics.push_back({1, 40, 40, 0x00FF00, 30, 1, 20}); // a green rectangle: outlined in red
    // The figure went straight into the layout, so the sheet has to be redrawn before its pixels
    // can be compared.
    e.window()->redrawSheet();
    e.sheetClicked(50, 50, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.sheetSelection().kind, SelRectangle);
    EXPECT_TRUE(e.sheetPicker()->menu(23)->isVisible());
    e.sheetPicker()->menu(23)->hide();
    // Pixel 40,50 lies on the left edge of the rectangle, whose corner is 40,40, so it shows the
    // outline colour.
    EXPECT_EQ(QColor(e.window()->surface().snapshot().pixel(40, 50)), QColor(Qt::red));
    // The next click ends the highlight: the sheet is drawn anew.
    e.sheetClicked(5, 700, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.sheetSelection().kind, SelNothing);
    EXPECT_EQ(QColor(e.window()->surface().snapshot().pixel(40, 50)), onScreen(0x00FF00));
}

TEST_F(Sheet, ALevelCrossingsMenuOffersToPlaceAMissingButtonAndItsItemsDropTheCrossing)
{
    EditorController &e = start();
    e.command(CmdSelectTool);
    diagram::Layout &layout = e.document().layout();
    layout.graphics.clear();
    diagram::CrossingPart bar;
    bar.x = 700;
    bar.y = 700;
    bar.spacing = 20;
    bar.length = 30;
    bar.crossing = 3;
    bar.orientation = 1;
    layout.crossingParts.push_back(bar);
    // A part count of 0 makes the crossing's button count as missing, so 627 is enabled in the
    // menu and 625 is not.
    layout.buttons[size_t(diagram::barrierButton(3))].partCount = 0;
    // The second bar lies one spacing below the first, at 700 + 20 = 720, and x 710 is 10 into its
    // length of 30.
    e.sheetClicked(710, 720, Qt::LeftButton, Qt::NoModifier); // on the second bar of the pair
    EXPECT_EQ(e.sheetSelection().levelCrossing, 3);
    QMenu *menu = e.sheetPicker()->menu(kCrossingMenu);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->actions().constFirst()->text().endsWith(QStringLiteral("Schranke 3")));
    EXPECT_TRUE(menu->findChild<QAction *>(QStringLiteral("cmd627"), Qt::FindChildrenRecursively)->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction *>(QStringLiteral("cmd625"), Qt::FindChildrenRecursively)->isEnabled());
    menu->hide();
    // Running a menu item also ends the selection, so the crossing number falls back to 0.
    menu->findChild<QAction *>(QStringLiteral("cmd617"))->trigger();
    EXPECT_EQ(e.sheetSelection().levelCrossing, 0);
}
