/*
 * Drives the editor's turntable tool through a whole EditorController: commands, sheet clicks and
 * keys go in, and the layout data, the sheet's pixels and the hit grid are checked afterwards. The
 * click that places a deck opens a modal dialog and returns only once that is closed, so the
 * answer has to be queued with answerDialog before the click. Layout references are taken once and
 * read again after later steps.
 */
#include "EditorFixture.h"

#include "TurntableDialog.h"

#include "diagram/ui/DiagramSurface.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace editor_turntable_test {

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

using SheetTurntables = Editor;

QColor sheetPixel(EditorController &e, int x, int y)
{
    return e.window()->surface().snapshot().pixelColor(x, y);
}

// The sheet keeps fewer colour bits than a colour value has.
bool closeTo(const QColor &a, const QColor &b)
{
    // A tolerance of 7 per channel keeps the two greys tested here apart: 0x80 accepts up to 135,
    // while 0x90 starts at 137.
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
}

// Answers the turntable dialog, once it is open: what it shows goes to `shown`, then the
// address and OK (Cancel with an empty address).
struct Shown {
    QString line, address, positions;
    bool positionsEnabled = true;
};
void answerDialog(const QString &address, Shown *shown = nullptr)
{
    // The zero timer fires in the dialog's own event loop, while the caller is still inside the
    // click that opened it. The lambda copies the address and the pointer, so what `shown` points
    // to must outlive the dialog.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<TurntableDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (shown)
            *shown = {dialog->lineBox()->currentText(), dialog->addressBox()->currentText(),
                      dialog->positionsBox()->currentText(), dialog->positionsBox()->isEnabled()};
        if (address.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->addressBox()->setCurrentText(address);
        dialog->okButton()->click();
        // A refused OK leaves the dialog up; rejecting it then ends the modal loop, so the test
        // fails on its expectations instead of hanging.
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

TEST_F(SheetTurntables, TheToolPlacesOneThatIsDrawnSavedAndReadBack)
{
    EditorController &e = start();
    const auto &layout = e.document().layout();
    ASSERT_GT(layout.turntables[1].x, 0) << "the demo has turntable 1";
    Shown shown;
    answerDialog(QStringLiteral("45"), &shown);
    e.command(25);
    EXPECT_FALSE(e.window()->menuBar()->isEnabled()) << "no menu while the deck is placed";
    e.sheetMouseMoved(560, 100);
    e.sheetClicked(560, 100, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(shown.line, QStringLiteral("1"));
    EXPECT_TRUE(shown.address.isEmpty());
    EXPECT_EQ(shown.positions, QStringLiteral("48"));
    EXPECT_FALSE(shown.positionsEnabled);
    EXPECT_TRUE(e.window()->menuBar()->isEnabled());
    EXPECT_EQ(e.actions().checkedTool(), CmdSelectTool);
    EXPECT_TRUE(e.document().modified());
    // Entry 1 is taken by the demo, so the new deck goes into entry 2, centred on the clicked
    // point.
    ASSERT_EQ(layout.turntables[2].x, 560);
    EXPECT_EQ(layout.turntables[2].address, 45);
    EXPECT_TRUE(closeTo(sheetPixel(e, 530, 70), QColor(0x90, 0x90, 0x90))) << "the deck is drawn";
    // Section 8 runs along y = 100 across the new deck; its track is seen over the deck as off it.
    EXPECT_EQ(sheetPixel(e, 525, 100), sheetPixel(e, 450, 100)) << "the section on the deck is seen";
    EXPECT_FALSE(closeTo(sheetPixel(e, 525, 100), QColor(0x90, 0x90, 0x90)));
    const diagram::HitGrid &grid = e.window()->hitGrid();
    // Grid cells are 5 pixels wide and high: pixel (575, 80), 15 right of the centre and 20 above
    // it, is cell (115, 16).
    EXPECT_EQ(grid.slot(575 / 5, 80 / 5, 0), 520) << "turntable 2's '+' button is in the grid";

    saveAsAnswer = QString::fromStdString(file("Drehscheibe.bws"));
    e.command(CmdSaveAs);
    openAnswer = saveAsAnswer;
    e.command(CmdOpen);
    // These values come from the file just written, read through the same reference after the open
    // command.
    EXPECT_EQ(layout.turntables[2].y, 100);
    EXPECT_EQ(layout.turntables[2].drawParam2, 549);
    EXPECT_EQ(layout.buttons[517].partCount, 1);
}

TEST_F(SheetTurntables, CancellingTheDialogLeavesNoTurntableAndTheContextMenuDeletesOne)
{
    EditorController &e = start();
    const auto &layout = e.document().layout();
    answerDialog(QString());
    e.command(25);
    e.sheetClicked(560, 100, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(layout.turntables[2].x, 0);
    EXPECT_EQ(layout.buttons[517].partCount, 0);
    EXPECT_FALSE(closeTo(sheetPixel(e, 525, 100), QColor(0x90, 0x90, 0x90)));

    // A copy, because the deletion resets the entry while its old position is still needed for the
    // hit grid check.
    const diagram::Turntable demo = layout.turntables[1];
    e.command(CmdSelectTool);
    e.sheetClicked(demo.x - 30, demo.y, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(e.sheetSelection().turntable, 1);
    e.command(602);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("1"))) << questions[0].toStdString();
    EXPECT_EQ(layout.turntables[1].x, 0);
    EXPECT_EQ(layout.buttons[512].partCount, 0);
    EXPECT_EQ(e.window()->hitGrid().slot((demo.x - 20) / 5 - 1, (demo.y + 10) / 5, 0), 0);
}

TEST_F(SheetTurntables, ThePickedTurntableIsMovedWithTheArrowKeysSizingIt)
{
    EditorController &e = start();
    const diagram::Turntable &tt = e.document().layout().turntables[1];
    // `tt` follows the document, so the starting values are copied to compare against.
    const int x = tt.x, y = tt.y, radius = tt.boxSize;
    e.command(599);
    e.sheetClicked(x - 30, y, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(e.sheetKey(Qt::Key_Up, Qt::NoModifier));
    e.sheetMouseMoved(x + 100, y - 100);
    // The centre lands on the clicked point itself, although the deck was picked 30 pixels left of
    // its centre.
    e.sheetClicked(x + 100, y - 100, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(e.sheetKey(Qt::Key_Escape, Qt::NoModifier)) << "ends the pick form";
    EXPECT_EQ(tt.x, x + 100);
    EXPECT_EQ(tt.y, y - 100);
    EXPECT_EQ(tt.boxSize, radius + 1);
    EXPECT_TRUE(closeTo(sheetPixel(e, x + 100 - 35, y - 100), QColor(0x80, 0x80, 0x80))) << "drawn at its new place";
}

} // namespace editor_turntable_test
