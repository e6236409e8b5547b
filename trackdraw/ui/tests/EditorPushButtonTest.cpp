/*
 * Drives the editor's push-button and level-crossing commands on a demo diagram and checks what
 * they leave in the layout, the hit grid, the address index, the saved file, the status line and
 * the printed lists. Tests feed clicks and keys straight into the controller, so no real pointer
 * is involved. A dialog blocks the click that opens it, so its answer has to be queued with a zero
 * timer before that click. Yes/no questions are answered from a list set up beforehand and
 * recorded for checking. The last test starts the editor once per language and compares the texts
 * that appear around the diagram.
 */
#include "EditorFixture.h"

#include "BlockListWindow.h"

#include "LevelCrossingDialog.h"
#include "LevelCrossingTools.h"
#include "PushButtonDialog.h"
#include "PushButtonListWindow.h"
#include "PushButtonTools.h"
#include "AddressUsageWindow.h"
#include "TurnoutEditor.h"
#include "TurnoutListWindow.h"
#include "trackdraw/PushButtonParts.h"

#include "diagram/LayoutFiles.h"
#include "common/ui/QtTestSupport.h"
#include "common/ui/SettingsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace editor_push_button_test {

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

// The demo: LED 1 on 1:32:1, push buttons 1..5 with one box each, crossing 1 with one bar
// at (440, 80) and its barrier button 534 at (470, 60).
class PushButtons : public Editor {
protected:
    // Replaces the yes/no prompt after the base set-up, so that this version is the one in force.
    // Every question is recorded before it is answered, which lets a test check both how many were
    // asked and their wording.
    void SetUp() override
    {
        Editor::SetUp();
        // Answers in turn; Yes once they run out.
        prompts.askYesNo = [this](const QString &, const QString &text) {
            questions << text;
            // Answers are used up from the front, one per question; a test that sets none
            // therefore agrees to everything it is asked.
            return answers.isEmpty() ? true : answers.takeFirst();
        };
    }
    // Fill this before the click that raises the questions. With {true, false} the first question
    // gets Yes, the second No, and a third would get Yes again.
    QList<bool> answers;
};

// Values as the user enters them, so the bit counts from 1 while the address index counts from 0:
// bit "3" is found at index 2. A null number, written {}, keeps the number the dialog offers.
struct ButtonAnswer {
    QString number, line, address, bit, onPattern;
};

// Answers the push-button dialog, once it is open, with these values and OK.
void answerButtonDialog(const ButtonAnswer &a)
{
    // Call this before the click that opens the dialog: the timer fires only once an event loop
    // runs, which is then the dialog's own. The values are captured by copy because the argument
    // is usually a temporary that is gone by that time.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<PushButtonDialog *>(QApplication::activeModalWidget());
        // Inside the lambda a failed assertion leaves only the lambda; the test itself runs on.
        ASSERT_NE(dialog, nullptr);
        // The test is for null, not for empty: a barrier button's number comes from its crossing
        // and is left alone.
        if (!a.number.isNull())
            dialog->findChild<QComboBox *>(QStringLiteral("number"))->setCurrentText(a.number);
        dialog->findChild<QComboBox *>(QStringLiteral("line"))->setCurrentText(a.line);
        dialog->findChild<QComboBox *>(QStringLiteral("address"))->setCurrentText(a.address);
        dialog->findChild<QComboBox *>(QStringLiteral("bit"))->setCurrentText(a.bit);
        dialog->findChild<QLineEdit *>(QStringLiteral("onPattern"))->setText(a.onPattern);
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        // A refused OK leaves the dialog open; without this the click that opened it would never
        // return and the test would hang.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Answers the level-crossing dialog with these sections and OK (a refused OK cancels).
void answerCrossingDialog(const QString &firstSection, bool withButton)
{
    // Queued like the push-button answer, so it too must come before the click that opens the
    // dialog. Only the first section is filled in; the other fields keep what the dialog shows.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<LevelCrossingDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit *>(QStringLiteral("section1"))->setText(firstSection);
        dialog->findChild<QCheckBox *>(QStringLiteral("withButton"))->setChecked(withButton);
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Gives the number of the push button at a sheet point, or 0 when the cell holds anything else or
// nothing. Hit-grid cells are 5 sheet units wide and high, so (600, 400) is looked up in cell
// (120, 80).
int hitButton(EditorController &e, int x, int y)
{
    const auto &grid = e.window()->hitGrid();
    return grid.kind(x / 5, y / 5) == diagram::HitButton ? grid.slot(x / 5, y / 5, 0) : 0;
}

} // namespace

TEST_F(PushButtons, PlacingAButtonAsksItsPropertiesThenItsLabelAndSavesIt)
{
    EditorController &e = start();
    e.command(19);
    answerButtonDialog({"300", "2", "50", "3", {}});
    // This click opens the dialog and returns only after the queued answer has closed it, so the
    // tool is already waiting for the label on the next line.
    e.sheetClicked(603, 402, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.pushButtonTools().mode(), PushButtonTools::Mode::PlaceLabel);
    e.sheetClicked(620, 395, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.pushButtonTools().mode(), PushButtonTools::Mode::Idle);
    const auto &layout = e.document().layout();
    ASSERT_EQ(layout.buttons[300].partCount, 1);
    const auto &part = layout.buttonParts[size_t(layout.buttons[300].firstPart)];
    // The box is placed on the grid, not at the pointer: the click at (603, 402) ends up at (600,
    // 400).
    EXPECT_EQ(part.x, 600);
    EXPECT_EQ(part.y, 400);
    // Despite their names these fields hold a place on the sheet, not a distance from the box: the
    // click at (620, 395) is stored 2 to the right and 4 down, as (622, 399).
    EXPECT_EQ(part.labelDx, 622);
    EXPECT_EQ(part.labelDy, 399);
    EXPECT_EQ(hitButton(e, 600, 400), 300);
    // Bit 3 in the dialog is index 2 here.
    EXPECT_EQ(e.document().addressIndex().cell(2, 50, 2).front().number, 300);
    EXPECT_TRUE(e.document().modified());

    ASSERT_TRUE(e.saveDiagram(false));
    // The file is read into a fresh layout, so the checks below see what was written and not what
    // is still in memory.
    diagram::Layout read;
    common::CollectingLog log;
    diagram::readTrackDiagram(e.document().path(), read, log);
    EXPECT_EQ(read.buttons[300].address, 50);
    EXPECT_EQ(read.buttonParts[size_t(read.buttons[300].firstPart)].labelDx, 622);
}

TEST_F(PushButtons, ANewButtonOnAnLedsAddressAsksAndYesBindsBoth)
{
    EditorController &e = start();
    e.command(19);
    answerButtonDialog({"301", "1", "32", "1", {}});
    e.sheetClicked(600, 400, Qt::LeftButton, Qt::NoModifier);
    // No answer was set, so the question got Yes. This has to be an assertion because the next
    // line reads the first question.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("1")));
    // Both elements share the cell, the LED first. Bit 1 is index 0.
    const auto &cell = e.document().addressIndex().cell(1, 32, 0);
    ASSERT_EQ(cell.size(), 2u);
    EXPECT_EQ(cell[0].kind, buslink::KindLed);
    EXPECT_EQ(cell[1].kind, buslink::KindPushButton);
    EXPECT_EQ(cell[1].number, 301);
}

TEST_F(PushButtons, DeletingOneOfThreeBoxesKeepsTwoAndItsPlacePicksNothing)
{
    EditorController &e = start();
    auto &layout = e.document().layout();
    // Together with the demo's own box, button 1 now has three.
    appendPushButtonPart(layout, 1, 600, 400, 0, 0);
    appendPushButtonPart(layout, 1, 700, 400, 0, 0);
    e.command(CmdSelectTool);
    // The pick form: click the second box, Yes to delete, No to the whole button.
    answers = {true, false};
    e.command(507);
    e.sheetClicked(600, 400, Qt::LeftButton, Qt::NoModifier);
    // One question is for the box and one for the whole button; the No to the second is what keeps
    // the other two boxes.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(layout.buttons[1].partCount, 2);
    EXPECT_EQ(hitButton(e, 600, 400), 0);
    // The demo's own box comes first in the list, the one at (700, 400) is now second.
    EXPECT_EQ(e.window()->hitGrid().slot(144, 124, 3), 1);
    // Slot 3 holds the box's position within its button, counted from 1. Cell (140, 80) is the
    // point (700, 400); its box was third and moves up to second when the one before it goes.
    EXPECT_EQ(e.window()->hitGrid().slot(140, 80, 3), 2);
    // The pick repeats until it is cancelled.
    EXPECT_EQ(e.pushButtonTools().mode(), PushButtonTools::Mode::PickButton);
    // A right click is what ends the repeating pick; its position does not matter here.
    e.sheetClicked(0, 0, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(e.pushButtonTools().mode(), PushButtonTools::Mode::Idle);
}

TEST_F(PushButtons, AMovedBoxLeavesNothingAtItsOldPlace)
{
    EditorController &e = start();
    auto &layout = e.document().layout();
    appendPushButtonPart(layout, 1, 600, 400, 0, 0);
    e.command(CmdSelectTool);
    e.command(505);
    e.sheetClicked(600, 400, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(e.pushButtonTools().mode(), PushButtonTools::Mode::MoveBox);
    // The drop is put on the grid as well: (803, 504) becomes (800, 500).
    e.sheetClicked(803, 504, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(hitButton(e, 600, 400), 0);
    EXPECT_EQ(hitButton(e, 800, 500), 1);
    // The part is looked up by button and position: the demo's box is the first of button 1, the
    // appended and now moved one the second.
    EXPECT_EQ(layout.buttonParts[size_t(pushButtonPartIndex(layout, 1, 2))].x, 800);
}

// A box picked to move shows nothing where the previous move ended: its preview waits for the
// pointer to move.
TEST_F(PushButtons, AMovedBoxIsNotShownWhereThePreviousMoveEnded)
{
    EditorController &e = start();
    auto &layout = e.document().layout();
    appendPushButtonPart(layout, 1, 600, 400, 0, 0);
    // The second box belongs to another button, so the hit checks below can tell which of the two
    // was moved.
    appendPushButtonPart(layout, 2, 300, 200, 0, 0);
    e.command(CmdSelectTool);
    e.command(505);
    e.sheetClicked(600, 400, Qt::LeftButton, Qt::NoModifier);
    e.sheetMouseMoved(900, 600);
    // The preview is drawn around the pointer, not exactly on it, hence a distance below 30
    // instead of an equal point. This also proves that the helper finds a preview here, so that
    // its finding none later means something.
    ASSERT_LT((previewNear(e.pushButtonTools(), {900, 600}) - QPoint(900, 600)).manhattanLength(), 30);
    e.sheetClicked(900, 600, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(hitButton(e, 900, 600), 1);

    e.sheetClicked(300, 200, Qt::LeftButton, Qt::NoModifier);   // the pick goes on
    ASSERT_EQ(e.pushButtonTools().mode(), PushButtonTools::Mode::MoveBox);
    // The point (-10000, -10000) stands for no preview found near the place asked about. The box
    // has been picked but the pointer has not moved since, so nothing may show at (900, 600).
    EXPECT_EQ(previewNear(e.pushButtonTools(), {900, 600}), QPoint(-10000, -10000));
    e.sheetMouseMoved(350, 250);
    EXPECT_LT((previewNear(e.pushButtonTools(), {350, 250}) - QPoint(350, 250)).manhattanLength(), 30);
    e.sheetClicked(350, 250, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(hitButton(e, 350, 250), 2);

    // A new box's label likewise starts with the pointer, not where the last one was put.
    e.sheetClicked(0, 0, Qt::RightButton, Qt::NoModifier);
    e.command(19);
    answerButtonDialog({"300", "2", "50", "3", {}});
    e.sheetClicked(700, 300, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(e.pushButtonTools().mode(), PushButtonTools::Mode::PlaceLabel);
    // Box 2 was dropped at (350, 250), the last place a preview was seen, so that is where a
    // leftover would show.
    EXPECT_EQ(previewNear(e.pushButtonTools(), {350, 250}), QPoint(-10000, -10000));
}

TEST_F(PushButtons, ANeverPlacedLabelCanBePlacedLaterAndADrawnOneRefuses)
{
    EditorController &e = start();
    auto &layout = e.document().layout();
    // The label position (0, 0) means that the label was never placed. The returned index is the
    // part's place in buttonParts and is used for the checks below.
    const int part = appendPushButtonPart(layout, 9, 600, 400, 0, 0);
    e.command(CmdSelectTool);
    e.command(515);
    e.sheetClicked(600, 400, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(e.pushButtonTools().mode(), PushButtonTools::Mode::PlaceLabel);
    e.sheetClicked(630, 390, Qt::LeftButton, Qt::NoModifier);
    // The label is stored 2 to the right of the click, so 630 gives 632.
    EXPECT_EQ(layout.buttonParts[size_t(part)].labelDx, 632);
    // Now it has one: placing another is refused with a message.
    e.sheetClicked(600, 400, Qt::LeftButton, Qt::NoModifier);
    // The pick was still running, so the second click on the box needed no new command.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(layout.buttonParts[size_t(part)].labelDx, 632);
}

TEST_F(PushButtons, ANewCrossingGetsItsBarSectionAndBarrierButton)
{
    EditorController &e = start();
    auto &layout = e.document().layout();
    e.command(26);
    ASSERT_EQ(e.levelCrossingTools().mode(), LevelCrossingTools::Mode::PlaceBar);
    // These keys change the bar that is waiting to be placed. They are pressed before the attempt
    // that fails, so that the next bar can be checked to start without them.
    for (int i = 0; i < 3; ++i)
        e.sheetKey(Qt::Key_Right, Qt::NoModifier);
    e.sheetKey(Qt::Key_Plus, Qt::NoModifier);
    // Section 900 does not exist: refused, and the cancelled dialog drops the new bar.
    answerCrossingDialog(QStringLiteral("900"), true);
    e.sheetClicked(600, 700, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(messages.size(), 1);
    // Only the demo's own bar is left; the new one had been added to the layout when the tool
    // started.
    EXPECT_EQ(layout.crossingParts.size(), 1u);

    e.command(26);
    answerCrossingDialog(QStringLiteral("7"), true);
    e.sheetClicked(600, 700, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(e.levelCrossingTools().mode(), LevelCrossingTools::Mode::PlaceButton);
    // The number is left null because a barrier button takes its number from the crossing: 533
    // plus the crossing's number, so crossing 2 gets button 535.
    answerButtonDialog({{}, "1", "60", "1", {}});
    e.sheetClicked(652, 683, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(layout.crossings[2].partCount, 1);
    EXPECT_EQ(layout.crossings[2].blocks[0], 7);
    const auto &bar = layout.crossingParts[size_t(layout.crossings[2].firstPart)];
    EXPECT_EQ(bar.x, 600);
    EXPECT_EQ(bar.length, 50);   // the keys were for the cancelled bar
    // The bar keeps the place of its barrier button in these two fields. The click at (652, 683)
    // is put on the grid as (650, 680), which is also where the hit grid finds button 535.
    EXPECT_EQ(bar.extra1, 650);
    EXPECT_EQ(bar.extra2, 680);
    EXPECT_EQ(layout.buttons[535].address, 60);
    EXPECT_EQ(hitButton(e, 650, 680), 535);
    EXPECT_EQ(e.actions().checkedTool(), CmdSelectTool);
}

TEST_F(PushButtons, CrossingCommandsPickTheirCrossing)
{
    EditorController &e = start();
    auto &layout = e.document().layout();
    e.command(CmdSelectTool);
    // A second barrier button is refused.
    e.command(626);
    e.sheetClicked(440, 100, Qt::LeftButton, Qt::NoModifier);
    // No dialog answer is queued, so the refusal has to come before a dialog opens.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(layout.buttons[534].partCount, 1);

    // Moving the bar with Ctrl takes the barrier button along.
    e.command(614);
    e.sheetClicked(440, 100, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(e.levelCrossingTools().mode(), LevelCrossingTools::Mode::PlaceBar);
    e.sheetClicked(463, 93, Qt::LeftButton, Qt::ControlModifier);
    // Unlike a button box, the bar stays exactly where it was clicked and is not put on the grid.
    EXPECT_EQ(layout.crossingParts[0].x, 463);
    const auto &box = layout.buttonParts[size_t(layout.buttons[534].firstPart)];
    // The bar went from (440, 80) to (463, 93), a shift of 23 and 13. The button at (470, 60)
    // would come to (493, 73) and is stored on the grid at (490, 70).
    EXPECT_EQ(box.x, 490);
    EXPECT_EQ(box.y, 70);
    EXPECT_EQ(hitButton(e, 490, 70), 534);

    // A crossing of one bar goes after one question, with its barrier button.
    questions.clear();
    e.command(616);
    // The bar has moved, so it is picked near its new place.
    e.sheetClicked(465, 100, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(layout.crossings[1].partCount, 0);
    EXPECT_TRUE(layout.crossingParts.empty());
    EXPECT_EQ(layout.buttons[534].partCount, 0);
    EXPECT_EQ(e.document().addressIndex().count(1, 33, 0), 0);
}

namespace {
QString pdfText(const std::string &path)
{
    return common::ui::test::pdfText(QString::fromStdString(path));
}
} // namespace

TEST_F(PushButtons, TheListShowsDiagramButtonsAndPrintsPatternsAndTimes)
{
    EditorController &e = start();
    e.command(51);
    PushButtonListWindow *w = e.pushButtonTools().listWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    // The demo's buttons 1..5; its barrier button 534 and turntable buttons are left out.
    const auto shown = w->table()->shownRows();
    ASSERT_EQ(shown.size(), 5u);
    // Rows and columns count from 0, so this is button 3, and a click on row 2 below marks the
    // same button.
    EXPECT_EQ(shown[2].value(5), QStringLiteral("1X0X1111"));
    // A row click centres the sheet on the button and marks all its boxes.
    w->table()->rowClicked(2);
    EXPECT_EQ(e.pushButtonTools().highlighted(), 3);

    // The skip ends the test here, so the checks of the window above still run where the tool is
    // not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_TRUE(w->print());
    const QString text = pdfText(file("picture.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Taster"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("031 / 1X0X1111,0X1X0000,11111111"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("0.50 Sek"))) << text.toStdString();
    // The barrier button is left out of the printout just as it is left out of the window.
    EXPECT_FALSE(text.contains(QStringLiteral("534"))) << text.toStdString();
}

TEST_F(PushButtons, TheWalkShowsEveryBoxAndEscEndsIt)
{
    EditorController &e = start();
    auto &layout = e.document().layout();
    // Button 2 now has three boxes, which is where the 3 in the status texts comes from.
    appendPushButtonPart(layout, 2, 600, 400, 0, 0);
    appendPushButtonPart(layout, 2, 700, 400, 0, 0);
    e.command(503);
    // The first value of the position is the number of the button being shown.
    EXPECT_EQ(e.pushButtonTools().walkPosition().first, 1);
    e.sheetClicked(0, 0, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.pushButtonTools().walkPosition().first, 2);
    EXPECT_TRUE(e.window()->statusText(MessageField).contains(QStringLiteral("(1 von 3)")));
    // Return goes one step on just as a left click does.
    e.sheetKey(Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(e.window()->statusText(MessageField).contains(QStringLiteral("(2 von 3)")));
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(e.pushButtonTools().mode(), PushButtonTools::Mode::Idle);
    // A highlighted number of 0 means that no button is marked.
    EXPECT_EQ(e.pushButtonTools().highlighted(), 0);
}

// A right click goes on to the button's remaining boxes, then ends the walk.
TEST_F(PushButtons, ARightClickInTheWalkShowsTheButtonsRemainingBoxesThenEnds)
{
    EditorController &e = start();
    auto &layout = e.document().layout();
    appendPushButtonPart(layout, 2, 600, 400, 0, 0);
    appendPushButtonPart(layout, 2, 700, 400, 0, 0);
    e.command(503);
    e.sheetClicked(0, 0, Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(e.window()->statusText(MessageField).contains(QStringLiteral("(1 von 3)")));
    // From here on the walk stays with button 2: the steps after this click go through its boxes 2
    // and 3 and do not reach another button.
    e.sheetClicked(0, 0, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(e.pushButtonTools().walkPosition().first, 2);
    EXPECT_TRUE(e.window()->statusText(MessageField).contains(QStringLiteral("(2 von 3)")));
    e.sheetKey(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(e.pushButtonTools().walkPosition().first, 2);
    EXPECT_TRUE(e.window()->statusText(MessageField).contains(QStringLiteral("(3 von 3)")));
    // Button 3 is not shown: the walk ends after button 2's last box.
    e.sheetClicked(0, 0, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.pushButtonTools().mode(), PushButtonTools::Mode::Idle);
    EXPECT_EQ(e.pushButtonTools().highlighted(), 0);
}

TEST_F(PushButtons, TheBarrierButtonDialogShowsItsCrossingAndStoresAbove533)
{
    EditorController &e = start();
    e.command(CmdSelectTool);
    QString shown, numberHint;
    bool numberLocked = false;
    // This test reads the dialog as well as filling it, so it does not use the shared helper.
    // Capturing by reference works because the click below returns only after the dialog has
    // closed, while the local variables still exist.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<PushButtonDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *number = dialog->findChild<QComboBox *>(QStringLiteral("number"));
        shown = number->currentText();
        // Gathers the texts of all labels around the number field, so the check does not depend on
        // which of them carries the range.
        for (QLabel *label : number->parentWidget()->findChildren<QLabel *>())
            numberHint += label->text();
        numberLocked = !number->isEnabled() && !dialog->findChild<QLineEdit *>(QStringLiteral("text"))->isEnabled();
        dialog->findChild<QComboBox *>(QStringLiteral("address"))->setCurrentText(QStringLiteral("44"));
        dialog->findChild<QComboBox *>(QStringLiteral("time"))->setCurrentText(QStringLiteral("1.5"));
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    });
    e.command(620);
    e.sheetClicked(440, 100, Qt::LeftButton, Qt::NoModifier);
    // The dialog shows the crossing's number, 1, although the button is stored as 534.
    EXPECT_EQ(shown, QStringLiteral("1"));
    // The hint gives the crossings' range, not the push buttons'.
    EXPECT_TRUE(numberHint.contains(QStringLiteral("32 )"))) << numberHint.toStdString();
    EXPECT_FALSE(numberHint.contains(QStringLiteral("511"))) << numberHint.toStdString();
    EXPECT_TRUE(numberLocked);
    const auto &b = e.document().layout().buttons[534];
    EXPECT_EQ(b.address, 44);
    // The dialog takes seconds and the layout keeps milliseconds: 1.5 becomes 1500.
    EXPECT_EQ(b.resetTime, 1500);
    // Changing the address has to clear the old index entry, not just add the new one.
    EXPECT_EQ(e.document().addressIndex().count(1, 33, 0), 0);
    EXPECT_EQ(e.document().addressIndex().cell(1, 44, 0).front().number, 534);
    EXPECT_FALSE(e.busLink().learning());
}

TEST_F(PushButtons, AnotherToolDropsANewCrossingsBarNotYetGivenItsCrossing)
{
    EditorController &e = start();
    auto &layout = e.document().layout();
    e.command(26);
    // The tool puts its bar into the layout as soon as it starts, before any click, so leaving the
    // tool has to take it out again.
    ASSERT_EQ(layout.crossingParts.size(), 2u);
    e.command(CmdSelectTool);
    EXPECT_EQ(e.levelCrossingTools().mode(), LevelCrossingTools::Mode::Idle);
    ASSERT_EQ(layout.crossingParts.size(), 1u);
    EXPECT_EQ(layout.crossings[1].partCount, 1);
}

} // namespace editor_push_button_test

namespace editor_push_button_test {

// The texts around the diagram come from the language files: the start-up window, the box
// after the picture was printed, the print jobs' names, the import's file requester, the part
// count of a walk and the heads of the printed lists.
// German as before.
TEST_F(PushButtons, StartupPrintBoxListHeadAndPartCountComeFromTheLanguageFiles)
{
    // The expected texts for one language. The narrow strings are UTF-8 and have to be converted
    // with fromUtf8 before they are compared with Qt strings, or the accented letters would not
    // match.
    struct Case {
        int language;
        const char *printed, *head, *part, *importPattern, *diagramFilter, *timetableFilter;
        QStringList buttonHeads, turnoutHeads, usageHeads;   // heads no window shows
        const char *pictureJob, *listJob;
    };
    const Case cases[] = {
        {1, "Stellwerk drucken: Das Stellwerk-Bild wurde zum Drucker gesendet.", "Stellwerk: Demo.bws", "(1 von 3)",
         "Gleisbild V2 (*.BWS *.bws)", "Gleisbild (*.bws *.BWS);;* (*)", "Fahrplan (*.fp3 *.FP3);;* (*)", {"Taster"}, {"in Block", "verbunden"}, {"Adr", "Typ", "Nr"},
         "Test", "test"},
        {2, "Print track diagram: The track diagram picture was sent to the printer.", "Track diagram: Demo.bws",
         "(1 of 3)", "Track diagram V2 (*.BWS *.bws)", "Track diagram (*.bws *.BWS);;* (*)", "Timetable (*.fp3 *.FP3);;* (*)", {"Push button"}, {"In section", "Coupled"}, {"Addr", "Kind", "No"},
         "Track diagram", "Track diagram list"},
        {3, "Stampa quadro binari: L'immagine del quadro binari è stata inviata alla stampante.",
         "Quadro binari: Demo.bws", "(1 di 3)", "Quadro binari V2 (*.BWS *.bws)", "Quadro binari (*.bws *.BWS);;* (*)", "Orario (*.fp3 *.FP3);;* (*)", {"Pulsante"}, {"In sezione", "Accoppiato"}, {"Ind", "Tipo", "N"},
         "Quadro binari", "Elenco del quadro binari"},
        {4, "Imprimer le schéma des voies: L'image du schéma des voies a été envoyée à l'imprimante.",
         "Schéma des voies : Demo.bws", "(1 sur 3)", "Schéma des voies V2 (*.BWS *.bws)", "Schéma des voies (*.bws *.BWS);;* (*)", "Horaire (*.fp3 *.FP3);;* (*)", {"Bouton"}, {"Section", "Couplé"}, {"Adr", "Type", "N°"},
         "Schéma des voies", "Liste du schéma des voies"},
    };
    // The words of a printed list's head line, which the heads are among.
    const auto headWords = [&](ElementListWindow *list) {
        // A list that is missing or fails to print gives an empty text, so the checks for its
        // heads fail instead of passing unnoticed.
        if (!list || !list->print())
            return QString();
        // All lists print to the same file, so each text has to be read before the next list is
        // printed.
        const QString text = pdfText(file("picture.pdf"));
        return text.section(QLatin1Char('\n'), 0, 4);
    };
    const auto hasHeads = [](const QString &text, const QStringList &heads) {
        // A head counts only as a whole word between white space or at an end of the text: "N" is
        // not found inside a longer word. Escaping keeps any special characters in a head literal.
        for (const QString &h : heads)
            if (!QRegularExpression(QStringLiteral("(^|\\s)") + QRegularExpression::escape(h) + QStringLiteral("(\\s|$)"))
                     .match(text)
                     .hasMatch())
                return false;
        return true;
    };
    const bool canReadPdf = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // Written before the start because the editor reads its language then. The stream is a
        // temporary that closes at the end of the statement, so the file is complete by the time
        // it is read, and truncating removes the previous language.
        std::ofstream(file("QX_PREF_trackdraw_V3.pref"), std::ios::trunc)
            << "[Sprache]\r\nSprache = " << c.language << "\r\n";
        // Ctrl held at the start: the diagram is chosen while the start-up window is up.
        ctrl = true;
        // Both lists are new for each language, so the first request of each round is again the
        // one that gets a file.
        QStringList startup, patterns;
        prompts.chooseOpenFile = [&](const QString &, const QString &, const QString &pattern, int) {
            // Looks for the start-up text at the moment the file is requested, since that is when
            // the window is up.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *label = w->findChild<QLabel *>(QStringLiteral("startupText")); label && w->isVisible())
                    startup << label->text();
            patterns << pattern;
            // The first request, at the start, gets the demo diagram; later ones get an empty
            // name, which cancels them.
            return patterns.size() == 1 ? QString::fromStdString(file("Demo.bws")) : QString();
        };
        EditorController &e = start();
        // Released at once, so that the commands below run as they do without the key.
        ctrl = false;
        // The editor reads its own language after the start-up window: that one is German always.
        EXPECT_EQ(startup.join(QLatin1Char('|')).toStdString(), "Start: Gleisbild-Editor");

        // Drops what the start or the previous language left behind, so the comparisons below see
        // only this round's messages and jobs.
        messages.clear();
        printJobs.clear();
        e.command(CmdPrint);
        EXPECT_EQ(messages.join(QLatin1Char('|')).toStdString(), c.printed);
        // The print jobs are named in the language: the picture, a list and the section list.
        constexpr int kSectionListCommand = 48;
        e.command(51);
        ASSERT_NE(e.pushButtonTools().listWindow(), nullptr);
        EXPECT_TRUE(e.pushButtonTools().listWindow()->print());
        e.command(kSectionListCommand);
        ASSERT_NE(e.blockListWindow(), nullptr);
        EXPECT_TRUE(e.blockListWindow()->print());
        // Three jobs in the order they were printed: the picture, the push-button list and the
        // section list. The two lists share one name.
        EXPECT_EQ(printJobs.join(QLatin1Char('|')).toStdString(),
                  std::string(c.pictureJob) + "|" + c.listJob + "|" + c.listJob);
        // The import's requester names the older diagram files (cancelled here).
        e.command(13);
        // One request came from the start and one from the import; the next line needs the second
        // to exist.
        ASSERT_EQ(patterns.size(), 2);
        EXPECT_EQ(patterns[1].toStdString(), c.importPattern);

        // The settings dialog's auto-load requesters name the file kinds (cancelled here).
        {
            common::ui::SettingsDialog *settings = e.settingsWindow().OpenSettingsDialog(e.window(), false);
            ASSERT_NE(settings, nullptr);
            EXPECT_EQ(common::ui::test::requesterFilterOf(settings->findChild<QPushButton *>(QStringLiteral("ChooseDiagram")))
                          .toStdString(),
                      c.diagramFilter);
            EXPECT_EQ(common::ui::test::requesterFilterOf(settings->findChild<QPushButton *>(QStringLiteral("ChooseTimetable")))
                          .toStdString(),
                      c.timetableFilter);
            e.settingsWindow().close();
        }

        auto &layout = e.document().layout();
        // With the demo's own box this makes three for button 2. The expected count is 3 in every
        // language, so each start has to begin with the unchanged demo.
        appendPushButtonPart(layout, 2, 600, 400, 0, 0);
        appendPushButtonPart(layout, 2, 700, 400, 0, 0);
        e.command(503);
        // The walk starts at button 1, which has one box; this step takes it to the first box of
        // button 2.
        e.sheetClicked(0, 0, Qt::LeftButton, Qt::NoModifier);
        EXPECT_TRUE(e.window()->statusText(MessageField).contains(QString::fromUtf8(c.part)))
            << e.window()->statusText(MessageField).toStdString();
        e.sheetKey(Qt::Key_Escape, Qt::NoModifier);

        // Goes on to the next language instead of skipping the test, so the checks above run for
        // all of them even where PDF text cannot be read.
        if (!canReadPdf)
            continue;
        e.command(51);
        ASSERT_NE(e.pushButtonTools().listWindow(), nullptr);
        const QString buttons = headWords(e.pushButtonTools().listWindow());
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(c.head))) << buttons.toStdString();
        EXPECT_TRUE(hasHeads(buttons, c.buttonHeads)) << buttons.toStdString();
        e.command(49);
        const QString turnouts = headWords(e.turnouts().listWindow());
        EXPECT_TRUE(hasHeads(turnouts, c.turnoutHeads)) << turnouts.toStdString();
        e.command(47);
        const QString usage = headWords(e.addressUsageWindow());
        EXPECT_TRUE(hasHeads(usage, c.usageHeads)) << usage.toStdString();
    }
}

} // namespace editor_push_button_test
